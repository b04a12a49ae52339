// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "core/vector3.h"

// A 4x4 matrix stored row after row; points are column vectors multiplied on the right
// (p' = M p), the translation is in column 3 of rows 0..2, and A.SetMultiply(A', B) applies B
// first. Every Set operation writes into *this; the sources must not be *this.
struct Matrix4 {
    float m[4][4] = {};

    void SetZero();
    void SetIdentity();
    void SetTranslation(const Vector3& t);
    void SetRotationX(float a);
    void SetRotationY(float a);
    void SetRotationZ(float a);
    void SetScale(float sx, float sy, float sz);
    void SetPerspective(float sx, float sy);
    // The 3x3 block only: local z along dir, local y along the part of up orthogonal to it.
    void SetDirectionAndUp(const Vector3& dir, const Vector3& up);
    void SetOrientation(const Vector3& dir, const Vector3& up);
    void SetRotationPart(const Matrix4& src);
    void SetMultiply(const Matrix4& a, const Matrix4& b);
    // Inverse of a rotation plus translation.
    void SetInvertRigid(const Matrix4& src);
    // Inverse of a matrix whose 3x3 rows are mutually orthogonal, of any length.
    void SetInvertScaled(const Matrix4& src);
    // Inverse-transpose of the 3x3 block of such a matrix (carries normals); translation 0.
    void SetNormalTransform(const Matrix4& src);

    Vector3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    void SetTranslationPart(const Vector3& t) {
        m[0][3] = t.x;
        m[1][3] = t.y;
        m[2][3] = t.z;
    }
};

inline Vector3 TransformPoint(const Matrix4& a, const Vector3& v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z + a.m[0][3],
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z + a.m[1][3],
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z + a.m[2][3]};
}

inline Vector3 RotateVector(const Matrix4& a, const Vector3& v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}
