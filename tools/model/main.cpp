// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-model: models of other programs (OBJ, glTF, GLB, ...) to the program's shape files,
// and shapes back to OBJ.
//
//   ostrel-model import IN.(obj|gltf|glb|...) OUT.p3d [-scale=S] [-up=y|z] [-data=DIR]
//   ostrel-model export IN.p3d OUT.obj [-data=DIR]
//   ostrel-model place WORLD.wrp SHAPE.p3d X,Z [-angle=DEGREES] [-data=DIR]
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "content/model_export.h"
#include "engine/null_engine.h"
#include "importers/model_import.h"
#include "landscape/landscape.h"
#include "shapes/shape.h"
#include "textures/texture_bank.h"

using tools::Fail;

namespace {

// The usage text shown by ToolArgs. The "0 to 6350" in it is written by hand, while Place computes
// its limit from the landscape grid, so the two must be kept in step.
constexpr const char* Help =
    "usage: ostrel-model import IN.(obj|gltf|glb|...) OUT.p3d [-scale=S] [-up=y|z] [-data=DIR]\n"
    "       ostrel-model export IN.p3d OUT.obj [-data=DIR]\n"
    "       ostrel-model place WORLD.wrp SHAPE.p3d X,Z [-angle=DEGREES] [-data=DIR]\n"
    "\n"
    "import  makes a shape of a model file (anything Assimp reads: OBJ with its MTL, glTF 2.0,\n"
    "        GLB, ...). Triangles and flat convex quads are kept, other polygons split into\n"
    "        triangles. Each material's base-colour texture (PNG, beside the model or embedded)\n"
    "        or colour becomes OUT.pac, OUT-2.pac, ... beside the shape.\n"
    "  -scale=S   multiplies the coordinates (default 1: one unit is one metre)\n"
    "  -up=y|z    the model's up axis (default y)\n"
    "export  writes OUT.obj, OUT.mtl and a PNG of each texture, to open in a modeller.\n"
    "place   puts the shape into the world once, standing on the ground at X,Z (world\n"
    "        units, 0 to 6350), turned by DEGREES about the vertical; the editor then moves,\n"
    "        turns and copies it like any other shape.\n"
    "  -data=DIR  the data folder the names in shapes and worlds are relative to (default:\n"
    "             the folder above the shape's data3d folder, else the shape's own folder)\n";

// The switches of all three commands, read in main before the command is known. Import uses the
// options and data folder, export only the data folder, and place the data folder and angle.
struct Switches {
    content::ModelImportOptions options;
    std::string dataFolder;
    float angle = 0;
};

// Allow is given the name of every switch any of the three commands reads.
Switches ReadSwitches(const tools::ToolArgs& args) {
    args.Allow({"scale", "up", "angle", "data"});
    Switches switches;
    // When -scale is absent, the scale keeps the default that ModelImportOptions itself sets.
    switches.options.scale = float(args.PositiveNumber("scale", "a scale").value_or(switches.options.scale));
    if (const std::optional<std::string> up = args.Text("up")) {
        // Any value other than y or z goes to Fail. Only "z" sets zUp, so y, or no -up at all,
        // leaves the options' default.
        if (*up != "y" && *up != "z") Fail("-up=" + *up + ": the up axis is y or z");
        switches.options.zUp = *up == "z";
    }
    // Any number is taken as the angle, with no wrapping into 0..360. It is only used by place.
    switches.angle = float(args.Number("angle", -HUGE_VAL, HUGE_VAL, "an angle in degrees").value_or(0));
    // Left empty when -data is absent. Each command then works out a folder from one of its own
    // file paths.
    switches.dataFolder = args.Text("data").value_or("");
    return switches;
}

// Without -data, the data folder is found from the output path, because that is where the shape
// and its .pac files are written.
int Import(const std::string& in, const std::string& out, const Switches& switches) {
    const std::string dataFolder = switches.dataFolder.empty() ? content::DataFolderOf(out) : switches.dataFolder;
    content::ImportedModel model;
    // ImportModel returns an empty string on success and a message otherwise. On success the
    // vertex and face counts and each written texture file are printed on one line.
    const std::string problem = content::ImportModel(in, out, switches.options, dataFolder, model);
    if (!problem.empty()) Fail(problem);
    printf("%s: %zu vertices, %zu faces", out.c_str(), model.shape.vertices.size(), model.shape.faces.size());
    for (const std::string& texture : model.textureFiles) printf(", %s", texture.c_str());
    printf("\n");
    return 0;
}

// The shape is read by the program's own loader, its textures through a texture bank (only
// their headers: the levels are read for the pictures), in the data folder the names are
// relative to.
int Export(const std::string& in, const std::string& out, const Switches& switches) {
    // Both paths are made absolute before entering the data folder, so relative arguments still
    // name the files given on the command line.
    const std::string shapePath = tools::AbsolutePath(in);
    const std::string objPath = tools::AbsolutePath(out);
    const std::string dataFolder = switches.dataFolder.empty() ? content::DataFolderOf(in) : switches.dataFolder;
    tools::EnterDataFolder(dataFolder);
    // Readability is checked here because the result of Load is not looked at.
    if (access(shapePath.c_str(), R_OK) != 0) Fail("cannot read " + in);
    // The bank gets 1 << 20, a sixteenth of what Place gives its bank.
    TextBankRamp bank(nullptr, PixelFormat{}, size_t(1) << 20);
    NullEngine engine(&bank);
    // The shape is made with new and handed back through Release, not delete. Release comes after
    // the export and before the error check, so it also runs when the export fails.
    Shape* shape = new Shape;
    shape->Load(&engine, shapePath.c_str());
    const std::string problem = content::ExportModel(*shape, objPath);
    shape->Release();
    if (!problem.empty()) Fail(problem);
    return 0;
}

// The world is read and saved by the program's own world reader and writer (the old file
// kept as .bak), in the data folder its names are relative to.
int Place(const std::string& world, const std::string& shape, const std::string& at, const Switches& switches) {
    // The coordinate of the last grid vertex: (GridSize - 1) vertex spacings from 0.
    const float edge = float((Landscape::GridSize - 1) * Landscape::CellSize);
    std::vector<double> place;
    // Exactly two numbers are required. The comparisons are negated so that a NaN, which fails
    // every comparison, is refused as well.
    if (!tools::ParseNumberList(at, 2, place) || !(place[0] >= 0 && place[0] <= edge) || !(place[1] >= 0 && place[1] <= edge))
        Fail("the place is X,Z in world units, each from 0 to " + std::to_string(int(edge)));
    const float x = float(place[0]), z = float(place[1]);
    const std::string dataFolder = switches.dataFolder.empty() ? content::DataFolderOf(shape) : switches.dataFolder;
    // DataName gives the shape's name relative to the data folder. It is empty when the shape lies
    // outside that folder.
    const std::string shapeName = content::DataName(shape, dataFolder);
    if (shapeName.empty()) Fail(shape + " is not inside the data folder " + dataFolder);
    // A name longer than ShapeFileNameMax is refused before the world is read or written.
    if (shapeName.size() > size_t(content::ShapeFileNameMax))
        Fail("the shape name " + shapeName + " is longer than " + std::to_string(content::ShapeFileNameMax) +
             " characters");
    const std::string worldPath = tools::AbsolutePath(world);
    // Both files are checked through absolute paths before EnterDataFolder, for the same reason as
    // in Export.
    if (access(worldPath.c_str(), R_OK) != 0) Fail("cannot read " + world);
    if (access(tools::AbsolutePath(shape).c_str(), R_OK) != 0) Fail("cannot read " + shape);
    tools::EnterDataFolder(dataFolder);
    TextBankRamp bank(nullptr, PixelFormat{}, size_t(16) << 20);
    NullEngine engine(&bank);
    Landscape land(&engine, worldPath.c_str(), false);
    // The height passed is the ground height at X,Z, which makes the shape stand on the ground
    // there.
    land.AddPlacedShape(x, land.GroundHeightAt(x, z), z, switches.angle, shapeName.c_str());
    // The world is written back to the same path it was read from.
    if (!land.TrySaveWorld(worldPath.c_str())) Fail("cannot save " + world);
    printf("%s: %s placed at %g,%g\n", world.c_str(), shapeName.c_str(), x, z);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Help);
    const Switches switches = ReadSwitches(args);
    const std::vector<std::string>& files = args.Words();
    // Place is the only command with four words. Every other command must have exactly three, and
    // any unknown command word also ends in FailUsage.
    if (files.size() == 4 && files[0] == "place") return Place(files[1], files[2], files[3], switches);
    if (files.size() != 3) args.FailUsage();
    if (files[0] == "import") return Import(files[1], files[2], switches);
    if (files[0] == "export") return Export(files[1], files[2], switches);
    args.FailUsage();
}
