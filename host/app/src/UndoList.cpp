#include "UndoList.h"
#include "undo/KindStep.h"

#include <string>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

using qelxl::Range;
using qelxl::Worksheet;

// One entry of the list: the step of the edit's kind, and the edits made
// within it (the cut cells a paste clears), which one undo takes back with it.
struct UndoList::Step {
    std::string caption;
    EditScope::Kind kind = EditScope::Kind::Cells;
    std::unique_ptr<undo::KindStep> own;
    std::vector<StepPtr> parts; // in the order they were made

    long Cells() const {
        long cells = own->Cells();
        for (const StepPtr& part : parts)
            cells += part->Cells();
        return cells;
    }
    bool TooLarge() const {
        for (const StepPtr& part : parts)
            if (part->TooLarge()) return true;
        return own->TooLarge();
    }
    void Back(UndoList& list) {
        // The parts were made after this edit began: they go back first.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            (*it)->Back(list);
        own->Back(list);
    }
    void Again(UndoList& list) {
        for (const StepPtr& part : parts)
            part->Again(list);
        own->Again(list);
    }
    bool Holds(const UndoList& list, bool undone) const {
        for (const StepPtr& part : parts)
            if (!part->Holds(list, undone)) return false;
        return own->Holds(list, undone);
    }
};

// ---------------------------------------------------------------- the list

UndoList::UndoList(qelxl::Application& app, long cellLimit) : app_(&app), cellLimit_(cellLimit) {
    Follow();
    mark_ = Now();
}

UndoList::~UndoList() {
    for (long i = 1; i <= app_->Workbooks().Count(); ++i)
        app_->Workbooks().Item(i).RemoveEditFollower(&follower_);
}

void UndoList::Follow() {
    // Removed first: a workbook is followed once, and one opened where a
    // closed one stood is followed too.
    for (long i = 1; i <= app_->Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app_->Workbooks().Item(i);
        book.RemoveEditFollower(&follower_);
        book.AddEditFollower(&follower_);
    }
}

void UndoList::StepDeleter::operator()(Step* step) const {
    delete step;
}

ChangeMark UndoList::Now() const {
    if (stillDepth_ == 0) return TakeChangeMark(*app_, follower_.edits);
    if (!still_) still_ = TakeChangeMark(*app_, follower_.edits);
    return *still_;
}

Worksheet& UndoList::Live(Worksheet* recorded) const {
    for (auto it = renewed_.find(recorded); it != renewed_.end(); it = renewed_.find(recorded))
        recorded = it->second;
    return *recorded;
}

UndoList::StepPtr UndoList::Begin(const EditScope& scope, bool part) {
    // Steps before a change made elsewhere cannot be taken back over it.
    if (!part && Stale()) Clear();
    StepPtr step(new Step());
    step->caption = scope.caption;
    step->kind = scope.kind;
    step->own = undo::MakeStep(scope.kind);
    step->own->TakeBefore(scope, *this);
    return step;
}

UndoList::Kept UndoList::Keep(StepPtr step) {
    if (step->TooLarge()) {
        Clear();
        return Kept::TooLarge;
    }
    step->own->TakeAfter(*this);
    if (step->Cells() > cellLimit_) {
        Clear();
        return Kept::TooLarge;
    }
    undo_.push_back(std::move(step));
    while (undo_.size() > kMaxSteps)
        undo_.pop_front();
    redo_.clear();
    mark_ = Now();
    return Kept::Yes;
}

bool UndoList::GiveBack(StepPtr step) {
    // Cells written in place go back to the image taken before; the other
    // kinds take back what a whole edit did, which a failed one may not have.
    if (!step || step->kind != EditScope::Kind::Cells || step->TooLarge()) return false;
    step->Back(*this);
    // The workbook is as the last step left it, as after an undo.
    mark_ = Now();
    return true;
}

bool UndoList::Fits(const Step& step) const {
    return !step.TooLarge() && step.Cells() <= cellLimit_;
}

void UndoList::Join(Step& whole, StepPtr part) {
    part->own->TakeAfter(*this);
    whole.parts.push_back(std::move(part));
}

std::string UndoList::UndoCaption() const {
    return undo_.empty() ? std::string() : undo_.back()->caption;
}

std::string UndoList::RedoCaption() const {
    return redo_.empty() ? std::string() : redo_.back()->caption;
}

bool UndoList::Undo() {
    if (Stale()) Clear();
    if (undo_.empty()) return false;
    StepPtr step = std::move(undo_.back());
    undo_.pop_back();
    place_ = Range();
    try {
        step->Back(*this);
        place_ = step->own->Place(*this);
    } catch (...) {
        // Half put back: neither list describes the workbook any more.
        Clear();
        throw;
    }
    redo_.push_back(std::move(step));
    mark_ = Now();
    return true;
}

bool UndoList::Redo() {
    if (Stale()) Clear();
    if (redo_.empty()) return false;
    StepPtr step = std::move(redo_.back());
    redo_.pop_back();
    place_ = Range();
    try {
        step->Again(*this);
        place_ = step->own->Place(*this);
    } catch (...) {
        Clear();
        throw;
    }
    undo_.push_back(std::move(step));
    mark_ = Now();
    return true;
}

bool UndoList::Stale() const {
    if (Now() != mark_) return true;
    for (const StepPtr& step : undo_)
        if (!step->Holds(*this, false)) return true;
    for (const StepPtr& step : redo_)
        if (!step->Holds(*this, true)) return true;
    return false;
}

void UndoList::Clear() {
    Follow();
    place_ = Range();
    undo_.clear();
    redo_.clear();
    renewed_.clear();
}

} // namespace qelWorkbench::app
