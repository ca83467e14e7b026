// Recovery copies while the program runs: written at each tick for the
// changed workbooks, removed as they are saved or closed, and what the user
// is told when they cannot be written.
#include "recovery_fixture.h"

#include "qel/errorhandler.h"
#include "qel/msgbox.h"
#include "qel/settings.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// ---------------------------------------------------------------- writing the copies

TEST_F(RecoveryTest, ACopyIsWrittenOnlyForAChangedWorkbookAndLeavesItAsItWas) {
    Start();
    KeepCopies();
    EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "nothing changed, nothing written";
    TypeInto("A1", "one");
    KeepCopies();
    std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(book->Saved()) << "a copy is no save";
    EXPECT_EQ(book->FullName(), "Book1");
    // A copy written again arrives as a new file under the same name, so the inode number shows a
    // rewrite even when size and time look alike. It is 0 if the file is missing.
    auto inode = [&] {
        struct stat st {};
        return ::stat(copies[0].c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto first = inode();
    KeepCopies();
    EXPECT_EQ(inode(), first) << "unchanged since the last copy: not written again";
    TypeInto("A2", "two");
    KeepCopies();
    EXPECT_NE(inode(), first);
    // The copy is opened in an application of its own, so the workbooks of the program under test
    // stay as they are.
    qelxl::Application other;
    qelxl::Workbook& read = qel::xlsx::openWorkbook(other, copies[0].string());
    EXPECT_EQ(read.Worksheets().Item(1).Range("A2").Value(), qel::Variant("two"));
    // The index lies beside the copies and ties each workbook's name to its copy, which is
    // recorded as a bare file name without folder.
    const std::vector<recovery::Entry> index = recovery::ReadIndex(copies[0].parent_path() / "index.txt");
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].name, "Book1");
    EXPECT_EQ(index[0].copy, copies[0].filename().string());
}

// A change a copy was taken before, whatever it wrote, makes the next copy
// due: what the copy holds is what the workbook holds.
struct LaterChange {
    // One way to change a sheet, and how to read the result back. The test reads both the workbook
    // and its copy with the same function, so no expected value needs to be written down.
    const char* name;
    std::function<void(qelxl::Worksheet&)> make;
    std::function<std::string(qelxl::Worksheet&)> read;
};

void PrintTo(const LaterChange& c, std::ostream* os) {
    *os << c.name;
}

// None of these rows changes a cell's value, so a keeper that watched cell values alone would miss
// them.
const LaterChange kLaterChanges[] = {
    {"ANoteDeleted", [](qelxl::Worksheet& s) { s.Range("D9").ClearComments(); },
     [](qelxl::Worksheet& s) { return s.Range("D9").NoteText(); }},
    {"AShapeMoved", [](qelxl::Worksheet& s) { s.Shapes().Item("Box").Left = 120; },
     [](qelxl::Worksheet& s) { return std::to_string(static_cast<double>(s.Shapes().Item("Box").Left)); }},
    {"PanesFrozen",
     [](qelxl::Worksheet& s) {
         s.View().SetSplitRow(2);
         s.View().SetFreezePanes(true);
     },
     [](qelxl::Worksheet& s) {
         // After the change above this reads "2 frozen"; before it the word "frozen" is absent, so
         // the two states cannot be confused.
         return std::to_string(s.View().SplitRow()) + (s.View().FreezePanes() ? " frozen" : "");
     }},
};

class LaterChangeTest : public RecoveryTest, public ::testing::WithParamInterface<LaterChange> {};

