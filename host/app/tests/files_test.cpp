// The window's file commands over a file library that fails: the workbook
// stays unsaved and open workbooks untouched, and the library's error shows.
#include "window_fixture.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace windowtest {
namespace {

// Runs the window's open, save and close commands and checks what they leave behind when they
// fail, are refused, are cancelled or succeed. Some tests swap the file library for functions that
// only record the path and raise, while the others use real files in the test's home folder. The
// user's part is scripted: answers for the message boxes and choices for the file dialogs are
// queued before the command that consumes them. Results are then read from the boxes shown, the
// application's workbook list and the bytes on disk. Where a written file's contents matter, it is
// mostly reread through a separate Application, so the window's own workbooks cannot stand in for
// it.
class FailingFilesTest : public WindowTest {
protected:
    // Both lambdas capture the fixture and append to its vectors, so a test can tell which library
    // calls the window made even though each of them fails.
    qelWorkbench::app::WorkbookFiles Files() override {
        qelWorkbench::app::WorkbookFiles files;
        files.open = [this](qelxl::Application&, const std::string& path, qel::xlsx::OpenReport*,
                            qel::Progress*) -> qelxl::Workbook& {
            opened.push_back(path);
            // Raising leaves the lambda before a Workbook reference is due, which is why it has no
            // return statement.
            qel::Raise(31002, "Workbook file", "The file \"" + path + "\" is damaged: xl/workbook.xml is truncated.");
        };
        files.save = [this](qelxl::Workbook&, const std::string& path, qel::Progress*) {
            // Recorded before the raise; the other way round the attempt would leave no trace.
            saved.push_back(path);
            qel::Raise(75, "Workbook file", "The file \"" + path + "\" cannot be written.");
        };
        return files;
    }
    // Paths in the order of the calls. An empty vector means the command never reached the
    // library.
    std::vector<std::string> opened, saved;
};

TEST_F(FailingFilesTest, AFailedSaveLeavesTheWorkbookUnsavedAndShowsTheError) {
    Start();
    TypeInto("A1", "work");
    dialogs->Choose({"/no/such/folder/plan"});
    EXPECT_FALSE(window->SaveAs());
    // Exactly one call: the failure is reported without a second try.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], "/no/such/folder/plan.xlsx") << "a name without an extension gets it";
    EXPECT_FALSE(book->Saved());
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Last().request.prompt, "The file \"/no/such/folder/plan.xlsx\" cannot be written.");
    // Closing still asks, and a failed save on Yes keeps the workbook open.
    dialogs->Choose({"/no/such/folder/plan.xlsx"});
    // The workbook still has no file of its own, so Yes leads to the file dialog, which takes the
    // path queued just above. That save fails too, and CloseWorkbook must then return false
    // instead of dropping the work.
    boxes->Answer(qel::vbYes);
    EXPECT_FALSE(window->CloseWorkbook());
    EXPECT_EQ(app.Workbooks().Count(), 1);
    // The second recorded call shows that Yes really went as far as the library, and that closing
    // was not simply given up earlier.
    EXPECT_EQ(saved.size(), 2u);
}

TEST_F(FailingFilesTest, ADamagedFileOpensNothingAndShowsTheLibrarysError) {
    Start();
    dialogs->Choose({"/tmp/broken.xlsx"});
    EXPECT_FALSE(window->Open());
    EXPECT_EQ(opened, std::vector<std::string>{"/tmp/broken.xlsx"});
    EXPECT_EQ(app.Workbooks().Count(), 1);
    // The title still names the workbook that was active before, so the failed open activated
    // nothing.
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 Book1"));
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Last().request.prompt,
              "The file \"/tmp/broken.xlsx\" is damaged: xl/workbook.xml is truncated.");
}

TEST_F(FailingFilesTest, ACancelledDialogDoesNothing) {
    Start();
    TypeInto("A1", "work");
    dialogs->Cancel();
    EXPECT_FALSE(window->SaveAs());
    dialogs->Cancel();
    EXPECT_FALSE(window->Open());
    // Had a cancelled dialog still led to a library call, the path would be recorded here and the
    // raised error would have shown a box.
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(boxes->Shown().empty());
}

