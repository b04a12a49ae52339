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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/file_path.h"
#include "core/png_writer.h"
#include "world_map.h"

namespace {

std::string DataDirOf(const std::string& file) {
    const size_t at = file.rfind("Worlds/");
    if (at == std::string::npos) return ".";
    return at == 0 ? "." : file.substr(0, at - 1);
}

void Usage() {
    fprintf(stderr, "usage: ostrel-map FILE.wrp [-out=map.png] [-scale=N] [-data=DIR] [-area=X0,Z0,X1,Z1]\n");
}

struct Area {
    int32_t x0 = 0, z0 = 0, x1 = MapWorld::GridSize, z1 = MapWorld::GridSize;
};

bool ParseArea(const std::string& text, Area& area) {
    if (sscanf(text.c_str(), "%d,%d,%d,%d", &area.x0, &area.z0, &area.x1, &area.z1) != 4) return false;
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
    std::string input, out = "map.png", dataDir;
    int32_t scale = 4;
    Area area;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-out=", 0) == 0)
            out = arg.substr(5);
        else if (arg.rfind("-scale=", 0) == 0)
            scale = atoi(arg.c_str() + 7);
        else if (arg.rfind("-data=", 0) == 0)
            dataDir = arg.substr(6);
        else if (arg.rfind("-area=", 0) == 0) {
            if (!ParseArea(arg.substr(6), area)) return Usage(), 2;
        } else if (arg[0] != '-' && input.empty())
            input = arg;
        else
            return Usage(), 2;
    }
    if (input.empty() || scale < 1 || scale > 16) return Usage(), 2;
    if (dataDir.empty()) dataDir = ChooseDataSet(DataDirOf(input));
    // Loading enters the data folder: the picture goes where it was asked for from here.
    out = std::filesystem::absolute(out).string();

    MapWorld world;
    LoadMapWorld(input, dataDir, world);
    std::vector<uint8_t> rgb;
    int32_t width = 0, height = 0;
    DrawMap(world, scale, rgb, width, height);
    Crop(rgb, width, height, scale, area);
    if (!WritePngRgb(out, width, height, rgb.data())) {
        fprintf(stderr, "ostrel-map: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
