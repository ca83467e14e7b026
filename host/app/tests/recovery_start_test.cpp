// Recovery copies at the next start: what a program that ended without
// closing left is offered in the recovery dialog, and what it brings back.
#include "recovery_fixture.h"

#include "FileGuard.h"

#include "qel/msgbox.h"
#include "qel/xlsx/xlsx.h"

#include "qel_test_paths.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace windowtest {
namespace {

namespace fileguard = qelWorkbench::app::fileguard;

// ---------------------------------------------------------------- sessions at the next start

struct SessionCase {
    const char* name;
    // What the earlier program leaves in the user's state folder.
    void (*leave)(RecoveryTest&);
    const char* press;
    std::vector<std::string> listed;  // the dialog's rows; none: no dialog
    std::vector<std::string> opened;  // workbooks open afterwards, each unsaved; "~" is the test's home,
                                      // "(new)" the start's own new workbook
    std::vector<std::string> kept;    // copies left afterwards, by file name: those not opened, and
                                      // those opened, as this program's own
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class RecoverySessionTest : public RecoveryTest, public ::testing::WithParamInterface<SessionCase> {
public:
    void LeaveByTheProgram(bool crash) {
        Start();
        // A workbook saved once and changed since, and one never saved.
        const fs::path plan = home->Path() / "plan.xlsx";
        TypeInto("A1", "content of plan.xlsx");
        dialogs->Choose({QString::fromStdString(plan.string())});
        ASSERT_TRUE(window->SaveAs());
        TypeInto("B1", "changed");
        window->NewWorkbook();
        TypeInto("A1", "content of Book2");
        KeepCopies();
        const std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
        ASSERT_EQ(copies.size(), 2u) << "one copy of each changed workbook";
        if (crash) {
            // The folder as the program left it; its lock dies with the process.
            fs::copy(copies.front().parent_path(), Root() / "session-crashed", fs::copy_options::recursive);
        } else {
            // File > Exit, the changes not wanted.
            boxes->Answer(qel::vbNo).Answer(qel::vbNo);
            EXPECT_TRUE(window->close());
            EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "a clean exit removes the copies";
        }
    }
};

TEST_P(RecoverySessionTest, TheNextStartOffersOnlyWhatACrashedProgramLeft) {
    const SessionCase& c = GetParam();
    c.leave(*this);
    if (window) {
        Restart();
    } else {
        Start();
    }
    const std::string own = book->GetName();
    const Offer offer = OfferAndPress(c.press, [&c](frm_Recovery& dialog) {
        if (std::string(c.name) == "DamagedCopyIsListedNotOpenedAndKept")
            dialog.grab().save(QString::fromStdString((ArtefactDir() / "recovery-dialog.png").string()));
    });
    EXPECT_EQ(offer.shown, !c.listed.empty());
    EXPECT_EQ(offer.rows, c.listed);

    std::vector<std::string> opened;
    for (long i = 1; i <= app.Workbooks().Count(); ++i) {
        qelxl::Workbook& b = app.Workbooks().Item(i);
        std::string full = b.FullName();
        const std::string homePath = home->Path().string();
        if (full.rfind(homePath, 0) == 0) full = "~" + full.substr(homePath.size());
        if (full == own && b.Saved()) {
            opened.push_back("(new)"); // the new start's own
            continue;
        }
        opened.push_back(full);
        EXPECT_FALSE(b.Saved()) << full << " opens unsaved";
        EXPECT_EQ(b.Worksheets().Item(1).Range("A1").Value(), qel::Variant("content of " + b.GetName())) << full;
    }
    EXPECT_EQ(opened, c.opened);

    std::vector<std::string> kept;
    for (const fs::path& f : FilesUnder(Root(), ".xlsx"))
        kept.push_back(f.filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept);
}

void ByTheProgramThenExit(RecoveryTest& t) {
    static_cast<RecoverySessionTest&>(t).LeaveByTheProgram(false);
}
void ByTheProgramThenCrash(RecoveryTest& t) {
    static_cast<RecoverySessionTest&>(t).LeaveByTheProgram(true);
}
void GoodAndDamaged(RecoveryTest& t) {
    t.LeaveSession("a1", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"}, {"book-2.xlsx", 1700000060, "broken.xlsx", ""}},
                   {"broken.xlsx"});
}
void OfARunningProgram(RecoveryTest& t) {
    const fs::path folder = t.LeaveSession("live", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"}});
    t.HoldLock(folder);
}
void LostIndex(RecoveryTest& t) {
    const fs::path folder = t.LeaveSession("a1", {{"book-1.xlsx", 1700000000, "book-1.xlsx", ""}});
    std::ofstream(folder / "index.txt") << "half an ind";
}
void CopyGone(RecoveryTest& t) {
    const fs::path folder = t.LeaveSession("a1", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"},
                                                  {"book-2.xlsx", 1700000000, "gone.xlsx", "/srv/docs"}});
    fs::remove(folder / "book-2.xlsx");
}
void OnlyCopyGone(RecoveryTest& t) {
    fs::remove(t.LeaveSession("a1", {{"book-1.xlsx", 1700000000, "gone.xlsx", "/srv/docs"}}) / "book-1.xlsx");
}
void LinkedFolder(RecoveryTest& t) {
    // A session "folder" that is a link to the user's documents.
    const fs::path documents = t.home->Path() / "Documents";
    fs::create_directories(documents);
    RecoveryTest::WriteBook(documents / "mine.xlsx", "mine.xlsx");
    fs::create_directories(t.Root());
    fs::create_directory_symlink(documents, t.Root() / "session-link");
}
void TwoDeadSessions(RecoveryTest& t) {
    t.LeaveSession("a1", {{"book-1.xlsx", 1700000600, "notes.xlsx", "/srv/docs"}});
    t.LeaveSession("b2", {{"book-1.xlsx", 1700000000, "Book7", ""}});
}

const SessionCase kSessions[] = {
    {"CleanExitLeavesNothing", ByTheProgramThenExit, "but_Open", {}, {"(new)"}, {}},
    {"CrashedProgramsWorkbooksOpenUnderTheirNames", ByTheProgramThenCrash, "but_Open",
     {"plan.xlsx", "Book2"}, {"~/plan.xlsx", "Book2"}, {"book-1.xlsx", "book-2.xlsx"}},
    {"DamagedCopyIsListedNotOpenedAndKept", GoodAndDamaged, "but_Open",
     {"notes.xlsx", "broken.xlsx [damaged]"}, {"/srv/docs/notes.xlsx"}, {"book-1.xlsx", "book-2.xlsx"}},
    {"DiscardDeletesAllButDamagedCopies", GoodAndDamaged, "but_Discard",
     {"notes.xlsx", "broken.xlsx [damaged]"}, {"(new)"}, {"book-2.xlsx"}},
    {"DiscardNotConfirmedKeepsEverything", GoodAndDamaged, "but_Discard/no",
     {"notes.xlsx", "broken.xlsx [damaged]"}, {"(new)"}, {"book-1.xlsx", "book-2.xlsx"}},
    {"LinkedSessionFolderIsNotOffered", LinkedFolder, "but_Discard", {}, {"(new)"}, {}},
    {"LaterKeepsEverything", GoodAndDamaged, "but_Later",
     {"notes.xlsx", "broken.xlsx [damaged]"}, {"(new)"}, {"book-1.xlsx", "book-2.xlsx"}},
    {"RunningProgramsCopiesAreNotOffered", OfARunningProgram, "but_Open", {}, {"(new)"}, {"book-1.xlsx"}},
    {"LostIndexOffersTheCopiesByFileName", LostIndex, "but_Open", {"book-1.xlsx"}, {"book-1.xlsx"}, {"book-1.xlsx"}},
    {"IndexLineWithoutItsCopyIsDropped", CopyGone, "but_Later", {"notes.xlsx"}, {"(new)"}, {"book-1.xlsx"}},
    {"NothingLeftToOfferShowsNoDialog", OnlyCopyGone, "but_Open", {}, {"(new)"}, {}},
    {"SeveralCrashedSessionsOldestFirst", TwoDeadSessions, "but_Open", {"Book7", "notes.xlsx"},
     {"Book7", "/srv/docs/notes.xlsx"}, {"book-1.xlsx", "book-2.xlsx"}},
};

INSTANTIATE_TEST_SUITE_P(Recovery, RecoverySessionTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<SessionCase>& p) { return std::string(p.param.name); });

TEST_F(RecoveryTest, ARecoveredWorkbookSavesToItsOriginalFile) {
    const fs::path plan = home->Path() / "plan.xlsx";
    WriteBook(plan, "plan.xlsx");
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string()}});
    Start();
    OfferAndPress("but_Open");
    ASSERT_EQ(app.ActiveWorkbook().FullName(), plan.string());
    TypeInto("B2", "after the crash");
    ASSERT_TRUE(window->Save());
    EXPECT_TRUE(app.ActiveWorkbook().Saved());
    qelxl::Application other;
    qelxl::Workbook& read = qel::xlsx::openWorkbook(other, plan.string());
    EXPECT_EQ(read.Worksheets().Item(1).Range("B2").Value(), qel::Variant("after the crash"));
    EXPECT_TRUE(FilesUnder(Root(), ".xlsx").empty()) << "the opened copy is gone, the saved book needs none";
}

