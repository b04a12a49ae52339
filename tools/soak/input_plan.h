// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pseudo-random "-input" scripts for the soak run: the same seed gives the same script.
#include <cstdint>
#include <random>
#include <string>

// Frames of the headless virtual clock (16 ms a present) in a simulated second and minute.
constexpr int64_t FramesPerSecond = 1000 / 16;
constexpr int64_t FramesPerMinute = 60000 / 16;

// A flight of `frames` frames that climbs to the ceiling, dives into the ground, cruises far
// out over the sea and throws random stick, pedal and view inputs in between.
std::string FlightScript(std::mt19937_64& random, int64_t frames);

// An editor session of `frames` frames that drives the cursor to the map's edges and beyond
// and edits land, shapes and roads on the way.
std::string EditorScript(std::mt19937_64& random, int64_t frames);
