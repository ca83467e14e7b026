// What the user does in the sheet area: selecting with the mouse and the
// keys, editing cells, clicking and right-clicking shapes, the list button,
// resizing rows and columns at their heading borders. All of it goes through
// the user's entry path.
#include "qelWorkbench/app/SheetArea.h"

#include "QtStrings.h"
#include "SheetDrag.h"
#include "qelWorkbench/app/CellSearch.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qelWorkbench/Addin.h"

#include "qel/sheet/numfmt.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheetview/fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace qelWorkbench::app {

namespace {

// How near a heading border the pointer must be to drag it, in pixels.
constexpr int kBorderGrip = 3;
// Room in the cell's editor beyond its text: the line edit's margins and the caret.
constexpr int kEditorPadding = 12;

// The corners may come in any order. Span(5, 3, 2, 7) gives rows 2 to 5 and columns 3 to 7, so a
// selection may grow up or left of its anchor.
qelxl::Area Span(long r1, long c1, long r2, long c2) {
    return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

// `by` shown lines on from line `at`: hidden lines are stepped over, as the
// user never lands on them; the sheet's edge stops the step.
long StepLines(qelxl::Worksheet& ws, long at, long by, bool rows) {
    const long last = rows ? qelxl::kMaxRows : qelxl::kMaxColumns;
    const long sign = by < 0 ? -1 : 1;
    // Each pass lands on one shown line. From row 4 with `by` 2 and rows 5 and 6 hidden, the first
    // pass lands on 7 and the second on 8. With `by` 0 no pass runs and `at` comes back unchanged.
    for (long n = std::labs(by); n > 0; --n) {
        long next = at + sign;
        while (next >= 1 && next <= last &&
               (rows ? qelxl::RowsHeight(ws, next, next) : qelxl::ColumnsWidth(ws, next, next)) <= 0)
            next += sign;
        // No shown line is left before the edge, so `at` keeps the last one reached instead of
        // ending on a hidden line.
        if (next < 1 || next > last) break;
        at = next;
    }
    return at;
}

// Whether a reference may stand at `caret` of a formula's text: right after
// "=", an operator, "(" or "," (blanks between), outside a quoted text, and
// not glued to an operand after it.
bool ReferenceMayFollow(const QString& text, int caret) {
    // The caret counts the gaps between characters, and 0 is the gap before "=". Asking for at
    // least 1 also keeps `before` below from going negative.
    if (!text.startsWith('=') || caret < 1 || caret > text.size()) return false;
    // An odd number of quotes to the left means the caret is inside a quoted text. A doubled quote
    // within such a text adds two and leaves the parity right.
    if (text.left(caret).count('"') % 2 != 0) return false;
    int before = caret - 1;
    while (before > 0 && text.at(before) == ' ')
        --before;
    int after = caret;
    while (after < text.size() && text.at(after) == ' ')
        ++after;
    // In "=A1+" at caret 4 the character before is "+" and nothing follows, so a reference fits.
    // In "=A1" at caret 3 it is "1", so none does. ")" and "%" are in the second set alone, since
    // they can follow an operand but leave no place for one after them.
    return QStringLiteral("=+-*/^&<>(,").contains(text.at(before)) &&
           (after == text.size() || QStringLiteral("+-*/^&=<>),%").contains(text.at(after)));
}

// What the formula bar and the cell's editor show of a cell: its formula or
// constant as entered; a number under a date or time format as the
// spreadsheet writes a date and time, which types back as the same value.
std::string EntryText(const qelxl::Range& cell) {
    const qel::Variant v = cell.Value();
    // Texts, negative numbers and formulas leave here as entered. Only a constant number of zero
    // or more can be shown as a date or time.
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
    // Under a date format 1.5 has a fraction and gives the date, a blank and "12:00:00 PM", while
    // a whole number gives the date alone. Under a format with a time alone 0.25 gives "6:00:00
    // AM", and from 1 on the date is written too, or the days would be lost on typing it back.
    if (withDate && withTime) return *date + " " + *time;
    return withDate ? *date : *time;
}

} // namespace

// ---------------------------------------------------------------- selection

void SheetArea::SelectCells(const std::vector<qelxl::Area>& areas, long activeRow, long activeCol) {
    // The first area is read below without another check, so an empty list has to end here.
    if (!sheet_ || areas.empty()) return;
    // The old selection and the new one repaint; a selected shape's frame is anywhere.
    const bool shape = app_->SelectedShape() != nullptr;
    // Taken before the selection changes, because afterwards the old cells to repaint could no
    // longer be found.
    QRegion changed = SelectionRegion();
    // A selection made by anything but TabMove ends the run of Tabs, so a later Enter goes
    // straight down and not back to the run's first column.
    if (!tabbing_) tabRunColumn_.reset();
    user_.Select(qelxl::Range(*sheet_, areas));
    // The active cell may lie anywhere in the selection.
    if (activeRow != areas.front().row1 || activeCol != areas.front().col1)
        sheet_->Cells(activeRow, activeCol).Activate();
    seenActive_ = {activeRow, activeCol};
    // Scrolling comes before the new selection's region is computed below, as that region depends
    // on what is in view.
    Reveal(areas.front(), activeRow, activeCol);
    if (shape || app_->SelectedShape())
        viewport()->update();
    else
        viewport()->update(changed + SelectionRegion());
    emit SelectionChanged();
}

// An open entry is committed first. If that fails or the entry is refused, the selection stays
// where it is. SelectRange repeats the checks, but by then no editor is open.
void SheetArea::SelectAddress(const std::string& address) {
    if (Refusing()) return;
    if (Editing() && !CommitEdit()) return;
    SelectRange(sheet_->Range(address));
}

// A range of another sheet is turned away, because SelectCells takes bare areas and would select
// the same addresses on the sheet shown here.
void SheetArea::SelectRange(const qelxl::Range& range) {
    if (Refusing() || range.IsNothing() || &range.Parent() != sheet_) return;
    if (Editing() && !CommitEdit()) return;
    SelectCells(range.AreaList(), range.Row(), range.Column());
}

void SheetArea::JumpToEdge(int dRow, int dCol, bool extend) {
    if (!sheet_) return;
    auto [row, col] = ActiveCell();
    std::vector<qelxl::Area> sel = Selection();
    if (extend && !sel.empty()) {
        // The far corner jumps; the active cell stays.
        const qelxl::Area& a = sel.front();
        // The far corner is the one opposite the active cell. With B2:D9 selected and B2 active it
        // is D9; with D9 active it is B2.
        const long farRow = a.row1 == row ? a.row2 : a.row1, farCol = a.col1 == col ? a.col2 : a.col1;
        auto [r, c] = DataEdge(*sheet_, farRow, farCol, dRow, dCol);
        const qelxl::Area span = Span(row, col, r, c);
        SelectCells({span}, row, col);
        // SelectCells has just brought the active cell into view. This second call, made last,
        // lets the corner that moved win when both do not fit.
        Reveal(span, r, c);
        return;
    }
    auto [r, c] = DataEdge(*sheet_, row, col, dRow, dCol);
    SelectCells({{r, c, r, c}}, r, c);
}

// Tab moves one cell and remembers the column where the run of Tabs began. Tabbing from B3 to C3
// and D3 keeps column 2, so Enter then goes to B4.
void SheetArea::TabMove(long dColumns) {
    const long start = tabRunColumn_.value_or(ActiveCell().second);
    // While this is set, SelectCells leaves the run's column alone. Without it each Tab would end
    // its own run.
    tabbing_ = true;
    MoveActive(0, dColumns);
    tabbing_ = false;
    tabRunColumn_ = start;
}

void SheetArea::EnterMove(long dRows) {
    // Copied first, since the selection made below clears the member. With no run of Tabs, or on
    // the way up, Enter is a plain move.
    const std::optional<long> column = tabRunColumn_;
    if (!column || dRows < 0) {
        MoveActive(dRows, 0);
        return;
    }
    // The next row shown, as Enter steps over hidden rows.
    long row = ActiveCell().first + 1;
    while (row < qelxl::kMaxRows && qelxl::RowsHeight(*sheet_, row, row) <= 0)
        ++row;
    // On the last row the step above gives one row too many; this brings it back onto the sheet.
    row = std::min(row, qelxl::kMaxRows);
    // This selection is made outside TabMove, so it also ends the run: the next Tab starts a new
    // one from this column.
    SelectCells({{row, *column, row, *column}}, row, *column);
}

// For whole columns the row passed is the one the view already starts at, so choosing a column
// heading does not scroll the sheet up to row 1. Whole rows do the same for the columns.
void SheetArea::Reveal(const qelxl::Area& selected, long row, long column) {
    EnsureVisible(selected.WholeColumns() ? scrollRow_ : row, selected.WholeRows() ? scrollCol_ : column);
}

void SheetArea::EnsureVisible(long row, long column) {
    SheetLayout layout = Layout();
    const ViewState v = View();
    const QRect scrolled = layout.Panes().empty() ? QRect() : layout.Panes().back().rect;
    // The first line the scrolled pane must start at for `line` to show whole.
    auto first = [&](long line, long frozen, long now, std::optional<LineSpan> span, int end, int start, bool rows) {
        // A frozen line is in view wherever the rest is scrolled to, so the scroll position stays.
        if (line <= frozen) return now;
        // A line above or left of the view becomes its first line.
        if (line < now) return line;
        // The line already ends inside the viewport. One that is partly cut off, or not in view,
        // goes on to the sum below.
        if (span && span->end <= end) return now;
        const double room = (end - start) / layout.Ppp();
        auto size = [&](long l) { return rows ? qelxl::RowsHeight(*sheet_, l, l) : qelxl::ColumnsWidth(*sheet_, l, l); };
        // Works back from the wanted line, adding earlier lines while they fit, so that it ends up
        // last in view and whole. With room for 100 points and rows of 15, six rows fit and row 40
        // gives a start at row 35. A line larger than the room becomes the first one itself.
        long at = line;
        double used = size(at);
        while (at > frozen + 1 && used + size(at - 1) <= room)
            used += size(--at);
        return at;
    };
    long newRow = first(row, v.frozenRows, scrollRow_, layout.RowSpan(row), layout.Viewport().height(), scrolled.top(), true);
    long newCol = first(column, v.frozenCols, scrollCol_, layout.ColumnSpan(column), layout.Viewport().width(),
                        scrolled.left(), false);
    // Both directions scroll in one call, and none is made when the cell is already in view.
    if (newRow != scrollRow_ || newCol != scrollCol_) ScrollTo(newRow, newCol);
}

void SheetArea::MoveActive(long rows, long columns, bool extend) {
    if (!sheet_) return;
    auto [row, col] = ActiveCell();
    std::vector<qelxl::Area> sel = Selection();
    if (extend && !sel.empty()) {
        // The far corner moves; the active cell stays.
        const qelxl::Area& a = sel.front();
        // As in JumpToEdge, the corner opposite the active cell is what moves. From B2:B4 with B2
        // active, Shift+Down steps from row 4 to row 5.
        long farRow = a.row1 == row ? a.row2 : a.row1, farCol = a.col1 == col ? a.col2 : a.col1;
        farRow = StepLines(*sheet_, farRow, rows, true);
        farCol = StepLines(*sheet_, farCol, columns, false);
        const qelxl::Area span = Span(row, col, farRow, farCol);
        SelectCells({span}, row, col);
        Reveal(span, farRow, farCol);
        return;
    }
    // A step of 0 leaves its direction unchanged, so one call serves rows and columns alike.
    long r = StepLines(*sheet_, row, rows, true), c = StepLines(*sheet_, col, columns, false);
    SelectCells({{r, c, r, c}}, r, c);
}

// ---------------------------------------------------------------- editing

bool SheetArea::Editing() const {
    // The editors' own visibility is the state of the edit; no separate flag has to be kept in
    // step with it.
    return editor_->isVisible() || EditingShape();
}

// Null exactly when Editing() is false. keyPressEvent relies on this and sends the key on without
// checking the pointer.
QLineEdit* SheetArea::OpenEditor() const {
    return EditingShape() ? shapeEditor_ : editor_->isVisible() ? editor_ : nullptr;
}

// Empty when the sheet shown here is not the active one, since the active cell would then belong
// to another sheet. A cell that cannot be read shows as empty too, instead of passing the error
// on.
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
    QRect cell = Layout().AreaRect(sheet_->Objects().Formats.MergeArea(row, col));
    // While its cell is scrolled away the edit goes on out of sight.
    if (cell.isEmpty()) cell = QRect(-10000, -10000, 80, 20);
    // As wide as its cell, wider only as far as its text reaches: the cells
    // beside it stay in sight, also while an entry's message box is up.
    const int text = editor_->fontMetrics().horizontalAdvance(editor_->text()) + kEditorPadding;
    // One pixel is left free at the left, top and bottom for the cell's border. In a cell 64
    // pixels wide, a text needing 102 with its padding moves the right edge out by 38; a shorter
    // text leaves it in place.
    editor_->setGeometry(cell.adjusted(1, 1, std::max(0, text - cell.width()), -1));
}