// A recovered workbook's copy is its copy in this program's session: a crash
// before the next tick offers it again, a program started beside this one
// does not, and it goes as any copy goes.
TEST_F(RecoveryTest, ARecoveredCopyStaysUntilItsWorkbookIsSavedClosedOrCopiedAgain) {
    const fs::path plan = home->Path() / "plan.xlsx";
    WriteBook(plan, "plan.xlsx");
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string()},
                        {"book-2.xlsx", 1700000060, "Book7", ""}});
    Start();
    OfferAndPress("but_Open");
    ASSERT_EQ(app.Workbooks().Count(), 2);
    std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 2u) << "both copies stay while their workbooks are unsaved";
    EXPECT_FALSE(fs::exists(Root() / "session-a1")) << "the crashed session's folder is emptied";
    EXPECT_TRUE(recovery::Leftover::Find(Root()).empty()) << "a program started now offers none of them";
    for (const fs::path& copy : copies) {
        qelxl::Application other;
        const std::string a1 = qel::xlsx::openWorkbook(other, copy.string()).Worksheets().Item(1).Range("A1").Value().AsString();
        EXPECT_TRUE(a1 == "content of plan.xlsx" || a1 == "content of Book7") << a1;
    }

    // A crash now: the next start offers both again.
    fs::copy(copies.front().parent_path(), Root() / "session-crashed", fs::copy_options::recursive);
    std::vector<recovery::Leftover> left = recovery::Leftover::Find(Root());
    ASSERT_EQ(left.size(), 1u);
    std::vector<std::string> offered;
    for (const recovery::Entry& e : left.front().Entries())
        offered.push_back(e.FullName());
    std::vector<std::string> recovered{"Book7", plan.string()};
    std::sort(offered.begin(), offered.end());
    std::sort(recovered.begin(), recovered.end());
    EXPECT_EQ(offered, recovered);
    left.clear();
    fs::remove_all(Root() / "session-crashed");

    // Copied again: the new copy takes the old one's place.
    ASSERT_TRUE(window->ActivateWorkbook("plan.xlsx"));
    TypeInto("B2", "after the crash");
    KeepCopies();
    copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 2u);
    bool changedCopy = false;
    for (const fs::path& copy : copies) {
        qelxl::Application other;
        changedCopy = changedCopy || qel::xlsx::openWorkbook(other, copy.string()).Worksheets().Item(1).Range("B2").Value() ==
                                         qel::Variant("after the crash");
    }
    EXPECT_TRUE(changedCopy);

    ASSERT_TRUE(window->Save());
    EXPECT_EQ(FilesUnder(Root(), ".xlsx").size(), 1u) << "saved: its copy goes";
    ASSERT_TRUE(window->ActivateWorkbook("Book7"));
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_TRUE(FilesUnder(Root(), ".xlsx").empty()) << "closed: its copy goes";
    // The session folder stays while it records the lock of plan.xlsx.
    ASSERT_TRUE(window->ActivateWorkbook("plan.xlsx"));
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "no copy and no lock left, and the session folder goes";
}

