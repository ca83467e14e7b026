/*
 * Drives the New Worksheet dialog through its real controls and checks both what it shows and what
 * OK makes of it. A test usually sets a whole model or works single controls, calls but_OK_Click,
 * and then reads the workbook, the message boxes and the calls recorded in rec. The NewDialog
 * fixture empties the shared template catalogue and replaces two services, so templates come from
 * a file the test writes and formatting is recorded rather than done. Parameterised suites cover
 * the kinds, the typed counts and the refusals, while NewDialogKeys repeats keyboard use on a
 * shown, active dialog.
 */
#include "fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_New.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qelTavrinObjects3/Catalogue.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/keyboard.h"
#include "qel/gui/list_view.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/gui/up_down.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <fstream>

namespace {

using namespace qelTavrin3;
using namespace qelTavrin3::m_Interface;
using addintest::AddinTest;
using qel::gui::qelListView;
using qelTavrinObjects3::cTavrinTemplates;

// Base of the dialog tests. Loading the catalogue stays real while FormatUserQFD is only recorded,
// so a test can check when formatting was asked for without needing a template file. Tests that
// need another behaviour replace the service again in their own body.
class NewDialog : public AddinTest {
protected:
    void SetUp() override {
        AddinTest::SetUp();
        // The shared catalogue lives for the process; each test starts empty.
        cTavrinTemplates& shared = m_QFDTemplate::UserTemplateCatalogue();
        // Takes the first entry until none is left; the loop ends because each removal lowers
        // Count.
        while (shared.Count() > 0)
            shared.Remove(qel::Variant(1.0));
        Services().LoadUserTemplateCatalogue = [] { return &m_QFDTemplate::LoadUserTemplateCatalogue(); };
        Services().FormatUserQFD = [this](const std::string& key) {
            rec.calls.push_back("FormatUserQFD(" + key + ")");
        };
    }

    // Finds a control by object name and type. A missing control throws instead of returning null,
    // so a renamed control fails the test with its name rather than crashing it.
    template <class W> W& Get(frm_New& f, const char* name) {
        W* w = f.findChild<W*>(name);
        if (!w) throw std::runtime_error(std::string("no control ") + name);
        return *w;
    }
    std::string Text(frm_New& f, const char* name) { return Get<QLabel>(f, name).text().toStdString(); }
    std::string Box(frm_New& f, const char* name) { return Get<QLineEdit>(f, name).text().toStdString(); }
    // Shown on the form (not merely not hidden by a parent that is not shown).
    bool Shown(frm_New& f, const char* name) { return !Get<QWidget>(f, name).isHidden(); }

    // A catalogue file of QFD templates (name, available), each in its own file.
    void WriteCatalogue(const std::vector<std::pair<std::string, bool>>& entries) {
        cTavrinTemplates catalogue;
        // Unavailable entries are written too, because they still take up a position in the
        // catalogue and so affect the keys of the entries after them.
        for (const auto& [name, available] : entries) {
            auto t = std::make_shared<qelTavrinObjects3::cTavrinTemplate>();
            t->Name(name);
            t->Description("About " + name);
            t->FileLocation(m_QFDTemplate::CatalogueFolder());
            t->FileName(name + ".xml");
            t->Available(available);
            t->TemplateType(qelQFD);
            catalogue.Add(t);
        }
        ASSERT_TRUE(m_QFDTemplate::SaveCatalogue(catalogue));
    }

    std::vector<std::string> Sheets() { return SheetNames(*book); }
    // The three application settings that a creation must leave on, whether it succeeded, was
    // declined or failed midway.
    void ExpectSwitchesOn() {
        EXPECT_TRUE(app.ScreenUpdating());
        EXPECT_TRUE(app.EnableEvents());
        EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    }
};

// Flattens list items for comparison. A built-in kind has no key and gives just its text, while a
// user template gives text and key, such as "Brakes=Template_1".
std::vector<std::string> Texts(const std::vector<m_NewWorksheet::KindItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.text + (i.key.empty() ? "" : "=" + i.key));
    return out;
}

