// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the editor's edits on the generated default world, judged by the bytes the
// world saves to: each kind of edit undone and redone, a long random session undone and
// redone whole, the byte budget, and a world read from a file applied as one step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/edit_history.h"
#include "data_dir.h"
#include "engine/null_engine.h"
#include "landscape/landscape.h"
#include "objects/editor_cursor.h"
#include "objects/input_state.h"
#include "platform/key_codes.h"
#include "raster/frame_buffer.h"
#include "textures/texture_bank.h"

namespace {

constexpr size_t Unbounded = size_t(1) << 40;

// What one frame of the editor gets: held keys, mouse motion and buttons.
struct EditFrame {
    std::vector<uint8_t> keys;
    int32_t dx = 0, dy = 0;
    bool left = false, right = false;
};

class EditHistoryTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnterDataDirectory(inData_)); }
    static void TearDownTestSuite() { inData_.reset(); }

    void SetUp() override {
        bank_ = std::make_unique<TextBankRamp>(nullptr, PixelFormat::Rgb565(), size_t(16) << 20);
        engine_ = std::make_unique<NullEngine>(bank_.get());
        Load(Unbounded);
    }
    void TearDown() override {
        history_.reset();
        cursor_.reset();
        land_.reset();
    }

    void Load(size_t byteLimit) {
        history_.reset();
        cursor_.reset();
        land_ = std::make_unique<Landscape>(engine_.get(), "Worlds\\test.wrp", true);
        cursor_ = std::make_unique<EditorCursor>(engine_.get(), land_.get());
        history_ = std::make_unique<EditHistory>(*land_, byteLimit);
    }

    std::string Saved() {
        std::ostringstream out(std::ios::binary);
        EXPECT_EQ(land_->WriteWorld(out), 0);
        return out.str();
    }

    // One frame as the main loop runs it for the editor.
    void Frame(const EditFrame& in) {
        ObjectInput input;
        for (uint8_t key : in.keys) input.keys[key] = KeyDownBit;
        ApplyMouse(in.dx, in.dy, in.left, in.right, input.state);
        cursor_->Simulate(0.05f, input);
        cursor_->CommitPlacement(0.05f);
        history_->EndFrame(cursor_->worldEdited, in.left || in.right);
        cursor_->worldEdited = false;
    }

    void MoveCursorTo(float x, float z) {
        cursor_->transform.SetTranslationPart({x, land_->HeightAt(x, z) + 1, z});
        cursor_->inverseDirty = true;
    }

    // The mode key, then `frames` frames of the given input, then a frame with nothing held.
    void Edit(uint8_t modeKey, const EditFrame& in, int32_t frames) {
        Frame({{modeKey}});
        Frame({});
        for (int32_t i = 0; i < frames; ++i) Frame(in);
        Frame({});
    }

    std::vector<ShapeDrawable*> NamedShapes() {
        std::vector<ShapeDrawable*> found;
        for (const PlacedList& cell : land_->cells)
            for (const auto& d : cell.items)
                if (d && d->shape && d->shape->name[0]) found.push_back(d.get());
        return found;
    }

    Vector3 NodeAt(int32_t net, int32_t node) {
        const NetNode& n = land_->nets[net]->nodes[size_t(node)];
        return {50 * n.x, 0, 50 * n.z};
    }

    std::unique_ptr<TextBankRamp> bank_;
    std::unique_ptr<NullEngine> engine_;
    std::unique_ptr<Landscape> land_;
    std::unique_ptr<EditorCursor> cursor_;
    std::unique_ptr<EditHistory> history_;
    static inline std::unique_ptr<WorkingDirectory> inData_;
};

enum class Target {
    Vertex,
    Shape,
    Node
};

struct EditCase {
    const char* name;
    Target target;
    uint8_t modeKey;
    EditFrame input;
    int32_t frames;
};

const EditCase EditCases[] = {
    {"land raise", Target::Vertex, KeyF3, {{}, 0, 40, true, false}, 3},
    {"land lower, soft brush", Target::Vertex, KeyF3, {{}, 0, -40, false, true}, 3},
    {"shape drag", Target::Shape, KeyF1, {{}, 30, 10, true, false}, 3},
    {"shape turn and lift", Target::Shape, KeyF1, {{}, 25, -15, false, true}, 3},
    {"copy", Target::Shape, KeyF1, {{KeyPad0}}, 1},
    {"delete", Target::Shape, KeyF1, {{KeyPadDecimal}}, 1},
    {"exchange", Target::Shape, KeyF1, {{KeyPad9}}, 1},
    {"road node drag", Target::Node, KeyF2, {{}, 40, -20, true, false}, 3},
    {"road lift", Target::Node, KeyF2, {{}, 0, -30, false, true}, 3},
};

