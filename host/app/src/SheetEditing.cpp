// Editing a cell: the editor over it, what it shows of the cell, the entry
// through the user's path when it is committed, the editor's own keys, and
// pointing at cells with the arrow keys or the mouse while a formula is
// typed, also on the workbook's other sheets.
#include "qelWorkbench/app/SheetArea.h"

#include "LastResort.h"
#include "QtStrings.h"
#include "SheetDrag.h"
#include "SheetMoves.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/sheet/numfmt.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheetview/fonts.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace qelWorkbench::app {

namespace {

// Room in the cell's editor beyond its text: the line edit's margins and the caret.
constexpr int kEditorPadding = 12;

// Whether a reference may stand at `caret` of a formula's text: right after
// "=", an operator, "(" or "," (blanks between), outside a quoted text, and
// not glued to an operand after it.
bool ReferenceMayFollow(const QString& text, int caret) {
    if (!text.startsWith('=') || caret < 1 || caret > text.size()) return false;
    if (text.left(caret).count('"') % 2 != 0) return false;
    int before = caret - 1;
    while (before > 0 && text.at(before) == ' ')
        --before;
    int after = caret;
    while (after < text.size() && text.at(after) == ' ')
        ++after;
    return QStringLiteral("=+-*/^&<>(,").contains(text.at(before)) &&
           (after == text.size() || QStringLiteral("+-*/^&=<>),%").contains(text.at(after)));
}

// What the formula bar and the cell's editor show of a cell: its formula or
// constant as entered; a number under a date or time format as the
// spreadsheet writes a date and time, which types back as the same value.
std::string EntryText(const qelxl::Range& cell) {
    const qel::Variant v = cell.Value();
    if (!v.IsDouble() || v.AsDouble() < 0 || cell.HasFormula() == qel::Variant(true)) return cell.Formula();
    qelxl::Worksheet& ws = cell.Parent();
    const qelxl::DateParts parts =
        qelxl::DatePartsOf(ws.Objects().Formats.At(cell.Row(), cell.Column()).NumberFormat);
    if (!parts.date && !parts.time) return cell.Formula();
    const double x = v.AsDouble();
    const bool date1904 = ws.Parent().Date1904();
    // A time of day alone shows no date; a date shows its time when it has one.
    const bool withDate = parts.date || x >= 1, withTime = !parts.date || x != std::floor(x);
    const std::optional<std::string> date = qelxl::FormatTextValue(v, "m/d/yyyy", date1904);
    const std::optional<std::string> time = qelxl::FormatTextValue(v, "h:mm:ss AM/PM", date1904);
    // Beyond the calendar: the number itself.
    if ((withDate && !date) || (withTime && !time)) return cell.Formula();
    if (withDate && withTime) return *date + " " + *time;
    return withDate ? *date : *time;
}

} // namespace

bool SheetArea::Editing() const {
    return editor_->isVisible() || EditingShape();
}

QLineEdit* SheetArea::OpenEditor() const {
    return EditingShape() ? shapeEditor_ : editor_->isVisible() ? editor_ : nullptr;
}

QString SheetArea::CellContent() const {
    if (!sheet_ || sheet_ != &app_->ActiveSheet()) return {};
    try {
        return QString::fromStdString(EntryText(app_->ActiveCell()));
    } catch (const qel::Error&) {
        return {};
    }
}

void SheetArea::PlaceEditor() {
    if (EditingShape()) PlaceShapeEditor();
    if (!editor_->isVisible() || !sheet_) return;
    const auto [row, col] = ActiveCell();
    QRect cell = sheet_ == editSheet_ ? Layout().AreaRect(sheet_->Objects().Formats.MergeArea(row, col)) : QRect();
    // While its cell is scrolled away, or another sheet shows, the edit goes
    // on out of sight (in the formula bar).
    if (cell.isEmpty()) cell = QRect(-10000, -10000, 80, 20);
    // As wide as its cell, wider only as far as its text reaches: the cells
    // beside it stay in sight, also while an entry's message box is up.
    const int text = editor_->fontMetrics().horizontalAdvance(editor_->text()) + kEditorPadding;
    editor_->setGeometry(cell.adjusted(1, 1, std::max(0, text - cell.width()), -1));
}