TEST_F(NewDialog, OpensOnTheFirstTabWithQFDChosenGhostedAndNamedFree) {
    // A sheet called QFD already exists, so the proposal below has to be "QFD (1)". That name is
    // free, which is why Overwrite is disabled further down.
    MethodSheet(qelNone, "QFD");
    frm_New f;
    qel::gui::qelTabControl& tabs = Get<qel::gui::qelTabControl>(f, "qelTabControl1");
    ASSERT_EQ(tabs.Count(), 3);
    EXPECT_EQ(tabs.SelectedTab()->Key(), "QFD");
    EXPECT_EQ(tabs.Item(1).Caption(), "Voice of the Customer");
    EXPECT_EQ(tabs.Item(3).Caption(), "Design");
    EXPECT_EQ(Texts(f.Items()), (std::vector<std::string>{"QFD", "AHP (Importance)", "FMEA", "Affinity"}));
    qelListView& list = Get<qelListView>(f, "lv_WSTypes");
    EXPECT_EQ(list.SelectedItem(), 1);
    EXPECT_TRUE(list.Item(1).ghosted);
    EXPECT_FALSE(list.Item(2).ghosted);
    // The model's fields in order: tab, kind, worksheet name, rows, columns, new workbook,
    // overwrite. The brace lists given to setModel in the other tests follow the same order.
    EXPECT_EQ(f.model(), (frm_New::Model{"QFD", "QFD", "QFD (1)", "1", "1", false, false}));
    EXPECT_EQ(Text(f, "lb_Rows"), "Whats:");
    EXPECT_EQ(Text(f, "lb_Columns"), "Hows:");
    EXPECT_TRUE(Text(f, "lb_Description").starts_with("Translates Whats (voice of customer)"));
    EXPECT_FALSE(Get<QCheckBox>(f, "cb_Overwrite").isEnabled());
    EXPECT_TRUE(Get<QPushButton>(f, "but_OK").isEnabled());
    EXPECT_EQ(f.HelpContextID(), 128);
    EXPECT_EQ(Get<qel::gui::qelToolbar>(f, "Toolbar1").Value(1), qel::gui::tbrPressed);
    EXPECT_EQ(Get<qel::gui::UpDown>(f, "sp_Rows").Min(), 1);
    EXPECT_EQ(Get<qel::gui::UpDown>(f, "sp_Columns").Max(), 200);
    EXPECT_TRUE(Get<qel::gui::qelFrameControl>(f, "qelFrame_Description").Focus());
    EXPECT_FALSE(Get<qel::gui::qelFrameControl>(f, "qelFrame_Optional").Focus());
    EXPECT_TRUE(Boxes().empty());
}

// One kind chosen on its tab, with what it shows and what OK makes of it.
struct KindCase {
    const char* tab;
    const char* kind;
    const char* descriptionStart;
    const char* rowsLabel; // after choosing it from the QFD presentation
    const char* columnsLabel;
    bool rows, columns;
    const char* rowsTip;
    long help;
    WorksheetType made;
};

std::ostream& operator<<(std::ostream& os, const KindCase& c) {
    return os << c.tab << "/" << c.kind;
}

class NewDialogKinds : public NewDialog, public ::testing::WithParamInterface<KindCase> {};

TEST_P(NewDialogKinds, ShowItsPresentationAndMakeItsKind) {
    const KindCase& c = GetParam();
    frm_New f;
    frm_New::Model m = f.model();
    m.tab = c.tab;
    m.kind = c.kind;
    // Giving the kind's own name counts as untyped, so the dialog treats it as its proposal. No
    // sheet of that name exists yet, and it therefore stays without a number.
    m.worksheetName = c.kind; // the proposal: nothing typed
    f.setModel(m);
    ASSERT_EQ(f.model().kind, c.kind);
    EXPECT_TRUE(Text(f, "lb_Description").starts_with(c.descriptionStart)) << Text(f, "lb_Description");
    EXPECT_EQ(Text(f, "lb_Rows"), c.rowsLabel);
    EXPECT_EQ(Text(f, "lb_Columns"), c.columnsLabel);
    for (const char* w : {"lb_Rows", "tb_Rows", "sp_Rows"})
        EXPECT_EQ(Shown(f, w), c.rows) << w;
    for (const char* w : {"lb_Columns", "tb_Columns", "sp_Columns"})
        EXPECT_EQ(Shown(f, w), c.columns) << w;
    if (c.rows) {
        EXPECT_EQ(Get<QLineEdit>(f, "tb_Rows").toolTip().toStdString(), c.rowsTip);
    }
    EXPECT_EQ(f.HelpContextID(), c.help);
    EXPECT_EQ(f.model().worksheetName, c.kind);

    f.but_OK_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    ASSERT_NE(book->Worksheets().Find(c.kind), nullptr);
    // The type is read from the sheet itself, not from the dialog, so this shows that the kind
    // chosen in the list reached the created worksheet.
    EXPECT_EQ(GetWorksheetTypeWS(book->Worksheets().Find(c.kind)), c.made);
    EXPECT_EQ(State().ExcelWorksheet, book->Worksheets().Find(c.kind));
    ExpectSwitchesOn();
}

