// The flow-down through Tavrin's Next Worksheet command: into a QFD worksheet,
// plain or from a user template, or into a selection matrix; and every way it
// refuses, which leaves every worksheet as it was.
#include "importance_fixture.h"
#include "qfd_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_NextImportance.h"

#include "importance_internal.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/numfmt.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <cmath>

namespace ahptest {
namespace {

using qelTavrin3::frm_NextImportance;
using FlowModel = frm_NextImportance::Model;

// Boxes() gives a message box as its caption, a colon and its text, so this string has to match
// the dialog's wording to the letter. It belongs to the QFD destinations; the selection matrix
// tests expect no box at all.
constexpr const char* kRemap = "Tavrin Warning: The Minimum and Maximum values for Scaled Importance must be "
                               "remapped to 1 and 5 before flowdown to a QFD worksheet.";

// Each test builds a judged source, opens the Next Worksheet dialog through Flow, changes the
// dialog's model, usually presses OK, and then reads the workbook. Tavrin works on one current
// worksheet, and a successful flow-down makes the new sheet current, so anything read through
// Tavrin about the source has to be read beforehand.
class FlowDownTest : public ImportanceTest {
protected:
    void SetUp() override {
        ImportanceTest::SetUp();
        // Install leaves callbacks in the service table that hold this object's address, so it is
        // kept as a member and not as a local of the set-up.
        templates = std::make_unique<UserTemplatesStandIn>(home->Path() / "templates");
        templates->Install(qelTavrin3::Services());
    }
    // The source: `items` named items with uneven judgements.
    qelxl::Worksheet& Source(long items = 5) {
        qelxl::Worksheet& ws = NewSheet(items);
        NameItems();
        // The leading 0 in "0 1/5" makes a spreadsheet read a fraction, where a bare 1/5 would be
        // taken for a date. JudgeAll uses the list row by row below the diagonal: with three
        // items, (2,1) is 5, (3,1) is 1/5 and (3,2) is 1/10, which puts item 2 on top and item 3
        // at the bottom.
        const char* judgements[] = {"5", "0 1/5", "0 1/10", "10", "1", "5", "0 1/5", "10", "1", "0 1/10"};
        std::vector<std::string> below;
        // There are n(n-1)/2 pairs, which is 3 for three items and 10 for five. The limit of 10
        // keeps k inside the array; with more than five items the remaining pairs stay as NewSheet
        // left them.
        for (long k = 0; k < items * (items - 1) / 2 && k < 10; ++k)
            below.push_back(judgements[k]);
        JudgeAll(below);
        return ws;
    }
    // Runs Next Worksheet; `act` sets the dialog up and presses OK (or not).
    // True when the dialog closed itself.
    bool Flow(const std::function<void(frm_NextImportance&)>& act) {
        bool closed = false;
        EXPECT_TRUE(OnModal<frm_NextImportance>([&] { tavrin->NextWorksheet(); },
                                                [&](frm_NextImportance& d) {
                                                    act(d);
                                                    // Read inside the callback, while the dialog still
                                                    // exists. A dialog that is still visible after OK
                                                    // has refused the input and stays open for another
                                                    // try.
                                                    closed = !d.isVisible();
                                                }));
        return closed;
    }
    static void Set(frm_NextImportance& d, const std::function<void(FlowModel&)>& change) {
        // Changing a copy of the whole model leaves the other fields as the dialog has them.
        // setModel may in turn propose a name or enable a field, so the tests call d.model() again
        // to see the outcome.
        FlowModel m = d.model();
        change(m);
        d.setModel(m);
    }
    // The names come in tab order, counted from 1, so comparing the list also shows a sheet that
    // was put in the wrong place.
    std::vector<std::string> SheetNames() {
        std::vector<std::string> names;
        for (long i = 1; i <= book->Worksheets().Count(); ++i)
            names.push_back(book->Worksheets().Item(i).GetName());
        return names;
    }
    qelxl::Worksheet& Named(const std::string& name) { return book->Worksheets().Item(name); }

