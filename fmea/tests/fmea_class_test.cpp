// The public class: the commands that need an FMEA worksheet, the import's
// question, the error reports and the objects' life.
#include "fmea_fixture.h"

#include "qelFMEA/Dialogs.h"

#include "internal.h"

#include "common/MExceptionHandler.h"
#include "common/WorksheetSettings.h"

#include "qel/sheet/rangeformat.h"

#include <functional>
#include <ostream>

namespace fmeatest {
namespace {

using qelFMEA::FMEA;

// Notes every dialog the commands open.
struct RecordingDialogs {
    std::vector<std::string> opened;
    // Replaces the openers in the library's global table with closures that hold this object's
    // address. The recorder must therefore stay where it is and outlive every command run in the
    // test; the fixture's TearDown empties the table afterwards.
    RecordingDialogs() {
        auto note = [this](const char* name) { return [this, name] { opened.push_back(name); }; };
        qelFMEA::DialogOpeners& d = qelFMEA::Dialogs();
        d.frm_Calendar = note("frm_Calendar");
        d.frm_Import = note("frm_Import");
        d.frm_Options2 = note("frm_Options2");
        d.frm_Definitions = note("frm_Definitions");
        d.frm_Sort = note("frm_Sort");
    }
};

struct GatedCommand {
    const char* name;
    void (FMEA::*run)();
};

// Calendar is left out on purpose: it opens without an FMEA worksheet, as CalendarNeedsNoFMEASheet
// checks. A new command that needs such a sheet belongs in this list and then gets all three gate
// cases.
const GatedCommand kGated[] = {
    {"InsertRow", &FMEA::InsertRow},
    {"DeleteRow", &FMEA::DeleteRow},
    {"AddRPNColor", &FMEA::AddRPNColor},
    {"RemoveRPNColor", &FMEA::RemoveRPNColor},
    {"GroupFMEA", &FMEA::GroupFMEA},
    {"UnGroupFMEA", &FMEA::UnGroupFMEA},
    {"Options", &FMEA::Options},
    {"Definitions", &FMEA::Definitions},
    {"Sort", &FMEA::Sort},
    {"Import", &FMEA::Import},
};

// GateName uses these values as indexes into its array of suffixes, so both must keep the same
// order.
enum class Handed { QFDSheet, NoTypeName, NothingHandedOver };

struct GateCase {
    GatedCommand command;
    Handed handed;
};

// The test framework needs unique names made of letters, digits and underscores; command and
// situation joined give, for example, "InsertRowOnAQFDSheet".
std::string GateName(const ::testing::TestParamInfo<GateCase>& info) {
    const char* handed[] = {"OnAQFDSheet", "OnASheetWithoutItsType", "BeforeAnySheetWasHandedOver"};
    return std::string(info.param.command.name) + handed[static_cast<int>(info.param.handed)];
}

// Crosses each command with each situation: ten commands times three gives thirty cases.
std::vector<GateCase> GateCases() {
    std::vector<GateCase> out;
    for (const GatedCommand& c : kGated)
        for (Handed h : {Handed::QFDSheet, Handed::NoTypeName, Handed::NothingHandedOver})
            out.push_back({c, h});
    return out;
}

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.command.name << " " << static_cast<int>(c.handed);
}

class Gate : public FmeaTest, public ::testing::WithParamInterface<GateCase> {};

// The sheet is a full FMEA worksheet but for its kind, so that a command that
// slipped through would visibly change it.
TEST_P(Gate, NothingHappensAndNothingIsShown) {
    const GateCase& c = GetParam();
    // Each piece of this setup is bait for some command: A, A, B would merge C12:C13 if grouped,
    // the selected row 13 would be deleted or get a new neighbour, and the red fill in N12 would
    // give way to a colouring command.
    qelxl::Worksheet& ws = NewFMEA(3);
    TypeItems(12, {"A", "A", "B"});
    SelectRows(13, 13);
    ws.Cells(12, col::RPN1).Interior().SetColor(255);
    if (c.handed == Handed::QFDSheet) qelcommon::m_Interface::AddSetting(ws, "qelWorksheetType", "=5");
    // Runs after the sheet is fully built, because building it relies on its type being 20.
    if (c.handed == Handed::NoTypeName) ws.Names().Item("qelWorksheetType").Delete();
    // Old object first, then the state, then a new object that gets the application but no
    // worksheet. The recording handler has to be set up again for the new object, or the check for
    // empty reports would prove nothing.
    if (c.handed == Handed::NothingHandedOver) {
        fmea.reset();
        qelFMEA::State() = {};
        fmea = std::make_unique<FMEA>();
        qelFMEA::Reporter().SetupErrorHandling(handler, qelFMEA::Identity());
        fmea->SetExcelInstance(&app, 0);
    }
    RecordingDialogs dialogs;
    // With a Yes waiting, a command that wrongly asked for confirmation would go ahead and change
    // the sheet instead of stopping at the question.
    boxes->Answer(qel::vbYes);
    // Counted after the situation is arranged, since one of them deletes a name itself. Settings
    // are kept as sheet names, so a changed count means a command stored or removed one.
    const size_t names = static_cast<size_t>(ws.Names().Count());

    (fmea.get()->*c.command.run)();

    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(qelFMEA::m_Interface::GetNumberofRows(ws), 3);
    // Row 15 lies just below the three FMEA rows and must stay empty.
    EXPECT_EQ(Column(ws, 12, 15, col::Item), (std::vector<std::string>{"A", "A", "B", ""}));
    EXPECT_TRUE(Merged(ws).empty());
    EXPECT_EQ(FillOf(ws, 12, col::RPN1), 255);
    EXPECT_EQ(static_cast<size_t>(ws.Names().Count()), names);
}

INSTANTIATE_TEST_SUITE_P(Commands, Gate, ::testing::ValuesIn(GateCases()), GateName);

TEST_F(FmeaTest, DialogCommandsOpenTheirDialogOnAnFMEASheet) {
    NewFMEA();
    RecordingDialogs dialogs;
    fmea->Calendar();
    fmea->Options();
    fmea->Definitions();
    fmea->Sort();
    EXPECT_EQ(dialogs.opened,
              (std::vector<std::string>{"frm_Calendar", "frm_Options2", "frm_Definitions", "frm_Sort"}));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FmeaTest, CalendarNeedsNoFMEASheet) {
    RecordingDialogs dialogs;
    fmea->Calendar();
    EXPECT_EQ(dialogs.opened, std::vector<std::string>{"frm_Calendar"});
}

// A workbook with sheets of the given kinds (0: no kind).
qelxl::Workbook& BookOf(qelxl::Application& app, std::initializer_list<long> kinds) {
    // The application is set to one sheet per new workbook, so the result holds one sheet without
    // a kind besides those asked for. The workbook belongs to the application, which keeps the
    // returned reference valid.
    qelxl::Workbook& wb = app.Workbooks().Add();
    for (long kind : kinds) {
        qelxl::Worksheet& ws = wb.Worksheets().Add();
        if (kind) qelcommon::m_Interface::AddSetting(ws, "qelWorksheetType", "=" + std::to_string(kind));
    }
    return wb;
}

TEST_F(FmeaTest, ImportWithoutASourceSaysSoAndWithOneOpensTheDialog) {
    qelxl::Worksheet& ws = NewFMEA();
    BookOf(app, {20, 7, 0}); // FMEA, TRIZ and a plain sheet: no source
    RecordingDialogs dialogs;
    fmea->SetExcelWorksheet(&ws);
    fmea->Import();
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "Tavrin Warning");
    EXPECT_EQ(boxes->Last().request.prompt,
              "Could not find any QEL Tavrin worksheets in any open workbooks.");
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbInformation | qel::vbOKOnly);

    BookOf(app, {7, 5}); // a QFD sheet in another workbook
    fmea->SetExcelWorksheet(&ws);
    fmea->Import();
    EXPECT_EQ(dialogs.opened, std::vector<std::string>{"frm_Import"});
    // Still the one box from the first import: finding a source must open the dialog without
    // another message.
    EXPECT_EQ(boxes->Count(), 1u);
}

