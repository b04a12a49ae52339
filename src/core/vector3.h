#pragma once

// A point or direction in single precision. Sums, differences and dot products are written
// out inline by the users; only the operations with rounding rules of their own live here.
struct Vector3 {
    float x = 0, y = 0, z = 0;
};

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
