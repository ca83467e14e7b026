// The affinity flow-down over a small diagram drawn shape by shape: the tree
// it shows, the document read from the shapes, the texts written into new
// and existing method worksheets, and every refusal (each leaves every
// worksheet, the diagram included, as it was).
#include "templates_fixture.h"

#include "affinity_sample.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_AffinityFlowDown.h"
#include "qelTavrin3/m_Affinity.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_Selection.h"

#include "common/WorksheetSettings.h"

#include "qel/gui/image_combo.h"
#include "qel/gui/tree_view.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace templatestest {
namespace {

using qelTavrin3::frm_AffinityFlowDown;
using qfdtest::Differences;
using qfdtest::Snapshot;
using qfdtest::Take;
using Node = frm_AffinityFlowDown::Node;
namespace mi = qelTavrin3::m_Interface;

// Adds the selection and importance methods to what TemplatesTest registers, so the dialog can
// export into those worksheets too. The helpers work the dialog through its child widgets, found
// by object name, and call its handlers where setting a widget is not enough. The usual order in a
// test is other sheets first, then Diagram, then the dialog, with the copy for a later comparison
// taken before the dialog is made.
class AffinityFlowTest : public TemplatesTest {
protected:
    void AddTemplates(qel::addinbook::TemplateRegistry& registry) override {
        TemplatesTest::AddTemplates(registry);
        qelTavrin3::m_Selection::RegisterTemplates(registry);
        qelTavrin3::m_Importance::RegisterTemplates(registry);
    }
    void AddServices() override {
        TemplatesTest::AddServices();
        qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
        qelTavrin3::m_Importance::RegisterServices(qelTavrin3::Services());
    }

    // Makes the diagram both the active sheet and the State's worksheet, since the dialog is
    // constructed without being told which sheet to read.
    qelxl::Worksheet& Diagram(bool heading = true, bool frameTwo = true) {
        qelxl::Worksheet& ws = DrawDiagram(*book, heading, frameTwo);
        user->ActivateSheet(ws);
        qelTavrin3::State().ExcelWorksheet = &ws;
        return ws;
    }

    // Text, outline, fill and font of every shape: what Snapshot leaves out.
    static std::vector<std::string> Shapes(qelxl::Worksheet& ws) {
        std::vector<std::string> all;
        // Z-order makes the list depend on the stacking as well, so a shape added, deleted,
        // renamed or moved in front of another shows up. Position and size are not part of the
        // text.
        for (const qelxl::Shape* s : ws.Shapes().InZOrder())
            all.push_back(s->Name() + " '" + s->TextFrame.Text.get() + "' line " +
                          std::to_string(s->Line.ForeColor.RGB) + " fill " +
                          std::to_string(s->Fill.ForeColor.RGB) + " " + s->TextFrame.Font().Name);
        return all;
    }
    // Every sheet of every workbook, by "book!sheet", with the shapes' texts.
    using Sheets = std::map<std::string, std::pair<Snapshot, std::vector<std::string>>>;
    Sheets Everything() {
        Sheets all;
        for (long b = 1; b <= app.GetWorkbooks().Count(); ++b) {
            qelxl::Workbook& wb = app.GetWorkbooks().Item(b);
            for (long i = 1; i <= wb.Worksheets().Count(); ++i) {
                qelxl::Worksheet& ws = wb.Worksheets().Item(i);
                all[wb.GetName() + "!" + ws.GetName()] = {Take(ws), Shapes(ws)};
            }
        }
        return all;
    }
    // Compares in both directions: a sheet found only before is gone, one found only after is new,
    // so a renamed sheet gives two lines. An empty result means the two copies agree.
    static std::vector<std::string> Changed(const Sheets& before, const Sheets& after) {
        std::vector<std::string> changes;
        for (const auto& [name, shot] : before) {
            auto it = after.find(name);
            if (it == after.end()) {
                changes.push_back(name + " is gone");
                continue;
            }
            for (const std::string& d : Differences(shot.first, it->second.first, 4))
                changes.push_back(name + ": " + d);
            if (shot.second != it->second.second) changes.push_back(name + ": shapes changed");
        }
        for (const auto& [name, shot] : after)
            if (!before.count(name)) changes.push_back(name + " is new");
        return changes;
    }

