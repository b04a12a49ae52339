// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/world_bundle_open.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>

#include "app/command_line.h"
#include "bundle/world_bundle.h"
#include "core/file_path.h"
#include "core/report_error.h"

std::string OpenWorldBundle(const std::string& name, const std::string& userFolder) {
    const size_t extension = std::char_traits<char>::length(bundle::Extension);
    // The extension is compared without regard to case. A name no longer than the extension itself
    // is not taken as a bundle and is returned unchanged.
    if (name.size() <= extension || strcasecmp(name.c_str() + name.size() - extension, bundle::Extension) != 0)
        return name;
#if defined(__EMSCRIPTEN__)
    // The page has no zip library: a bundle is unpacked by the desktop program or ostrel-world.
    (void)userFolder;
    ReportError("Cannot open the world bundle '%s' in the browser: open its world file instead.", name.c_str());
#else
    bundle::Bundle read;
    std::string problem;
    // Per the header, ReportError ends the run, so every later step has a bundle that was read and
    // unpacked.
    if (!bundle::ReadBundle(name, read, problem)) ReportError("Cannot open the world bundle '%s': %s.", name.c_str(), problem.c_str());
    bundle::UnpackResult unpacked;
    if (!bundle::UnpackBundle(read, userFolder + "/Worlds", false, unpacked, problem))
        ReportError("Cannot unpack the world bundle '%s': %s.", name.c_str(), problem.c_str());
    // The unpacked world path must be shorter than CommandLine::WorldFileNameSize.
    if (unpacked.worldPath.size() >= CommandLine::WorldFileNameSize)
        ReportError("The world file name '%s' is too long.", unpacked.worldPath.c_str());
    // A bundle whose files were already in place writes nothing, and so prints nothing.
    if (!unpacked.written.empty())
        fprintf(stderr, "The world bundle '%s' was unpacked to '%s'.\n", name.c_str(), unpacked.worldPath.c_str());
    return unpacked.worldPath;
#endif
}

void UseWorldFiles(const std::string& worldPath) {
    // The world path is resolved like every data name. Its files folder is used only when that
    // folder is an existing directory, and any error counts as no directory.
    const std::string folder = WorldFilesFolderOf(ResolveDataPath(worldPath));
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored)) SetWorldFilesFolder(folder);
}
