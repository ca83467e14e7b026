// Recent files: the last eight workbooks opened or saved, most recent first,
// each once, kept in the settings for the next session, offered in the File
// menu above Exit.
#include "window_fixture.h"

#include "RecentFiles.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <filesystem>
#include <fstream>

namespace windowtest {
namespace {

namespace fs = std::filesystem;
using qelWorkbench::app::RecentFileList;

// Every test here works in the folder of the test's own home, and files are named relative to it.
// The list is checked from two sides: window->RecentFiles() gives the stored order, and Shown()
// gives what the menu offers.
class RecentTest : public WindowTest {
protected:
    std::string PathOf(const std::string& name) const { return (home->Path() / name).string(); }
    // Saves the active workbook as NAME in the test's folder.
    void SaveAs(const std::string& name) {
        // The path is handed over before the command runs, because SaveAs asks for it while it is
        // running. The ASSERT below ends this helper only, so a calling test goes on after a
        // failed save.
        dialogs->Choose({QString::fromStdString(PathOf(name))});
        ASSERT_TRUE(window->SaveAs());
    }
    // The File menu's recent entries as a person sees them: "text | tip".
    std::vector<std::string> Shown() {
        QMenu* file = window->Menu("File");
        // The signal stands in for opening the menu: what is connected to it has run before the
        // texts are read, and no popup appears.
        emit file->aboutToShow();
        std::vector<std::string> out;
        for (QAction* a : file->actions())
            if (a->objectName().startsWith("File.Recent") && a->isVisible())
                out.push_back((a->text() + " | " + a->statusTip()).toStdString());
        return out;
    }
};

TEST_F(RecentTest, TheListKeepsEightMostRecentFirst) {
    RecentFileList list;
    // Ten different names go into a list of eight, so book1 and book2 drop off and book10 down to
    // book3 remain.
    for (int i = 1; i <= 10; ++i)
        list.Add(PathOf("book" + std::to_string(i) + ".xlsx"));
    std::vector<std::string> want;
    for (int i = 10; i >= 3; --i)
        want.push_back(PathOf("book" + std::to_string(i) + ".xlsx"));
    EXPECT_EQ(list.List(), want);
}

TEST_F(RecentTest, AFileUnderAnotherSpellingMovesInsteadOfComingTwice) {
    fs::create_directories(home->Path() / "sub");
    // The file has to exist, since a link leads to the same file only through the file system.
    // other.xlsx is not created and is listed by its path alone.
    std::ofstream(PathOf("plan.xlsx")) << "x";
    fs::create_symlink(PathOf("plan.xlsx"), PathOf("link.xlsx"));
    RecentFileList list;
    list.Add(PathOf("plan.xlsx"));
    list.Add(PathOf("other.xlsx"));
    // The third path is plan.xlsx spelled through sub/.. and must move the existing entry to the
    // front under its plain spelling, leaving two entries.
    list.Add((home->Path() / "sub" / ".." / "plan.xlsx").string());
    EXPECT_EQ(list.List(), (std::vector<std::string>{PathOf("plan.xlsx"), PathOf("other.xlsx")}));
    // This puts other.xlsx in front, so that adding the link afterwards has a move to show. The
    // entry keeps the target's path, not the link's.
    list.Add(PathOf("other.xlsx"));
    list.Add(PathOf("link.xlsx"));
    EXPECT_EQ(list.List(), (std::vector<std::string>{PathOf("plan.xlsx"), PathOf("other.xlsx")}));
}

TEST_F(RecentTest, SavedAndOpenedFilesShowInTheFileMenuAcrossSessions) {
    Start();
    EXPECT_TRUE(Shown().empty());
    SaveAs("first.xlsx");
    SaveAs("second.xlsx");
    // Both saves were of one workbook, so this closes second.xlsx and leaves first.xlsx on disk
    // only. Opening it turns the order second, first into first, second.
    ASSERT_TRUE(window->CloseWorkbook());
    dialogs->Choose({QString::fromStdString(PathOf("first.xlsx"))});
    ASSERT_TRUE(window->Open());
    const std::vector<std::string> want = {"&1 first.xlsx | " + PathOf("first.xlsx"),
                                           "&2 second.xlsx | " + PathOf("second.xlsx")};
    EXPECT_EQ(Shown(), want);

    // The next session reads the list from the settings.
    window.reset();
    // The workbooks belong to app and outlive the window. They are closed without saving, and book
    // gets a fresh workbook because the one it pointed to is closed.
    while (app.Workbooks().Count() > 0)
        app.Workbooks().Item(1).Close(false);
    book = &app.Workbooks().Add();
    Start();
    EXPECT_EQ(Shown(), want);
    // Entry 2 is second.xlsx. Opening it moves it to the front, so the stored order turns round.
    ASSERT_TRUE(window->RunCommand("File.Recent2"));
    EXPECT_EQ(app.ActiveWorkbook().GetName(), "second.xlsx");
    EXPECT_EQ(window->RecentFiles(), (std::vector<std::string>{PathOf("second.xlsx"), PathOf("first.xlsx")}));
}

// Two files of one name in different folders are told apart by their
// folders; a name that comes once shows alone.
TEST_F(RecentTest, FilesOfOneNameInDifferentFoldersShowTheirFolders) {
    Start();
    fs::create_directories(home->Path() / "north");
    fs::create_directories(home->Path() / "south");
    SaveAs("north/plan.xlsx");
    SaveAs("south/plan.xlsx");
    SaveAs("other.xlsx");
    // The last saved comes first. Just the two plan.xlsx entries carry a folder in their text,
    // while the tip gives the full path in each case.
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "&1 other.xlsx | " + PathOf("other.xlsx"),
                           "&2 plan.xlsx (" + PathOf("south") + ") | " + PathOf("south/plan.xlsx"),
                           "&3 plan.xlsx (" + PathOf("north") + ") | " + PathOf("north/plan.xlsx"),
                       }));
}

