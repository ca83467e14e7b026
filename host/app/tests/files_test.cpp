// The window's file commands over a file library that fails: the workbook
// stays unsaved and open workbooks untouched, and the library's error shows.
#include "window_fixture.h"

#include "qel/error.h"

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

} // namespace
} // namespace windowtest