// Every cell's formula and value, every sheet-level name and the protection
// of each sheet of a workbook, as text.
std::vector<std::string> Contents(qelxl::Workbook& book) {
    std::vector<std::string> out;
    // Worksheets, rows, columns and names all count from 1, with the upper bound included.
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        qelxl::Worksheet& ws = book.Worksheets().Item(i);
        // The sheet's line comes before its cells, so equal addresses on two sheets stay apart
        // when the lists are compared.
        out.push_back("sheet " + ws.GetName() + (ws.ProtectContents() ? " protected" : ""));
        const qelxl::Area used = ws.UsedRange().AreaList().front();
        for (long r = used.row1; r <= used.row2; ++r)
            for (long c = used.col1; c <= used.col2; ++c) {
                qelxl::Range cell = ws.Cells(r, c);
                qel::Variant v = cell.Value();
                // Empty cells give no line, so a used range that comes back with a different blank
                // margin still compares equal.
                if (v.IsEmpty()) continue;
                // Error values take their text from CellErrorText and the rest from CStr. Formula
                // and value are both kept, so a formula that returns with another result, or a
                // result that returns without its formula, shows as a difference.
                out.push_back(cell.Address(false, false) + " " + cell.Formula() + " = " +
                              (v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v)) + " " + cell.NoteText());
            }
        for (long n = 1; n <= ws.Names().Count(); ++n) {
            const qelxl::Name& name = ws.Names().Item(n);
            // Visibility is part of the line, so a hidden name that comes back shown makes the
            // lists differ.
            out.push_back(name.GetName() + (name.Visible() ? " shown " : " hidden ") + name.RefersTo());
        }
    }
    return out;
}

TEST_F(WindowTest, SaveAsAndReopenGiveEveryCellEqual) {
    Start();
    NewMethodSheet("QFD", "House", 3, 2);
    TypeInto("D9", "Quiet");
    TypeInto("J9", "H");
    TypeInto("K10", "M");
    qelxl::Worksheet& pugh = NewMethodSheet("Pugh", "Concepts", 3, 2);
    TypeInto("D9", "Weight");
    TypeInto("D10", "Cost");
    TypeInto("J9", "B");
    TypeInto("K9", "W");
    pugh.Range("D9").AddComment("As shipped");
    // A formula reading another sheet, so the comparison also covers a reference across sheets and
    // the value calculated from it.
    book->Worksheets().Item("Sheet1").Range("B2").SetFormula("=Concepts!J12*10");
    // Kept as text because the workbook is closed before the comparison; nothing here refers back
    // to it.
    const std::vector<std::string> before = Contents(*book);
    // A baseline for the last check: the save, close and reopen below must add no box to those
    // already shown.
    const size_t shown = boxes->Count();

    dialogs->Choose({QString::fromStdString((home->Path() / "plan").string())});
    ASSERT_TRUE(window->SaveAs());
    EXPECT_TRUE(book->Saved());
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 plan.xlsx"));
    ASSERT_TRUE(std::filesystem::exists(home->Path() / "plan.xlsx"));
    ASSERT_TRUE(window->CloseWorkbook());
    // The workbook has to be gone before it is opened again, so that what is compared comes from
    // the file.
    EXPECT_EQ(app.Workbooks().Find("plan.xlsx"), nullptr);

    dialogs->Choose({QString::fromStdString((home->Path() / "plan.xlsx").string())});
    ASSERT_TRUE(window->Open());
    qelxl::Workbook& reopened = app.ActiveWorkbook();
    EXPECT_EQ(reopened.GetName(), "plan.xlsx");
    EXPECT_EQ(Contents(reopened), before);
    // Contents records only whether a sheet is protected, so the mode of that protection needs its
    // own check.
    for (const char* name : {"House", "Concepts"})
        EXPECT_TRUE(reopened.Worksheets().Item(name).ProtectionMode())
            << name << " is protected for the user interface only again";
    EXPECT_TRUE(reopened.Saved()) << "protecting it again changes nothing a file keeps";
    EXPECT_EQ(boxes->Count(), shown) << Boxes().back();
}

// A workbook of `rows` rows of a number and a formula reading it, written by
// the program's own writer from an application of its own.
std::filesystem::path RowsWorkbook(const std::filesystem::path& file, long rows) {
    qelxl::Application other;
    qelxl::Workbook& written = other.Workbooks().Add();
    qelxl::Worksheet& ws = written.Worksheets().Item(1L);
    qelxl::Grid numbers(static_cast<size_t>(rows), std::vector<qel::Variant>(1));
    // Index 0 holds 1, so each number equals its row: with 3000 rows, A3000 holds 3000.
    for (long r = 0; r < rows; ++r)
        numbers[static_cast<size_t>(r)][0] = static_cast<double>(r + 1);
    const std::string last = std::to_string(rows);
    ws.Range("A1:A" + last).SetValues(numbers);
    // The relative reference moves with the row, so B3000 reads A3000 and gives 6000.
    ws.Range("B1:B" + last).SetFormula("=A1*2");
    qel::xlsx::saveWorkbook(written, file.string());
    written.Close(false);
    return file;
}

