// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/tool_args.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/report_error.h"

namespace tools {

namespace {

// Formats with %g, so whole values print without a decimal point and with at most six significant
// digits: 1474 gives "1474" and 0.25 gives "0.25".
std::string Shown(double value) {
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

// "from 0 to 1474", "above 0", "" for no bounds.
std::string BoundsText(double low, double high, bool aboveLow) {
    // Each piece starts with a space so the result can follow "is a number" directly. An infinite
    // bound is left out: (-HUGE_VAL, 5) gives " up to 5", (0, HUGE_VAL, true) gives " above 0",
    // and two infinite bounds give "".
    std::string text;
    if (std::isfinite(low)) text += (aboveLow ? " above " : " from ") + Shown(low);
    if (std::isfinite(high)) text += (std::isfinite(low) ? " to " : " up to ") + Shown(high);
    return text;
}

// Empty pieces are kept. "" gives one empty part, "1,,2" gives three with an empty middle, and
// "1," ends in an empty part. The parsers then reject these rather than passing over a stray
// comma.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        // find gives npos when no comma is left, and min turns that into the text's end, so the
        // last piece is taken and the loop returns.
        const size_t comma = std::min(text.find(',', start), text.size());
        parts.push_back(text.substr(start, comma - start));
        if (comma == text.size()) return parts;
        start = comma + 1;
    }
}

}  // namespace

void Fail(const std::string& problem) {
    // program_invocation_short_name is the GNU C library's copy of the name the program was
    // started under, without its folder.
    fprintf(stderr, "%s: %s\n", program_invocation_short_name, problem.c_str());
    exit(FailureExitCode);
}

void EnterDataFolder(const std::string& folder) {
    // The absolute path is taken before chdir, so this failure and the later handler name the full
    // folder even when it was given relative to where the tool started.
    const std::string absolute = AbsolutePath(folder.empty() ? "." : folder);
    if (chdir(absolute.c_str()) != 0) Fail("cannot enter the data folder " + absolute);
    // The program's readers end with their own message; this says where they looked.
    SetFatalHandler([absolute](const char*, bool) {
        fprintf(stderr, "%s: looked in the data folder %s; -data=DIR names another one\n", program_invocation_short_name,
                absolute.c_str());
    });
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // With the error_code overload a failure does not throw; the path then comes back exactly as
    // given.
    return error ? path : absolute.string();
}

bool ParseWhole(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    // It is copied into a std::string because strtoll needs a terminating zero, which a
    // string_view does not promise.
    const std::string digits(text);
    char* end = nullptr;
    // strtoll sets errno only on overflow and never clears it, so it is reset first; otherwise an
    // older ERANGE would reject a good number.
    errno = 0;
    const long long number = strtoll(digits.c_str(), &end, 10);
    // The empty test is needed because strtoll on "" stops at the terminator and looks like a full
    // read. The *end test rejects trailing text such as "12a". For example, "2000" with high 1474
    // fails on the last test.
    if (digits.empty() || *end != 0 || errno == ERANGE || number < low || number > high) return false;
    value = number;
    return true;
}

bool ParseNumber(std::string_view text, double low, double high, double& value) {
    const std::string digits(text);
    char* end = nullptr;
    const double number = strtod(digits.c_str(), &end);
    // isfinite rejects "inf", "nan" and any value too large to hold, so only finite numbers reach
    // the bounds test.
    if (digits.empty() || *end != 0 || !std::isfinite(number) || number < low || number > high) return false;
    value = number;
    return true;
}

bool ParseSize(std::string_view text, int32_t low, int32_t high, int32_t& width, int32_t& height) {
    // The text is split at the first 'x'. "640x480" gives 640 and 480, while "640x480x2" fails
    // because the right part "480x2" has trailing text.
    const size_t x = text.find('x');
    int64_t w = 0, h = 0;
    if (x == std::string_view::npos || !ParseWhole(text.substr(0, x), low, high, w) ||
        !ParseWhole(text.substr(x + 1), low, high, h))
        return false;
    // The casts keep the values unchanged because both sides were checked against the int32
    // bounds.
    width = int32_t(w), height = int32_t(h);
    return true;
}

