// The options and Expand dialogs driven through their models and controls:
// OK without changes, the number format read back, the Qel options' ten
// boxes, and the Expand dialog's labels, limits and typing.
#include "selection_fixture.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_Expand.h"
#include "qelTavrin3/frm_PughOptions.h"
#include "qelTavrin3/frm_QELOptions.h"
#include "qelTavrin3/frm_TOPSISOptions.h"
#include "qelTavrin3/m_Selection.h"

#include "qfd_fixture.h"

#include "common/WorksheetSettings.h"

#include "qel/gui/tab_control.h"
#include "qel/gui/up_down.h"
#include "qel/sheet/rangeformat.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace seltest {
namespace {

using qelTavrin3::qelPugh;
using qelTavrin3::qelQELMatrix;
using qelTavrin3::qelTOPSIS;
using qelTavrin3::m_Selection::NumberFormatChoice;

// Opens the kind's options dialog on the current worksheet and presses OK.
void OptionsOK(WorksheetType kind) {
    // Each branch holds its dialog as a local, so it is built on the sheet as the caller left it
    // and destroyed before the caller compares. The button handler is called directly and the
    // dialog is never shown. A kind that is neither Pugh nor TOPSIS takes the Qel dialog.
    if (kind == qelPugh) {
        qelTavrin3::frm_PughOptions d;
        d.but_OK_Click();
    } else if (kind == qelTOPSIS) {
        qelTavrin3::frm_TOPSISOptions d;
        d.but_OK_Click();
    } else {
        qelTavrin3::frm_QELOptions d;
        d.but_OK_Click();
    }
}

// The dialog is a temporary: its constructor loads the model from the current worksheet, the
// format is copied out, and the dialog goes without OK or Apply being pressed. A format set on the
// sheet must therefore be in place before the call.
NumberFormatChoice OpenedFormat(WorksheetType kind) {
    if (kind == qelPugh) return qelTavrin3::frm_PughOptions().model().format;
    if (kind == qelTOPSIS) return qelTavrin3::frm_TOPSISOptions().model().format;
    return qelTavrin3::frm_QELOptions().model().format;
}

// Runs each test body once for every entry of kKinds, with the matrix fixture set up afresh each
// time.
class OptionsTest : public SelectionTest, public ::testing::WithParamInterface<Kind> {};

// With some parts hidden, a scientific format on the results and numbering
// off, OK without a change writes back what it read.
TEST_P(OptionsTest, OKWithoutChangesLeavesTheSheetAsItWas) {
    const WorksheetType kind = GetParam().type;
    // Three Criteria by two Options: marks or values fill rows 9 to 11 and columns J and K, so the
    // results start in row 12. The addresses below depend on these counts and must move with them.
    qelxl::Worksheet& ws = NewMatrix(kind, 3, 2);
    if (kind == qelPugh)
        Fill({{"S", "B"}, {"W", "B"}, {"B", "S"}});
    else
        Fill({{"1", "2"}, {"3", "4"}, {"5", "6"}});
    Unprotected(ws, [&] {
        ws.Columns(8).SetHidden(true);
        if (kind == qelPugh) {
            ws.Rows(13).SetHidden(true); // Sum of Same
            // J to L is one column more than the two Options: the Pugh format block includes the
            // column after the last Option, as the TOPSIS block below does, while the Qel ranges
            // stop at K.
            ws.Range("J12:L14").SetNumberFormat("0.000E+00");
        } else if (kind == qelTOPSIS) {
            ws.Columns(12).SetHidden(true); // Goal
            ws.Range("J12:L12").SetNumberFormat("0.000E+00");
            ws.Range("J14:L16").SetNumberFormat("0.000E+00");
        } else {
            ws.Range("A13:A16").EntireRow().SetHidden(true); // the details
            ws.Range("J12:K12").SetNumberFormat("0.000E+00");
            ws.Range("J14:K16").SetNumberFormat("0.000E+00");
        }
    });
    qelTavrin3::m_Interface::SetAutoNumber(false);
    // Three places agree with the 0.000E+00 set above. The format is rebuilt from a choice and a
    // number of places, so another number here would make OK write a different format and the
    // comparison fail.
    qelTavrin3::m_Interface::SetDecPlaces(3);
    if (kind == qelQELMatrix) tavrin->Calculate(); // OK recalculates: the same results
    // Taken after the Qel calculation, so that results written by that first calculation belong to
    // the starting state and do not count as changes made by OK.
    const qfdtest::Snapshot before = qfdtest::Take(ws, 24, 16);
    OptionsOK(kind);
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 24, 16)), std::vector<std::string>{});
    EXPECT_TRUE(ws.ProtectionMode());
    // An empty name means that no procedure reported an error. Without this check a handler that
    // failed early would also leave the sheet unchanged and pass.
    EXPECT_EQ(LastProcedure(), "");
}