// Past its delay an open shows what it reads; Esc or Cancel stops it and
// leaves nothing of the file open, and nothing is told but what was asked.
TEST_F(WindowTest, AnOpenShowsItsProgressAndACancelLeavesNothingOpen) {
    Start();
    const std::filesystem::path file = RowsWorkbook(home->Path() / "rows.xlsx", 3000);
    // With no delay the progress window appears however quickly the file is read.
    window->SetProgressDelay(std::chrono::milliseconds(0));
    // The ways of stopping run one after another on the same window and file, so each one also
    // needs the previous cancel to have left nothing behind.
    for (const auto& [way, cancel] : ProgressStops()) {
        SCOPED_TRACE(way);
        QString said, title;
        // Set up before OpenPath, because the cancel has to happen while that call is still
        // running. The texts are copied out since the progress window is gone afterwards, and
        // cancel is captured by an initialiser because C++17 lambdas cannot capture a structured
        // binding directly.
        FirstShown shown("frm_WorkProgress", [&, cancel = cancel](QWidget& progress) {
            said = progress.findChild<QLabel*>("lbl_Message")->text();
            title = progress.windowTitle();
            progress.grab().save(QString::fromStdString((ArtefactDir() / "open-progress.png").string()));
            cancel(progress);
        });
        EXPECT_FALSE(window->OpenPath(file.string()));
        ASSERT_TRUE(shown.seen) << "no progress window";
        EXPECT_EQ(title, "Open");
        EXPECT_EQ(said, "Reading the sheet \u201cSheet1\u201d\u2026");
        EXPECT_EQ(app.Workbooks().Count(), 1);
        EXPECT_EQ(app.Workbooks().Find("rows.xlsx"), nullptr);
        EXPECT_EQ(TopLevel("frm_WorkProgress"), nullptr);
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    }
    // Left alone, it opens the file calculated.
    ASSERT_TRUE(window->OpenPath(file.string()));
    EXPECT_EQ(app.ActiveWorkbook().GetName(), "rows.xlsx");
    // The last row, 3000 * 2 = 6000, shows that the earlier cancels did not cut this reading
    // short.
    EXPECT_EQ(app.ActiveSheet().Range("B3000").Value(), qel::Variant(6000.0));
}

// A save shows its progress but offers no way to stop it: Esc leaves it to
// its end, and the file holds the workbook.
TEST_F(WindowTest, ASaveShowsItsProgressAndCannotBeStopped) {
    Start();
    Active().Range("A1:A3000").SetFormula("=ROW()");
    window->SetProgressDelay(std::chrono::milliseconds(0));
    // Starts as true so that the check below cannot pass merely because the callback never ran.
    bool offered = true;
    QString said;
    FirstShown shown("frm_WorkProgress", [&](QWidget& progress) {
        auto* cancel = progress.findChild<QPushButton*>("but_Cancel");
        // A missing, hidden or disabled button all count as not offered; the null test comes first
        // so the others are not called without a button.
        offered = cancel && cancel->isVisible() && cancel->isEnabled();
        said = progress.findChild<QLabel*>("lbl_Message")->text();
        QTest::keyClick(&progress, Qt::Key_Escape);
    });
    const std::filesystem::path file = home->Path() / "saved.xlsx";
    dialogs->Choose({QString::fromStdString(file.string())});
    ASSERT_TRUE(window->SaveAs());
    ASSERT_TRUE(shown.seen) << "no progress window";
    EXPECT_FALSE(offered) << "a save cannot be cancelled";
    EXPECT_EQ(said, "Writing the sheet \u201cSheet1\u201d\u2026");
    EXPECT_TRUE(book->Saved());
    qelxl::Application other;
    qelxl::Workbook& reread = qel::xlsx::openWorkbook(other, file.string());
    EXPECT_EQ(reread.Worksheets().Item(1L).Range("A3000").Value(), qel::Variant(3000.0));
}

