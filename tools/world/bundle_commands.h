// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The world tool's bundle commands, pack and unpack (bundle_commands.cpp).

// Their lines of the tool's usage text.
extern const char* const BundleUsage;
bool IsBundleCommand(const char* command);
// argv[1] is the command; the exit code.
int RunBundleCommand(int argc, char** argv);