// One format text and the choice it must read back as. The test loops over these cases itself, so
// the name serves to tell them apart in a failure message.
struct ChoiceFormatCase {
    const char* name;
    const char* format;
    NumberFormatChoice choice;
};

// Decimal is what remains when a format is neither General nor scientific: a percent format lands
// there, and so does 0.0e+00, because the exponent is recognised by its capital E.
const ChoiceFormatCase kChoiceFormats[] = {
    {"ExactlyGeneral", "General", NumberFormatChoice::General},
    {"ScientificWithThreePlaces", "0.000E+00", NumberFormatChoice::Scientific},
    {"TwoDecimals", "0.00", NumberFormatChoice::Decimal},
    {"LowerCaseEIsDecimal", "0.0e+00", NumberFormatChoice::Decimal},
    {"PercentIsDecimal", "0.0%", NumberFormatChoice::Decimal},
};

// Every kind reads its first result cell's format the same way.
TEST_P(OptionsTest, NumberFormatReadsBackAsGeneralScientificOrDecimal) {
    const WorksheetType kind = GetParam().type;
    // With one Criterion in row 9 and one Option in column 10, the first result cell is row 10,
    // column 10 for all the kinds, which lets one address serve them all.
    qelxl::Worksheet& ws = NewMatrix(kind, 1, 1);
    for (const ChoiceFormatCase& f : kChoiceFormats) {
        // The same sheet is used for every case; each pass overwrites the previous format, and
        // OpenedFormat then builds a new dialog that has to read it again.
        Unprotected(ws, [&] { ws.Cells(10, 10).SetNumberFormat(f.format); });
        EXPECT_EQ(OpenedFormat(kind), f.choice) << f.name;
    }
}

// The last argument names each instance after its kind instead of its index. GoogleTest requires
// these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, OptionsTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

// Needs no workbook, hence no fixture: the format text follows from the choice and the places
// alone. Zero places drop the decimal point as well, giving 0 and not "0.", and General ignores
// the places.
TEST(OptionsFormats, WrittenFormatsByChoiceAndPlaces) {
    using qelTavrin3::m_Selection::ChoiceFormat;
    EXPECT_EQ(ChoiceFormat(NumberFormatChoice::Decimal, 0), "0");
    EXPECT_EQ(ChoiceFormat(NumberFormatChoice::Scientific, 0), "0E+00");
    EXPECT_EQ(ChoiceFormat(NumberFormatChoice::Scientific, 6), "0.000000E+00");
    EXPECT_EQ(ChoiceFormat(NumberFormatChoice::General, 4), "General");
    // None yields no text at all rather than an empty one, so a caller can tell "leave the format
    // alone" from a format to write.
    EXPECT_EQ(ChoiceFormat(NumberFormatChoice::None, 2), std::nullopt);
}

// Pugh and TOPSIS formats reach one column past the last Option; the Qel
// formats cover only the Options.
TEST_F(SelectionTest, AppliedFormatsCoverTheirBlocks) {
    qelxl::Worksheet& pugh = NewMatrix(qelPugh, 2, 2, "P");
    {
        qelTavrin3::frm_PughOptions d;
        // The model is a copy of what the dialog loaded. Changing two fields and handing the whole
        // back keeps the other options as read, so Apply changes nothing else on purpose.
        auto m = d.model();
        m.format = NumberFormatChoice::Decimal;
        m.decPlaces = 1;
        d.setModel(m);
        d.but_Apply_Click();
    }
    // Two Criteria put the three sums in rows 11 to 13, and two Options occupy columns 10 and 11,
    // so column 12 is the extra one.
    for (long r : {11L, 12L, 13L})
        EXPECT_EQ(pugh.Cells(r, 12).NumberFormat(), std::optional<std::string>("0.0")) << "row " << r;
    // The new matrix becomes the current worksheet, which is how the next dialog comes to work on
    // it and not on the Pugh sheet.
    qelxl::Worksheet& qel = NewMatrix(qelQELMatrix, 2, 2, "Q");
    {
        qelTavrin3::frm_QELOptions d;
        auto m = d.model();
        m.format = NumberFormatChoice::Scientific;
        m.decPlaces = 3;
        d.setModel(m);
        d.but_Apply_Click();
    }
    EXPECT_EQ(qel.Cells(11, 11).NumberFormat(), std::optional<std::string>("0.000E+00"));
    EXPECT_EQ(qel.Cells(14, 11).NumberFormat(), std::optional<std::string>("0.000E+00"));
    EXPECT_NE(qel.Cells(11, 12).NumberFormat(), std::optional<std::string>("0.000E+00"))
        << "not past the Options";
    // The places are also stored as a setting of the worksheet itself, apart from the formats of
    // its cells.
    EXPECT_EQ(qelcommon::m_Interface::ReadNumberSetting(qel, "qelDecPlaces"), 3);
}

