// Recovery copies: written while the program runs, removed when it ends in
// order, offered at the next start when it did not.
#include "window_fixture.h"

#include "FileGuard.h"
#include "Recovery.h"
#include "RecoveryDialog.h"

#include "qel/errorhandler.h"
#include "qel/settings.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

namespace windowtest {
namespace {

namespace fs = std::filesystem;
namespace recovery = qelWorkbench::app::recovery;
using qelWorkbench::app::frm_Recovery;

// A file that cannot be opened gives an empty string, so a missing log and an empty one look the
// same to the interval test, which expects "" when nothing was logged.
std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file under `dir` whose name ends with `suffix`, or starts with ".~" (a writer's temporary).
std::vector<fs::path> FilesUnder(const fs::path& dir, const std::string& suffix) {
    // An empty suffix matches every regular file, which is how the tests ask whether anything at
    // all is left under a folder. A folder that does not exist sets the error code and gives an
    // empty list. Folders themselves are not listed, and the walk does not follow links to
    // folders, so files behind a linked session folder never show up here.
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() &&
            (name.rfind(".~", 0) == 0 ||
             (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)))
            out.push_back(it->path());
    }
    // The order in which a folder is walked is unspecified. Sorting by full path lets two listings
    // be compared with == and makes front() the same file on each run.
    std::sort(out.begin(), out.end());
    return out;
}

// What the dialog listed: "name" or "name [damaged]", and the button pressed.
struct Offer {
    // Stays false when no recovery dialog came up; the rows are then empty as well.
    bool shown = false;
    std::vector<std::string> rows;
};

// The two using lines make the fixture's app and home public, because the functions in the case
// tables (LinkedFolder, DiskFull) are free functions that get only a reference to the test.
class RecoveryTest : public WindowTest {
public:
    using WindowTest::app;
    using WindowTest::home;

    // The process-wide limits set by DiskFull would outlast the test, so they are undone first,
    // before the fixture cleans up. Closing a descriptor releases the flock taken through it.
    // unblock is empty in tests that changed nothing in the process.
    void TearDown() override {
        if (unblock) unblock();
        for (int fd : heldLocks) ::close(fd);
        WindowTest::TearDown();
    }

    fs::path Root() const { return recovery::DefaultRoot(); }

    // The program started again over the same user folders: no workbook but a new "Book1".
    void Restart() {
        // The window goes first, while the workbooks it shows still exist. Closing Item(1) until
        // the count is zero works because the collection shrinks at each pass. book must be set
        // again, as it would otherwise point to a workbook closed here.
        window.reset();
        while (app.Workbooks().Count() > 0)
            app.Workbooks().Item(1).Close(false);
        book = &app.Workbooks().Add();
        Start();
    }

    // A workbook file whose A1 says whose it is.
    static void WriteBook(const fs::path& file, const std::string& name) {
        // The file is built in an Application of its own, so it never appears in the test's
        // app.Workbooks(), whose count and names the tests compare.
        qelxl::Application other;
        qelxl::Workbook& b = other.Workbooks().Add();
        // The same wording is expected again after recovery: the session test compares A1 with
        // "content of " plus the name of the opened workbook, which shows that each copy ended up
        // under the right name.
        b.Worksheets().Item(1).Range("A1").SetValue("content of " + name);
        qel::xlsx::saveWorkbookCopy(b, file.string());
    }

    // A session folder as a program leaves it that died: its lock free.
    fs::path LeaveSession(const std::string& id, const std::vector<recovery::Entry>& entries,
                          const std::vector<std::string>& damaged = {}) {
        // The lock file is written but nobody holds a flock on it, and that is what marks the
        // session as dead. HoldLock turns the same folder into one of a running program.
        const fs::path folder = Root() / ("session-" + id);
        fs::create_directories(folder);
        std::ofstream(folder / "session.lock") << "4194999\n";
        for (const recovery::Entry& e : entries) {
            // Damage is chosen by the workbook's name, not by the name of its copy: "broken.xlsx"
            // in the list spoils the file book-2.xlsx if that is the copy its entry gives.
            const bool bad = std::find(damaged.begin(), damaged.end(), e.name) != damaged.end();
            if (bad)
                std::ofstream(folder / e.copy) << "PK\x03\x04 not a workbook any more";
            else
                WriteBook(folder / e.copy, e.name);
        }
        // The index lists every entry, damaged ones too. Cases that need a broken index or a
        // missing copy spoil the folder after this returns.
        recovery::WriteIndex(folder / "index.txt", entries);
        return folder;
    }

