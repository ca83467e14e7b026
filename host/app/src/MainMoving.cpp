// Moving around the workbook: Find and Replace, Go To and the Name Box,
// Select All. The search is CellSearch's; replacing types the new text through
// the user's entry path, so protection, validation and events apply as they do
// for typing.
#include "qelWorkbench/app/MainWindow.h"

#include "FindDialog.h"
#include "QtStrings.h"
#include "WorkProgress.h"

#include "qelWorkbench/app/SheetArea.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/sheet/calculation.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/useractions.h"
#include "qel/variant.h"

#include <QKeySequence>
#include <QLineEdit>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelWorkbench::app {

namespace {

bool LockedAgainstUser(qelxl::Worksheet& ws, long row, long col) {
    return ws.ProtectContents() && qelxl::IsCellLocked(ws, row, col);
}

// Where a search starts: the active cell, or A1 when a drawing object is selected.
std::pair<long, long> StartCell(qelxl::Application& app) {
    try {
        const qelxl::Range cell = app.ActiveCell();
        return {cell.Row(), cell.Column()};
    } catch (const qel::Error&) {
        return {1, 1};
    }
}

// "1 cell", "1,234 cells": the digits grouped by the program's thousands
// separator.
std::string Cells(long n, const std::string& thousands) {
    if (n == 1) return "1 cell";
    std::string digits = std::to_string(n);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, thousands);
    return digits + " cells";
}

// What Replace types into a cell for its replaced text. A cell holding a text
// keeps a text: typed bare, "0012" would become the number 12, "1/2" a date
// and "=b" a formula, and a leading apostrophe of the text would be lost.
std::string Retyped(qelxl::Worksheet& ws, long row, long col, std::string replaced) {
    if (replaced.empty() || ws.Objects().Formats.At(row, col).NumberFormat == "@") return replaced;
    const qelxl::Range cell = ws.Cells(row, col);
    if (cell.HasFormula() == qel::Variant(false) && cell.Value().IsString()) replaced.insert(0, 1, '\'');
    return replaced;
}

// Whether typing `typed` would be refused before it reaches the cell: part
// of an array, or a formula that does not read. Replace All counts these
// instead of letting the entry path tell each one.
bool RefusedEntry(qelxl::Worksheet& ws, long row, long col, const std::string& typed) {
    if (ws.Cells(row, col).HasArray()) return true;
    if (typed.size() < 2 || typed[0] != '=' || ws.Objects().Formats.At(row, col).NumberFormat == "@") return false;
    try {
        ws.Parent().Evaluate(typed, ws, row, col);
        return false;
    } catch (const qel::Error&) {
        return true;
    }
}

} // namespace

void MainWindow::AddMovingCommands(std::vector<WindowCommand>& list) {
    list.push_back({.id = "Edit.Find",
                    .caption = "&Find\u2026",
                    .menu = "&Edit",
                    .standardKey = QKeySequence::Find,
                    .run = [this] { ShowFind(false); },
                    .needsWorkbook = true,
                    .separatorBefore = true});
    list.push_back({.id = "Edit.Replace",
                    .caption = "R&eplace\u2026",
                    .menu = "&Edit",
                    .shortcut = "Ctrl+H",
                    .run = [this] { ShowFind(true); },
                    .needsWorkbook = true});
    list.push_back({.id = "Edit.GoTo",
                    .caption = "&Go To\u2026",
                    .menu = "&Edit",
                    .shortcut = "F5",
                    .run = [this] { GoToAsked(); },
                    .needsWorkbook = true});
    list.push_back({.id = "Edit.SelectAll",
                    .caption = "Select &All",
                    .menu = "&Edit",
                    .standardKey = QKeySequence::SelectAll,
                    .run =
                        [this] {
                            if (qelxl::Worksheet* ws = area_->Sheet()) area_->SelectRange(ws->Cells());
                        },
                    .needsWorkbook = true});
}

