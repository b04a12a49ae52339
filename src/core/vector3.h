// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cmath>

// A point or direction in single precision.
struct Vector3 {
    float x = 0, y = 0, z = 0;
};

// The sums, products and lengths every part of the program shares. Each is evaluated in the
// order written (x, then y, then z), so that results are the same bit for bit wherever they
// are used.
inline Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Scaled(const Vector3& v, float k) { return {v.x * k, v.y * k, v.z * k}; }
inline Vector3 Negated(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

inline Vector3 CrossProduct(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// 1/q for a q that is normally close to 1: within 0.001 of 1 the first-order approximation
// 1 - (q - 1) replaces the division.
inline float NearOneReciprocal(float q) {
    float d = q - 1.0f;
    double magnitude = d < 0 ? -double(d) : double(d);
    if (magnitude > 0.001) return 1.0f / q;
    return 1.0f - d;
}

// Scales v to unit length. A zero vector stays zero, and a vector whose squared length is
// exactly 1 in single precision is returned untouched.
Vector3 Normalized(const Vector3& v);
inline void Normalize(Vector3& v) { v = Normalized(v); }
