// ostrel-mkdata DIR: writes the default data set into DIR, the same bytes on every run.
#include <cstdio>
#include <map>
#include <string>

#include "mkdata/generator.h"

std::map<std::string, GeneratorFunction>& Generators();

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ostrel-mkdata DATA_DIR\n");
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