    // EXPECT is used since gtest's ASSERT macros need a function that returns void. The failure is
    // recorded under the widget's name before the pointer is used.
    template <class W> static W& Find(frm_AffinityFlowDown& d, const char* name) {
        W* w = d.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    // Ticks nodes as the user does, by key.
    static void Tick(frm_AffinityFlowDown& d, const std::vector<std::string>& keys) {
        // Ticks are added to those the tree starts with, and the order of the keys is the order of
        // the clicks, which need not be the tree's.
        auto& tree = Find<qel::gui::qelTreeView>(d, "TreeView1");
        for (const std::string& key : keys)
            tree.Item(QString::fromStdString(key)).item()->setCheckState(0, Qt::Checked);
    }
    // Looks the entry up by its text, so a test does not depend on positions. Entries count from
    // 1, which leaves 0 for not found; ASSERT then ends this helper only, and the test itself goes
    // on.
    static void Choose(frm_AffinityFlowDown& d, const char* list, const std::string& text) {
        auto& combo = Find<qel::gui::ImageCombo>(d, list);
        int found = 0;
        for (int i = 1; i <= combo.Count(); ++i)
            if (combo.Item(i).Text.toStdString() == text) found = i;
        ASSERT_NE(found, 0) << list << " offers no " << text;
        combo.SelectedItem(found);
    }
    static void Type(frm_AffinityFlowDown& d, const std::string& name) {
        Find<QLineEdit>(d, "tb_WorksheetName").setText(QString::fromStdString(name));
    }
    // QRadioButton's setChecked does not emit clicked, so the handler is called by hand after it.
    static void Append(frm_AffinityFlowDown& d) {
        Find<QRadioButton>(d, "ob_ExistingWorksheet").setChecked(true);
        d.ob_ExistingWorksheet_Click();
    }
    // A fresh QDialog has the result Rejected, so this turns true only once the dialog has
    // accepted, which it does on a finished export. Leaving through but_Close keeps it false.
    static bool Closed(const frm_AffinityFlowDown& d) { return d.result() == QDialog::Accepted; }
    // Exports group `key` into a new QFD named "Taken", over the sheet of that
    // name, answering the overwrite question with `answer`.
    void ExportOverTaken(frm_AffinityFlowDown& d, const std::string& key, int answer) {
        // A sheet named Taken has to exist already. The name is typed before the box is ticked
        // because it is what enables the box, and the answer is set before the click because the
        // question is asked inside but_Export_Click.
        Tick(d, {key});
        Choose(d, "dd_NewWorksheetType", "QFD");
        Type(d, "Taken");
        EXPECT_TRUE(d.model().overwriteEnabled);
        Find<QCheckBox>(d, "cb_Overwrite").setChecked(true);
        boxes->Answer(answer);
        d.but_Export_Click();
    }

    static std::vector<std::string> TitleTexts(qelxl::Worksheet& ws) {
        std::vector<std::string> t;
        for (const char* box : {"TB_Project", "TB_Title", "TB_Name"})
            t.push_back(ws.Shapes().TextBoxes(box).TextFrame.Text);
        return t;
    }
    // A missing setting gives -1, which no count of rows or columns can equal.
    long Count(qelxl::Worksheet& ws, const char* setting) const {
        return qelcommon::m_Interface::ReadNumberSetting(ws, setting).value_or(-1);
    }
};

TEST_F(AffinityFlowTest, TheTreeShowsTheDiagramWithNothingExportableTicked) {
    Diagram();
    frm_AffinityFlowDown d;
    // Each node gives a number for its kind, then key, text, tick and depth. The number is 3 for
    // the root, 0 for a group, 1 for an idea in a group and 2 for the ungrouped ideas and their
    // heading. Only the root and that heading start ticked, and neither enables Export.
    std::vector<Node> want = {
        {3, "AF", "Why do customers cancel?", true, 0},
        {0, "G_1", "Price", false, 1},
        {1, "G_1#1", "Too expensive", false, 2},
        {1, "G_1#2", "Hidden fees", false, 2},
        {0, "G_2", "Service", false, 1},
        {1, "G_2#1", "Slow replies", false, 2},
    };
    for (int n = 3; n <= 9; ++n)
        want.push_back({0, "G_" + std::to_string(n), "Group " + std::to_string(n), false, 1});
    // Group 1 has two ideas: "G_10#…" names belong to group 10 alone.
    want.push_back({0, "G_10", "Group 10", false, 1});
    want.push_back({1, "G_10#1", "Ten one", false, 2});
    want.push_back({1, "G_10#2", "Ten two", false, 2});
    want.push_back({0, "G_11", "Group 11", false, 1});
    want.push_back({2, "Ungrouped", "Ungrouped Ideas", true, 1});
    want.push_back({2, "I_1_1", "Moved abroad", false, 2});
    want.push_back({2, "I_2_1", "Seasonal use", false, 2});
    const frm_AffinityFlowDown::Model m = d.model();
    EXPECT_EQ(m.tree, want);
    EXPECT_FALSE(m.exportEnabled);
    EXPECT_EQ(m.types, (std::vector<std::string>{"AHP (Importance)", "QFD", "Pugh", "TOPSIS", "QEL"}));
    EXPECT_EQ(m.type, "AHP (Importance)");
    EXPECT_EQ(m.addAs, std::vector<std::string>{"Items"});
    EXPECT_EQ(m.name, "AHP (Importance)");
    EXPECT_TRUE(m.newWorksheet);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // One tick on a group is enough to enable Export, even a group without ideas.
    Tick(d, {"G_11"});
    EXPECT_TRUE(d.model().exportEnabled);
}

TEST_F(AffinityFlowTest, TheDocumentCarriesEveryShapesLookThroughTheXML) {
    Diagram();
    frm_AffinityFlowDown d;
    const qelTavrinObjects3::cAF& af = d.Document();
    EXPECT_EQ(af.ProjectName(), "Churn");
    EXPECT_EQ(af.UserName(), "Ann Lee");
    EXPECT_EQ(af.Title(), "Why customers leave");
    // The title box reads 3/4/2024, taken as month then day. The number is a day of the
    // spreadsheet's 1900 date system, in which 1 March 2024 is 45352.
    EXPECT_EQ(af.DateCreated(), 45355) << "4 March 2024";
    const auto& statement = *af.ProblemStatement();
    EXPECT_EQ(statement.FontName(), "Georgia");
    EXPECT_EQ(statement.FontSize(), 14);
    EXPECT_EQ(statement.FontStyle(), qelTavrinObjects3::BoldItalic);
    EXPECT_EQ(statement.FontColor(), 0x800000);
    EXPECT_EQ(statement.TextAlignment(), qelTavrinObjects3::AFCenter);
    EXPECT_EQ(statement.Color(), 0xFFC0C0);
    EXPECT_EQ(statement.ID(), "Heading");
    ASSERT_EQ(af.Groups()->Count(), 11);
    const auto one = af.Groups()->Item(1L), two = af.Groups()->Item(2L);
    EXPECT_FALSE(one->Expanded()) << "its frame reads Expand";
    EXPECT_TRUE(two->Expanded()) << "its frame reads Collapse";
    // DrawDiagram colours frame n as 0x00FF00 + n, so this value belongs to the frame of group 1
    // and no other.
    EXPECT_EQ(one->FrameColor(), 0x00FF01);
    EXPECT_EQ(one->Color(), 0xCCFFFF);
    ASSERT_EQ(one->Ideas()->Count(), 2);
    EXPECT_EQ(one->Ideas()->Item(2L)->TextAlignment(), qelTavrinObjects3::AFRight);
    EXPECT_EQ(one->Ideas()->Item(1L)->TextAlignment(), qelTavrinObjects3::AFLeft);
    EXPECT_FALSE(one->Ideas()->Item(1L)->Active());
    EXPECT_TRUE(two->Ideas()->Item(1L)->Active()) << "a pure red outline";
    ASSERT_EQ(af.Ideas()->Count(), 2);
    EXPECT_TRUE(af.Ideas()->Item(1L)->Active());
    // The active mark is an exact match on the outline: 255 counts, while RGB(200, 0, 0), which is
    // 200, does not.
    EXPECT_FALSE(af.Ideas()->Item(2L)->Active()) << "a dark red outline is no mark";
    EXPECT_EQ(af.Groups()->Item(10L)->Ideas()->Count(), 2);
}

TEST_F(AffinityFlowTest, WithoutAProblemStatementTheRootIsEmptyAndTheDefaultsApply) {
    Diagram(false);
    frm_AffinityFlowDown d;
    EXPECT_EQ(d.model().tree.front(), (Node{3, "AF", "", true, 0}));
    const auto& statement = *d.Document().ProblemStatement();
    EXPECT_EQ(statement.FontName(), "Arial");
    EXPECT_EQ(statement.FontSize(), 12);
    // The default fill is also the fill DrawDiagram gives a heading, so the font, size, style and
    // alignment are what tell a default from a value read.
    EXPECT_EQ(statement.Color(), 0xFFC0C0);
    EXPECT_EQ(statement.FontColor(), 0);
    EXPECT_EQ(statement.FontStyle(), qelTavrinObjects3::Regular);
    EXPECT_EQ(statement.TextAlignment(), qelTavrinObjects3::AFLeft);
    EXPECT_EQ(statement.ID(), "Heading");
}

// Group 2 is in the tree without its idea and groups 3 to 11 are missing, so reading the groups
// stopped at the absent F_2. The ungrouped ideas are still shown, which means they do not depend
// on the groups being complete.
TEST_F(AffinityFlowTest, AReadingThatFailsPartWayIsReportedOnceAndTheTreeShowsWhatWasRead) {
    Diagram(true, false); // group 2 has no frame
    frm_AffinityFlowDown d;
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Affinity.CreateXMLfromWorksheet");
    EXPECT_EQ(Boxes().size(), 1u);
    std::vector<std::string> keys;
    for (const Node& n : d.model().tree)
        keys.push_back(n.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"AF", "G_1", "G_1#1", "G_1#2", "G_2", "Ungrouped", "I_1_1",
                                              "I_2_1"}));
}

