#include "sound/sound_interface.h"

SoundInterface* soundSystem = nullptr;
