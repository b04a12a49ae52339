// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole runs of the program in this process. A run ends the process, so call RunProgramIn
// inside EXPECT_EXIT (a forked child).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"

// Runs the program in `dir` with `args` after the program's name, `afterFrame` called after
// each frame of the main loop is on screen; never returns.
[[noreturn]] inline void RunProgramIn(const std::filesystem::path& dir, std::vector<std::string> args,
                                      FrameWatch afterFrame = {}) {
    if (chdir(dir.c_str()) != 0) _exit(3);
    static std::string program = "ostrel";
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    RunProgram(int(argv.size()) - 1, argv.data(), std::move(afterFrame));
}

// A directory of the running test's own under the temporary folder, named `prefix`, the
// process id and the test: a copy of the generated data set (an editor run writes the world
// file), or empty.
inline std::filesystem::path FreshTestDirectory(const std::string& prefix, bool copyOfData) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         (prefix + std::to_string(getpid()) + "-" +
                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    if (copyOfData)
        fs::copy(OSTREL_DATA_DIR, dir, fs::copy_options::recursive);
    else
        fs::create_directories(dir);
    return dir;
}
