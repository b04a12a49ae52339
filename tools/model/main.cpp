// ostrel-model: models of other programs (OBJ, glTF, GLB, ...) to the program's shape files,
// and shapes back to OBJ.
//
//   ostrel-model import IN.(obj|gltf|glb|...) OUT.p3d [-scale=S] [-up=y|z] [-data=DIR]
//   ostrel-model export IN.p3d OUT.obj [-data=DIR]
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/model_export.h"
#include "content/model_import.h"
#include "engine/null_engine.h"
#include "shapes/shape.h"
#include "textures/texture_bank.h"

namespace {

constexpr const char* Help =
    "usage: ostrel-model import IN.(obj|gltf|glb|...) OUT.p3d [-scale=S] [-up=y|z] [-data=DIR]\n"
    "       ostrel-model export IN.p3d OUT.obj [-data=DIR]\n"
    "\n"
    "import  makes a shape of a model file (anything Assimp reads: OBJ with its MTL, glTF 2.0,\n"
    "        GLB, ...). Triangles and flat convex quads are kept, other polygons split into\n"
    "        triangles. Each material's base-colour texture (PNG, beside the model or embedded)\n"
    "        or colour becomes OUT.pac, OUT-2.pac, ... beside the shape.\n"
    "  -scale=S   multiplies the coordinates (default 1: one unit is one metre)\n"
    "  -up=y|z    the model's up axis (default y)\n"
    "export  writes OUT.obj, OUT.mtl and a PNG of each texture, to open in a modeller.\n"
    "  -data=DIR  the data folder the names in shapes are relative to (default: the folder\n"
    "             above the shape's data3d folder, else the shape's own folder)\n";

int Fail(const std::string& message) {
    fprintf(stderr, "ostrel-model: %s\n", message.c_str());
    return 1;
}

int Usage() {
    fputs(Help, stderr);
    return 1;
}

struct Switches {
    content::ModelImportOptions options;
    std::string dataFolder;
};

// The problem with a switch, or "".
std::string ReadSwitch(const std::string& arg, Switches& switches) {
    if (arg.rfind("-scale=", 0) == 0) {
        char* end = nullptr;
        switches.options.scale = strtof(arg.c_str() + 7, &end);
        if (end == arg.c_str() + 7 || *end || !(switches.options.scale > 0) || !std::isfinite(switches.options.scale))
            return "-scale takes a positive number";
    } else if (arg == "-up=y" || arg == "-up=z") {
        switches.options.zUp = arg == "-up=z";
    } else if (arg.rfind("-data=", 0) == 0) {
        switches.dataFolder = arg.substr(6);
    } else {
        return "unknown switch " + arg + " (see -help)";
    }
    return "";
}

int Import(const std::string& in, const std::string& out, const Switches& switches) {
    const std::string dataFolder = switches.dataFolder.empty() ? content::DataFolderOf(out) : switches.dataFolder;
    content::ImportedModel model;
    const std::string problem = content::ImportModel(in, out, switches.options, dataFolder, model);
    if (!problem.empty()) return Fail(problem);
    printf("%s: %zu vertices, %zu faces", out.c_str(), model.shape.vertices.size(), model.shape.faces.size());
    for (const std::string& texture : model.textureFiles) printf(", %s", texture.c_str());
    printf("\n");
    return 0;
}

// The shape is read by the program's own loader, its textures through a texture bank (only
// their headers: the levels are read for the pictures), in the data folder the names are
// relative to.
int Export(const std::string& in, const std::string& out, const Switches& switches) {
    const std::string shapePath = std::filesystem::absolute(in).string();
    const std::string objPath = std::filesystem::absolute(out).string();
    const std::string dataFolder = switches.dataFolder.empty() ? content::DataFolderOf(in) : switches.dataFolder;
    if (chdir(dataFolder.c_str()) != 0) return Fail("cannot enter the data folder " + dataFolder);
    if (access(shapePath.c_str(), R_OK) != 0) return Fail("cannot read " + in);
    TextBankRamp bank(nullptr, PixelFormat{}, size_t(1) << 20);
    NullEngine engine(&bank);
    Shape* shape = new Shape;
    shape->Load(&engine, shapePath.c_str());
    const std::string problem = content::ExportModel(*shape, objPath);
    shape->Release();
    if (!problem.empty()) return Fail(problem);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    Switches switches;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-help" || arg == "--help" || arg == "-h") {
            fputs(Help, stdout);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            const std::string problem = ReadSwitch(arg, switches);
            if (!problem.empty()) return Fail(problem);
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 3) return Usage();
    if (files[0] == "import") return Import(files[1], files[2], switches);
    if (files[0] == "export") return Export(files[1], files[2], switches);
    return Usage();
}
