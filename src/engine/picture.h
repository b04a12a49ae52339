// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "raster/frame_buffer.h"

// How far loading a picture got. The caller turns the two failures into different messages:
// a file that is not there is another fault than a file that is there but damaged.
enum class PictureStatus {
    Loaded,      // pixels hold width x height values
    CannotOpen,  // the file could not be opened
    NotLoaded,   // opened, but the header or the pixel data is missing, short or impossible
};

// A full-screen picture decoded from a run-length encoded ".pcc" file: 16-bit pixels in the
// 5-5-5 layout (red in bits 10..14, green in 5..9, blue in 0..4), rows top to bottom.
// Construction never reports an error itself; look at Status().
class Picture {
public:
    explicit Picture(const std::string& fileName);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    PictureStatus Status() const { return status; }
    // Null unless the picture loaded completely.
    const uint16_t* Pixels() const { return pixels.get(); }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }

private:
    std::unique_ptr<uint16_t[]> pixels;
    int32_t width = 0;
    int32_t height = 0;
    PictureStatus status = PictureStatus::NotLoaded;
};

// Converts a 5-5-5 picture into the locked frame in the display's format; 5-bit values fill
// the top of a 6-bit channel. A picture of another size than the frame is centred, cut where
// it is larger and surrounded by black where it is smaller; nothing outside the picture's
// srcW x srcH pixels is read. A null picture gives a black frame.
void ConvertPicture555(const uint16_t* src, int srcW, int srcH, const FrameBuffer& frame,
                       const PixelFormat& format);
