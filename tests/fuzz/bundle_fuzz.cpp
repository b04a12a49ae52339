// SPDX-License-Identifier: GPL-3.0-or-later
// World bundles: the whole reader, on the bytes of a zip file, with small limits so that a
// large entry is met quickly.
#include "bundle/world_bundle.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bundle::Bundle read;
    std::string problem;
    bundle::Limits limits;
    limits.entryBytes = 1 << 20;
    limits.totalBytes = 4 << 20;
    limits.entries = 64;
    if (bundle::ReadBundleBytes(data, size, read, problem, limits)) {
        // What the reader accepts is a world and names below its own folder, within the limits.
        uint64_t total = 0;
        for (const bundle::File& file : read.files) {
            if (!bundle::AllowedEntryName(file.name, read.manifest.world) || file.bytes.size() > limits.entryBytes) abort();
            total += file.bytes.size();
        }
        if (total > limits.totalBytes || read.files.empty() || read.files[0].name != read.manifest.world) abort();
    } else if (problem.empty()) {
        abort();  // every refusal says why
    }
    return 0;
}
