// The main window's recovery copies: written by a timer, offered at the next
// start when the program ended without closing its workbooks.
#include "qelWorkbench/app/CommandRun.h"
#include "qelWorkbench/app/MainWindow.h"

#include "FileGuard.h"
#include "QtStrings.h"
#include "Recovery.h"
#include "RecoveryDialog.h"

#include "qelWorkbench/app/SheetArea.h"

#include "qelTavrin3/State.h"

#include "common/LibraryIdentity.h"

#include "qel/error.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"
#include "qel/xlsx/xlsx.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

namespace {

std::vector<qelxl::Workbook*> OpenBooks(qelxl::Application& app) {
    std::vector<qelxl::Workbook*> out;
    for (long i = 1; i <= app.Workbooks().Count(); ++i)
        out.push_back(&app.Workbooks().Item(i));
    return out;
}

// A copy that the reader refuses is damaged; read apart from the user's
// workbooks, without calculating and without asking anything.
bool Damaged(const WorkbookFiles& files, const std::filesystem::path& copy) {
    qelxl::Application probe;
    probe.SetDisplayAlerts(false);
    probe.SetEnableEvents(false);
    probe.SetCalculation(qelxl::xlCalculationManual);
    try {
        files.open(probe, copy.string(), nullptr, nullptr);
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// "plan.xlsx" -> "plan (Recovered).xlsx", "Book2" -> "Book2 (Recovered)".
std::string RecoveredName(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name + " (Recovered)";
    return name.substr(0, dot) + " (Recovered)" + name.substr(dot);
}

// A setting the program cannot use goes to the log the add-in writes, as its
// errors do.
void LogSettingProblem(const std::string& problem) {
    qel::ErrorHandler log;
    log.AppIdentity(qelcommon::LibraryIdentity("qelWorkbench", qelTavrin3::kVersionMajor, qelTavrin3::kVersionMinor,
                                               qelTavrin3::kVersionRevision));
    log.ErrorObject(qel::Error(qel::vb::TypeMismatch, "qelWorkbench", problem));
    log.ReportProcedure("qelWorkbench.Recovery.ReadInterval");
    bool written = false;
    log.LogError("qelTavrinErrorLog.txt", written);
}

} // namespace

void MainWindow::StartRecovery() {
    if (!files_.saveCopy) return;
    recovery_ = std::make_unique<recovery::Session>(
        recovery::DefaultRoot(), files_.saveCopy,
        [this](const qelxl::Workbook& book) { return guard_->LockLine(book); });
    guard_->onLocksChanged = [this](const std::vector<fileguard::Placed>& locks) { recovery_->RecordLocks(locks); };
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setObjectName("recoveryTimer");
    connect(recoveryTimer_, &QTimer::timeout, this,
            [this] { Trapped(Entry::Quiet, [this] { KeepRecoveryCopies(); }); });
    // The event loop blocks only when it waits for input, a dialog's loop
    // too; code that yields as it works (processEvents) wakes it first.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            loopWaits_ = true;
            // A copy put off while a command changed the workbooks is due now.
            if (std::exchange(recoveryDue_, false))
                Trapped(Entry::Quiet, [this] {
                    QTimer::singleShot(0, this,
                                       [this] { Trapped(Entry::Quiet, [this] { KeepRecoveryCopies(); }); });
                });
        });
        connect(loop, &QAbstractEventDispatcher::awake, this, [this] { loopWaits_ = false; });
    }
    const recovery::Interval interval = recovery::ReadInterval();
    if (!interval.problem.empty()) {
        statusBar()->showMessage(Q(interval.problem));
        LogSettingProblem(interval.problem);
    }
    if (interval.minutes > 0) recoveryTimer_->start(static_cast<int>(interval.minutes * 60 * 1000));
}