    // Another program that runs: it holds its session's lock.
    void HoldLock(const fs::path& folder) {
        // A flock belongs to the open file description, so a second open of the same file
        // conflicts with it even inside one process. That lets the test play another program
        // without starting one. LOCK_NB makes a lock already taken fail the test at once and not
        // hang it, and O_CLOEXEC keeps the descriptor out of started programs.
        int fd = ::open((folder / "session.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        heldLocks.push_back(fd);
    }

    // Offers the recovery copies and answers the dialog (if one comes) with `press`.
    Offer OfferAndPress(const std::string& press, const std::function<void(frm_Recovery&)>& look = {}) {
        Offer offer;
        // Queued before OfferRecovery is called, because that call returns only when the dialog
        // has closed: the timer fires inside the dialog's own event loop. Without a dialog there
        // is no active modal widget, and the callback leaves the offer as it is.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frm_Recovery*>(QApplication::activeModalWidget());
            if (!dialog) return;
            offer.shown = true;
            for (int i = 0; i < dialog->lst_Workbooks->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = dialog->lst_Workbooks->topLevelItem(i);
                // A row that cannot be ticked is one the dialog will not open, so the missing
                // check box is what the tests read as damaged.
                const bool tickable = item->flags().testFlag(Qt::ItemIsUserCheckable);
                offer.rows.push_back(item->text(0).toStdString() + (tickable ? "" : " [damaged]"));
            }
            // Runs while the dialog is still open and before its button is pressed, so a test can
            // type into it or take its picture.
            if (look) look(*dialog);
            // "but_Discard" is confirmed, "but_Discard/no" not.
            const std::string button = press.substr(0, press.find('/'));
            // The answer is queued before the click, since the click is what brings up the
            // question. For "but_Discard/no" the part before the slash is "but_Discard", which
            // differs from press, so the answer is vbNo; for plain "but_Discard" both are equal
            // and it is vbYes.
            if (button == "but_Discard") boxes->Answer(press == button ? qel::vbYes : qel::vbNo);
            dialog->findChild<QPushButton*>(QString::fromStdString(button))->click();
        });
        window->OfferRecovery();
        // A dialog still open would leave the timer's check behind: none may be.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return offer;
    }

    // A tick of the timer, waited for.
    void KeepCopies() {
        // The first call takes the contents and starts the writing, the second waits until it is
        // done. Tests that act while a copy is under way call the two separately.
        window->KeepRecoveryCopies();
        window->FinishRecoveryCopies();
    }