// The dialog comes up over a window the person may be typing in: a Space
// meant for the sheet does not untick a workbook; a moment later the keys
// work as usual.
TEST_F(RecoveryTest, ASpaceTypedAsTheDialogOpensLeavesTheWorkbookTicked) {
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"}});
    Start();
    Activate();
    std::vector<int> ticked{-1}, later{-1};
    std::string focused;
    OfferAndPress("but_Later", [&](frm_Recovery& dialog) {
        // The first key that reaches the dialog: the one typed as it comes up.
        const auto keysReachIt = [&] {
            return QApplication::focusWidget() && QApplication::focusWidget()->window() == &dialog;
        };
        if (!QTest::qWaitFor(keysReachIt)) return;
        QWidget* keys = QApplication::focusWidget();
        focused = keys ? keys->metaObject()->className() : "nothing";
        QTest::keyClick(keys, Qt::Key_Space);
        ticked = dialog.Ticked();
        QTest::qWait(800);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        later = dialog.Ticked();
    });
    EXPECT_EQ(ticked, std::vector<int>{0}) << "the Space went to " << focused;
    EXPECT_TRUE(later.empty()) << "the Space of a person who looked unticks the row";
}

// The ended program's lock on the file becomes the recovered workbook's and
// goes when it closes; a save over a file changed after the copy asks first.
TEST_F(RecoveryTest, ARecoveredWorkbookTakesOverTheLockAndAsksBeforeReplacingANewerFile) {
    const fs::path plan = home->Path() / "plan.xlsx", lock = home->Path() / ".~lock.plan.xlsx#";
    WriteBook(plan, "plan.xlsx");
    const std::string line = qelWorkbench::app::fileguard::OwnLockLine();
    const fs::path session =
        LeaveSession("a1", {{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string(), line}});
    std::ofstream(lock) << line;
    RecordLock(session, lock, line);
    // The copy was made an hour ago; another program saved the file since.
    fs::last_write_time(session / "book-1.xlsx", fs::file_time_type::clock::now() - std::chrono::hours(1));
    WriteBook(plan, "saved after the copy");
    const std::string theirs = FileBytes(plan);
    Start();
    OfferAndPress("but_Open");
    ASSERT_EQ(app.ActiveWorkbook().FullName(), plan.string());
    const size_t shown = boxes->Count();
    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(boxes->Count(), shown + 1) << "saved over a newer file without asking";
    EXPECT_NE(boxes->Last().request.prompt.find("after the recovery copy of this workbook was made"),
              std::string::npos)
        << boxes->Last().request.prompt;
    EXPECT_TRUE(FileBytes(plan) == theirs);
    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(window->Save());
    EXPECT_NE(FileBytes(plan), theirs);
    EXPECT_TRUE(fs::exists(lock));
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(lock)) << "the ended program's lock stays";
}

