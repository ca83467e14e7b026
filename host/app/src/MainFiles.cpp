// The main window's files, sheets and copied blocks.
#include "qelWorkbench/app/MainWindow.h"

#include "FileGuard.h"

#include "qelWorkbench/app/SheetArea.h"

#include "ChangeMark.h"
#include "ClipboardCells.h"
#include "UndoList.h"
#include "WorkProgress.h"

#include "common/MethodBlocks.h"
#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabBar>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qelWorkbench::app {

namespace {

const char* kFilter = "Workbooks (*.xlsx;*.xlsm)|*.xlsx;*.xlsm|All Files (*.*)|*.*";

// A method worksheet whose blocks another program changed would show sums
// that read part of them: it is named once, as the workbook opens, before
// anyone reads its figures.
void TellDisagreeingBlocks(qelxl::Workbook& book) {
    std::string told;
    // The check names the blocks of a file written before they were named;
    // that is no change of the person's to be asked about on closing.
    const bool saved = book.Saved();
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        qelxl::Worksheet& ws = book.Worksheets().Item(i);
        const std::string said = qelcommon::BlockDisagreement(ws);
        if (!said.empty()) told += (told.empty() ? "" : "\n\n") + ("Worksheet \"" + ws.GetName() + "\": " + said);
    }
    if (saved) book.SetSaved(true);
    if (!told.empty()) qel::MsgBox(told, qel::vbOKOnly | qel::vbExclamation, qelcommon::kBlockDisagreementTitle);
}

// The path the user chose, or nothing when the dialog was cancelled.
std::optional<std::string> AskPath(QWidget& owner, long mode, const std::string& proposed) {
    qelcommon::CFileOpenSaveDialog dialog;
    long flags = qelcommon::OFN_EXPLORER | qelcommon::OFN_LONGNAMES |
                 (mode == 0 ? qelcommon::OFN_FILEMUSTEXIST : qelcommon::OFN_OVERWRITEPROMPT);
    dialog.Init(kFilter, 1, 0, QString::fromStdString(proposed), mode == 0 ? "Open" : "Save As",
                static_cast<std::int64_t>(owner.winId()), flags);
    dialog.DefaultExt("xlsx");
    if (!dialog.Show(mode)) return std::nullopt;
    std::string path = dialog.FileName().toStdString();
    if (path.empty()) return std::nullopt;
    return path;
}

void Tell(const qel::Error& error) {
    qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbCritical, "Qel Workbench");
}

} // namespace

// ---------------------------------------------------------------- files

void MainWindow::NewWorkbook() {
    if (addin_->Busy()) return;
    qelxl::Workbook& book = app_->Workbooks().Add();
    // New workbooks count on from Book1; the add-in workbook is none of them.
    std::string name;
    do
        name = "Book" + std::to_string(++lastBook_);
    while (app_->Workbooks().Find(name));
    book.SetName(name);
    ClearUndo();
    addin_->SheetShown();
    Sync();
}

bool MainWindow::Open() {
    if (addin_->Busy()) return false;
    std::optional<std::string> path = AskPath(*this, 0, "");
    return path && OpenPath(*path);
}

bool MainWindow::OpenPath(const std::string& path) {
    if (!files_.open) return false;
    // Another program holds the file: the user decides.
    if (const std::string held = HeldBy(path, nullptr);
        !held.empty() &&
        qel::MsgBox(
            held + "\n\nOpen it anyway? If both of you save it, the later save replaces the other's changes.",
            qel::vbYesNo | qel::vbExclamation | qel::vbDefaultButton2, "Qel Workbench") != qel::vbYes) {
        Sync();
        return false;
    }
    qelxl::Workbook* opened = nullptr;
    try {
        // A large file takes seconds: past the delay the window says which
        // sheet it reads, then the calculation; Esc stops it, opening nothing.
        WorkProgress progress(
            this, "Open",
            QString("Opening \u201c%1\u201d\u2026").arg(QFileInfo(QString::fromStdString(path)).fileName()),
            0, progressDelay_);
        opened = &files_.open(*app_, path, nullptr, &progress);
    } catch (const qel::Error& error) {
        // A stop the person asked for needs no word.
        if (error.Number() != qel::vb::UserInterrupt) Tell(error);
        Sync();
        return false;
    }
    // The workbook is open: its lock, the recent files and the window follow
    // it on the memory kept back, so that the open is not told as failed.
    const qel::Reserve::Use opening;
    guard_->Opened(*opened, opened->FullName());
    NoteRecent(path);
    ClearUndo();
    addin_->SheetShown();
    Sync();
    TellDisagreeingBlocks(*opened);
    // The next key typed goes into the opened sheet.
    area_->setFocus();
    return true;
}

