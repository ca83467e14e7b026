// The text of one shape (a text box, a title block's field), with its
// formats and the size a frame sized to its text takes.
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include "qel/sheet/shapes.h"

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

    // A shape's text is no cell: code that rewrites it (a command, a tool
    // window) or removes the shape leaves the list's counters as they were.
    bool Holds(const UndoList& list, bool undone) const override {
        Worksheet& ws = list.Live(sheet_);
        // A sheet a later step deleted comes back before this step is reached.
        if (ws.Deleted()) return true;
        const qelxl::Shape* shape = ws.Shapes().Find(shape_);
        const std::optional<TextImage>& left = undone ? before_ : after_;
        return shape && left && shape->TextFrame.Text == left->frame.Text;
    }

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