const char* const kCriteriaTip = "Enter number of Criteria to add (Max = 200)";
INSTANTIATE_TEST_SUITE_P(
    EveryKind, NewDialogKinds,
    ::testing::Values(
        KindCase{"QFD", "QFD", "Translates Whats", "Whats:", "Hows:", true, true,
                 "Enter number of Whats to add (Max = 200)", 128, qelQFD},
        KindCase{"QFD", "AHP (Importance)",
                 "Relative importance of items is achieved through pair-wise ranking "
                 "using the Analytical Hierachy Process (AHP) method.\n\nThis worksheet was called",
                 "Items:", "Hows:", true, false, "Enter number of Items to add (Max = 200)", 137, qelAHP},
        KindCase{"QFD", "FMEA", "A worksheet for performing a Failure Mode Effect Analysis (FMEA).",
                 "Whats:", "Hows:", false, false, "", 93, qelFMEAWS},
        KindCase{"Innovation", "TRIZ Session", "A worksheet for recording ideas generated using TRIZ",
                 "Whats:", "Hows:", false, false, "", 131, qelTRIZSession},
        KindCase{"Innovation", "Affinity", "A worksheet for grouping ideas or concepts.",
                 "Whats:", "Hows:", false, false, "", 133, qelAffin},
        KindCase{"Design", "Pugh", "A qualitative comparison of all Options in terms of better",
                 "Criteria:", "Options:", true, true, kCriteriaTip, 127, qelPugh},
        KindCase{"Design", "TOPSIS",
                 "A qualitative comparison for all Options against multple Criteria using",
                 "Criteria:", "Options:", true, true, kCriteriaTip, 130, qelTOPSIS},
        KindCase{
            "Design", "QEL",
            "A quantitative comparison for all Options against multple Criteria specification "
            "limits using engineering data for each Criteria.  Different scoring methods can be assigned in "
            "terms of linear, quadratic, in/out of spec, minimuze, maximize, and 1-PNC.",
            "Criteria:", "Options:", true, true, kCriteriaTip, 129, qelQELMatrix}),
    [](const auto& p) {
        // Test names may hold only letters, digits and underscores, so "AHP (Importance)" on the
        // QFD tab becomes "QFD_AHP__Importance_". The cast is needed because isalnum is undefined
        // for negative char values.
        std::string n = std::string(p.param.tab) + "_" + p.param.kind;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A count typed into the rows box.
struct CountCase {
    const char* name;
    const char* typed;
    const char* boxAfter;
    int upDown;
    bool message;
    long criteriaAdded; // by OK on a Pugh matrix: the count less the template's one
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class NewDialogCounts : public NewDialog, public ::testing::WithParamInterface<CountCase> {};

// Sets the text in one step, so the handler sees the finished entry and not its single characters.
// For 250 the box is cut to 200 and OK adds 199 criteria; for 3.5 the box stays, the count is 4
// and 3 are added. Halves go to the even neighbour, which is why 2.5 counts as 2.
TEST_P(NewDialogCounts, AreKeptBetweenOneAndTwoHundredAndCountedRoundedHalfToEven) {
    const CountCase& c = GetParam();
    frm_New f;
    frm_New::Model m = f.model();
    m.tab = "Design";
    m.kind = "Pugh";
    f.setModel(m);
    QLineEdit& rows = Get<QLineEdit>(f, "tb_Rows");
    // Starts from a value that no case types or expects, so the entry below is a real change and
    // its result can't be mistaken for the old text.
    rows.setText("7");
    rows.setText(c.typed); // the whole text at once, as pasted

    EXPECT_EQ(rows.text().toStdString(), c.boxAfter);
    EXPECT_EQ(Get<qel::gui::UpDown>(f, "sp_Rows").Value(), c.upDown);
    const std::vector<std::string> message{"Tavrin Warning: Please enter a number."};
    // The size is tested first because back() on an empty list is undefined. The comparison gives
    // a bool, so cases without a message are checked for its absence too.
    EXPECT_EQ(Boxes().size() >= 1 && Boxes().back() == message.front(), c.message);

    f.but_OK_Click();
    std::vector<std::string> grown;
    if (c.criteriaAdded > 0) grown.push_back("AddCriterion(" + std::to_string(c.criteriaAdded) + ",true)");
    // Creation records other calls as well; only those that grow the sheet matter here. The
    // columns stay at 1, so no option is added either.
    std::erase_if(rec.calls, [](const std::string& s) { return !s.starts_with("Add"); });
    EXPECT_EQ(rec.calls, grown);
}

INSTANTIATE_TEST_SUITE_P(Typed, NewDialogCounts,
                         ::testing::Values(CountCase{"Zero", "0", "1", 1, false, 0},
                                           CountCase{"Negative", "-3", "1", 1, false, 0},
                                           CountCase{"AboveMaximum", "250", "200", 200, false, 199},
                                           CountCase{"HalfStaysAndCountsEven", "2.5", "2.5", 2, false, 1},
                                           CountCase{"HalfToEvenUp", "3.5", "3.5", 4, false, 3},
                                           CountCase{"Letters", "abc", "1", 1, true, 0},
                                           CountCase{"Empty", "", "1", 1, true, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NewDialog, TheUpDownWritesItsValueIntoTheBoxAndMarksTheOptionalFrame) {
    frm_New f;
    qel::gui::UpDown& sp = Get<qel::gui::UpDown>(f, "sp_Columns");
    // The box starts at 1, so two steps give 3. The 300 steps further down would pass the maximum,
    // and the value must stop at 200.
    sp.StepUp();
    sp.StepUp();
    EXPECT_EQ(Box(f, "tb_Columns"), "3");
    EXPECT_TRUE(Get<qel::gui::qelFrameControl>(f, "qelFrame_Optional").Focus());
    EXPECT_FALSE(Get<qel::gui::qelFrameControl>(f, "qelFrame_Description").Focus());
    for (int k = 0; k < 300; ++k)
        sp.StepUp();
    EXPECT_EQ(Box(f, "tb_Columns"), "200");
}

// Each count includes the one row or column that the template brings, so 5 and 3 become 4 criteria
// and 2 options. The two dialogs live in separate scopes, so the first is gone before the second
// opens.
TEST_F(NewDialog, GrowsAPughToItsCountsAndAnAHPOnlyByItsRowsWithoutForcedConsistency) {
    {
        frm_New f;
        f.setModel({"Design", "Pugh", "Pugh", "5", "3", false, false});
        f.but_OK_Click();
    }
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"AddCriterion(4,true)", "AddOption(2,true)"}));
    rec.calls.clear();
    {
        frm_New f;
        // Chooses Pugh first so that the 4 columns are entered while that box is in use. After the
        // change to AHP the box is hidden, and the exact call list below shows that the count is
        // ignored.
        f.setModel({"Design", "Pugh", "Pugh (1)", "1", "4", false, false});
        f.setModel({"Design", "AHP (Importance)", "AHP", "3", "4", false, false});
        EXPECT_FALSE(Shown(f, "tb_Columns"));
        f.but_OK_Click();
    }
    EXPECT_EQ(rec.calls, std::vector<std::string>{"InsertImportanceRow"});
    ASSERT_NE(book->Worksheets().Find("AHP"), nullptr);
    EXPECT_EQ(GetWorksheetType(), qelAHP);
    EXPECT_EQ(GetWorksheetTypeWS(State().ExcelWorksheet), qelAHP);
    // The setting is checked twice, as the interface reports it and as the name kept on the sheet,
    // since the two must agree.
    EXPECT_FALSE(GetForcedConsistency());
    EXPECT_EQ(State().ExcelWorksheet->Names().Find("qelForcedConsistency")->RefersTo(), "=FALSE");
}

// A creation that makes nothing: the user's sheet and every other stay as they were.
struct NothingMade {
    const char* name;
    const char* worksheetName;
    bool overwrite;
    const char* message;
};

class NewDialogNothingMade : public NewDialog, public ::testing::WithParamInterface<NothingMade> {};

TEST_P(NewDialogNothingMade, LeavesEverySheetAsItWasWithTheSpreadsheetSwitchedOn) {
    const NothingMade& c = GetParam();
    qelxl::Worksheet& pugh = MethodSheet(qelPugh, "Pugh");
    // A mark in the existing sheet. If it were replaced or cleared despite the refusal, the sheet
    // names alone would not show it.
    pugh.Cells(9, 4).SetValue(std::string("mine"));
    const std::vector<std::string> before = Sheets();
    boxes->Answer(qel::vbNo);
    frm_New f;
    f.setModel({"Design", "Pugh", c.worksheetName, "5", "3", false, c.overwrite});
    // The tick holds only because "Pugh" is taken and Overwrite is therefore enabled. It confirms
    // that the declined case really reaches the overwrite question.
    EXPECT_EQ(f.model().overwrite, c.overwrite);
    f.but_OK_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted); // the dialog closes all the same
    EXPECT_EQ(Boxes().back(), c.message);
    EXPECT_EQ(Sheets(), before);
    EXPECT_EQ(State().ExcelWorksheet, &pugh);
    // The counts asked for were 5 and 3; a row count of 1 shows that the interface still describes
    // the old sheet and took nothing from the dialog.
    EXPECT_EQ(GetNumberofRows(), 1);
    EXPECT_EQ(pugh.Cells(9, 4).Value(), qel::Variant(std::string("mine")));
    std::erase_if(rec.calls, [](const std::string& s) { return !s.starts_with("Add"); });
    EXPECT_TRUE(rec.calls.empty());
    ExpectSwitchesOn();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, NewDialogNothingMade,
    ::testing::Values(NothingMade{"EmptyName", "", false,
                                  "New Tavrin Worksheet Error: Enter a worksheet name first."},
                      NothingMade{"OverwriteDeclined", "Pugh", true,
                                  "Tavrin Warning: The worksheet Pugh will be overwritten. Continue?"}),
    [](const auto& p) { return std::string(p.param.name); });

// The name is checked before a workbook is made, so neither the sheets nor the number of workbooks
// change. Unlike the refusals above, this one leaves the dialog open with the name selected, ready
// to be typed over.
TEST_F(NewDialog, ATakenNameIsRefusedWithoutOverwriteAlsoForANewWorkbook) {
    MethodSheet(qelPugh, "Pugh");
    const std::vector<std::string> before = Sheets();
    const long books = app.GetWorkbooks().Count();
    frm_New f;
    f.setModel({"Design", "Pugh", "Pugh", "1", "1", true, false});
    EXPECT_FALSE(Get<QCheckBox>(f, "cb_Overwrite").isEnabled()); // New Workbook disables it
    f.but_OK_Click();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Tavrin Warning: Worksheet name already exists.\n\nEither change "
                                       "the worksheet name or select Overwrite."});
    EXPECT_EQ(f.result(), 0); // still open
    EXPECT_EQ(Get<QLineEdit>(f, "tb_WorksheetName").selectedText(), "Pugh");
    EXPECT_EQ(Sheets(), before);
    EXPECT_EQ(app.GetWorkbooks().Count(), books);
}