TEST_P(LaterChangeTest, MakesTheNextCopyDue) {
    // The note and the box are put in before the first copy, so that copy holds them and the later
    // change is the single difference.
    qelxl::Worksheet& ws = book->Worksheets().Item(1);
    ws.Range("D9").AddComment("checked");
    ws.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 10, 10, 80, 20).SetName("Box");
    Start();
    KeepCopies();
    std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 1u);
    // The change goes straight to the sheet, not through the window's typing, so it has to be
    // noticed from the workbook itself.
    GetParam().make(ws);
    KeepCopies();
    qelxl::Application other;
    // The path found before the change is used again: a copy keeps its file name when it is
    // rewritten.
    qelxl::Workbook& read = qel::xlsx::openWorkbook(other, copies[0].string());
    EXPECT_EQ(GetParam().read(read.Worksheets().Item(1)), GetParam().read(ws));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LaterChangeTest, ::testing::ValuesIn(kLaterChanges),
                         [](const ::testing::TestParamInfo<LaterChange>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(RecoveryTest, SavingOrClosingAWorkbookRemovesItsCopy) {
    Start();
    TypeInto("A1", "one");
    // The new workbook becomes the active one, so the next entry goes into it. Both workbooks are
    // then changed and each gets a copy.
    window->NewWorkbook();
    TypeInto("A1", "two");
    KeepCopies();
    ASSERT_EQ(FilesUnder(Root(), ".xlsx").size(), 2u);
    // The second workbook has no file yet, so Save asks for a path. Once it is saved, only Book1's
    // copy is left.
    dialogs->Choose({QString::fromStdString((home->Path() / "two.xlsx").string())});
    ASSERT_TRUE(window->Save());
    EXPECT_EQ(FilesUnder(Root(), ".xlsx").size(), 1u);
    ASSERT_TRUE(window->ActivateWorkbook("Book1"));
    // Answering No gives up the changes, and with them the reason to keep a copy.
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_TRUE(FilesUnder(Root(), ".xlsx").empty()) << "no copy left";
    // The session folder stays while it records the lock of two.xlsx.
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "no copy and no lock left, no session folder";
}

TEST_F(RecoveryTest, ACopyHoldsTheWorkbookAsItStoodWhenTheTickCame) {
    Start();
    TypeInto("A1", "before");
    // The start and the end of a copy are called apart here, so that an entry can fall between
    // them.
    window->KeepRecoveryCopies();
    TypeInto("A1", "after"); // while the copy is written
    window->FinishRecoveryCopies();
    std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 1u);
    // The file is opened afresh on each call, because the second round of copies replaces it.
    auto a1 = [&] {
        qelxl::Application other;
        return qel::xlsx::openWorkbook(other, copies[0].string()).Worksheets().Item(1).Range("A1").Value();
    };
    EXPECT_EQ(a1(), qel::Variant("before"));
    KeepCopies();
    EXPECT_EQ(a1(), qel::Variant("after")) << "what changed since the tick is copied at the next";
}

TEST_F(RecoveryTest, AWorkbookClosedWhileItsCopyIsWrittenLeavesNoCopy) {
    Start();
    TypeInto("A1", "one");
    window->KeepRecoveryCopies();
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
    // Finishing after the close must neither bring the copy back nor report its absence as a
    // failure in the status bar.
    window->FinishRecoveryCopies();
    EXPECT_TRUE(FilesUnder(Root(), "").empty());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}

// ---------------------------------------------------------------- copies while a command runs

class RecoveryUnderADialogTest : public RecoveryTest {
public:
    // Runs Tavrin > New Worksheet… and, from its dialog's event loop,
    // `whileOpen`; then the dialog waits for input until a copy has been
    // written (at most three seconds) and is cancelled. True when the copy
    // came while the dialog waited.
    bool CopiedWhileTheDialogWaits(const std::function<void()>& whileOpen) {
        // These locals are captured by reference in both timers' handlers. That works because
        // RunCommand returns only after the dialog has closed, so the handlers run while this
        // function is still active.
        bool opened = false, copied = false;
        QElapsedTimer waited;
        // A zero timer fires as soon as an event loop runs, and the next one to run is the
        // dialog's, inside RunCommand.
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget() != nullptr;
            waited.start();
            whileOpen();
        });
        // Each look is a moment of the dialog's own loop: nothing of the test's yields.
        QTimer look;
        // A look every 20 ms, ignored until the step above has started the clock. Cancel is
        // pressed when a copy is there or after 3000 ms, so a missing copy fails the test instead
        // of leaving the dialog open for good.
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !waited.isValid()) return;
            copied = !FilesUnder(Root(), ".xlsx").empty();
            if (copied || waited.elapsed() > 3000)
                if (auto* cancel = dialog->findChild<QPushButton*>("but_Cancel")) cancel->click();
        });
        look.start();
        EXPECT_TRUE(window->RunCommand("Tavrin.NewWorksheet"));
        look.stop();
        EXPECT_TRUE(opened) << "no dialog";
        // Ends any copy still being written before the caller reads the files. The result was
        // settled earlier, so a copy that is completed only here does not count as made during the
        // wait.
        window->FinishRecoveryCopies();
        return copied;
    }

    // ASSERT macros work only in functions returning void, so a wrong number of copies is recorded
    // with ADD_FAILURE and an empty value is returned.
    qel::Variant CopiedValue(const char* cell) {
        const std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
        if (copies.size() != 1) {
            ADD_FAILURE() << copies.size() << " copies";
            return {};
        }
        qelxl::Application other;
        return qel::xlsx::openWorkbook(other, copies[0].string()).Worksheets().Item(1).Range(cell).Value();
    }
};

