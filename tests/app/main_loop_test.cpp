// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/program.h"
#include "app/time_step.h"
#include "engine/engine.h"

namespace {

TEST(TimeStepTest, ClampedToTwoTenthsOfASecond) {
    struct Case {
        uint32_t elapsedMs;
        float expected;
    } cases[] = {
        // clang-format off
        {0, 0.0f}, {50, 0.05f}, {200, 0.2f}, {250, 0.2f}, {5000, 0.2f}, {0xFFFFFFFFu, 0.2f},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(TimeStepFromElapsed(c.elapsedMs), c.expected) << c.elapsedMs;
    // 16 ms before the timer wraps and 16 ms after it: 32 ms elapsed.
    const uint32_t before = 0xFFFFFFFFu - 15, after = 16;
    EXPECT_FLOAT_EQ(TimeStepFromElapsed(after - before), 0.032f);
}

TEST(CurrentModeIndexTest, FirstEqualEntryOrZero) {
    const DisplayMode modes[] = {{320, 200}, {640, 480}, {800, 600}, {0, 0}};
    EXPECT_EQ(CurrentModeIndex(modes, 640, 480), 1);
    EXPECT_EQ(CurrentModeIndex(modes, 800, 600), 2);
    EXPECT_EQ(CurrentModeIndex(modes, 1000, 1000), 0);  // not listed counts as the first
}

}  // namespace
