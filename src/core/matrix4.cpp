// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/matrix4.h"

#include <cmath>

#include "core/float_math.h"

Vector3 Normalized(const Vector3& v) {
    // A zero vector comes back unchanged, and a squared length within 1e-8 of one counts as
    // already unit, so the square root is skipped.
    float s = v.z * v.z + v.y * v.y + v.x * v.x;
    if (s == 0.0f) return v;
    if (double(s) >= 0.99999999 && double(s) <= 1.00000001) return v;
    float f = NearOneReciprocal(sqrtf(s));
    return {v.x * f, v.y * f, v.z * f};
}

void Matrix4::SetZero() {
    for (auto& row : m)
        for (float& e : row) e = 0.0f;
}

void Matrix4::SetIdentity() {
    SetZero();
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

void Matrix4::SetTranslation(const Vector3& t) {
    SetIdentity();
    SetTranslationPart(t);
}

void Matrix4::SetRotationX(float a) {
    SetIdentity();
    // Example: a = pi/2 gives c = 0 and s = 1, so y maps to z (m[2][1] = 1) and z maps to -y.
    float c = CosF(a), s = SinF(a);
    m[1][1] = c;
    m[1][2] = -s;
    m[2][1] = s;
    m[2][2] = c;
}

void Matrix4::SetRotationY(float a) {
    SetIdentity();
    float c = CosF(a), s = SinF(a);
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
}

void Matrix4::SetRotationZ(float a) {
    SetIdentity();
    float c = CosF(a), s = SinF(a);
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
}

void Matrix4::SetScale(float sx, float sy, float sz) {
    SetZero();
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    m[3][3] = 1.0f;
}

void Matrix4::SetPerspective(float sx, float sy) {
    SetZero();
    // With these entries x' = x / sx, y' = y / sy, z' = -w and w' = z, so after the division by w'
    // a point's x becomes x / (sx z).
    m[0][0] = 1.0f / sx;
    m[1][1] = 1.0f / sy;
    m[2][3] = -1.0f;
    m[3][2] = 1.0f;
}

void Matrix4::SetDirectionAndUp(const Vector3& dir, const Vector3& up) {
    Vector3 n = Normalized(dir);
    // Subtracting the part of up that lies along n leaves u orthogonal to n. The axes are written
    // as columns: s in 0, v in 1, n in 2.
    float k = n.x * up.x + n.y * up.y + n.z * up.z;
    Vector3 u{up.x - n.x * k, up.y - n.y * k, up.z - n.z * k};
    Vector3 v = Normalized(u);
    Vector3 s = Normalized(CrossProduct(v, n));
    m[0][0] = s.x;
    m[1][0] = s.y;
    m[2][0] = s.z;
    m[0][1] = v.x;
    m[1][1] = v.y;
    m[2][1] = v.z;
    m[0][2] = n.x;
    m[1][2] = n.y;
    m[2][2] = n.z;
}

void Matrix4::SetOrientation(const Vector3& dir, const Vector3& up) {
    // SetDirectionAndUp writes only the 3x3 block, so the identity first sets the translation and
    // the bottom row.
    SetIdentity();
    SetDirectionAndUp(dir, up);
}

void Matrix4::SetRotationPart(const Matrix4& src) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = src.m[i][j];
}

void Matrix4::SetMultiply(const Matrix4& a, const Matrix4& b) {
    // Every entry reads a whole row of a and a whole column of b, which is why neither may be
    // *this.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                      a.m[i][3] * b.m[3][j];
}

void Matrix4::SetInvertRigid(const Matrix4& src) {
    SetIdentity();
    // The transposed rotation undoes the rotation, and the translation becomes -R^T t. For
    // example, a pure translation (1, 2, 3) inverts to (-1, -2, -3).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = src.m[j][i];
    SetTranslationPart(RotateVector(*this, {-src.m[0][3], -src.m[1][3], -src.m[2][3]}));
}

namespace {
float RowReciprocal(const Matrix4& src, int j) {
    float q = src.m[j][0] * src.m[j][0] + src.m[j][1] * src.m[j][1] + src.m[j][2] * src.m[j][2];
    return NearOneReciprocal(q);
}
}  // namespace

void Matrix4::SetInvertScaled(const Matrix4& src) {
    SetIdentity();
    // Row j of src, multiplied by k derived from its squared length, becomes column j of the
    // result, so each axis is transposed and rescaled at once.
    for (int j = 0; j < 3; ++j) {
        float k = RowReciprocal(src, j);
        for (int i = 0; i < 3; ++i) m[i][j] = src.m[j][i] * k;
    }
    SetTranslationPart(RotateVector(*this, {-src.m[0][3], -src.m[1][3], -src.m[2][3]}));
}

void Matrix4::SetNormalTransform(const Matrix4& src) {
    SetIdentity();
    // Unlike SetInvertScaled, the rows keep their places here. The translation stays zero from
    // SetIdentity.
    for (int j = 0; j < 3; ++j) {
        float k = RowReciprocal(src, j);
        for (int i = 0; i < 3; ++i) m[j][i] = src.m[j][i] * k;
    }
}
