// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class InputScript;

// The "-record" file: a header naming what the run depended on, then the run as a sequence of
// entries, one per frame of the main loop and one per key-down message the window procedure
// handled, in the order they happened. Binary, little-endian; README.md describes the layout.

// Which devices one frame read, and what it read from the mouse.
struct FrameInput {
    bool keyboardRead = false;  // false: the frame had no keyboard read (keys unused)
    bool mouseRead = false;     // false: the frame had no mouse read (motion and buttons unused)
    int32_t mouseDX = 0;
    int32_t mouseDY = 0;
    bool button0 = false;
    bool button1 = false;
    bool operator==(const FrameInput&) const = default;
};

// What one frame read from the keyboard and mouse (or from what stood for them), after the
// devices and the input script were merged.
struct RecordedInput : FrameInput {
    uint8_t keys[256] = {};  // key code -> raw key state byte
    bool operator==(const RecordedInput&) const = default;
};

struct RecordingEntry {
    enum class Kind : uint8_t {
        Frame,
        KeyDown
    };
    Kind kind = Kind::Frame;
    // Frame: false for a frame that was only drawn (a window without the input): no time
    // step, no input, no simulation.
    bool simulated = true;
    float timeStep = 0;  // seconds, exactly as the frame used it
    RecordedInput input;
    int32_t key = 0;  // KeyDown: the virtual-key code
    bool operator==(const RecordingEntry&) const = default;
};

struct RecordingHeader {
    // 2: the frame checksums a playback prints are FrameChecksum's lanes, no longer FNV-1a.
    static constexpr uint32_t CurrentVersion = 2;
    uint32_t version = CurrentVersion;
    std::string worldFileName;   // as the command line named it
    uint64_t worldChecksum = 0;  // Fnv1a64 of the world file's bytes when the run started
    bool editorMode = false;
    bool windowed = false;  // "-window": the frames differ from full screen ones
    int32_t width = 0;      // the frame size asked for
    int32_t height = 0;
    // The settings that change the picture or the simulation, by name, as the run held them.
    std::vector<std::pair<std::string, std::string>> settings;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordingEntry> entries;
    bool truncated = false;  // the file ended inside an entry (a run that was cut off)
};

// The whole file (the name as the program gives it, see OpenDataFile); false when it cannot
// be read.
bool ReadFileBytes(const std::string& fileName, std::vector<uint8_t>& bytes);
// A checksum as recordings and playbacks print it: 16 lower-case hexadecimal digits.
std::string ChecksumText(uint64_t checksum);

// The header of a run on this world file, in this mode, window or full screen, frame size and
// pixel format with the current settings. False (and `problem`) when the world file cannot be
// read.
bool MakeRunHeader(const std::string& worldFileName, bool editorMode, bool windowed, int32_t width,
                   int32_t height, bool rgb555, RecordingHeader& header, std::string& problem);

// The first difference between a recording's header and this run's, as a sentence naming
// it ("the world file ..."); empty when the recording fits the run. The frame size is not
// compared here (a playback may take the recorded one).
std::string HeaderDifference(const RecordingHeader& recorded, const RecordingHeader& run);

std::vector<uint8_t> EncodeHeader(const RecordingHeader& header);
void EncodeEntry(const RecordingEntry& entry, std::vector<uint8_t>& out);

// Reads a whole recording. False with the problem for a file that is not a recording, of
// another format version, or damaged; a file cut off inside its last entry is read up to it.
bool ParseRecording(const std::vector<uint8_t>& bytes, Recording& recording, std::string& problem);

// Writes a recording as the run goes; each frame is flushed, so a run that ends with a fatal
// error keeps what it recorded.
class RecordingWriter {
public:
    RecordingWriter() = default;
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;
    ~RecordingWriter() { Close(); }

    // Creates the file and writes the header; false when it cannot be created.
    bool Open(const std::string& fileName, const RecordingHeader& header);
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const RecordingEntry& entry);
    // False when something could not be written.
    bool Close();

private:
    FILE* file_ = nullptr;
    bool failed_ = false;
};

// The frames of a headless run fed only by `script`, each with the time step `timeStep`:
// the per-frame input as the main loop reads it (keys the script holds post no key-down
// entries here).
std::vector<RecordingEntry> RecordingFromScript(const InputScript& script, int32_t frames, float timeStep);
