// "demo.rec": a recorded minute of flight over the default world in play mode, made from an
// input script with a fixed time step, for the timedemo and its checksum test. It reads the
// world file the "world" generator wrote, so it is registered to run after it.
#include <cstdio>
#include <string>

#include "input/input_script.h"
#include "input/recording_file.h"
#include "mkdata/generator.h"

namespace {

constexpr int32_t DemoFrames = 3600;
constexpr float DemoTimeStep = 1.0f / 60.0f;
constexpr int32_t DemoWidth = 320;
constexpr int32_t DemoHeight = 240;

// Frames at 60 a second. North from the start meadow low over the village, west along the
// main road while climbing with the hill, north along the track over the forest, climbing
// towards the mountains, then round to the south-west and down to the lake at their foot.
constexpr const char* FlightScript = R"(
0-2940     key=Up                  # forward until the lake
300-400    key=Left                # over the village: turn west onto the road
420-810    key=PageUp key=A        # climb with the hill the road goes over
1020-1120  key=Right               # north onto the track into the forest
1140-1260  key=PageUp key=A
1800-2280  key=PageUp key=A        # up towards the mountains
2280-2450  key=Left                # turn back south-west
2460-3000  key=PageDown key=Z      # down towards the lake
2950-3040  key=Down                # brake over the water
3000-3500  key=Z                   # and sink, hovering
)";

bool GenerateDemo(const std::string& dataDir) {
    InputScript script;
    int32_t badLine = 0;
    std::string problem;
    if (!script.Parse(FlightScript, badLine, problem)) {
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