TEST_F(WindowTest, ASaveIntoAMissingFolderFailsAndLeavesTheOldFileAsItWas) {
    Start();
    TypeInto("A1", "first");
    dialogs->Choose({QString::fromStdString((home->Path() / "kept.xlsx").string())});
    ASSERT_TRUE(window->SaveAs());
    const std::string saved = FileBytes(home->Path() / "kept.xlsx");
    TypeInto("A1", "second");
    dialogs->Choose({QString::fromStdString((home->Path() / "missing" / "kept.xlsx").string())});
    EXPECT_FALSE(window->SaveAs());
    EXPECT_FALSE(book->Saved());
    // The workbook must keep its old path after the failure, or the next plain Save would aim at
    // the missing folder.
    EXPECT_EQ(book->FullName(), (home->Path() / "kept.xlsx").string());
    EXPECT_EQ(FileBytes(home->Path() / "kept.xlsx"), saved);
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_NE(boxes->Last().request.prompt.find("missing"), std::string::npos) << boxes->Last().request.prompt;
    EXPECT_EQ(boxes->Last().request.title, "Qel Workbench");
}

TEST_F(WindowTest, ADamagedFileOpensNothingAndShowsTheReadersError) {
    Start();
    const std::filesystem::path bad = home->Path() / "bad.xlsx";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(bad) << "this is no workbook";
    std::string expected;
    {
        qelxl::Application other;
        // The expected text comes from the reader itself, so the test holds the window to passing
        // the message on unchanged, whatever its wording. If nothing were thrown, the text would
        // stay empty and the assertion below would stop the test.
        try {
            qel::xlsx::openWorkbook(other, bad.string());
        } catch (const qel::Error& e) {
            expected = e.Description();
        }
    }
    ASSERT_FALSE(expected.empty());
    dialogs->Choose({QString::fromStdString(bad.string())});
    EXPECT_FALSE(window->Open());
    EXPECT_EQ(app.Workbooks().Count(), 1);
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 Book1"));
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Last().request.prompt, expected);
}

// A read-only file: Save refuses it, says why and offers another name; the
// file keeps its bytes and its mode. Answered No, nothing more happens.
TEST_F(WindowTest, SaveOfAReadOnlyFileOffersAnotherName) {
    namespace fs = std::filesystem;
    Start();
    const fs::path kept = home->Path() / "kept.xlsx", copy = home->Path() / "copy.xlsx";
    TypeInto("A1", "first");
    dialogs->Choose({QString::fromStdString(kept.string())});
    ASSERT_TRUE(window->SaveAs());
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // This replaces the whole mode, leaving 0444. The superuser can write such a file all the
    // same, so when the tests run as root the refusal has to come from the mode and not from a
    // failed write.
    fs::permissions(kept, readOnly);
    const std::string bytes = FileBytes(kept);
    TypeInto("A1", "second");
    const std::string prompt = "The file \"" + kept.string() +
                               "\" is read-only: its permissions let no one write it.\n\nDo you want to save the "
                               "workbook under another name?";

    boxes->Answer(qel::vbNo);
    EXPECT_FALSE(window->Save());
    EXPECT_EQ(boxes->Last().request.prompt, prompt);
    // The one request is the first Save As above.
    EXPECT_EQ(dialogs->Requests().size(), 1u) << "no file dialog on No";
    EXPECT_FALSE(book->Saved());

    boxes->Answer(qel::vbYes);
    dialogs->Choose({QString::fromStdString(copy.string())});
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(boxes->Last().request.prompt, prompt);
    EXPECT_TRUE(book->Saved());
    EXPECT_EQ(book->FullName(), copy.string());
    EXPECT_TRUE(FileBytes(kept) == bytes) << "the read-only file changed";
    EXPECT_EQ(fs::status(kept).permissions(), readOnly);
    qelxl::Application other;
    EXPECT_EQ(qel::xlsx::openWorkbook(other, copy.string()).Worksheets().Item(1).Range("A1").Value(),
              qel::Variant("second"));
}