// All ten boxes of the Qel options unticked: what they hide, the dialog opened
// again with all ten unticked, and the one calculation Apply runs after its
// own bracket has closed.
TEST_F(SelectionTest, QelOptionsTenBoxesAndOneCalculation) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 3);
    // Bracket openings on the matrix, counted through the framework's hook.
    int brackets = 0;
    // The original rule is kept and still called from the wrapper, so counting does not change
    // what the matrix does.
    auto rule = qelTavrin3::Services().QelChartRow;
    qelTavrin3::Services().QelChartRow = [&](long rows) {
        ++brackets;
        rule(rows);
    };
    ws.Cells(9, 10).SetValue("5");
    ws.Cells(9, 6).SetValue(5.0); // a Target: the value scores 1
    {
        qelTavrin3::frm_QELOptions d;
        qelTavrin3::frm_QELOptions::Model m = d.model();
        // The count of two below rests on this: automatic calculation is what makes Apply
        // calculate after writing the options.
        EXPECT_TRUE(m.autoCalculate);
        // Eight of the ten boxes are columns, matching the eight column numbers checked below; the
        // total score and its details are the other two.
        m.columns.fill(false);
        m.totalScore = m.scoreDetails = false;
        d.setModel(m);
        d.but_Apply_Click();
    }
    EXPECT_EQ(brackets, 2) << "Apply's bracket, then the calculation's";
    EXPECT_EQ(ws.Cells(13, 10).Value(), qel::Variant(1.0)) << "calculated";
    for (long c : {5L, 6L, 7L, 8L, 9L, 13L, 14L, 15L})
        EXPECT_TRUE(ws.Columns(c).Hidden()) << "column " << c;
    for (long r = 11; r <= 14; ++r)
        EXPECT_TRUE(ws.Rows(r).Hidden()) << "row " << r;
    EXPECT_FALSE(ws.Columns(10).Hidden());
    EXPECT_FALSE(ws.Rows(15).Hidden());
    qelTavrin3::frm_QELOptions again;
    const qelTavrin3::frm_QELOptions::Model m = again.model();
    for (bool shown : m.columns)
        EXPECT_FALSE(shown);
    EXPECT_FALSE(m.totalScore);
    EXPECT_FALSE(m.scoreDetails);
    EXPECT_TRUE(ws.ProtectionMode());
    // The wrapper refers to the local variables brackets and rule, so it has to be taken out of
    // the shared services before they go out of scope.
    qelTavrin3::Services().QelChartRow = rule;
}

TEST_F(SelectionTest, OptionsDialogsShowThePageOfTheSelectedTab) {
    NewMatrix(qelTOPSIS, 1, 1);
    qelTavrin3::frm_TOPSISOptions d;
    auto* tabs = d.findChild<qel::gui::qelTabControl*>("qelTabControl1");
    ASSERT_NE(tabs, nullptr);
    tabs->Item("Scoring").Selected(true);
    // The dialog is never shown, so isVisible would be false for both pages. isVisibleTo asks
    // whether a page would appear if the dialog did, which is what the tab decides.
    EXPECT_FALSE(d.findChild<QWidget*>("pb_General")->isVisibleTo(&d));
    EXPECT_TRUE(d.findChild<QWidget*>("pb_Score")->isVisibleTo(&d));
    auto* places = d.findChild<QComboBox*>("dd_NumberFormat");
    ASSERT_NE(places, nullptr);
    EXPECT_FALSE(places->isEditable()) << "only the seven entries";
    EXPECT_EQ(places->count(), 7);
    EXPECT_FALSE(d.findChild<QPushButton*>("but_Apply")->isEnabled()) << "nothing to apply after loading";
}

