// SPDX-License-Identifier: GPL-3.0-or-later
// "demo.rec": a recorded minute of flight over the default world in play mode, made from an
// input script with a fixed time step, for the timedemo and its checksum test. It reads the
// world file the "world" generator wrote, so it is registered to run after it.
#include <cstdio>
#include <string>

#include "input/input_script.h"
#include "input/recording_file.h"
#include "mkdata/generator.h"

namespace {

constexpr int32_t DemoFrames = 3900;
constexpr float DemoTimeStep = 1.0f / 60.0f;
constexpr int32_t DemoWidth = 320;
constexpr int32_t DemoHeight = 240;

// Frames at 60 a second, a tour of the island's places seen from 40 to 150 units up: north
// over the start village with the follower and the tank ahead, west along the main road to
// the second village, over the forest on the ridge, north along the lake below the cliffs,
// then west past the cliffs and down to the beach on the coast. The rotor pulls all the way
// (A), which holds the height while the nose is held down.
struct Span {
    int32_t from, to;
};
struct Turn {
    Span frames;
    const char* key;
};
// The turns, Page Down held with the bank key so that the nose stays down through them.
constexpr Turn Turns[] = {
    {{250, 370}, "Left"},
    {{1300, 1330}, "Left"},
    {{2150, 2300}, "Right"},
    {{3250, 3340}, "Left"},
};
// The nose level: the helicopter climbs, ahead of the hills.
constexpr Span Climbs[] = {{0, 300}, {500, 950}, {1000, 1700}, {2450, 2650}, {2850, 3050}, {3400, 3500}};
// Down towards the beach.
constexpr Span Descents[] = {{3550, 3850}};
// Elsewhere the mouse holds the nose down at its limit, so the horizon sits near the top of
// the picture: pushed for a second, then held by moving it back and forth each frame
// (a pitch command holds only while the mouse moves).
constexpr int32_t PushFrames = 60;
constexpr int32_t MouseCounts = 3;

std::string Line(int32_t from, int32_t to, const std::string& items) {
    return std::to_string(from) + "-" + std::to_string(to) + " " + items + "\n";
}

bool NoseFree(int32_t frame) {
    for (const Turn& turn : Turns)  // its keys drop the mouse command; taken up a frame after
        if (frame >= turn.frames.from && frame <= turn.frames.to + 1) return true;
    for (const Span& climb : Climbs)
        if (frame >= climb.from && frame <= climb.to) return true;
    return false;
}

std::string FlightScript() {
    std::string lines = Line(0, DemoFrames - 1, "key=Up key=A");
    for (const Turn& turn : Turns)
        lines += Line(turn.frames.from, turn.frames.to, std::string("key=") + turn.key + " key=PageDown");
    for (const Span& descent : Descents) lines += Line(descent.from, descent.to, "key=Z");
    int32_t held = 0;  // frames since the nose was last free
    for (int32_t f = 0; f < DemoFrames; ++f) {
        if (NoseFree(f)) {
            held = 0;
            continue;
        }
        const bool pushing = held < PushFrames;
        const int32_t counts = pushing || (held - PushFrames) % 2 == 1 ? -MouseCounts : MouseCounts;
        lines += Line(f, f, "mouse=0," + std::to_string(counts));
        ++held;
    }
    return lines;
}

bool GenerateDemo(const std::string& dataDir) {
    InputScript script;
    int32_t badLine = 0;
    std::string problem;
    if (!script.Parse(FlightScript(), badLine, problem)) {
        fprintf(stderr, "demo: script line %d: %s\n", int(badLine), problem.c_str());
        return false;
    }
    RecordingHeader header;
    const std::string worldPath = MakeDataSubdir(dataDir, "Worlds") + "test.wrp";
    if (!MakeRunHeader(worldPath, false, false, DemoWidth, DemoHeight, false, header, problem)) {
        fprintf(stderr, "demo: %s\n", problem.c_str());
        return false;
    }
    header.worldFileName = "Worlds\\test.wrp";  // as the program names its default world
    RecordingWriter writer;
    const std::string path = dataDir + "/demo.rec";
    if (!writer.Open(path, header)) {
        fprintf(stderr, "demo: cannot create %s\n", path.c_str());
        return false;
    }
    for (const RecordingEntry& entry : RecordingFromScript(script, DemoFrames, DemoTimeStep)) writer.Write(entry);
    return writer.Close();
}

// After "world", whose file it reads.
GeneratorRegistration registration("world demo", GenerateDemo);

}  // namespace
