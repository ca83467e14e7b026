// The window's file commands over a file library that fails: the workbook
// stays unsaved and open workbooks untouched, and the library's error shows.
#include "window_fixture.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <fstream>

#include <QTabBar>

namespace windowtest {
namespace {

class FailingFilesTest : public WindowTest {
protected:
    qelWorkbench::app::WorkbookFiles Files() override {
        qelWorkbench::app::WorkbookFiles files;
        files.open = [this](qelxl::Application&, const std::string& path) -> qelxl::Workbook& {
            opened.push_back(path);
            qel::Raise(31002, "Workbook file", "The file \"" + path + "\" is damaged: xl/workbook.xml is truncated.");
        };
        files.save = [this](qelxl::Workbook&, const std::string& path) {
            saved.push_back(path);
            qel::Raise(75, "Workbook file", "The file \"" + path + "\" cannot be written.");
        };
        return files;
    }
    std::vector<std::string> opened, saved;
};

TEST_F(FailingFilesTest, AFailedSaveLeavesTheWorkbookUnsavedAndShowsTheError) {
    Start();
    TypeInto("A1", "work");
    dialogs->Choose({"/no/such/folder/plan"});
    EXPECT_FALSE(window->SaveAs());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], "/no/such/folder/plan.xlsx") << "a name without an extension gets it";
    EXPECT_FALSE(book->Saved());
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Last().request.prompt, "The file \"/no/such/folder/plan.xlsx\" cannot be written.");
    // Closing still asks, and a failed save on Yes keeps the workbook open.
    dialogs->Choose({"/no/such/folder/plan.xlsx"});
    boxes->Answer(qel::vbYes);
    EXPECT_FALSE(window->CloseWorkbook());
    EXPECT_EQ(app.Workbooks().Count(), 1);
    EXPECT_EQ(saved.size(), 2u);
}

TEST_F(FailingFilesTest, ADamagedFileOpensNothingAndShowsTheLibrarysError) {
    Start();
    dialogs->Choose({"/tmp/broken.xlsx"});
    EXPECT_FALSE(window->Open());
    EXPECT_EQ(opened, std::vector<std::string>{"/tmp/broken.xlsx"});
    EXPECT_EQ(app.Workbooks().Count(), 1);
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
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(boxes->Shown().empty());
}

// Every cell's formula and value, every sheet-level name and the protection
// of each sheet of a workbook, as text.
std::vector<std::string> Contents(qelxl::Workbook& book) {
    std::vector<std::string> out;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        qelxl::Worksheet& ws = book.Worksheets().Item(i);
        out.push_back("sheet " + ws.GetName() + (ws.ProtectContents() ? " protected" : ""));
        const qelxl::Area used = ws.UsedRange().AreaList().front();
        for (long r = used.row1; r <= used.row2; ++r)
            for (long c = used.col1; c <= used.col2; ++c) {
                qelxl::Range cell = ws.Cells(r, c);
                qel::Variant v = cell.Value();
                if (v.IsEmpty()) continue;
                out.push_back(cell.Address(false, false) + " " + cell.Formula() + " = " +
                              (v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v)) + " " + cell.NoteText());
            }
        for (long n = 1; n <= ws.Names().Count(); ++n) {
            const qelxl::Name& name = ws.Names().Item(n);
            out.push_back(name.GetName() + (name.Visible() ? " shown " : " hidden ") + name.RefersTo());
        }
    }
    return out;
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    book->Worksheets().Item("Sheet1").Range("B2").SetFormula("=Concepts!J12*10");
    const std::vector<std::string> before = Contents(*book);
    const size_t shown = boxes->Count();

    dialogs->Choose({QString::fromStdString((home->Path() / "plan").string())});
    ASSERT_TRUE(window->SaveAs());
    EXPECT_TRUE(book->Saved());
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 plan.xlsx"));
    ASSERT_TRUE(std::filesystem::exists(home->Path() / "plan.xlsx"));
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(app.Workbooks().Find("plan.xlsx"), nullptr);

    dialogs->Choose({QString::fromStdString((home->Path() / "plan.xlsx").string())});
    ASSERT_TRUE(window->Open());
    qelxl::Workbook& reopened = app.ActiveWorkbook();
    EXPECT_EQ(reopened.GetName(), "plan.xlsx");
    EXPECT_EQ(Contents(reopened), before);
    for (const char* name : {"House", "Concepts"})
        EXPECT_TRUE(reopened.Worksheets().Item(name).ProtectionMode())
            << name << " is protected for the user interface only again";
    EXPECT_TRUE(reopened.Saved()) << "protecting it again changes nothing a file keeps";
    EXPECT_EQ(boxes->Count(), shown) << Boxes().back();
}

TEST_F(WindowTest, ASaveIntoAMissingFolderFailsAndLeavesTheOldFileAsItWas) {
    Start();
    TypeInto("A1", "first");
    dialogs->Choose({QString::fromStdString((home->Path() / "kept.xlsx").string())});
    ASSERT_TRUE(window->SaveAs());
    const std::string saved = Bytes(home->Path() / "kept.xlsx");
    TypeInto("A1", "second");
    dialogs->Choose({QString::fromStdString((home->Path() / "missing" / "kept.xlsx").string())});
    EXPECT_FALSE(window->SaveAs());
    EXPECT_FALSE(book->Saved());
    EXPECT_EQ(book->FullName(), (home->Path() / "kept.xlsx").string());
    EXPECT_EQ(Bytes(home->Path() / "kept.xlsx"), saved);
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_NE(boxes->Last().request.prompt.find("missing"), std::string::npos) << boxes->Last().request.prompt;
    EXPECT_EQ(boxes->Last().request.title, "Qel Workbench");
}

TEST_F(WindowTest, ADamagedFileOpensNothingAndShowsTheReadersError) {
    Start();
    const std::filesystem::path bad = home->Path() / "bad.xlsx";
    std::ofstream(bad) << "this is no workbook";
    std::string expected;
    {
        qelxl::Application other;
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

} // namespace
} // namespace windowtest