    std::unique_ptr<UserTemplatesStandIn> templates;
};

TEST_F(FlowDownTest, SelectedRowsFlowIntoANewQFDWithTheirScaledImportance) {
    qelxl::Worksheet& source = Source(5);
    // Taken before the flow-down because Counts reads Tavrin's current worksheet, and the score
    // columns depend on its number of items: five here, but two in the new QFD.
    const Layout l = Counts();
    {
        // The user's own scaled range, which the flow-down must give back.
        source.Unprotect(qelTavrin3::WorksheetPassword());
        // Row 6 holds the top of the scaled range and row 7 the bottom. The values 9 and 3 differ
        // from the 5 and 1 of the remap, so a range that is not given back shows up in the checks
        // at the end.
        source.Cells(6, l.ScaledImportanceColumn()).SetValue(9.0);
        source.Cells(7, l.ScaledImportanceColumn()).SetValue(3.0);
        // Item k sits in row 8 + k, so both notes belong to item 2: this one to its text, the next
        // one to its row total.
        source.Cells(10, 4).AddComment("why item 2");
        source.Cells(10, l.RowTotalColumn()).AddComment("not this one");
        source.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    }
    // Two separate areas, in rows 10 and 12, pick items 2 and 4. The second one lies in columns 6
    // and 7, so the row alone decides, whichever column is selected.
    user->Select(qelxl::Range(source, {{10, 4, 10, 4}, {12, 6, 12, 7}}));
    std::string loaded;
    const bool closed = Flow([&](frm_NextImportance& d) {
        // Read before anything is changed, so it shows the filter the dialog starts with, which
        // takes all five items in spite of the selection.
        loaded = d.model().status;
        Set(d, [](FlowModel& m) {
            m.selectedRows = true;
            m.decPlaces = 3;
            m.copyComments = true;
            m.name = "QFD";
        });
        EXPECT_EQ(d.model().status, "Number of Items Selected: 2");
        EXPECT_EQ(d.property("HelpContextID").toInt(), 86);
        // The box opens inside but_Create_Click and holds it up until it is answered, so the
        // answer has to be queued before the click.
        boxes->Answer(qel::vbOK);
        d.but_Create_Click();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(loaded, "Number of Items Selected: 5");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kRemap}));
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbOKCancel | qel::vbInformation);

    // Right after the source, which the template copy put before "Start".
    ASSERT_EQ(SheetNames(), (std::vector<std::string>{"AHP", "QFD", "Start"}));
    qelxl::Worksheet& qfd = Named("QFD");
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &qfd);
    EXPECT_EQ(qelTavrin3::m_Interface::GetNumberofRows(), 2);
    EXPECT_EQ(qelTavrin3::m_Interface::GetDecPlaces(), 3);
    EXPECT_EQ(qfd.Cells(9, 4).Value(), qel::Variant("Item 2"));
    EXPECT_EQ(qfd.Cells(10, 4).Value(), qel::Variant("Item 4"));
    // The scaled importance on 1 to 5, from the shares the source shows.
    double lo = 1e9, hi = -1e9;
    // The limits are taken over all five items although only two flow down, because the scale
    // belongs to the whole source and not to the selection.
    for (long i = 1; i <= 5; ++i) {
        lo = std::min(lo, qel::CDbl(source.Cells(8 + i, l.RelativeImportanceColumn()).Value()));
        hi = std::max(hi, qel::CDbl(source.Cells(8 + i, l.RelativeImportanceColumn()).Value()));
    }
    for (const auto& [row, item] : {std::pair{9L, 2L}, std::pair{10L, 4L}}) {
        const double share = qel::CDbl(source.Cells(8 + item, l.RelativeImportanceColumn()).Value());
        // The lowest share becomes 1 and the highest 5. For example, a share of 0.20 between
        // limits of 0.10 and 0.50 gives 1 + 0.10 * 4 / 0.40 = 2.
        const double scaled = 1 + (share - lo) * 4 / (hi - lo);
        // As the source shows it (two places), then with the QFD's three.
        EXPECT_EQ(qfd.Cells(row, 9).Value(), qel::Variant(std::round(scaled * 100) / 100)) << item;
        // The value keeps the source's two places and only its display has three: 2.346 goes over
        // as 2.35 and shows as 2.350.
        EXPECT_EQ(qfd.Cells(row, 9).Text(), qelxl::FormatText(std::round(scaled * 100) / 100, "0.000"))
            << item;
        EXPECT_EQ(qfd.Cells(row, 9).NumberFormat(), "0.000");
        EXPECT_EQ(qfd.Objects().Validation.At(row, 9)->Type, qelxl::xlValidateDecimal);
    }
    // Only the item texts' notes travel.
    ASSERT_NE(qfd.Cells(9, 4).Comment(), nullptr);
    EXPECT_EQ(qfd.Cells(9, 4).NoteText(), "why item 2");
    EXPECT_EQ(qfd.Objects().Comments.Count(), 1);
    for (const char* box : {"TB_Title", "TB_Project", "TB_Name"})
        EXPECT_EQ(qfd.Shapes().TextBoxes(box).TextFrame.Text, source.Shapes().TextBoxes(box).TextFrame.Text)
            << box;
    // The source as it was.
    EXPECT_EQ(source.Cells(6, l.ScaledImportanceColumn()).Value(), qel::Variant(9.0));
    EXPECT_EQ(source.Cells(7, l.ScaledImportanceColumn()).Value(), qel::Variant(3.0));
    // With the limits back at 3 and 9 a scaled value cannot lie below 3, whereas one still
    // calculated on 1 to 5 could.
    EXPECT_GE(qel::CDbl(source.Cells(9, l.ScaledImportanceColumn()).Value()), 3.0);
    EXPECT_TRUE(source.ProtectionMode());
    EXPECT_TRUE(qfd.ProtectionMode());
}

