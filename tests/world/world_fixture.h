// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Suites that build Worlds on the generated data: the data directory, the headless platform
// and one 320x200 engine for the whole suite, and the settings as each test found them.
#include <gtest/gtest.h>

#include <memory>

#include "core/settings.h"
#include "data_dir.h"
#include "engine/soft_engine.h"
#include "platform/platform.h"

class DataWorldTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(EnterDataDirectory(inData_));
        platform::Start(true);
        engine_ = new SoftEngineWindow(320, 200);
    }
    static void TearDownTestSuite() {
        delete engine_;
        platform::Stop();
        inData_.reset();
    }
    void SetUp() override { saved_ = settings; }
    void TearDown() override { settings = saved_; }

    Settings saved_;
    static inline std::unique_ptr<WorkingDirectory> inData_;
    static inline SoftEngineWindow* engine_ = nullptr;
};
