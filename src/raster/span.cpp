// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/span.h"

#include "raster/span_inline.h"

using namespace raster::detail;

// Hands the row's end values straight to the inline ShiftForRow from span_inline.h.
int SubSpanShift(const EdgeValues& left, const EdgeValues& right, float gradQ) {
    return ShiftForRow(left, right, gradQ);
}

// Of grad only the depth step q reaches SpanAffine; fog goes beside the float lanes of start and
// end.
int32_t DrawSpanAffine(uint16_t* frame, const EdgeValues& start, const EdgeValues& end,
                       const EdgeValues& grad, int32_t* depth, int32_t count,
                       const SpanTexture& texture) {
    return SpanAffine(frame, FloatLanes(start), start.fog, FloatLanes(end), end.fog, grad.q, depth, count, texture);
}

// Unlike the affine form, grad goes through whole; shift is the one SubSpanShift gives for this
// row.
int32_t DrawSpanPerspective(uint16_t* frame, const EdgeValues& start, const EdgeValues& grad,
                            int32_t* depth, int32_t count, const SpanTexture& texture,
                            int shift) {
    return SpanPerspective(frame, start, grad, depth, count, texture, shift);
}
