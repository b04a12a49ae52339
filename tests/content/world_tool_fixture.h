// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Worlds for the content tests: loaded by the program's own reader in the generated data set
// (where their textures and shapes resolve), written to a scratch folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "data_dir.h"
#include "engine/null_engine.h"
#include "landscape/landscape.h"
#include "test_folder.h"
#include "textures/texture_bank.h"

class WorldToolTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnterDataDirectory(inData_)); }
    static void TearDownTestSuite() { inData_.reset(); }

    void SetUp() override { ASSERT_TRUE(scratch_.Made()); }

    std::string Scratch(const std::string& name) const { return scratch_.File(name); }

    std::unique_ptr<Landscape> Load(const std::string& path) {
        return std::make_unique<Landscape>(&engine_, path.c_str(), false);
    }
    // A copy of the default world in the scratch folder.
    std::string DefaultWorldCopy() {
        const std::string path = Scratch("test.wrp");
        std::filesystem::copy_file("Worlds/test.wrp", path);
        return path;
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TextBankRamp bank_{nullptr, PixelFormat::Rgb565(), size_t(16) << 20};
    NullEngine engine_{&bank_};
    const TestFolder scratch_{"ostrel-content"};

private:
    static inline std::unique_ptr<WorkingDirectory> inData_;
};