// Opens the editor over the active cell. `text` is what it starts with: the character just typed,
// which replaces the content, or the whole content for F2 and a double click. Nothing is written
// to the cell until CommitEdit.
void SheetArea::StartEdit(const QString& text, bool typed) {
    if (Refusing() || sheet_ != &app_->ActiveSheet() || app_->SelectedShape()) return;
    // A locked cell of a protected sheet refuses as the edit begins.
    if (!user_.BeginEdit(app_->ActiveCell())) return;
    const auto [row, col] = ActiveCell();
    // Scrolls before the editor is placed, or PlaceEditor could find the cell out of view and put
    // the editor out of sight.
    EnsureVisible(row, col);
    // Decides what the arrow keys do in this edit: after typing they enter and move on, or point
    // in a formula; after F2 they move the caret.
    typedEdit_ = typed;
    editor_->setText(text);
    editor_->setFont(CellFont(row, col));
    // The editor has to be visible before PlaceEditor runs, which returns at once for a hidden
    // one.
    editor_->show();
    PlaceEditor();
    editor_->setFocus();
    editor_->setCursorPosition(static_cast<int>(text.size()));
    emit EditTextChanged(text);
}

QFont SheetArea::CellFont(long row, long column) const {
    return ScreenFont(sheet_->Objects().Formats.At(row, column).Font);
}

