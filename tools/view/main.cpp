// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-view FILE.p3d... [-size=WxH] [-out=DIR] [-data=DIR] [-sheet=FILE.png]
//
// Draws shape files through the program's own drawing path (transform, lights, fog,
// clipping, texture levels, rasterizer) on the headless display, from the fixed viewing
// angles, and writes one PNG a view into DIR (default "."): NAME_0.png ... With -sheet, also
// one contact sheet: a row per file, a column per angle. Texture names in the files are
// resolved in the data directory: -data, or the parent of the file's "data3d" folder.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "core/file_path.h"
#include "core/png_writer.h"
#include "core/settings.h"
#include "engine/soft_engine.h"
#include "platform/platform.h"
#include "shapes/shape.h"
#include "world/model_view.h"
#include "world/world.h"

namespace {

// Strips folders and the last extension and turns spaces into underscores, for output names:
// "/d/data3d/Big House.p3d" gives "Big_House". With no slash, npos + 1 wraps to 0 and the whole
// path is kept.
std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

// The data directory of a file under ".../data3d/".
std::string DataDirOf(const std::string& file) {
    // "/g/data3d/a.p3d" gives "/g"; a path without "/data3d/" gives an empty string.
    size_t at = file.rfind("/data3d/");
    return at == std::string::npos ? std::string() : file.substr(0, at);
}

const char* const Usage = "usage: ostrel-view FILE.p3d... [-size=WxH] [-out=DIR] [-data=DIR] [-sheet=FILE.png]\n";

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Usage);
    args.Allow({"size", "out", "data", "sheet"});
    if (args.Words().empty()) args.FailUsage();
    int32_t width = 320, height = 240;
    if (const std::optional<std::string> size = args.Text("size");
        size && !tools::ParseSize(*size, 16, 4096, width, height))
        tools::Fail("-size=" + *size + ": the size is WxH, each side from 16 to 4096");
    std::vector<std::string> files;
    // Made absolute before the data folder is entered, so names given relative to the launch
    // folder still find their files.
    for (const std::string& file : args.Words()) files.push_back(tools::AbsolutePath(file));
    std::string outDir = args.Text("out").value_or(".");
    std::error_code dirError;
    std::filesystem::create_directories(outDir, dirError);  // a missing output folder is made
    outDir = tools::AbsolutePath(outDir);
    std::string sheetPath = args.Text("sheet").value_or("");
    if (!sheetPath.empty()) sheetPath = tools::AbsolutePath(sheetPath);
    std::string dataDir = args.Text("data").value_or("");
    // Only the first file's folder picks the data set, and that set serves every file.
    if (dataDir.empty()) dataDir = ChooseDataSet(DataDirOf(files[0]));
    if (!dataDir.empty()) tools::EnterDataFolder(dataDir);

    InstallOutOfMemoryHandler();
    ReadSettings();
    // Settings are read before the platform starts; the visibility fields changed for each shape
    // below live in them.
    platform::Start(true);
    int status = 0;
    {
        // The engine lives in this block so it is destroyed before platform::Stop runs.
        SoftEngineWindow engine(width, height);
        const float fog[4] = {0.5f, 0.8f, 0.9f, 1.0f};
        for (int i = 0; i < 4; ++i) engine.fogColor[i] = fog[i];
        engine.SetFogColor(engine.fogColor);

        const auto& angles = StandardViewAngles();
        const int32_t columns = int32_t(angles.size());
        std::vector<uint8_t> sheet;
        // The sheet is packed RGB, columns views wide with one row of views per file: at 320x240
        // with 4 angles and 2 files it is 1280x480 pixels, 1843200 bytes.
        if (!sheetPath.empty()) sheet.assign(size_t(width) * columns * height * files.size() * 3, 0);

        for (size_t f = 0; f < files.size(); ++f) {
            // Each shape is given back with Release at the end of its own file's pass.
            Shape* shape = new Shape;
            shape->Load(&engine, files[f].c_str());
            // Clouds are drawn as the sky shows them.
            if (BaseName(files[f]).rfind("mrak", 0) == 0) shape->SetFlags(0xAA0);
            World world(&engine);
            // Keep the whole model out of the distance fog.
            settings.landscapeVisibility = std::max(settings.landscapeVisibility, shape->radius * 12);
            settings.invLandscapeVisibilitySq =
                float(1.0 / (double(settings.landscapeVisibility) * settings.landscapeVisibility));
            for (int32_t a = 0; a < columns; ++a) {
                engine.BeginFrame();
                DrawModelView(engine, world, *shape, angles[size_t(a)]);
                // Drawing must finish before the frame buffer is read for the PNG and the sheet.
                engine.WaitForDrawing();
                const FrameBuffer frame = engine.frameBuffer;
                const PixelFormat& pf = engine.pixelFormat;
                std::string png = outDir + "/" + BaseName(files[f]) + "_" + std::to_string(a) + ".png";
                // The bits per channel come from the format's maxima: 31 means 5 bits and 63 means
                // 6, the other width being taken for any other maximum. A failed write sets status
                // 1 but the remaining views and files still go on.
                if (!WritePng16(png, frame.width, frame.height, frame.colour, frame.colourPitch,
                                pf.redShift, pf.greenShift, pf.blueShift, pf.redMax == 31 ? 5 : 6,
                                pf.greenMax == 63 ? 6 : 5, pf.blueMax == 31 ? 5 : 6)) {
                    fprintf(stderr, "ostrel-view: cannot write %s\n", png.c_str());
                    status = 1;
                }
                if (!sheet.empty()) {
                    for (int32_t y = 0; y < frame.height; ++y) {
                        const auto* row = reinterpret_cast<const uint16_t*>(
                            reinterpret_cast<const uint8_t*>(frame.colour) + size_t(y) * frame.colourPitch);
                        for (int32_t x = 0; x < frame.width; ++x) {
                            uint16_t p = row[x];
                            // Sheet row f*height+y and column a*width+x, three bytes a pixel.
                            uint8_t* out = &sheet[((size_t(f) * height + y) * width * columns +
                                                   size_t(a) * width + x) *
                                                  3];
                            // Each channel is scaled so its maximum becomes 255: a red of 16 out
                            // of 31 gives 16*255/31 = 131.
                            out[0] = uint8_t(((p >> pf.redShift) & pf.redMax) * 255 / pf.redMax);
                            out[1] = uint8_t(((p >> pf.greenShift) & pf.greenMax) * 255 / pf.greenMax);
                            out[2] = uint8_t(((p >> pf.blueShift) & pf.blueMax) * 255 / pf.blueMax);
                        }
                    }
                }
                // The frame is ended only after both outputs have read it.
                engine.EndFrame();
            }
            printf("%s: %d vertices, %d faces, radius %.1f\n", files[f].c_str(), shape->nVertices,
                   shape->nFaces, shape->radius);
            shape->Release();
        }
        // The sheet is written once, after every file, at width*columns by height*files pixels.
        if (!sheet.empty() &&
            !WritePngRgb(sheetPath, width * columns, height * int(files.size()), sheet.data())) {
            fprintf(stderr, "ostrel-view: cannot write %s\n", sheetPath.c_str());
            status = 1;
        }
    }
    platform::Stop();
    // 1 when any view PNG or the sheet could not be written, else 0.
    return status;
}