    // Descriptors owned by the test. Each must stay open for as long as its session is to look
    // alive; TearDown closes them.
    std::vector<int> heldLocks;
    std::function<void()> unblock; // undoes what a test did to the process
};

// ---------------------------------------------------------------- sessions at the next start

struct SessionCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores. The test body also compares against it to pick the case it photographs.
    const char* name;
    // What the earlier program leaves in the user's state folder.
    void (*leave)(RecoveryTest&);
    // Handed to OfferAndPress as it stands, so "but_Discard/no" is allowed here. It has no effect
    // when no dialog is expected.
    const char* press;
    std::vector<std::string> listed;  // the dialog's rows; none: no dialog
    std::vector<std::string> opened;  // workbooks open afterwards, each unsaved; "~" is the test's home,
                                      // "(new)" the start's own new workbook
    std::vector<std::string> kept;    // copies left afterwards, by file name: those not opened, and
                                      // those opened, as this program's own
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing case would
// be printed as the raw bytes of the struct.
void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class RecoverySessionTest : public RecoveryTest, public ::testing::WithParamInterface<SessionCase> {
public:
    // Lets the program itself write the session, where LeaveSession makes one by hand, so the two
    // table rows that use it also check that what is written can be read again. A failed ASSERT
    // returns from this helper only, not from the test that called it.
    void LeaveByTheProgram(bool crash) {
        Start();
        // A workbook saved once and changed since, and one never saved.
        const fs::path plan = home->Path() / "plan.xlsx";
        // The text has to match the name the workbook is about to get, because the test later
        // looks for "content of " plus the name.
        TypeInto("A1", "content of plan.xlsx");
        dialogs->Choose({QString::fromStdString(plan.string())});
        ASSERT_TRUE(window->SaveAs());
        // SaveAs left the workbook saved, and only a changed one is copied; this edit makes it due
        // for a copy again.
        TypeInto("B1", "changed");
        window->NewWorkbook();
        TypeInto("A1", "content of Book2");
        KeepCopies();
        const std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
        ASSERT_EQ(copies.size(), 2u) << "one copy of each changed workbook";
        // The running window keeps its lock on the original folder. The copied session.lock is a
        // new file that nobody has locked, so the copied folder looks like one whose program has
        // died. Restart then ends the running program in order, which takes the original folder
        // away and leaves only the crashed one to offer.
        if (crash) {
            // The folder as the program left it; its lock dies with the process.
            fs::copy(copies.front().parent_path(), Root() / "session-crashed", fs::copy_options::recursive);
        } else {
            // File > Exit, the changes not wanted.
            boxes->Answer(qel::vbNo).Answer(qel::vbNo);
            // One queued vbNo for each of the two changed workbooks.
            EXPECT_TRUE(window->close());
            EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "a clean exit removes the copies";
        }
    }
};

TEST_P(RecoverySessionTest, TheNextStartOffersOnlyWhatACrashedProgramLeft) {
    const SessionCase& c = GetParam();
    c.leave(*this);
    // A window exists only if the case ran the program itself; it must then be shut down and
    // started anew. Cases that merely laid out folders get their first start here.
    if (window) {
        Restart();
    } else {
        Start();
    }
    // The name is read before the dialog runs, because the start's untouched workbook is gone once
    // copies have been opened, and book would then point to nothing.
    const std::string own = book->GetName();
    const Offer offer = OfferAndPress(c.press, [&c](frm_Recovery& dialog) {
        // The picture is tied to the case by its name: rename the table row and no picture is
        // saved, with no test failing.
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
        // The home folder differs from run to run, so its path is cut off: a plan.xlsx directly in
        // it becomes "~/plan.xlsx", which the table can hold as a constant.
        if (full.rfind(homePath, 0) == 0) full = "~" + full.substr(homePath.size());
        // The name alone does not tell the start's own workbook from a recovered one, as both may
        // be called Book1. The recovered one is unsaved, so the saved state decides.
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
    // FilesUnder sorted by full path, so the session folder's name came first. With copies in
    // several sessions the bare file names have to be sorted again to match the table.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept);
}

void ByTheProgramThenExit(RecoveryTest& t) {
    // The table's function pointers take the base class, which is declared earlier. The cast holds
    // because only RecoverySessionTest runs these cases and passes itself; using the function from
    // another fixture would be undefined behaviour.
    static_cast<RecoverySessionTest&>(t).LeaveByTheProgram(false);
}
void ByTheProgramThenCrash(RecoveryTest& t) {
    static_cast<RecoverySessionTest&>(t).LeaveByTheProgram(true);
}
void GoodAndDamaged(RecoveryTest& t) {
    // One workbook with a folder and one that was never saved, hence the empty folder. The first
    // must come back as "/srv/docs/notes.xlsx"; the second has a spoilt copy and must be listed
    // but never opened.
    t.LeaveSession("a1", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"}, {"book-2.xlsx", 1700000060, "broken.xlsx", ""}},
                   {"broken.xlsx"});
}
void OfARunningProgram(RecoveryTest& t) {
    const fs::path folder = t.LeaveSession("live", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"}});
    t.HoldLock(folder);
}
void LostIndex(RecoveryTest& t) {
    // The entry's name equals the copy's file name on purpose. Once the index is unreadable the
    // workbook can only be offered as "book-1.xlsx", and its A1 must still agree with that name.
    const fs::path folder = t.LeaveSession("a1", {{"book-1.xlsx", 1700000000, "book-1.xlsx", ""}});
    // Opening the stream truncates the index written a moment before, so only this fragment is
    // left.
    std::ofstream(folder / "index.txt") << "half an ind";
}
void CopyGone(RecoveryTest& t) {
    const fs::path folder = t.LeaveSession("a1", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"},
                                                  {"book-2.xlsx", 1700000000, "gone.xlsx", "/srv/docs"}});
    // The index still names book-2.xlsx, so only the lookup of the file itself can reveal that the
    // line is stale.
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
    // The times run against the folder names: a1 is 600 seconds younger than b2. An order by
    // folder name would list notes.xlsx first; the expected order, Book7 first, comes only from
    // the times. Both copies are called book-1.xlsx, so one must get a new name when they move
    // into this program's session, and the table expects book-1.xlsx and book-2.xlsx.
    t.LeaveSession("a1", {{"book-1.xlsx", 1700000600, "notes.xlsx", "/srv/docs"}});
    t.LeaveSession("b2", {{"book-1.xlsx", 1700000000, "Book7", ""}});
}

// After but_Open a copy still counts as kept, because it stays as this program's own until its
// workbook is saved or closed. "(new)" is missing from the opened list wherever something was
// recovered: the empty new workbook makes room.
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
    // Written before the session's copy, so the file is not newer than the copy and Save below has
    // nothing to ask. No answer is queued for a question.
    WriteBook(plan, "plan.xlsx");
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string()}});
    Start();
    OfferAndPress("but_Open");
    ASSERT_EQ(app.ActiveWorkbook().FullName(), plan.string());
    TypeInto("B2", "after the crash");
    ASSERT_TRUE(window->Save());
    EXPECT_TRUE(app.ActiveWorkbook().Saved());
    // A second Application reads the file back from disk; the workbook in memory would show the
    // value even if nothing had been written.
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
    // The copies now lie in this program's own session, whose lock is held, so a search from
    // outside passes them over.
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
    // Entry.FullName() joins folder and name, and is the bare name for a workbook without a
    // folder. Both lists are sorted because the order is not the point here.
    std::vector<std::string> recovered{"Book7", plan.string()};
    std::sort(offered.begin(), offered.end());
    std::sort(recovered.begin(), recovered.end());
    EXPECT_EQ(offered, recovered);
    // The Leftover objects are dropped first, so none of them outlives the folder it stands for.
    // The folder has to go as well, or the counts below would include its two files.
    left.clear();
    fs::remove_all(Root() / "session-crashed");

    // Copied again: the new copy takes the old one's place.
    ASSERT_TRUE(window->ActivateWorkbook("plan.xlsx"));
    TypeInto("B2", "after the crash");
    KeepCopies();
    copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 2u);
    // File names do not tell which copy belongs to plan.xlsx, so each is opened and one of them
    // has to hold the new B2. The count of two above shows that the old copy was replaced and not
    // joined by a third.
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
    EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "closed: its copy goes, and the session folder with it";
}