// LibreOffice, started by the same user after the crash, holds the file now:
// its lock names the same user and computer, but its own profile folder. A
// recovered workbook leaves that lock, and a save asks before replacing the
// file LibreOffice has open.
TEST_F(RecoveryTest, ARecoveredWorkbookLeavesTheLockOfLibreOfficeRunningSince) {
    const fs::path plan = home->Path() / "plan.xlsx", lock = home->Path() / ".~lock.plan.xlsx#";
    WriteBook(plan, "plan.xlsx");
    const std::string own = qelWorkbench::app::fileguard::OwnLockLine();
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string(), own}});
    const std::string office = own.substr(0, own.rfind(",file://")) + ",file:///tmp/qel-lo-profile-g2y94eq1;";
    std::ofstream(lock, std::ios::binary) << office;
    const std::string theirs = FileBytes(plan);
    Start();
    OfferAndPress("but_Open");
    ASSERT_EQ(app.ActiveWorkbook().FullName(), plan.string());
    EXPECT_EQ(FileBytes(lock), office) << "LibreOffice's lock was taken over";
    const size_t shown = boxes->Count();
    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(boxes->Count(), shown + 1) << "saved over the file LibreOffice has open without asking";
    EXPECT_NE(boxes->Last().request.prompt.find("\"plan.xlsx\" is locked for editing by you"), std::string::npos)
        << boxes->Last().request.prompt;
    EXPECT_TRUE(FileBytes(plan) == theirs);
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(FileBytes(lock), office);
}

// ---------------------------------------------------------------- the ended program's lock

// This user's own lock line with its own date: what one qelWorkbench wrote.
std::string LockLineOf(const std::string& date) {
    const std::string own = qelWorkbench::app::fileguard::OwnLockLine();
    const size_t host = own.find(',', own.find(',', 1) + 1);
    return own.substr(0, host + 1) + date + own.substr(own.find(',', host + 1));
}

// The record of the locks keeps the exact line and the identity of the lock
// its program wrote: Discard removes that lock, and a recovered workbook takes
// it over, whether its file is still there or not, and removes it on closing.
// A lock another program wrote since (another qelWorkbench running, same user
// and computer) stays as it is, and a save asks about it; so does any lock of
// a session without that record, whatever line its index keeps with the copy.
struct EndedLock {
    const char* name;
    const char* press;
    bool recorded; // the record of the locks lists the ended program's lock
    bool line;     // the index keeps the ended program's line with the copy
    bool running;  // the lock on the disk is a running program's, else the ended one's
    bool fileKept; // the workbook's file is still there
};

void PrintTo(const EndedLock& c, std::ostream* os) {
    *os << c.name;
}

class EndedLockTest : public RecoveryTest, public ::testing::WithParamInterface<EndedLock> {};

TEST_P(EndedLockTest, OnlyTheLockTheRecordKeepsIsTakenOverOrRemoved) {
    const EndedLock& c = GetParam();
    const fs::path plan = home->Path() / "plan.xlsx", lock = home->Path() / ".~lock.plan.xlsx#";
    if (c.fileKept) WriteBook(plan, "plan.xlsx");
    recovery::Entry entry{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string()};
    const std::string ended = LockLineOf("01.01.2026 08:00");
    if (c.line) entry.lock = ended;
    const fs::path folder = LeaveSession("a1", {entry});
    const std::string onDisk = c.running ? LockLineOf("01.01.2026 09:30") : ended;
    std::ofstream(lock, std::ios::binary) << onDisk;
    if (c.recorded) RecordLock(folder, lock, ended);
    const bool theirs = !c.recorded || c.running;
    Start();
    OfferAndPress(c.press);
    if (std::string(c.press) == "but_Discard") {
        EXPECT_EQ(fs::exists(lock), theirs) << "a lock not of the ended program removed, or its own left";
        if (theirs) {
            EXPECT_EQ(FileBytes(lock), onDisk);
        }
        return;
    }
    ASSERT_EQ(app.ActiveWorkbook().FullName(), plan.string());
    EXPECT_EQ(FileBytes(lock), onDisk) << "rewritten on recovering";
    const size_t shown = boxes->Count();
    boxes->Answer(qel::vbCancel);
    EXPECT_EQ(window->Save(), !theirs);
    ASSERT_EQ(boxes->Count(), shown + (theirs ? 1 : 0))
        << "asked about the lock it took over, or not about another";
    if (theirs) {
        EXPECT_NE(boxes->Last().request.prompt.find("\"plan.xlsx\" is locked for editing by you"),
                  std::string::npos)
            << boxes->Last().request.prompt;
    }
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(fs::exists(lock), theirs) << "a lock not of the ended program removed, or its own left";
    if (theirs) {
        EXPECT_EQ(FileBytes(lock), onDisk);
    }
}

