// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-mkdata DIR: writes the default data set into DIR, the same bytes on every run.
// ostrel-mkdata -icons=ID DIR: writes the desktop icons named ID into DIR/hicolor instead.
#include <map>
#include <optional>
#include <string>

#include "common/tool_args.h"
#include "mkdata/generator.h"
#include "mkdata/icons.h"

std::map<std::string, GeneratorFunction>& Generators();

const char* const Usage = "usage: ostrel-mkdata DATA_DIR\n       ostrel-mkdata -icons=ID ICON_DIR\n";

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Usage);
    args.Allow({"icons"});
    if (args.Words().size() != 1) args.FailUsage();
    const std::string& folder = args.Words()[0];
    if (const std::optional<std::string> icons = args.Text("icons")) {
        if (icons->empty()) args.FailUsage();
        if (!WriteIcons(folder, *icons)) tools::Fail("cannot write the icons into " + folder);
        return 0;
    }
    MakeDataSubdir(folder, ".");
    for (const auto& [name, generate] : Generators())
        if (!generate(folder)) tools::Fail(name + " failed");
    return 0;
}