TEST_F(NewDialog, ATickedOverwriteCountsOnlyWhileTheBoxIsEnabled) {
    MethodSheet(qelPugh, "Pugh");
    frm_New f;
    f.setModel({"Design", "Pugh", "Pugh", "1", "1", false, true});
    // Overwrite now has a tick but is disabled. OK must go by both, or a tick the user can no
    // longer change would allow the existing Pugh to be replaced.
    Get<QCheckBox>(f, "cb_NewWorkbook").click(); // disables Overwrite, keeps its tick
    EXPECT_TRUE(Get<QCheckBox>(f, "cb_Overwrite").isChecked());
    f.but_OK_Click();
    EXPECT_EQ(Boxes().back().substr(0, 45), "Tavrin Warning: Worksheet name already exists");
    EXPECT_EQ(f.result(), 0);
}

// The numbers run up to 99. With 1 to 98 taken the proposal is "Pugh (99)", which is free, so
// Overwrite is disabled. Once that is taken too, the proposal stays at 99 and Overwrite becomes
// available, because the name now exists. In both cases the name equals the proposal and doesn't
// count as typed.
TEST_F(NewDialog, ProposesTheFirstFreeNumberAndTheNinetyNinthWhenAllAreTaken) {
    MethodSheet(qelNone, "Pugh");
    for (int n = 1; n <= 98; ++n)
        MethodSheet(qelNone, "Pugh (" + std::to_string(n) + ")");
    {
        frm_New f;
        f.setModel({"Design", "Pugh", "Pugh (99)", "1", "1", false, false});
        EXPECT_FALSE(f.NameTyped());
        EXPECT_FALSE(Get<QCheckBox>(f, "cb_Overwrite").isEnabled());
    }
    MethodSheet(qelNone, "Pugh (99)");
    frm_New f;
    frm_New::Model m = f.model();
    m.tab = "Design";
    m.kind = "Pugh";
    m.worksheetName = "Pugh (99)";
    f.setModel(m);
    EXPECT_FALSE(f.NameTyped()); // the proposal itself
    EXPECT_TRUE(Get<QCheckBox>(f, "cb_Overwrite").isEnabled());
}