bool MainWindow::SaveBook(qelxl::Workbook& book, bool askPath) {
    std::string path = book.FullName();
    if (askPath || book.Path().empty()) {
        std::optional<std::string> chosen = AskPath(*this, 1, book.Path().empty() ? book.GetName() : path);
        if (!chosen) return false;
        path = *chosen;
        // A name without an extension is a workbook file.
        if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) path += ".xlsx";
    }
    if (!files_.save) return false;
    // Another program holds the file (a Save As onto it, or a save after it
    // took the file over), or saved it since: replacing it is the user's
    // choice, as opening it is. No saves the workbook under another name.
    const auto replace = [](const std::string& told, const char* question) {
        return told.empty() ? qel::vbYes
                            : qel::MsgBox(told + "\n\n" + question,
                                          qel::vbYesNoCancel | qel::vbExclamation | qel::vbDefaultButton3,
                                          "Qel Workbench");
    };
    int replacing = replace(HeldBy(path, &book),
                            "Do you want to replace it with this workbook? Yes replaces it, and a save of the "
                            "other program replaces yours in turn; No saves the workbook under another name.");
    if (replacing == qel::vbYes)
        replacing = replace(guard_->ChangedOnDisk(book, path),
                            "Do you want to replace it with this workbook? Yes replaces it and what was "
                            "changed there is lost; No saves the workbook under another name.");
    if (replacing == qel::vbNo) return SaveBook(book, true);
    if (replacing != qel::vbYes) {
        Sync();
        return false;
    }
    // Once the file is written, its lock, the recent files and the window
    // follow it on the memory kept back, so that the save is not told as failed.
    std::optional<qel::Reserve::Use> saved;
    try {
        // A save cannot stop part-way leaving the old file and the workbook
        // as they were: its window shows how far it got and offers no Cancel.
        WorkProgress progress(
            this, "Save", QString("Saving \u201c%1\u201d\u2026").arg(QString::fromStdString(book.GetName())),
            0, progressDelay_);
        progress.SetCancellable(false);
        files_.save(book, path, &progress);
        saved.emplace();
        progress.hide();
    } catch (const qel::Error& error) {
        if (error.Number() == qel::xlsx::kReadOnly) {
            // The file stays as it is; the work can still go elsewhere.
            const int answer = qel::MsgBox(error.Description() + ".\n\nDo you want to save the workbook under another name?",
                                           qel::vbYesNo | qel::vbExclamation, "Qel Workbench");
            if (answer == qel::vbYes) return SaveBook(book, true);
        } else {
            Tell(error);
        }
        Sync();
        return false;
    }
    guard_->Opened(book, book.FullName());
    NoteRecent(path);
    Sync();
    return true;
}

bool MainWindow::Save() {
    if (addin_->Busy() || !shownBook_) return false;
    if (area_->Editing() && !area_->CommitEdit()) return false;
    return SaveBook(*shownBook_, false);
}

bool MainWindow::SaveAs() {
    if (addin_->Busy() || !shownBook_) return false;
    if (area_->Editing() && !area_->CommitEdit()) return false;
    return SaveBook(*shownBook_, true);
}

int MainWindow::AskSaveChanges(const qelxl::Workbook& book) {
    return qel::MsgBox("Do you want to save the changes you made to '" + book.GetName() + "'?",
                       qel::vbYesNoCancel | qel::vbExclamation, app_->Name());
}

