#include "core/app_flags.h"

AppFlags appFlags;
float totalTime = 0.0f;
