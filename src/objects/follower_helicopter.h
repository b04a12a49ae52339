// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "objects/helicopter.h"

// The helicopter that flies by a rule: it chases a point 35 units ahead of object 0 (when
// that is a helicopter) and, once close, takes the leader's heading.
class FollowerHelicopter : public Helicopter {
public:
    static constexpr float AimAhead = 35;

    FollowerHelicopter(Engine* engine, Scene* scene);
    FollowerHelicopter(Shape* shape, Scene* scene);

    void Simulate(float dt, const ObjectInput& input) override;

private:
    // Sets targetBank, targetPitch and control from the leader.
    void Follow(const Helicopter& leader);
};

// Where the follower aims: ahead of the leader, plus ten seconds of its forward motion.
Vector3 FollowerAimPoint(const Helicopter& leader);
