// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_mutex.h"

std::timed_mutex fileMutex;
