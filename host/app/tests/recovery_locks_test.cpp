// The lock files of a program that ended without closing: the record of the
// locks it kept says which are its own, so that the next start or an Open
// removes or takes over those and leaves every other program's alone.
#include "recovery_fixture.h"

#include "FileGuard.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

namespace fileguard = qelWorkbench::app::fileguard;

// ---------------------------------------------------------------- the ended program's lock

// This user's own lock line with its own date: what one qelWorkbench wrote.
std::string LockLineOf(const std::string& date) {
    const std::string own = qelWorkbench::app::fileguard::OwnLockLine();
    const size_t host = own.find(',', own.find(',', 1) + 1);
    return own.substr(0, host + 1) + date + own.substr(own.find(',', host + 1));
}

// plan.xlsx in `dir` and a lock on it that a qelWorkbench of this user wrote:
// the lock's line and its file's identity.
struct LockedPlan {
    fs::path plan, lock;
    std::string line;
    fileguard::Stamp placed;
};

LockedPlan WriteLockedPlan(const fs::path& dir) {
    LockedPlan p{dir / "plan.xlsx", dir / ".~lock.plan.xlsx#", LockLineOf("01.01.2026 08:00"), {}};
    RecoveryTest::WriteBook(p.plan, "plan.xlsx");
    std::ofstream(p.lock, std::ios::binary) << p.line;
    p.placed = fileguard::StampOf(p.lock.string());
    return p;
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
    const auto [plan, lock, line, placed] = WriteLockedPlan(home->Path());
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
    const auto [plan, lock, line, placed] = WriteLockedPlan(home->Path());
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
    const auto [plan, lock, line, placed] = WriteLockedPlan(home->Path());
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
} // namespace
} // namespace windowtest