// The type and as fields are the exact texts of the two lists, since Choose looks them up by text.
// The rows flag says whether the texts become rows or columns, and texts gives them in tree order,
// whatever the order of the ticks.
struct NewSheetCase {
    const char* name;
    std::vector<std::string> ticks;
    const char* type;
    const char* as;
    bool rows;
    std::vector<std::string> texts; // in rows 9… of column 4, or in columns 10… of row 8
    bool squareMatrix = false;
};

class NewSheetTest : public AffinityFlowTest, public ::testing::WithParamInterface<NewSheetCase> {};

TEST_P(NewSheetTest, TheTickedTextsBecomeTheItemsInTreeOrder) {
    const NewSheetCase& c = GetParam();
    qelxl::Worksheet& diagram = Diagram();
    const auto before = Take(diagram);
    const auto shapes = Shapes(diagram);
    frm_AffinityFlowDown d;
    Tick(d, c.ticks);
    Choose(d, "dd_NewWorksheetType", c.type);
    Choose(d, "dd_AddAs", c.as);
    // The test types no name, so the sheet gets the suggested one; it is read before the export to
    // find the sheet afterwards.
    const std::string name = d.model().name;
    EXPECT_EQ(name, c.type);
    d.but_Export_Click();
    ASSERT_TRUE(Closed(d)) << (Boxes().empty() ? LastProcedure() : Boxes().front());
    qelxl::Worksheet& made = book->Worksheets().Item(name);
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &made);
    const long n = static_cast<long>(c.texts.size());
    // A new worksheet starts with one row and one column and the first text takes the existing
    // one, so three texts end in a count of 3, not 4.
    EXPECT_EQ(Count(made, c.rows ? "qelNumberofRows" : "qelNumberofColumns"), n);
    // An importance matrix has a column for each item.
    EXPECT_EQ(Count(made, c.rows ? "qelNumberofColumns" : "qelNumberofRows"), c.squareMatrix ? n : 1);
    for (long j = 1; j <= n; ++j) {
        const qelxl::Range cell = c.rows ? made.Cells(8 + j, 4) : made.Cells(8, 9 + j);
        EXPECT_EQ(cell.Text(), c.texts[static_cast<std::size_t>(j - 1)]) << j;
    }
    EXPECT_EQ(TitleTexts(made), (std::vector<std::string>{"Churn", "Why customers leave", "Ann Lee"}));
    if (std::string(c.type) == "AHP (Importance)") {
        const qelxl::Name* forced = made.Names().Find("qelForcedConsistency");
        ASSERT_NE(forced, nullptr);
        EXPECT_EQ(forced->RefersTo(), "=FALSE");
    }
    EXPECT_EQ(Differences(before, Take(diagram)), std::vector<std::string>{});
    EXPECT_EQ(Shapes(diagram), shapes);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// Enter exports, as the Export button does, from the tree the user ticks in.
