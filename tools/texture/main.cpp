// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-texture: pictures (PNG) to the program's texture files and back.
//
//   ostrel-texture import IN.png OUT.pac [-levels=N] [-key] [-resize]
//   ostrel-texture export IN.pac OUT.png [-level=N | -all]
#include <cstdio>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "content/texture_export.h"
#include "core/safe_file.h"
#include "importers/texture_import.h"

using tools::Fail;

namespace {

// Printed by ToolArgs for help and usage errors; the option limits it states are the ones Import
// and Export pass to Whole.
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

// Reads the PNG as RGBA, builds the palette and mip levels with ImportTexture, and writes them as
// one texture file; any problem ends the tool through Fail, and nothing is written unless every
// step before the write succeeded.
int Import(const std::string& in, const std::string& out, const tools::ToolArgs& args) {
    args.Allow({"levels", "key", "resize"}, "import");
    content::TextureImportOptions options;
    options.keyColour = args.Switch("key");
    options.resize = args.Switch("resize");
    // Without -levels the default already in TextureImportOptions stands; a given value must lie
    // from 1 to 8.
    options.maxLevels = int(args.Whole("levels", 1, 8, "a number of levels").value_or(options.maxLevels));
    content::RgbaPicture picture;
    std::string problem = content::ReadPngRgba(in, picture);
    if (!problem.empty()) Fail(problem);
    content::ImportedTexture texture;
    problem = content::ImportTexture(picture, options, texture);
    // Errors from the import itself get the input name in front; the reader's problem text is
    // passed on as it is.
    if (!problem.empty()) Fail(in + ": " + problem);
    if (!WriteFileSafely(out, EncodePac(texture.palette, texture.levels), problem)) Fail(problem);
    // Level 0 is the largest, so its size is the texture's full size.
    printf("%s: %dx%d, %zu levels, %zu colours\n", out.c_str(), texture.levels[0].width,
           texture.levels[0].height, texture.levels.size(), texture.palette.size());
    return 0;
}

// OUT.png -> OUT.N.png
std::string LevelFileName(const std::string& out, int level) {
    // Only a dot after the last slash starts an extension: "shots/tree.png" with level 2 gives
    // "shots/tree.2.png", while "a.d/tree" keeps its whole stem and gives "a.d/tree.2.png".
    const size_t dot = out.rfind('.');
    const size_t slash = out.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? out.substr(0, dot) : out;
    return stem + "." + std::to_string(level) + ".png";
}

int Export(const std::string& in, const std::string& out, const tools::ToolArgs& args) {
    args.Allow({"level", "all"}, "export");
    // The option is limited to 0 to 7 here; the texture's real level count is checked only after
    // it is read.
    const int level = int(args.Whole("level", 0, 7, "a level").value_or(0));
    const bool all = args.Switch("all");
    content::TextureFile texture;
    const std::string problem = content::ReadTextureFile(in, texture);
    if (!problem.empty()) Fail(problem);
    // This check runs with -all too. A texture with 3 levels and -level=5 fails with "has 3 levels
    // (0 to 2)".
    if (level >= int(texture.levels.size()))
        Fail(in + " has " + std::to_string(texture.levels.size()) + " levels (0 to " +
             std::to_string(texture.levels.size() - 1) + ")");
    // With -all the loop covers 0 to the last level, each under its LevelFileName; otherwise it
    // runs once for the chosen level into OUT itself.
    const int first = all ? 0 : level;
    const int last = all ? int(texture.levels.size()) - 1 : level;
    for (int i = first; i <= last; ++i) {
        const std::string name = all ? LevelFileName(out, i) : out;
        const std::string written = content::WritePngRgba(name, content::LevelPicture(texture, i));
        // The first failed write stops the tool; levels written before it stay on disk.
        if (!written.empty()) Fail(written);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Help);
    const std::vector<std::string>& files = args.Words();
    // The words must be the command, the input and the output; any other count prints the usage.
    if (files.size() != 3) args.FailUsage();
    if (files[0] == "import") return Import(files[1], files[2], args);
    if (files[0] == "export") return Export(files[1], files[2], args);
    args.FailUsage();
}
