// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-world COMMAND FILE.wrp [ARGUMENTS] [-data=DIR]
//
// Works on a world file through the program's own world reader and writer: makes a new
// world, tells what one holds, takes its heights and cell textures out as pictures and back
// in, and paints its ground textures with the rules that paint the default world. Texture
// and shape names resolve in the data folder: -data, or the parent of the file's "Worlds"
// folder, or the current folder. A changed world is saved the program's way (the old file
// kept as "<name>.bak"); on any error nothing is written and the exit code is 1.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle_commands.h"
#include "content/heightmap.h"
#include "content/new_world.h"
#include "content/png_image.h"
#include "core/safe_file.h"
#include "content/terrain_paint.h"
#include "content/texture_map.h"
#include "engine/null_engine.h"
#include "landscape/landscape.h"
#include "textures/texture_bank.h"

namespace {

constexpr size_t TextureHeapBytes = size_t(32) << 20;

const char* const Usage =
    "usage: ostrel-world COMMAND FILE.wrp [ARGUMENTS] [-data=DIR]\n"
    "  new FILE.wrp [-height=H]        a flat world at height H (default 10) with a sea border\n"
    "  info FILE.wrp                   heights, texture slots used, shapes, road nets\n"
    "  export-heights FILE.wrp OUT.png the heights as a 128x128 16-bit grey picture\n"
    "  import-heights FILE.wrp IN.png [-low=H0] [-high=H1] [-sea=H]\n"
    "                                  heights from a grey or colour picture of any size\n"
    "  paint FILE.wrp [-rules=FILE]    ground textures from height, slope and water\n"
    "  export-textures FILE.wrp OUT.png  the cell textures as an indexed picture\n"
    "  import-textures FILE.wrp IN.png   the cell textures from such a picture\n"
    "  -data=DIR                       the data folder the world's textures and shapes are in\n"
    "Heights are world units, 0 to 1474. See ostrel-world(6) for the rules file.\n";

struct Arguments {
    std::string command;
    std::vector<std::string> files;
    std::map<std::string, std::string> options;  // "-name=value" without the dash
};

[[noreturn]] void Fail(const std::string& problem) {
    fprintf(stderr, "ostrel-world: %s\n", problem.c_str());
    exit(1);
}

bool ParseArguments(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-') {
            const size_t equals = arg.find('=');
            if (equals == std::string::npos) return false;
            args.options[arg.substr(1, equals - 1)] = arg.substr(equals + 1);
        } else if (args.command.empty()) {
            args.command = arg;
        } else {
            args.files.push_back(arg);
        }
    }
    return !args.command.empty();
}

// The option as a height in world units; nothing when not given.
std::optional<int32_t> HeightOption(const Arguments& args, const std::string& name) {
    const auto found = args.options.find(name);
    if (found == args.options.end()) return std::nullopt;
    char* end = nullptr;
    const long value = strtol(found->second.c_str(), &end, 10);
    if (found->second.empty() || *end != 0 || value < 0 || value > Landscape::MaxHeight)
        Fail("-" + name + "=" + found->second + ": a height is a whole number from 0 to " +
             std::to_string(Landscape::MaxHeight));
    return int32_t(value);
}