// An untyped name is replaced by the new kind's name, as from Pugh to TOPSIS. A typed one is kept
// as the base when the kind changes: "Mine" is taken, so choosing QEL turns it into "Mine (1)" and
// not into "QEL". As that name is free, Overwrite is disabled again.
TEST_F(NewDialog, ATypedNameStaysAcrossKindsAndAnUntypedOneFollowsTheKind) {
    MethodSheet(qelNone, "Mine");
    frm_New f;
    f.setModel({"Design", "Pugh", "Pugh", "1", "1", false, false});
    f.setModel({"Design", "TOPSIS", "TOPSIS", "1", "1", false, false});
    EXPECT_EQ(Box(f, "tb_WorksheetName"), "TOPSIS");
    QLineEdit& name = Get<QLineEdit>(f, "tb_WorksheetName");
    name.selectAll();
    QTest::keyClicks(&name, "Mine");
    EXPECT_TRUE(f.NameTyped());
    EXPECT_TRUE(Get<QCheckBox>(f, "cb_Overwrite").isEnabled());
    Get<qelListView>(f, "lv_WSTypes").Click(4); // QEL
    EXPECT_EQ(Box(f, "tb_WorksheetName"), "Mine (1)");
    EXPECT_FALSE(Get<QCheckBox>(f, "cb_Overwrite").isEnabled());
}