void SheetArea::StartEdit(const QString& text, bool typed) {
    if (Refusing() || sheet_ != &app_->ActiveSheet() || app_->SelectedShape()) return;
    // A locked cell of a protected sheet refuses as the edit begins.
    if (!user_.BeginEdit(app_->ActiveCell())) return;
    // An entry begun ends the copy's frame and a pending cut, as a spreadsheet's does.
    EndCopyMark();
    const auto [row, col] = ActiveCell();
    EnsureVisible(row, col);
    typedEdit_ = typed;
    editSheet_ = sheet_;
    otherSheets_ = false;
    const QFont font = CellFont(row, col);
    // Qt's widgets cannot unwind: one whose showing ran out of memory would
    // stay half shown, taking no keys. The editor is shown on the memory kept
    // back, and a failure even so ends the program with its copies.
    const qel::Reserve::Use showing;
    WithinQt([&] {
        editor_->setText(text);
        editor_->setFont(font);
        editor_->show();
        PlaceEditor();
        editor_->setFocus();
        editor_->setCursorPosition(static_cast<int>(text.size()));
        emit EditTextChanged(text);
    });
}

QFont SheetArea::CellFont(long row, long column) const {
    return ScreenFont(sheet_->Objects().Formats.At(row, column).Font);
}

QFont SheetArea::ScreenFont(const qelxl::FontFormat& f) const {
    QFont font(qel::sheetview::ChooseFont(f.Name).family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.Size * Layout().Ppp()))));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    return font;
}

bool SheetArea::Edit(const EditScope& scope, const std::function<bool()>& action) {
    return userEdit ? userEdit(scope, action) : action();
}

void SheetArea::AsCommand(CommandRun run) {
    Trapped(Entry::Command, run);
}

qelxl::EntryResult SheetArea::TypeIntoActiveCell(const QString& text) {
    if (Refusing()) return qelxl::EntryResult::Refused;
    const qelxl::Range cell = app_->ActiveCell();
    qelxl::EntryResult result = qelxl::EntryResult::Refused;
    try {
        Edit({EditScope::Kind::Cells, cell, TypingCaption(text, cell.Address(false, false))}, [&] {
            result = user_.Type(cell, text.toStdString());
            return result == qelxl::EntryResult::Accepted;
        });
    } catch (const qel::Error& error) {
        // The entry failed partway (out of memory, say): it stays to be entered again.
        qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbExclamation, app_->Name());
        const qel::Reserve::Use showing;
        ShowChanges(app_->CalculateStep());
        return qelxl::EntryResult::Retry;
    }
    // The entry went in or was refused: showing it runs on the memory kept
    // back, or the editor would stay open over an entry already made (to be
    // entered again by the next command, Undo's too). Where even that memory
    // does not do, the window shows it a moment later.
    Trapped(Entry::Quiet, [&] {
        const qel::Reserve::Use showing;
        ShowChanges(user_.Changes());
        if (result == qelxl::EntryResult::Accepted) emit WorkbookChanged();
    });
    return result;
}

bool SheetArea::CommitEdit() {
    if (EditingShape()) return CommitShapeEdit();
    if (!editor_->isVisible()) return true;
    StopPointing();
    ShowEditedSheet();
    qelxl::EntryResult result = TypeIntoActiveCell(editor_->text());
    if (result == qelxl::EntryResult::Retry) {
        // The entry refused stands selected: what the person types replaces it.
        editor_->setFocus();
        editor_->selectAll();
        return false;
    }
    CloseEditor();
    return result == qelxl::EntryResult::Accepted;
}

void SheetArea::EnterTypingForTheEnd() {
    if (!editor_->isVisible() || !editSheet_ || editSheet_->Deleted()) return;
    const std::string text = editor_->text().toStdString();
    app_->SetDisplayAlerts(false);
    if (editSheet_ != sheet_) user_.ActivateSheet(*editSheet_);
    user_.Type(app_->ActiveCell(), text);
}

