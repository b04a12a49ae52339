// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings (-playback): the parser; what it read must encode to bytes that read back the
// same.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "input/recording_file.h"

namespace {
std::vector<uint8_t> Encode(const Recording& recording) {
    std::vector<uint8_t> bytes = EncodeHeader(recording.header);
    for (const RecordingEntry& entry : recording.entries) EncodeEntry(entry, bytes);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Recording recording;
    std::string problem;
    if (!ParseRecording(std::vector<uint8_t>(data, data + size), recording, problem)) return 0;
    const std::vector<uint8_t> encoded = Encode(recording);
    Recording again;
    if (!ParseRecording(encoded, again, problem) || again.truncated || Encode(again) != encoded)
        abort();
    return 0;
}
