// Editing the text of a shape in the sheet area: the labelled boxes of the
// method worksheets (Title, Project, Owner, Date) and any other text box or
// autoshape. The editor lies over the shape in its font; the text goes in
// through the user's path, so a sheet protecting its shapes refuses as the
// edit begins.
#include "qelWorkbench/app/SheetArea.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "QtStrings.h"

#include "qel/sheet/shapes.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace qelWorkbench::app {

namespace {

// Lines, pictures and objects the engine only keeps have no text to edit.
bool TakesText(const qelxl::Shape& shape) {
    return !shape.Foreign() && (shape.Type() == qelxl::msoTextBox || shape.Type() == qelxl::msoAutoShape);
}

} // namespace

bool SheetArea::EditingShape() const {
    return shapeEditor_->isVisible();
}

const qelxl::Shape* SheetArea::TextShape() const {
    if (!sheet_ || sheet_ != &app_->ActiveSheet()) return nullptr;
    const qelxl::Shape* shape = app_->SelectedShape();
    return shape && TakesText(*shape) ? shape : nullptr;
}

void SheetArea::StartShapeEdit(const QString& text, bool typed) {
    if (Refusing() || Editing()) return;
    const qelxl::Shape* shape = TextShape();
    if (!shape) return;
    // A box of a sheet that protects its shapes refuses as the edit begins.
    if (!user_.BeginObjectText(shape->Name())) return;
    editedShape_ = shape->Name();
    shapeEditor_->setFont(ScreenFont(shape->TextFrame.Font()));
    shapeEditor_->setText(text);
    shapeEditor_->show();
    PlaceShapeEditor();
    shapeEditor_->setFocus();
    // Typed over, the box holds what was typed; opened, its whole text stands selected.
    if (typed)
        shapeEditor_->setCursorPosition(static_cast<int>(text.size()));
    else
        shapeEditor_->selectAll();
}

void SheetArea::PlaceShapeEditor() {
    const qelxl::Shape* shape = sheet_ ? sheet_->Shapes().Find(editedShape_) : nullptr;
    if (!shape) return;
    // Within the box's outline. A box scrolled away keeps its edit out of
    // sight; a small one gets room for a line of its text.
    QRect box = Layout().BoxRect(QRectF(shape->Left, shape->Top, shape->Width, shape->Height)).adjusted(1, 1, -1, -1);
    if (box.isEmpty()) box = QRect(-10000, -10000, 120, 20);
    const int line = shapeEditor_->fontMetrics().height() + 2;
    shapeEditor_->setGeometry(box.x(), box.y(), std::max(box.width(), 120), std::max(box.height(), line));
}

bool SheetArea::HandleShapeEditorKey(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        CancelShapeEdit();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        CommitShapeEdit();
        return true;
    default:
        return false;
    }
}

bool SheetArea::CommitShapeEdit() {
    if (!EditingShape()) return true;
    const std::string name = editedShape_;
    const QString text = shapeEditor_->text();
    // Closed first: what the entry shows (a message box) takes the focus from
    // the editor, which must not commit a second time.
    const bool focused = shapeEditor_->hasFocus();
    shapeEditor_->hide();
    editedShape_.clear();
    if (focused) setFocus();
    const qelxl::Shape* shape = sheet_ ? sheet_->Shapes().Find(name) : nullptr;
    const std::string typed = text.toStdString();
    // The text as it was is no edit: nothing to undo.
    bool accepted = shape != nullptr;
    if (shape && shape->TextFrame.Text != typed) {
        accepted = Edit({EditScope::Kind::ShapeText, sheet_->Cells(1, 1), TypingCaption(text, name), name},
                        [&] { return user_.EditObjectText(name, typed); });
        if (accepted) emit WorkbookChanged();
    }
    viewport()->update();
    emit SelectionChanged();
    return accepted;
}

void SheetArea::CancelShapeEdit() {
    if (!EditingShape()) return;
    const bool focused = shapeEditor_->hasFocus();
    shapeEditor_->hide();
    editedShape_.clear();
    if (focused) setFocus();
    emit SelectionChanged();
}

} // namespace qelWorkbench::app
