// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-world pack WORLD.wrp OUT.ostrel [-name=TEXT] [-author=TEXT] [-description=TEXT] [-data=DIR]
// ostrel-world unpack IN.ostrel [-force] [-to=FOLDER]
//
// pack: the world and every file it uses that the default data set does not have, or that the
// world's own folder holds: its ground textures, its placed shapes and their textures, and the
// shapes and sounds of every run (helicopter, tank, rotor, engine, music), as a world bundle.
// The default data set's names are listed in its "default-files.list".
// unpack: a bundle into the user's Worlds folder; nothing is written when anything is wrong.
#include "bundle_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bundle/world_bundle.h"
#include "common/tool_args.h"
#include "core/file_path.h"
#include "core/safe_file.h"
#include "engine/null_engine.h"
#include "landscape/landscape.h"
#include "objects/helicopter.h"
#include "objects/player_helicopter.h"
#include "objects/tank.h"
#include "objects/tracked_vehicle.h"
#include "sound/music_loop.h"
#include "textures/texture_bank.h"

namespace fs = std::filesystem;
using tools::Fail;

namespace {

constexpr size_t TextureHeapBytes = size_t(32) << 20;
constexpr const char* DefaultFilesList = "default-files.list";

// A name as the data gives it ("data3d\House.p3d") with slashes ("data3d/House.p3d").
std::string WithSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string Lower(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The default data set's file names (lower case, with slashes), from the list beside it: in
// the world's data folder, else in the installed data set.
std::set<std::string> DefaultFileNames() {
    std::string text;
    if (!ReadWholeFile(DefaultFilesList, text) &&
        !ReadWholeFile(InstalledDataFolder() + "/" + DefaultFilesList, text))
        Fail(std::string("cannot tell the default data set's files: no ") + DefaultFilesList +
             " in the data folder or the installed data set");
    std::set<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) names.insert(Lower(text.substr(start, end - start)));
        start = end + 1;
    }
    return names;
}

// The files a run of the world reads by name: its textures, its placed shapes and their
// textures, and the shapes and sounds of every run.
std::set<std::string> FilesUsed(const Landscape& land, Engine& engine) {
    std::set<std::string> names;
    const auto addShape = [&](const Shape& shape) {
        names.insert(WithSlashes(shape.name));
        for (int32_t i = 0; i < shape.nFaces; ++i)
            if (shape.faces[i].texture) names.insert(WithSlashes(shape.faces[i].texture->Name()));
    };
    for (const Texture* texture : land.textures)
        if (texture) names.insert(WithSlashes(texture->Name()));
    for (const PlacedList& cell : land.cells)
        for (const auto& placed : cell.items)
            if (placed && placed->shape && placed->shape->name[0]) addShape(*placed->shape);
    for (const char* shapeFile : {Helicopter::ShapeFile, Tank::ShapeFile}) {
        Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
        shape->Load(&engine, shapeFile);
        addShape(*shape);
    }
    for (const char* sound : {Helicopter::RotorSoundFile, TrackedVehicle::EngineSoundFile, PlayerHelicopter::MusicFile})
        names.insert(WithSlashes(sound));
    names.insert(WithSlashes(MusicLoopFileName(PlayerHelicopter::MusicFile)));
    return names;
}

