// The mouse in the sheet area: selecting cells and whole lines, clicking and
// right-clicking shapes, the list button, resizing rows and columns at their
// heading borders, the hovered comment; and the menus: the context menu (also
// from the Menu key), a list's entries, the add-in's popup list. All of it
// goes through the user's entry path.
#include "qelWorkbench/app/SheetArea.h"

#include "LastResort.h"
#include "SheetDrag.h"
#include "SheetMoves.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qelWorkbench/Addin.h"

#include "qel/gui/keyboard.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelWorkbench::app {

namespace {

// How near a heading border the pointer must be to drag it, in pixels.
constexpr int kBorderGrip = 3;

} // namespace

// ---------------------------------------------------------------- mouse

void SheetArea::PressInHeadings(QMouseEvent* e, const SheetLayout& layout) {
    const QPoint at = e->position().toPoint();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // With Shift the selection reaches from the active cell's line to the one clicked.
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const auto [activeRow, activeCol] = ActiveCell();
    std::vector<qelxl::Area> kept = ctrl ? Selection() : std::vector<qelxl::Area>{};
    if (at.y() < layout.HeadingHeight() && at.x() < layout.HeadingWidth()) {
        SelectCells({{1, 1, qelxl::kMaxRows, qelxl::kMaxColumns}}, 1, 1);
        return;
    }
    if (at.y() < layout.HeadingHeight()) {
        for (const LineSpan& c : layout.Columns())
            if (std::abs(at.x() - c.end) <= kBorderGrip) {
                drag_ = std::make_unique<Drag>(Drag{Drag::ResizeColumn, c.index, c.start, at, 1, 1, {}});
                return;
            }
        if (std::optional<long> col = layout.ColumnAt(at.x())) {
            if (shift) {
                SelectCells({Span(1, activeCol, qelxl::kMaxRows, *col)}, activeRow, activeCol);
                return;
            }
            kept.push_back({1, *col, qelxl::kMaxRows, *col});
            SelectCells(kept, 1, *col);
        }
        return;
    }
    for (const LineSpan& r : layout.Rows())
        if (std::abs(at.y() - r.end) <= kBorderGrip) {
            drag_ = std::make_unique<Drag>(Drag{Drag::ResizeRow, r.index, r.start, at, 1, 1, {}});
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
        const std::string name = shape->Name();
        const QPoint at = ShapeCenter(name).value_or(viewport()->rect().center());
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
    auto all = [&](auto whole) { return !selected.empty() && std::all_of(selected.begin(), selected.end(), whole); };
    const bool rows = all([](const qelxl::Area& a) { return a.col1 == 1 && a.col2 == qelxl::kMaxColumns; });
    const bool cols = all([](const qelxl::Area& a) { return a.row1 == 1 && a.row2 == qelxl::kMaxRows; });
    showMenu(rows && !cols ? ContextMenu::Row : cols && !rows ? ContextMenu::Column : ContextMenu::Cell,
             viewport()->mapToGlobal(CellCenter(row, col)));
}

QPoint SheetArea::RowHeadingCenter(long row) const {
    return {Layout().HeadingWidth() / 2, CellCenter(row, scrollCol_).y()};
}

QPoint SheetArea::ColumnHeadingCenter(long column) const {
    return {CellCenter(scrollRow_, column).x(), Layout().HeadingHeight() / 2};
}

void SheetArea::mousePressEvent(QMouseEvent* e) {
    AsCommand([&] {
        if (Refusing()) return;
        const QPoint at = e->position().toPoint();
        // While a formula is typed a click on a cell points at it.
        if (e->button() == Qt::LeftButton && Editing()) {
            const SheetLayout typing = Layout();
            if (at.x() >= typing.HeadingWidth() && at.y() >= typing.HeadingHeight() && !ShapeAt(at))
                if (std::optional<long> row = typing.RowAt(at.y()), col = typing.ColumnAt(at.x());
                    row && col && PointByMouse(*row, *col))
                    return;
        }
        setFocus();
        if (Editing() && !CommitEdit()) return;
        // Laid out after the entry, which may have widened a column or grown a row.
        const SheetLayout layout = Layout();
        if (at.x() < layout.HeadingWidth() || at.y() < layout.HeadingHeight()) {
            if (e->button() == Qt::LeftButton) PressInHeadings(e, layout);
            if (e->button() == Qt::RightButton) RightClickHeading(e, layout);
            return;
        }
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
        if (shift && !app_->SelectedShape()) {
            SelectCells({Span(ar, ac, *row, *col)}, ar, ac);
            return;
        }
        drag_ = std::make_unique<Drag>();
        drag_->anchorRow = *row;
        drag_->anchorCol = *col;
        if (ctrl) drag_->kept = Selection();
        std::vector<qelxl::Area> areas = drag_->kept;
        areas.insert(areas.begin(), qelxl::Area{*row, *col, *row, *col});
        SelectCells(areas, *row, *col);
    });
}

void SheetArea::mouseMoveEvent(QMouseEvent* e) {
    AsCommand([&] {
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
        if ((drag_->kind != Drag::Select && drag_->kind != Drag::Point) || Refusing()) return;
        std::optional<long> row = layout.RowAt(at.y()), col = layout.ColumnAt(at.x());
        if (!row || !col) return;
        if (drag_->kind == Drag::Point) {
            PointDragTo(*row, *col);
            return;
        }
        std::vector<qelxl::Area> areas = drag_->kept;
        areas.insert(areas.begin(), Span(drag_->anchorRow, drag_->anchorCol, *row, *col));
        SelectCells(areas, drag_->anchorRow, drag_->anchorCol);
    });
}

void SheetArea::FinishResize(QPoint at) {
    // A click (or a double-click) on the border never moved it: the grip is a
    // few pixels wide, so the pointer's place is not the size meant.
    if (at == drag_->pressed) return;
    const double ppp = Layout().Ppp();
    if (drag_->kind == Drag::ResizeColumn) {
        double points = std::max(0, at.x() - drag_->start) / ppp;
        // The width in characters whose points these are (7 pixels a character and 5 more).
        double characters = std::max(0.0, std::round((points / 0.75 - 5) / 7 * 100) / 100);
        const qelxl::Range columns = sheet_->Columns(drag_->line);
        if (Edit({EditScope::Kind::ColumnSizes, columns, "Column Width"},
                 [&] { return user_.SetColumnWidth(columns, characters); }))
            emit WorkbookChanged();
    } else {
        double points = std::round(std::max(0, at.y() - drag_->start) / ppp * 4) / 4;
        const qelxl::Range rows = sheet_->Rows(drag_->line);
        if (Edit({EditScope::Kind::RowSizes, rows, "Row Height"},
                 [&] { return user_.SetRowHeight(rows, std::min(409.0, points)); }))
            emit WorkbookChanged();
    }
}

void SheetArea::mouseReleaseEvent(QMouseEvent* e) {
    AsCommand([&] {
        std::unique_ptr<Drag> drag = std::move(drag_);
        if (!drag || Refusing()) return;
        if (drag->kind == Drag::ResizeColumn || drag->kind == Drag::ResizeRow) {
            drag_ = std::move(drag);
            FinishResize(e->position().toPoint());
            drag_.reset();
            Refresh();
        }
    });
}

void SheetArea::mouseDoubleClickEvent(QMouseEvent* e) {
    AsCommand([&] {
        if (Refusing() || e->button() != Qt::LeftButton) return;
        // The press before pointed at a cell for the formula being typed (or an
        // entry refused stays open): the entry goes on, as typed.
        if (editor_->isVisible()) return;
        const QPoint at = e->position().toPoint();
        SheetLayout layout = Layout();
        if (at.x() < layout.HeadingWidth() || at.y() < layout.HeadingHeight()) return;
        if (const qelxl::Shape* shape = ShapeAt(at)) {
            // The press before selected the shape (one with a click macro ran it instead).
            if (shape == TextShape()) StartShapeEdit(QString::fromStdString(shape->TextFrame.Text), false);
            return;
        }
        if (layout.RowAt(at.y()) && layout.ColumnAt(at.x())) StartEdit(CellContent(), false);
    });
}

void SheetArea::wheelEvent(QWheelEvent* e) {
    AsCommand([&] {
        if (Refusing()) return;
        const int steps = e->angleDelta().y() / 40;
        if (steps != 0) ScrollTo(std::max(1L, scrollRow_ - steps), scrollCol_);
    });
}

void SheetArea::HoverAt(QPoint pixel) {
    std::optional<std::pair<long, long>> now;
    if (sheet_ && !ShapeAt(pixel)) {
        SheetLayout layout = Layout();
        std::optional<long> row = layout.RowAt(pixel.y()), col = layout.ColumnAt(pixel.x());
        if (row && col && qelxl::CommentOf(sheet_->Objects(), sheet_->Cells(*row, *col))) now = {{*row, *col}};
    }
    if (now != hover_) {
        hover_ = now;
        viewport()->update();
    }
}

void SheetArea::leaveEvent(QEvent* e) {
    if (hover_) {
        hover_.reset();
        Trapped(Entry::Quiet, [this] { viewport()->update(); });
    }
    QAbstractScrollArea::leaveEvent(e);
}

bool SheetArea::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Leave && hover_) {
        hover_.reset();
        Trapped(Entry::Quiet, [this] { viewport()->update(); });
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---------------------------------------------------------------- menus

namespace {

// Closes a list on Tab (Shift+Tab), noting the row it is on and the way.
class ListTab : public QObject {
public:
    ListTab(QMenu& menu, QAction*& chosen, long& tab) : menu_(menu), chosen_(chosen), tab_(tab) {
        menu.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const int step = qel::gui::ListTab(*event);
        if (!step) return false;
        tab_ = step;
        chosen_ = menu_.activeAction();
        menu_.close();
        return true;
    }

private:
    QMenu& menu_;
    QAction*& chosen_;
    long& tab_;
};

} // namespace

void SheetArea::ShowList() {
    std::vector<std::string> entries = ListEntries();
    if (entries.empty()) return;
    QMenu menu(this);
    menu.setObjectName("listDropDown");
    for (const std::string& entry : entries)
        menu.addAction(qel::gui::PlainCaption(QString::fromStdString(entry)));
    QRect button = DropDownButton();
    const auto [row, col] = ActiveCell();
    QRect cell = Layout().AreaRect({row, col, row, col});
    QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* a) { chosen = a; });
    // Tab takes the row it is on and moves on from the cell, as in a
    // dialog's drop-down; the menu itself would move the highlight.
    long tab = 0;
    ListTab tabs(menu, chosen, tab);
    WithinQt([&] { return menu.exec(viewport()->mapToGlobal(QPoint(cell.left(), button.bottom() + 1))); });
    // The entry as written, not its caption.
    const auto index = static_cast<size_t>(menu.actions().indexOf(chosen));
    const bool taken = !chosen || index >= entries.size() ||
                       TypeIntoActiveCell(QString::fromStdString(entries[index])) == qelxl::EntryResult::Accepted;
    if (tab != 0 && taken) TabMove(tab);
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
    WithinQt([&] { return menu.exec(at); });
    if (!chosen) return;
    const auto actions = menu.actions();
    const auto index = static_cast<size_t>(actions.indexOf(chosen));
    if (index < list.size() && runPopup) runPopup(list[index]);
}

} // namespace qelWorkbench::app