// A source whose file lacked its drawing has no title block: the new
// worksheet is made all the same and keeps its own.
TEST_F(FlowDownTest, ASourceThatLostItsShapesStillFlowsDown) {
    qelxl::Worksheet& source = Source(3);
    // The collection closes up after a deletion, so item 1 is the next shape each time; an index
    // counting upwards would skip every other one.
    while (source.Shapes().Count() > 0)
        source.Shapes().Item(1).Delete();
    Flow([&](frm_NextImportance& d) { d.but_Create_Click(); });
    EXPECT_EQ(Boxes(), std::vector<std::string>{kRemap});
    // No name was set in the dialog, so the sheet takes the one proposed from the source's own
    // name.
    qelxl::Worksheet& qfd = Named("AHP (1)");
    EXPECT_EQ(qfd.Cells(9, 4).Value(), qel::Variant("Item 1"));
    for (const char* box : {"TB_Title", "TB_Project", "TB_Name"})
        EXPECT_NO_THROW(qfd.Shapes().TextBoxes(box)) << box;
}

TEST_F(FlowDownTest, NoDecimalPlacesGiveWholeNumbersAndInCellLists) {
    Source(3);
    Flow([&](frm_NextImportance& d) {
        Set(d, [](FlowModel& m) { m.decPlaces = 0; });
        d.but_Create_Click();
    });
    qelxl::Worksheet& qfd = Named("AHP (1)");
    for (long row = 9; row <= 11; ++row) {
        const double v = qel::CDbl(qfd.Cells(row, 9).Value());
        EXPECT_EQ(v, std::round(v)) << row;
        // With no decimal places the entries can be offered as a list of whole numbers; the three
        // places of the earlier test give a decimal rule instead.
        EXPECT_EQ(qfd.Objects().Validation.At(row, 9)->Type, qelxl::xlValidateList) << row;
    }
    // Item 2 is judged 5 against item 1, and item 3 is judged 1/10 against item 2, so item 2 has
    // the largest share and lands on the upper limit of the remap.
    EXPECT_EQ(qfd.Cells(10, 9).Value(), qel::Variant(5.0)); // the most important item
}

