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

// Whether the shape shows what the image holds: the text, the font of each
// character, alignment, margins, orientation, AutoSize and the size.
bool Shows(const qelxl::Shape& shape, const TextImage& img) {
    const qelxl::TextFrame& t = shape.TextFrame;
    const qelxl::TextFrame& i = img.frame;
    if (shape.Width != img.width || shape.Height != img.height || t.Text != i.Text ||
        t.MarginLeft != i.MarginLeft || t.MarginRight != i.MarginRight || t.MarginTop != i.MarginTop ||
        t.MarginBottom != i.MarginBottom || t.HorizontalAlignment != i.HorizontalAlignment ||
        t.VerticalAlignment != i.VerticalAlignment || t.Orientation != i.Orientation ||
        t.AutoSize() != i.AutoSize() || !(t.Font() == i.Font()))
        return false;
    for (long pos = 1; pos <= static_cast<long>(t.Text->size()); ++pos)
        if (!(t.FontAt(pos) == i.FontAt(pos))) return false;
    return true;
}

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

    // A shape's text is no cell: code that rewrites it or its look (a
    // command, a tool window) or removes the shape leaves the list's counters
    // as they were.
    bool Holds(const UndoList& list, bool undone) const override {
        Worksheet& ws = list.Live(sheet_);
        // A sheet a later step deleted comes back before this step is reached.
        if (ws.Deleted()) return true;
        const qelxl::Shape* shape = ws.Shapes().Find(shape_);
        const std::optional<TextImage>& left = undone ? before_ : after_;
        return shape && left && Shows(*shape, *left);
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