QFont SheetArea::ScreenFont(const qelxl::FontFormat& f) const {
    QFont font(qel::sheetview::ChooseFont(f.Name).family);
    // The size is in points and Ppp is pixels per point: 11 points at 1.5 give 16.5 and round to
    // 17. Qt needs a pixel size above zero, hence the lower bound at small zooms.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.Size * Layout().Ppp()))));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    return font;
}

// Changes made by the person in this area pass through here, so that the owner can wrap them, for
// instance for Undo. Without a `userEdit` set the action runs bare. The result tells whether the
// change was made.
bool SheetArea::Edit(const EditScope& scope, const std::function<bool()>& action) {
    return userEdit ? userEdit(scope, action) : action();
}

qelxl::EntryResult SheetArea::TypeIntoActiveCell(const QString& text) {
    if (Refusing()) return qelxl::EntryResult::Refused;
    const qelxl::Range cell = app_->ActiveCell();
    // Starts as refused, so the answer is right even if the wrapper never runs the action. The
    // action can only report yes or no, and the full result is kept here for CommitEdit, which
    // must tell Retry from Refused.
    qelxl::EntryResult result = qelxl::EntryResult::Refused;
    Edit({EditScope::Kind::Cells, cell, TypingCaption(text, cell.Address(false, false))}, [&] {
        result = user_.Type(cell, text.toStdString());
        return result == qelxl::EntryResult::Accepted;
    });
    // Shown whatever the result was, while the signal below is sent for an accepted entry alone.
    ShowChanges(user_.Changes());
    if (result == qelxl::EntryResult::Accepted) emit WorkbookChanged();
    return result;
}

// True when nothing is open, so callers need not ask first. False has two meanings: after Retry
// the editor is still open, after a refusal it is closed and the cell unchanged. In both cases
// callers do not move on.
bool SheetArea::CommitEdit() {
    if (EditingShape()) return CommitShapeEdit();
    if (!editor_->isVisible()) return true;
    StopPointing();
    qelxl::EntryResult result = TypeIntoActiveCell(editor_->text());
    if (result == qelxl::EntryResult::Retry) {
        // The entry refused stands selected: what the person types replaces it.
        editor_->setFocus();
        editor_->selectAll();
        return false;
    }
    editor_->hide();
    // The keys go back to the sheet area, or the arrows would be sent to a hidden editor.
    setFocus();
    emit SelectionChanged();
    return result == qelxl::EntryResult::Accepted;
}

