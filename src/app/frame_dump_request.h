// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

class Engine;
class FrameDump;

// -dump-frame for one frame of the main loop: made before the frame is drawn, it hands the
// engine a FrameDump when the frame is asked for; Write, after the frame, takes it back and
// writes every file asked for this frame. A file that cannot be written is told on stderr
// and the run goes on.
class FrameDumpRequest {
public:
    FrameDumpRequest(Engine& engine, int32_t frame);
    ~FrameDumpRequest();
    FrameDumpRequest(const FrameDumpRequest&) = delete;
    FrameDumpRequest& operator=(const FrameDumpRequest&) = delete;

    void Write();

private:
    Engine& engine_;
    int32_t frame_;
    std::unique_ptr<FrameDump> dump_;
};