TEST_F(RecoveryUnderADialogTest, AWorkbookIsCopiedWhileACommandsDialogWaitsForInput) {
    Start();
    TypeInto("A1", "typed before the dialog");
    // The interval is cut to 1 ms from within the dialog, so the next tick comes while the dialog
    // waits and not after minutes.
    EXPECT_TRUE(CopiedWhileTheDialogWaits([&] { window->RecoveryTimer()->setInterval(1); }));
    EXPECT_EQ(CopiedValue("A1"), qel::Variant("typed before the dialog"));
}

TEST_F(RecoveryUnderADialogTest, ACommandChangingTheSheetIsCopiedOnceItWaitsAgain) {
    Start();
    TypeInto("A1", "typed before the dialog");
    // Counts the ticks that come while the handler works. Without at least one, finding no copy
    // would prove nothing.
    int ticks = 0;
    const bool copied = CopiedWhileTheDialogWaits([&] {
        // A handler of the dialog that writes and yields as it works, as a
        // search that polls for Esc does: the ticks meanwhile copy nothing.
        QTimer* timer = window->RecoveryTimer();
        QObject::connect(timer, &QTimer::timeout, [&] { ++ticks; });
        timer->setInterval(1);
        Active().Range("A2").SetValue("half done");
        QElapsedTimer working;
        working.start();
        // For 100 ms the handler lets events through, so ticks at 1 ms do arrive, with A2 still
        // holding the unfinished value.
        while (working.elapsed() < 100)
            QCoreApplication::processEvents();
        EXPECT_GT(ticks, 0) << "the timer ticked while the handler worked";
        EXPECT_TRUE(FilesUnder(Root(), ".xlsx").empty()) << "no copy of a sheet half changed";
        Active().Range("A2").SetValue("done");
    });
    EXPECT_TRUE(copied) << "copied as soon as the dialog waited again";
    // "half done" here would mean that the copy was taken in the middle of the handler's work.
    EXPECT_EQ(CopiedValue("A2"), qel::Variant("done"));
}

// ---------------------------------------------------------------- copies that cannot be written

struct Blocked {
    // One way to make a copy fail. The function gets the test itself, because some cases have to
    // write cells, make a first copy or limit the disk.
    const char* name;
    // Makes the next copy fail; returns what must stay as it is.
    fs::path (*block)(RecoveryTest&, const fs::path& root);
};

