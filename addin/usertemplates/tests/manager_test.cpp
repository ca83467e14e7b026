// The template manager and the QFD toolbox, driven offscreen: the list over a
// catalogue, what writes the catalogue and what does not, and the editor
// opened through the opener.
#include "templates_fixture.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/TemplateList.h"
#include "qelTavrin3/frm_TemplateManager.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

namespace templatestest {
namespace {

namespace m_QFDTemplate = qelTavrin3::m_QFDTemplate;
using qelTavrin3::frm_TemplateManager;
using qelTavrin3::TemplateRow;

// The catalogue of the table: three templates, the second unavailable, and a
// fourth entry whose file is missing. The catalogue names are stale; the
// template files name themselves.
class ManagerTest : public TemplatesTest {
protected:
    // Leaves four entries but three files, as t4.xml is never written. Each entry's Old name
    // differs from the Template name inside its file, so a test can tell which source a text came
    // from.
    void SetUp() override {
        TemplatesTest::SetUp();
        for (int i = 1; i <= 3; ++i) {
            auto t = DefaultTemplate();
            t->Name("Template " + std::to_string(i));
            t->Description("Description " + std::to_string(i));
            WriteTemplate(*t, "t" + std::to_string(i) + ".xml");
        }
        WriteCatalogue({Entry("t1.xml", "Old 1", true), Entry("t2.xml", "Old 2", false),
                        Entry("t3.xml", "Old 3", true), Entry("t4.xml", "Old 4", true)});
        // Recording the request in opened replaces the editor window. The function captures this
        // fixture, so TearDown has to reset it before the fixture is gone.
        qelTavrin3::EditorOpener() = [this](bool modify, const std::string& file) {
            opened.push_back((modify ? "modify " : "new ") + file);
        };
    }
    void TearDown() override {
        qelTavrin3::EditorOpener() = {};
        // Windows shown by ShowTemplateManager or the toolbox command can outlive the test body
        // and would be found by the searches of later tests. Managers declared as locals are
        // already destroyed at this point, so deleteLater does not reach them.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frm_TemplateManager" || w->objectName() == "frm_QFDToolbox")
                w->deleteLater();
        // No event loop runs here, so the deletions are carried out by hand, before the base
        // fixture takes its own things down.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TemplatesTest::TearDown();
    }
    // The trailing slash belongs to the value, as entries and rows hold the folder with it and the
    // file name is simply added.
    std::string Folder() const { return TemplateFolder().string() + "/"; }
    std::string Catalogue() const { return Bytes(m_QFDTemplate::CataloguePath()); }
    // Finds the button by its object name and insists that it is enabled, because click() on a
    // disabled button does nothing and the test would go on as if it had worked. A failed ASSERT
    // here ends this helper, not the calling test.
    static void Click(QWidget& w, const char* button) {
        auto* b = w.findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button;
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
    }
    // Selects row `row` in the list as a click would.
    static void Select(frm_TemplateManager& m, int row) {
        auto* grid = m.findChild<qel::gui::vbalGrid*>("sgrid_TemplateList");
        ASSERT_TRUE(grid);
        // Grid rows count from 1, while model().rows counts from 0. The check makes sure the
        // selection has reached the model.
        grid->SelectedRow(row);
        ASSERT_EQ(m.model().selectedRow, row);
    }
    static bool Closed(const QPointer<frm_TemplateManager>& m) {
        // A closed window may be hidden or already deleted, so pending deletions run first and
        // either state counts.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m.isNull() || !m->isVisible();
    }

