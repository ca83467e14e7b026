// The grid's keys and the selection they move: arrows, Tab and Enter runs,
// Page Up and Down, Ctrl+Arrow to the data's edge, Home and End, whole rows
// and columns, the next and previous sheet; a key that starts an entry opens
// the cell's editor (SheetEditing.cpp), whose own keys go there first.
#include "qelWorkbench/app/SheetArea.h"

#include "SheetMoves.h"
#include "qelWorkbench/app/CellSearch.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sheetobjects.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace qelWorkbench::app {

// ---------------------------------------------------------------- selection

void SheetArea::SelectCells(const std::vector<qelxl::Area>& chosen, long activeRow, long activeCol) {
    if (!sheet_ || chosen.empty()) return;
    // Merged cells are selected whole; the active cell is one the sheet shows.
    std::vector<qelxl::Area> areas;
    for (const qelxl::Area& a : chosen)
        areas.push_back(CoverMerges(*sheet_, a));
    std::tie(activeRow, activeCol) = ShownCell(*sheet_, areas, activeRow, activeCol);
    // The old selection and the new one repaint; a selected shape's frame is anywhere.
    const bool shape = app_->SelectedShape() != nullptr;
    QRegion changed = SelectionRegion();
    if (!tabbing_) tabRunColumn_.reset();
    user_.Select(qelxl::Range(*sheet_, areas));
    // The active cell may lie anywhere in the selection.
    if (activeRow != areas.front().row1 || activeCol != areas.front().col1)
        sheet_->Cells(activeRow, activeCol).Activate();
    seenActive_ = {activeRow, activeCol};
    Reveal(areas.front(), activeRow, activeCol);
    if (shape || app_->SelectedShape())
        viewport()->update();
    else
        viewport()->update(changed + SelectionRegion());
    emit SelectionChanged();
}

void SheetArea::SelectAddress(const std::string& address) {
    if (Refusing()) return;
    if (Editing() && !CommitEdit()) return;
    SelectRange(sheet_->Range(address));
}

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
        const long farRow = a.row1 == row ? a.row2 : a.row1, farCol = a.col1 == col ? a.col2 : a.col1;
        auto [r, c] = DataEdge(*sheet_, farRow, farCol, dRow, dCol);
        const qelxl::Area span = Span(row, col, r, c);
        SelectCells({span}, row, col);
        Reveal(span, r, c);
        return;
    }
    auto [r, c] = DataEdge(*sheet_, row, col, dRow, dCol);
    SelectCells({{r, c, r, c}}, r, c);
}

void SheetArea::TabMove(long dColumns) {
    const long start = tabRunColumn_.value_or(ActiveCell().second);
    tabbing_ = true;
    MoveActive(0, dColumns);
    tabbing_ = false;
    tabRunColumn_ = start;
}

void SheetArea::EnterMove(long dRows) {
    const std::optional<long> column = tabRunColumn_;
    if (!column || dRows < 0) {
        MoveActive(dRows, 0);
        return;
    }
    // The next row shown, as Enter steps over hidden rows (and out of a merged cell).
    const auto [active, activeColumn] = ActiveCell();
    long row = sheet_->Objects().Formats.MergeArea(active, activeColumn).row2 + 1;
    while (row < qelxl::kMaxRows && qelxl::RowsHeight(*sheet_, row, row) <= 0)
        ++row;
    row = std::min(row, qelxl::kMaxRows);
    SelectCells({{row, *column, row, *column}}, row, *column);
}

void SheetArea::Reveal(const qelxl::Area& selected, long row, long column) {
    EnsureVisible(selected.WholeColumns() ? scrollRow_ : row, selected.WholeRows() ? scrollCol_ : column);
}

void SheetArea::EnsureVisible(long row, long column) {
    SheetLayout layout = Layout();
    const ViewState v = View();
    const QRect scrolled = layout.Panes().empty() ? QRect() : layout.Panes().back().rect;
    // The first line the scrolled pane must start at for `line` to show whole.
    auto first = [&](long line, long frozen, long now, std::optional<LineSpan> span, int end, int start, bool rows) {
        if (line <= frozen) return now;
        if (line < now) return line;
        if (span && span->end <= end) return now;
        const double room = (end - start) / layout.Ppp();
        auto size = [&](long l) { return rows ? qelxl::RowsHeight(*sheet_, l, l) : qelxl::ColumnsWidth(*sheet_, l, l); };
        long at = line;
        double used = size(at);
        while (at > frozen + 1 && used + size(at - 1) <= room)
            used += size(--at);
        return at;
    };
    long newRow = first(row, v.frozenRows, scrollRow_, layout.RowSpan(row), layout.Viewport().height(), scrolled.top(), true);
    long newCol = first(column, v.frozenCols, scrollCol_, layout.ColumnSpan(column), layout.Viewport().width(),
                        scrolled.left(), false);
    if (newRow != scrollRow_ || newCol != scrollCol_) ScrollTo(newRow, newCol);
}

