#include "app/object_log.h"

#include "objects/editor_cursor.h"
#include "objects/object.h"
#include "world/world.h"

ObjectLog objectLog;

ObjectAttitude AttitudeOf(const Object& object) {
    ObjectAttitude attitude;
    if (const auto* cursor = dynamic_cast<const EditorCursor*>(&object)) {
        attitude.heading = cursor->yaw;
        attitude.pitch = cursor->pitch;
    }
    return attitude;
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