const EndedLock kEndedLocks[] = {
    // name                                            press          recorded line   running fileKept
    {"DiscardRemovesTheEndedProgramsLock",              "but_Discard", true,    true,  false,  true},
    {"DiscardLeavesARunningProgramsLock",               "but_Discard", true,    true,  true,   true},
    {"OpenTakesOverTheEndedProgramsLock",               "but_Open",    true,    true,  false,  true},
    {"OpenOfADeletedFileTakesOverTheEndedProgramsLock", "but_Open",    true,    true,  false,  false},
    {"OpenLeavesARunningProgramsLock",                  "but_Open",    true,    true,  true,   true},
    {"AnOlderRecordTakesNoLock",                        "but_Open",    false,   false, false,  true},
    {"TheCopysLineAloneTakesNoLockOnOpen",              "but_Open",    false,   true,  false,  true},
    {"TheCopysLineAloneRemovesNoLockOnDiscard",         "but_Discard", false,   true,  false,  true},
};

INSTANTIATE_TEST_SUITE_P(Recovery, EndedLockTest, ::testing::ValuesIn(kEndedLocks),
                         [](const ::testing::TestParamInfo<EndedLock>& p) {
                             return std::string(p.param.name);
                         });

// A program that takes over an ended one's lock while the state folder is
// full can keep neither the ended program's record of its locks (it goes)
// nor its own. The lock is that program's now: a program started once space
// is freed leaves it alone whatever is answered to the copy, and a save of
// the recovered workbook asks about it.
class FullStateFolderTest : public RecoveryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullStateFolderTest, ALockTakenOverUnrecordedIsLeftToItsProgram) {
    const fs::path plan = home->Path() / "plan.xlsx", lock = home->Path() / ".~lock.plan.xlsx#";
    WriteBook(plan, "plan.xlsx");
    const std::string line = LockLineOf("01.01.2026 08:00");
    std::ofstream(lock, std::ios::binary) << line;
    const fileguard::Stamp placed = fileguard::StampOf(lock.string());
    // The program that crashed holding plan.xlsx, with its copy and its record.
    const fs::path ended = LeaveSession("a1", {{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string(), line}});
    RecordLock(ended, lock, line);

    // The second program: Later, then Open of the file with the folder full.
    Start();
    EXPECT_TRUE(OfferAndPress("but_Later").shown);
    FillTheDisk(16);
    ASSERT_TRUE(window->OpenPath(plan.string()));
    unblock();
    unblock = nullptr;
    EXPECT_EQ(boxes->Count(), 0u) << "asked about the ended program's lock it takes over";
    ASSERT_FALSE(fs::exists(ended / "locks.txt")) << "the record could be rewritten: the folder was not full";
    ASSERT_TRUE(FilesUnder(Root(), "locks.txt").empty()) << "the folder was not full";
    // It runs on, holding the lock, while a third program starts; the lock stays as that program took it over.
    fs::create_hard_link(lock, home->Path() / "held-by-the-second");
    Restart();
    fs::rename(home->Path() / "held-by-the-second", lock);

    OfferAndPress(GetParam());
    const fileguard::Stamp now = fileguard::StampOf(lock.string());
    ASSERT_TRUE(now.exists) << "removed the lock of a program that still runs";
    EXPECT_TRUE(now.dev == placed.dev && now.ino == placed.ino && FileBytes(lock) == line);
    if (std::string(GetParam()) == "but_Discard") return;
    ASSERT_EQ(app.ActiveWorkbook().FullName(), plan.string());
    const std::string before = FileBytes(plan);
    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(boxes->Count(), 1u) << "saved over the file another program has open without asking";
    EXPECT_NE(boxes->Last().request.prompt.find("\"plan.xlsx\" is locked for editing by you"), std::string::npos)
        << boxes->Last().request.prompt;
    EXPECT_TRUE(FileBytes(plan) == before);
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(FileBytes(lock), line) << "closing removed the other program's lock";
}

INSTANTIATE_TEST_SUITE_P(Recovery, FullStateFolderTest, ::testing::Values("but_Discard", "but_Open"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param).substr(4);
                         });

// The program keeps the line of each workbook's lock with its copy, so that
// what a crash leaves goes with the copy the next start discards.
TEST_F(RecoveryTest, ACrashedProgramsLockGoesWithItsDiscardedCopy) {
    const fs::path plan = home->Path() / "plan.xlsx", lock = home->Path() / ".~lock.plan.xlsx#";
    WriteBook(plan, "plan.xlsx");
    Start();
    ASSERT_TRUE(window->OpenPath(plan.string()));
    TypeInto("A1", "changed");
    window->NewWorkbook();
    TypeInto("A1", "never saved");
    KeepCopies();
    const std::vector<fs::path> index = FilesUnder(Root(), "index.txt");
    ASSERT_EQ(index.size(), 1u);
    const std::string line = FileBytes(lock);
    std::vector<std::string> locks;
    for (const recovery::Entry& e : recovery::ReadIndex(index.front()))
        locks.push_back(e.name + ": " + e.lock);
    std::sort(locks.begin(), locks.end());
    EXPECT_EQ(locks, (std::vector<std::string>{"Book2: ", "plan.xlsx: " + line}));

    // The crash: the session folder and the lock file stay as they were.
    fs::copy(index.front().parent_path(), Root() / "session-crashed", fs::copy_options::recursive);
    fs::create_hard_link(lock, home->Path() / "lock-kept");
    Restart();
    fs::rename(home->Path() / "lock-kept", lock);
    OfferAndPress("but_Discard");
    EXPECT_FALSE(fs::exists(lock)) << "Discard left the ended program's lock";
}