// The dialog comes up over a window the person may be typing in: a Space
// meant for the sheet does not untick a workbook; a moment later the keys
// work as usual.
TEST_F(RecoveryTest, ASpaceTypedAsTheDialogOpensLeavesTheWorkbookTicked) {
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "notes.xlsx", "/srv/docs"}});
    Start();
    Activate();
    // -1 is no row's index. If the dialog never gets the keyboard the callback returns early, and
    // both checks at the end fail instead of passing on empty lists.
    std::vector<int> ticked{-1}, later{-1};
    std::string focused;
    OfferAndPress("but_Later", [&](frm_Recovery& dialog) {
        // The first key that reaches the dialog: the one typed as it comes up.
        const auto keysReachIt = [&] {
            // Any focus widget will not do: the main window may still have the keyboard for a
            // moment after the dialog appears, and a Space sent there would test nothing.
            return QApplication::focusWidget() && QApplication::focusWidget()->window() == &dialog;
        };
        if (!QTest::qWaitFor(keysReachIt)) return;
        QWidget* keys = QApplication::focusWidget();
        focused = keys ? keys->metaObject()->className() : "nothing";
        QTest::keyClick(keys, Qt::Key_Space);
        ticked = dialog.Ticked();
        // Long enough for the dialog to accept keys again. The focus is then asked for anew, since
        // it may have moved meanwhile.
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
    const fs::path session =
        LeaveSession("a1", {{"book-1.xlsx", 1700000000, "plan.xlsx", home->Path().string()}});
    // The lock file carries the line this program itself would write, so it reads as a lock left
    // by the user's own ended program and not as another user's.
    std::ofstream(lock) << qelWorkbench::app::fileguard::OwnLockLine();
    // The copy was made an hour ago; another program saved the file since.
    fs::last_write_time(session / "book-1.xlsx", fs::file_time_type::clock::now() - std::chrono::hours(1));
    WriteBook(plan, "saved after the copy");
    const std::string theirs = FileBytes(plan);
    Start();
    OfferAndPress("but_Open");
    ASSERT_EQ(app.ActiveWorkbook().FullName(), plan.string());
    // Opening the recovery may have shown boxes of its own, so the test counts from here and
    // expects exactly one more.
    const size_t shown = boxes->Count();
    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(boxes->Count(), shown + 1) << "saved over a newer file without asking";
    EXPECT_NE(boxes->Last().request.prompt.find("after the recovery copy of this workbook was made"),
              std::string::npos)
        << boxes->Last().request.prompt;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole workbooks as binary
    // text.
    EXPECT_TRUE(FileBytes(plan) == theirs);
    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(window->Save());
    EXPECT_NE(FileBytes(plan), theirs);
    // Saving keeps the lock, as the workbook is still open; only closing it gives the file free.
    EXPECT_TRUE(fs::exists(lock));
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(lock)) << "the ended program's lock stays";
}