// ---- Expand.

struct ExpandCase {
    const char* name;
    // The kind is the number stored in qelWorksheetType; n and m are the rows and columns the
    // sheet already has.
    long kind, n, m;
    const char* rowsLabel;
    // False for the kinds that compare items with themselves: their matrix is square, so the
    // columns follow the rows and have no box of their own.
    bool columnsShown;
    const char* size;
    const char* evaluations;
    // The most that can be added, not the final size. Rows and columns each stop at 200: a 4 x 3
    // Pugh matrix allows 196 more rows and 197 more columns.
    int maxRows, maxColumns;
    long help;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExpandCase& c, std::ostream* os) {
    *os << c.name;
}

// Evaluations are n times m for the kinds with their own columns, 4 x 3 giving 12. A square kind
// counts each pair once, (n * n - n) / 2, so 5 items give (25 - 5) / 2 = 10.
const ExpandCase kExpands[] = {
    {"Pugh", 1, 4, 3, "Criteria:", true, "4 x 3", "12", 196, 197, 176},
    {"CriterionImportance", 6, 5, 5, "Criteria:", false, "5 x 5", "10", 195, 195, 174},
    {"WhatImportance", 4, 3, 3, "Whats:", false, "3 x 3", "3", 197, 197, 177},
    {"AHP", 11, 4, 4, "Items:", false, "4 x 4", "6", 196, 196, 174},
    {"QFD", 5, 2, 3, "Whats:", true, "2 x 3", "6", 198, 197, 175},
};