// ---------------------------------------------------------------- the locks an ended program left

// A program records the lock files it places, with their identity: the
// next start removes those an ended program left on files it kept no copy
// of, and an Open or a save of such a file (the program ended after this
// one started) takes it over without asking. A lock another program wrote
// since, or the same line in another file, or one of a program still
// running, or of a session that recorded no locks, stays, and Open asks.
enum class Since { Nothing, SameLineInANewFile, RewrittenInPlace, LibreOfficeInPlace };

struct LeftLock {
    const char* name;
    bool running;  // its program still runs
    bool recorded; // its session records its locks
    Since since;   // what became of the lock file after the program placed it
    bool copy;     // the program left a copy of the workbook (kept for later)
    bool atStart;  // it ended before this program started, else after
    bool saveAs;   // Save As onto the file, else Open
    bool asks;     // about the lock; else it is taken over
};

void PrintTo(const LeftLock& c, std::ostream* os) {
    *os << c.name;
}

class LeftLockTest : public RecoveryTest, public ::testing::WithParamInterface<LeftLock> {};

TEST_P(LeftLockTest, OnlyTheEndedProgramsOwnLockGoes) {
    const LeftLock& c = GetParam();
    const fs::path plan = home->Path() / "plan.xlsx", lock = home->Path() / ".~lock.plan.xlsx#";
    WriteBook(plan, "plan.xlsx");
    const std::string line = LockLineOf("01.01.2026 08:00");
    std::ofstream(lock, std::ios::binary) << line;
    const fileguard::Stamp placed = fileguard::StampOf(lock.string());
    const std::string own = qelWorkbench::app::fileguard::OwnLockLine();
    switch (c.since) {
    case Since::Nothing:
        break;
    case Since::SameLineInANewFile:
        // Written beside it while the old one still lies there: another file for certain.
        std::ofstream(home->Path() / "new-lock", std::ios::binary) << line;
        fs::rename(home->Path() / "new-lock", lock);
        break;
    case Since::RewrittenInPlace:
        std::ofstream(lock, std::ios::binary | std::ios::trunc) << LockLineOf("01.01.2026 09:30");
        break;
    case Since::LibreOfficeInPlace:
        std::ofstream(lock, std::ios::binary | std::ios::trunc)
            << own.substr(0, own.rfind(",file://")) + ",file:///tmp/qel-lo-profile-g2y94eq1;";
        break;
    }
    const std::string onDisk = FileBytes(lock);
    const auto leave = [&] {
        std::vector<recovery::Entry> entries;
        if (c.copy) entries.push_back({"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string(), line});
        const fs::path folder = LeaveSession("a1", entries);
        if (c.recorded)
            recovery::WriteLocks(folder / "locks.txt",
                                 {{lock.string(), line, placed.dev, placed.ino},
                                  {"/nowhere/.~lock.gone.xlsx#", line, placed.dev, placed.ino + 1}});
        if (c.running) HoldLock(folder);
        return folder;
    };
    fs::path folder;
    if (c.atStart) folder = leave();
    Start();
    const bool removed = c.atStart && c.recorded && !c.running && !c.asks && !c.copy;
    if (c.atStart) {
        EXPECT_EQ(OfferAndPress("but_Later").shown, c.copy);
        EXPECT_EQ(fs::exists(lock), !removed) << "removed a lock not the ended program's, or left its own";
        if (!removed) {
            EXPECT_EQ(FileBytes(lock), onDisk);
        }
        EXPECT_EQ(fs::exists(folder), c.running || c.copy)
            << "the ended program's folder stays with nothing to offer, or went with a copy";
    } else {
        folder = leave();
    }

    boxes->Answer(qel::vbCancel);
    bool done = false;
    if (c.saveAs) {
        window->NewWorkbook();
        TypeInto("A1", "mine");
        dialogs->Choose({QString::fromStdString(plan.string())});
        done = window->SaveAs();
    } else {
        done = window->OpenPath(plan.string());
    }
    EXPECT_EQ(done, !c.asks);
    ASSERT_EQ(boxes->Count(), c.asks ? 1u : 0u) << (boxes->Count() ? boxes->Last().request.prompt : "");
    if (c.asks) {
        EXPECT_NE(boxes->Last().request.prompt.find("\"plan.xlsx\" is locked for editing by you"),
                  std::string::npos)
            << boxes->Last().request.prompt;
        EXPECT_EQ(FileBytes(lock), onDisk);
        return;
    }
    // Removed at the start, the lock is this program's own anew.
    if (!removed) {
        EXPECT_EQ(FileBytes(lock), onDisk) << "taken over by rewriting it";
    }
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(lock)) << "the lock taken over stays after closing";
}

const LeftLock kLeftLocks[] = {
    // name                                  running recorded since                       copy   atStart saveAs asks
    {"EndedWithNothingToRecover",            false, true,  Since::Nothing,             false, true,  false, false},
    {"EndedWithACopyKeptForLater",           false, true,  Since::Nothing,             true,  true,  false, false},
    {"EndedAfterThisStart",                  false, true,  Since::Nothing,             false, false, false, false},
    {"EndedAfterThisStartSavedOnto",         false, true,  Since::Nothing,             false, false, true,  false},
    {"StillRunning",                         true,  true,  Since::Nothing,             false, true,  false, true},
    {"StillRunningSavedOnto",                true,  true,  Since::Nothing,             false, false, true,  true},
    {"SameLineInANewFile",                   false, true,  Since::SameLineInANewFile,  false, true,  false, true},
    {"SameLineInANewFileAfterThisStart",     false, true,  Since::SameLineInANewFile,  false, false, false, true},
    {"RewrittenSince",                       false, true,  Since::RewrittenInPlace,    false, true,  false, true},
    {"LibreOfficeOfThisUserSince",           false, true,  Since::LibreOfficeInPlace,  false, true,  false, true},
    {"LibreOfficeOfThisUserSinceWithACopy",  false, true,  Since::LibreOfficeInPlace,  true,  true,  false, true},
    {"AnEarlierReleasesSession",             false, false, Since::Nothing,             false, true,  false, true},
};

INSTANTIATE_TEST_SUITE_P(Locks, LeftLockTest, ::testing::ValuesIn(kLeftLocks),
                         [](const ::testing::TestParamInfo<LeftLock>& p) { return std::string(p.param.name); });

// A program removing a session folder it holds (one whose last copy or lock
// it just took over, or its own at the end) may already have removed the
// folder's lock file while the record still lists the lock it took over: a
// program starting meanwhile does not take the folder for an ended one's.
TEST_F(RecoveryTest, AFolderItsProgramIsRemovingIsNoEndedProgramsFolder) {
    const fs::path plan = home->Path() / "plan.xlsx", lock = home->Path() / ".~lock.plan.xlsx#";
    WriteBook(plan, "plan.xlsx");
    const std::string line = LockLineOf("01.01.2026 08:00");
    std::ofstream(lock, std::ios::binary) << line;
    const fileguard::Stamp placed = fileguard::StampOf(lock.string());
    const fs::path folder = LeaveSession("a1", {});
    recovery::WriteLocks(folder / "locks.txt", {{lock.string(), line, placed.dev, placed.ino}});
    HoldLock(folder);
    fs::remove(folder / "session.lock");
    Start();
    EXPECT_FALSE(OfferAndPress("but_Later").shown);
    EXPECT_EQ(FileBytes(lock), line) << "the lock the running program holds was removed";
    EXPECT_TRUE(recovery::Leftover::Find(Root()).empty())
        << "the folder being removed taken for an ended one's";
}

// The record follows the locks as they are placed and removed, each with its
// file's identity; an orderly end leaves neither the locks nor the folder.
TEST_F(RecoveryTest, ARunningProgramRecordsTheLocksItHolds) {
    const fs::path plan = home->Path() / "plan.xlsx", notes = home->Path() / "notes.xlsx";
    WriteBook(plan, "plan.xlsx");
    WriteBook(notes, "notes.xlsx");
    Start();
    const auto recorded = [&] {
        std::vector<std::string> out;
        const std::vector<fs::path> records = FilesUnder(Root(), "locks.txt");
        if (records.size() != 1) return std::vector<std::string>{std::to_string(records.size()) + " records"};
        for (const fileguard::Placed& l : recovery::ReadLocks(records.front())) {
            const fileguard::Stamp now = fileguard::StampOf(l.file);
            out.push_back(fs::path(l.file).filename().string() +
                          (now.exists && now.dev == l.dev && now.ino == l.ino && FileBytes(l.file) == l.line
                               ? ""
                               : " (not as recorded)"));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_TRUE(window->OpenPath(plan.string()));
    ASSERT_TRUE(window->OpenPath(notes.string()));
    EXPECT_EQ(recorded(), (std::vector<std::string>{".~lock.notes.xlsx#", ".~lock.plan.xlsx#"}));
    fs::remove_all(Root()); // a cleaner of the state folder: the record is made anew at the next change
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(recorded(), (std::vector<std::string>{".~lock.plan.xlsx#"}));
    EXPECT_TRUE(recovery::Leftover::Find(Root()).empty()) << "the new folder is locked as its program runs";
    window.reset();
    EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "an orderly end left its session folder";
    EXPECT_FALSE(fs::exists(home->Path() / ".~lock.plan.xlsx#"));
}

TEST(RecoveryLocks, OddNamesComeBackAsWritten) {
    hosttest::TestHome home;
    const std::vector<fileguard::Placed> locks = {
        {"/srv/tab\there/.~lock.new\nline.xlsx#", ",Jane\\, Doe,ws7,01.01.2026 08:00,file:///home/jane;", 2049,
         18446744073709551615ULL},
        {"/srv/.~lock.plan.xlsx#", ",jane,ws7,01.01.2026 08:00,file:///home/jane;", 0, 1},
    };
    recovery::WriteLocks(home.Path() / "locks.txt", locks);
    EXPECT_EQ(recovery::ReadLocks(home.Path() / "locks.txt"), locks);
}

TEST_F(RecoveryTest, ARecoveredNameInUseGetsAMark) {
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "Book1", ""}});
    Start();
    TypeInto("A1", "mine"); // the new Book1 is the user's now: it stays
    OfferAndPress("but_Open");
    ASSERT_EQ(app.Workbooks().Count(), 2);
    EXPECT_EQ(app.Workbooks().Item(1).Worksheets().Item(1).Range("A1").Value(), qel::Variant("mine"));
    EXPECT_EQ(app.Workbooks().Item(2).GetName(), "Book1 (Recovered)");
    EXPECT_FALSE(app.Workbooks().Item(2).Saved());
}