    std::vector<std::string> opened;
};

TEST_F(ManagerTest, ListsTheCatalogueByItsFiles) {
    frm_TemplateManager m;
    const auto model = m.model();
    ASSERT_EQ(model.rows.size(), 4u);
    const char* names[] = {"Template 1", "Template 2", "Template 3"};
    // In column 1 the image 0 marks an available template and 1 an unavailable one. The fourth
    // shows 1 although its entry says available, because its file is missing.
    const int marks[] = {0, 1, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        const TemplateRow& r = model.rows[i];
        if (i < 3) {
            EXPECT_EQ(r.name, names[i]);
            EXPECT_EQ(r.description, "Description " + std::to_string(i + 1));
            EXPECT_FALSE(r.kept);
        }
        EXPECT_EQ(r.type, "QFD");
        EXPECT_EQ(r.fileName, "t" + std::to_string(i + 1) + ".xml");
        EXPECT_EQ(r.filePath, Folder());
        EXPECT_EQ(m.RowImage(static_cast<int>(i) + 1, 1), marks[i]) << i;
        EXPECT_EQ(m.RowImage(static_cast<int>(i) + 1, 2), 2);
    }
    EXPECT_EQ(model.rows[3].name, "File not found: " + Folder() + "t4.xml");
    EXPECT_EQ(model.rows[3].description, "Catalogue text of Old 4");
    EXPECT_TRUE(model.rows[3].kept);
    EXPECT_FALSE(model.modifyEnabled);
    EXPECT_FALSE(model.removeEnabled);
    EXPECT_EQ(m.objectName(), "frm_TemplateManager");
    EXPECT_EQ(m.windowTitle(), "Template Manager");
    EXPECT_TRUE(m.windowFlags().testFlag(Qt::Tool));
}

TEST_F(ManagerTest, SelectingShowsTheDescriptionAndEnablesTheButtons) {
    frm_TemplateManager m;
    Select(m, 3);
    EXPECT_EQ(m.model().description, "Description 3");
    EXPECT_TRUE(m.model().modifyEnabled);
    EXPECT_TRUE(m.model().removeEnabled);
}

// Close writes the marks; the entry whose file is missing is written back as it was.
TEST_F(ManagerTest, CloseWritesTheMarksAndKeepsTheMissingEntry) {
    QPointer<frm_TemplateManager> m = qelTavrin3::ShowTemplateManager();
    m->sgrid_TemplateList_DblClick(1, 1);
    m->sgrid_TemplateList_DblClick(2, 1);
    m->sgrid_TemplateList_DblClick(3, 1);
    m->sgrid_TemplateList_DblClick(3, 1); // twice restores
    m->sgrid_TemplateList_DblClick(4, 1); // a missing file cannot be activated
    EXPECT_EQ(m->RowImage(1, 1), 1);
    EXPECT_EQ(m->RowImage(2, 1), 0);
    EXPECT_EQ(m->RowImage(4, 1), 1);
    Click(*m, "but_Cancel");
    EXPECT_TRUE(Closed(m));
    auto entries = ReadCatalogue();
    ASSERT_EQ(entries.size(), 4u);
    // The double clicks turned row 1 off and row 2 on. The fourth stays true, since a kept entry
    // is written back as the catalogue had it and not from the mark 1 shown in the list.
    const bool available[] = {false, true, true, true};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i]->Available(), available[i]) << i;
    EXPECT_EQ(entries[0]->Name(), "Template 1"); // the file's name, written back
    EXPECT_EQ(entries[0]->Description(), "Description 1");
    EXPECT_EQ(entries[3]->Name(), "Old 4"); // kept as it was
    EXPECT_EQ(entries[3]->Description(), "Catalogue text of Old 4");
    EXPECT_EQ(entries[3]->FileLocation(), Folder());
    EXPECT_EQ(entries[3]->TemplateType(), qelTavrinObjects3::qelQFD);
}

TEST_F(ManagerTest, NewAndModifyDoNotWriteTheCatalogue) {
    const std::string before = Catalogue();
    QPointer<frm_TemplateManager> m = qelTavrin3::ShowTemplateManager();
    // The changed mark gives the comparison its force: had New saved the list, the bytes of the
    // catalogue would differ.
    m->sgrid_TemplateList_DblClick(1, 1);
    Click(*m, "but_New");
    EXPECT_TRUE(Closed(m));
    EXPECT_EQ(opened, std::vector<std::string>{"new "});
    EXPECT_EQ(m_QFDTemplate::CurrentQFDTemplate()->Name(), "My QFD Template");

    m = qelTavrin3::ShowTemplateManager();
    m->sgrid_TemplateList_DblClick(1, 1);
    Select(*m, 3);
    Click(*m, "but_Modify");
    EXPECT_TRUE(Closed(m));
    EXPECT_EQ(opened.back(), "modify " + Folder() + "t3.xml");
    EXPECT_EQ(m_QFDTemplate::CurrentQFDTemplate()->Name(), "Template 3");
    EXPECT_EQ(Catalogue(), before);

    // Nor does the close box.
    m = qelTavrin3::ShowTemplateManager();
    m->sgrid_TemplateList_DblClick(1, 1);
    m->close();
    EXPECT_EQ(Catalogue(), before);
}