void MainWindow::KeepRecoveryCopies() {
    if (!recovery_) return;
    // A command that yields while it changes the workbooks may leave them
    // half changed: the copy waits until the command ends or waits for input.
    // Under a dialog that waits for input they stand as the user left them.
    if ((addin_->Busy() || running_) && !loopWaits_) {
        recoveryDue_ = true;
        return;
    }
    if (recovery_->Writing()) {
        // A whole interval (and at least a minute) is more than any copy
        // takes: the child hangs. The next tick copies again.
        using namespace std::chrono;
        if (!recovery_->Overdue(std::max<milliseconds>(recoveryTimer_->intervalAsDuration(), minutes(1)))) return;
        if (recoveryDone_) {
            recoveryDone_->setEnabled(false);
            recoveryDone_->deleteLater();
            recoveryDone_ = nullptr;
        }
        ReportRecovery(recovery_->Stop(OpenBooks(*app_)));
        return;
    }
    const std::string failure = recovery_->StartKeep(OpenBooks(*app_));
    // A child that writes reports when it is done.
    if (!recovery_->Writing()) {
        ReportRecovery(failure);
        return;
    }
    recoveryDone_ = new QSocketNotifier(recovery_->WritingFd(), QSocketNotifier::Read, this);
    connect(recoveryDone_, &QSocketNotifier::activated, this,
            [this] { Trapped(Entry::Quiet, [this] { FinishRecoveryCopies(); }); });
}

void MainWindow::FinishRecoveryCopies() {
    if (recoveryDone_) {
        recoveryDone_->setEnabled(false);
        recoveryDone_->deleteLater();
        recoveryDone_ = nullptr;
    }
    if (recovery_ && recovery_->Writing()) ReportRecovery(recovery_->Finish(OpenBooks(*app_)));
}

void MainWindow::KeepCopiesForTheEnd() {
    // A workbook with nothing to recover ends as at a close, its lock with it;
    // a changed one's lock waits for its recovered workbook to take it over.
    std::vector<qelxl::Workbook*> changed;
    for (qelxl::Workbook* book : OpenBooks(*app_))
        if (!book->Saved()) changed.push_back(book);
    guard_->Follow(changed);
    if (!recovery_) return;
    if (recoveryDone_) {
        recoveryDone_->setEnabled(false);
        recoveryDone_->deleteLater();
        recoveryDone_ = nullptr;
    }
    recovery_->KeepHere(OpenBooks(*app_));
    recovery_->Leave();
}

void MainWindow::ReportRecovery(const std::string& failure) {
    static const QString kFailing = "Recovery copies cannot be written: ";
    if (!failure.empty()) {
        if (!recoveryFailing_) statusBar()->showMessage(kFailing + Q(failure));
        recoveryFailing_ = true;
    } else if (recoveryFailing_) {
        // Only our own message goes: another shown since stays.
        if (statusBar()->currentMessage().startsWith(kFailing)) statusBar()->clearMessage();
        recoveryFailing_ = false;
    }
}

void MainWindow::ForgetRecoveryCopies() {
    // Closed and saved workbooks need no copy any more.
    if (recovery_) recovery_->Forget(OpenBooks(*app_));
}

qelxl::Workbook& MainWindow::OpenRecovered(recovery::Leftover& from, const recovery::Entry& entry,
                                           const qelxl::Workbook* givingWay) {
    const std::string copy = from.CopyPath(entry).string();
    const std::string fullName = entry.FullName();
    // What the copy brings to the user's attention waits until the workbook
    // bears its own name, which the box names and the window shows.
    qel::xlsx::OpenReport report;
    const bool alerts = app_->DisplayAlerts();
    app_->SetDisplayAlerts(false);
    qelxl::Workbook* opened = nullptr;
    try {
        opened = &files_.open(*app_, copy, &report, nullptr);
    } catch (...) {
        app_->SetDisplayAlerts(alerts);
        throw;
    }
    app_->SetDisplayAlerts(alerts);
    qelxl::Workbook& book = *opened;
    // Saving writes the original file, never the copy.
    const size_t slash = fullName.find_last_of('/');
    std::string name = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : fullName.substr(0, slash + 1);
    for (qelxl::Workbook* other : OpenBooks(*app_))
        if (other != &book && other != givingWay && other->GetName() == name) {
            name = RecoveredName(name);
            break;
        }
    book.SetFullName(folder + name);
    book.SetSaved(false);
    // A save asks before replacing a file changed after the copy was made.
    guard_->Recovered(book, book.FullName(), fileguard::StampOf(copy).modified.tv_sec);
    // The lock the ended program left is ours, kept while this workbook has its file.
    TakeOverCopysLock(from, entry);
    if (alerts && !report.warnings.empty()) {
        Follow(false);
        qel::xlsx::showOpenWarnings(book, report);
    }
    return book;
}

void MainWindow::TakeOverCopysLock(recovery::Leftover& from, const recovery::Entry& entry) {
    const std::string file = fileguard::LockPath(entry.FullName());
    // Only the record says which file its program placed: the line kept with
    // the copy may be read in a lock another program has taken over since.
    if (const std::optional<fileguard::Placed> lock = from.LockAt(file)) guard_->TakeOver(*lock);
    from.Forget(file);
}

