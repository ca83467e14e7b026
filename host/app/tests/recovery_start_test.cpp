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
#include <string>
#include <vector>

namespace windowtest {
namespace {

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
} // namespace
} // namespace windowtest
