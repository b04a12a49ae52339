// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame_dump_request.h"

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "engine/engine.h"
#include "engine/frame_dump.h"
#include "textures/texture_bank.h"

// The first -dump-frame entry for this frame makes a single dump and points the engine's triangle
// sink at it. Further entries for the same frame share that dump, and Write writes each of their
// files.
FrameDumpRequest::FrameDumpRequest(Engine& engine, int32_t frame) : engine_(engine), frame_(frame) {
    for (const CommandLine::Screenshot& request : commandLine.frameDumps) {
        if (request.frame != frame) continue;
        // The colour the shading tables were built with, not a rounding of it.
        const float* fog = engine.GetTextureBank()->ShadeTables().Colors().fog;
        dump_ = std::make_unique<FrameDump>(engine.GetWidth(), engine.GetHeight(), fog);
        engine.triangleSink = dump_.get();
        return;
    }
}

// If Write never ran, the engine must not keep a sink that points into the dump about to be freed.
FrameDumpRequest::~FrameDumpRequest() {
    if (dump_) engine_.triangleSink = nullptr;
}

void FrameDumpRequest::Write() {
    if (!dump_) return;
    // Detached before writing, so no triangle reaches the scene while it is written out.
    engine_.triangleSink = nullptr;
    if (dump_->LeftOutLevels() > 0)
        fprintf(stderr, "Frame dump of frame %d: %d triangles with levels outside the texture bank left out.\n",
                frame_, dump_->LeftOutLevels());
    for (const CommandLine::Screenshot& request : commandLine.frameDumps) {
        if (request.frame != frame_) continue;
        std::string error;
        if (!WritePrtl(request.fileName, dump_->Scene(), error))
            fprintf(stderr, "Cannot write frame dump %s: %s.\n", request.fileName.c_str(), error.c_str());
    }
    // With the dump gone, the destructor leaves the sink alone.
    dump_.reset();
}
