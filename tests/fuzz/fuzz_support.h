// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the fuzz targets (built with OSTREL_FUZZ, where a fatal report throws FatalReport).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/report_error.h"

// Runs `read`; a fatal report ends only the current input, the fuzzer goes on.
template <class Read>
void SurviveFatalReport(Read&& read) {
    try {
        read();
    } catch (const FatalReport&) {
    }
}

// A folder of this process's own for the files the readers open by name; removed at exit.
class ScratchFolder {
public:
    static const std::string& Path() {
        static const ScratchFolder folder;
        return folder.path_;
    }

private:
    ScratchFolder() {
        const char* tmp = getenv("TMPDIR");
        path_ = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/ostrel-fuzz-XXXXXX";
        if (!mkdtemp(path_.data())) abort();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path_;
};

// Writes the input to `name` in the scratch folder; the full path.
inline std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder::Path() + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();
    return path;
}

// Readers that open further files by their data names (world -> shapes -> textures) run in
// the generated data set: OSTREL_FUZZ_DATA, else the fuzz build's own data folder.
inline void EnterDataFolder() {
    const char* folder = getenv("OSTREL_FUZZ_DATA");
    if (!folder || !folder[0]) folder = OSTREL_DATA_DIR;
    if (chdir(folder) != 0) {
        fprintf(stderr, "Cannot enter the data folder %s (set OSTREL_FUZZ_DATA)\n", folder);
        abort();
    }
}
