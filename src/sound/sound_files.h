// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>

#include "sound/sample.h"

// Which fatal message a damaged sound file gets.
enum class SoundFileFault {
    None,
    WaveFile,   // "Error loading file %s" with the file name
    WaveData,   // "Error loading file %s" with "Wave data"
    SssFile,    // "Error loading %s"
    SssFormat,  // "Bad sound file format %s"
};

// The parsers behind the loaders: a new Sample (one reference for the caller), or null with
// `fault` set. Every size is checked against its parent chunk and the bytes given.
Sample* ParseWave(const uint8_t* bytes, size_t size, SoundFileFault& fault);
Sample* ParseSss(const uint8_t* bytes, size_t size, SoundFileFault& fault);

// The loaders: never return on error, the program ends with the file's message.
Sample* LoadWave(const char* fileName);
Sample* LoadSss(const char* fileName);

// True when the name's last extension is ".sss" in any letter case.
bool HasSssExtension(const char* fileName);