bool MainWindow::AskToSave(qelxl::Workbook& book) {
    if (book.Saved()) return true;
    const int answer = AskSaveChanges(book);
    if (answer == qel::vbCancel) return false;
    if (answer == qel::vbYes) return SaveBook(book, false);
    return true;
}

bool MainWindow::CloseWorkbook() {
    if (addin_->Busy() || !shownBook_) return false;
    // An entry being typed (in the cell or the formula bar) is work: it goes
    // in first, and the question below asks about it. One that cannot go in
    // keeps the workbook.
    if (!EnterTyping()) return false;
    qelxl::Workbook& book = *shownBook_;
    if (!AskToSave(book)) return false;
    area_->SetSheet(nullptr);
    bool closed = book.Close(false);
    if (closed) ClearUndo();
    if (closed && app_->Workbooks().Count() > 0) addin_->SheetShown();
    Sync();
    return closed;
}

bool MainWindow::CloseAll() {
    if (addin_->Busy()) return false;
    if (!EnterTyping()) return false;
    // Each changed workbook is asked about once, shown while it is; a save
    // that fails asks about that one again, never about those answered No.
    for (long i = 1; i <= app_->Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app_->Workbooks().Item(i);
        if (book.Saved()) continue;
        if (&book != shownBook_ && user_.ActivateWorkbook(book)) {
            addin_->SheetShown();
            Sync();
        }
        while (!book.Saved()) {
            const int answer = AskSaveChanges(book);
            if (answer == qel::vbCancel) return false;
            if (answer == qel::vbNo) break;
            SaveBook(book, false);
        }
    }
    area_->SetSheet(nullptr);
    ClearUndo();
    while (app_->Workbooks().Count() > 0)
        if (!app_->Workbooks().Item(1).Close(false)) {
            Sync();
            return false;
        }
    Sync();
    return true;
}

bool MainWindow::AskToolWindows() {
    // What a tool window writes goes into a workbook: it asks before the workbooks do.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || w->parentWidget() != this ||
            w->metaObject()->indexOfMethod("AskToSaveEntries()") < 0)
            continue;
        bool goOn = true;
        if (QMetaObject::invokeMethod(w, "AskToSaveEntries", Qt::DirectConnection, Q_RETURN_ARG(bool, goOn)) && !goOn)
            return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // A close that fails partway keeps the window, with what is still open.
    bool closing = false;
    Command([&] {
        closing = !addin_->Busy() && AskToolWindows() && CloseAll();
        if (closing) CloseToolWindows();
    });
    closing ? e->accept() : e->ignore();
}

// ---------------------------------------------------------------- sheets and workbooks

bool MainWindow::ActivateTab(int index) {
    if (addin_->Busy() || index < 0 || index >= static_cast<int>(tabSheets_.size())) return false;
    auto* sheet = const_cast<qelxl::Worksheet*>(tabSheets_[static_cast<size_t>(index)]);
    // A formula being typed points on the other sheet.
    if (area_->Editing() && area_->ShowSheetWhilePointing(*sheet)) {
        Sync();
        return true;
    }
    if (!EnterTyping()) return false;
    bool done = sheet != &shownBook_->ActiveSheet() ? user_.ActivateSheet(*sheet) : true;
    Sync();
    return done;
}

void MainWindow::InsertSheet() {
    if (addin_->Busy() || !shownBook_) return;
    area_->CancelEdit();
    UserEdit({EditScope::Kind::Sheets, {}, "Insert Sheet"}, [this] {
        qelxl::Worksheet& before = shownBook_->ActiveSheet();
        qelxl::Worksheet& added = shownBook_->Worksheets().Add(&before);
        user_.ActivateSheet(added);
        return true;
    });
    Sync();
}

