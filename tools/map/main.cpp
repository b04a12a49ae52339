// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-map FILE.wrp [-out=map.png] [-scale=N] [-data=DIR] [-area=X0,Z0,X1,Z1]
//
// Draws a world file from above into a PNG: the terrain in its textures' average colours,
// shaded by slope, water, placed shapes as marks (trees dark green, bushes green, rocks
// grey, houses red, church and tower white, fences pale), road nets as lines (main roads
// dark, lanes grey, tracks brown) and the start spot as a white ring. North (+z) is up.
// The file is read by the program's own Landscape, so a file the program would refuse ends
// the map with the program's message. Texture and shape names are resolved in the data
// directory: -data, or the parent of the file's "Worlds" folder. -area keeps only the grid
// rectangle X0..X1, Z0..Z1 (grid units).
#include <optional>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "core/file_path.h"
#include "core/png_writer.h"
#include "world_map.h"

namespace {

std::string DataDirOf(const std::string& file) {
    const size_t at = file.rfind("Worlds/");
    if (at == std::string::npos) return ".";
    return at == 0 ? "." : file.substr(0, at - 1);
}

const char* const Usage = "usage: ostrel-map FILE.wrp [-out=map.png] [-scale=N] [-data=DIR] [-area=X0,Z0,X1,Z1]\n";

struct Area {
    int32_t x0 = 0, z0 = 0, x1 = MapWorld::GridSize, z1 = MapWorld::GridSize;
};

bool ParseArea(const std::string& text, Area& area) {
    std::vector<int64_t> corners;
    if (!tools::ParseWholeList(text, 4, 0, MapWorld::GridSize, corners)) return false;
    area = {int32_t(corners[0]), int32_t(corners[1]), int32_t(corners[2]), int32_t(corners[3])};
    return area.x0 >= 0 && area.z0 >= 0 && area.x1 <= MapWorld::GridSize &&
           area.z1 <= MapWorld::GridSize && area.x0 < area.x1 && area.z0 < area.z1;
}

// Keeps the pixels of the area (north up, so z1 is the top row).
void Crop(std::vector<uint8_t>& rgb, int32_t& width, int32_t& height, int32_t scale, const Area& area) {
    const int32_t left = area.x0 * scale, top = height - area.z1 * scale;
    const int32_t w = (area.x1 - area.x0) * scale, h = (area.z1 - area.z0) * scale;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t b = 0; b < w * 3; ++b)
            out[size_t(y * w * 3 + b)] = rgb[size_t((top + y) * width * 3 + left * 3 + b)];
    rgb = std::move(out);
    width = w;
    height = h;
}

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Usage);
    args.Allow({"out", "scale", "data", "area"});
    if (args.Words().size() != 1) args.FailUsage();
    const std::string input = args.Words()[0];
    const int32_t scale = int32_t(args.Whole("scale", 1, 16, "a scale").value_or(4));
    Area area;
    if (const std::optional<std::string> text = args.Text("area"); text && !ParseArea(*text, area))
        tools::Fail("-area=" + *text + ": the area is X0,Z0,X1,Z1 in grid units, 0 to " +
                    std::to_string(MapWorld::GridSize) + ", each first corner below the second");
    std::string dataDir = args.Text("data").value_or("");
    if (dataDir.empty()) dataDir = ChooseDataSet(DataDirOf(input));
    // Loading enters the data folder: the picture goes where it was asked for from here.
    const std::string out = tools::AbsolutePath(args.Text("out").value_or("map.png"));

    MapWorld world;
    LoadMapWorld(input, dataDir, world);
    std::vector<uint8_t> rgb;
    int32_t width = 0, height = 0;
    DrawMap(world, scale, rgb, width, height);
    Crop(rgb, width, height, scale, area);
    if (!WritePngRgb(out, width, height, rgb.data())) tools::Fail("cannot write " + out);
    return 0;
}