// The two buttons act as a pair: pressing one releases the other. Both directions are tried, since
// the icon view is the one pressed at the start.
TEST_F(NewDialog, ViewButtonsSwitchTheListAndPressOnlyTheirOwn) {
    frm_New f;
    qel::gui::qelToolbar& bar = Get<qel::gui::qelToolbar>(f, "Toolbar1");
    qelListView& list = Get<qelListView>(f, "lv_WSTypes");
    bar.Click(2);
    EXPECT_EQ(list.View(), qel::gui::lvwList);
    EXPECT_EQ(bar.Value(1), qel::gui::tbrUnpressed);
    EXPECT_EQ(bar.Value(2), qel::gui::tbrPressed);
    bar.Click(1);
    EXPECT_EQ(list.View(), qel::gui::lvwIcon);
    EXPECT_EQ(bar.Value(1), qel::gui::tbrPressed);
    EXPECT_EQ(bar.Value(2), qel::gui::tbrUnpressed);
}

// The dialog as the library shows it, with the keys every dialog answers.
class NewDialogKeys : public NewDialog {
protected:
    void Show(frm_New& f) {
        qel::gui::DialogKeys(f);
        f.show();
        QApplication::setActiveWindow(&f);
    }
    // On a shown dialog the captions carry '&' before the access letter; this removes it so that
    // they can be compared with the plain wording.
    static QString Plain(const QLabel& l) { return QString(l.text()).remove('&'); }
    QWidget* Focus() { return QApplication::focusWidget(); }
};