// What a recovered file brings to the user's attention (its macros, never
// run) is told under the workbook's own name: the box names it, and the
// window's title shows it while the box is up, as a person sees them both.
TEST_F(RecoveryTest, ARecoveredWorkbooksWarningsNameItWhileTheTitleShowsIt) {
    const fs::path folder = LeaveSession("a1", {{"book-2.xlsm", 1700000000, "pumps.xlsm", home->Path().string()}});
    fs::copy_file(std::string(QEL_TEST_DATA_DIR) + "/platform/xlsx/tests/data/lo_macros.xlsm", folder / "book-2.xlsm",
                  fs::copy_options::overwrite_existing);
    Start();
    // A person's box: the window's queued work runs while it is up.
    struct Person : qel::msgbox::Presenter {
        QWidget* window = nullptr;
        std::vector<std::string> seen; // the title over each box, then its text
        int ShowMessage(const qel::msgbox::Request& box) override {
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            seen.push_back(window->windowTitle().toStdString() + " | " + box.prompt);
            return qel::vbOK;
        }
        std::optional<std::string> ShowInput(const qel::msgbox::Request&) override { return std::nullopt; }
    } person;
    person.window = window.get();
    boxes.reset();
    qel::msgbox::Presenter* before = qel::msgbox::SetPresenter(&person);
    OfferAndPress("but_Open");
    qel::msgbox::SetPresenter(before);
    boxes = std::make_unique<qel::msgbox::Script>();
    ASSERT_EQ(person.seen.size(), 1u);
    EXPECT_EQ(person.seen[0].substr(0, person.seen[0].find(" | ")), "Qel Workbench \u2013 pumps.xlsm");
    EXPECT_NE(person.seen[0].find("\"pumps.xlsm\""), std::string::npos) << person.seen[0];
    EXPECT_NE(person.seen[0].find("never run"), std::string::npos) << person.seen[0];
    EXPECT_EQ(app.ActiveWorkbook().FullName(), (home->Path() / "pumps.xlsm").string());
}

