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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle_commands.h"
#include "common/tool_args.h"
#include "content/heightmap.h"
#include "content/new_world.h"
#include "content/png_image.h"
#include "content/terrain_paint.h"
#include "content/texture_map.h"
#include "core/safe_file.h"
#include "engine/null_engine.h"
#include "landscape/land_region.h"
#include "landscape/landscape.h"
#include "landscape/piece_file.h"
#include "textures/texture_bank.h"

using tools::AbsolutePath;
using tools::Fail;

namespace {

// 32 << 20 bytes, that is 32 MiB, the heap given to the texture bank the world's textures load
// into.
constexpr size_t TextureHeapBytes = size_t(32) << 20;

// Printed by ToolArgs for help and usage errors; the cell and corner ranges it states are the ones
// the commands check.
const char* const Usage =
    "usage: ostrel-world COMMAND FILE [ARGUMENTS] [-data=DIR]\n"
    "  new FILE.wrp [-height=H]        a flat world at height H (default 10) with a sea border\n"
    "  info FILE.wrp                   heights, texture slots used, shapes, road nets\n"
    "  export-heights FILE.wrp OUT.png the heights as a 128x128 16-bit grey picture\n"
    "  import-heights FILE.wrp IN.png [-low=H0] [-high=H1] [-sea=H]\n"
    "                                  heights from a grey or colour picture of any size\n"
    "  paint FILE.wrp [-rules=FILE]    ground textures from height, slope and water\n"
    "  export-textures FILE.wrp OUT.png  the cell textures as an indexed picture\n"
    "  import-textures FILE.wrp IN.png   the cell textures from such a picture\n"
    "  export-piece FILE.wrp OUT.piece -cells=X0,Z0,X1,Z1\n"
    "                                  cells X0..X1, Z0..Z1 (both included) as a piece: heights,\n"
    "                                  textures and the shapes standing there (not road nets)\n"
    "  import-piece FILE.wrp IN.piece -at=X,Z [-turn=DEGREES] [-mirror] [-absolute]\n"
    "                                  the piece with its lowest corner on vertex X,Z, turned\n"
    "                                  clockwise by 90, 180 or 270, mirrored east to west,\n"
    "                                  its heights set on the ground there or absolute;\n"
    "                                  cut at the map's edge; replaces the shapes it covers\n"
    "  pack FILE.wrp OUT.ostrel [-name=TEXT] [-author=TEXT] [-description=TEXT]\n"
    "                                  the world and its own textures, shapes and sounds as\n"
    "                                  one bundle to give to others\n"
    "  unpack IN.ostrel [-force] [-to=FOLDER]\n"
    "                                  a bundle into ${XDG_DATA_HOME:-~/.local/share}/Ostrel/Worlds;\n"
    "                                  -force replaces files there that differ\n"
    "  -data=DIR                       the data folder the world's textures and shapes are in\n"
    "Heights are world units, 0 to 1474. See ostrel-world(6) for the rules file.\n";

// The command word, the words after it, and the options; the file names are made absolute in place
// by EnterDataFolder.
struct Arguments {
    std::string command;
    std::vector<std::string> files;
    tools::ToolArgs options;
};

// The option as a height in world units; nothing when not given.
std::optional<int32_t> HeightOption(const Arguments& args, std::string_view name) {
    // Accepted from 0 to Landscape::MaxHeight and narrowed to int32_t.
    const std::optional<int64_t> height = args.options.Whole(name, 0, Landscape::MaxHeight, "a height");
    return height ? std::optional<int32_t>(int32_t(*height)) : std::nullopt;
}

std::string DataFolderOf(const std::string& world, const Arguments& args) {
    if (const std::optional<std::string> data = args.options.Text("data")) return *data;
    // Takes the text before the slash in front of "Worlds/": "/home/g/Worlds/x.wrp" gives
    // "/home/g". With no "Worlds/", or one at the very start, the current folder "." is used.
    const size_t at = world.rfind("Worlds/");
    return at == std::string::npos || at == 0 ? "." : world.substr(0, at - 1);
}

// The engine the world's textures and shapes load on: an empty texture bank, no drawing.
struct ToolEngine {
    // Declared before the engine so it is built first, since the engine is given its address.
    TextBankRamp bank{nullptr, PixelFormat{}, TextureHeapBytes};
    NullEngine engine{&bank, 640, 480};
};

// Enters the data folder; every file name given is made absolute first.
void EnterDataFolder(Arguments& args) {
    // Names given relative to the launch folder must still point where they did after the folder
    // changes. The first file, the world, picks the folder, so RequireFiles must have run first.
    for (std::string& file : args.files) file = AbsolutePath(file);
    const std::string data = DataFolderOf(args.files[0], args);
    tools::EnterDataFolder(data);
}

std::unique_ptr<Landscape> LoadWorld(ToolEngine& tool, const std::string& path) {
    // A missing file is reported here, before a Landscape is built from it.
    if (!FileExists(path)) Fail("no world file " + path);
    return std::make_unique<Landscape>(&tool.engine, path.c_str(), false);
}

void SaveWorld(Landscape& land, const std::string& path) {
    // A false return from TrySaveWorld ends the tool with the path in the message.
    if (!land.TrySaveWorld(path.c_str())) Fail("cannot save " + path);
}

content::PngImage ReadPicture(const std::string& path, bool keepIndices) {
    content::PngImage image;
    std::string problem;
    // import-textures passes true and import-heights false; a read error ends the tool with the
    // reader's text.
    if (!content::ReadPng(path, image, problem, keepIndices)) Fail(problem);
    return image;
}

void PrintInfo(const Landscape& land) {
    const int32_t cells = Landscape::GridSize * Landscape::GridSize;
    int64_t sum = 0;
    int32_t lowest = INT_MAX, highest = INT_MIN;
    // Min, max and sum over all heights; the mean divides the sum by GridSize squared.
    for (int16_t h : land.heights) sum += h, lowest = std::min<int32_t>(lowest, h), highest = std::max<int32_t>(highest, h);
    printf("heights: min %d, max %d, mean %.1f\n", lowest, highest, double(sum) / cells);
    std::map<int32_t, int32_t> slotCells;
    // Counts cells by slot number; the map keeps each slot once, in ascending order.
    for (int16_t slot : land.textureIndex) ++slotCells[slot];
    printf("texture slots used: %zu\n", slotCells.size());
    for (const auto& [slot, count] : slotCells) {
        // A slot prints its texture name only when it lies in 0 to TextureSlots-1 and that table
        // entry is set; otherwise "(no texture)".
        const bool inTable = slot >= 0 && slot < Landscape::TextureSlots && land.textures[slot];
        printf("  %3d %-31s %5d cells\n", slot, inTable ? land.textures[slot]->Name() : "(no texture)", count);
    }
    std::map<std::string, int32_t> shapes;
    int32_t shapeCount = 0;
    // Only placed items with a shape whose name is not empty are counted, grouped by that name.
    for (const PlacedList& cell : land.cells)
        for (const auto& d : cell.items)
            if (d && d->shape && d->shape->name[0] != 0) ++shapes[d->shape->name], ++shapeCount;
    printf("shapes: %d\n", shapeCount);
    for (const auto& [name, count] : shapes) printf("  %-47s %5d\n", name.c_str(), count);
    // Per road type: the number of nets and the total of their nodes.
    std::map<int32_t, std::pair<int32_t, size_t>> nets;  // type: nets, nodes
    for (const auto& net : land.nets)
        if (net) ++nets[net->roadType].first, nets[net->roadType].second += net->nodes.size();
    printf("road nets: %zu types\n", nets.size());
    // Type 0 is a main road, 1 a lane, and any other type a flat strip.
    const auto typeName = [](int32_t type) { return type == 0 ? "main road" : type == 1 ? "lane"
                                                                                        : "flat strip"; };
    for (const auto& [type, count] : nets)
        printf("  type %d (%s): %d nets, %zu nodes\n", type, typeName(type), count.first, count.second);
}

CellRect CellsOption(const Arguments& args) {
    const std::optional<std::string> text = args.options.Text("cells");
    std::vector<int64_t> v;
    if (!text) Fail("export-piece needs -cells=X0,Z0,X1,Z1");
    // Each of the four numbers must be a cell from 0 to GridSize-1.
    if (!tools::ParseWholeList(*text, 4, 0, Landscape::GridSize - 1, v))
        Fail("-cells=" + *text + ": four cell numbers from 0 to 127, X0,Z0,X1,Z1");
    // The pairs may come in either order; each becomes its low cell and one past its high cell.
    // -cells=10,5,3,7 gives X 3 and 11, Z 5 and 8, in the order X low, X end, Z low, Z end.
    return {int32_t(std::min(v[0], v[2])), int32_t(std::max(v[0], v[2]) + 1), int32_t(std::min(v[1], v[3])),
            int32_t(std::max(v[1], v[3]) + 1)};
}

void ImportPiece(Landscape& land, const Arguments& args) {
    const std::optional<std::string> at = args.options.Text("at");
    std::vector<int64_t> corner;
    if (!at) Fail("import-piece needs -at=X,Z");
    // A corner may be negative or up to GridSize itself, so a piece can hang over the map's edge.
    if (!tools::ParseWholeList(*at, 2, -Landscape::GridSize, Landscape::GridSize, corner))
        Fail("-at=" + *at + ": two vertex numbers from -128 to 128, X,Z");
    const int64_t degrees = args.options.Whole("turn", 0, 270, "a turn").value_or(0);
    // Whole allows 0 to 270 and this keeps multiples of 90, so degrees/90 below is 0 to 3:
    // -turn=180 gives 2, while -turn=45 fails.
    if (degrees % 90 != 0) Fail("-turn=" + std::to_string(degrees) + ": a turn is 0, 90, 180 or 270 degrees");
    LandRegion piece;
    std::string problem;
    if (!LoadPieceFile(args.files[1], piece, problem)) Fail(problem);
    // Mirroring is applied before the turn, not after it.
    if (args.options.Switch("mirror")) piece = MirrorRegion(piece);
    piece = TurnRegion(piece, int32_t(degrees / 90));
    PastePlan plan;
    // A failed plan stops the tool before PasteRegion runs and before anything is saved.
    if (!PlanPaste(land, piece, plan, problem)) Fail("Cannot place piece '" + args.files[1] + "': " + problem);
    // PasteRegion takes the corner's Z before its X; with -absolute the piece's heights are used
    // as they are, otherwise they are set on the ground there.
    PasteRegion(land, piece, plan, int32_t(corner[1]), int32_t(corner[0]),
                args.options.Switch("absolute") ? PasteHeights::Absolute : PasteHeights::Relative);
}

void RequireFiles(const Arguments& args, size_t count) {
    // For example "import-heights takes 2 file names"; a count of 1 gives "file name".
    if (args.files.size() != count) Fail(args.command + " takes " + std::to_string(count) + " file name" +
                                         (count > 1 ? "s" : "") + " (ostrel-world -help)");
}

int Run(Arguments& args) {
    const std::string& command = args.command;
    if (command == "new") {
        // A new world is handled before any world is loaded, since its file is only now being
        // made.
        RequireFiles(args, 1), args.options.Allow({"data", "height"}, command);
        content::NewWorld world;
        world.landHeight = HeightOption(args, "height").value_or(world.landHeight);
        EnterDataFolder(args);
        std::string problem;
        if (!content::MakeNewWorld(args.files[0], world, problem)) Fail(args.files[0] + ": " + problem);
        return 0;
    }
    const bool twoFiles = command == "export-heights" || command == "import-heights" ||
                          command == "export-textures" || command == "import-textures" ||
                          command == "export-piece" || command == "import-piece";
    // Every other command works on an existing world; an unknown word stops here, before the file
    // count or any option is checked.
    if (!twoFiles && command != "info" && command != "paint") Fail("unknown command '" + command + "' (ostrel-world -help)");
    RequireFiles(args, twoFiles ? 2 : 1);
    // Each command lists the options it takes, and -data is in every list.
    if (command == "import-heights")
        args.options.Allow({"data", "low", "high", "sea"}, command);
    else if (command == "paint")
        args.options.Allow({"data", "rules"}, command);
    else if (command == "export-piece")
        args.options.Allow({"data", "cells"}, command);
    else if (command == "import-piece")
        args.options.Allow({"data", "at", "turn", "mirror", "absolute"}, command);
    else
        args.options.Allow({"data"}, command);
    // Read for every command, though only import-heights uses them.
    content::HeightImportOptions heightOptions{HeightOption(args, "low"), HeightOption(args, "high"),
                                               HeightOption(args, "sea")};
    content::PaintRules rules;
    // The rules file is read before the data folder is entered, so a relative rules path is taken
    // from the launch folder.
    if (const std::optional<std::string> rulesFile = args.options.Text("rules")) {
        std::string text, problem;
        if (!ReadWholeFile(*rulesFile, text)) Fail("cannot read the rules file " + *rulesFile);
        if (!content::ParsePaintRules(text, rules, problem)) Fail(*rulesFile + ": " + problem);
    }
    EnterDataFolder(args);
    ToolEngine tool;
    const std::string& world = args.files[0];
    // Loading comes after the folder change so texture and shape names resolve in the data folder.
    std::unique_ptr<Landscape> land = LoadWorld(tool, world);
    std::string problem;
    // Each export runs inside its own condition; when it succeeds the remaining tests match
    // nothing and the world is left unsaved.
    if (command == "info")
        PrintInfo(*land);
    else if (command == "export-heights" && !content::ExportHeights(*land, args.files[1], problem))
        Fail(problem);
    else if (command == "export-textures" && !content::ExportTextures(*land, args.files[1], problem))
        Fail(problem);
    else if (command == "import-heights") {
        if (!content::ImportHeights(*land, ReadPicture(args.files[1], false), heightOptions, problem)) Fail(problem);
        // Only commands that change the land save it, and only after the change succeeded.
        SaveWorld(*land, world);
    } else if (command == "import-textures") {
        if (!content::ImportTextures(*land, ReadPicture(args.files[1], true), problem)) Fail(problem);
        SaveWorld(*land, world);
    } else if (command == "paint") {
        content::PaintLandscape(*land, rules);
        SaveWorld(*land, world);
    } else if (command == "export-piece") {
        // export-piece is the only command that needs -cells, and CellsOption checks it only here.
        if (!SavePieceFile(args.files[1], CaptureRegion(*land, CellsOption(args)), problem)) Fail(problem);
    } else if (command == "import-piece") {
        ImportPiece(*land, args);
        SaveWorld(*land, world);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    tools::ToolArgs options(argc, argv, Usage);
    if (options.Words().empty()) options.FailUsage();
    // The first word is the command and the rest are its files; the options travel with them.
    Arguments args{options.Words()[0], {options.Words().begin() + 1, options.Words().end()}, options};
    // pack and unpack check their own file counts, options and folders, so they do not go through
    // Run.
    if (IsBundleCommand(args.command)) return RunBundleCommand(args.command, args.files, args.options);
    return Run(args);
}