bool MainWindow::RenameSheet() {
    if (addin_->Busy() || !shownBook_) return false;
    qelxl::Worksheet& ws = shownBook_->ActiveSheet();
    std::string name = qel::InputBox("Sheet name:", "Rename Sheet", ws.GetName());
    if (name.empty() || name == ws.GetName()) return false;
    // The engine refuses a name in use in words about things this program has not.
    if (const qelxl::Worksheet* other = shownBook_->Worksheets().Find(name); other && other != &ws) {
        qel::MsgBox("This workbook already has a sheet named \"" + other->GetName() + "\". Choose another name.",
                    qel::vbOKOnly | qel::vbExclamation, app_->Name());
        Sync();
        return false;
    }
    try {
        UserEdit({EditScope::Kind::Sheets, {}, "Rename Sheet"}, [&] {
            ws.SetName(name);
            return true;
        });
    } catch (const qel::Error& error) {
        // The engine's rule, in its words; the tab keeps its name.
        qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbExclamation, app_->Name());
        Sync();
        return false;
    }
    Sync();
    return true;
}

bool MainWindow::ActivateWorkbook(const std::string& name) {
    if (addin_->Busy()) return false;
    if (!EnterTyping()) return false;
    qelxl::Workbook* book = app_->Workbooks().Find(name);
    if (!book || !user_.ActivateWorkbook(*book)) return false;
    addin_->SheetShown();
    Sync();
    return true;
}

// ---------------------------------------------------------------- copied blocks

namespace {

// Marks what a cut put on the clipboard: once the cut ends, it pastes nothing.
constexpr const char* kCutMark = "qelCut";

// Cells no longer there: their sheet deleted since they were taken (Parent
// refuses it) or their workbook closed.
bool Gone(const qelxl::Range& cells) {
    try {
        return cells.Parent().Parent().Closed();
    } catch (const qel::Error&) {
        return true;
    }
}

// Another program's table, read beside the window: a large one takes
// seconds, through which the progress window shows. Cancel leaves the
// reading to end on its own, unused.
std::optional<clipboard::Rows> ReadTable(const QString& html, QWidget* owner, std::chrono::milliseconds delay,
                                         bool& cancelled) {
    struct Reading {
        std::mutex lock;
        std::condition_variable done;
        std::optional<std::optional<clipboard::Rows>> rows;
        std::exception_ptr failed;
    };
    auto reading = std::make_shared<Reading>();
    std::thread([reading, html] {
        // Running out of memory here must reach the paste's own trap, not end the program.
        std::optional<clipboard::Rows> rows;
        std::exception_ptr failed;
        try {
            rows = clipboard::FromHtml(html);
        } catch (...) {
            failed = std::current_exception();
        }
        const std::lock_guard hold(reading->lock);
        reading->failed = failed;
        reading->rows = std::move(rows);
        reading->done.notify_all();
    }).detach();
    WorkProgress progress(owner, "Paste", "Reading the table\u2026", 0, delay);
    std::unique_lock hold(reading->lock);
    while (!reading->done.wait_for(hold, std::chrono::milliseconds(10), [&] { return reading->rows.has_value(); })) {
        hold.unlock();
        const bool goOn = progress.Wait();
        hold.lock();
        if (!goOn) {
            cancelled = true;
            return std::nullopt;
        }
    }
    if (reading->failed) std::rethrow_exception(reading->failed);
    return std::move(*reading->rows);
}

} // namespace

void MainWindow::Copy() {
    if (addin_->Busy() || !area_->Sheet() || area_->Editing()) return;
    Place(false);
}

void MainWindow::Cut() {
    if (addin_->Busy() || !area_->Sheet() || area_->Editing()) return;
    // A block that cannot be moved is refused now, before it is marked or
    // put on the clipboard: the paste would refuse it anyway.
    try {
        if (app_->SelectionTypeName() == "Range" && app_->Selection().AreaList().size() == 1)
            if (const std::string why = qelxl::CutRefusal(app_->Selection()); !why.empty()) {
                qel::MsgBox(why, qel::vbOKOnly | qel::vbExclamation, app_->Name());
                return;
            }
    } catch (const qel::Error&) {
        // No selection to read: nothing is cut.
    }
    Place(true);
}

