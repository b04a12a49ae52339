// SPDX-License-Identifier: GPL-3.0-or-later
// Play runs over the default world, flown by -input scripts and read back from the object
// log: forward flight covers the distance the flight model gives, the follower keeps up with
// the player and the tank chases the follower, and each control moves the player as its key
// flag says. Expected values are worked out here from the flight model's equations, not by
// calling the program's own step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {

struct LogRow {
    int frame = 0;
    float time = 0;
    float x = 0, y = 0, z = 0;
    float heading = 0, pitch = 0, bank = 0;
    float vx = 0, vy = 0, vz = 0;
};
// Rows of each object by index, in frame order.
using ObjectLog = std::map<int, std::vector<LogRow>>;

ObjectLog ReadLog(const fs::path& path) {
    ObjectLog log;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        LogRow row;
        int object = -1;
        if (sscanf(line.c_str(), "%d,%f,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f", &row.frame, &row.time, &object, &row.x,
                   &row.y, &row.z, &row.heading, &row.pitch, &row.bank, &row.vx, &row.vy, &row.vz) == 12)
            log[object].push_back(row);
    }
    return log;
}

// The time step of each frame, as the log's running total gives it.
std::vector<double> TimeSteps(const std::vector<LogRow>& rows) {
    std::vector<double> steps;
    double before = 0;
    for (const LogRow& row : rows) {
        steps.push_back(double(row.time) - before);
        before = row.time;
    }
    return steps;
}

double HorizontalDistance(const LogRow& a, const LogRow& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class PlayRunTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-play-", false); }
    void TearDown() override { fs::remove_all(dir_); }

    // A headless play run of `frames` frames on the generated data, fed by `script`; the
    // object log it wrote.
    ObjectLog Fly(const std::string& script, int frames) {
        const fs::path input = dir_ / "script.txt", log = dir_ / "run.csv";
        { std::ofstream(input) << script; }
        fs::remove(log);
        EXPECT_EXIT(RunProgramIn(OSTREL_DATA_DIR, {"-headless", "-frames=" + std::to_string(frames),
                                                   "-input=" + input.string(), "-log=" + log.string()}),
                    testing::ExitedWithCode(0), "")
            << script;
        return ReadLog(log);
    }

    // Ten seconds with Up held (0.2 s for the first frame, then 16 ms a frame: frame 613
    // ends at 10.008 s), flown once for the tests that look at it.
    const ObjectLog& ForwardFlight() {
        static const ObjectLog log = Fly("0-613 key=Up\n", 614);
        return log;
    }

    fs::path dir_;
};

// Ten seconds with Up held, level and straight ahead (+z): the forward push is held within
// 30 of 1000 times the speed tilt (speed / 350), and the drag is 0.1 + 0.3·u + 0.07·u², so
// the speed climbs to where the two meet.
TEST_F(PlayRunTest, TenSecondsOfForwardFlightCoverTheFlightModelsDistance) {
    const ObjectLog& log = ForwardFlight();
    ASSERT_EQ(log.size(), 3u);
    const std::vector<LogRow>& player = log.at(0);
    ASSERT_EQ(player.size(), 614u);
    ASSERT_GE(player.back().time, 10.0f);

    double u = 0, travelled = 0;
    for (double dt : TimeSteps(player)) {
        const double tilt = std::min(u / 350, 0.2);
        const double push = std::min(1000.0, (tilt + 0.03) * 1000);
        const double drag = 0.1 + 0.3 * u + 0.07 * u * u;
        u = std::max(0.0, u + (push - drag) * dt);
        travelled += u * dt;
    }
    const LogRow& end = player.back();
    EXPECT_NEAR(end.z - 2925, travelled, travelled * 1e-4);
    EXPECT_EQ(end.x, 2525);
    EXPECT_EQ(end.heading, 0);
    // The speed where drag equals the allowed push: 0.07·u² + (0.3 − 1000/350)·u − 29.9 = 0.
    const double b = 0.3 - 1000.0 / 350, c = 0.1 - 30;
    const double terminal = (-b + std::sqrt(b * b - 4 * 0.07 * c)) / (2 * 0.07);
    EXPECT_NEAR(end.vz, terminal, 0.01);
    EXPECT_GT(travelled, 400);
}