int Pack(const std::vector<std::string>& files, const tools::ToolArgs& options) {
    options.Allow({"name", "author", "description", "data"}, "pack");
    if (files.size() != 2) Fail("pack takes a world file and the bundle to write (ostrel-world -help)");
    const std::string world = fs::path(tools::AbsolutePath(files[0])).lexically_normal().string();
    const std::string out = tools::AbsolutePath(files[1]);
    if (!FileExists(world)) Fail("no world file " + world);
    const std::string stem = fs::path(world).stem().string();
    if (stem.empty() || fs::path(world).extension() != ".wrp") Fail(world + ": a world file's name ends in .wrp");

    // The world's textures and shapes are found as the program finds them: in the world's own
    // folder, then in its data folder.
    const size_t worlds = world.rfind("/Worlds/");
    const std::string data = options.Text("data").value_or(worlds == std::string::npos ? "." : world.substr(0, worlds));
    if (chdir(data.c_str()) != 0) Fail("cannot enter the data folder " + data);
    const std::string ownFolder = WorldFilesFolderOf(world);
    if (fs::is_directory(ownFolder)) SetWorldFilesFolder(ownFolder);
    const std::set<std::string> defaults = DefaultFileNames();

    TextBankRamp bank{nullptr, PixelFormat{}, TextureHeapBytes};
    NullEngine engine{&bank, 640, 480};
    std::unique_ptr<Landscape> land = std::make_unique<Landscape>(&engine, world.c_str(), false);

    bundle::Bundle made;
    made.manifest.programVersion = OSTREL_VERSION;
    made.manifest.name = options.Text("name").value_or(stem);
    made.manifest.author = options.Text("author").value_or("");
    made.manifest.description = options.Text("description").value_or("");
    made.manifest.world = stem + ".wrp";
    for (const std::string* text : {&made.manifest.name, &made.manifest.author, &made.manifest.description})
        if (text->find_first_of("\r\n") != std::string::npos) Fail("the name, author and description are one line each");
    std::string bytes;
    if (!ReadWholeFile(world, bytes)) Fail("cannot read " + world);
    made.files.push_back({made.manifest.world, {bytes.begin(), bytes.end()}});
    for (const std::string& name : FilesUsed(*land, engine)) {
        const std::string path = ResolveDataPath(name);
        const bool own = path.rfind(ownFolder + "/", 0) == 0;
        if (!own && defaults.count(Lower(name))) continue;
        if (!FileExists(path)) continue;  // an optional file the world does without (music.loop)
        if (!ReadWholeFile(path, bytes)) Fail("cannot read " + path);
        const std::string entry = stem + "/" + name;
        if (!bundle::AllowedEntryName(entry, made.manifest.world)) Fail("the world names a file '" + name + "' that cannot be packed");
        made.files.push_back({entry, {bytes.begin(), bytes.end()}});
        printf("  %s\n", name.c_str());
    }
    std::string problem;
    if (!bundle::WriteBundle(out, made, problem)) Fail("cannot write " + out + ": " + problem);
    printf("%s: the world and %zu file%s of its own\n", out.c_str(), made.files.size() - 1,
           made.files.size() == 2 ? "" : "s");
    return 0;
}

int Unpack(const std::vector<std::string>& files, const tools::ToolArgs& options) {
    options.Allow({"force", "to"}, "unpack");
    if (files.size() != 1) Fail("unpack takes one bundle (ostrel-world -help)");
    const std::string& in = files[0];
    bundle::Bundle read;
    std::string problem;
    if (!bundle::ReadBundle(in, read, problem)) Fail(in + ": " + problem + "; nothing was written");
    const std::string to = options.Text("to").value_or(UserWorldFolder() + "/Worlds");
    bundle::UnpackResult result;
    if (!bundle::UnpackBundle(read, to, options.Switch("force"), result, problem))
        Fail(in + ": " + problem + "; nothing was written");
    const bundle::Manifest& about = read.manifest;
    printf("%s%s%s (made with Ostrel %s)\n", about.name.c_str(), about.author.empty() ? "" : " by ", about.author.c_str(),
           about.programVersion.c_str());
    if (!about.description.empty()) printf("%s\n", about.description.c_str());
    for (const std::string& path : result.written) printf("  wrote %s\n", path.c_str());
    printf(result.written.empty() ? "%s: already there, nothing written\n" : "world: %s\n", result.worldPath.c_str());
    return 0;
}

}  // namespace

bool IsBundleCommand(const std::string& command) { return command == "pack" || command == "unpack"; }

int RunBundleCommand(const std::string& command, const std::vector<std::string>& files, const tools::ToolArgs& options) {
    return command == "pack" ? Pack(files, options) : Unpack(files, options);
}