void SheetArea::CancelEdit() {
    CancelShapeEdit();
    if (!editor_->isVisible()) return;
    ShowEditedSheet();
    CloseEditor();
}

void SheetArea::CloseEditor() {
    otherSheets_ = false;
    if (!editor_->isVisible()) return;
    StopPointing();
    editor_->hide();
    setFocus();
    emit SelectionChanged();
}

void SheetArea::ShowEditedSheet() {
    if (!editSheet_ || editSheet_ == sheet_ || editSheet_->Deleted()) return;
    user_.ActivateSheet(*editSheet_);
    SetSheet(editSheet_);
}

bool SheetArea::ShowSheetWhilePointing(qelxl::Worksheet& ws) {
    if (!editor_->isVisible() || !editSheet_ || !editor_->text().startsWith('=') ||
        &ws.Parent() != &editSheet_->Parent())
        return false;
    if (&ws == sheet_) return true;
    // The reference pointed at (or the caret where one may stand) moves to the other sheet.
    const bool point = MayPoint();
    const int start = pointing_ ? pointing_->start : editor_->cursorPosition();
    const int length = pointing_ ? pointing_->length : 0;
    otherSheets_ = true;
    user_.ActivateSheet(ws);
    SetSheet(&ws);
    editor_->setFocus();
    if (point) {
        const auto [row, col] = ActiveCell();
        pointing_ = Pointing{row, col, start, length, row, col};
        PutPointed();
    }
    return true;
}