void PrintTo(const Blocked& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryBlockedTest : public RecoveryTest, public ::testing::WithParamInterface<Blocked> {};

TEST_P(RecoveryBlockedTest, TheStatusBarSaysSoOnceAndNothingElseChanges) {
    const fs::path plan = home->Path() / "plan.xlsx";
    Start();
    TypeInto("A1", "saved");
    // The workbook is saved first, so there is a file of the user's whose bytes can be compared
    // after the failure.
    dialogs->Choose({QString::fromStdString(plan.string())});
    ASSERT_TRUE(window->SaveAs());
    const std::string planBytes = FileBytes(plan);
    // Leaves the workbook changed, which the case that needs a first copy before it can block its
    // name relies on.
    TypeInto("A1", "first");
    const fs::path blocked = GetParam().block(*this, Root());
    // Listed after the block is in place, so what the block itself created is not mistaken for a
    // leftover of the failed copy.
    const std::vector<fs::path> before = FilesUnder(home->Path(), "");
    // A block may have made a copy of the state before. Without a further change no copy would be
    // due, and nothing would fail.
    TypeInto("A1", "not copied");

    KeepCopies();
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Recovery copies cannot be written"))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_FALSE(book->Saved());
    EXPECT_EQ(book->FullName(), plan.string());
    EXPECT_EQ(FileBytes(plan), planBytes) << "the user's file is untouched";
    EXPECT_EQ(FilesUnder(home->Path(), ""), before) << "no partial files";
    EXPECT_TRUE(fs::exists(blocked));
    EXPECT_TRUE(boxes->Shown().empty()) << "no box interrupts the user";

    // The cause is still there and the copy fails again. With the message cleared, a second
    // announcement would show up here.
    window->statusBar()->clearMessage();
    KeepCopies();
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "said once, not at every tick";
}

fs::path RootIsAFile(RecoveryTest&, const fs::path& root) {
    // In place of the folder, and of the session folder made in it for the record of plan.xlsx's lock.
    fs::remove_all(root);
    // A folder cannot be made where a file has the name, so neither the root nor a session folder
    // under it can come into being.
    fs::create_directories(root.parent_path());
    std::ofstream(root) << "in the way";
    return root;
}

fs::path CopyNameIsAFolder(RecoveryTest& t, const fs::path& root) {
    // A real copy is made first to learn its file name, which is then taken by a folder.
    t.KeepCopies();
    std::vector<fs::path> copies = FilesUnder(root, ".xlsx");
    EXPECT_EQ(copies.size(), 1u);
    // A function that returns a path cannot use ASSERT, so after the failed expectation it leaves
    // early instead of indexing an empty list.
    if (copies.empty()) return root;
    fs::remove(copies[0]);
    // The folder is not empty, so simply removing that name fails as well as putting a file there.
    fs::create_directories(copies[0] / "in the way");
    return copies[0];
}

fs::path DiskFull(RecoveryTest& t, const fs::path&) {
    // More than the disk has room for: no file may grow beyond 20 kB.
    for (long r = 1; r <= 20000; ++r)
        t.app.ActiveSheet().Cells(r, 2).SetValue("row " + std::to_string(r) + " of a much longer text");
    // The limit comes after the rows are filled in. An xlsx file is compressed, and 20000 numbered
    // rows still give a copy above 20000 bytes. Nothing is put in the way here, so the path
    // returned is the user's own file.
    t.FillTheDisk(20000);
    return t.home->Path() / "plan.xlsx";
}

const Blocked kBlocked[] = {
    {"DiskFull", DiskFull},
    {"RecoveryFolderIsAFile", RootIsAFile},
    {"CopysNameIsTakenByAFolder", CopyNameIsAFolder},
};

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryBlockedTest, ::testing::ValuesIn(kBlocked),
                         [](const ::testing::TestParamInfo<Blocked>& p) { return std::string(p.param.name); });

TEST_F(RecoveryTest, ACopyWrittenAgainTakesBackOnlyItsOwnMessage) {
    Start();
    TypeInto("A1", "one");
    // Called directly as a helper: it makes the first copy and then blocks its name, so the next
    // round fails.
    const fs::path inTheWay = CopyNameIsAFolder(*this, Root());
    TypeInto("A1", "two");
    KeepCopies();
    ASSERT_TRUE(window->statusBar()->currentMessage().startsWith("Recovery copies cannot be written"));
    // Another message now stands in place of the keeper's. A keeper that simply cleared the status
    // bar on success would wipe it out.
    window->statusBar()->showMessage("Another command's word");
    fs::remove_all(inTheWay);
    TypeInto("A1", "three");
    KeepCopies();
    EXPECT_EQ(FilesUnder(Root(), ".xlsx").size(), 1u) << "written again";
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "Another command's word");
}

TEST_F(RecoveryTest, ASessionFolderRemovedWhileTheProgramRunsIsMadeAgain) {
    Start();
    TypeInto("A1", "one");
    KeepCopies();
    ASSERT_EQ(FilesUnder(Root(), ".xlsx").size(), 1u);
    // This takes away the session folder with its copy, index and lock record while the session is
    // still in use.
    fs::remove_all(Root()); // a cleaner of the state folder
    TypeInto("A1", "two");
    KeepCopies();
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << window->statusBar()->currentMessage().toStdString();
    const std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 1u);
    // The index has to be written anew too, or the copy would lie there without the name of its
    // workbook.
    EXPECT_EQ(recovery::ReadIndex(copies[0].parent_path() / "index.txt").size(), 1u);
    // Find reports sessions whose lock is free. If the new folder were not locked, another start
    // of the program could take this running session for a dead one.
    EXPECT_TRUE(recovery::Leftover::Find(Root()).empty()) << "the new folder is locked as its program runs";
}

