#pragma once
// The options screen (F10): every setting of the settings file, one a line with its value,
// over the paused frame. Up and Down choose a line, Left and Right change its value, Return,
// F10 or Escape close the screen. What can change while running does so at once; the rest
// is marked "after restart". The screen itself only edits a copy of the settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"

class OptionsScreen {
public:
    enum class Outcome {
        None,
        Changed,
        Closed
    };

    void Open(const Settings& current);
    bool IsOpen() const { return open_; }
    // A key-down while open (virtual-key codes): what it did.
    Outcome OnKey(int32_t virtualKey);
    const Settings& Edited() const { return edited_; }
    std::vector<std::string> Lines() const;
    size_t Marked() const { return marked_; }
    // The settings file lines whose values differ from the ones `saved` holds.
    SettingTexts ChangedSince(const SettingTexts& saved) const;
    // Text under the lines (why the file could not be written, say); empty for none.
    void SetMessage(std::string message) { message_ = std::move(message); }

private:
    bool open_ = false;
    size_t marked_ = 0;
    Settings edited_;
    Settings opened_;  // as they were when the screen opened, for "after restart"
    std::string message_;
};

// The values the screen changes that take effect while running: the player's options (but
// the window's size and place) and the clouds. Copies them from `edited` into `live`; `clouds` false keeps the live clouds (a
// recording or playback runs on the settings it started with).
void TakeRunningOptions(const Settings& edited, Settings& live, bool clouds);