TEST_F(RecoveryTest, ARecoveredNameInUseGetsAMark) {
    LeaveSession("a1", {{"book-1.xlsx", 1700000000, "Book1", ""}});
    Start();
    TypeInto("A1", "mine"); // the new Book1 is the user's now: it stays
    OfferAndPress("but_Open");
    ASSERT_EQ(app.Workbooks().Count(), 2);
    EXPECT_EQ(app.Workbooks().Item(1).Worksheets().Item(1).Range("A1").Value(), qel::Variant("mine"));
    // The new Book1 has been typed into, so it may not be closed to make room, and two workbooks
    // cannot share the name. Had it been left untouched, the recovered one would have come back as
    // plain Book1.
    EXPECT_EQ(app.Workbooks().Item(2).GetName(), "Book1 (Recovered)");
    EXPECT_FALSE(app.Workbooks().Item(2).Saved());
}

// ---------------------------------------------------------------- the index

TEST(RecoveryIndex, OddNamesAndFoldersComeBackAsWritten) {
    hosttest::TestHome home;
    // Tabs separate the fields of an index line and line feeds end it, so names holding either
    // one, or a backslash, must be encoded to survive. A time of 0 and an empty folder are valid
    // values and must come back too.
    const std::vector<recovery::Entry> entries = {
        {"book-1.xlsx", 1700000000, "tab\there.xlsx", "/back\\slash/new\nline"},
        {"book-2.xlsx", 0, "Book2", ""},
    };
    recovery::WriteIndex(home.Path() / "index.txt", entries);
    EXPECT_EQ(recovery::ReadIndex(home.Path() / "index.txt"), entries);
}

struct BadIndex {
    const char* name;
    const char* text;
};

void PrintTo(const BadIndex& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryBadIndexTest : public ::testing::TestWithParam<BadIndex> {};

// ReadIndex reports a bad index by throwing and returns no partial list. What the program makes of
// that is checked by the LostIndex case, where the copies are offered by file name.
TEST_P(RecoveryBadIndexTest, IsRefused) {
    hosttest::TestHome home;
    std::ofstream(home.Path() / "index.txt") << GetParam().text;
    EXPECT_THROW(recovery::ReadIndex(home.Path() / "index.txt"), std::runtime_error);
}

// A good file has the header line and then lines of four fields split by tabs: copy, time, folder,
// name. Each row breaks one rule and keeps the rest. A copy name such as "../../plan.xlsx" has to
// be refused because copies are opened and deleted by that name, and it would lead to a file
// outside the session folder.
const BadIndex kBadIndexes[] = {
    {"NoHeader", "book-1.xlsx\t1700000000\t\tBook1\n"},
    {"CopyOutsideItsFolder", "qelWorkbench recovery 1\n../../plan.xlsx\t1700000000\t\tBook1\n"},
    {"HiddenCopyName", "qelWorkbench recovery 1\n.~book-1.xlsx\t1700000000\t\tBook1\n"},
    {"TimeNotANumber", "qelWorkbench recovery 1\nbook-1.xlsx\tsoon\t\tBook1\n"},
    {"FieldMissing", "qelWorkbench recovery 1\nbook-1.xlsx\t1700000000\tBook1\n"},
};

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryBadIndexTest, ::testing::ValuesIn(kBadIndexes),
                         [](const ::testing::TestParamInfo<BadIndex>& p) { return std::string(p.param.name); });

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
    // The inode number tells whether the file was replaced, even when the contents are equal or
    // two writes share a time stamp. A copy that cannot be found gives 0.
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
    qelxl::Application other;
    qelxl::Workbook& read = qel::xlsx::openWorkbook(other, copies[0].string());
    EXPECT_EQ(read.Worksheets().Item(1).Range("A2").Value(), qel::Variant("two"));
    // The index lies beside the copies in the session folder and names them without a path.
    const std::vector<recovery::Entry> index = recovery::ReadIndex(copies[0].parent_path() / "index.txt");
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].name, "Book1");
    EXPECT_EQ(index[0].copy, copies[0].filename().string());
}

TEST_F(RecoveryTest, SavingOrClosingAWorkbookRemovesItsCopy) {
    Start();
    TypeInto("A1", "one");
    window->NewWorkbook();
    TypeInto("A1", "two");
    KeepCopies();
    ASSERT_EQ(FilesUnder(Root(), ".xlsx").size(), 2u);
    // The active workbook has never been saved, so Save needs a file name; the answer must be
    // waiting before the call.
    dialogs->Choose({QString::fromStdString((home->Path() / "two.xlsx").string())});
    ASSERT_TRUE(window->Save());
    EXPECT_EQ(FilesUnder(Root(), ".xlsx").size(), 1u);
    ASSERT_TRUE(window->ActivateWorkbook("Book1"));
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_TRUE(FilesUnder(Root(), "").empty()) << "no copy left, no session folder";
}

