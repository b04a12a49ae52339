#include "core/app_flags.h"

AppFlags appFlags;