// scoreSource counts columns to the right from the row total: 0 is the row total, 1 the relative
// and 2 the scaled importance. kind is the worksheet type expected of the new sheet, and column is
// where that sheet keeps its importance.
struct SelectionCase {
    const char* name;
    const char* destination;
    int scoreSource;
    long kind, column;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in messages;
// without it the struct would appear as raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectionFlow : public FlowDownTest, public ::testing::WithParamInterface<SelectionCase> {};

// A selection matrix gets the score as the source displays it and not the full value behind it.
// The note on item 1 is there to show that it stays behind, since this test never turns
// copyComments on.
TEST_P(SelectionFlow, CarriesTheChosenScoreAsShown) {
    const SelectionCase& c = GetParam();
    qelxl::Worksheet& source = Source(3);
    source.Unprotect(qelTavrin3::WorksheetPassword());
    source.Cells(9, 4).AddComment("kept home");
    source.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    const Layout l = Counts();
    Flow([&](frm_NextImportance& d) {
        Set(d, [&](FlowModel& m) {
            m.destination = c.destination;
            m.scoreSource = c.scoreSource;
        });
        // Choosing a destination alone is enough to propose its name, which is free in this
        // workbook, and to hide the decimal places.
        EXPECT_EQ(d.model().name, c.destination);
        EXPECT_FALSE(d.model().decPlacesShown);
        d.but_Create_Click();
    });
    // No remap is needed for a selection matrix, so the source's own scaled range is used and
    // nothing is asked.
    EXPECT_TRUE(boxes->Shown().empty());
    qelxl::Worksheet& to = Named(c.destination);
    EXPECT_EQ(qelTavrin3::m_Interface::GetWorksheetTypeWS(&to), c.kind);
    EXPECT_EQ(qelTavrin3::m_Interface::GetNumberofRows(), 3);
    for (long i = 1; i <= 3; ++i) {
        EXPECT_EQ(to.Cells(8 + i, 4).Value(), qel::Variant("Item " + std::to_string(i)));
        // The shown text, as the spreadsheet reads it when written.
        const std::string shown = source.Cells(8 + i, l.RowTotalColumn() + c.scoreSource).Text();
        // stod stops at the percent sign, so a shown "45%" is read as 45 and divided by 100 to
        // give 0.45, the value a spreadsheet stores for that entry. Text without the sign is
        // compared as it stands.
        EXPECT_EQ(qel::CDbl(to.Cells(8 + i, c.column).Value()),
                  shown.back() == '%' ? std::stod(shown) / 100 : std::stod(shown))
            << shown;
    }
    EXPECT_EQ(to.Objects().Comments.Count(), 0);
    EXPECT_TRUE(to.ProtectionMode());
}

// The importance column is 8 for Pugh and 9 for the other two, the same places that
// SelectionTemplate in the fixture fills.
INSTANTIATE_TEST_SUITE_P(Destinations, SelectionFlow,
                         ::testing::Values(SelectionCase{"PughRowTotal", "Pugh", 0, 1, 8},
                                           SelectionCase{"PughScaled", "Pugh", 2, 1, 8},
                                           SelectionCase{"TOPSISRelative", "TOPSIS", 1, 2, 9},
                                           SelectionCase{"QELScaled", "QEL", 2, 3, 9},
                                           SelectionCase{"QELRowTotal", "QEL", 0, 3, 9}),
                         [](const ::testing::TestParamInfo<SelectionCase>& p) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique within the suite, so a new case needs a
                             // name of that form.
                             return std::string(p.param.name);
                         });

TEST_F(FlowDownTest, OneItemAddsNoRows) {
    qelxl::Worksheet& source = Source(3);
    // Row 11 is item 3; column H plays no part in the choice. The matrix template already has one
    // item row, so a single item fills it and row 10 has to stay empty.
    user->Select(source.Range("H11"));
    Flow([&](frm_NextImportance& d) {
        Set(d, [](FlowModel& m) {
            m.selectedRows = true;
            m.destination = "TOPSIS";
        });
        d.but_Create_Click();
    });
    qelxl::Worksheet& to = Named("TOPSIS");
    EXPECT_EQ(qelTavrin3::m_Interface::GetNumberofRows(), 1);
    EXPECT_EQ(to.Cells(9, 4).Value(), qel::Variant("Item 3"));
    EXPECT_EQ(to.Cells(10, 4).Value(), qel::Variant());
}

