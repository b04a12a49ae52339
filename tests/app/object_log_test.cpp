// SPDX-License-Identifier: GPL-3.0-or-later
// The angles the object log writes for an object known only by its transform (the tank).
#include <gtest/gtest.h>

#include "app/object_log.h"
#include "core/matrix4.h"

namespace {

// Built as the helicopters build their attitude, the angles come back as they went in.
TEST(ObjectLogTest, AttitudeOfARotationGivesBackHeadingBankAndPitch) {
    const ObjectAttitude cases[] = {
        // clang-format off
        {0, 0, 0}, {0.3f, 0, 0}, {-2.5f, 0.2f, -0.1f}, {3.0f, -0.35f, 0.4f}, {1.2f, 0.1f, 0.7f},
        // clang-format on
    };
    for (const ObjectAttitude& in : cases) {
        Matrix4 yaw, roll, pitch, both, rotation;
        yaw.SetRotationY(in.heading);
        roll.SetRotationZ(in.bank);
        pitch.SetRotationX(in.pitch);
        both.SetMultiply(yaw, roll);
        rotation.SetMultiply(both, pitch);
        rotation.SetTranslationPart({100, 20, -5});
        const ObjectAttitude out = AttitudeOfRotation(rotation);
        EXPECT_NEAR(out.heading, in.heading, 1e-5f) << in.heading;
        EXPECT_NEAR(out.pitch, in.pitch, 1e-5f) << in.heading;
        EXPECT_NEAR(out.bank, in.bank, 1e-5f) << in.heading;
    }
}

}  // namespace
