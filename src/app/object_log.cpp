// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/object_log.h"

#include <algorithm>
#include <cmath>

#include "objects/editor_cursor.h"
#include "objects/helicopter.h"
#include "objects/object.h"
#include "world/world.h"

ObjectAttitude AttitudeOfRotation(const Matrix4& rotation) {
    // R = RotY(heading)·RotZ(bank)·RotX(pitch): the world-y row does not depend on the
    // heading and is (sin bank, cos bank·cos pitch, −cos bank·sin pitch); the side axis
    // (column 0) is (cos heading·cos bank, sin bank, sin heading·cos bank).
    const auto& m = rotation.m;
    ObjectAttitude attitude;
    attitude.bank = asinf(std::clamp(m[1][0], -1.0f, 1.0f));
    attitude.pitch = atan2f(-m[1][2], m[1][1]);
    attitude.heading = atan2f(m[2][0], m[0][0]);
    return attitude;
}

ObjectAttitude AttitudeOf(const Object& object) {
    if (const auto* cursor = dynamic_cast<const EditorCursor*>(&object)) {
        ObjectAttitude attitude;
        attitude.heading = cursor->yaw;
        attitude.pitch = cursor->pitch;
        return attitude;
    }
    // The flight model's own angles: the drawn transform adds the speed tilt.
    if (const auto* helicopter = dynamic_cast<const Helicopter*>(&object))
        return {helicopter->heading, helicopter->pitchAngle, helicopter->bankAngle};
    return AttitudeOfRotation(object.transform);
}

ObjectLog::~ObjectLog() { Close(); }

bool ObjectLog::Open(const char* fileName) {
    Close();
    file_ = fopen(fileName, "w");
    if (!file_) return false;
    fprintf(file_, "%s\n", Header);
    return fflush(file_) == 0;
}

void ObjectLog::WriteFrame(int64_t frame, float time, World& world) {
    if (!file_) return;
    for (int32_t i = 0; i < world.objectCount; ++i) {
        Object* object = world.objects[size_t(i)].get();
        if (!object) continue;
        const Vector3 p = object->transform.Translation();
        const ObjectAttitude a = AttitudeOf(*object);
        const Vector3 v = *object->GetVelocity();
        // %.9g gives every float back exactly.
        fprintf(file_, "%lld,%.9g,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", (long long)frame,
                double(time), int(i), double(p.x), double(p.y), double(p.z), double(a.heading),
                double(a.pitch), double(a.bank), double(v.x), double(v.y), double(v.z));
    }
    fflush(file_);
}

void ObjectLog::Close() {
    if (file_) fclose(file_);
    file_ = nullptr;
}