// setup may be left empty and is then skipped, but change is called for every case and must be
// set. answers are used up in the order in which the boxes appear, boxes lists every message
// expected, and closes tells whether the dialog is gone after OK.
struct RefusalCase {
    const char* name;
    std::function<void(FlowDownTest&)> setup;
    std::function<void(FlowModel&)> change;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    bool closes;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusals : public FlowDownTest, public ::testing::WithParamInterface<RefusalCase> {
public:
    using FlowDownTest::Named;
};

TEST_P(Refusals, LeaveEveryWorksheetAsItWas) {
    const RefusalCase& c = GetParam();
    qelxl::Worksheet& source = Source(3);
    tavrin->CreateWorksheet(qelTavrin3::qelPugh, "QFD", false, false, "", "", "", 0,
                            0); // a sheet to overwrite
    // Creating the second sheet made it Tavrin's current one. The source has to be made current
    // again here, before Counts is used for its columns and before the dialog is opened on it.
    tavrin->SetExcelWorksheet(&source);
    user->ActivateSheet(source);
    // A scaled range of the user's own, which a QFD flow-down remaps for a while.
    source.Unprotect(qelTavrin3::WorksheetPassword());
    source.Cells(6, Counts().ScaledImportanceColumn()).SetValue(9.0);
    source.Cells(7, Counts().ScaledImportanceColumn()).SetValue(3.0);
    source.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    // Runs once both sheets are complete, so a hook or a selection set by the case acts on the
    // flow-down and not on the preparation.
    if (c.setup) c.setup(*this);
    const std::vector<std::string> names = SheetNames();
    // With three items the last score column is n + 12 = 15, so a square of 20 takes in the whole
    // table with some margin around it.
    const qfdtest::Snapshot before = qfdtest::Take(source, 20, 20);
    const qfdtest::Snapshot existing = qfdtest::Take(Named("QFD"), 12, 12);
    const bool closed = Flow([&](frm_NextImportance& d) {
        Set(d, c.change);
        for (int answer : c.answers)
            boxes->Answer(answer);
        d.but_Create_Click();
    });
    EXPECT_EQ(closed, c.closes);
    std::vector<std::string> shown = Boxes();
    EXPECT_EQ(shown, c.boxes);
    // An unchanged list means that a new sheet begun before the failure is gone again, and that no
    // sheet was renamed or moved.
    EXPECT_EQ(SheetNames(), names);
    std::vector<std::string> changes = qfdtest::Differences(before, qfdtest::Take(source, 20, 20));
    EXPECT_TRUE(changes.empty()) << ::testing::PrintToString(changes);
    EXPECT_TRUE(qfdtest::Differences(existing, qfdtest::Take(Named("QFD"), 12, 12)).empty());
    // A flow-down that fails midway also has to hand Tavrin back its source, or the next command
    // would work on another sheet.
    EXPECT_EQ(qelTavrin3::State().ExcelWorksheet, &source);
    EXPECT_TRUE(source.ProtectionMode());
    EXPECT_TRUE(Named("QFD").ProtectionMode());
}

// The cases follow the order of the checks: items and name first, then the remap question, then
// the overwrite question, then the build. The boxes listed therefore also prove how far a case
// got. The taken name is typed as "qfd" against a sheet called "QFD", so names are compared
// without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"NoItemSelected",
                    [](FlowDownTest& test) { test.Select("D20"); },
                    [](FlowModel& m) {
                        // The selection is in row 20 while the three items end in row 11, so the
                        // filter leaves nothing to flow down.
                        m.selectedRows = true;
                        m.name = "Next";
                    },
                    {},
                    {"Tavrin Warning: No Items pass the selected filter.  Cannot flow down Items."},
                    false},
        RefusalCase{"NameWithASlash",
                    {},
                    [](FlowModel& m) { m.name = "Q/FD"; },
                    {},
                    {"Excel Worksheet Name Error: Worksheet name must not contain '/'"},
                    false},
        RefusalCase{"TakenNameWithoutOverwrite",
                    {},
                    [](FlowModel& m) { m.name = "qfd"; },
                    {},
                    {"Tavrin Warning: The worksheet qfd already exists.  Check Overwrite to replace it."},
                    false},
        RefusalCase{
            "SourceNameWithOverwrite",
            {},
            [](FlowModel& m) {
                m.name = "AHP";
                m.overwrite = true;
            },
            {},
            {"Tavrin Warning: The worksheet AHP is the worksheet flowing down and cannot be overwritten."},
            false},
        RefusalCase{
            "TickLeftInADisabledOverwrite",
            {},
            [](FlowModel& m) {
                // No sheet has this name, so a tick in Overwrite has nothing to replace; the
                // dialog asks for it to be cleared and does not simply create the sheet.
                m.name = "Fresh";
                m.overwrite = true;
            },
            {},
            {"Tavrin Warning: No worksheet named Fresh exists to overwrite.  Clear Overwrite to create it."},
            false},
        RefusalCase{
            "CancelToTheRemap", {}, [](FlowModel& m) { m.name = "Next"; }, {qel::vbCancel}, {kRemap}, false},
        RefusalCase{"NoToTheOverwrite",
                    {},
                    [](FlowModel& m) {
                        // OK accepts the remap and No declines the overwrite. Unlike Cancel at the
                        // remap, this closes the dialog, and the source's range of 3 to 9 must
                        // still be in place.
                        m.name = "QFD";
                        m.overwrite = true;
                    },
                    {qel::vbOK, qel::vbNo},
                    {kRemap, "Tavrin Warning: The worksheet QFD will be overwritten. Continue?"},
                    true},
        RefusalCase{"AFailureAfterTheRemap",
                    [](FlowDownTest&) {
                        // The hook is called with the name of each step and raises an error only
                        // at "flow", when the remap has been accepted. The source's limits must
                        // come back even so. TearDown removes the hook.
                        qelTavrin3::m_Importance::detail::SetFaultHook([](std::string_view step) {
                            if (step == "flow") qel::RaiseRuntime(qel::vb::ApplicationDefined);
                        });
                    },
                    [](FlowModel& m) { m.name = "Next"; },
                    {qel::vbOK},
                    {kRemap, "Exception: Application-defined or object-defined error"},
                    true},
        // The sheet to be overwritten goes only once its successor is built.
        RefusalCase{"AFailureAfterYesToTheOverwrite",
                    [](FlowDownTest&) {
                        qelTavrin3::m_Importance::detail::SetFaultHook([](std::string_view step) {
                            if (step == "flow") qel::RaiseRuntime(qel::vb::ApplicationDefined);
                        });
                    },
                    [](FlowModel& m) {
                        m.name = "QFD";
                        m.overwrite = true;
                    },
                    {qel::vbOK, qel::vbYes},
                    {kRemap, "Tavrin Warning: The worksheet QFD will be overwritten. Continue?",
                     "Exception: Application-defined or object-defined error"},
                    true}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