// A file anyone may write, in a folder the user may not: the save names the
// folder as the cause and offers another name, as for a read-only file.
TEST_F(WindowTest, SaveInAReadOnlyFolderNamesTheFolderAndOffersAnotherName) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as another user";
    Start();
    const fs::path shut = home->Path() / "shut", open = home->Path() / "open";
    fs::create_directories(shut);
    fs::create_directories(open);
    const fs::path kept = shut / "kept.xlsx", copy = open / "copy.xlsx";
    TypeInto("A1", "first");
    dialogs->Choose({QString::fromStdString(kept.string())});
    ASSERT_TRUE(window->SaveAs());
    // Mode 0666 rules out the file itself as the cause, leaving the folder to be named.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    // The other folder is opened to everyone, because the second save is also made as the
    // unprivileged user.
    fs::permissions(open, fs::perms::all);
    const std::string bytes = FileBytes(kept);
    TypeInto("A1", "second");

    boxes->Answer(qel::vbYes);
    dialogs->Choose({QString::fromStdString(copy.string())});
    // This thread reaches files as the user nobody, whom the folder refuses.
    ::setfsgid(65534);
    ::setfsuid(65534);
    // Only the save runs under the changed identity. Leaving user 0 for file access also takes
    // away root's override of permission checks, without which the folder would refuse nothing.
    // The result is kept and checked after the identity is restored, so the reads below run as
    // root again.
    const bool saved = window->Save();
    ::setfsuid(0);
    ::setfsgid(0);
    EXPECT_TRUE(saved);
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Shown().front().request.prompt, "Cannot save \"" + kept.string() + "\": its folder \"" +
                                                         shut.string() +
                                                         "\" is read-only for you (Permission denied).\n\nDo "
                                                         "you want to save the workbook under another name?");
    EXPECT_EQ(book->FullName(), copy.string());
    EXPECT_TRUE(FileBytes(kept) == bytes) << "the file in the read-only folder changed";
}

// Save As onto the file another open workbook came from: refused with both
// named, nothing written; that workbook, still saved, closes without a word
// and its file still holds it.
TEST_F(WindowTest, SaveAsOntoAnOpenWorkbooksFileIsRefused) {
    namespace fs = std::filesystem;
    Start();
    const fs::path chain = home->Path() / "chain.xlsx";
    TypeInto("A1", "the chain");
    dialogs->Choose({QString::fromStdString(chain.string())});
    ASSERT_TRUE(window->SaveAs());
    const std::string bytes = FileBytes(chain);
    window->NewWorkbook();
    qelxl::Workbook& second = app.ActiveWorkbook();
    TypeInto("A1", "another");
    dialogs->Choose({QString::fromStdString(chain.string())});
    EXPECT_FALSE(window->SaveAs());
    EXPECT_EQ(boxes->Last().request.prompt,
              "Cannot save \"Book2\" as \"chain.xlsx\": that file is open as the workbook \"chain.xlsx\". Close "
              "that workbook first, or choose another name.");
    EXPECT_TRUE(FileBytes(chain) == bytes) << "the open workbook's file changed";
    EXPECT_EQ(second.GetName(), "Book2");
    EXPECT_FALSE(second.Saved());
    // CloseWorkbook takes no argument and acts on the active workbook, so the first one is brought
    // forward before closing.
    ASSERT_TRUE(window->ActivateWorkbook("chain.xlsx"));
    // Counted after the refusal's own box; a further box would mean the refused save had left this
    // workbook marked as changed.
    const size_t shown = boxes->Count();
    EXPECT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(boxes->Count(), shown);
    qelxl::Application other;
    EXPECT_EQ(qel::xlsx::openWorkbook(other, chain.string()).Worksheets().Item(1).Range("A1").Value(),
              qel::Variant("the chain"));
}

// Files named on the command line are opened one by one: each refusal names
// its own file.
TEST_F(WindowTest, EachRefusedFileNamesItself) {
    Start();
    const std::filesystem::path first = home->Path() / "first.xlsx", second = home->Path() / "second.xlsx";
    std::ofstream(first) << "no workbook";
    // Begins with the signature of a ZIP entry, which an xlsx file also starts with, so this one
    // fails differently from plain text. The space after the escape matters: without it the c of
    // "cut" would be read as another hex digit.
    std::ofstream(second) << "PK\x03\x04 cut short";
    EXPECT_FALSE(window->OpenPath(first.string()));
    EXPECT_FALSE(window->OpenPath(second.string()));
    const auto& shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the reader's own wording open.
    EXPECT_EQ(shown[0].request.prompt.rfind("first.xlsx cannot be opened: ", 0), 0u) << shown[0].request.prompt;
    EXPECT_EQ(shown[1].request.prompt.rfind("second.xlsx cannot be opened: ", 0), 0u) << shown[1].request.prompt;
    EXPECT_EQ(app.Workbooks().Count(), 1);
}

} // namespace
} // namespace windowtest
