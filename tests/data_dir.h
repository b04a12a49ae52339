// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test suites that run in the generated data directory, where the program finds its texture,
// shape and world files by relative names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

// Works in `directory` while it lives and returns to the previous working directory after.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const char* directory) {
        char* current = getcwd(nullptr, 0);
        if (current) previous_ = current;
        free(current);
        entered_ = !previous_.empty() && chdir(directory) == 0;
    }
    ~WorkingDirectory() {
        if (entered_ && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    bool Entered() const { return entered_; }

private:
    std::string previous_;
    bool entered_ = false;
};

// For SetUpTestSuite: enters the generated data directory for the whole suite; `inData` keeps
// it entered until reset in TearDownTestSuite.
inline testing::AssertionResult EnterDataDirectory(std::unique_ptr<WorkingDirectory>& inData) {
    inData = std::make_unique<WorkingDirectory>(OSTREL_DATA_DIR);
    if (inData->Entered()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cannot enter " OSTREL_DATA_DIR ": generate the data first";
}
