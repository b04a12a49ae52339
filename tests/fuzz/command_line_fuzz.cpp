// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the input is one command-line text, and also (split at zero bytes) the
// argument vector of a process.
#include <cstring>
#include <vector>

#include "app/command_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    commandLine = CommandLine{};
    ParseCommandLineText(text.c_str());

    commandLine = CommandLine{};
    std::vector<char*> argv{text.data()};
    for (size_t at = 0; at < size;) {
        argv.push_back(text.data() + at);
        const size_t end = text.find('\0', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    ParseCommandLine(int(argv.size()), argv.data());
    if (strnlen(commandLine.worldFileName, CommandLine::WorldFileNameSize) ==
        CommandLine::WorldFileNameSize)
        abort();
    return 0;
}
