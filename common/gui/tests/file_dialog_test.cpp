/*
 * Checks a file dialog wrapper by comparing the request it would send and the way it reads the
 * answer back. Most tests create a FileDialogScript first; Show then takes the next queued answer
 * (Choose, Cancel or Answer) and leaves its request in Requests(), so no window opens. Errors
 * arrive as qel::Error and errorNumberOf turns them into numbers. The last test uses no script, so
 * a real Qt dialog runs modally and a timer queued beforehand has to read its list and dismiss it.
 */
#include "common/gui/CFileOpenSaveDialog.h"
#include "qel/error.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qelcommon;

namespace {
// Kept as a QChar because a char literal converted to QString ends at its first nul; the
// separators have to be appended one by one.
const QChar nul(u'\0');

// Runs f and returns the number of the qel::Error it throws, or 0 when it returns normally. The
// source is checked here for the callers; other exception types pass through and fail the test.
long errorNumberOf(const std::function<void()>& f, std::string* description = nullptr) {
    try {
        f();
    } catch (const qel::Error& e) {
        if (description) *description = e.Description();
        EXPECT_EQ(e.Source(), "qelTavrin3.CFileOpenSaveDialog");
        return e.Number();
    }
    return 0;
}
} // namespace

TEST(CFileOpenSaveDialog, NewObjectAsksForAnExplorerDialogWithLongNames) {
    FileDialogScript script;
    CFileOpenSaveDialog dlg;
    EXPECT_EQ(dlg.flags(), 0x280000);
    EXPECT_EQ(dlg.DefaultFilter(), 1);
    EXPECT_EQ(dlg.MaxFileSize(), 1024);
    EXPECT_EQ(dlg.FileCount(), 0);
    EXPECT_FALSE(dlg.CenterDialog());
    // With no answer queued, Show returns false as for a cancel, yet the request is still
    // recorded.
    EXPECT_FALSE(dlg.Show(0));
    ASSERT_EQ(script.Requests().size(), 1u);
    const FileDialogRequest& r = script.Requests()[0];
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.flags, OFN_EXPLORER | OFN_LONGNAMES);
    EXPECT_EQ(r.owner, 0);
    EXPECT_EQ(r.filterIndex, 1);
    // The buffers go out at the full MaxFileSize length, filled with nuls, rather than as empty
    // strings.
    EXPECT_EQ(r.fileBuffer, QString(1024, nul));
    EXPECT_EQ(r.titleBuffer, QString(1024, nul));
    EXPECT_FALSE(r.centre);
}

TEST(CFileOpenSaveDialog, FilterReachesTheDialogNulSeparated) {
    FileDialogScript script;
    CFileOpenSaveDialog dlg;
    dlg.Init("XML Files (*.xml)|*.xml|All Files (*.*)|*.*", 2, 0, "plan.xml", "Add Template", 0, 0x280000);
    dlg.InitialDir("/tmp");
    dlg.DefaultExt("xml");
    dlg.Show(1);
    const FileDialogRequest& r = script.Requests().at(0);
    EXPECT_EQ(r.mode, 1);
    // The three bars become nuls and two more close the list, since a common dialog filter ends
    // with a double nul.
    EXPECT_EQ(r.filterBuffer, QString("XML Files (*.xml)") + nul + "*.xml" + nul + "All Files (*.*)" + nul +
                                  "*.*" + nul + nul);
    EXPECT_EQ(r.Filters().size(), 2u);
    EXPECT_EQ(r.Filters()[1].second, "*.*");
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.ProposedName(), "plan.xml");
    // The 8 characters of "plan.xml" are padded to the full 1024; ProposedName has to find the
    // name inside that padding.
    EXPECT_EQ(r.fileBuffer.size(), 1024);
    EXPECT_EQ(r.title, "Add Template");
    EXPECT_EQ(r.initialDir, "/tmp");
    EXPECT_EQ(r.defaultExt, "xml");
}