TEST_F(RecoveryTest, ACopyHoldsTheWorkbookAsItStoodWhenTheTickCame) {
    Start();
    TypeInto("A1", "before");
    window->KeepRecoveryCopies();
    TypeInto("A1", "after"); // while the copy is written
    window->FinishRecoveryCopies();
    std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 1u);
    auto a1 = [&] {
        qelxl::Application other;
        return qel::xlsx::openWorkbook(other, copies[0].string()).Worksheets().Item(1).Range("A1").Value();
    };
    EXPECT_EQ(a1(), qel::Variant("before"));
    // The change came after the contents were taken, so the finished copy must not mark the
    // workbook as up to date. If it did, this second round would write nothing and A1 would still
    // read "before".
    KeepCopies();
    EXPECT_EQ(a1(), qel::Variant("after")) << "what changed since the tick is copied at the next";
}

TEST_F(RecoveryTest, AWorkbookClosedWhileItsCopyIsWrittenLeavesNoCopy) {
    Start();
    TypeInto("A1", "one");
    // Only the first half of KeepCopies: the workbook is closed while its copy is on the way. The
    // copy that finishes afterwards has no owner, so it must vanish along with the session folder,
    // and without a message, since nothing went wrong for the user.
    window->KeepRecoveryCopies();
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->CloseWorkbook());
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
        // The order matters: the callback is queued, the polling timer started, and only then the
        // command run, because RunCommand does not return until the dialog closes. Both timers are
        // served by the dialog's loop.
        bool opened = false, copied = false;
        QElapsedTimer waited;
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget() != nullptr;
            waited.start();
            whileOpen();
        });
        // Each look is a moment of the dialog's own loop: nothing of the test's yields.
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // The clock is valid only once the first callback has run, so no look can cancel the
            // dialog before whileOpen has started. The three seconds include the time whileOpen
            // itself takes.
            if (!dialog || !waited.isValid()) return;
            copied = !FilesUnder(Root(), ".xlsx").empty();
            // Cancelling after the deadline lets RunCommand return with copied still false, so a
            // missing copy shows as a failed check and not as a test that hangs.
            if (copied || waited.elapsed() > 3000)
                if (auto* cancel = dialog->findChild<QPushButton*>("but_Cancel")) cancel->click();
        });
        look.start();
        EXPECT_TRUE(window->RunCommand("Tavrin.NewWorksheet"));
        look.stop();
        EXPECT_TRUE(opened) << "no dialog";
        // FilesUnder lists a writer's temporary too, so copied may have become true before the
        // copy had its final name. Waiting here makes sure the finished file is there for
        // CopiedValue.
        window->FinishRecoveryCopies();
        return copied;
    }

    qel::Variant CopiedValue(const char* cell) {
        const std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
        // Reading is only meaningful with exactly one copy. ASSERT cannot be used in a function
        // that returns a value, so the failure is recorded and an empty Variant returned, which
        // fails the caller's comparison as well.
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
    // The interval is shortened only when the dialog is already open, so the copy cannot have been
    // made by a tick before the command began.
    EXPECT_TRUE(CopiedWhileTheDialogWaits([&] { window->RecoveryTimer()->setInterval(1); }));
    EXPECT_EQ(CopiedValue("A1"), qel::Variant("typed before the dialog"));
}

TEST_F(RecoveryUnderADialogTest, ACommandChangingTheSheetIsCopiedOnceItWaitsAgain) {
    Start();
    TypeInto("A1", "typed before the dialog");
    int ticks = 0;
    const bool copied = CopiedWhileTheDialogWaits([&] {
        // A handler of the dialog that writes and yields as it works, as a
        // search that polls for Esc does: the ticks meanwhile copy nothing.
        QTimer* timer = window->RecoveryTimer();
        // A second slot on the same timer, there only to count. It proves that ticks did arrive
        // while the handler worked.
        QObject::connect(timer, &QTimer::timeout, [&] { ++ticks; });
        timer->setInterval(1);
        Active().Range("A2").SetValue("half done");
        QElapsedTimer working;
        working.start();
        // Processing events for 100 ms with a 1 ms timer gives the program many chances to copy
        // too early. Without the count checked below, finding no copy could also mean that no tick
        // had come.
        while (working.elapsed() < 100)
            QCoreApplication::processEvents();
        EXPECT_GT(ticks, 0) << "the timer ticked while the handler worked";
        EXPECT_TRUE(FilesUnder(Root(), ".xlsx").empty()) << "no copy of a sheet half changed";
        Active().Range("A2").SetValue("done");
    });
    EXPECT_TRUE(copied) << "copied as soon as the dialog waited again";
    EXPECT_EQ(CopiedValue("A2"), qel::Variant("done"));
}

// ---------------------------------------------------------------- copies that cannot be written