TEST_F(FlowDownTest, AFailureIsReportedUnderTheBuild) {
    Source(3);
    qelTavrin3::m_Importance::detail::SetFaultHook([](std::string_view step) {
        if (step == "flow") qel::RaiseRuntime(qel::vb::ApplicationDefined);
    });
    Flow([&](frm_NextImportance& d) { d.but_Create_Click(); });
    // The error is raised deep in the build, yet the report has to carry the name of the dialog's
    // own procedure.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_NextImportance.CreateNextQFD");
}

TEST_F(FlowDownTest, LoadsOnQFDWithTheSourcesPlacesAndAProposedName) {
    Source(3);
    FlowModel loaded;
    Flow([&](frm_NextImportance& d) { loaded = d.model(); });
    EXPECT_EQ(loaded.destinations, (std::vector<std::string>{"QFD", "Pugh", "TOPSIS", "QEL"}));
    EXPECT_EQ(loaded.destination, "QFD");
    EXPECT_EQ(loaded.name, "AHP (1)");
    EXPECT_FALSE(loaded.overwriteEnabled);
    // A QFD takes the scaled importance, source 2, so the choice is shown but cannot be changed at
    // first.
    EXPECT_EQ(loaded.scoreSource, 2);
    EXPECT_FALSE(loaded.scoreSourceEnabled);
    EXPECT_TRUE(loaded.decPlacesShown);
    EXPECT_EQ(loaded.decPlaces, 2);
    EXPECT_FALSE(loaded.selectedRows);
    EXPECT_EQ(loaded.status, "Number of Items Selected: 3");
}

TEST_F(FlowDownTest, DestinationsProposeNamesAndOverwriteFollowsTheTypedName) {
    Source(3);
    tavrin->CreateWorksheet(qelTavrin3::qelPugh, "Pugh", false, false, "", "", "", 0, 0);
    tavrin->SetExcelWorksheet(&Named("AHP"));
    user->ActivateSheet(Named("AHP"));
    Flow([&](frm_NextImportance& d) {
        Set(d, [](FlowModel& m) { m.destination = "Pugh"; });
        FlowModel m = d.model();
        // A sheet called "Pugh" exists already, so the proposal gets a number. Typing "pugh" then
        // meets that sheet in spite of the small letter and enables Overwrite, while "QFD" is free
        // and disables it again.
        EXPECT_EQ(m.name, "Pugh (1)");
        EXPECT_TRUE(m.scoreSourceEnabled);
        EXPECT_FALSE(m.decPlacesShown);
        Set(d, [](FlowModel& x) { x.name = "pugh"; });
        EXPECT_TRUE(d.model().overwriteEnabled);
        Set(d, [](FlowModel& x) { x.destination = "QFD"; });
        EXPECT_EQ(d.model().name, "QFD");
        EXPECT_FALSE(d.model().overwriteEnabled);
        EXPECT_FALSE(d.model().scoreSourceEnabled);
        EXPECT_EQ(d.model().scoreSource, 2);
        // A click on a filter enables the source list again; a QFD still takes the scaled importance.
        Set(d, [](FlowModel& x) { x.selectedRows = false; });
        EXPECT_TRUE(d.model().scoreSourceEnabled);
    });
}

