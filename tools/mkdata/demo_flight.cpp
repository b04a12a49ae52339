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

// Frames at 60 a second, a tour of the island's places: north over the start village with
// the follower and the tank ahead, west along the main road to the second village, north
// over the western forest and the fields to the lake in the cliffs at the foot of the
// mountains.
constexpr const char* FlightScript = R"(
0-3899     key=Up                  # forward all the way
250-370    key=Left                # over the village: west along the road
1300-1330  key=Left                # on towards the second village
2150-2300  key=Right               # north over the forest to the lake
)";

// The climbs, nose up (Page Up) and rotor pulling (A); between them short presses of Page
// Down, 30 frames in every 90, keep the nose a little down, so the ground fills most of
// the picture.
constexpr int32_t Climbs[][2] = {{60, 180}, {700, 800}, {1500, 1600}, {2500, 2600}};

std::string PitchPresses() {
    std::string lines;
    const auto span = [&](int32_t from, int32_t to, const char* key) {
        lines += std::to_string(from) + "-" + std::to_string(to) + " key=" + key + "\n";
    };
    for (const auto& climb : Climbs) span(climb[0], climb[1], "PageUp key=A");
    for (int32_t f = 20; f < DemoFrames; f += 90) {
        bool climbing = false;
        for (const auto& climb : Climbs) climbing = climbing || (f + 29 >= climb[0] && f <= climb[1] + 60);
        if (!climbing) span(f, f + 29, "PageDown");
    }
    return lines;
}

bool GenerateDemo(const std::string& dataDir) {
    InputScript script;
    int32_t badLine = 0;
    std::string problem;
    if (!script.Parse(FlightScript + PitchPresses(), badLine, problem)) {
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