std::string MainWindow::HeldBy(const std::string& path, const qelxl::Workbook* saving) {
    const std::string held = guard_->HeldBy(path, saving);
    if (held.empty()) return held;
    const std::string file = fileguard::LockPath(path);
    for (recovery::Leftover& ended : recovery::Leftover::Find(recovery::DefaultRoot()))
        if (const std::optional<fileguard::Placed> lock = ended.LockAt(file); lock && guard_->TakeOver(*lock)) {
            ended.Forget(file);
            return {};
        }
    return held;
}

void MainWindow::OfferRecovery() {
    if (!files_.open || addin_->Busy()) return;
    std::vector<recovery::Leftover> leftovers = recovery::Leftover::Find(recovery::DefaultRoot());
    if (leftovers.empty()) return;
    struct Item {
        recovery::Leftover* from;
        recovery::Entry entry;
        bool damaged;
    };
    std::vector<Item> items;
    std::vector<frm_Recovery::Row> rows;
    for (recovery::Leftover& l : leftovers) {
        for (const recovery::Entry& e : std::vector<recovery::Entry>(l.Entries())) {
            // An index line whose copy is gone has nothing to offer.
            if (std::error_code ec; !std::filesystem::is_regular_file(l.CopyPath(e), ec)) {
                l.Remove(e);
                continue;
            }
            const bool damaged = Damaged(files_, l.CopyPath(e));
            items.push_back({&l, e, damaged});
            rows.push_back({Q(e.name), Q(e.folder),
                            QLocale().toString(QDateTime::fromSecsSinceEpoch(e.time), QLocale::ShortFormat),
                            damaged, Q(l.CopyPath(e).string())});
        }
        // The locks of the files it kept no copy of go now; a copy's lock goes with the copy.
        for (const fileguard::Placed& lock : std::vector<fileguard::Placed>(l.Locks()))
            if (std::none_of(l.Entries().begin(), l.Entries().end(), [&](const recovery::Entry& e) {
                    return fileguard::LockPath(e.FullName()) == lock.file;
                })) {
                guard_->TakeOver(lock);
                l.Forget(lock.file);
            }
    }
    Sync();
    if (rows.empty()) return;
    frm_Recovery dialog(rows, this);
    dialog.exec();
    if (dialog.Chosen() == frm_Recovery::Choice::Later) return;
    if (dialog.Chosen() == frm_Recovery::Choice::Discard) {
        if (qel::MsgBox("Delete the recovery copies? Their changes cannot be brought back.",
                        qel::vbYesNo | qel::vbExclamation | qel::vbDefaultButton2, app_->Name()) != qel::vbYes)
            return;
        for (Item& it : items) {
            if (it.damaged) continue;
            // The lock its program left goes with the copy, unless a workbook here has the file.
            TakeOverCopysLock(*it.from, it.entry);
            it.from->Remove(it.entry);
        }
        Sync();
        return;
    }
    area_->CancelEdit();
    // An untouched new workbook gives way to the recovered ones, as to files opened at start.
    qelxl::Workbook* blank = nullptr;
    if (std::vector<qelxl::Workbook*> open = OpenBooks(*app_);
        open.size() == 1 && open.front()->Saved() && open.front()->Path().empty())
        blank = open.front();
    bool opened = false;
    for (int i : dialog.Ticked()) {
        Item& it = items[static_cast<size_t>(i)];
        qelxl::Workbook* book = nullptr;
        try {
            book = &OpenRecovered(*it.from, it.entry, blank);
        } catch (const qel::Error& error) {
            qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbCritical, app_->Name());
            continue;
        }
        opened = true;
        // The copy becomes this session's: it goes when the workbook is saved,
        // closed or copied again. Where it cannot, it stays where it was.
        if (recovery_) {
            try {
                recovery_->Adopt(*book, it.from->CopyPath(it.entry), it.entry.time);
            } catch (const std::exception& error) {
                ReportRecovery(error.what());
                continue;
            }
        }
        it.from->Remove(it.entry);
    }
    if (opened && blank && !blank->Closed() && blank->Saved()) {
        area_->SetSheet(nullptr);
        blank->Close(false);
    }
    if (opened) addin_->SheetShown();
    Sync();
}

} // namespace qelWorkbench::app