// Closes whichever editor is open and drops its text without touching the cell. Calling it with
// none open does nothing.
void SheetArea::CancelEdit() {
    CancelShapeEdit();
    if (!editor_->isVisible()) return;
    StopPointing();
    editor_->hide();
    setFocus();
    emit SelectionChanged();
}

// True means the key is used up and the line edit does not get it; false lets the line edit treat
// it as ordinary text editing.
bool SheetArea::HandleEditorKey(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Asked before StopPointing below, or each arrow would end the pointing it is meant to
    // continue.
    if (PointKey(e)) return true;
    // Any other key but a modifier alone leaves the pointed reference as it stands.
    if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control && e->key() != Qt::Key_Alt &&
        e->key() != Qt::Key_Meta)
        StopPointing();
    switch (e->key()) {
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The move waits for an accepted entry. After a Retry the editor is still open over this
        // cell, so the active cell must not change under it.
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
            // From here on PointKey turns every key down for this edit, so one arrow that moved
            // the caret is not followed by one that inserts a reference.
            typedEdit_ = false;
            return false;
        }
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // An edit opened by typing is committed and the move made; in one
        // opened with F2 the arrows move the caret.
        if (!typedEdit_) return false;
        // The same key event is handed on, so Shift and Page Up or Page Down keep their meaning
        // for the move.
        if (CommitEdit()) HandleNavigationKey(e);
        return true;
    default:
        return false;
    }
}

// Puts the reference to a cell into the formula while the arrows move over the sheet. It is true
// when the key pointed at something; false sends HandleEditorKey on to its other uses of the key.
// The active cell stays on the cell being edited throughout.
bool SheetArea::PointKey(QKeyEvent* e) {
    if (!typedEdit_ || !editor_->isVisible() || !sheet_ ||
        (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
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
    QString text = editor_->text();
    if (!pointing_) {
        // Pointing starts from the active cell, at the caret.
        const int caret = editor_->cursorPosition();
        if (editor_->hasSelectedText() || !ReferenceMayFollow(text, caret)) return false;
        const auto [row, col] = ActiveCell();
        // The length 0 makes the first replacement below a plain insertion at the caret.
        pointing_ = Pointing{row, col, caret, 0};
    }
    Pointing& p = *pointing_;
    // Steps from the cell pointed at last, not from the active cell, so repeated arrows travel on.
    p.row = StepLines(*sheet_, p.row, dRow, true);
    p.col = StepLines(*sheet_, p.col, dCol, false);
    const QString reference = QString::fromStdString(sheet_->Cells(p.row, p.col).Address(false, false));
    // Swaps the last reference for the new one. With B2 active and "=" typed, Down gives "=B3"
    // with start 1 and length 2, and a second Down replaces those two characters to give "=B4".
    // The length is stored again each time because B9 and B10 differ in it.
    text.replace(p.start, p.length, reference);
    p.length = static_cast<int>(reference.size());
    editor_->setText(text);
    // setText leaves the caret at the end of the text, but more of the formula may follow the
    // reference, so the caret is put right behind it.
    editor_->setCursorPosition(p.start + p.length);
    emit EditTextChanged(text);
    EnsureVisible(p.row, p.col);
    viewport()->update();
    return true;
}

// The reference stays in the text; just the memory of where it stands is dropped. The next arrow
// can point again if the caret is where a reference may stand.
void SheetArea::StopPointing() {
    if (!pointing_) return;
    pointing_.reset();
    viewport()->update();
}

std::optional<std::pair<long, long>> SheetArea::PointedCell() const {
    if (!pointing_) return std::nullopt;
    return std::make_pair(pointing_->row, pointing_->col);
}

bool SheetArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress)
        return HandleEditorKey(static_cast<QKeyEvent*>(event));
    // A click in the editor places the caret elsewhere: the pointed reference stands.
    if (watched == editor_ && event->type() == QEvent::MouseButtonPress) StopPointing();
    if (watched == shapeEditor_ && event->type() == QEvent::KeyPress)
        return HandleShapeEditorKey(static_cast<QKeyEvent*>(event));
    // A click elsewhere in the window commits the shape's text, as one in the sheet does.
    if (watched == shapeEditor_ && event->type() == QEvent::FocusOut && EditingShape()) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // A popup, such as the editor's own context menu, or a switch to another window takes the
        // focus for a while, and the text stays open to go on with.
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) CommitShapeEdit();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------- keys