// The same flight seen from the other two: the follower stays close to the player the whole
// way (it aims 35 ahead of it), and the tank drives over the ground after the follower.
TEST_F(PlayRunTest, TheFollowerKeepsUpAndTheTankChasesIt) {
    const ObjectLog& log = ForwardFlight();
    ASSERT_EQ(log.size(), 3u);
    const std::vector<LogRow>&player = log.at(0), &follower = log.at(1), &tank = log.at(2);
    ASSERT_EQ(follower.size(), player.size());
    ASSERT_EQ(tank.size(), player.size());
    for (size_t i = 0; i < player.size(); ++i)
        ASSERT_LT(HorizontalDistance(player[i], follower[i]), 40) << "frame " << i;
    EXPECT_GT(follower.back().z - follower.front().z, 400);

    // The follower starts behind the tank, so the tank first turns round; by the end it
    // drives toward it, on the ground (below the helicopters' 100), nose toward +z.
    const LogRow &tankStart = tank.front(), &tankEnd = tank.back(), &target = follower.back();
    EXPECT_GT(tankEnd.z - tankStart.z, 50);
    EXPECT_LT(tankEnd.y, 90);
    const double toTargetX = target.x - tankEnd.x, toTargetZ = target.z - tankEnd.z;
    const double speed = std::hypot(tankEnd.vx, tankEnd.vz);
    EXPECT_GT(speed, 5);
    const double cosine = (tankEnd.vx * toTargetX + tankEnd.vz * toTargetZ) / (speed * std::hypot(toTargetX, toTargetZ));
    EXPECT_GT(cosine, 0.95);
    EXPECT_NEAR(tankEnd.heading, 0, 0.3);
    EXPECT_NEAR(tankEnd.heading, -std::atan2(double(tankEnd.vx), double(tankEnd.vz)), 0.05);
}

// Banking turns the player: the bank follows its target at 0.35 rad/s and the heading turns
// by 2.5·bank per second, positive (left) for Left or mouse left. The mouse command of one
// frame's motion, 0.0025 a count, holds at 0.2 or more.
TEST_F(PlayRunTest, BankingTurnsThePlayersHeading) {
    struct Case {
        const char* script;
        double targetBank;
    };
    const Case cases[] = {
        {"0-119 key=Left\n", 0.4},
        {"0-119 key=Right\n", -0.4},
        {"0-0 mouse=-100,0\n", 0.25},
        {"0-0 mouse=100,0\n", -0.25},
    };
    const int frames = 120;
    for (const Case& c : cases) {
        ObjectLog log = Fly(std::string(c.script) + "0-119 key=Up\n", frames);
        ASSERT_EQ(log[0].size(), size_t(frames)) << c.script;
        double bank = 0, heading = 0;
        for (double dt : TimeSteps(log[0])) {
            heading += 2.5 * dt * bank;
            bank += std::clamp(c.targetBank - bank, -0.35 * dt, 0.35 * dt);
        }
        const LogRow& end = log[0].back();
        EXPECT_NEAR(end.bank, bank, 1e-4) << c.script;
        EXPECT_NEAR(end.heading, heading, 1e-3) << c.script;
        // The forward push follows the heading: a left turn drifts toward −x.
        EXPECT_LT((end.x - 2525) * c.targetBank, 0) << c.script;
    }
}

// The other controls, one run each, by the way the player moves: Alt+arrows push sideways
// without banking, A or End climb, Z or Home descend, Page Down or the mouse pushed forward
// noses down, Page Up or the mouse pulled back noses up, the left button flies forward and
// the right one back, and both buttons together cancel.
TEST_F(PlayRunTest, EachControlMovesThePlayerAsItsFlagSays) {
    struct Case {
        const char* input;
        int dx, dy, dz, pitch;  // expected sign of the change
    };
    const Case cases[] = {
        // clang-format off
        {"key=LAlt key=Left", -1, 0, 0, 0}, {"key=LAlt key=Right", 1, 0, 0, 0},
        {"key=A", 0, 1, 0, 0},              {"key=End", 0, 1, 0, 0},
        {"key=Z", 0, -1, 0, 0},             {"key=Home", 0, -1, 0, 0},
        {"key=PageDown", 0, 0, 0, 1},       {"key=PageUp", 0, 0, 0, -1},
        {"button=left", 0, 0, 1, 0},        {"button=right", 0, 0, -1, 0},
        // clang-format on
        {"button=left button=right", 0, 0, 0, 0},
    };
    auto sign = [](float v, float tolerance) { return v > tolerance ? 1 : v < -tolerance ? -1
                                                                                         : 0; };
    const int frames = 40;
    auto check = [&](const std::string& script, const Case& c) {
        ObjectLog log = Fly(script, frames);
        ASSERT_EQ(log[0].size(), size_t(frames)) << script;
        const LogRow& end = log[0].back();
        EXPECT_EQ(sign(end.x - 2525, 0.5f), c.dx) << script;
        EXPECT_EQ(sign(end.y - 100, 0.5f), c.dy) << script;
        EXPECT_EQ(sign(end.z - 2925, 0.5f), c.dz) << script;
        EXPECT_EQ(sign(end.pitch, 0.01f), c.pitch) << script;
        EXPECT_EQ(end.bank, 0) << script;
        EXPECT_EQ(end.heading, 0) << script;
    };
    for (const Case& c : cases) check("0-39 " + std::string(c.input) + "\n", c);
    // One frame's vertical motion of 100 counts sets a pitch command of 0.25 (screen y grows
    // downward: pushing the mouse away moves it up).
    check("0-0 mouse=0,-100\n", {"mouse forward", 0, 0, 0, 1});
    check("0-0 mouse=0,100\n", {"mouse back", 0, 0, 0, -1});
}

}  // namespace