class ExpandTest : public SelectionTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandTest, OpensWithTheKindsLabelsSizeAndLimits) {
    const ExpandCase& c = GetParam();
    using qelcommon::m_Interface::AddSetting;
    using qelcommon::m_Interface::NumberSetting;
    // A bare sheet with three settings stands in for a built matrix: the dialog takes its labels,
    // size and limits from these, which lets kinds be tested that NewMatrix is not asked for here.
    qelxl::Worksheet& ws = book->Worksheets().Add();
    ws.SetName("Sheet");
    AddSetting(ws, "qelWorksheetType", NumberSetting(c.kind));
    AddSetting(ws, "qelNumberofRows", NumberSetting(c.n));
    AddSetting(ws, "qelNumberofColumns", NumberSetting(c.m));
    tavrin->SetExcelWorksheet(&ws);
    qelTavrin3::frm_Expand d;
    // Showing the dialog is also what gives the isVisible check below a meaning, since a child of
    // a hidden dialog is never visible.
    d.show(); // the help context comes with the first resize
    EXPECT_EQ(d.findChild<QLabel*>("lb_Rows")->text().toStdString(), c.rowsLabel);
    EXPECT_EQ(d.findChild<QLineEdit*>("tb_Columns")->isVisible(), c.columnsShown);
    EXPECT_EQ(d.findChild<QLabel*>("lb_Old")->text().toStdString(), c.size);
    EXPECT_EQ(d.findChild<QLabel*>("lb_Evaluations")->text().toStdString(), c.evaluations);
    EXPECT_EQ(d.findChild<qel::gui::UpDown*>("sp_Rows")->Max(), c.maxRows);
    EXPECT_EQ(d.findChild<qel::gui::UpDown*>("sp_Columns")->Max(), c.maxColumns);
    EXPECT_FALSE(d.findChild<QPushButton*>("but_Apply")->isEnabled());
    EXPECT_EQ(d.HelpContextID(), c.help);
    // One step on the rows must carry the columns along. From 5 x 5 it gives 6 x 6 and (36 - 6) /
    // 2 = 15 evaluations.
    if (!c.columnsShown) {
        d.findChild<qel::gui::UpDown*>("sp_Rows")->StepUp();
        const long r = c.n + 1;
        EXPECT_EQ(d.findChild<QLabel*>("lb_Old")->text().toStdString(),
                  std::to_string(r) + " x " + std::to_string(r));
        EXPECT_EQ(d.findChild<QLabel*>("lb_Evaluations")->text().toStdString(),
                  std::to_string((r * r - r) / 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExpandTest, ::testing::ValuesIn(kExpands),
                         [](const ::testing::TestParamInfo<ExpandCase>& p) {
                             return std::string(p.param.name);
                         });

struct TypingCase {
    const char* name;
    const char* typed;
    bool leave;       // the box loses the focus afterwards
    const char* text; // the box afterwards
    int value;        // the up-down control afterwards
    const char* box;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

// The maximum of 190 comes from the test's matrix of 10 rows and the limit of 200. Halves go to
// the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. A negative number may stand while it is
// being typed, though the control already holds 0; leaving the box then corrects the text.
const TypingCase kTyping[] = {
    {"AboveTheMaximum", "250", false, "190", 190, ""},
    // Pasted: beyond any whole number the box holds.
    {"FarAboveTheMaximum", "1e19", false, "190", 190, ""},
    {"Cleared", "", false, "0", 0, "Tavrin Warning: Please enter a number."},
    {"Word", "ten", false, "0", 0, "Tavrin Warning: Please enter a number."},
    {"NegativeUntilLeft", "-3", false, "-3", 0, ""},
    {"NegativeLeft", "-3", true, "0", 0, ""},
    {"HalfRoundsToEven", "2.5", false, "2", 2, ""},
    {"OtherHalfRoundsUp", "3.5", false, "4", 4, ""},
};

class TypingTest : public SelectionTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, RowsBoxTakesNumbersInItsRange) {
    const TypingCase& c = GetParam();
    NewMatrix(qelTOPSIS, 10, 1);
    qelTavrin3::frm_Expand d;
    auto* rows = d.findChild<QLineEdit*>("tb_Rows");
    rows->setText(c.typed);
    // Called directly because the dialog is not shown and its box never really has the focus to
    // lose.
    if (c.leave) d.tb_Rows_LostFocus();
    EXPECT_EQ(rows->text().toStdString(), c.text);
    EXPECT_EQ(d.findChild<qel::gui::UpDown*>("sp_Rows")->Value(), c.value);
    EXPECT_EQ(Boxes(), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    if (*c.box) {
        // The 0 put in after a refused entry is selected, so the next key typed replaces it.
        EXPECT_EQ(rows->selectedText(), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Expand, TypingTest, ::testing::ValuesIn(kTyping),
                         [](const ::testing::TestParamInfo<TypingCase>& p) {
                             return std::string(p.param.name);
                         });

struct GrowCase {
    const char* name;
    WorksheetType kind;
    // How many to add, not the size wanted: PughRowsAndColumns adds 3 and 1 to a 2 x 2 matrix and
    // ends at 5 x 3.
    long rows, columns;
    long n, m; // afterwards, from 2 x 2
};

void PrintTo(const GrowCase& c, std::ostream* os) {
    *os << c.name;
}

const GrowCase kGrows[] = {
    {"NothingToAdd", qelPugh, 0, 0, 2, 2},
    {"PughRowsAndColumns", qelPugh, 3, 1, 5, 3},
    {"QelRowsOnly", qelQELMatrix, 2, 0, 4, 2},
    {"QFDWhatsThenHows", qelTavrin3::qelQFD, 1, 2, 3, 4},
};

class GrowTest : public SelectionTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(GrowTest, OKAppendsRowsThenColumns) {
    const GrowCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(c.kind, 2, 2);
    qelTavrin3::frm_Expand d;
    d.setModel({c.rows, c.columns});
    // Switched off beforehand so that finding it on afterwards shows the handler turned it on.
    app.SetScreenUpdating(false);
    d.but_Apply_Click();
    EXPECT_EQ(Counts().n, c.n);
    EXPECT_EQ(Counts().m, c.m);
    EXPECT_TRUE(app.ScreenUpdating());
    // Going back to zero matters if Apply is pressed again: as the NothingToAdd case shows, zeros
    // leave the size alone, so the same rows are not appended twice.
    EXPECT_EQ(d.model(), (qelTavrin3::frm_Expand::Model{0, 0})) << "both numbers back to 0";
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(ws.ProtectionMode());
    if (c.kind != qelTavrin3::qelQFD) {
        EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    }
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Expand, GrowTest, ::testing::ValuesIn(kGrows),
                         [](const ::testing::TestParamInfo<GrowCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace seltest
