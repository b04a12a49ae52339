// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "landscape/landscape_edit.h"

class Landscape;

// The editor's undo and redo: each step is one edit as a change of the landscape's values
// (a whole stroke, drag or key action), taken by comparing the landscape with a capture of
// it as of the last step. Steps are kept within a byte budget, the oldest going first; a new
// step after undo drops the steps that could have been redone.
class EditHistory {
public:
    EditHistory(Landscape& land, size_t byteLimit);

    // Called after every frame: a frame that edited leaves its change pending, and the
    // pending change becomes a step once no mouse button holds a stroke open.
    void EndFrame(bool worldEdited, bool strokeHeld);
    bool HasPending() const { return pending_; }
    // Takes what changed since the last step as a new step; false when nothing did.
    bool CommitPending();
    // Commit the pending change first, then step back or forward; false when there is no
    // step to take.
    bool Undo();
    bool Redo();
    // Puts the world to `contents` (a capture made to fit it) as one step; false when that
    // changes nothing.
    bool ApplyAsStep(const LandscapeContents& contents);

    int32_t UndoDepth() const { return int32_t(position_); }
    int32_t RedoDepth() const { return int32_t(steps_.size() - position_); }
    size_t Bytes() const { return bytes_; }
    // Names the world as the steps left it: the same number again means the same world.
    uint64_t StateId() const { return position_ == 0 ? baseId_ : steps_[position_ - 1].id; }

private:
    struct Step {
        LandscapeChange change;
        size_t bytes = 0;
        uint64_t id = 0;
    };
    void Push(LandscapeChange change);

    Landscape& land_;
    size_t byteLimit_;
    LandscapeContents contents_;
    std::deque<Step> steps_;
    size_t position_ = 0;  // steps_[0 .. position_) are applied
    size_t bytes_ = 0;
    uint64_t nextId_ = 1;
    uint64_t baseId_ = 0;  // the world before the oldest step kept
    bool pending_ = false;
};