TEST_F(FmeaTest, ImportSourcesAreTheMethodKindsButFMEAAndTRIZ) {
    struct Case {
        long kind;
        bool source;
    } cases[] = {{1, true}, {2, true},  {3, true},   {4, true},  {5, true},   {6, true},    {7, false},
                 {8, true}, {9, false}, {10, false}, {11, true}, {20, false}, {9999, false}};
    for (const Case& c : cases) {
        qelxl::Workbook& wb = BookOf(app, {c.kind});
        // A sheet added without a position goes before the active one, so item 1 is the sheet with
        // the kind and the workbook's own blank sheet follows it. That blank sheet must not be
        // counted, hence 1 or 0 below.
        qelxl::Worksheet& ws = wb.Worksheets().Item(1L);
        EXPECT_EQ(qelFMEA::m_Interface::IsTavrinWorksheet(&ws), c.source) << c.kind;
        EXPECT_EQ(qelFMEA::m_Interface::GetTavrinWorksheetCount(wb), c.source ? 1 : 0) << c.kind;
    }
    EXPECT_FALSE(qelFMEA::m_Interface::IsTavrinWorksheet(nullptr));
}

TEST_F(FmeaTest, FocusGoesToTheSpreadsheetWindowThroughTheDialogsTable) {
    // Three states of the table entry are tried in turn: empty, recording, and raising an error.
    // Only the middle one adds to this list, so exactly one handle, 42, is expected at the end.
    std::vector<qel::WindowHandle> focused;
    qelFMEA::m_Interface::SetFocustoExcel(); // no entry: nothing, no report
    qelFMEA::Dialogs().FocusWindow = [&](qel::WindowHandle h) { focused.push_back(h); };
    fmea->SetExcelInstance(&app, 42);
    qelFMEA::m_Interface::SetFocustoExcel();
    qelFMEA::Dialogs().FocusWindow = [](qel::WindowHandle) {
        qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    };
    qelFMEA::m_Interface::SetFocustoExcel(); // a failure is ignored
    EXPECT_EQ(focused, std::vector<qel::WindowHandle>{42});
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FmeaTest, SplashAboutAndVersion) {
    fmea->Splash();
    fmea->About();
    // This is the class's own version and differs from the 3.10.395 that the fixture gives the
    // add-in workbook.
    EXPECT_EQ(fmea->Version(), "3.10.59");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FmeaTest, AMissingLayoutNameIsReportedOnceAndTheSheetIsLeftAsItWas) {
    qelxl::Worksheet& ws = NewFMEA(2);
    qelFMEA::m_Interface::SetAutoColor(ws, true);
    // Removing one of the names that locate the columns makes both commands fail while they look
    // up the layout.
    ws.Names().Item("qelFMEA_RRLCOL2").Delete();
    // A Yes is ready for any question, yet the exact list of boxes below holds only the two
    // errors, so the failure has to come before anything is asked.
    boxes->Answer(qel::vbYes);
    SelectRows(13, 13);
    fmea->InsertRow();
    fmea->DeleteRow();
    // Each command reports it under its own name.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"qelFMEA.m_Interface.InsertWhat",
                                                   "qelFMEA.m_Interface.DeleteFMEARow"}));
    ASSERT_TRUE(handler->Held());
    EXPECT_EQ(handler->Held()->Number(), 1004);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Exception: Application-defined or object-defined error",
                                                 "Exception: Application-defined or object-defined error"}));
    EXPECT_EQ(Rows(), 2);
    // Screen updating, calculation mode and automatic colouring must be back at their earlier
    // values even though both commands were cut short by an error.
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(qelFMEA::m_Interface::GetAutoColor(ws));
}