// ---------------------------------------------------------------- the index

TEST(RecoveryIndex, OddNamesAndFoldersComeBackAsWritten) {
    hosttest::TestHome home;
    const std::vector<recovery::Entry> entries = {
        {"book-1.xlsx", 1700000000, "tab\there.xlsx", "/back\\slash/new\nline",
         ",Jane\\, Doe,ws7,01.01.2026 08:00,file:///home/jane;"},
        {"book-2.xlsx", 0, "Book2", "", ""},
    };
    recovery::WriteIndex(home.Path() / "index.txt", entries);
    EXPECT_EQ(recovery::ReadIndex(home.Path() / "index.txt"), entries);
}

// A record of an earlier release has no lock line.
TEST(RecoveryIndex, ARecordWithoutALockLineIsRead) {
    hosttest::TestHome home;
    std::ofstream(home.Path() / "index.txt")
        << "qelWorkbench recovery 1\nbook-1.xlsx\t1700000000\t/srv\tplan.xlsx\n";
    EXPECT_EQ(recovery::ReadIndex(home.Path() / "index.txt"),
              (std::vector<recovery::Entry>{{"book-1.xlsx", 1700000000, "plan.xlsx", "/srv", ""}}));
}

struct BadIndex {
    const char* name;
    const char* text;
};

void PrintTo(const BadIndex& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryBadIndexTest : public ::testing::TestWithParam<BadIndex> {};

TEST_P(RecoveryBadIndexTest, IsRefused) {
    hosttest::TestHome home;
    std::ofstream(home.Path() / "index.txt") << GetParam().text;
    EXPECT_THROW(recovery::ReadIndex(home.Path() / "index.txt"), std::runtime_error);
}

const BadIndex kBadIndexes[] = {
    {"NoHeader", "book-1.xlsx\t1700000000\t\tBook1\n"},
    {"CopyOutsideItsFolder", "qelWorkbench recovery 1\n../../plan.xlsx\t1700000000\t\tBook1\n"},
    {"HiddenCopyName", "qelWorkbench recovery 1\n.~book-1.xlsx\t1700000000\t\tBook1\n"},
    {"TimeNotANumber", "qelWorkbench recovery 1\nbook-1.xlsx\tsoon\t\tBook1\n"},
    {"FieldMissing", "qelWorkbench recovery 1\nbook-1.xlsx\t1700000000\tBook1\n"},
};

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryBadIndexTest, ::testing::ValuesIn(kBadIndexes),
                         [](const ::testing::TestParamInfo<BadIndex>& p) { return std::string(p.param.name); });

} // namespace
} // namespace windowtest
