// The text of one shape (a text box, a title block's field), with its
// formats and the size a frame sized to its text takes.
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include <optional>
#include <string>

namespace qelWorkbench::app::undo {

namespace {

class ShapeTextStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList&) override {
        sheet_ = &scope.area.Parent();
        shape_ = scope.object;
        before_ = TakeText(*sheet_, shape_);
    }

    void TakeAfter(UndoList& list) override { after_ = TakeText(list.Live(sheet_), shape_); }

    void Back(UndoList& list) override { PutText(*before_, list.Live(sheet_), shape_); }
    void Again(UndoList& list) override { PutText(*after_, list.Live(sheet_), shape_); }

private:
    Worksheet* sheet_ = nullptr;
    std::string shape_; // its name
    std::optional<TextImage> before_, after_;
};

} // namespace

std::unique_ptr<KindStep> MakeShapeTextStep() {
    return std::make_unique<ShapeTextStep>();
}

} // namespace qelWorkbench::app::undo