TEST(CFileOpenSaveDialog, ResultParsing) {
    struct Row {
        const char* name;
        long flags;
        QStringList chosen;
        QString fileName, fileTitle, selectedPath;
        int fileCount;
        std::vector<std::pair<int, QString>> next; // GetNextFileName(index)
    };
    // Adding 0x200 to the flags allows several files. A single choice gives a SelectedPath that
    // keeps its trailing separator, while several give the folder without it, so "C:\\a.xml" with
    // "C:\\b.xml" yields "C:" and the posix root yields an empty path. In the two-file row the
    // indexes 0 and 3 lie outside 1..2 and fall back to the first file.
    const std::vector<Row> rows = {
        {"one file",
         0x280000,
         {"C:\\Data\\plan.xml"},
         "C:\\Data\\plan.xml",
         "plan.xml",
         "C:\\Data\\",
         1,
         {{1, "C:\\Data\\plan.xml"}}},
        {"two files",
         0x280200,
         {"C:\\Data\\a.xml", "C:\\Data\\b.xml"},
         "C:\\Data\\a.xml",
         "a.xml",
         "C:\\Data",
         2,
         {{1, "C:\\Data\\a.xml"}, {2, "C:\\Data\\b.xml"}, {3, "C:\\Data\\a.xml"}, {0, "C:\\Data\\a.xml"}}},
        {"one file, multiple allowed",
         0x280200,
         {"C:\\Data\\a.xml"},
         "C:\\Data\\a.xml",
         "a.xml",
         "C:\\Data\\",
         1,
         {{1, "C:\\Data\\a.xml"}}},
        {"drive root",
         0x280200,
         {"C:\\a.xml", "C:\\b.xml"},
         "C:\\a.xml",
         "a.xml",
         "C:",
         2,
         {{2, "C:\\b.xml"}}},
        {"posix folder",
         0x280200,
         {"/home/u/a.xml", "/home/u/b.xml"},
         "/home/u/a.xml",
         "a.xml",
         "/home/u",
         2,
         {{2, "/home/u/b.xml"}}},
        {"posix root", 0x280200, {"/a.xml", "/b.xml"}, "/a.xml", "a.xml", "", 2, {{2, "/b.xml"}}},
        {"posix one file", 0x280000, {"/home/u/plan.xml"}, "/home/u/plan.xml", "plan.xml", "/home/u/", 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileDialogScript script;
        script.Choose(row.chosen);
        CFileOpenSaveDialog dlg;
        dlg.flags(row.flags);
        ASSERT_TRUE(dlg.Show(0));
        EXPECT_EQ(dlg.FileName(), row.fileName);
        EXPECT_EQ(dlg.FileTitle(), row.fileTitle);
        EXPECT_EQ(dlg.SelectedPath(), row.selectedPath);
        EXPECT_EQ(dlg.FileCount(), row.fileCount);
        for (const auto& [index, expected] : row.next)
            EXPECT_EQ(dlg.GetNextFileName(index), expected) << "index " << index;
    }
}

TEST(CFileOpenSaveDialog, RawBuffersAreReadLikeTheCommonDialogs) {
    FileDialogScript script;
    // The folder and names as the dialog writes them, then a blank answer.
    FileDialogAnswer raw;
    // A multiple answer is the folder, then the bare names, each ended by a nul, with an empty
    // entry as the end. "junk" lies behind that end, so the count stays 3. The folder's own
    // trailing backslash must not be doubled when a name is joined to it.
    raw.fileBuffer =
        QString("C:\\Data\\") + nul + "a.xml" + nul + "b.xml" + nul + "c.xml" + nul + nul + "junk";
    raw.titleBuffer = QString("a.xml") + nul + "junk";
    script.Answer(raw);
    CFileOpenSaveDialog dlg;
    dlg.flags(0x280200);
    ASSERT_TRUE(dlg.Show(0));
    EXPECT_EQ(dlg.FileCount(), 3);
    EXPECT_EQ(dlg.SelectedPath(), "C:\\Data");
    EXPECT_EQ(dlg.GetNextFileName(3), "C:\\Data\\c.xml");
    EXPECT_EQ(dlg.FileTitle(), "a.xml");

    // Spaces count as blank: Show still reports success and FileName becomes empty, but the count
    // of 3 from the previous answer remains.
    FileDialogAnswer blank;
    blank.fileBuffer = "   ";
    blank.titleBuffer = "";
    script.Answer(blank);
    ASSERT_TRUE(dlg.Show(0));
    EXPECT_EQ(dlg.FileName(), "");
    EXPECT_EQ(dlg.FileCount(), 3) << "a blank buffer changes nothing else";
}

TEST(CFileOpenSaveDialog, CancelLeavesEverythingAsItWas) {
    FileDialogScript script;
    // Answers are used up in order, so the first Show succeeds and the second is cancelled; the
    // getters must then still give the first result.
    script.Choose({"C:\\Data\\plan.xml"}).Cancel();
    CFileOpenSaveDialog dlg;
    ASSERT_TRUE(dlg.Show(0));
    EXPECT_FALSE(dlg.Show(0));
    EXPECT_EQ(dlg.FileName(), "C:\\Data\\plan.xml");
    EXPECT_EQ(dlg.FileTitle(), "plan.xml");
    EXPECT_EQ(dlg.SelectedPath(), "C:\\Data\\");
    EXPECT_EQ(dlg.FileCount(), 1);
}

TEST(CFileOpenSaveDialog, OnlyModesZeroAndOneShowADialog) {
    FileDialogScript script;
    script.Choose({"/x"});
    CFileOpenSaveDialog dlg;
    dlg.CenterDialog(true);
    // Mode 2 is refused before a request is made, so the queued "/x" is still there for the
    // Show(0) below.
    EXPECT_FALSE(dlg.Show(2));
    EXPECT_TRUE(script.Requests().empty());
    EXPECT_EQ(dlg.flags(), 0x280000 | 0x20) << "the hook flag stays";
    EXPECT_TRUE(dlg.Show(0));
    EXPECT_TRUE(script.Requests().at(0).centre);
    EXPECT_TRUE(script.Requests().at(0).explorer);
}

TEST(CFileOpenSaveDialog, OwnerMustBeAWindow) {
    CFileOpenSaveDialog dlg;
    std::string text;
    EXPECT_EQ(errorNumberOf([&] { dlg.HWndOwner(987654321); }, &text), kErrInvalidWindowHandle);
    EXPECT_EQ(text, "Invalid window handle");
    EXPECT_EQ(dlg.HWndOwner(), 0) << "the owner keeps its value";
    // The check covers positive handles: 987654321 is rejected above because no such window
    // exists, while -5 is stored as it is.
    dlg.HWndOwner(-5);
    EXPECT_EQ(dlg.HWndOwner(), -5) << "negative handles are taken unchecked";
    QWidget window;
    // winId() makes Qt create the native window, which gives the check a real handle to find.
    const auto id = static_cast<std::int64_t>(window.winId());
    dlg.HWndOwner(id);
    EXPECT_EQ(dlg.HWndOwner(), id);

    // Init stores the filter, index, name and title before the check; owner and flags not.
    CFileOpenSaveDialog init;
    EXPECT_EQ(errorNumberOf([&] { init.Init("A|*.a", 3, 0, "f.a", "T", 987654321, 0x200); }),
              kErrInvalidWindowHandle);
    EXPECT_EQ(init.Filter(), "A|*.a");
    EXPECT_EQ(init.DefaultFilter(), 3);
    EXPECT_EQ(init.FileName(), "f.a");
    EXPECT_EQ(init.DialogTitle(), "T");
    EXPECT_EQ(init.HWndOwner(), 0);
    EXPECT_EQ(init.flags(), 0x280000);
}

// The size check comes before the dialog is asked, which is why no request is recorded. A name of
// 1025 characters is one more than the default MaxFileSize of 1024.
TEST(CFileOpenSaveDialog, OversizedTextsAreAComponentFailure) {
    FileDialogScript script;
    CFileOpenSaveDialog dlg;
    dlg.FileName(QString(1025, u'a'));
    std::string text;
    EXPECT_EQ(errorNumberOf([&] { dlg.Show(0); }, &text), kErrComponentFailure);
    EXPECT_EQ(text, "CFileOpenSaveDialog component failure");
    // The name goes back to the buffer size before the filter of 32768 characters is tried.
    dlg.FileName(QString(1024, u'a'));
    dlg.Filter(QString(32768, u'f'));
    EXPECT_EQ(errorNumberOf([&] { dlg.Show(0); }), kErrComponentFailure);
    EXPECT_TRUE(script.Requests().empty());
}

// The position is half the difference of the sizes: (1024 - 500) / 2 = 262 and (768 - 300) / 2 =
// 234. A dialog larger than the screen gets a negative position, (800 - 900) / 2 = -50, and is not
// moved to 0.
TEST(CFileOpenSaveDialog, CentredPosition) {
    EXPECT_EQ(CentredPosition(1024, 768, 500, 300), std::make_pair(262, 234));
    EXPECT_EQ(CentredPosition(1025, 768, 500, 301), std::make_pair(262, 234)); // 262.5 and 233.5 to even
    EXPECT_EQ(CentredPosition(800, 600, 900, 700), std::make_pair(-50, -50));
}

// The Qt dialog lists the files the filter's pattern part matches, whatever
// its description says: Qt reads the patterns from the text it is given, and
// a description that ends in patterns of its own would otherwise be taken for
// them.
TEST(CFileOpenSaveDialog, TheQtDialogListsWhatThePatternsMatch) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.xlsx", "b.xlsm", "c.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The third filter describes fewer patterns than it has; b.xlsm must be listed all the same.
    for (const char* filter : {"Workbooks (*.xlsx;*.xlsm)|*.xlsx;*.xlsm|All Files (*.*)|*.*",
                               "Workbooks|*.xlsx;*.xlsm", "Workbooks (*.xlsx)|*.xlsx;*.xlsm"}) {
        SCOPED_TRACE(filter);
        CFileOpenSaveDialog dlg;
        dlg.Init(filter, 1, 0, "", "Open", 0, OFN_EXPLORER | OFN_LONGNAMES | OFN_FILEMUSTEXIST);
        dlg.InitialDir(dir.path());
        QStringList listed;
        bool seen = false;
        // Show blocks in the dialog's own event loop, so the inspection is queued first and runs
        // once that loop is turning.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!shown) return;
            seen = true;
            // If the view or the model is not found, listed stays empty and the comparison at the
            // end fails.
            auto* view = shown->findChild<QListView*>("listView");
            auto* model = shown->findChild<QFileSystemModel*>();
            if (view && model) {
                // The folder is read in the background; the list fills once it is.
                (void)QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 2; }, 3000);
                // Two rows are the least expected; the extra wait lets a third one turn up before
                // the rows are read.
                QTest::qWait(100);
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QModelIndex item = model->index(row, 0, view->rootIndex());
                    // A file the name filter excludes can stay in the model as a disabled row, so
                    // being present is not enough.
                    if (model->flags(item) & Qt::ItemIsEnabled) listed << model->fileName(item);
                }
            }
            // Ends the modal loop; without it Show would not return. It also makes Show report a
            // cancel.
            shown->reject();
        });
        EXPECT_FALSE(dlg.Show(0));
        // Tells a dialog that did not open apart from one that listed nothing.
        ASSERT_TRUE(seen) << "no Qt file dialog opened";
        listed.sort();
        EXPECT_EQ(listed.join(", ").toStdString(), "a.xlsx, b.xlsm");
    }
}