struct Blocked {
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
    dialogs->Choose({QString::fromStdString(plan.string())});
    ASSERT_TRUE(window->SaveAs());
    const std::string planBytes = FileBytes(plan);
    // Leaves the workbook changed before the block is set up, because CopyNameIsAFolder needs a
    // first copy to be written and then puts a folder in its place.
    TypeInto("A1", "first");
    const fs::path blocked = GetParam().block(*this, Root());
    // Taken after the block, so whatever the block itself put there counts as present before. Any
    // temporary left by the failed copy would show up as a difference.
    const std::vector<fs::path> before = FilesUnder(home->Path(), "");
    // CopyNameIsAFolder has already had "first" copied, and an unchanged workbook is not written
    // again. Without this second edit nothing would be tried and nothing could fail.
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

    window->statusBar()->clearMessage();
    // This round fails for the same reason as the one before, so an empty status bar shows that
    // the message was held back and not that the copy succeeded.
    KeepCopies();
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "said once, not at every tick";
}

fs::path RootIsAFile(RecoveryTest&, const fs::path& root) {
    // The state folder may not exist yet, so its parents are made first. With a plain file at the
    // root's path no session folder can be created below it.
    fs::create_directories(root.parent_path());
    std::ofstream(root) << "in the way";
    return root;
}

fs::path CopyNameIsAFolder(RecoveryTest& t, const fs::path& root) {
    t.KeepCopies();
    std::vector<fs::path> copies = FilesUnder(root, ".xlsx");
    EXPECT_EQ(copies.size(), 1u);
    if (copies.empty()) return root;
    fs::remove(copies[0]);
    // The folder is given a child so that it is not empty: a file cannot be renamed over it, and
    // fs::remove cannot clear it away either.
    fs::create_directories(copies[0] / "in the way");
    return copies[0];
}

fs::path DiskFull(RecoveryTest& t, const fs::path&) {
    // More than the disk has room for: no file may grow beyond 20 kB.
    for (long r = 1; r <= 20000; ++r)
        t.app.ActiveSheet().Cells(r, 2).SetValue("row " + std::to_string(r) + " of a much longer text");
    struct sigaction ignore {
    }, old{};
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it leaves the write to fail with an error, much as a full disk does.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{}, small{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    small = saved;
    // Only the soft limit is lowered. A process without privileges may raise it again up to the
    // hard limit, which is what makes the restoring possible.
    small.rlim_cur = 20000;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Captured by value, because this runs in TearDown, long after the locals are gone. The limit
    // is restored before the signal's old action, so the deadly default is not back while the
    // small limit still holds.
    t.unblock = [saved, old] {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &old, nullptr);
    };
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
    const fs::path inTheWay = CopyNameIsAFolder(*this, Root());
    TypeInto("A1", "two");
    KeepCopies();
    ASSERT_TRUE(window->statusBar()->currentMessage().startsWith("Recovery copies cannot be written"));
    // Replaces the recovery message while copies are still failing. When writing works again, only
    // a message that is still the program's own recovery message may be cleared.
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
    // This also removes the lock file that the program holds open. A lock on a deleted file
    // protects nothing, so the new session folder needs a new lock, which the last check of this
    // test looks for.
    fs::remove_all(Root()); // a cleaner of the state folder
    TypeInto("A1", "two");
    KeepCopies();
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << window->statusBar()->currentMessage().toStdString();
    const std::vector<fs::path> copies = FilesUnder(Root(), ".xlsx");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(recovery::ReadIndex(copies[0].parent_path() / "index.txt").size(), 1u);
    EXPECT_TRUE(recovery::Leftover::Find(Root()).empty()) << "the new folder is locked as its program runs";
}

// ---------------------------------------------------------------- the interval

struct Interval {
    const char* name;
    // With nullopt the key is not even created, which is how a fresh user's settings look.
    std::optional<qel::settings::Value> setting;
    int milliseconds; // 0: no timer
    const char* problem = nullptr; // what the status bar and the log say of the setting
};