void MainWindow::Place(bool cut) {
    try {
        if (app_->SelectionTypeName() != "Range") return;
        qelxl::Range sel = app_->Selection();
        if (sel.AreaList().size() != 1) {
            qel::MsgBox("That command cannot be used on multiple selections.", qel::vbOKOnly | qel::vbExclamation,
                        app_->Name());
            return;
        }
        // Other programs take the texts, which a large block takes seconds to
        // read and write out: past the delay the progress window shows, its
        // bar a third for the reading and the rest for the two texts, and
        // Cancel leaves the last copy where it was.
        WorkProgress progress(this, cut ? "Cut" : "Copy", "Copying\u2026", 0, progressDelay_);
        long all = 0;
        const std::optional<clipboard::Rows> rows = clipboard::ShownTexts(sel, [&](long done, long read) {
            if (!all) progress.Count(3 * read, QString("Copying %1 rows\u2026").arg(read));
            all = read;
            return progress.Step(done);
        });
        if (!rows || !progress.Wait()) return;
        std::unique_ptr<QMimeData> made(clipboard::MimeData(*rows, [&](long done, long written) {
            return progress.Step(all + done * 2 * all / std::max(1L, written));
        }));
        if (!made || !progress.Wait()) return;
        // Everything a cut needs is made before the clipboard takes it, its
        // mark too: where memory runs out, the clipboard and the last copy
        // are as they were. The pointer tells a paste here whether the
        // clipboard still holds this copy.
        std::unique_ptr<ChangeMark> mark;
        if (cut) {
            mark = std::make_unique<ChangeMark>(undo_->Now());
            made->setProperty(kCutMark, true);
        }
        placed_ = made.get();
        copied_ = std::move(sel);
        cut_ = std::move(mark);
        marked_ = true;
        QGuiApplication::clipboard()->setMimeData(made.release());
    } catch (const qel::Error&) {
        // No selection to read: nothing is copied and the last copy stays.
    }
}

void MainWindow::EndCut() {
    if (!cut_) return;
    copied_ = qelxl::Range();
    cut_.reset();
}

bool MainWindow::CutOutdated() const {
    return cut_ && !SameInBoth(*cut_, undo_->Now());
}

void MainWindow::EndCopyMark() {
    marked_ = false;
    EndCut();
}

qelxl::Range MainWindow::MarkedCopy() const {
    if (!marked_ || copied_.IsNothing() || !ClipboardHoldsCopy() || CutOutdated() || Gone(copied_)) return {};
    return copied_;
}

void MainWindow::ForgetGoneCopy() {
    // Whatever took the cells away (Delete Sheet, an undo of Insert Sheet, a
    // close, a command's own code), the copy ends with them: nothing frames
    // or pastes them, and the texts it left on the clipboard stand for them.
    if (copied_.IsNothing() || !Gone(copied_)) return;
    copied_ = qelxl::Range();
    cut_.reset();
}

bool MainWindow::ClipboardHoldsCopy() const {
    return placed_ && static_cast<const QObject*>(QGuiApplication::clipboard()->mimeData()) == placed_.data();
}

void MainWindow::Paste() {
    if (addin_->Busy() || !area_->Sheet() || area_->Editing()) return;
    bool copied = ClipboardHoldsCopy();
    if (copied) {
        // The user's edits end the cut as they are made; what else changed the
        // workbook since (an undo, a command of a method menu, a tool window)
        // ends it here: the cells cut may no longer be where they were, nor hold
        // what was cut. A workbook opened since, to paste into, changes nothing.
        if (CutOutdated()) EndCut();
        ForgetGoneCopy();
        // A cut that ended pastes nothing. Copied cells no longer where they
        // were (their workbook closed, their sheet deleted, lines moved): the
        // texts the copy left stand for them.
        if (copied_.IsNothing() && placed_->property(kCutMark).toBool()) return;
        copied = !copied_.IsNothing();
    }
    if (!(copied ? PasteCopied() : PasteOffered())) {
        Sync();
        return;
    }
    Edited();
}