// Every underlined letter moves the focus to its control and types nothing,
// also after a kind changed the captions.
TEST_F(NewDialogKeys, EveryAccessKeyMovesTheFocusAndTypesNothing) {
    frm_New f;
    Show(f);
    QLineEdit& name = Get<QLineEdit>(f, "tb_WorksheetName");
    for (const char* kind : {"QFD", "AHP (Importance)", "QFD"}) {
        SCOPED_TRACE(kind);
        f.setModel({"QFD", kind, kind, "1", "1", false, false});
        std::vector<QLabel*> keyed;
        for (QLabel* l : f.findChildren<QLabel*>())
            if (l->isVisible() && l->buddy() && l->text().contains('&')) keyed.push_back(l);
        EXPECT_EQ(keyed.size(), std::string(kind) == "QFD" ? 3u : 2u) << "name, rows and columns";
        for (QLabel* l : keyed) {
            SCOPED_TRACE(l->text().toStdString());
            name.setFocus();
            // Known contents in the box that has the focus: a letter that was typed instead of
            // being taken as an access key would change them.
            name.setText("Zq");
            // The access letter follows the '&'. It is made upper case because Qt's key codes for
            // letters equal the upper-case characters.
            const QChar key = l->text()[l->text().indexOf('&') + 1].toUpper();
            QTest::keyClick(Focus(), static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
            EXPECT_EQ(Focus(), l->buddy());
            EXPECT_EQ(name.text(), "Zq");
            EXPECT_EQ(Box(f, "tb_Rows"), "1");
            EXPECT_EQ(Box(f, "tb_Columns"), "1");
        }
    }
    // Alt+W, "Zq", Alt with the Whats' key, "5": the name stays "Zq", the rows read 5.
    f.setModel({"QFD", "QFD", "QFD", "1", "1", false, false});
    QLabel& whats = Get<QLabel>(f, "lb_Rows");
    ASSERT_TRUE(whats.text().contains('&'));
    const QChar key = whats.text()[whats.text().indexOf('&') + 1].toUpper();
    QTest::keyClick(Focus(), Qt::Key_W, Qt::AltModifier);
    ASSERT_EQ(Focus(), &name);
    name.selectAll();
    QTest::keyClicks(&name, "Zq");
    QTest::keyClick(Focus(), static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
    // The box held "1". The result is "5" rather than "15" only if arriving by the access key
    // selected the old text.
    QTest::keyClicks(Focus(), "5");
    EXPECT_EQ(name.text(), "Zq");
    EXPECT_EQ(Box(f, "tb_Rows"), "5") << "the count reached by its key is selected";
}

// The arrows and typing choose a kind as a click does; the dialog opens with
// the focus on the list.
TEST_F(NewDialogKeys, AKindChosenFromTheKeyboardShowsItsDescriptionAndLabels) {
    frm_New f;
    Show(f);
    QListWidget* list = Get<qelListView>(f, "lv_WSTypes").widget();
    EXPECT_EQ(Focus(), list);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(f.model().kind, "AHP (Importance)");
    EXPECT_EQ(Plain(Get<QLabel>(f, "lb_Rows")), "Items:");
    EXPECT_FALSE(Shown(f, "lb_Columns"));
    EXPECT_EQ(Text(f, "lb_Description").rfind("Relative importance of items", 0), 0u) << Text(f, "lb_Description");
    EXPECT_EQ(Box(f, "tb_WorksheetName"), "AHP (Importance)");
    // Typing a letter in the list jumps to the kind that starts with it; on this tab that is FMEA,
    // for which the rows label is hidden.
    QTest::keyClicks(list, "F");
    EXPECT_EQ(f.model().kind, "FMEA");
    EXPECT_EQ(Text(f, "lb_Description"), "A worksheet for performing a Failure Mode Effect Analysis (FMEA).");
    EXPECT_FALSE(Shown(f, "lb_Rows"));
    EXPECT_TRUE(Get<QPushButton>(f, "but_OK").isEnabled());
}

// Ctrl+Tab and Ctrl+Shift+Tab change tabs also from the tab bar itself, in
// either form the key arrives.
TEST_F(NewDialogKeys, CtrlTabChangesTabsFromTheTabBar) {
    frm_New f;
    Show(f);
    QTabBar* bar = Get<qel::gui::qelTabControl>(f, "qelTabControl1").findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focus(), bar);
    QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.model().tab, "Innovation");
    QTest::keyClick(bar, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.model().tab, "QFD");
    // Going back from the first tab wraps round to the last one, so the step from QFD ends on
    // Design.
    QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.model().tab, "Design");
    EXPECT_EQ(f.model().kind, "AHP (Importance)") << "the tab's first kind is chosen";
}

// Closing the window makes no sheet even though the model was complete. The double click first
// chooses the third kind and then accepts; as the name was never typed it follows the choice, so
// the new sheet is called TOPSIS and not Pugh.
TEST_F(NewDialog, DoubleClickActsAsOKAndTheCloseBoxAsCancel) {
    {
        frm_New f;
        f.setModel({"Design", "Pugh", "Pugh", "1", "1", false, false});
        f.close();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(book->Worksheets().Find("Pugh"), nullptr);
    }
    frm_New f;
    f.setModel({"Design", "Pugh", "Pugh", "1", "1", false, false});
    Get<qelListView>(f, "lv_WSTypes").DoubleClick(3); // TOPSIS
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_NE(book->Worksheets().Find("TOPSIS"), nullptr);
}

TEST_F(NewDialog, WithoutACatalogueFileTheFirstTabListsTheFourBuiltInKinds) {
    std::filesystem::remove(m_QFDTemplate::CataloguePath());
    frm_New f;
    EXPECT_EQ(Texts(f.Items()), (std::vector<std::string>{"QFD", "AHP (Importance)", "FMEA", "Affinity"}));
}

