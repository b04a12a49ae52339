// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/edit_history.h"

#include <utility>

#include "landscape/landscape.h"

// The capture taken here is what the first step is diffed against, so whatever the landscape holds
// at construction is the base that undo can go back to.
EditHistory::EditHistory(Landscape& land, size_t byteLimit)
    : land_(land), byteLimit_(byteLimit), contents_(CaptureContents(land)) {}

void EditHistory::EndFrame(bool worldEdited, bool strokeHeld) {
    // The flag stays set over later frames until a frame ends with no stroke held, so one stroke
    // spanning many frames becomes a single step.
    pending_ = pending_ || worldEdited;
    if (pending_ && !strokeHeld) CommitPending();
}

bool EditHistory::CommitPending() {
    // The flag is cleared before the comparison, so a stroke that ends where it began leaves
    // nothing pending and pushes no step.
    pending_ = false;
    LandscapeContents now = CaptureContents(land_);
    LandscapeChange change = DiffContents(contents_, now);
    if (change.Empty()) return false;
    contents_ = std::move(now);
    Push(std::move(change));
    return true;
}

bool EditHistory::ApplyAsStep(const LandscapeContents& contents) {
    CommitPending();
    LandscapeChange change = DiffContents(contents_, contents);
    if (change.Empty()) return false;
    ApplyChange(land_, contents_, change, false);
    Push(std::move(change));
    return true;
}

void EditHistory::Push(LandscapeChange change) {
    // Steps from position_ onward are the redoable ones; a new step discards them and their bytes.
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    Step step;
    step.bytes = change.Bytes();
    step.id = nextId_++;
    step.change = std::move(change);
    bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    // The newest step stays even when it alone is over the budget.
    while (bytes_ > byteLimit_ && steps_.size() > 1) {
        bytes_ -= steps_.front().bytes;
        // The dropped step's id now names the world before the oldest kept step, and StateId
        // reports it at position 0.
        baseId_ = steps_.front().id;
        steps_.pop_front();
        --position_;
    }
}

bool EditHistory::Undo() {
    CommitPending();
    if (position_ == 0) return false;
    --position_;
    // Decrementing first makes position_ index the step being reversed; Redo applies at position_
    // and then advances.
    ApplyChange(land_, contents_, steps_[position_].change, true);
    return true;
}

bool EditHistory::Redo() {
    CommitPending();
    if (position_ == steps_.size()) return false;
    ApplyChange(land_, contents_, steps_[position_].change, false);
    ++position_;
    return true;
}
