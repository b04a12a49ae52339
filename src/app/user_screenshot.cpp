// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/screenshot.h"

namespace {
// A variable that is set but empty counts as unset.
const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] ? value : nullptr;
}
}  // namespace

std::string UserScreenshotFolder() {
    std::filesystem::path pictures;
    // The order is XDG_PICTURES_DIR, then $HOME/Pictures, then a relative "Pictures" when neither
    // is set.
    if (const char* xdg = NonEmptyVariable("XDG_PICTURES_DIR"))
        pictures = xdg;
    else if (const char* home = NonEmptyVariable("HOME"))
        pictures = std::filesystem::path(home) / "Pictures";
    else
        pictures = "Pictures";
    return (pictures / "Ostrel").string();
}

std::string UserScreenshotPath(const std::string& folder, const std::tm& localTime,
                               const std::function<bool(const std::string&)>& taken) {
    char stamp[64];
    // The stamp only goes down to the second, so two pictures taken in the same second share a
    // name and the loop below tells them apart.
    std::strftime(stamp, sizeof stamp, "Ostrel-%Y-%m-%d_%H-%M-%S", &localTime);
    const std::filesystem::path base = std::filesystem::path(folder) / stamp;
    std::string path = base.string() + ".png";
    // Tries base.png, then base-2.png, base-3.png, and so on, until `taken` says no.
    for (int suffix = 2; taken(path); ++suffix) path = base.string() + "-" + std::to_string(suffix) + ".png";
    return path;
}

std::string WriteUserScreenshot() {
    const std::string folder = UserScreenshotFolder();
    std::error_code error;
    // A folder that already exists is no error; any other failure is returned as the line to show.
    std::filesystem::create_directories(folder, error);
    if (error) {
        const std::string message = "Cannot write screenshot to " + folder + ": " + error.message();
        fprintf(stderr, "%s.\n", message.c_str());
        return message;
    }
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    const std::string path = UserScreenshotPath(folder, localTime, [](const std::string& name) {
        std::error_code ignored;
        return std::filesystem::exists(name, ignored);
    });
    // The writer tells the reason on stderr and leaves it in errno.
    errno = 0;
    if (!WriteScreenshot(path)) {
        // errno is saved before the string is built, because building it may change errno.
        const int error = errno;
        return "Cannot write screenshot " + path + (error ? std::string(": ") + strerror(error) : std::string());
    }
    return "Screenshot saved to " + path;
}