TEST_F(AffinityFlowTest, EnterExports) {
    Diagram();
    frm_AffinityFlowDown d;
    Tick(d, {"G_2#1"});
    Choose(d, "dd_NewWorksheetType", "QFD");
    Choose(d, "dd_AddAs", "Whats");
    // A zero timer fires once ShowModal's event loop is running, so the key is pressed while the
    // dialog is open. The window is made active first, because a widget gets the keyboard focus
    // only in the active window. The done(-1) keeps an Enter without effect from leaving that loop
    // running for ever.
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(&d);
        auto& tree = Find<qel::gui::qelTreeView>(d, "TreeView1");
        tree.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&tree, Qt::Key_Return);
        if (d.isVisible()) d.done(-1); // Enter did nothing: the test fails and goes on
    });
    qelTavrin3::ShowModal(d);
    ASSERT_TRUE(Closed(d));
    EXPECT_EQ(book->Worksheets().Item("QFD").Cells(9, 4).Text(), "Slow replies");
}

// Enter on Close, reached with Tab, closes: it is Close the user chose, not
// the default Export.
TEST_F(AffinityFlowTest, EnterOnCloseClosesWithoutExporting) {
    Diagram();
    const long sheets = book->Worksheets().Count();
    frm_AffinityFlowDown d;
    Tick(d, {"G_2#1"});
    Choose(d, "dd_NewWorksheetType", "QFD");
    Choose(d, "dd_AddAs", "Whats");
    bool closed = false;
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(&d);
        auto& close = Find<QPushButton>(d, "but_Close");
        close.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&close, Qt::Key_Return);
        // Noted before the fallback below, which hides the dialog too and would otherwise pass for
        // a close by Enter.
        closed = !d.isVisible();
        if (d.isVisible()) d.done(-1); // Enter did nothing: the test fails and goes on
    });
    qelTavrin3::ShowModal(d);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Closed(d)) << "exported";
    EXPECT_EQ(book->Worksheets().Count(), sheets);
}