TEST_F(NewDialog, ListsAvailableTemplatesByCataloguePositionOnceHoweverOftenItOpens) {
    // The hidden entry isn't listed but keeps its place, so Pugh has the key Template_3 and not
    // Template_2. The key is what a later format call uses to find the template.
    WriteCatalogue({{"Brakes", true}, {"Hidden", false}, {"Pugh", true}});
    const std::vector<std::string> expected{"QFD",      "AHP (Importance)",  "FMEA",
                                            "Affinity", "Brakes=Template_1", "Pugh=Template_3"};
    {
        frm_New f;
        EXPECT_EQ(Texts(f.Items()), expected);
    }
    // A second opening loads the catalogue again into the same shared object; the list must not
    // gain the templates twice.
    frm_New f;
    EXPECT_EQ(Texts(f.Items()), expected);
    EXPECT_EQ(Get<qelListView>(f, "lv_WSTypes").Item(6).icon, m_NewWorksheet::kTemplateIcon);
}

// The text and help of the dialog go by the item's name, so the Pugh description appears, while
// the creation goes by its key and makes a QFD. The order of the calls matters: the template is
// laid out first, and then 3 rows and 2 columns add 2 Whats and 1 How to it.
TEST_F(NewDialog, ATemplateNamedLikeAKindShowsThatKindYetMakesAQFDLaidOutBeforeItGrows) {
    WriteCatalogue({{"Brakes", true}, {"Hidden", false}, {"Pugh", true}});
    frm_New f;
    f.setModel({"QFD", "Pugh", "Pugh", "3", "2", false, false});
    EXPECT_TRUE(Text(f, "lb_Description").starts_with("A qualitative comparison of all Options"));
    EXPECT_EQ(f.HelpContextID(), 127);
    f.but_OK_Click();
    EXPECT_EQ(GetWorksheetTypeWS(book->Worksheets().Find("Pugh")), qelQFD);
    std::erase_if(rec.calls,
                  [](const std::string& s) { return !s.starts_with("Add") && !s.starts_with("Format"); });
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"FormatUserQFD(Template_3)", "AddWhat(2,true)", "AddHow(1,true)"}));
}

TEST_F(NewDialog, ATemplateItemShowsItsDescriptionWithTheQFDLabels) {
    WriteCatalogue({{"Brakes", true}});
    frm_New f;
    frm_New::Model m = f.model();
    m.kind = "Brakes";
    // The template's own name serves as the proposal, just as a kind's name does, so it doesn't
    // count as typed.
    m.worksheetName = "Brakes";
    f.setModel(m);
    EXPECT_FALSE(f.NameTyped());
    EXPECT_EQ(Text(f, "lb_Description"), "About Brakes");
    EXPECT_EQ(Text(f, "lb_Rows"), "Whats:");
    EXPECT_EQ(Text(f, "lb_Columns"), "Hows:");
    EXPECT_EQ(f.HelpContextID(), 128);
    EXPECT_EQ(Box(f, "tb_WorksheetName"), "Brakes");
}

TEST_F(NewDialog, ADeletedTemplateFileGivesItsMessageAndAPlainGrownQFD) {
    WriteCatalogue({{"Brakes", true}});
    // Puts the real formatting in place of the recorder. The test writes no Brakes.xml, so loading
    // fails with a message, yet the creation goes on and 4 rows still add 3 Whats.
    Services().FormatUserQFD = [](const std::string& key) { m_QFDTemplate::FormatUserQFD(key); };
    frm_New f;
    f.setModel({"QFD", "Brakes", "Brakes", "4", "1", false, false});
    f.but_OK_Click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Tavrin Warning: Error loading user QFD Template."});
    EXPECT_EQ(GetWorksheetTypeWS(book->Worksheets().Find("Brakes")), qelQFD);
    EXPECT_EQ(rec.calls.back(), "AddWhat(3,true)");
    ExpectSwitchesOn();
}

TEST_F(NewDialog, AFailureAfterTheCreationHandsOverAndSwitchesTheSpreadsheetBackOn) {
    WriteCatalogue({{"Brakes", true}});
    // Raises the error from the formatting step, when the sheet has been created but not yet
    // grown. The click handler must catch it, name itself as the procedure, switch the settings
    // back on and close the dialog as rejected.
    Services().FormatUserQFD = [](const std::string&) { qel::RaiseRuntime(qel::vb::SubscriptOutOfRange); };
    frm_New f;
    f.setModel({"QFD", "Brakes", "Brakes", "4", "1", false, false});
    f.but_OK_Click();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_New.but_OK_Click");
    ExpectSwitchesOn();
    EXPECT_TRUE(f.isHidden());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

} // namespace
