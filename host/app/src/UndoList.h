// The user's edits that can be taken back and made again: the list of steps,
// the grouping of an edit made within another, and when the list no longer
// describes the workbook. What a step keeps and how it puts it back is its
// kind's own (undo/KindStep.h); the list never asks which kind a step is.
// Knows nothing of the window.
#pragma once

#include "ChangeMark.h"

#include "qelWorkbench/app/EditScope.h"

#include "qel/sheet/sheet.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

class UndoList {
public:
    static constexpr std::size_t kMaxSteps = 100;
    static constexpr long kDefaultCellLimit = 1'000'000;

    explicit UndoList(qelxl::Application& app, long cellLimit = kDefaultCellLimit);
    ~UndoList();
    UndoList(const UndoList&) = delete;
    UndoList& operator=(const UndoList&) = delete;

    // Cells a step may hold (contents kept, the larger of before and after,
    // formulas kept against a delete); a larger edit is made but not kept.
    void SetCellLimit(long cells) { cellLimit_ = cells; }
    long CellLimit() const { return cellLimit_; }

    // An edit about to be made, with the state it will change and the edits
    // made within it.
    struct Step;
    // Deletes a step where its type is known, so callers need not know it.
    struct StepDeleter {
        void operator()(Step* step) const;
    };
    using StepPtr = std::unique_ptr<Step, StepDeleter>;
    // Takes the state `scope` says will change. Raises qel::Error when the
    // engine cannot read it.
    // `part`: an edit made within another (the cut cells a paste clears),
    // which cannot find the workbook as the last step left it.
    StepPtr Begin(const EditScope& scope, bool part = false);
    enum class Kept { Yes, TooLarge };
    // The edit went in: the step is kept with the state after it and the
    // redo list ends. Too large: both lists are cleared instead.
    Kept Keep(StepPtr step);
    // An edit made within `whole` becomes part of it: one undo takes back both.
    void Join(Step& whole, StepPtr part);
    // An edit that failed partway (out of memory): what it wrote goes back
    // and nothing is kept. False when the step cannot tell what it wrote (it
    // kept too little, or is of a kind that only takes back a whole edit).
    bool GiveBack(StepPtr step);
    // Whether Keep would keep `step` as far as it has taken its state: it
    // holds what it needs and no more cells than the limit.
    bool Fits(const Step& step) const;

    // Nothing to take back once anything but the list's own steps changed
    // what they put back since the last step: never a stale restore.
    bool Stale() const;
    bool CanUndo() const { return !undo_.empty() && !Stale(); }
    bool CanRedo() const { return !redo_.empty() && !Stale(); }
    std::string UndoCaption() const;
    std::string RedoCaption() const;
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    // Takes back the last step (or makes the last undone one again). An
    // engine refusal clears both lists and is raised as qel::Error.
    bool Undo();
    bool Redo();
    void Clear();
    // The cells the last undo or redo put back (none for sheets and sizes),
    // for the window to select as the spreadsheet does.
    qelxl::Range LastPlace() const { return place_; }

    // The sheet now standing for one a step recorded: a deleted sheet that an
    // undo brought back is a new worksheet of the engine.
    qelxl::Worksheet& Live(qelxl::Worksheet* recorded) const;
    void Renew(qelxl::Worksheet* recorded, qelxl::Worksheet& now) { renewed_[recorded] = &now; }
    qelxl::Application& App() const { return *app_; }
    // The workbooks as they are now, to compare with a later mark.
    ChangeMark Now() const;
    // While one lives, nothing changes the workbooks: the mark is taken at
    // the first need and served again (a menu refresh asks four times).
    class Still {
    public:
        explicit Still(const UndoList& list) : list_(list) { ++list_.stillDepth_; }
        ~Still() {
            if (--list_.stillDepth_ == 0) list_.still_.reset();
        }
        Still(const Still&) = delete;
        Still& operator=(const Still&) = delete;

    private:
        const UndoList& list_;
    };
    // Called now and then while a step takes the cells it keeps (a progress
    // window shows meanwhile); nothing when not set.
    void SetWaiting(std::function<void()> waiting) { waiting_ = std::move(waiting); }
    const std::function<void()>& Waiting() const { return waiting_; }

private:
    // Counts the lines inserted or deleted and the sheets deleted in the open
    // workbooks, which move cells without writing them.
    struct Follower : qelxl::EditFollower {
        std::uint64_t edits = 0;
        void OnStructuralEdit(const qelxl::StructuralEdit&) override { ++edits; }
        void OnSheetDeleted(const qelxl::Worksheet&) override { ++edits; }
    };
    // Follows the workbooks open now (and no others).
    void Follow();
    qelxl::Application* app_;
    Follower follower_;
    ChangeMark mark_;
    mutable std::optional<ChangeMark> still_;
    mutable int stillDepth_ = 0;
    qelxl::Range place_;
    long cellLimit_;
    std::function<void()> waiting_;
    std::deque<StepPtr> undo_, redo_;
    std::map<const qelxl::Worksheet*, qelxl::Worksheet*> renewed_;
};

} // namespace qelWorkbench::app
