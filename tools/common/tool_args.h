// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line every tool takes: `COMMAND FILE... -name[=value]`. The words (a command
// and file names, or file names alone) keep their order; an option is "-name=value", or
// "-name" alone for a switch. -help (also --help, -h) anywhere prints the tool's help on
// standard output and ends with exit code 0. Every failure ends through Fail: the tool's name
// and the problem on standard error, and exit code 1.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

constexpr int FailureExitCode = 1;

// "NAME: problem" on standard error (NAME as the program was started) and exit code 1.
[[noreturn]] void Fail(const std::string& problem);

// The path from the current folder, so that it still names the same file after the tool
// enters its data folder.
std::string AbsolutePath(const std::string& path);

// Works in the data folder `folder` from here on (a failure to enter it ends the tool): a
// texture, shape or other file of the data set that cannot be loaded then ends with a line
// naming the folder looked in and -data=DIR.
void EnterDataFolder(const std::string& folder);

// A whole number or a (finite) number that is all of `text`, within [low, high]; false
// otherwise.
bool ParseWhole(std::string_view text, int64_t low, int64_t high, int64_t& value);
bool ParseNumber(std::string_view text, double low, double high, double& value);
// "WxH" with each side from `low` to `high`.
bool ParseSize(std::string_view text, int32_t low, int32_t high, int32_t& width, int32_t& height);
// `count` numbers parted by commas ("X,Z", "X0,Z0,X1,Z1").
bool ParseNumberList(std::string_view text, size_t count, std::vector<double>& values);
bool ParseWholeList(std::string_view text, size_t count, int64_t low, int64_t high, std::vector<int64_t>& values);

class ToolArgs {
public:
    // Reads the command line; -help prints `help` and ends here.
    ToolArgs(int argc, char** argv, const char* help);

    const std::vector<std::string>& Words() const { return words_; }
    // Every option given must be one of `names`; any other ends with "unknown option -x for
    // COMMAND" (without "for ..." when `command` is empty).
    void Allow(std::initializer_list<std::string_view> names, const std::string& command = {}) const;

    bool Has(std::string_view name) const { return options_.count(std::string(name)) != 0; }
    // "-name" without a value; "-name=..." is a failure.
    bool Switch(std::string_view name) const;
    // The value of "-name=value"; "-name" without one is a failure.
    std::optional<std::string> Text(std::string_view name) const;
    // A value within [low, high]: `what` names it in the failure ("a height" ->
    // "-height=2000: a height is a whole number from 0 to 1474").
    std::optional<int64_t> Whole(std::string_view name, int64_t low, int64_t high, const char* what) const;
    std::optional<double> Number(std::string_view name, double low, double high, const char* what) const;
    std::optional<double> PositiveNumber(std::string_view name, const char* what) const;

    // The help on standard error and exit code 1: the words do not make a command.
    [[noreturn]] void FailUsage() const;

private:
    const char* help_;
    std::vector<std::string> words_;
    std::map<std::string, std::optional<std::string>> options_;  // no value for a switch
};

}  // namespace tools