// A menu shows "&&" as "&" and underlines the letter after a single "&".
std::string AsDisplayed(QString text) {
    // Doubled ampersands are parked as a control character first, or removing the single ones
    // would take them too: "&1 R&&D plan.xlsx" becomes "1 R&D plan.xlsx".
    text.replace("&&", QChar(0x1));
    text.remove('&');
    text.replace(QChar(0x1), '&');
    return text.toStdString();
}

TEST_F(RecentTest, AnAmpersandInTheNameShowsAsItselfAndTheNumberStaysTheKey) {
    Start();
    SaveAs("R&D plan.xlsx");
    QAction* entry = window->CommandAction("File.Recent1");
    ASSERT_NE(entry, nullptr);
    // Called for its signal, which brings the entry's text up to date; the returned list is not
    // needed.
    Shown();
    EXPECT_EQ(AsDisplayed(entry->text()), "1 R&D plan.xlsx");
    EXPECT_EQ(QKeySequence::mnemonic(entry->text()), QKeySequence(Qt::ALT | Qt::Key_1));
}

TEST_F(RecentTest, AFileGoneSinceGivesOneMessageAndLeavesTheList) {
    Start();
    SaveAs("kept.xlsx");
    SaveAs("gone.xlsx");
    fs::remove(PathOf("gone.xlsx"));
    const long open = app.Workbooks().Count();
    // gone.xlsx was saved last and so is entry 1. The command counts as run although the file
    // cannot be opened; the message box tells of the failure.
    EXPECT_TRUE(window->RunCommand("File.Recent1"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Qel Workbench: The file '" + PathOf("gone.xlsx") +
                              "' could not be found. It was removed from the list of recent files.");
    EXPECT_EQ(app.Workbooks().Count(), open);
    EXPECT_EQ(window->RecentFiles(), std::vector<std::string>{PathOf("kept.xlsx")});
    EXPECT_EQ(Shown(), std::vector<std::string>{"&1 kept.xlsx | " + PathOf("kept.xlsx")});
    EXPECT_FALSE(window->RunCommand("File.Recent2")) << "no second entry any more";
}

} // namespace
} // namespace windowtest
