// ostrel-texture: pictures (PNG) to the program's texture files and back.
//
//   ostrel-texture import IN.png OUT.pac [-levels=N] [-key] [-resize]
//   ostrel-texture export IN.pac OUT.png [-level=N | -all]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/texture_export.h"
#include "content/texture_import.h"
#include "core/safe_file.h"

namespace {

constexpr const char* Help =
    "usage: ostrel-texture import IN.png OUT.pac [-levels=N] [-key] [-resize]\n"
    "       ostrel-texture export IN.pac OUT.png [-level=N | -all]\n"
    "\n"
    "import  makes a texture: at most 256 colours shared by all mip levels, the levels\n"
    "        filtered from the full picture in linear light. Sides must be powers of two\n"
    "        from 2 to 4096. Alpha below half becomes the transparent colour.\n"
    "  -levels=N  at most N mip levels (1 to 8, default 8)\n"
    "  -key       texels of magenta (#FF00FF) or cyan (#00FFFF) are transparent too\n"
    "  -resize    resample other sizes to the nearest powers of two\n"
    "export  writes a level of a texture as an RGBA PNG (transparent texels get alpha 0).\n"
    "  -level=N   the level to write (0 is the largest; default 0)\n"
    "  -all       every level, as OUT.0.png, OUT.1.png, ...\n";

int Fail(const std::string& message) {
    fprintf(stderr, "ostrel-texture: %s\n", message.c_str());
    return 1;
}

int Usage() {
    fputs(Help, stderr);
    return 1;
}

// "-name=value" with a whole number in [low, high].
bool ReadNumber(const std::string& arg, const char* name, int low, int high, int& value) {
    const std::string prefix = std::string(name) + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    char* end = nullptr;
    const long number = strtol(arg.c_str() + prefix.size(), &end, 10);
    if (end == arg.c_str() + prefix.size() || *end || number < low || number > high) {
        value = -1;
        return true;
    }
    value = int(number);
    return true;
}

int Import(const std::string& in, const std::string& out, const std::vector<std::string>& switches) {
    content::TextureImportOptions options;
    for (const std::string& arg : switches) {
        if (arg == "-key") {
            options.keyColour = true;
        } else if (arg == "-resize") {
            options.resize = true;
        } else if (ReadNumber(arg, "-levels", 1, 8, options.maxLevels)) {
            if (options.maxLevels < 0) return Fail("-levels takes a number from 1 to 8");
        } else {
            return Fail("unknown switch " + arg + " (see -help)");
        }
    }
    content::RgbaPicture picture;
    std::string problem = content::ReadPngRgba(in, picture);
    if (!problem.empty()) return Fail(problem);
    content::ImportedTexture texture;
    problem = content::ImportTexture(picture, options, texture);
    if (!problem.empty()) return Fail(in + ": " + problem);
    if (!WriteFileSafely(out, EncodePac(texture.palette, texture.levels), problem)) return Fail(problem);
    printf("%s: %dx%d, %zu levels, %zu colours\n", out.c_str(), texture.levels[0].width,
           texture.levels[0].height, texture.levels.size(), texture.palette.size());
    return 0;
}

// OUT.png -> OUT.N.png
std::string LevelFileName(const std::string& out, int level) {
    const size_t dot = out.rfind('.');
    const size_t slash = out.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? out.substr(0, dot) : out;
    return stem + "." + std::to_string(level) + ".png";
}

int Export(const std::string& in, const std::string& out, const std::vector<std::string>& switches) {
    int level = 0;
    bool all = false;
    for (const std::string& arg : switches) {
        if (arg == "-all") {
            all = true;
        } else if (ReadNumber(arg, "-level", 0, 7, level)) {
            if (level < 0) return Fail("-level takes a number from 0 to 7");
        } else {
            return Fail("unknown switch " + arg + " (see -help)");
        }
    }
    content::TextureFile texture;
    const std::string problem = content::ReadTextureFile(in, texture);
    if (!problem.empty()) return Fail(problem);
    if (level >= int(texture.levels.size()))
        return Fail(in + " has " + std::to_string(texture.levels.size()) + " levels (0 to " +
                    std::to_string(texture.levels.size() - 1) + ")");
    const int first = all ? 0 : level;
    const int last = all ? int(texture.levels.size()) - 1 : level;
    for (int i = first; i <= last; ++i) {
        const std::string name = all ? LevelFileName(out, i) : out;
        const std::string written = content::WritePngRgba(name, content::LevelPicture(texture, i));
        if (!written.empty()) return Fail(written);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files, switches;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-help" || arg == "--help" || arg == "-h") {
            fputs(Help, stdout);
            return 0;
        }
        (arg.size() > 1 && arg[0] == '-' ? switches : files).push_back(arg);
    }
    if (files.size() != 3) return Usage();
    if (files[0] == "import") return Import(files[1], files[2], switches);
    if (files[0] == "export") return Export(files[1], files[2], switches);
    return Usage();
}
