// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers for the text the content tools read (rules files, text chunks).
#include <string>

namespace content {

// Without the spaces, tabs and carriage returns at either end.
inline std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace content