bool SheetArea::event(QEvent* e) {
    // Tab moves between cells, not out of the sheet area.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // QWidget's own event handling would use Tab to move the focus before keyPressEvent
            // saw it, so the key is handed over here.
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// One row less than is shown, so that a row of the old page stays in view as a guide: 30 rows give
// a step of 29. At least 1, or Page Down would stand still in a very low window.
long SheetArea::PageRows() const {
    return std::max<long>(1, static_cast<long>(Layout().Rows().size()) - 1);
}

// Also called by HandleEditorKey once an entry is committed. False means the key moves nothing and
// the caller may use it otherwise.
bool SheetArea::HandleNavigationKey(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Home and End move the active cell there; with Shift the selection reaches there from it.
    auto moveTo = [&](long row, long col) {
        if (!shift) {
            SelectCells({{row, col, row, col}}, row, col);
            return;
        }
        const auto [activeRow, activeCol] = ActiveCell();
        SelectCells({Span(activeRow, activeCol, row, col)}, activeRow, activeCol);
        // SelectCells showed the active cell, which stays; this shows the end the selection was
        // stretched to.
        EnsureVisible(row, col);
    };
    // Ctrl with a key not listed here, such as Home or Enter, goes on to the second switch.
    if (ctrl && sheet_) {
        switch (e->key()) {
        case Qt::Key_Up: JumpToEdge(-1, 0, shift); return true;
        case Qt::Key_Down: JumpToEdge(1, 0, shift); return true;
        case Qt::Key_Left: JumpToEdge(0, -1, shift); return true;
        case Qt::Key_Right: JumpToEdge(0, 1, shift); return true;
        case Qt::Key_End: {
            auto [row, col] = LastUsedCell(*sheet_);
            moveTo(row, col);
            return true;
        }
        case Qt::Key_PageDown: StepSheet(1); return true;
        case Qt::Key_PageUp: StepSheet(-1); return true;
        default: break;
        }
    }
    switch (e->key()) {
    case Qt::Key_Up: MoveActive(-1, 0, shift); return true;
    case Qt::Key_Down: MoveActive(1, 0, shift); return true;
    case Qt::Key_Left: MoveActive(0, -1, shift); return true;
    case Qt::Key_Right: MoveActive(0, 1, shift); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: EnterMove(shift ? -1 : 1); return true;
    case Qt::Key_Tab: TabMove(shift ? -1 : 1); return true;
    // Qt reports Shift+Tab as Backtab, so this one goes left without looking at Shift.
    case Qt::Key_Backtab: TabMove(-1); return true;
    case Qt::Key_PageDown: MoveActive(PageRows(), 0, shift); return true;
    case Qt::Key_PageUp: MoveActive(-PageRows(), 0, shift); return true;
    case Qt::Key_Home:
        if (ctrl) {
            // The first cell of the scrolled pane: frozen lines stay put.
            const ViewState v = View();
            // With two frozen rows and one frozen column this is B3.
            moveTo(v.frozenRows + 1, v.frozenCols + 1);
        } else {
            moveTo(ActiveCell().first, 1);
        }
        return true;
    default:
        return false;
    }
}

void SheetArea::keyPressEvent(QKeyEvent* e) {
    if (Refusing()) return;
    // A key sent to the area while its editor is open belongs to the editor:
    // it goes there once (its filter first), and the editor keeps it.
    if (Editing()) {
        QApplication::sendEvent(OpenEditor(), e);
        return;
    }
    // Alt+Down opens the list of a cell that has one.
    if (e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier) && !ListEntries().empty()) {
        ShowList();
        return;
    }
    // Movement comes first; what is left is a command key or, at the end, text that starts an
    // entry.
    if (HandleNavigationKey(e)) return;
    switch (e->key()) {
    case Qt::Key_F2:
        if (TextShape())
            StartShapeEdit(QString::fromStdString(TextShape()->TextFrame.Text), false);
        else
            StartEdit(CellContent(), false);
        return;
    case Qt::Key_Menu:
        MenuKey();
        return;
    case Qt::Key_F10:
        if (e->modifiers() & Qt::ShiftModifier) {
            MenuKey();
            return;
        }
        break;
    case Qt::Key_Delete:
        // Delete with a shape selected is taken and does nothing, so the cells behind the shape's
        // selection are not cleared.
        if (app_->SelectedShape()) return;
        // The whole selection, with all its areas, is cleared as one edit and so is one step for
        // whoever wraps it.
        if (const qelxl::Range cells(*sheet_, Selection());
            Edit({EditScope::Kind::Cells, cells, "Clear"},
                 [&] { return user_.Clear(cells) == qelxl::EntryResult::Accepted; })) {
            ShowChanges(user_.Changes());
            emit WorkbookChanged();
        }
        emit SelectionChanged();
        return;
    case Qt::Key_F9:
        if (runCommand) runCommand("Tavrin.Calculate");
        return;
    case Qt::Key_Space: {
        // Exactly one of the two must be held: Shift takes whole rows, Ctrl whole columns. A plain
        // space goes on and starts an entry like any other character.
        const Qt::KeyboardModifiers held = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (held == Qt::ShiftModifier || held == Qt::ControlModifier) {
            SelectWholeLines(held == Qt::ShiftModifier);
            return;
        }
        break;
    }
    default:
        break;
    }
    const QString text = e->text();
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Keys such as Backspace carry a control character as their text, and isPrint keeps them from
    // starting an entry. With Ctrl, Alt or Meta held the key is a command and not text.
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        TextShape() ? StartShapeEdit(text, true) : StartEdit(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void SheetArea::SelectWholeLines(bool rows) {
    if (!sheet_ || app_->SelectedShape()) return;
    std::vector<qelxl::Area> lines = Selection();
    // Each area is stretched by itself: B2:C4 becomes rows 2 to 4, or columns B and C. The active
    // cell stays where it was.
    for (qelxl::Area& a : lines)
        a = rows ? qelxl::Area{a.row1, 1, a.row2, qelxl::kMaxColumns} : qelxl::Area{1, a.col1, qelxl::kMaxRows, a.col2};
    const auto [row, col] = ActiveCell();
    SelectCells(lines, row, col);
}

void SheetArea::StepSheet(int by) {
    if (!sheet_) return;
    qelxl::Workbook& book = sheet_->Parent();
    const long count = book.Worksheets().Count();
    // Hidden sheets are passed over; the first and the last sheet stop the step.
    for (long i = sheet_->Index() + by; i >= 1 && i <= count; i += by) {
        qelxl::Worksheet& ws = book.Worksheets().Item(i);
        if (ws.Visible() == qelxl::xlSheetVisible) {
            user_.ActivateSheet(ws);
            return;
        }
    }
}

// ---------------------------------------------------------------- mouse

void SheetArea::PressInHeadings(QMouseEvent* e, const SheetLayout& layout) {
    const QPoint at = e->position().toPoint();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // With Shift the selection reaches from the active cell's line to the one clicked.
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const auto [activeRow, activeCol] = ActiveCell();
    // Ctrl adds the clicked heading to what is selected; without it the list starts empty and the
    // heading replaces the selection.
    std::vector<qelxl::Area> kept = ctrl ? Selection() : std::vector<qelxl::Area>{};
    if (at.y() < layout.HeadingHeight() && at.x() < layout.HeadingWidth()) {
        SelectCells({{1, 1, qelxl::kMaxRows, qelxl::kMaxColumns}}, 1, 1);
        return;
    }
    if (at.y() < layout.HeadingHeight()) {
        // The borders are tried before the column itself, since a point within the grip also lies
        // in a column and would otherwise select it.
        for (const LineSpan& c : layout.Columns())
            if (std::abs(at.x() - c.end) <= kBorderGrip) {
                // The column's first pixel is remembered, and on release its width is measured
                // from there to the pointer.
                drag_ = std::make_unique<Drag>(Drag{Drag::ResizeColumn, c.index, c.start, 1, 1, {}});
                return;
            }
        if (std::optional<long> col = layout.ColumnAt(at.x())) {
            if (shift) {
                SelectCells({Span(1, activeCol, qelxl::kMaxRows, *col)}, activeRow, activeCol);
                return;
            }
            // Added at the end of the list, so with Ctrl the first area is an older one.
            // SelectCells then activates the new column's first cell separately.
            kept.push_back({1, *col, qelxl::kMaxRows, *col});
            SelectCells(kept, 1, *col);
        }
        return;
    }
    for (const LineSpan& r : layout.Rows())
        if (std::abs(at.y() - r.end) <= kBorderGrip) {
            drag_ = std::make_unique<Drag>(Drag{Drag::ResizeRow, r.index, r.start, 1, 1, {}});
            return;
        }
    if (std::optional<long> row = layout.RowAt(at.y())) {
        if (shift) {
            SelectCells({Span(activeRow, 1, *row, qelxl::kMaxColumns)}, activeRow, activeCol);
            return;
        }
        kept.push_back({*row, 1, *row, qelxl::kMaxColumns});
        SelectCells(kept, *row, 1);
    }
}

void SheetArea::RightClickHeading(QMouseEvent* e, const SheetLayout& layout) {
    const QPoint at = e->position().toPoint();
    std::optional<long> row = at.y() >= layout.HeadingHeight() ? layout.RowAt(at.y()) : std::nullopt;
    std::optional<long> col = at.x() >= layout.HeadingWidth() ? layout.ColumnAt(at.x()) : std::nullopt;
    if (row.has_value() == col.has_value()) return; // the corner
    // A heading outside the selected lines is selected first.
    const std::vector<qelxl::Area> selected = Selection();
    // Only areas of whole lines count: a row heading beside selected cells B2:C4 is outside. A
    // click on one of several selected rows keeps them all for the menu's command.
    const bool inside = std::any_of(selected.begin(), selected.end(), [&](const qelxl::Area& a) {
        return row ? a.col1 == 1 && a.col2 == qelxl::kMaxColumns && a.row1 <= *row && *row <= a.row2
                   : a.row1 == 1 && a.row2 == qelxl::kMaxRows && a.col1 <= *col && *col <= a.col2;
    });
    if (!inside)
        row ? SelectCells({{*row, 1, *row, qelxl::kMaxColumns}}, *row, 1)
            : SelectCells({{1, *col, qelxl::kMaxRows, *col}}, 1, *col);
    viewport()->update();
    emit SelectionChanged();
    if (showMenu) showMenu(row ? ContextMenu::Row : ContextMenu::Column, e->globalPosition().toPoint());
}

void SheetArea::MenuKey() {
    if (!sheet_) return;
    // The key is a right-click on what is selected: the same event, so a
    // handler (the add-in over its diagram items) keeps its say.
    if (const qelxl::Shape* shape = app_->SelectedShape()) {
        // The shape goes by its name from here on, so nothing below depends on the pointer once
        // the click's handler has run.
        const std::string name = shape->Name();
        const QPoint at = ShapeCenter(name).value_or(viewport()->rect().center());
        // False means a handler took the click for itself, and the list it may have left is shown
        // instead of a menu of the window's own.
        if (!user_.RightClickObject(name)) ShowPopup(viewport()->mapToGlobal(at));
        return;
    }
    const auto [row, col] = ActiveCell();
    EnsureVisible(row, col);
    if (!user_.RightClick(sheet_->Cells(row, col))) {
        ShowPopup(viewport()->mapToGlobal(CellCenter(row, col)));
        return;
    }
    if (!showMenu) return;
    const std::vector<qelxl::Area> selected = Selection();
    // The empty case is asked for apart, because std::all_of is true for an empty list.
    auto all = [&](auto whole) { return !selected.empty() && std::all_of(selected.begin(), selected.end(), whole); };
    const bool rows = all([](const qelxl::Area& a) { return a.col1 == 1 && a.col2 == qelxl::kMaxColumns; });
    const bool cols = all([](const qelxl::Area& a) { return a.row1 == 1 && a.row2 == qelxl::kMaxRows; });
    // With the whole sheet selected both are true, and neither line menu fits, so the cell menu is
    // shown.
    showMenu(rows && !cols ? ContextMenu::Row : cols && !rows ? ContextMenu::Column : ContextMenu::Cell,
             viewport()->mapToGlobal(CellCenter(row, col)));
}

// Just the height is used, so the scrolled pane's first column serves as a column that is in view.
QPoint SheetArea::RowHeadingCenter(long row) const {
    return {Layout().HeadingWidth() / 2, CellCenter(row, scrollCol_).y()};
}

QPoint SheetArea::ColumnHeadingCenter(long column) const {
    return {CellCenter(scrollRow_, column).x(), Layout().HeadingHeight() / 2};
}

void SheetArea::mousePressEvent(QMouseEvent* e) {
    if (Refusing()) return;
    setFocus();
    // An entry that is not accepted stops the click here, before anything is selected or run.
    if (Editing() && !CommitEdit()) return;
    const QPoint at = e->position().toPoint();
    // Read after the commit, since an entry can change what is in view and where.
    SheetLayout layout = Layout();
    if (at.x() < layout.HeadingWidth() || at.y() < layout.HeadingHeight()) {
        if (e->button() == Qt::LeftButton) PressInHeadings(e, layout);
        if (e->button() == Qt::RightButton) RightClickHeading(e, layout);
        return;
    }
    // The list button is drawn over the cells, so it is tried before the shapes and the cells
    // under it.
    if (e->button() == Qt::LeftButton && DropDownButton().contains(at)) {
        ShowList();
        return;
    }
    if (const qelxl::Shape* shape = ShapeAt(at)) {
        const std::string name = shape->Name();
        if (e->button() == Qt::RightButton) {
            if (!user_.RightClickObject(name)) ShowPopup(e->globalPosition().toPoint());
        } else if (e->button() == Qt::LeftButton) {
            // A click macro runs as a command of its own (the add-in guards it).
            if (user_.Click(name)) emit MacroRan();
            emit WorkbookChanged();
        }
        viewport()->update();
        emit SelectionChanged();
        return;
    }
    std::optional<long> row = layout.RowAt(at.y()), col = layout.ColumnAt(at.x());
    if (!row || !col) return;
    if (e->button() == Qt::RightButton) {
        // A handler that cancels the click shows the add-in's list or nothing.
        const bool ownMenu = user_.RightClick(sheet_->Cells(*row, *col));
        viewport()->update();
        emit SelectionChanged();
        if (!ownMenu)
            ShowPopup(e->globalPosition().toPoint());
        else if (showMenu)
            showMenu(ContextMenu::Cell, e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const bool shift = e->modifiers() & Qt::ShiftModifier, ctrl = e->modifiers() & Qt::ControlModifier;
    auto [ar, ac] = ActiveCell();
    // Shift+click stretches from the active cell and starts no drag. With a shape selected it is
    // treated as a plain press.
    if (shift && !app_->SelectedShape()) {
        SelectCells({Span(ar, ac, *row, *col)}, ar, ac);
        return;
    }
    drag_ = std::make_unique<Drag>();
    drag_->anchorRow = *row;
    drag_->anchorCol = *col;
    // Kept apart from the area being drawn. mouseMoveEvent starts from this list each time, so the
    // growing area replaces its last state and does not pile up.
    if (ctrl) drag_->kept = Selection();
    std::vector<qelxl::Area> areas = drag_->kept;
    // The new area goes first, which makes the pressed cell the first area's corner and lets
    // SelectCells reveal it.
    areas.insert(areas.begin(), qelxl::Area{*row, *col, *row, *col});
    SelectCells(areas, *row, *col);
}

void SheetArea::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (!sheet_) return;
    SheetLayout layout = Layout();
    if (!drag_) {
        HoverAt(at);
        // The resize cursor over heading borders.
        bool colBorder = at.y() < layout.HeadingHeight() &&
                         std::any_of(layout.Columns().begin(), layout.Columns().end(),
                                     [&](const LineSpan& c) { return std::abs(at.x() - c.end) <= kBorderGrip; });
        bool rowBorder = at.x() < layout.HeadingWidth() && at.y() >= layout.HeadingHeight() &&
                         std::any_of(layout.Rows().begin(), layout.Rows().end(),
                                     [&](const LineSpan& r) { return std::abs(at.y() - r.end) <= kBorderGrip; });
        viewport()->setCursor(colBorder ? Qt::SplitHCursor : rowBorder ? Qt::SplitVCursor : Qt::ArrowCursor);
        return;
    }
    // A resize shows nothing while the pointer moves; FinishResize applies it once, on release.
    if (drag_->kind != Drag::Select || Refusing()) return;
    std::optional<long> row = layout.RowAt(at.y()), col = layout.ColumnAt(at.x());
    if (!row || !col) return;
    std::vector<qelxl::Area> areas = drag_->kept;
    areas.insert(areas.begin(), Span(drag_->anchorRow, drag_->anchorCol, *row, *col));
    // The pressed cell stays active in whichever direction the drag runs.
    SelectCells(areas, drag_->anchorRow, drag_->anchorCol);
}

void SheetArea::FinishResize(QPoint at) {
    const double ppp = Layout().Ppp();
    if (drag_->kind == Drag::ResizeColumn) {
        // A pointer left of the column's start counts as width 0.
        double points = std::max(0, at.x() - drag_->start) / ppp;
        // The width in characters whose points these are (7 pixels a character and 5 more).
        double characters = std::max(0.0, std::round((points / 0.75 - 5) / 7 * 100) / 100);
        // A worked case for the width above: 96 pixels at 4/3 pixels a point are 72 points, 96
        // pixels at 0.75 points each, and (96 - 5) / 7 gives 13 characters. Below 5 pixels the
        // width is 0.
        const qelxl::Range columns = sheet_->Columns(drag_->line);
        if (Edit({EditScope::Kind::ColumnSizes, columns, "Column Width"},
                 [&] { return user_.SetColumnWidth(columns, characters); }))
            emit WorkbookChanged();
    } else {
        // Heights go in quarter points: 25 pixels at 1.5 pixels a point are 16.67 and become
        // 16.75. The 409 below is the largest height passed on.
        double points = std::round(std::max(0, at.y() - drag_->start) / ppp * 4) / 4;
        const qelxl::Range rows = sheet_->Rows(drag_->line);
        if (Edit({EditScope::Kind::RowSizes, rows, "Row Height"},
                 [&] { return user_.SetRowHeight(rows, std::min(409.0, points)); }))
            emit WorkbookChanged();
    }
}

void SheetArea::mouseReleaseEvent(QMouseEvent* e) {
    // Taken out at once, so the drag is over even when the area is refusing input and the release
    // does nothing else.
    std::unique_ptr<Drag> drag = std::move(drag_);
    if (!drag || Refusing()) return;
    if (drag->kind != Drag::Select) {
        // Put back for FinishResize, which reads the member, and dropped again before the area is
        // refreshed.
        drag_ = std::move(drag);
        FinishResize(e->position().toPoint());
        drag_.reset();
        Refresh();
    }
}

void SheetArea::mouseDoubleClickEvent(QMouseEvent* e) {
    if (Refusing() || e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    SheetLayout layout = Layout();
    if (at.x() < layout.HeadingWidth() || at.y() < layout.HeadingHeight()) return;
    if (const qelxl::Shape* shape = ShapeAt(at)) {
        // The press before selected the shape (one with a click macro ran it instead).
        if (shape == TextShape()) StartShapeEdit(QString::fromStdString(shape->TextFrame.Text), false);
        return;
    }
    // The edit opens on the active cell, which the first press of the double click has selected.
    if (layout.RowAt(at.y()) && layout.ColumnAt(at.x())) StartEdit(CellContent(), false);
}

void SheetArea::wheelEvent(QWheelEvent* e) {
    if (Refusing()) return;
    // One notch of a usual wheel is 120 units and scrolls three rows. Turning it up gives a
    // positive number, hence the minus below. Movements under 40 units round to 0 and do nothing.
    const int steps = e->angleDelta().y() / 40;
    if (steps != 0) ScrollTo(std::max(1L, scrollRow_ - steps), scrollCol_);
}

void SheetArea::HoverAt(QPoint pixel) {
    std::optional<std::pair<long, long>> now;
    if (sheet_ && !ShapeAt(pixel)) {
        SheetLayout layout = Layout();
        std::optional<long> row = layout.RowAt(pixel.y()), col = layout.ColumnAt(pixel.x());
        // Only a cell with a comment counts as hovered, and one under a shape does not, as the
        // shape is what the pointer is on.
        if (row && col && qelxl::CommentOf(sheet_->Objects(), sheet_->Cells(*row, *col))) now = {{*row, *col}};
    }
    // Mouse moves come in great numbers; repainting just on a change keeps moves within one cell
    // cheap.
    if (now != hover_) {
        hover_ = now;
        viewport()->update();
    }
}

void SheetArea::leaveEvent(QEvent* e) {
    if (hover_) {
        hover_.reset();
        viewport()->update();
    }
    QAbstractScrollArea::leaveEvent(e);
}

// The pointer can leave the viewport and still be over the area, on a scroll bar for instance.
// leaveEvent would not be called then, so the hover is ended here too.
bool SheetArea::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Leave && hover_) {
        hover_.reset();
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---------------------------------------------------------------- menus

void SheetArea::ShowList() {
    std::vector<std::string> entries = ListEntries();
    if (entries.empty()) return;
    QMenu menu(this);
    menu.setObjectName("listDropDown");
    for (const std::string& entry : entries)
        menu.addAction(QString::fromStdString(entry));
    QRect button = DropDownButton();
    const auto [row, col] = ActiveCell();
    QRect cell = Layout().AreaRect({row, col, row, col});
    QAction* chosen = nullptr;
    // `chosen` stays null when the menu is closed without a choice. The actions belong to the
    // menu, which lives to the end of this method, so the pointer holds after exec returns.
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
    menu.exec(viewport()->mapToGlobal(QPoint(cell.left(), button.bottom() + 1)));
    // The choice takes the same path as a typed entry, with its caption, its edit scope and its
    // possible refusal.
    if (chosen) TypeIntoActiveCell(chosen->text());
    emit SelectionChanged();
}

void SheetArea::ShowPopup(QPoint at) {
    std::vector<PopupEntry> list = addin_->TakePopup();
    if (list.empty()) return;
    QMenu menu(this);
    menu.setObjectName("popupList");
    for (const PopupEntry& entry : list)
        menu.addAction(QString::fromStdString(entry.caption));
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
    menu.exec(at);
    if (!chosen) return;
    const auto actions = menu.actions();
    // The actions were added in the list's order, so an action's place is its entry's place. An
    // action not found gives -1, which becomes a huge number here and fails the size check below.
    const auto index = static_cast<size_t>(actions.indexOf(chosen));
    if (index < list.size() && runPopup) runPopup(list[index]);
}

} // namespace qelWorkbench::app