// Each kind of edit is one step: undo gives back the world's bytes before it, redo the bytes
// after it, and the cursor stays where the edit left it.
TEST_F(EditHistoryTest, EachEditIsOneStepUndoneAndRedoneByteForByte) {
    for (const EditCase& c : EditCases) {
        SCOPED_TRACE(c.name);
        Load(Unbounded);
        const std::vector<ShapeDrawable*> shapes = NamedShapes();
        ASSERT_FALSE(shapes.empty());
        const Vector3 at = c.target == Target::Shape  ? shapes[shapes.size() / 2]->transform.Translation()
                           : c.target == Target::Node ? NodeAt(0, 1)
                                                      : Vector3{2500, 0, 2900};
        MoveCursorTo(at.x, at.z);
        const std::string original = Saved();
        Edit(c.modeKey, c.input, c.frames);
        const std::string edited = Saved();
        ASSERT_NE(edited, original);
        EXPECT_EQ(history_->UndoDepth(), 1);
        const Vector3 cursorAt = cursor_->transform.Translation();

        ASSERT_TRUE(history_->Undo());
        EXPECT_TRUE(Saved() == original);
        EXPECT_EQ(history_->RedoDepth(), 1);
        EXPECT_EQ(cursor_->transform.Translation().x, cursorAt.x);
        EXPECT_EQ(cursor_->transform.Translation().z, cursorAt.z);
        EXPECT_FALSE(history_->Undo());

        ASSERT_TRUE(history_->Redo());
        EXPECT_TRUE(Saved() == edited);
        EXPECT_FALSE(history_->Redo());
    }
}

// A stroke held over many frames stays open: nothing is a step until the button is let go.
TEST_F(EditHistoryTest, StrokeBecomesAStepOnRelease) {
    MoveCursorTo(2500, 2900);
    Frame({{KeyF3}});
    for (int i = 0; i < 4; ++i) Frame({{}, 0, 20, true, false});
    EXPECT_EQ(history_->UndoDepth(), 0);
    EXPECT_TRUE(history_->HasPending());
    Frame({});
    EXPECT_EQ(history_->UndoDepth(), 1);
    EXPECT_FALSE(history_->HasPending());
}

