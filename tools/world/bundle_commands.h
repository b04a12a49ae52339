// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The world tool's bundle commands, pack and unpack (bundle_commands.cpp).
#include <string>
#include <vector>

namespace tools {
class ToolArgs;
}

bool IsBundleCommand(const std::string& command);
// `files` are the words after the command; the exit code.
int RunBundleCommand(const std::string& command, const std::vector<std::string>& files, const tools::ToolArgs& options);