// Several cases tick out of tree order: G_1#2, G_1, G_1#1 come out as Price, Too expensive, Hidden
// fees. In the TOPSIS case I_1_1 is ticked as well but is not among the texts. The case names
// become part of the test names, so they keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Destinations, NewSheetTest,
    ::testing::Values(
        NewSheetCase{"GroupAndTwoIdeasAsPughCriteria",
                     {"G_1#2", "G_1", "G_1#1"},
                     "Pugh",
                     "Criteria",
                     true,
                     {"Price", "Too expensive", "Hidden fees"}},
        NewSheetCase{"OneIdeaAsTheQFDsOwnWhat", {"G_2#1"}, "QFD", "Whats", true, {"Slow replies"}},
        NewSheetCase{"OneIdeaAsTheQFDsOwnHow", {"G_2#1"}, "QFD", "Hows", false, {"Slow replies"}},
        NewSheetCase{"UngroupedAndRootTicksAreNotExported",
                     {"G_10#2", "I_1_1", "G_10#1"},
                     "TOPSIS",
                     "Options",
                     false,
                     {"Ten one", "Ten two"}},
        NewSheetCase{"TwoGroupsAsImportanceItems",
                     {"G_2", "G_1"},
                     "AHP (Importance)",
                     "Items",
                     true,
                     {"Price", "Service"},
                     true}),
    [](const auto& p) { return std::string(p.param.name); });

// The Pugh starts with one option and gets two more, so columns 10 to 12 are taken and the four
// new texts go to 13 to 16, for a count of 3 + 4 = 7. The columns are added before Diagram changes
// the State's worksheet, because AddColumnToWorksheet is not told which sheet to extend.
TEST_F(AffinityFlowTest, FourTextsAppendedToAPughWithThreeOptionsFillColumns13To16) {
    NewQFD(1, 1, "House");
    ASSERT_EQ(mi::CreateTavrinWorksheet(qelTavrin3::qelPugh, "Concepts", false, false),
              mi::Creation::Created);
    mi::AddColumnToWorksheet(2);
    qelxl::Worksheet& pugh = book->Worksheets().Item("Concepts");
    ASSERT_EQ(Count(pugh, "qelNumberofColumns"), 3);
    Diagram();
    frm_AffinityFlowDown d;
    EXPECT_EQ(d.model().existing, (std::vector<std::string>{"Book1!Concepts", "Book1!House"}));
    Tick(d, {"G_1", "G_1#1", "G_1#2", "G_2"});
    Append(d);
    Choose(d, "dd_ExistingWorksheet", "Book1!Concepts");
    // Called by hand after the choice, so that dd_AppendAs lists the entries for Concepts before
    // one of them is picked.
    d.dd_ExistingWorksheet_Change();
    Choose(d, "dd_AppendAs", "Options");
    d.but_Export_Click();
    ASSERT_TRUE(Closed(d)) << (Boxes().empty() ? LastProcedure() : Boxes().front());
    EXPECT_EQ(Count(pugh, "qelNumberofColumns"), 7);
    std::vector<std::string> row8;
    for (long c = 13; c <= 16; ++c)
        row8.push_back(pugh.Cells(8, c).Text());
    EXPECT_EQ(row8, (std::vector<std::string>{"Price", "Too expensive", "Hidden fees", "Service"}));
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &pugh);
}