// A land stroke that changes nothing the world saves is no edit at all: held still (over
// a road it rebuilds the road's pieces, which are not saved), or lowering land already at 0.
// Nothing is pending while it is held (the status line would say "edited") and no step is
// left when it is let go.
TEST_F(EditHistoryTest, StrokeThatChangesNothingIsNoStep) {
    struct Case {
        const char* name;
        bool onRoad;
        EditFrame input;
    } cases[] = {
        {"held still", false, {{}, 0, 0, true, false}},
        {"held still, soft brush", false, {{}, 0, 0, false, true}},
        {"held still over a road", true, {{}, 0, 0, true, false}},
        {"lowering land at 0", false, {{}, 0, -4000, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(Unbounded);
        const Vector3 at = c.onRoad ? NodeAt(0, 1) : Vector3{2500, 0, 2900};
        MoveCursorTo(at.x, at.z);
        if (c.input.dy < 0) Edit(KeyF3, c.input, 3);  // down to 0 first
        const int32_t depth = history_->UndoDepth();
        const std::string before = Saved();
        Frame({{KeyF3}});
        for (int i = 0; i < 3; ++i) {
            Frame(c.input);
            EXPECT_FALSE(history_->HasPending());
        }
        Frame({});
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(history_->UndoDepth(), depth);
    }
}

// A stroke that raises the land and lowers it back is pending while held and, saving to the
// same bytes, no step once let go.
TEST_F(EditHistoryTest, StrokeBackToTheSameBytesIsNoStep) {
    MoveCursorTo(2500, 2900);
    const std::string before = Saved();
    Frame({{KeyF3}});
    Frame({{}, 0, 40, true, false});
    EXPECT_TRUE(history_->HasPending());
    Frame({{}, 0, -40, true, false});
    Frame({});
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(history_->UndoDepth(), 0);
    EXPECT_FALSE(history_->HasPending());
}

// 200 random edits of every kind at random places, then all undone: the original bytes; all
// redone: the edited bytes.
TEST_F(EditHistoryTest, TwoHundredRandomEditsUndoneAndRedoneByteForByte) {
    const std::string original = Saved();
    std::mt19937 random(18);
    for (int32_t i = 0; i < 200; ++i) {
        const EditCase& c = EditCases[random() % std::size(EditCases)];
        Vector3 at;
        if (c.target == Target::Shape) {
            const std::vector<ShapeDrawable*> shapes = NamedShapes();
            at = shapes[random() % shapes.size()]->transform.Translation();
        } else if (c.target == Target::Node) {
            int32_t nets = 0;
            while (nets < Landscape::NetSlots && land_->nets[nets]) ++nets;
            const int32_t net = int32_t(random() % uint32_t(nets));
            at = NodeAt(net, int32_t(random() % land_->nets[net]->nodes.size()));
        } else {
            at = {float(random() % 6400), 0, float(random() % 6400)};
        }
        MoveCursorTo(at.x, at.z);
        EditFrame in = c.input;
        in.dx = in.dx ? int32_t(random() % 81) - 40 : 0;
        in.dy = in.dy ? int32_t(random() % 81) - 40 : 0;
        Edit(c.modeKey, in, c.frames);
    }
    const std::string edited = Saved();
    ASSERT_NE(edited, original);
    EXPECT_GT(history_->UndoDepth(), 150);
    while (history_->Undo()) {
    }
    EXPECT_TRUE(Saved() == original);
    while (history_->Redo()) {
    }
    EXPECT_TRUE(Saved() == edited);
}

// The oldest steps go once the history is over its budget; a new edit after undo drops what
// could have been redone.
TEST_F(EditHistoryTest, BudgetDropsTheOldestStepsAndANewEditDropsRedo) {
    Load(200 * 1024);
    for (int32_t i = 0; i < 30; ++i) {
        MoveCursorTo(500 + 150 * float(i), 3000);
        Edit(KeyF3, {{}, 0, 40, false, true}, 2);
    }
    EXPECT_LE(history_->Bytes(), size_t(200 * 1024));
    EXPECT_LT(history_->UndoDepth(), 30);
    EXPECT_GT(history_->UndoDepth(), 0);

    ASSERT_TRUE(history_->Undo());
    ASSERT_TRUE(history_->Undo());
    EXPECT_EQ(history_->RedoDepth(), 2);
    const std::string afterUndo = Saved();
    MoveCursorTo(1000, 1000);
    Edit(KeyF3, {{}, 0, 40, true, false}, 1);
    EXPECT_EQ(history_->RedoDepth(), 0);
    EXPECT_FALSE(history_->Redo());
    ASSERT_TRUE(history_->Undo());
    EXPECT_TRUE(Saved() == afterUndo);
}

// A world file of edits (as an autosave holds them) read to fit the running world and applied
// as one step: the world saves as that file, and undo gives back the world before.
TEST_F(EditHistoryTest, WorldReadFromAFileIsOneStep) {
    const std::string original = Saved();
    const std::vector<ShapeDrawable*> shapes = NamedShapes();
    MoveCursorTo(shapes[0]->transform.Translation().x, shapes[0]->transform.Translation().z);
    Edit(KeyF1, {{}, 30, 0, true, false}, 2);
    Edit(KeyF1, {{KeyPad0}}, 1);
    const Vector3 node = NodeAt(0, 0);
    MoveCursorTo(node.x, node.z);
    Edit(KeyF2, {{}, 20, 20, true, false}, 2);
    Edit(KeyF3, {{}, 0, -40, false, true}, 2);
    const std::string edited = Saved();
    const std::string file = "/tmp/ostrel-history-" + std::to_string(getpid()) + ".autosave";
    { std::ofstream(file, std::ios::binary) << edited; }

    Load(Unbounded);
    LandscapeContents read;
    std::string problem;
    ASSERT_TRUE(ReadContentsFor(*land_, file, read, problem)) << problem;
    ASSERT_TRUE(history_->ApplyAsStep(read));
    EXPECT_EQ(history_->UndoDepth(), 1);
    EXPECT_TRUE(Saved() == edited);
    ASSERT_TRUE(history_->Undo());
    EXPECT_TRUE(Saved() == original);
    remove(file.c_str());

    EXPECT_FALSE(ReadContentsFor(*land_, "missing.autosave", read, problem));
    EXPECT_FALSE(problem.empty());
}

}  // namespace
