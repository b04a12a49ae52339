// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/recording_file.h"

#include <algorithm>
#include <cstring>

#include "core/byte_fields.h"
#include "core/file_path.h"
#include "core/frame_checksum.h"
#include "core/settings.h"
#include "input/input_script.h"

namespace {
// Every recording starts with these eight bytes, and ParseRecording rejects a file that does not.
constexpr char Magic[8] = {'O', 'S', 'T', 'R', 'E', 'C', 'R', 'D'};
// Each entry after the header starts with one of these two tags. ParseRecording stops with an
// error at any other byte.
constexpr uint8_t FrameTag = 'F';
constexpr uint8_t KeyDownTag = 'K';
// Frame flag bits.
constexpr uint8_t Simulated = 1, KeyboardRead = 2, MouseRead = 4, Button0 = 8, Button1 = 16;
// Mode byte bits.
constexpr uint8_t EditorMode = 1, Windowed = 2;
// Bounds on header texts, far above what a real run writes.
constexpr size_t MaxTextBytes = 4096;
// Both bounds fit the two-byte length and count fields. The writers cut to them and the reader
// treats larger values as damage.
constexpr size_t MaxSettings = 64;
// One state byte per possible key code.
constexpr size_t KeyCount = 256;

// Nine significant digits are enough for a float to read back to the same value, so
// HeaderDifference's text comparison sees any change in these settings.
std::string FloatText(float value) {
    char text[32];
    snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// These are the settings that affect what is drawn, as name and text pairs for the header.
// HeaderDifference compares them by name and text, so a changed value or a name added to this list
// makes it report older recordings as different. Drop Down Textures is written as the factor, e.g.
// shift 2 gives "4".
std::vector<std::pair<std::string, std::string>> PictureSettings(bool rgb555) {
    const auto number = [](int64_t value) { return std::to_string(value); };
    return {{"Landscape Visibility", FloatText(settings.landscapeVisibility)},
            {"Object Visibility", FloatText(settings.objectVisibility)},
            {"Landscape Textures", number(settings.landscapeTextures)},
            {"Object Textures", number(settings.objectTextures)},
            {"Drop Down Textures", number(int64_t(1) << settings.dropDownShift)},
            {"Texture Heap", number(settings.textureHeapMB)},
            {"Sky", number(settings.sky)},
            {"Clouds", number(settings.clouds)},
            {"Reflections", number(settings.reflections)},
            {"Shadows", number(settings.shadows)},
            {"MaxShadows", number(settings.maxShadows)},
            {"MaxObjects", number(settings.maxObjects)},
            // The editor's status line shows the undo depth and the autosave times.
            {"Undo Megabytes", number(settings.undoMegabytes)},
            {"Autosave Seconds", number(settings.autosaveSeconds)},
            {"Editor Status", number(settings.editorStatus)},
            {"Pixel Format", rgb555 ? "rgb555" : "rgb565"}};
}

// Gives "the editor in a window" or "play mode, full screen" for HeaderDifference's message.
std::string ModeName(const RecordingHeader& header) {
    const std::string mode = header.editorMode ? "the editor" : "play mode";
    return mode + (header.windowed ? " in a window" : ", full screen");
}

// Writes the low length byte first, then the bytes with no terminator. Text over MaxTextBytes is
// cut, so a longer file name is stored shortened rather than refused.
void PutText(const std::string& text, std::vector<uint8_t>& out) {
    const size_t length = std::min(text.size(), MaxTextBytes);
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(length >> 8));
    out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
}

void PutWord(uint32_t value, std::vector<uint8_t>& out) {
    uint8_t bytes[4];
    PutUint32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// A bounds-checked cursor over the file's bytes.
struct Reader {
    // A reference: the vector must outlive the Reader.
    const std::vector<uint8_t>& bytes;
    size_t position = 0;

    // Written as a subtraction so a large count cannot overflow. It stays valid because position
    // is advanced only past bytes that an earlier Has call covered.
    bool Has(size_t count) const { return bytes.size() - position >= count; }
    // Byte and Word check nothing themselves; callers first ask Has for the whole run of fields
    // they read.
    uint8_t Byte() { return bytes[position++]; }
    uint32_t Word() {
        const uint32_t value = Uint32At(&bytes[position]);
        position += 4;
        return value;
    }
    // A field as PutText writes it. Returns false when the length exceeds MaxTextBytes or runs
    // past the end, and the cursor is then left mid-field.
    bool Text(std::string& text) {
        if (!Has(2)) return false;
        const size_t length = Uint16At(&bytes[position]);
        position += 2;
        if (length > MaxTextBytes || !Has(length)) return false;
        text.assign(reinterpret_cast<const char*>(&bytes[position]), length);
        position += length;
        return true;
    }
};

bool ParseHeaderFields(Reader& in, RecordingHeader& header) {
    // One Has call covers both checksum words, the mode byte, width, height and the two-byte
    // settings count.
    if (!in.Text(header.worldFileName) || !in.Has(8 + 1 + 8 + 2)) return false;
    const uint64_t low = in.Word();
    // The checksum is stored low word first, as EncodeHeader writes it.
    header.worldChecksum = uint64_t(in.Word()) << 32 | low;
    const uint8_t mode = in.Byte();
    header.editorMode = mode & EditorMode;
    header.windowed = mode & Windowed;
    header.width = int32_t(in.Word());
    header.height = int32_t(in.Word());
    const size_t count = Uint16At(&in.bytes[in.position]);
    in.position += 2;
    // A count above MaxSettings counts as damage, which also keeps a garbled count from sizing the
    // vector below.
    if (count > MaxSettings) return false;
    header.settings.resize(count);
    for (auto& [name, value] : header.settings)
        if (!in.Text(name) || !in.Text(value)) return false;
    return true;
}

// One entry at the cursor. False when the file ends inside it.
bool ParseEntry(Reader& in, uint8_t tag, RecordingEntry& entry) {
    // A key-down entry is just the tag and one four-byte key value.
    if (tag == KeyDownTag) {
        entry.kind = RecordingEntry::Kind::KeyDown;
        if (!in.Has(4)) return false;
        entry.key = int32_t(in.Word());
        return true;
    }
    entry.kind = RecordingEntry::Kind::Frame;
    // The fixed part is flags, time step, the two mouse words and the held-key count. The key
    // pairs are checked once their number is known.
    if (!in.Has(1 + 4 + 4 + 4 + 2)) return false;
    const uint8_t flags = in.Byte();
    entry.simulated = flags & Simulated;
    entry.input.keyboardRead = flags & KeyboardRead;
    entry.input.mouseRead = flags & MouseRead;
    entry.input.button0 = flags & Button0;
    entry.input.button1 = flags & Button1;
    const uint32_t timeStepBits = in.Word();
    // The time step is stored as the float's raw bits, so it reads back bit for bit.
    memcpy(&entry.timeStep, &timeStepBits, sizeof entry.timeStep);
    entry.input.mouseDX = int32_t(in.Word());
    entry.input.mouseDY = int32_t(in.Word());
    const size_t heldKeys = Uint16At(&in.bytes[in.position]);
    in.position += 2;
    // Each held key takes two bytes, code then state. A count running past the end marks the entry
    // as cut short.
    if (!in.Has(heldKeys * 2)) return false;
    for (size_t i = 0; i < heldKeys; ++i) {
        const uint8_t code = in.Byte();
        // The code indexes the array directly; a code repeated later in the list overwrites the
        // earlier state.
        entry.input.keys[code] = in.Byte();
    }
    return true;
}
}  // namespace

// Reads 64 KiB at a time until fread returns 0, then uses ferror to tell a read error from end of
// file. Bytes already read stay appended either way.
bool ReadFileBytes(const std::string& fileName, std::vector<uint8_t>& bytes) {
    FILE* file = OpenDataFile(fileName, "rb");
    if (!file) return false;
    std::vector<uint8_t> chunk(size_t(1) << 16);
    size_t got;
    while ((got = fread(chunk.data(), 1, chunk.size(), file)) > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(got));
    const bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// Always sixteen zero-padded hex digits, for messages comparing world checksums.
std::string ChecksumText(uint64_t checksum) {
    char text[24];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(checksum));
    return text;
}

// The world is identified by the Fnv1a64 hash of its whole file, which is what HeaderDifference
// compares. On a read failure `header` is left as it was.
bool MakeRunHeader(const std::string& worldFileName, bool editorMode, bool windowed, int32_t width,
                   int32_t height, bool rgb555, RecordingHeader& header, std::string& problem) {
    std::vector<uint8_t> world;
    if (!ReadFileBytes(worldFileName, world)) {
        problem = "cannot read the world file " + worldFileName;
        return false;
    }
    // Reset so that fields not set below, such as the version, keep their default values.
    header = RecordingHeader{};
    header.worldFileName = worldFileName;
    header.worldChecksum = Fnv1a64(world.data(), world.size());
    header.editorMode = editorMode;
    header.windowed = windowed;
    header.width = width;
    header.height = height;
    header.settings = PictureSettings(rgb555);
    return true;
}

// Checks the world, then the mode, then the settings, and returns the first difference as a
// sentence, or "" when the run matches. Width and height are not compared.
std::string HeaderDifference(const RecordingHeader& recorded, const RecordingHeader& run) {
    if (recorded.worldChecksum != run.worldChecksum)
        return "it was made against another world: " + recorded.worldFileName + " (checksum " +
               ChecksumText(recorded.worldChecksum) + "), not " + run.worldFileName + " (checksum " +
               ChecksumText(run.worldChecksum) + ")";
    if (recorded.editorMode != run.editorMode || recorded.windowed != run.windowed)
        return "it was made in " + ModeName(recorded) + ", this run is in " + ModeName(run);
    // A recorded setting that this run lacks is compared against the text "(unknown to this
    // program)", and that text shows in the message.
    for (const auto& [name, value] : recorded.settings) {
        std::string now = "(unknown to this program)";
        for (const auto& [runName, runValue] : run.settings)
            if (runName == name) now = runValue;
        if (now != value) return "the setting " + name + " was " + value + " when it was made, now " + now;
    }
    // The reverse check: a setting this run has but the recording lacks is also a difference, as
    // after a new entry in PictureSettings.
    for (const auto& [name, value] : run.settings) {
        bool known = false;
        for (const auto& recordedSetting : recorded.settings) known = known || recordedSetting.first == name;
        if (!known) return "it does not say which " + name + " it was made with";
    }
    return "";
}

// The layout is magic, version, world name, checksum low word then high word, mode byte, width,
// height, the two-byte settings count, then name and value texts. This is the order ParseRecording
// and ParseHeaderFields read.
std::vector<uint8_t> EncodeHeader(const RecordingHeader& header) {
    std::vector<uint8_t> out(Magic, Magic + sizeof Magic);
    PutWord(header.version, out);
    PutText(header.worldFileName, out);
    PutWord(uint32_t(header.worldChecksum), out);
    PutWord(uint32_t(header.worldChecksum >> 32), out);
    out.push_back(uint8_t((header.editorMode ? EditorMode : 0) | (header.windowed ? Windowed : 0)));
    PutWord(uint32_t(header.width), out);
    PutWord(uint32_t(header.height), out);
    // Cut to MaxSettings because the reader refuses larger counts.
    const size_t count = std::min(header.settings.size(), MaxSettings);
    out.push_back(uint8_t(count));
    out.push_back(uint8_t(count >> 8));
    for (size_t i = 0; i < count; ++i) {
        PutText(header.settings[i].first, out);
        PutText(header.settings[i].second, out);
    }
    return out;
}

// A frame entry holds the tag, flags byte, time step bits, mouse DX and DY, and the count of
// nonzero key states. Then come code and state pairs in ascending code order; keys in state 0 are
// not written.
void EncodeEntry(const RecordingEntry& entry, std::vector<uint8_t>& out) {
    if (entry.kind == RecordingEntry::Kind::KeyDown) {
        out.push_back(KeyDownTag);
        PutWord(uint32_t(entry.key), out);
        return;
    }
    const RecordedInput& input = entry.input;
    out.push_back(FrameTag);
    out.push_back(uint8_t((entry.simulated ? Simulated : 0) | (input.keyboardRead ? KeyboardRead : 0) |
                          (input.mouseRead ? MouseRead : 0) | (input.button0 ? Button0 : 0) |
                          (input.button1 ? Button1 : 0)));
    uint32_t timeStepBits;
    memcpy(&timeStepBits, &entry.timeStep, sizeof timeStepBits);
    PutWord(timeStepBits, out);
    PutWord(uint32_t(input.mouseDX), out);
    PutWord(uint32_t(input.mouseDY), out);
    size_t heldKeys = 0;
    // There are at most 256 codes, so the count always fits its two bytes.
    for (uint8_t state : input.keys) heldKeys += state != 0;
    out.push_back(uint8_t(heldKeys));
    out.push_back(uint8_t(heldKeys >> 8));
    for (size_t code = 0; code < KeyCount; ++code) {
        if (input.keys[code] == 0) continue;
        out.push_back(uint8_t(code));
        out.push_back(input.keys[code]);
    }
}

// Parses the header, then entries until the bytes run out. An unknown tag is an error. An entry
// cut off by the end of the file only sets `truncated` and keeps every entry before it.
bool ParseRecording(const std::vector<uint8_t>& bytes, Recording& recording, std::string& problem) {
    recording = Recording{};
    Reader in{bytes};
    // The magic and the version word must both be present before anything is read.
    if (!in.Has(sizeof Magic + 4) || memcmp(bytes.data(), Magic, sizeof Magic) != 0) {
        problem = "it is not a recording";
        return false;
    }
    in.position = sizeof Magic;
    recording.header.version = in.Word();
    // Only the exact current version is accepted; older formats are not converted.
    if (recording.header.version != RecordingHeader::CurrentVersion) {
        problem = "it has format version " + std::to_string(recording.header.version) +
                  "; this program reads version " + std::to_string(RecordingHeader::CurrentVersion) + " only";
        return false;
    }
    if (!ParseHeaderFields(in, recording.header)) {
        problem = "its header is damaged";
        return false;
    }
    while (in.Has(1)) {
        const size_t start = in.position;
        const uint8_t tag = in.Byte();
        if (tag != FrameTag && tag != KeyDownTag) {
            problem = "it has an unknown entry at byte " + std::to_string(start);
            return false;
        }
        RecordingEntry entry;
        if (!ParseEntry(in, tag, entry)) {
            recording.truncated = true;
            break;
        }
        recording.entries.push_back(entry);
    }
    return true;
}

// Returns true once the file is open, even if writing the header failed; that failure shows only
// in Close's result.
bool RecordingWriter::Open(const std::string& fileName, const RecordingHeader& header) {
    // Closing first lets one writer be reopened. The earlier file's result is discarded.
    Close();
    file_ = fopen(fileName.c_str(), "wb");
    if (!file_) return false;
    failed_ = false;
    const std::vector<uint8_t> bytes = EncodeHeader(header);
    failed_ = fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
    return true;
}

void RecordingWriter::Write(const RecordingEntry& entry) {
    if (!file_) return;
    std::vector<uint8_t> bytes;
    EncodeEntry(entry, bytes);
    if (fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    // Flushing after each frame leaves the file complete up to the last whole frame if the run
    // ends abruptly. Key-down entries wait for the next frame's flush.
    if (entry.kind == RecordingEntry::Kind::Frame && fflush(file_) != 0) failed_ = true;
}

// True only when every write, flush and the fclose succeeded. A second call, or a call with no
// open file, repeats the last answer.
bool RecordingWriter::Close() {
    if (!file_) return !failed_;
    if (fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

// Builds frames 0 to frames-1 with one fixed time step; a count of zero or less gives no entries.
// Each entry marks keyboard and mouse as read, as if the main loop had read both devices.
std::vector<RecordingEntry> RecordingFromScript(const InputScript& script, int32_t frames, float timeStep) {
    std::vector<RecordingEntry> entries(size_t(std::max(frames, 0)));
    for (int32_t frame = 0; frame < frames; ++frame) {
        const ScriptedInput scripted = script.Frame(frame);
        RecordingEntry& entry = entries[size_t(frame)];
        entry.timeStep = timeStep;
        // Copies the script's key states byte for byte, so held keys carry KeyDownBit.
        memcpy(entry.input.keys, scripted.keys, sizeof entry.input.keys);
        entry.input.mouseDX = scripted.mouseDX;
        entry.input.mouseDY = scripted.mouseDY;
        entry.input.button0 = scripted.leftButton;
        entry.input.button1 = scripted.rightButton;
        entry.input.keyboardRead = entry.input.mouseRead = true;
    }
    return entries;
}