TEST_F(AffinityFlowTest, AnAppendPastTwoHundredWritesNothingAnywhere) {
    ASSERT_EQ(mi::CreateTavrinWorksheet(qelTavrin3::qelPugh, "Full", false, false), mi::Creation::Created);
    // One row is there already, so 197 more make 198. Four ticks would make 202, two past the
    // limit, and the export has to refuse them all rather than fill the two rows that still fit.
    mi::AddRowToWorksheet(197);
    ASSERT_EQ(Count(book->Worksheets().Item("Full"), "qelNumberofRows"), 198);
    qelxl::Worksheet& diagram = Diagram();
    const auto before = Everything();
    frm_AffinityFlowDown d;
    Tick(d, {"G_1", "G_1#1", "G_1#2", "G_2"});
    // Full is the one method worksheet open, so the list already stands on it and is not set here.
    Append(d);
    Choose(d, "dd_AppendAs", "Criteria");
    d.but_Export_Click();
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Tavrin Warning: Not every selected Affinity Group or Idea fits "
                                       "into the worksheet Full.  Nothing was exported."});
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &diagram);
}

TEST_F(AffinityFlowTest, TheExistingListShowsTheMethodWorksheetsOfEveryOpenWorkbook) {
    ASSERT_EQ(mi::CreateTavrinWorksheet(qelTavrin3::qelTOPSIS, "Ranking", false, false),
              mi::Creation::Created);
    qelxl::Workbook& second = app.GetWorkbooks().Add();
    // Each sheet carries a type number, except Plain, whose 0 leaves it without the setting. Of
    // these only 11 and 5 are expected in the list, so a sheet with one of the other numbers is
    // left out like one with none.
    for (auto [name, kind] :
         {std::pair{"Pair", 11L}, std::pair{"Old", 4L}, std::pair{"Quality", 5L}, std::pair{"Effects", 20L},
          std::pair{"Plain", 0L}, std::pair{"Inventive", 7L}}) {
        qelxl::Worksheet& ws =
            second.Worksheets().Add(nullptr, &second.Worksheets().Item(second.Worksheets().Count()));
        ws.SetName(name);
        if (kind)
            qelcommon::m_Interface::AddSetting(ws, "qelWorksheetType",
                                               qelcommon::m_Interface::NumberSetting(kind));
    }
    book->Activate();
    Diagram();
    frm_AffinityFlowDown d;
    const std::string other = second.GetName();
    EXPECT_EQ(d.model().existing,
              (std::vector<std::string>{"Book1!Ranking", other + "!Pair", other + "!Quality"}));
    EXPECT_EQ(d.model().appendAs, (std::vector<std::string>{"Criteria", "Options"}));
    Choose(d, "dd_ExistingWorksheet", other + "!Pair");
    d.dd_ExistingWorksheet_Change();
    EXPECT_EQ(d.model().appendAs, std::vector<std::string>{"Items"});
    Choose(d, "dd_ExistingWorksheet", other + "!Quality");
    d.dd_ExistingWorksheet_Change();
    EXPECT_EQ(d.model().appendAs, (std::vector<std::string>{"Whats", "Hows"}));
}

TEST_F(AffinityFlowTest, AUserTemplateIsListedUnderItsCataloguePositionAndApplied) {
    auto t = DefaultTemplate();
    // A changed label marks the file, so the exported sheet shows whether this template was
    // applied.
    t->LeftDefaultColumns()->Item(1L)->Label("Weight");
    WriteTemplate(*t, "mine.xml");
    auto unavailable = Entry("mine.xml", "Hidden", false);
    // Three entries, of which the last alone is available. The 3 in Template_3 below is its place
    // in the catalogue, with the two unlisted entries counted; its place in the list is also 3,
    // but because it follows AHP (Importance) and QFD.
    WriteCatalogue({Entry("missing.xml", "Gone", false), unavailable, Entry("mine.xml", "Mine", true)});
    Diagram();
    frm_AffinityFlowDown d;
    EXPECT_EQ(d.model().types,
              (std::vector<std::string>{"AHP (Importance)", "QFD", "Mine", "Pugh", "TOPSIS", "QEL"}));
    auto& types = Find<qel::gui::ImageCombo>(d, "dd_NewWorksheetType");
    EXPECT_EQ(types.Item(3).Key, "Template_3");
    Tick(d, {"G_1#1", "G_1#2"});
    Choose(d, "dd_NewWorksheetType", "Mine");
    EXPECT_EQ(d.model().addAs, (std::vector<std::string>{"Whats", "Hows"}));
    d.but_Export_Click();
    ASSERT_TRUE(Closed(d)) << (Boxes().empty() ? LastProcedure() : Boxes().front());
    qelxl::Worksheet& made = book->Worksheets().Item("Mine");
    EXPECT_EQ(made.Cells(8, 9).Text(), "Weight") << "the template's label";
    EXPECT_EQ(made.Cells(9, 4).Text(), "Too expensive");
    EXPECT_EQ(made.Cells(10, 4).Text(), "Hidden fees");
    EXPECT_EQ(Count(made, "qelNumberofRows"), 2);
}

