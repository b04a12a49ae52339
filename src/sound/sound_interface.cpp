// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_interface.h"

SoundInterface* soundSystem = nullptr;

namespace {
std::unique_ptr<SoundInterface> ownedSoundSystem;  // what ResetSoundSystem gave soundSystem
}  // namespace

void ResetSoundSystem(std::unique_ptr<SoundInterface> next) {
    // soundSystem is null while the old system goes, so that nothing reaches a half-deleted one.
    soundSystem = nullptr;
    ownedSoundSystem = std::move(next);
    soundSystem = ownedSoundSystem.get();
}