TEST_F(FmeaTest, ADivisionByZeroInsideACommandArrivesAsError10000) {
    NewFMEA(2);
    // The hook is called with the name of each step and raises the error only at "InsertRows",
    // from within the running command. It is global and stays set until TearDown clears it.
    qelFMEA::detail::SetFaultHook([](std::string_view step) {
        if (step == "InsertRows") qelcommon::MExceptionHandler::IntegerDivide(1, 0);
    });
    SelectRows(13, 13);
    fmea->InsertRow();
    ASSERT_EQ(Reports(), std::vector<std::string>{"qelFMEA.m_Interface.InsertWhat"});
    ASSERT_TRUE(handler->Held());
    // The division helper raises its own number, source and text, and all three must reach the
    // handler unchanged.
    EXPECT_EQ(handler->Held()->Number(), 10000);
    EXPECT_EQ(handler->Held()->Source(), "ExceptionHandler");
    EXPECT_EQ(handler->Held()->Description(), "Long Divide By Zero");
    EXPECT_EQ(Rows(), 2);
}

TEST_F(FmeaTest, ReleasingOneObjectLeavesTheOtherWorkingAndTheLastTakesTheFilter) {
    qelxl::Worksheet& ws = NewFMEA();
    auto second = std::make_unique<FMEA>();
    qelFMEA::Reporter().SetupErrorHandling(handler, qelFMEA::Identity());
    EXPECT_EQ(FMEA::LiveObjects(), 2);
    // The fixture's own object goes first, which shows that the application and worksheet belong
    // to the shared state and not to the object that was handed them. They are cleared only when
    // the live count falls to zero.
    fmea.reset();
    EXPECT_EQ(qelFMEA::State().ExcelInstance, &app);
    EXPECT_EQ(qelFMEA::State().ExcelWorksheet, &ws);
    EXPECT_TRUE(qelcommon::MExceptionHandler::IsInstalled());
    // Row 13 is the first row below a one-row block, so inserting there appends and gives two
    // rows.
    SelectRows(13, 13);
    second->InsertRow();
    EXPECT_EQ(Rows(), 2);
    second.reset();
    EXPECT_EQ(qelFMEA::State().ExcelInstance, nullptr);
    EXPECT_EQ(qelFMEA::State().ExcelWorksheet, nullptr);
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
}

TEST_F(FmeaTest, TheFilterStaysWhileAnotherLibraryHoldsIt) {
    // Installing is counted: with the fixture's object there are now two holders, releasing the
    // object leaves one, and the matching removal below takes the filter away.
    qelcommon::MExceptionHandler::InstallExceptionFilter(); // as a Tavrin object does
    fmea.reset();
    EXPECT_TRUE(qelcommon::MExceptionHandler::IsInstalled());
    qelcommon::MExceptionHandler::RemoveExceptionFilter();
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
}

} // namespace
} // namespace fmeatest