TEST_F(ManagerTest, ModifyOfAnUnreadableFileKeepsTheManagerOpen) {
    QPointer<frm_TemplateManager> m = qelTavrin3::ShowTemplateManager();
    Select(*m, 4);
    Click(*m, "but_Modify");
    // The manager read t2.xml when it opened, so the row is still listed; Modify loads the file
    // anew and meets the broken text. The temporary stream closes at the end of this statement, so
    // the text is in the file before the click.
    std::ofstream(TemplateFolder() / "t2.xml") << "<broken";
    Select(*m, 2);
    Click(*m, "but_Modify");
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Tavrin Warning: Error loading t4.xml.\nTemplate may be corrupt.",
                                        "Tavrin Warning: Error loading t2.xml.\nTemplate may be corrupt."}));
    EXPECT_FALSE(Closed(m));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ManagerTest, AddCancelledWritesNothing) {
    // With no catalogue on disk, a write after the cancelled dialog would create the file and be
    // noticed.
    std::filesystem::remove(m_QFDTemplate::CataloguePath());
    qelcommon::FileDialogScript files;
    files.Cancel();
    frm_TemplateManager m;
    Click(m, "but_Add");
    EXPECT_FALSE(std::filesystem::exists(m_QFDTemplate::CataloguePath()));
    ASSERT_EQ(files.Requests().size(), 1u);
    const auto& request = files.Requests()[0];
    EXPECT_EQ(request.mode, 0);
    EXPECT_EQ(request.title, "Add QFD Template");
    EXPECT_EQ(request.flags & 526342, 526342);
    EXPECT_EQ(request.initialDir.toStdString(), m_QFDTemplate::CatalogueFolder());
    EXPECT_EQ(request.Filters().size(), 1u);
}

// A chosen template is appended as available and written at once, also a
// second time; a chosen file that is no template adds nothing.
TEST_F(ManagerTest, AddAppendsTemplatesAndWrites) {
    qelcommon::FileDialogScript files;
    const QString t2 = QString::fromStdString(Folder() + "t2.xml");
    std::ofstream(TemplateFolder() / "notes.xml") << "<PropertyBag></PropertyBag>";
    // The answers are used up in order, one for each click on Add. The result is 4 + 2 = 6 rows:
    // t2.xml is accepted twice, and notes.xml, well-formed but no template, adds none and raises
    // no box.
    files.Choose({t2}).Choose({t2}).Choose({QString::fromStdString(Folder() + "notes.xml")});
    frm_TemplateManager m;
    Click(m, "but_Add");
    Click(m, "but_Add");
    Click(m, "but_Add");
    ASSERT_EQ(m.model().rows.size(), 6u);
    EXPECT_EQ(m.model().rows[4].name, "Template 2");
    EXPECT_TRUE(m.model().rows[4].available);
    EXPECT_EQ(m.RowImage(5, 1), 0);
    // The manager is still open, so what is read here was written by Add itself and not on
    // closing.
    auto entries = ReadCatalogue();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[5]->FileName(), "t2.xml");
    EXPECT_EQ(entries[5]->FileLocation(), Folder());
    EXPECT_TRUE(entries[5]->Available());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ManagerTest, RemoveWritesAndTheLastRemovalLeavesAnEmptyCatalogue) {
    frm_TemplateManager m;
    Select(m, 2);
    Click(m, "but_Remove");
    // Removal drops the selection as well, which is why the loop below selects a row before each
    // click. The remaining rows move up, so row 1 exists in each of its three rounds.
    EXPECT_FALSE(m.model().removeEnabled);
    auto entries = ReadCatalogue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1]->FileName(), "t3.xml");
    EXPECT_TRUE(std::filesystem::exists(TemplateFolder() / "t2.xml")); // the file stays

    for (int left = 3; left >= 1; --left) {
        Select(m, 1);
        Click(m, "but_Remove");
    }
    EXPECT_TRUE(m.model().rows.empty());
    EXPECT_TRUE(ReadCatalogue().empty());
    // Loads the emptied file again to show that a catalogue without entries can be read and gives
    // a count of 0.
    m_QFDTemplate::LoadUserTemplateCatalogue();
    EXPECT_EQ(m_QFDTemplate::UserTemplateCatalogue().Count(), 0);
}