TEST_F(FlowDownTest, ProposedNamesAreCutToThirtyCharacters) {
    NewSheet(2, qelTavrin3::qelAHP, "Ranking of the customer needs"); // 29 characters
    FlowModel loaded;
    Flow([&](frm_NextImportance& d) { loaded = d.model(); });
    // The 29 characters and the four of " (1)" make 33, so the cut falls inside the added number.
    EXPECT_EQ(loaded.name, std::string("Ranking of the customer needs (1)").substr(0, 30));
}

TEST_F(FlowDownTest, OnlyAvailableQFDTemplatesAreListedUnderTheirPositions) {
    // Type 5 marks the templates offered as QFDs. The keys count positions in the whole catalogue,
    // including entries that are not listed, so "Second QFD" is Template_4 although it is only the
    // second one shown. FormatUserQFD looks the entry up by that same number.
    templates->WriteCatalogue({{"Pugh layout", 1, true, "a.xml"},
                               {"My QFD", 5, true, "b.xml"},
                               {"Retired", 5, false, "c.xml"},
                               {"Second QFD", 5, true, "d.xml"}});
    Source(3);
    Flow([&](frm_NextImportance& d) {
        EXPECT_EQ(d.model().destinations,
                  (std::vector<std::string>{"QFD", "My QFD", "Second QFD", "Pugh", "TOPSIS", "QEL"}));
        EXPECT_EQ(d.DestinationKey("My QFD"), "Template_2");
        EXPECT_EQ(d.DestinationKey("Second QFD"), "Template_4");
        EXPECT_EQ(d.DestinationImage("Second QFD"), 3);
        EXPECT_EQ(d.DestinationImage("TOPSIS"), 2);
    });
    // A catalogue that is gone lists what was loaded before, without a word.
    templates->RemoveCatalogue();
    Flow([&](frm_NextImportance& d) { EXPECT_EQ(d.model().destinations.size(), 6u); });
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FlowDownTest, ATemplateIsAppliedBeforeTheRowsAndAgainAfter) {
    templates->WriteCatalogue({{"My QFD", 5, true, "b.xml"}});
    Source(3);
    Flow([&](frm_NextImportance& d) {
        Set(d, [](FlowModel& m) { m.destination = "My QFD"; });
        EXPECT_EQ(d.model().name, "QFD");
        EXPECT_FALSE(d.model().scoreSourceEnabled);
        d.but_Create_Click();
    });
    // Each record holds the key and the number of rows at that moment: 1 while the sheet has only
    // the template's row, and 3 once the items are in.
    EXPECT_EQ(templates->applied,
              (std::vector<UserTemplatesStandIn::Applied>{{"Template_1", 1}, {"Template_1", 3}}));
    qelxl::Worksheet& qfd = Named("QFD");
    EXPECT_EQ(qfd.Cells(8, 9).Value(), qel::Variant("My QFD"));
    EXPECT_EQ(qfd.Cells(11, 4).Value(), qel::Variant("Item 3"));
    EXPECT_TRUE(qfd.ProtectionMode());
}

TEST_F(FlowDownTest, AnUnreadableTemplateGivesItsMessageAndAPlainQFD) {
    // The last field keeps WriteCatalogue from creating the file, so the template is listed but
    // cannot be opened. It is tried before the rows and again after them, which is why the message
    // comes twice.
    templates->WriteCatalogue({{"Broken", 5, true, "gone.xml", false}});
    Source(3);
    Flow([&](frm_NextImportance& d) {
        Set(d, [](FlowModel& m) { m.destination = "Broken"; });
        d.but_Create_Click();
    });
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kRemap, "Tavrin Warning: Error loading user QFD Template.",
                                                 "Tavrin Warning: Error loading user QFD Template."}));
    qelxl::Worksheet& qfd = Named("QFD");
    EXPECT_EQ(qelTavrin3::m_Interface::GetWorksheetTypeWS(&qfd), qelTavrin3::qelQFD);
    EXPECT_EQ(qfd.Cells(11, 4).Value(), qel::Variant("Item 3"));
    EXPECT_TRUE(templates->applied.empty());
}

} // namespace
} // namespace ahptest