bool MainWindow::Entered(qelxl::EntryResult result) {
    if (result != qelxl::EntryResult::Accepted) return false;
    area_->ShowChanges(user_.Changes());
    return true;
}

bool MainWindow::PasteCopied() {
    // Copied cells go onto every selected area; cut cells onto the
    // selected block, or the active cell when several are selected.
    qelxl::Range target = app_->ActiveCell();
    if (app_->SelectionTypeName() == "Range")
        if (const qelxl::Range sel = app_->Selection(); !cut_ || sel.AreaList().size() == 1) target = sel;
    // Onto a filtered list copied rows go to the rows it shows, as another
    // program's rows do. A block past the sheet's end is refused, saying so,
    // and keeps nothing.
    std::vector<qelxl::Area> blocks;
    for (const qelxl::Area& a : target.AreaList())
        if (const std::optional<qelxl::Area> to =
                qelxl::UserActions::PasteArea(copied_, qelxl::Range(target.Parent(), a), cut_ != nullptr))
            blocks.push_back(*to);
    const qelxl::Range block =
        blocks.size() == target.AreaList().size() ? qelxl::Range(target.Parent(), blocks) : target;
    // A large block takes seconds. Cancel or Esc stops a copy's paste at any
    // point while what it wrote can be undone (its cells go back, and the
    // formulas reading them are calculated as they were; past the cells
    // Undo keeps, Cancel goes), a cut's only before any cell is written.
    WorkProgress progress(this, cut_ ? "Cut" : "Paste", "Pasting\u2026", 0, progressDelay_);
    EditProgress told(progress, *app_);
    // A copy's frame stays for the next paste (the edit ends it); cut cells
    // are pasted once.
    const bool marked = marked_;
    const bool pasted =
        cut_ ? UserEdit({EditScope::Kind::MoveCells, copied_, "Cut", {}, block},
                        [&] { return told.Writes() && Entered(user_.Move(copied_, target)); })
             : UserEdit({EditScope::Kind::Cells, block, "Paste"}, [&] {
                   return told.Writes([this] { return EditCanBeUndone(); }) &&
                          Entered(user_.Paste(copied_, target)) && !progress.Cancelled();
               });
    if (pasted) {
        marked_ = marked;
        SelectPasted(block);
    }
    return pasted;
}

void MainWindow::SelectPasted(const qelxl::Range& cells) {
    // What the paste filled is selected, its first cell active, as a
    // spreadsheet leaves it: the person sees what changed and can go on with it.
    area_->SelectRange(cells);
}

bool MainWindow::PasteOffered() {
    bool cancelled = false;
    const std::optional<clipboard::Rows> rows =
        clipboard::Offered(QGuiApplication::clipboard()->mimeData(), [&](const QString& html) {
            return ReadTable(html, this, progressDelay_, cancelled);
        });
    if (cancelled) return false;
    if (!rows || rows->empty()) {
        // Paste is offered for the formats alone; HTML without a table is found here.
        qel::MsgBox("The clipboard holds no cells to paste.", qel::vbOKOnly | qel::vbExclamation, app_->Name());
        return false;
    }
    const qelxl::Range at = app_->ActiveCell();
    // Onto a filtered list the rows go to the rows it shows, as its copy
    // takes only those: no value goes where the filter hides it. A block
    // past the sheet's end is refused by the paste, saying so.
    const std::optional<qelxl::Area> block = qelxl::UserActions::EntriesArea(at, *rows);
    WorkProgress progress(this, "Paste", "Pasting\u2026", 0, progressDelay_);
    EditProgress told(progress, *app_);
    const qelxl::Range filled = block ? qelxl::Range(at.Parent(), *block) : at;
    const bool pasted = UserEdit({EditScope::Kind::Cells, filled, "Paste"},
                                 [&] { return told.Writes() && Entered(user_.PasteEntries(at, *rows)); });
    if (pasted) SelectPasted(filled);
    return pasted;
}

} // namespace qelWorkbench::app