// A catalogue that does not load lists nothing and is never written over.
TEST_F(ManagerTest, UnreadableCatalogueIsLeftAlone) {
    std::ofstream(m_QFDTemplate::CataloguePath()) << "<PropertyBag><cTavrinTemplates";
    const std::string before = Catalogue();
    {
        QPointer<frm_TemplateManager> m = qelTavrin3::ShowTemplateManager();
        EXPECT_TRUE(m->model().rows.empty());
        // This button otherwise saves the marks; after a failed load it leaves the file alone and
        // raises no box. Add, further down, does warn, because its new entry could not be saved.
        Click(*m, "but_Cancel");
    }
    EXPECT_EQ(Catalogue(), before);
    EXPECT_TRUE(Boxes().empty());

    qelcommon::FileDialogScript files;
    files.Choose({QString::fromStdString(Folder() + "t1.xml")});
    frm_TemplateManager m;
    Click(m, "but_Add");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: Error saving template information."});
    EXPECT_EQ(Catalogue(), before);
}

TEST_F(ManagerTest, FailedSaveKeepsThePreviousFile) {
    const std::string before = Catalogue();
    frm_TemplateManager m;
    m.sgrid_TemplateList_DblClick(1, 1);
    UnwritableFolder locked(m_QFDTemplate::CatalogueFolder());
    // Some accounts, such as root, can write regardless of permissions. Without a real failure the
    // test would prove nothing, so it is skipped.
    if (locked.Skipped()) GTEST_SKIP() << "no way to make a folder unwritable here";
    m.SaveUserTemplate();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: Error saving template information."});
    EXPECT_EQ(Catalogue(), before);
    EXPECT_EQ(m.RowImage(1, 1), 1);
}

TEST_F(ManagerTest, ToolboxOpensTheManagerAndStaysOpen) {
    NewQFD(1, 1, "House");
    tavrin->Toolbox();
    tavrin->Toolbox(); // a second command raises the same window
    // Counting the visible top-level windows shows that the second command made no second toolbox.
    std::vector<QWidget*> toolboxes, managers;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "frm_QFDToolbox" && w->isVisible()) toolboxes.push_back(w);
    }
    ASSERT_EQ(toolboxes.size(), 1u);
    QWidget& toolbox = *toolboxes[0];
    EXPECT_EQ(toolbox.windowTitle(), "QFD Toolbox");
    EXPECT_TRUE(toolbox.windowFlags().testFlag(Qt::Tool));
    Click(toolbox, "but_TemplateManager");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frm_TemplateManager" && w->isVisible()) managers.push_back(w);
    EXPECT_EQ(managers.size(), 1u);
    EXPECT_TRUE(toolbox.isVisible());

    auto* frame = toolbox.findChild<qel::gui::qelFrameControl*>("qelFrameControl1");
    ASSERT_TRUE(frame);
    auto& tb = static_cast<qelTavrin3::frm_QFDToolbox&>(toolbox);
    // The handlers are called directly, so the outcome does not hang on the platform giving focus
    // to an offscreen window.
    tb.but_TemplateManager_GotFocus();
    EXPECT_TRUE(frame->Focus());
    tb.but_Close_GotFocus();
    EXPECT_FALSE(frame->Focus());

    // Closing deletes the toolbox once the deferred deletion has run. From then on this pointer,
    // which turns null by itself, is the one to use; toolbox, tb and frame all refer to the
    // destroyed window.
    QPointer<QWidget> kept(&toolbox);
    Click(toolbox, "but_Close");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

TEST_F(ManagerTest, ToolboxOnlyOnQFDWorksheets) {
    qelxl::Worksheet& other = book->Worksheets().Add();
    tavrin->SetExcelWorksheet(&other);
    tavrin->Toolbox();
    // The search takes in hidden windows too, so it relies on TearDown having deleted the
    // toolboxes of earlier tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "frm_QFDToolbox");
}

} // namespace
} // namespace templatestest
