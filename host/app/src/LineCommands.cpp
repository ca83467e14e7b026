// Rows, columns and cells: inserting and deleting them (whole lines, or cells
// with their neighbours shifted), clearing their contents, their heights,
// widths and hiding, from the Insert, Edit and Format menus and from the
// right-click menus of cells and headings. Everything goes through the user's
// path, so a protected sheet refuses with the engine's own message; on a
// method worksheet the lines are its own commands' (MethodLines).
#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "ChangeMark.h"
#include "LastResort.h"
#include "MethodLines.h"
#include "QtStrings.h"
#include "ShiftDialog.h"
#include "UndoList.h"
#include "WorkProgress.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/variant.h"

#include <QMenu>

#include <algorithm>
#include <optional>

namespace qelWorkbench::app {

namespace {

bool WholeRows(const qelxl::Area& a) {
    return a.col1 == 1 && a.col2 == qelxl::kMaxColumns;
}
bool WholeColumns(const qelxl::Area& a) {
    return a.row1 == 1 && a.row2 == qelxl::kMaxRows;
}

// Puts `rows` before the entry `id` (at the end when there is none), so the
// entries stand where a spreadsheet's menus have them.
void PlaceBefore(std::vector<WindowCommand>& list, const std::string& id, std::vector<WindowCommand> rows) {
    auto at = std::find_if(list.begin(), list.end(), [&](const WindowCommand& c) { return c.id == id; });
    list.insert(at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

struct LineKind {
    long insertShift, deleteShift;
    EditScope::Kind insertScope, deleteScope;
};

LineKind KindOf(Shift how) {
    using K = EditScope::Kind;
    switch (how) {
    case Shift::Sideways:
        return {qelxl::xlShiftToRight, qelxl::xlShiftToLeft, K::InsertCellsRight, K::DeleteCellsLeft};
    case Shift::Vertically:
        return {qelxl::xlShiftDown, qelxl::xlShiftUp, K::InsertCellsDown, K::DeleteCellsUp};
    case Shift::EntireRow:
        return {0, 0, K::InsertRows, K::DeleteRows};
    case Shift::EntireColumn:
        return {0, 0, K::InsertColumns, K::DeleteColumns};
    }
    return {0, 0, K::Cells, K::Cells};
}

LineEdit EditOf(Shift how) {
    switch (how) {
    case Shift::EntireRow:
        return LineEdit::Rows;
    case Shift::EntireColumn:
        return LineEdit::Columns;
    case Shift::Vertically:
        return LineEdit::CellsDown;
    case Shift::Sideways:
        break;
    }
    return LineEdit::CellsRight;
}

const char* CaptionOf(Shift how, bool inserting) {
    switch (how) {
    case Shift::EntireRow:
        return inserting ? "Insert Rows" : "Delete Rows";
    case Shift::EntireColumn:
        return inserting ? "Insert Columns" : "Delete Columns";
    default:
        return inserting ? "Insert Cells" : "Delete Cells";
    }
}

} // namespace

void MainWindow::AddLineCommands(std::vector<WindowCommand>& list) {
    // Cell commands need cells selected (not a shape) and no cell being edited.
    auto cells = [this] {
        try {
            return area_->Sheet() && !area_->Editing() && app_->SelectionTypeName() == "Range";
        } catch (const qel::Error&) {
            return false;
        }
    };
    PlaceBefore(list, "Insert.Worksheet",
                {{.id = "Insert.Rows",
                  .caption = "&Rows",
                  .menu = "&Insert",
                  .run = [this] { InsertLines(true); },
                  .needsWorkbook = true,
                  .enabled = cells},
                 {.id = "Insert.Columns",
                  .caption = "&Columns",
                  .menu = "&Insert",
                  .run = [this] { InsertLines(false); },
                  .needsWorkbook = true,
                  .enabled = cells},
                 {.id = "Insert.Cells",
                  .caption = "C&ells\u2026",
                  .menu = "&Insert",
                  .run = [this] { InsertCells(); },
                  .needsWorkbook = true,
                  .enabled = cells}});
    PlaceBefore(list, "Edit.RenameSheet",
                {{.id = "Edit.Delete",
                  .caption = "&Delete\u2026",
                  .menu = "&Edit",
                  .run = [this] { DeleteCells(); },
                  .needsWorkbook = true,
                  .separatorBefore = true,
                  .enabled = cells},
                 {.id = "Edit.ClearContents",
                  .caption = "Clear Co&ntents",
                  .menu = "&Edit",
                  .run = [this] { ClearContents(); },
                  .needsWorkbook = true,
                  .enabled = cells}});
    struct Format {
        const char* id;
        const char* caption;
        std::function<void()> run;
        bool separatorBefore;
    };
    const Format format[] = {
        {"Format.RowHeight", "Row &Height\u2026", [this] { AskLineSize(true); }, false},
        {"Format.HideRows", "Hi&de Rows", [this] { HideLines(true, true); }, false},
        {"Format.UnhideRows", "&Unhide Rows", [this] { HideLines(true, false); }, false},
        {"Format.ColumnWidth", "Column &Width\u2026", [this] { AskLineSize(false); }, true},
        {"Format.HideColumns", "Hide &Columns", [this] { HideLines(false, true); }, false},
        {"Format.UnhideColumns", "Unhide Co&lumns", [this] { HideLines(false, false); }, false},
    };
    for (const Format& f : format)
        list.push_back({.id = f.id,
                        .caption = f.caption,
                        .menu = "F&ormat",
                        .run = f.run,
                        .needsWorkbook = true,
                        .separatorBefore = f.separatorBefore,
                        .enabled = cells});
}

// ---------------------------------------------------------------- insert and delete

namespace {

// The selected cells, or Nothing when a shape is selected or none can be read.
qelxl::Range SelectedCells(qelxl::Application& app) {
    try {
        if (app.SelectionTypeName() == "Range") return app.Selection();
    } catch (const qel::Error&) {
        // No sheet shown: nothing selected.
    }
    return {};
}

// The dialog opens on the shorter way for the cells to move.
Shift Preset(const qelxl::Range& range) {
    return range.RowsCount() > range.ColumnsCount() ? Shift::Sideways : Shift::Vertically;
}

// Whole rows or columns selected (a heading click) are inserted or deleted without asking.
std::optional<Shift> WholeLines(const qelxl::Range& range) {
    const auto& areas = range.AreaList();
    if (std::all_of(areas.begin(), areas.end(), [](const qelxl::Area& a) { return WholeRows(a); }))
        return Shift::EntireRow;
    if (std::all_of(areas.begin(), areas.end(), [](const qelxl::Area& a) { return WholeColumns(a); }))
        return Shift::EntireColumn;
    return std::nullopt;
}

} // namespace

bool MainWindow::OnMethodSheet(const qelxl::Range& sel, Shift how, bool inserting, bool& done) {
    const std::optional<MethodRoute> route =
        RouteOnMethodSheet(sel.Parent(), sel.AreaList().front(), EditOf(how), inserting);
    if (!route) return false;
    if (route->command.empty()) {
        qel::MsgBox(route->refusal, qel::vbOKOnly | qel::vbExclamation, app_->Name());
        done = false;
    } else {
        done = RunCommand(route->command);
    }
    return true;
}

bool MainWindow::InsertLines(bool rows) {
    const qelxl::Range sel = SelectedCells(*app_);
    if (sel.IsNothing()) return false;
    const Shift how = rows ? Shift::EntireRow : Shift::EntireColumn;
    if (bool done = false; OnMethodSheet(sel, how, true, done)) return done;
    const qelxl::Range lines = rows ? sel.EntireRow() : sel.EntireColumn();
    const bool done = UserEdit({KindOf(how).insertScope, lines, CaptionOf(how, true)},
                               [&] { return user_.Insert(lines, 0) == qelxl::EntryResult::Accepted; });
    if (done) Restructured();
    return done;
}

bool MainWindow::InsertCells() {
    const qelxl::Range sel = SelectedCells(*app_);
    if (sel.IsNothing()) return false;
    std::optional<Shift> how = WholeLines(sel);
    if (!how) how = AskShift(this, true, Preset(sel));
    if (!how) return false;
    if (bool done = false; OnMethodSheet(sel, *how, true, done)) return done;
    const LineKind kind = KindOf(*how);
    const qelxl::Range target = *how == Shift::EntireRow      ? sel.EntireRow()
                                : *how == Shift::EntireColumn ? sel.EntireColumn()
                                                              : sel;
    const bool done = UserEdit({kind.insertScope, target, CaptionOf(*how, true)}, [&] {
        return user_.Insert(target, kind.insertShift) == qelxl::EntryResult::Accepted;
    });
    if (done) Restructured();
    return done;
}

bool MainWindow::DeleteCells() {
    const qelxl::Range sel = SelectedCells(*app_);
    if (sel.IsNothing()) return false;
    std::optional<Shift> how = WholeLines(sel);
    if (!how) how = AskShift(this, false, Preset(sel));
    if (!how) return false;
    if (bool done = false; OnMethodSheet(sel, *how, false, done)) return done;
    const LineKind kind = KindOf(*how);
    const qelxl::Range target = *how == Shift::EntireRow      ? sel.EntireRow()
                                : *how == Shift::EntireColumn ? sel.EntireColumn()
                                                              : sel;
    // A delete cannot stop part-way: past the delay its window shows how far
    // the cells kept for Undo and the calculation got, without Cancel.
    WorkProgress progress(this, CaptionOf(*how, false), "Deleting\u2026", 0, progressDelay_);
    progress.SetCancellable(false);
    EditProgress told(progress, *app_);
    const bool done = UserEdit({kind.deleteScope, target, CaptionOf(*how, false)}, [&] {
        return told.Writes() && user_.Delete(target, kind.deleteShift) == qelxl::EntryResult::Accepted;
    });
    if (done) Restructured();
    return done;
}

void MainWindow::Restructured() {
    // As in a spreadsheet: pasting the old address would move other cells,
    // and a cut would clear them.
    copied_ = qelxl::Range();
    cut_.reset();
    Edited();
}

bool MainWindow::ClearContents() {
    const qelxl::Range sel = SelectedCells(*app_);
    if (sel.IsNothing()) return false;
    const bool done = UserEdit({EditScope::Kind::Cells, sel, "Clear Contents"},
                               [&] { return user_.Clear(sel) == qelxl::EntryResult::Accepted; });
    if (done) {
        area_->ShowChanges(user_.Changes());
        Edited();
    }
    return done;
}

// ---------------------------------------------------------------- sizes and hiding

bool MainWindow::AskLineSize(bool rows) {
    const qelxl::Range sel = SelectedCells(*app_);
    if (sel.IsNothing()) return false;
    const double now = rows ? sel.RowHeight() : sel.ColumnWidth();
    const std::string text =
        qel::InputBox(rows ? "Row height:" : "Column width:", rows ? "Row Height" : "Column Width",
                      QString::number(now).toStdString());
    if (text.empty()) return false; // Cancel
    // The engine's limits: 409 points a row, 255 characters a column.
    const double limit = rows ? 409 : 255;
    const std::optional<double> size = qel::ParseNumber(text);
    if (!size || *size < 0 || *size > limit) {
        qel::MsgBox(rows ? "Row height must be between 0 and 409."
                         : "Column width must be between 0 and 255 characters.",
                    qel::vbOKOnly | qel::vbExclamation, app_->Name());
        return false;
    }
    const qelxl::Range lines = rows ? sel.EntireRow() : sel.EntireColumn();
    const bool done = UserEdit(
        {rows ? EditScope::Kind::RowSizes : EditScope::Kind::ColumnSizes, lines,
         rows ? "Row Height" : "Column Width"},
        [&] { return rows ? user_.SetRowHeight(lines, *size) : user_.SetColumnWidth(lines, *size); });
    if (done) Edited();
    return done;
}

bool MainWindow::HideLines(bool rows, bool hidden) {
    const qelxl::Range sel = SelectedCells(*app_);
    if (sel.IsNothing()) return false;
    const qelxl::Range lines = rows ? sel.EntireRow() : sel.EntireColumn();
    const char* caption =
        rows ? (hidden ? "Hide Rows" : "Unhide Rows") : (hidden ? "Hide Columns" : "Unhide Columns");
    const bool done =
        UserEdit({rows ? EditScope::Kind::RowSizes : EditScope::Kind::ColumnSizes, lines, caption},
                 [&] { return user_.SetHidden(lines, hidden); });
    if (done) Edited();
    return done;
}

// ---------------------------------------------------------------- right-click menus

void MainWindow::ShowContextMenu(ContextMenu kind, QPoint at) {
    RefreshMenus();
    // Qt's widgets are built without unwinding: the menu is built, laid out
    // as its loop shows it, and ended (its window's end allocates too) on the
    // memory kept back, as a dialog is (ShiftDialog.cpp); the command chosen
    // runs after, in a trap of its own.
    std::string chosen;
    {
        const qel::Reserve::Use building;
        QMenu menu(this);
        menu.setObjectName(kind == ContextMenu::Cell  ? "cellMenu"
                           : kind == ContextMenu::Row ? "rowMenu"
                                                      : "columnMenu");
        // Each entry is enabled as its command is and runs it once the menu has
        // closed, so that a dialog the command opens is not opened from within the menu.
        auto add = [&](const std::string& id, const char* caption = nullptr) {
            QAction* command = CommandAction(id);
            if (!command) return;
            QAction* a = menu.addAction(caption ? QString(caption) : command->text());
            a->setObjectName(Q(id));
            a->setEnabled(command->isEnabled());
            connect(a, &QAction::triggered, &menu,
                    [&chosen, id] { Trapped(Entry::Command, [&] { chosen = id; }); });
        };
        add("Edit.Cut");
        add("Edit.Copy");
        add("Edit.Paste");
        menu.addSeparator();
        const bool rows = kind == ContextMenu::Row;
        if (kind == ContextMenu::Cell) {
            add("Insert.Cells", "&Insert\u2026");
            add("Edit.Delete", "&Delete\u2026");
            add("Edit.ClearContents");
        } else {
            add(rows ? "Insert.Rows" : "Insert.Columns", "&Insert");
            add("Edit.Delete", "&Delete");
            add("Edit.ClearContents");
            menu.addSeparator();
            add(rows ? "Format.RowHeight" : "Format.ColumnWidth",
                rows ? "&Row Height\u2026" : "Column &Width\u2026");
            add(rows ? "Format.HideRows" : "Format.HideColumns", "&Hide");
            add(rows ? "Format.UnhideRows" : "Format.UnhideColumns", "&Unhide");
        }
        WithinQt([&] { return menu.exec(at); });
    }
    if (!chosen.empty()) RunCommand(chosen);
}

} // namespace qelWorkbench::app