void SheetArea::MoveActive(long rows, long columns, bool extend) {
    if (!sheet_) return;
    auto [row, col] = ActiveCell();
    std::vector<qelxl::Area> sel = Selection();
    if (extend && !sel.empty()) {
        // The far corner moves; the active cell stays. A step that a merged
        // cell takes back (the selection grows over it again) steps on.
        const qelxl::Area a = sel.front();
        long farRow = a.row1 == row ? a.row2 : a.row1, farCol = a.col1 == col ? a.col2 : a.col1;
        qelxl::Area span = a;
        for (;;) {
            const long nextRow = StepLines(*sheet_, farRow, rows, true);
            const long nextCol = StepLines(*sheet_, farCol, columns, false);
            if (nextRow == farRow && nextCol == farCol) break;
            farRow = nextRow;
            farCol = nextCol;
            span = Span(row, col, farRow, farCol);
            if (CoverMerges(*sheet_, span) != a) break;
        }
        SelectCells({span}, row, col);
        Reveal(span, farRow, farCol);
        return;
    }
    // From a merged cell the step starts at its far edge, so that it leaves the cell.
    const qelxl::Area merged = sheet_->Objects().Formats.MergeArea(row, col);
    long r = StepLines(*sheet_, rows > 0 ? merged.row2 : row, rows, true);
    long c = StepLines(*sheet_, columns > 0 ? merged.col2 : col, columns, false);
    SelectCells({{r, c, r, c}}, r, c);
}

// ---------------------------------------------------------------- keys

bool SheetArea::event(QEvent* e) {
    // Tab moves between cells, not out of the sheet area.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

long SheetArea::PageRows() const {
    return std::max<long>(1, static_cast<long>(Layout().Rows().size()) - 1);
}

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
        EnsureVisible(row, col);
    };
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
    case Qt::Key_Backtab: TabMove(-1); return true;
    case Qt::Key_PageDown: MoveActive(PageRows(), 0, shift); return true;
    case Qt::Key_PageUp: MoveActive(-PageRows(), 0, shift); return true;
    case Qt::Key_Home:
        if (ctrl) {
            // The first cell of the scrolled pane: frozen lines stay put.
            const ViewState v = View();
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
    // A modifier held down alone is no command (Ctrl before the V of a
    // paste): nothing is tried, nor told.
    switch (e->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    default:
        break;
    }
    AsCommand([&] {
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
        case Qt::Key_Escape:
            EndCopyMark();
            return;
        case Qt::Key_F10:
            if (e->modifiers() & Qt::ShiftModifier) {
                MenuKey();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (app_->SelectedShape()) return;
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
        if (!command && !text.isEmpty() && text.at(0).isPrint()) {
            TextShape() ? StartShapeEdit(text, true) : StartEdit(text, true);
            return;
        }
        QAbstractScrollArea::keyPressEvent(e);
    });
}

void SheetArea::SelectWholeLines(bool rows) {
    if (!sheet_ || app_->SelectedShape()) return;
    std::vector<qelxl::Area> lines = Selection();
    for (qelxl::Area& a : lines)
        a = rows ? qelxl::Area{a.row1, 1, a.row2, qelxl::kMaxColumns} : qelxl::Area{1, a.col1, qelxl::kMaxRows, a.col2};
    const auto [row, col] = ActiveCell();
    SelectCells(lines, row, col);
}

qelxl::Worksheet* SheetArea::NextShownSheet(int by) const {
    if (!sheet_) return nullptr;
    qelxl::Workbook& book = sheet_->Parent();
    const long count = book.Worksheets().Count();
    // Hidden sheets are passed over; the first and the last sheet stop the step.
    for (long i = sheet_->Index() + by; i >= 1 && i <= count; i += by) {
        qelxl::Worksheet& ws = book.Worksheets().Item(i);
        if (ws.Visible() == qelxl::xlSheetVisible) return &ws;
    }
    return nullptr;
}

void SheetArea::StepSheet(int by) {
    // Shown now, not when the window follows: the next key (another step,
    // typing) may come before that.
    if (qelxl::Worksheet* ws = NextShownSheet(by); ws && user_.ActivateSheet(*ws)) SetSheet(ws);
}

} // namespace qelWorkbench::app
