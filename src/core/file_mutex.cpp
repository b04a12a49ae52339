#include "core/file_mutex.h"

std::timed_mutex fileMutex;
