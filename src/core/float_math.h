// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single-precision functions the simulation and the picture use, computed in double
// precision and rounded once to float. Every C library computes its double functions to
// within a unit of their last place, so the float result is the same with any of them (the
// desktop's and the browser's differ in their float functions' last bit, which changed the
// frames); a plain float call would make the pixels depend on the library.
#include <cmath>

inline float SinF(float x) { return float(std::sin(double(x))); }
inline float CosF(float x) { return float(std::cos(double(x))); }
inline float Atan2F(float y, float x) { return float(std::atan2(double(y), double(x))); }
inline float ExpF(float x) { return float(std::exp(double(x))); }
inline float HypotF(float x, float y) { return float(std::hypot(double(x), double(y))); }