// An empty sheetName keeps the suggested name. The message is the whole text of the box with its
// title in front, and has to be the only box shown.
struct AffinityRefusalCase {
    const char* name;
    std::vector<std::string> ticks;
    std::string sheetName;
    bool overwrite;
    std::string message;
};

class RefusalTest : public AffinityFlowTest, public ::testing::WithParamInterface<AffinityRefusalCase> {};

TEST_P(RefusalTest, SaysWhyKeepsTheDialogOpenAndChangesNothing) {
    const AffinityRefusalCase& c = GetParam();
    NewQFD(1, 1, "Taken");
    Diagram();
    const auto before = Everything();
    frm_AffinityFlowDown d;
    Tick(d, c.ticks);
    Choose(d, "dd_NewWorksheetType", "QFD");
    if (!c.sheetName.empty()) Type(d, c.sheetName);
    if (c.overwrite) Find<QCheckBox>(d, "cb_Overwrite").setChecked(true);
    d.but_Export_Click();
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
}

// Taken exists in each case, though only one types that name. The third case writes diagram for
// the sheet Diagram, so the comparison has to ignore case, and the refusal has to hold whether or
// not Overwrite is ticked. The first two give the same message because ungrouped ideas and the
// ticks set at the start do not count as a selection.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        AffinityRefusalCase{
            "OnlyUngroupedIdeas",
            {"I_1_1", "I_2_1"},
            "",
            false,
            "Tavrin Warning: No Affinity Ideas or Groups are selected.\nPlease select at least one "
            "Affinity Group or Idea before pressing Export."},
        AffinityRefusalCase{
            "NothingTickedBeyondTheStartingTicks",
            {},
            "",
            false,
            "Tavrin Warning: No Affinity Ideas or Groups are selected.\nPlease select at least one "
            "Affinity Group or Idea before pressing Export."},
        AffinityRefusalCase{
            "TheDiagramsOwnNameEvenWithOverwrite",
            {"G_1"},
            "diagram",
            true,
            "Tavrin Warning: New worksheet name cannot have the same name as the active Affinity "
            "worksheet.\n\nEnter a unique Worksheet Name."},
        AffinityRefusalCase{
            "ATakenNameWithoutOverwrite",
            {"G_1"},
            "Taken",
            false,
            "Tavrin Warning: New worksheet name cannot have the same name as an existing worksheet.\n\n"
            "Enter a unique Worksheet Name or check Overwrite."},
        AffinityRefusalCase{"ANameTheSpreadsheetRefuses",
                            {"G_1"},
                            "Why?",
                            false,
                            "Excel Worksheet Name Error: Worksheet name must not contain '?'"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AffinityFlowTest, NoToOverwriteWritesNothingAnywhere) {
    NewQFD(1, 1, "Taken");
    qelxl::Worksheet& diagram = Diagram();
    const auto before = Everything();
    frm_AffinityFlowDown d;
    ExportOverTaken(d, "G_1", qel::vbNo);
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &diagram);
}

// A QFD template without its name box: the export fails after the new sheet
// exists, so a Yes to the overwrite must still leave the old sheet as it was.
class AffinityBrokenQFDTest : public AffinityFlowTest {
protected:
    void AddTemplates(qel::addinbook::TemplateRegistry& registry) override {
        AffinityFlowTest::AddTemplates(registry);
        const std::string name = mi::TemplateName(qelTavrin3::qelQFD);
        for (const auto& t : registry.Templates())
            if (t.name == name) {
                // Registers the name again with a builder that runs the original and then deletes
                // the box. The original is copied into the lambda, so it does not depend on t
                // staying valid, and the break follows at once since Add may change the list being
                // walked.
                registry.Add(name, [build = t.build](qelxl::Worksheet& ws) {
                    build(ws);
                    ws.Shapes().TextBoxes("TB_Name").Delete();
                });
                break;
            }
    }
};

