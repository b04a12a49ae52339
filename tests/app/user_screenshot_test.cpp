// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/user_screenshot.h"

namespace {

// Sets or clears an environment variable for one scope, then puts the old value back.
class ScopedVariable {
public:
    // Copies any old value into a string before changing it, since setenv may invalidate the
    // pointer getenv returned. A null value unsets the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the old value, or unsets the variable if it had none before.
    ~ScopedVariable() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

TEST(UserScreenshotTest, FolderComesFromXdgPicturesElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/srv/pics", "/home/u", "/srv/pics/Ostrel"},
        {"", "/home/u", "/home/u/Pictures/Ostrel"},  // empty counts as unset
        {nullptr, "/home/u", "/home/u/Pictures/Ostrel"},
        {nullptr, nullptr, "Pictures/Ostrel"},
    };
    for (const Case& c : cases) {
        // Both guards end with each iteration, in reverse order of creation, so every case starts
        // from the test's original environment.
        ScopedVariable xdg("XDG_PICTURES_DIR", c.xdg), home("HOME", c.home);
        EXPECT_EQ(UserScreenshotFolder(), c.folder) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
}

TEST(UserScreenshotTest, NamesCarryTheTimeAndNeverReuseAName) {
    // tm_year counts from 1900 and tm_mon from zero. The fields set here are what the expected
    // names show as numbers.
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    std::set<std::string> taken;
    auto isTaken = [&taken](const std::string& name) { return taken.count(name) > 0; };
    const char* expected[] = {"/p/Ostrel-2026-01-02_03-04-05.png", "/p/Ostrel-2026-01-02_03-04-05-2.png",
                              "/p/Ostrel-2026-01-02_03-04-05-3.png"};
    // Each expected name is marked taken after it is checked. The next call with the same time
    // must then add -2, and then -3.
    for (const char* name : expected) {
        EXPECT_EQ(UserScreenshotPath("/p", time, isTaken), name);
        taken.insert(name);
    }
}

}  // namespace