bool ParseNumberList(std::string_view text, size_t count, std::vector<double>& values) {
    const std::vector<std::string_view> parts = SplitAtCommas(text);
    // Parsing goes into a scratch vector, which is moved into values only when every part is good
    // and the count matches; on any failure values is left as it was.
    std::vector<double> read(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        if (!ParseNumber(parts[i], -HUGE_VAL, HUGE_VAL, read[i])) return false;
    // The count is checked after parsing, so "1,2,3" with count 2 fails here after all three
    // numbers parsed.
    if (read.size() != count) return false;
    values = std::move(read);
    return true;
}

bool ParseWholeList(std::string_view text, size_t count, int64_t low, int64_t high, std::vector<int64_t>& values) {
    const std::vector<std::string_view> parts = SplitAtCommas(text);
    std::vector<int64_t> read(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        if (!ParseWhole(parts[i], low, high, read[i])) return false;
    if (read.size() != count) return false;
    values = std::move(read);
    return true;
}

ToolArgs::ToolArgs(int argc, char** argv, const char* help) : help_(help) {
    // This first pass looks only for help, so -help wins over an unknown option or a bad value
    // anywhere on the line.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-help" || arg == "--help" || arg == "-h") fputs(help, stdout), exit(0);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and anything not starting with '-' are words, kept in the order given.
        if (arg.size() < 2 || arg[0] != '-') {
            words_.push_back(arg);
            continue;
        }
        // "-name" stores no value while "-name=" stores an empty one, so Switch fails on the
        // second and Text returns "" for it. A repeated option keeps its last value.
        const size_t equals = arg.find('=');
        if (equals == std::string::npos)
            options_[arg.substr(1)] = std::nullopt;
        else
            options_[arg.substr(1, equals - 1)] = arg.substr(equals + 1);
    }
}

void ToolArgs::Allow(std::initializer_list<std::string_view> names, const std::string& command) const {
    // The map is kept in name order, so when several options are unknown the one first in
    // alphabetical order is reported.
    for (const auto& [name, value] : options_) {
        bool known = false;
        for (std::string_view allowed : names) known = known || allowed == name;
        if (!known) Fail("unknown option -" + name + (command.empty() ? "" : " for " + command) + " (see -help)");
    }
}

bool ToolArgs::Switch(std::string_view name) const {
    const auto found = options_.find(std::string(name));
    if (found == options_.end()) return false;
    // found->second holds a value even when that value is empty, so "-name=" also fails here.
    if (found->second) Fail("-" + found->first + " takes no value");
    return true;
}

std::optional<std::string> ToolArgs::Text(std::string_view name) const {
    const auto found = options_.find(std::string(name));
    if (found == options_.end()) return std::nullopt;
    if (!found->second) Fail("-" + found->first + " needs a value: -" + found->first + "=...");
    return found->second;
}

std::optional<int64_t> ToolArgs::Whole(std::string_view name, int64_t low, int64_t high, const char* what) const {
    const std::optional<std::string> text = Text(name);
    if (!text) return std::nullopt;
    int64_t value = 0;
    // Any text ParseWhole refuses, whether out of range or not a whole number, gets the same
    // message, which names both bounds.
    if (!ParseWhole(*text, low, high, value))
        Fail("-" + std::string(name) + "=" + *text + ": " + what + " is a whole number from " + std::to_string(low) +
             " to " + std::to_string(high));
    return value;
}

std::optional<double> ToolArgs::Number(std::string_view name, double low, double high, const char* what) const {
    const std::optional<std::string> text = Text(name);
    if (!text) return std::nullopt;
    double value = 0;
    if (!ParseNumber(*text, low, high, value))
        Fail("-" + std::string(name) + "=" + *text + ": " + what + " is a number" + BoundsText(low, high, false));
    return value;
}

std::optional<double> ToolArgs::PositiveNumber(std::string_view name, const char* what) const {
    const std::optional<std::string> text = Text(name);
    if (!text) return std::nullopt;
    double value = 0;
    // ParseNumber from 0 accepts 0 itself, so the second test narrows the range to values above 0;
    // "-x=0" fails here, and so does -0.
    if (!ParseNumber(*text, 0, HUGE_VAL, value) || !(value > 0))
        Fail("-" + std::string(name) + "=" + *text + ": " + what + " is a number" + BoundsText(0, HUGE_VAL, true));
    return value;
}

void ToolArgs::FailUsage() const {
    // Unlike -help, this usage text goes to standard error because it follows a mistake.
    fputs(help_, stderr);
    exit(FailureExitCode);
}

}  // namespace tools
