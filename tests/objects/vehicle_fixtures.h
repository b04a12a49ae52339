// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the vehicle tests share: a scene that lists objects and has a terrain function, a
// Shape with rotor tips, one frame as the World runs it, and a recording sound system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "shapes/scene.h"
#include "shapes/shape.h"
#include "sound/sound_interface.h"

// A scene whose objects are the listed pointers (null entries stand for missing objects).
class ObjectScene : public Scene {
public:
    Placement* ObjectPlacement(int32_t index) override {
        if (index < 0 || index >= int32_t(objects.size())) return nullptr;
        return objects[size_t(index)];
    }
    // Every Simulate with `input`, then every CommitPlacement.
    void Frame(float dt) {
        for (Object* o : objects)
            if (o) o->Simulate(dt, input);
        for (Object* o : objects)
            if (o) o->CommitPlacement(dt);
    }
    void Run(float seconds, float dt = 0.05f) {
        for (int32_t i = 0; i < int32_t(lrintf(seconds / dt)); ++i) Frame(dt);
    }

    std::vector<Object*> objects;
    ObjectInput input;  // the input of every frame
};

// A Shape of `count` vertices at (i, 0, 0); vertices 127..134, when there, are the rotor tips:
// a cross of radius 2 about (1, 3, 2) in the y plane, and one about (0.5, 1, −8) in the x plane.
inline Ref<Shape> RotorShape(int32_t count = 135) {
    std::vector<ShapeVertex> v(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) v[size_t(i)] = {float(i), 0, 0, 0x100};
    const float main[4][3] = {{3, 3, 2}, {-1, 3, 2}, {1, 3, 4}, {1, 3, 0}};
    const float tail[4][3] = {{0.5f, 3, -8}, {0.5f, -1, -8}, {0.5f, 1, -6}, {0.5f, 1, -10}};
    for (int32_t i = 0; i < 4 && 130 < count; ++i) {
        v[size_t(127 + i)] = {main[i][0], main[i][1], main[i][2], 0x100};
        if (134 < count) v[size_t(131 + i)] = {tail[i][0], tail[i][1], tail[i][2], 0x100};
    }
    Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
    shape->SetVertices(v.data(), count, nullptr, 0);
    return shape;
}

inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const Matrix4& m) {
    for (const auto& row : m.m)
        for (float x : row)
            if (!std::isfinite(x)) return false;
    return true;
}

// Gives an object's sounds back when it goes out of scope; declared after the sound system
// it uses, so that the sounds go first however the test ends.
struct SoundsReleasedAtEnd {
    Object& object;
    ~SoundsReleasedAtEnd() { object.ReleaseSound(); }
};

// Records what the vehicles ask of the sound system. Installed as `soundSystem` while alive.
class FakeSoundSystem : public SoundInterface {
public:
    struct Call {
        Vector3 position, velocity;
        float volume = 0, pitch = 0;
    };
    class FakeSound : public Sound {
    public:
        explicit FakeSound(FakeSoundSystem& owner) : owner_(owner) { ++owner_.liveSounds; }
        ~FakeSound() override { --owner_.liveSounds; }
        void Play() override { ++owner_.plays; }
        void Stop() override {}
        void PlayToEnd() override {}
        bool Update3D(const Vector3& p, const Vector3& v, float volume, float pitch) override {
            owner_.updates.push_back({p, v, volume, pitch});
            return true;
        }

    private:
        FakeSoundSystem& owner_;
    };
    class FakeStream : public SoundStream {
    public:
        explicit FakeStream(FakeSoundSystem& owner) : owner_(owner) { ++owner_.liveStreams; }
        ~FakeStream() override { --owner_.liveStreams; }
        void Play() override { ++owner_.streamPlays; }
        void Stop() override {}
        void PlayToEnd() override {}
        void SetVolume(float) override {}

    private:
        FakeSoundSystem& owner_;
    };

    FakeSoundSystem() : previous_(soundSystem) { soundSystem = this; }
    ~FakeSoundSystem() override { soundSystem = previous_; }

    Sound* CreateSound(const char* fileName) override {
        opened.push_back(fileName);
        return filesMissing ? nullptr : new FakeSound(*this);
    }
    SoundStream* CreateStream(const char* fileName, int32_t loopStart, int32_t end) override {
        std::string call = fileName;
        call.append(":").append(std::to_string(loopStart)).append(":").append(std::to_string(end));
        opened.push_back(call);
        return filesMissing ? nullptr : new FakeStream(*this);
    }
    int32_t SetListener(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {
        return 0;
    }
    int32_t CommitSettings() override { return 0; }

    bool filesMissing = false;
    std::vector<std::string> opened;
    std::vector<Call> updates;
    int32_t plays = 0, streamPlays = 0, liveSounds = 0, liveStreams = 0;

private:
    SoundInterface* previous_;
};