bool SheetArea::HandleEditorKey(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (PointKey(e)) return true;
    // Ctrl+Page Down and Ctrl+Page Up show the next sheet and keep a formula's entry open.
    if ((e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp) && (e->modifiers() & Qt::ControlModifier) &&
        editor_->text().startsWith('=')) {
        if (qelxl::Worksheet* next = NextShownSheet(e->key() == Qt::Key_PageDown ? 1 : -1))
            ShowSheetWhilePointing(*next);
        return true;
    }
    // Any other key but a modifier alone leaves the pointed reference as it stands.
    if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control && e->key() != Qt::Key_Alt &&
        e->key() != Qt::Key_Meta)
        StopPointing();
    switch (e->key()) {
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    case Qt::Key_F2:
        // F2 switches between entering (the arrows enter, or point in a
        // formula) and editing (they move the caret in the text).
        typedEdit_ = !typedEdit_;
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Alt+Enter starts a new line in the cell; the entry goes on.
        if (e->modifiers() & Qt::AltModifier) {
            editor_->insert(QStringLiteral("\n"));
            emit EditTextChanged(editor_->text());
            return true;
        }
        if (CommitEdit()) EnterMove(shift ? -1 : 1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (CommitEdit()) TabMove(e->key() == Qt::Key_Backtab || shift ? -1 : 1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In a formula the arrows never end the entry: where they point at
        // nothing they move the caret, and from then on edit the text as
        // after F2.
        if (editor_->text().startsWith('=')) {
            typedEdit_ = false;
            return false;
        }
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // An edit opened by typing is committed and the move made; in one
        // opened with F2 the arrows move the caret.
        if (!typedEdit_) return false;
        if (CommitEdit()) HandleNavigationKey(e);
        return true;
    default:
        return false;
    }
}

bool SheetArea::PointKey(QKeyEvent* e) {
    if (!typedEdit_ || !editor_->isVisible() || !sheet_ ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Shift stretches a range from the cell pointed at, as it extends a selection.
    const bool stretch = e->modifiers() & Qt::ShiftModifier;
    long dRow = 0, dCol = 0;
    switch (e->key()) {
    case Qt::Key_Up: dRow = -1; break;
    case Qt::Key_Down: dRow = 1; break;
    case Qt::Key_Left: dCol = -1; break;
    case Qt::Key_Right: dCol = 1; break;
    case Qt::Key_PageUp: dRow = -PageRows(); break;
    case Qt::Key_PageDown: dRow = PageRows(); break;
    default: return false;
    }
    if (!pointing_) {
        // Pointing starts from the active cell, at the caret.
        if (!MayPoint()) return false;
        const auto [row, col] = ActiveCell();
        pointing_ = Pointing{row, col, editor_->cursorPosition(), 0, row, col};
    }
    Pointing& p = *pointing_;
    // As the selection moves: a merged cell is left from its far edge, and
    // one reached is named by its first cell, which holds what it shows.
    const qelxl::Area from = sheet_->Objects().Formats.MergeArea(p.row, p.col);
    p.row = StepLines(*sheet_, dRow > 0 ? from.row2 : p.row, dRow, true);
    p.col = StepLines(*sheet_, dCol > 0 ? from.col2 : p.col, dCol, false);
    const qelxl::Area to = sheet_->Objects().Formats.MergeArea(p.row, p.col);
    p.row = to.row1;
    p.col = to.col1;
    if (!stretch) {
        p.anchorRow = p.row;
        p.anchorCol = p.col;
    }
    PutPointed();
    return true;
}

bool SheetArea::MayPoint() const {
    return pointing_ ||
           (!editor_->hasSelectedText() && ReferenceMayFollow(editor_->text(), editor_->cursorPosition()));
}

void SheetArea::PutPointed() {
    Pointing& p = *pointing_;
    const qelxl::Area pointed = p.Pointed();
    std::string address = sheet_->Cells(pointed.row1, pointed.col1).Address(false, false);
    if (pointed.Rows() > 1 || pointed.Columns() > 1)
        address += ":" + sheet_->Cells(pointed.row2, pointed.col2).Address(false, false);
    // A cell of another sheet than the formula's carries the sheet's name.
    if (sheet_ != editSheet_) address = qelxl::QuotedSheetName(sheet_->GetName()) + "!" + address;
    const QString reference = QString::fromStdString(address);
    QString text = editor_->text();
    text.replace(p.start, p.length, reference);
    p.length = static_cast<int>(reference.size());
    editor_->setText(text);
    editor_->setCursorPosition(p.start + p.length);
    emit EditTextChanged(text);
    EnsureVisible(p.row, p.col);
    viewport()->update();
}

bool SheetArea::PointByMouse(long row, long column) {
    if (!editor_->isVisible() || !sheet_ || !editor_->text().startsWith('=') || !MayPoint()) return false;
    // A merged cell is named by its first cell, wherever it was clicked.
    const qelxl::Area merged = sheet_->Objects().Formats.MergeArea(row, column);
    row = merged.row1;
    column = merged.col1;
    if (!pointing_) pointing_ = Pointing{row, column, editor_->cursorPosition(), 0, row, column};
    Pointing& p = *pointing_;
    p.row = p.anchorRow = row;
    p.col = p.anchorCol = column;
    PutPointed();
    drag_ = std::make_unique<Drag>();
    drag_->kind = Drag::Point;
    editor_->setFocus();
    return true;
}

void SheetArea::PointDragTo(long row, long column) {
    if (!pointing_) return;
    pointing_->row = row;
    pointing_->col = column;
    PutPointed();
}

void SheetArea::StopPointing() {
    if (!pointing_) return;
    pointing_.reset();
    viewport()->update();
}

std::optional<qelxl::Area> SheetArea::PointedArea() const {
    if (!pointing_) return std::nullopt;
    return pointing_->Pointed();
}

bool SheetArea::eventFilter(QObject* watched, QEvent* event) {
    // A key the editors take is a command of its own (Enter enters); one that
    // fails is taken all the same.
    if ((watched == editor_ || watched == shapeEditor_) && event->type() == QEvent::KeyPress) {
        bool taken = true;
        AsCommand([&] {
            auto* key = static_cast<QKeyEvent*>(event);
            taken = watched == editor_ ? HandleEditorKey(key) : HandleShapeEditorKey(key);
        });
        return taken;
    }
    // A click in the editor places the caret elsewhere: the pointed reference stands.
    if (watched == editor_ && event->type() == QEvent::MouseButtonPress)
        Trapped(Entry::Quiet, [this] { StopPointing(); });
    // A click elsewhere in the window commits the shape's text, as one in the sheet does.
    if (watched == shapeEditor_ && event->type() == QEvent::FocusOut && EditingShape()) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) AsCommand([this] { CommitShapeEdit(); });
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace qelWorkbench::app