void AllowOptions(const Arguments& args, const std::vector<std::string>& allowed) {
    for (const auto& [name, value] : args.options)
        if (name != "data" && std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            Fail("unknown option -" + name + " for " + args.command);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

std::string DataFolderOf(const std::string& world, const Arguments& args) {
    if (const auto data = args.options.find("data"); data != args.options.end()) return data->second;
    const size_t at = world.rfind("Worlds/");
    return at == std::string::npos || at == 0 ? "." : world.substr(0, at - 1);
}

// The engine the world's textures and shapes load on: an empty texture bank, no drawing.
struct ToolEngine {
    TextBankRamp bank{nullptr, PixelFormat{}, TextureHeapBytes};
    NullEngine engine{&bank, 640, 480};
};

// Enters the data folder; every file name given is made absolute first.
void EnterDataFolder(Arguments& args) {
    for (std::string& file : args.files) file = Absolute(file);
    const std::string data = DataFolderOf(args.files[0], args);
    if (chdir(data.c_str()) != 0) Fail("cannot enter the data folder " + data);
}

std::unique_ptr<Landscape> LoadWorld(ToolEngine& tool, const std::string& path) {
    if (!FileExists(path)) Fail("no world file " + path);
    return std::make_unique<Landscape>(&tool.engine, path.c_str(), false);
}

void SaveWorld(Landscape& land, const std::string& path) {
    if (!land.TrySaveWorld(path.c_str())) Fail("cannot save " + path);
}

content::PngImage ReadPicture(const std::string& path, bool keepIndices) {
    content::PngImage image;
    std::string problem;
    if (!content::ReadPng(path, image, problem, keepIndices)) Fail(problem);
    return image;
}

void PrintInfo(const Landscape& land) {
    const int32_t cells = Landscape::GridSize * Landscape::GridSize;
    int64_t sum = 0;
    int32_t lowest = INT_MAX, highest = INT_MIN;
    for (int16_t h : land.heights) sum += h, lowest = std::min<int32_t>(lowest, h), highest = std::max<int32_t>(highest, h);
    printf("heights: min %d, max %d, mean %.1f\n", lowest, highest, double(sum) / cells);
    std::map<int32_t, int32_t> slotCells;
    for (int16_t slot : land.textureIndex) ++slotCells[slot];
    printf("texture slots used: %zu\n", slotCells.size());
    for (const auto& [slot, count] : slotCells) {
        const bool inTable = slot >= 0 && slot < Landscape::TextureSlots && land.textures[slot];
        printf("  %3d %-31s %5d cells\n", slot, inTable ? land.textures[slot]->Name() : "(no texture)", count);
    }
    std::map<std::string, int32_t> shapes;
    int32_t shapeCount = 0;
    for (const PlacedList& cell : land.cells)
        for (const auto& d : cell.items)
            if (d && d->shape && d->shape->name[0] != 0) ++shapes[d->shape->name], ++shapeCount;
    printf("shapes: %d\n", shapeCount);
    for (const auto& [name, count] : shapes) printf("  %-47s %5d\n", name.c_str(), count);
    std::map<int32_t, std::pair<int32_t, size_t>> nets;  // type: nets, nodes
    for (const auto& net : land.nets)
        if (net) ++nets[net->roadType].first, nets[net->roadType].second += net->nodes.size();
    printf("road nets: %zu types\n", nets.size());
    const auto typeName = [](int32_t type) { return type == 0 ? "main road" : type == 1 ? "lane"
                                                                                        : "flat strip"; };
    for (const auto& [type, count] : nets)
        printf("  type %d (%s): %d nets, %zu nodes\n", type, typeName(type), count.first, count.second);
}

void RequireFiles(const Arguments& args, size_t count) {
    if (args.files.size() != count) Fail(args.command + " takes " + std::to_string(count) + " file name" +
                                         (count > 1 ? "s" : "") + " (ostrel-world -help)");
}

int Run(Arguments& args) {
    const std::string& command = args.command;
    if (command == "new") {
        RequireFiles(args, 1), AllowOptions(args, {"height"});
        content::NewWorld world;
        world.landHeight = HeightOption(args, "height").value_or(world.landHeight);
        EnterDataFolder(args);
        std::string problem;
        if (!content::MakeNewWorld(args.files[0], world, problem)) Fail(args.files[0] + ": " + problem);
        return 0;
    }
    const bool twoFiles = command == "export-heights" || command == "import-heights" ||
                          command == "export-textures" || command == "import-textures";
    if (!twoFiles && command != "info" && command != "paint") Fail("unknown command '" + command + "' (ostrel-world -help)");
    RequireFiles(args, twoFiles ? 2 : 1);
    AllowOptions(args, command == "import-heights" ? std::vector<std::string>{"low", "high", "sea"}
                       : command == "paint"        ? std::vector<std::string>{"rules"}
                                                   : std::vector<std::string>{});
    content::HeightImportOptions heightOptions{HeightOption(args, "low"), HeightOption(args, "high"),
                                               HeightOption(args, "sea")};
    content::PaintRules rules;
    if (const auto found = args.options.find("rules"); found != args.options.end()) {
        std::string text, problem;
        if (!ReadWholeFile(found->second, text)) Fail("cannot read the rules file " + found->second);
        if (!content::ParsePaintRules(text, rules, problem)) Fail(found->second + ": " + problem);
    }
    EnterDataFolder(args);
    ToolEngine tool;
    const std::string& world = args.files[0];
    std::unique_ptr<Landscape> land = LoadWorld(tool, world);
    std::string problem;
    if (command == "info")
        PrintInfo(*land);
    else if (command == "export-heights" && !content::ExportHeights(*land, args.files[1], problem))
        Fail(problem);
    else if (command == "export-textures" && !content::ExportTextures(*land, args.files[1], problem))
        Fail(problem);
    else if (command == "import-heights") {
        if (!content::ImportHeights(*land, ReadPicture(args.files[1], false), heightOptions, problem)) Fail(problem);
        SaveWorld(*land, world);
    } else if (command == "import-textures") {
        if (!content::ImportTextures(*land, ReadPicture(args.files[1], true), problem)) Fail(problem);
        SaveWorld(*land, world);
    } else if (command == "paint") {
        content::PaintLandscape(*land, rules);
        SaveWorld(*land, world);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-help" || arg == "--help" || arg == "-h") return fputs(Usage, stdout), fputs(BundleUsage, stdout), 0;
    }
    if (argc > 1 && IsBundleCommand(argv[1])) return RunBundleCommand(argc, argv);
    Arguments args;
    if (!ParseArguments(argc, argv, args)) return fputs(Usage, stderr), 1;
    return Run(args);
}