void PrintTo(const Interval& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryIntervalTest : public RecoveryTest, public ::testing::WithParamInterface<Interval> {};

TEST_P(RecoveryIntervalTest, TheTimerRunsAtTheSettingsInterval) {
    const Interval& c = GetParam();
    // The setting has to be stored before Start, because the tests expect the timer to be set up
    // by the time the window is there.
    if (c.setting) {
        const char* key = "Software\\Corvane, LLC\\QEL Tools 3\\Workbench";
        qel::settings::Store store;
        ASSERT_TRUE(store.CreateKey(qel::settings::HKEY_CURRENT_USER, key));
        ASSERT_TRUE(store.SetValue(qel::settings::HKEY_CURRENT_USER, key, "RecoveryMinutes", *c.setting));
    }
    Start();
    QTimer* timer = window->RecoveryTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->isActive(), c.milliseconds > 0);
    if (c.milliseconds > 0) {
        EXPECT_EQ(timer->interval(), c.milliseconds);
    }
    // A bad value is told once: in the status bar and as one line of the log.
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), c.problem ? c.problem : "");
    // Counting line feeds checks that the problem was logged exactly once; a log that was never
    // created reads as "".
    const std::string log = FileBytes(qel::ErrorHandler::LogPath("qelTavrinErrorLog.txt"));
    if (c.problem) {
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.problem), std::string::npos) << log;
    } else {
        EXPECT_EQ(log, "");
    }
    // The tick is the copy: run it as the timer would.
    TypeInto("A1", "work");
    if (timer->isActive()) {
        // One millisecond takes the place of minutes, so the test sees the real timer trigger the
        // real copy. The case with the timer switched off skips this.
        timer->setInterval(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FilesUnder(Root(), ".xlsx").empty(); }, 5000))
            << "the timer writes the copy";
    }
}

// Texts are read as decimal numbers with blanks and leading zeros allowed: "0000010" is ten
// minutes, 10 * 60 * 1000 = 600000 ms. A number too large for any integer is held at one day,
// 86400000 ms, which still fits an int. Text that is no whole number, a negative one included,
// falls back to five minutes and is reported.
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

// ---------------------------------------------------------------- the program ended by a signal

// The real program, told to end as a logout or a closed terminal ends it:
// each changed workbook gets its copy first, and the next start offers it.
class RecoveryBySignal : public RecoveryTest, public ::testing::WithParamInterface<int> {};

TEST_P(RecoveryBySignal, EachChangedWorkbookIsCopiedBeforeTheProgramEnds) {
    const int signal = GetParam();
    const fs::path scenario = home->Path() / "signalled.txt";
    // The two workbooks are never saved, and the closing wait keeps the program alive and idle
    // until the signal reaches it.
    std::ofstream(scenario) << "type A1 \"content of Book1\"\n"
                               "new\n"
                               "type A1 \"content of Book2\"\n"
                               "wait 300\n";
    QProcess program;
    // The child starts from the test's own environment, since the checks below look for its copies
    // under the test's Root().
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QEL_WORKBENCH_PATH, {"--no-splash", "--scenario", QString::fromStdString(scenario.string()),
                                       "--work", QString::fromStdString(home->Path().string())});
    ASSERT_TRUE(program.waitForStarted(60000));
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    // The word "waiting" on standard output means that both workbooks have been typed. The loop
    // also ends when the program dies or after three minutes, and the check that follows then
    // prints what it did say.
    while (!said.contains("waiting") && program.state() == QProcess::Running && clock.elapsed() < 180000) {
        program.waitForReadyRead(1000);
        said += program.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("waiting")) << said.toStdString();
    // Makes sure that the copies counted after the end were written because of the signal and not
    // by an earlier tick.
    ASSERT_TRUE(FilesUnder(Root(), ".xlsx").empty()) << "no copy before the signal";
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    ASSERT_TRUE(program.waitForFinished(120000));
    // On Unix QProcess reports a child killed by a signal as CrashExit, with the signal's number
    // as its exit code. A handler that wrote the copies and then called exit() would fail here, so
    // the signal has to take its normal effect after the copying.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "it ends as the signal ends it";
    EXPECT_EQ(program.exitCode(), signal);
    EXPECT_EQ(FilesUnder(Root(), ".xlsx").size(), 2u);

    Start();
    const Offer offer = OfferAndPress("but_Open");
    EXPECT_EQ(offer.rows, (std::vector<std::string>{"Book1", "Book2"}));
    for (const char* name : {"Book1", "Book2"}) {
        // Book1 is found without a mark although the new start had a Book1 too: that one was
        // untouched and gave way. The unsaved state and the contents of A1 show that this is the
        // recovered one.
        qelxl::Workbook* recovered = app.Workbooks().Find(name);
        ASSERT_NE(recovered, nullptr) << name;
        EXPECT_FALSE(recovered->Saved());
        EXPECT_EQ(recovered->Worksheets().Item(1).Range("A1").Value(),
                  qel::Variant(std::string("content of ") + name));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, RecoveryBySignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             // A signal other than SIGTERM is named HangUp, so adding a third to
                             // the list needs a name of its own here; two tests of one suite may
                             // not share a name.
                             return std::string(p.param == SIGTERM ? "Terminate" : "HangUp");
                         });

} // namespace
} // namespace windowtest