// ---------------------------------------------------------------- the interval

struct Interval {
    // One value of the setting with what must follow from it. An empty optional means that the
    // setting is not stored at all, which differs from a stored 0.
    const char* name;
    std::optional<qel::settings::Value> setting;
    int milliseconds; // 0: no timer
    // Stays null where the value is accepted; the test then expects an empty status bar and an
    // empty log.
    const char* problem = nullptr; // what the status bar and the log say of the setting
};

void PrintTo(const Interval& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryIntervalTest : public RecoveryTest, public ::testing::WithParamInterface<Interval> {};

TEST_P(RecoveryIntervalTest, TheTimerRunsAtTheSettingsInterval) {
    const Interval& c = GetParam();
    // The value is stored before Start, so the window finds it when it sets up its timer.
    if (c.setting) {
        const char* key = "Software\\Corvane, LLC\\QEL Tools 3\\Workbench";
        qel::settings::Store store;
        ASSERT_TRUE(store.CreateKey(qel::settings::HKEY_CURRENT_USER, key));
        ASSERT_TRUE(store.SetValue(qel::settings::HKEY_CURRENT_USER, key, "RecoveryMinutes", *c.setting));
    }
    Start();
    QTimer* timer = window->RecoveryTimer();
    // The timer exists even when copies are turned off; it is just not running. That is why its
    // interval is compared only in the other cases.
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->isActive(), c.milliseconds > 0);
    if (c.milliseconds > 0) {
        EXPECT_EQ(timer->interval(), c.milliseconds);
    }
    // A bad value is told once: in the status bar and as one line of the log.
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), c.problem ? c.problem : "");
    // The same text must stand in the status bar and in the log. Counting line ends shows that it
    // was logged once and nothing else with it.
    const std::string log = FileBytes(qel::ErrorHandler::LogPath("qelTavrinErrorLog.txt"));
    if (c.problem) {
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.problem), std::string::npos) << log;
    } else {
        EXPECT_EQ(log, "");
    }
    // The tick is the copy: run it as the timer would.
    TypeInto("A1", "work");
    // The interval is shortened only after it has been checked. The wait runs the event loop, so
    // the copy comes from the timer's own signal and not from a direct call; it gives up after
    // 5000 ms.
    if (timer->isActive()) {
        timer->setInterval(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FilesUnder(Root(), ".xlsx").empty(); }, 5000))
            << "the timer writes the copy";
    }
}

// Numbers and texts follow the same rule: blanks and leading zeros do not count, so "0000010"
// gives 10 minutes or 600000 ms. A number too large is held to a day, 86400000 ms, which still
// fits the int of the timer's interval. A text that is no whole number, or a negative one, falls
// back to five minutes, 300000 ms, and is reported.
const Interval kIntervals[] = {
    {"FiveMinutesUnlessSet", std::nullopt, 5 * 60 * 1000},
    {"OneMinute", qel::settings::Value::Dword(1), 60 * 1000},
    {"ZeroTurnsItOff", qel::settings::Value::Dword(0), 0},
    {"OneMinuteWrittenAsText", qel::settings::Value::Text("1"), 60 * 1000},
    {"TenMinutesAsTextWithBlanks", qel::settings::Value::Text(" 10 "), 10 * 60 * 1000},
    {"ZeroAsTextTurnsItOff", qel::settings::Value::Text("0"), 0},
    {"TenMinutesAsTextWithLeadingZeros", qel::settings::Value::Text("0000010"), 10 * 60 * 1000},
    {"ATextBeyondAnyNumberIsADay", qel::settings::Value::Text("99999999999999999999999"), 24 * 60 * 60 * 1000},
    {"ATextThatIsNoNumberIsTold", qel::settings::Value::Text("five"), 5 * 60 * 1000,
     "The setting RecoveryMinutes holds \"five\", which is no whole number of minutes: recovery copies are "
     "written every 5 minutes."},
    {"ANegativeNumberIsTold", qel::settings::Value::Text("-2"), 5 * 60 * 1000,
     "The setting RecoveryMinutes holds \"-2\", which is no whole number of minutes: recovery copies are "
     "written every 5 minutes."},
};

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryIntervalTest, ::testing::ValuesIn(kIntervals),
                         [](const ::testing::TestParamInfo<Interval>& p) { return std::string(p.param.name); });

} // namespace
} // namespace windowtest
