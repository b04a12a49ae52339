// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "core/report_error.h"

namespace {

// gcc names the address sanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_UNDER_ASAN 1
#endif
#endif

#ifdef OSTREL_UNDER_ASAN
constexpr bool underAddressSanitizer = true;  // it reports huge requests itself
#else
constexpr bool underAddressSanitizer = false;
#endif

// An allocation no machine can satisfy.
constexpr size_t impossibleBytes = size_t(1) << 62;

TEST(OutOfMemoryTest, FailedAllocationsEndTheProgramWithTheMessage) {
    if (underAddressSanitizer) GTEST_SKIP();
    EXPECT_EXIT(
        {
            InstallOutOfMemoryHandler();
            volatile size_t bytes = impossibleBytes;
            char* block = new char[bytes];
            block[0] = 1;
        },
        testing::ExitedWithCode(1), "Out of memory");
    EXPECT_EXIT(
        {
            volatile size_t bytes = impossibleBytes;
            AllocateOrDie(bytes);
        },
        testing::ExitedWithCode(1), "Out of memory");
}

TEST(ReportErrorTest, MessageOnStderrAndExitCodeOne) {
    EXPECT_EXIT(ReportError("Cannot load texture %s.", "data\\x.pac"), testing::ExitedWithCode(1),
                "Cannot load texture data\\\\x.pac\\.");
    // A message longer than its buffer is cut, not overrun.
    const std::string longName(1000, 'n');
    EXPECT_EXIT(ReportWarning("File %s not loaded.", longName.c_str()), testing::ExitedWithCode(1),
                "File n+");
}

}  // namespace
