// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "objects/helicopter.h"
#include "objects/input_state.h"

class SoundStream;

// The helicopter the user flies with the mouse and the keys (the input its Simulate is given). It is
// object 0: the viewer and the listener sit in it. It also plays the background music and
// tells how fast the view changes (TextureDropFactor).
class PlayerHelicopter : public Helicopter {
public:
    static constexpr const char* MusicFile = "sound\\music.raw";
    static constexpr int32_t MusicLoopStart = 858879;
    static constexpr int32_t MusicEnd = 3687167;

    PlayerHelicopter(Engine* engine, Scene* scene);
    PlayerHelicopter(Shape* shape, Scene* scene);
    ~PlayerHelicopter() override;

    void Simulate(float dt, const ObjectInput& input) override;
    void UpdateSound() override;
    void ReleaseSound() override;
    // min(bank · 10/3 + speed / 70, 1) after the last step; 0 before the first.
    std::optional<float> TextureDropFactor() const override { return dropFactor_; }

    float mouseBank = 0;   // [−0.4, 0.4]
    float mousePitch = 0;  // [−0.4, 0.3]
    std::unique_ptr<SoundStream> music;

private:
    void ApplyMouseMotion(const InputState& in);
    bool SetTargets(const InputState& in);  // true in an attitude-key frame
    Vector3 ControlFromInput(const InputState& in) const;
    void CentreMouseCommands(const InputState& in, bool attitudeKeys, float dt);
    void UpdateMusic();

    bool musicFailed_ = false;  // a missing file is opened once per sound system
    float dropFactor_ = 0;
};
