// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <mutex>

// Orders file access between texture decoding and the music stream: decoding takes it only
// when it is free at that moment, the music thread waits for it (bounded) before reading.
extern std::timed_mutex fileMutex;
