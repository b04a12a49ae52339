// ostrel-mkdata DIR: writes the default data set into DIR, the same bytes on every run.
// ostrel-mkdata -icons=ID DIR: writes the desktop icons named ID into DIR/hicolor instead.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "mkdata/generator.h"
#include "mkdata/icons.h"

std::map<std::string, GeneratorFunction>& Generators();

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], "-icons=", 7) == 0 && argv[1][7]) {
        if (WriteIcons(argv[2], argv[1] + 7)) return 0;
        fprintf(stderr, "ostrel-mkdata: cannot write the icons into %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: ostrel-mkdata DATA_DIR\n       ostrel-mkdata -icons=ID ICON_DIR\n");
        return 2;
    }
    const std::string dataDir = argv[1];
    MakeDataSubdir(dataDir, ".");
    for (const auto& [name, generate] : Generators()) {
        if (!generate(dataDir)) {
            fprintf(stderr, "ostrel-mkdata: %s failed\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
