// SPDX-License-Identifier: GPL-3.0-or-later
// Input scripts (-input=FILE): the parser, then the input of a few frames.
#include <climits>

#include "fuzz_support.h"
#include "input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputScript script;
    int32_t badLine = 0;
    std::string problem;
    if (!script.Parse(std::string(reinterpret_cast<const char*>(data), size), badLine, problem))
        return 0;
    for (int64_t frame : {int64_t(-1), int64_t(0), int64_t(1), int64_t(60), int64_t(INT32_MAX),
                          int64_t(INT64_MAX)})
        script.Frame(frame);
    return 0;
}