// Beyond keeping Taken, an empty list of changes means no half-made sheet is left in the workbook,
// and the State's worksheet has to be the diagram as before.
TEST_F(AffinityBrokenQFDTest, AFailureAfterYesToOverwriteKeepsTheOldSheet) {
    NewQFD(1, 1, "Taken");
    qelxl::Worksheet& diagram = Diagram();
    const auto before = Everything();
    frm_AffinityFlowDown d;
    ExportOverTaken(d, "G_2", qel::vbYes);
    EXPECT_FALSE(Closed(d));
    EXPECT_NE(LastProcedure().find("but_Export_Click"), std::string::npos) << LastProcedure();
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &diagram);
}

TEST_F(AffinityFlowTest, YesToOverwriteReplacesTheSheetOfThatName) {
    NewQFD(1, 1, "Taken");
    Diagram();
    frm_AffinityFlowDown d;
    ExportOverTaken(d, "G_2", qel::vbYes);
    ASSERT_TRUE(Closed(d)) << LastProcedure();
    qelxl::Worksheet& made = book->Worksheets().Item("Taken");
    EXPECT_EQ(made.Cells(9, 4).Text(), "Service");
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &made);
    // With position 0, rfind matches only at the start of the name, so npos means no sheet with
    // that beginning is left over.
    for (long i = 1; i <= book->Worksheets().Count(); ++i)
        EXPECT_EQ(book->Worksheets().Item(i).GetName().rfind("Tavrin new worksheet", 0), std::string::npos);
}

// Overwrite is disabled, not cleared, once the name is free again: the
// export then makes the sheet without asking and replaces nothing.
TEST_F(AffinityFlowTest, ATickedOverwriteForAFreeNameAsksNothingAndReplacesNothing) {
    NewQFD(1, 1, "Taken");
    Diagram();
    frm_AffinityFlowDown d;
    Tick(d, {"G_2"});
    Choose(d, "dd_NewWorksheetType", "QFD");
    Type(d, "Taken");
    Find<QCheckBox>(d, "cb_Overwrite").setChecked(true);
    // Typing a free name after the tick gives the state under test: the box still ticked but
    // disabled, which the two assertions confirm before the export.
    Type(d, "Fresh");
    ASSERT_FALSE(d.model().overwriteEnabled);
    ASSERT_TRUE(d.model().overwrite);
    d.but_Export_Click();
    ASSERT_TRUE(Closed(d)) << (Boxes().empty() ? LastProcedure() : Boxes().front());
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(book->Worksheets().Item("Fresh").Cells(9, 4).Text(), "Service");
    EXPECT_NE(book->Worksheets().Find("Taken"), nullptr);
}

TEST_F(AffinityFlowTest, BrowsingTheDialogChangesNoWorksheet) {
    NewQFD(1, 1, "Taken");
    Diagram();
    const auto before = Everything();
    {
        // The inner block destroys the dialog before the comparison, so changes made while it
        // closes would be seen too.
        frm_AffinityFlowDown d;
        Tick(d, {"G_1", "G_2#1"});
        for (const char* type : {"QFD", "Pugh", "TOPSIS", "QEL", "AHP (Importance)"}) {
            Choose(d, "dd_NewWorksheetType", type);
            Choose(d, "dd_AddAs", d.model().addAs.back());
        }
        Type(d, "Taken");
        Append(d);
        d.dd_ExistingWorksheet_Change();
        d.but_Close_Click();
    }
    EXPECT_EQ(Changed(before, Everything()), std::vector<std::string>{});
}

TEST_F(AffinityFlowTest, PictureOfTheDestination) {
    Diagram();
    frm_AffinityFlowDown d;
    Tick(d, {"G_1", "G_1#1", "G_1#2", "G_2", "G_2#1"});
    Choose(d, "dd_NewWorksheetType", "Pugh");
    d.but_Export_Click();
    ASSERT_TRUE(Closed(d));
    qelxl::Worksheet& made = book->Worksheets().Item("Pugh");
    const std::filesystem::path file = addintest::ArtefactDir("user-templates") / "affinity-pugh.png";
    // A picture from an earlier run is removed, so the check below can pass only if WritePng made
    // a file now. QImage is null when the file is missing or cannot be read; what the picture
    // shows is not checked.
    std::filesystem::remove(file);
    qel::sheetview::WritePng(made, qelxl::Area{1, 1, 16, 12}, file.string());
    EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull());
}

} // namespace
} // namespace templatestest