void MainWindow::ShowFind(bool replace) {
    // Qt's widgets are built without unwinding: one whose making ran out of
    // memory would stay half made in its parent, to be deleted twice. The
    // dialog is built and shown on the memory kept back.
    const qel::Reserve::Use building;
    auto* dialog = findChild<FindDialog*>("frm_Find");
    if (!dialog) {
        dialog = new FindDialog(this);
        dialog->onFindNext = [this](const SearchOptions& o) { FindNext(o); };
        dialog->onFindAll = [this](const SearchOptions& o) { return FindAll(o); };
        dialog->onShowHit = [this](const CellHit& hit) { ShowCell(hit); };
        dialog->onReplace = [this](const SearchOptions& o, const std::string& with) { Replace(o, with); };
        dialog->onReplaceAll = [this](const SearchOptions& o, const std::string& with) {
            ReplaceAll(o, with);
        };
    }
    dialog->ShowTab(replace);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool MainWindow::FindNext(const SearchOptions& options) {
    if (addin_->Busy() || running_ || !area_->Sheet() || options.what.empty()) return false;
    if (area_->Editing() && !area_->CommitEdit()) return false;
    const auto [row, col] = StartCell(*app_);
    std::optional<CellHit> hit = FindNextCell(*area_->Sheet(), row, col, options);
    if (!hit) {
        qel::MsgBox("Nothing matching \u201c" + options.what + "\u201d was found.",
                    qel::vbOKOnly | qel::vbInformation, app_->Name());
        return false;
    }
    return ShowCell(*hit);
}

std::vector<CellHit> MainWindow::FindAll(const SearchOptions& options) {
    if (addin_->Busy() || running_ || !area_->Sheet()) return {};
    return FindAllCells(*area_->Sheet(), options);
}

bool MainWindow::ShowCell(const CellHit& hit) {
    if (addin_->Busy() || running_ || !hit.sheet) return false;
    // A hit listed earlier may be of a workbook closed since.
    qelxl::Workbook* book = nullptr;
    for (long i = 1; i <= app_->Workbooks().Count() && !book; ++i)
        for (long k = 1; k <= app_->Workbooks().Item(i).Worksheets().Count(); ++k)
            if (&app_->Workbooks().Item(i).Worksheets().Item(k) == hit.sheet)
                book = &app_->Workbooks().Item(i);
    if (!book || hit.sheet->Visible() != qelxl::xlSheetVisible) return false;
    if (area_->Editing() && !area_->CommitEdit()) return false;
    if (book != shownBook_ && !user_.ActivateWorkbook(*book)) return false;
    if (hit.sheet != &book->ActiveSheet() && !user_.ActivateSheet(*hit.sheet)) return false;
    Follow(false);
    area_->SelectRange(hit.sheet->Cells(hit.row, hit.col));
    Sync();
    // The dialog steps aside when it hides the cell found.
    auto* dialog = findChild<FindDialog*>("frm_Find");
    const QRect cell = area_->Layout().AreaRect({hit.row, hit.col, hit.row, hit.col});
    if (dialog && dialog->isVisible() && !cell.isEmpty()) {
        const QRect shown(area_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        QRect frame = dialog->frameGeometry();
        if (frame.intersects(shown)) {
            const QRect room = geometry();
            const int below = shown.bottom() + 24, above = shown.top() - 24 - frame.height();
            frame.moveTop(below + frame.height() <= room.bottom() || above < room.top() ? below : above);
            dialog->move(frame.topLeft());
        }
    }
    return true;
}

bool MainWindow::Replace(const SearchOptions& options, const std::string& with) {
    if (addin_->Busy() || running_ || !area_->Sheet() || options.what.empty()) return false;
    if (area_->Editing() && !area_->CommitEdit()) return false;
    // The active cell is replaced when it matches; then, or else, the next
    // matching cell becomes the active one.
    qelxl::Worksheet& ws = *area_->Sheet();
    const auto [row, col] = StartCell(*app_);
    const qelxl::Range cell = ws.Cells(row, col);
    const std::string text = SearchText(ws, cell.Row(), cell.Column(), true);
    if (!TextMatches(text, options)) return FindNext(options);
    if (LockedAgainstUser(ws, cell.Row(), cell.Column())) {
        qel::MsgBox("The cell is locked on a protected sheet: nothing was replaced.",
                    qel::vbOKOnly | qel::vbExclamation, app_->Name());
        return false;
    }
    const std::string replaced = Retyped(ws, cell.Row(), cell.Column(), ReplaceInText(text, with, options));
    const bool changed = UserEdit({EditScope::Kind::Cells, cell, "Replace"},
                                  [&] { return user_.Type(cell, replaced) == qelxl::EntryResult::Accepted; });
    Edited();
    if (std::optional<CellHit> next = FindNextCell(ws, cell.Row(), cell.Column(), options))
        ShowCell(*next);
    else
        Sync();
    return changed;
}

int MainWindow::ReplaceAll(const SearchOptions& options, const std::string& with) {
    if (addin_->Busy() || running_ || !area_->Sheet() || options.what.empty()) return 0;
    if (area_->Editing() && !area_->CommitEdit()) return 0;
    const std::string thousands = qel::CStr(app_->International(qelxl::xlThousandsSeparator));
    auto cells = [&](long n) { return Cells(n, thousands); };
    SearchOptions inFormulas = options;
    inFormulas.formulas = true;
    // The progress window's delay runs from here: the search and the cells
    // kept for Undo come before the first cell changes, and over a million
    // cells take seconds.
    WorkProgress progress(this, "Replace All", "Searching\u2026", 0, progressDelay_);
    const std::vector<CellHit> hits = FindAllCells(*area_->Sheet(), inFormulas, [&] { return progress.Wait(); });
    if (progress.Cancelled()) {
        qel::MsgBox("Replace All was cancelled: replaced in 0 cells.", qel::vbOKOnly | qel::vbExclamation,
                    app_->Name());
        return 0;
    }
    if (hits.empty()) {
        progress.hide();
        qel::MsgBox("Nothing matching \u201c" + options.what + "\u201d was found.",
                    qel::vbOKOnly | qel::vbInformation, app_->Name());
        return 0;
    }
    // Locked cells of protected sheets are left as they are and reported
    // once; the others change, one edit per sheet.
    long locked = 0;
    std::map<qelxl::Worksheet*, std::vector<CellHit>> bySheet;
    std::vector<qelxl::Worksheet*> order;
    for (const CellHit& h : hits) {
        if (LockedAgainstUser(*h.sheet, h.row, h.col)) {
            ++locked;
            continue;
        }
        if (!bySheet.contains(h.sheet)) order.push_back(h.sheet);
        bySheet[h.sheet].push_back(h);
    }
    int changed = 0;
    long refused = 0, invalid = 0, done = 0;
    // Each sheet's cells as their runs: Undo and Redo select them, and a
    // column replaced is one area, not one a cell.
    auto scopeOn = [&](qelxl::Worksheet* ws) {
        return EditScope{EditScope::Kind::Cells, qelxl::Range(*ws, HitAreas(bySheet[ws], *ws)),
                         "Replace All"};
    };
    const long total = static_cast<long>(hits.size()) - locked;
    progress.Count(total, QString("Replacing in %1\u2026").arg(Q(cells(total))));
    // While the cells change, reading a value calculates nothing: the
    // workbooks calculate once at the end, as after one entry, however many
    // cells change (each entry's own step would calculate all that depends on
    // the cells, and every volatile formula, again).
    std::vector<std::unique_ptr<qelxl::CalculationHold>> holds;
    for (long i = 1; i <= app_->Workbooks().Count(); ++i)
        holds.push_back(std::make_unique<qelxl::CalculationHold>(app_->Workbooks().Item(i)));
    // Until then a changed formula has no value yet: the sheet keeps showing
    // its last picture while the progress window is up, not 0s.
    struct LastPicture {
        qelxl::Application& app;
        const bool updating;
        explicit LastPicture(qelxl::Application& a) : app(a), updating(a.ScreenUpdating()) {
            app.SetScreenUpdating(false);
        }
        ~LastPicture() { app.SetScreenUpdating(updating); }
        LastPicture(const LastPicture&) = delete;
        LastPicture& operator=(const LastPicture&) = delete;
    };
    auto lastPicture = std::make_unique<LastPicture>(*app_);
    // A circle the replaced cells close is told once, not once a cell.
    struct CircleNotice {
        qelxl::UserActions& user;
        explicit CircleNotice(qelxl::UserActions& u) : user(u) { user.HoldCircleNotice(); }
        ~CircleNotice() { user.ReleaseCircleNotice(); }
    } circleNotice(user_);
    auto replaceOn = [&](qelxl::Worksheet* ws) {
        bool any = false;
        for (const CellHit& h : bySheet[ws]) {
            // The window, when it shows, shows a cell already done.
            if (progress.Cancelled() || (done > 0 && !progress.Step(done))) break;
            ++done;
            const qelxl::Range cell = ws->Cells(h.row, h.col);
            const std::string typed =
                Retyped(*ws, h.row, h.col, ReplaceInText(SearchText(*ws, h.row, h.col, true), with, inFormulas));
            if (RefusedEntry(*ws, h.row, h.col, typed)) {
                ++refused;
                continue;
            }
            // The cell's rule would ask about each such cell in a box of its own.
            if (user_.ValidationRefuses(cell, typed)) {
                ++invalid;
                continue;
            }
            if (user_.Type(cell, typed) != qelxl::EntryResult::Accepted) continue;
            any = true;
            ++changed;
        }
        return any;
    };
    // One undo takes back the whole replace: the other sheets' edits are parts of the first's.
    if (!order.empty())
        UserEdit(scopeOn(order.front()), [&] {
            bool any = replaceOn(order.front());
            for (size_t i = 1; i < order.size() && !progress.Cancelled(); ++i)
                any = UserEdit(scopeOn(order[i]), [&] { return replaceOn(order[i]); }) || any;
            return any;
        });
    progress.hide();
    holds.clear();
    lastPicture.reset();
    Edited();
    Sync();
    if (std::optional<std::string> circle = user_.ReleaseCircleNotice())
        qel::MsgBox(*circle, qel::vbOKOnly | qel::vbExclamation, app_->Name());
    const auto were = [](long n) { return n == 1 ? " was" : " were"; };
    std::string told;
    if (progress.Cancelled())
        told = "Replace All was cancelled: replaced in " + cells(changed) + ".";
    else if (changed == 0 && locked + refused + invalid > 0)
        told = "Nothing was replaced:";
    else
        told = "Replaced in " + cells(changed) + ".";
    const bool nothing = told.back() == ':';
    if (locked > 0)
        told += " " + cells(locked) + " locked on a protected sheet" +
                (nothing ? "." : were(locked) + std::string(" not changed."));
    if (refused > 0)
        told += " " + cells(refused) + were(refused) +
                " not changed: the replacement would break a formula or part of an array.";
    if (invalid > 0)
        told += " " + cells(invalid) + were(invalid) +
                " left as they were: their validation refuses the new value.";
    qel::MsgBox(told,
                qel::vbOKOnly | (locked + refused + invalid > 0 || progress.Cancelled() ? qel::vbExclamation
                                                                                        : qel::vbInformation),
                app_->Name());
    return changed;
}

bool MainWindow::GoTo(const std::string& reference) {
    if (addin_->Busy() || running_ || !area_->Sheet()) return false;
    if (area_->Editing() && !area_->CommitEdit()) return false;
    std::optional<qelxl::Range> target = ResolveReference(*area_->Sheet(), reference);
    if (!target) {
        qel::MsgBox("\u201c" + reference + "\u201d is neither a cell reference nor a name of this workbook.",
                    qel::vbOKOnly | qel::vbExclamation, app_->Name());
        RefreshFormulaBar();
        return false;
    }
    qelxl::Worksheet& ws = target->Parent();
    if (ws.Visible() != qelxl::xlSheetVisible) {
        qel::MsgBox("\u201c" + reference + "\u201d is on the hidden sheet \u201c" + ws.GetName() +
                        "\u201d. Format > Sheet > Unhide\u2026 shows the sheet again.",
                    qel::vbOKOnly | qel::vbExclamation, app_->Name());
        RefreshFormulaBar();
        return false;
    }
    if (&ws != area_->Sheet() && !user_.ActivateSheet(ws)) return false;
    Follow(false);
    area_->SelectRange(*target);
    Sync();
    area_->setFocus();
    return true;
}

bool MainWindow::GoToAsked() {
    const std::string reference =
        qel::InputBox("Go to the cell, the range or the name (C12, Sheet2!B4, a defined name):", "Go To",
                      nameBox_->text().toStdString());
    if (reference.empty()) return false;
    return GoTo(reference);
}

} // namespace qelWorkbench::app
