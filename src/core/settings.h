#pragma once
#include <cstdint>

// Tuning values, read once at start from the settings file (see ReadSettings); the defaults
// stand for anything missing or unreadable.
struct Settings {
    float landscapeVisibility = 600.0f;
    float objectVisibility = 400.0f;
    int32_t landscapeTextures = 128;
    int32_t objectTextures = 256;
    int32_t dropDownShift = 2;
    int32_t textureHeapMB = 6;
    bool sky = false;
    bool clouds = true;
    int32_t reflections = 0;
    int32_t shadows = 1;
    bool inGameMusic = true;
    int32_t maxShadows = 32;
    int32_t maxObjects = 48;
    float invLandscapeVisibilitySq = float(1.0 / (600.0 * 600.0));
};

extern Settings settings;

// How fast the view changes; published by the player's helicopter, read by level selection.
extern float textureDropFactor;

// Fills `settings` from the settings file: ${XDG_CONFIG_HOME:-$HOME/.config}/Brenmar/Ostrel.conf,
// or the file named by OSTREL_SETTINGS.
void ReadSettings();
