// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstdio>

struct Matrix4;
class Object;
class World;

// Heading, pitch and bank of an object in radians, as the helicopters count them: heading
// about the world vertical (positive turns left), pitch nose down positive, bank left side
// down positive.
struct ObjectAttitude {
    float heading = 0;
    float pitch = 0;
    float bank = 0;
};
// The editor cursor's yaw and pitch; a helicopter's flight angles; for any other object, the
// angles of its committed transform (the tank tilting with the ground).
ObjectAttitude AttitudeOf(const Object& object);
// The angles of a rotation made as RotY(heading)·RotZ(bank)·RotX(pitch); bank within ±π/2.
ObjectAttitude AttitudeOfRotation(const Matrix4& rotation);

// The -log=FILE.csv record: after each frame's simulation, one line per object with the
// frame number (as -input and -screenshot count it), totalTime, the object's index, its
// committed position, attitude and velocity. Each frame is flushed, so a run that ends with
// a fatal error keeps its record.
class ObjectLog {
public:
    static constexpr const char* Header = "frame,time,object,x,y,z,heading,pitch,bank,vx,vy,vz";

    ObjectLog() = default;
    ObjectLog(const ObjectLog&) = delete;
    ObjectLog& operator=(const ObjectLog&) = delete;
    ~ObjectLog();

    // Creates the file and writes the header; false when it cannot be created.
    bool Open(const char* fileName);
    bool IsOpen() const { return file_ != nullptr; }
    // Nothing while no file is open.
    void WriteFrame(int64_t frame, float time, World& world);
    void Close();

private:
    FILE* file_ = nullptr;
};
