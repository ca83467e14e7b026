/*
 * Runs the Tavrin object's commands on method worksheets the fixture makes, and compares the calls
 * that reach the service table, the message boxes and the last failing procedure with what is
 * expected. The broad check crosses a table of commands with a list of worksheet kinds and looks
 * the expected calls up in a dispatch table. Narrower tests then vary one condition at a time: a
 * refused version check, a failed sub-check, hidden rows, a wrong password, a released object.
 * Calls pile up in one recorder, so a test that wants the calls of a single command clears it
 * first.
 */
#include "fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"

#include "common/MExceptionHandler.h"
#include "common/gui/ProgressScope.h"

#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <map>
#include <tuple>

namespace {

using namespace qelTavrin3;
using addintest::AddinTest;
using Calls = std::vector<std::string>;

// One row ties a member function to the name under which Dispatch() lists its calls. The name is
// also part of the generated test name, so it may hold letters, digits and underscores only.
struct Command {
    const char* name;
    void (Tavrin::*run)();
    bool typed; // runs the version check and the method-worksheet test first
};

// The table serves both the cross of commands and kinds and the loop over the typed commands in
// the refused version check. A new row needs an entry in Dispatch() as well, because the lookup
// there uses at(), which throws on an unknown name.
const Command kCommands[] = {
    {"About", &Tavrin::About, false},           {"NewWorksheet", &Tavrin::NewWorksheet, false},
    {"FormatCell", &Tavrin::FormatCell, true},  {"InsertColumn", &Tavrin::InsertColumn, true},
    {"InsertRow", &Tavrin::InsertRow, true},    {"CellComment", &Tavrin::CellComment, false},
    {"DeleteColumn", &Tavrin::DeleteColumn, true}, {"DeleteRow", &Tavrin::DeleteRow, true},
    {"CheckSpelling", &Tavrin::CheckSpelling, true}, {"Calculate", &Tavrin::Calculate, true},
    {"Recalculate", &Tavrin::Recalculate, true},
    {"Splash", &Tavrin::Splash, false},         {"Expand", &Tavrin::Expand, true},
    {"AddGraphs", &Tavrin::AddGraphs, true},    {"DeleteGraphs", &Tavrin::DeleteGraphs, true},
    {"NextWorksheet", &Tavrin::NextWorksheet, true}, {"Sort", &Tavrin::Sort, true},
    {"Options", &Tavrin::Options, true},        {"Check", &Tavrin::Check, true},
    {"Toolbar", &Tavrin::Toolbar, false},       {"Toolbox", &Tavrin::Toolbox, true},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const Command& c, std::ostream* os) {
    *os << c.name;
}

// Stands for having no current worksheet at all, which differs from a worksheet of kind qelNone.
// The value must not equal a real kind, since the test turns it into a null worksheet instead of
// making a sheet.
constexpr long kNoWorksheet = -1;
// Kinds 9 and 10 are here although no typed command names them in the dispatch table: on those the
// version check is the single call expected.
const long kKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, qelNone, kNoWorksheet};

// What serves each command on each kind of method worksheet; a kind not listed
// is served by nothing.
const std::map<std::string, std::map<long, Calls>>& Dispatch() {
    // Built once, on the first call, and kept until the process ends, so the returned reference
    // stays valid for each test case that looks something up.
    static const std::map<std::string, std::map<long, Calls>> table = [] {
        std::map<std::string, std::map<long, Calls>> t;
        // Gives the same list of calls to each kind named. Kinds that differ are added to the
        // resulting map afterwards.
        auto each = [](const std::vector<long>& kinds, const Calls& calls) {
            std::map<long, Calls> m;
            for (long k : kinds)
                m[k] = calls;
            return m;
        };
        // The kinds that FormatCell serves: all of kKinds except 9, 10, qelNone and the missing
        // worksheet.
        const std::vector<long> method = {1, 2, 3, 4, 5, 6, 7, 8, 11, 20};
        // Includes qelNone and kNoWorksheet, so a command listed with it is expected to work even
        // when there is no current worksheet.
        const std::vector<long> every(std::begin(kKinds), std::end(kKinds));
        t["FormatCell"] = each(method, {"frm_Formatting"});
        // The empty row has to exist, because at() would throw without it. No kind is found in it,
        // so the version check alone is expected on every kind.
        t["CheckSpelling"] = {}; // the spreadsheet's own checker; its table is elsewhere
        t["InsertColumn"] = each({1, 2, 3}, {"InsertOption"});
        // Added after the assignment above, which replaces the whole map of the command; in the
        // other order the entry for kind 5 would be lost.
        t["InsertColumn"][5] = {"InsertHow"};
        t["InsertRow"] = each({1, 2, 3}, {"InsertCriterion"});
        t["InsertRow"][5] = {"InsertWhat"};
        // Kinds 4, 6 and 11 share one row routine. Kinds 7, 8 and 20 have no entry, so InsertRow
        // on kind 7 expects the version check and nothing more.
        for (long k : {4, 6, 11}) t["InsertRow"][k] = {"InsertImportanceRow"};
        t["DeleteColumn"] = each({1, 2, 3}, {"DeleteOption"});
        t["DeleteColumn"][5] = {"DeleteHow"};
        t["DeleteRow"] = each({1, 2, 3}, {"DeleteCriterion"});
        t["DeleteRow"][5] = {"DeleteWhat"};
        for (long k : {4, 6, 11}) t["DeleteRow"][k] = {"DeleteImportanceRow"};
        // Just kinds 2 and 3 have scores to calculate; on kind 1, for example, the command ends
        // after the version check.
        t["Calculate"] = {{3, {"CalculateQELScores"}}, {2, {"CalculateTOPSISScores"}}};
        t["Recalculate"] = {{3, {"RecalculateQELScores"}}, {2, {"RecalculateTOPSISScores"}}};
        t["Expand"] = each({1, 2, 3, 4, 5, 6, 11}, {"frm_Expand"});
        // Kinds 7 and 8 can be given a chart here but are absent from DeleteGraphs below. Kind 5
        // opens a window of its own to add graphs, yet shares the common routine for deleting
        // them.
        t["AddGraphs"] = each({1, 2, 3, 4, 6, 7, 8, 11, 20}, {"AddParetoCharttoWorksheet"});
        t["AddGraphs"][5] = {"frm_QFDGraphs"};
        t["DeleteGraphs"] = each({1, 2, 3, 4, 5, 6, 11, 20}, {"DeleteParetoChart"});
        t["NextWorksheet"] = each({4, 6, 11}, {"frm_NextImportance"});
        // The order inside a list counts, since the recorded calls are compared as a sequence: the
        // completeness check has to come before the window.
        t["NextWorksheet"][1] = {"Pugh_CheckforCompleteness", "frm_NextPugh"};
        // The check window is created and unloaded without a Show between, so the check runs
        // unseen before the next window. The Check command's row for the same kind does list the
        // Show.
        t["NextWorksheet"][5] = {"frm_QFDCheck", "frm_QFDCheck.Unload", "frm_NextQFD"};
        t["NextWorksheet"][8] = {"frm_AffinityFlowDown"};
        t["Sort"] = each({1, 2, 3, 4, 5, 6, 11}, {"frm_MultiSort"});
        t["Options"] = {{1, {"frm_PughOptions"}}, {2, {"frm_TOPSISOptions"}},  {3, {"frm_QELOptions"}},
                        {5, {"frm_QFDOptions"}},  {6, {"frm_CriterionImportanceOptions"}},
                        {11, {"frm_CriterionImportanceOptions"}}};
        // These are the calls for sheets as the fixture makes them. The CheckCommand cases further
        // down change the sheet or the recorder's answers and cover the other branches, including
        // the kinds that have no row here.
        t["Check"] = {{1, {"Pugh_CheckforCompleteness"}},
                      {2, {"CheckTOPSIS1(shown)", "CheckTOPSIS2(shown)"}},
                      {3, {"frm_QELCheck"}},
                      {5, {"frm_QFDCheck", "frm_QFDCheck.Show", "frm_QFDCheck.Unload"}}};
        t["Toolbox"] = {{5, {"frm_QFDToolbox"}}};
        // From here on the commands are untyped, apart from none of them looking at the kind: they
        // expect the same single window everywhere, with no version check before it.
        t["About"] = each(every, {"frm_About"});
        t["NewWorksheet"] = each(every, {"frm_New"});
        t["CellComment"] =
            each(every, {"frm_CommentHyperlink"});
        t["Splash"] = each(every, {"frm_Splash"});
        t["Toolbar"] = each(every, {"frm_Toolbar"});
        return t;
    }();
    return table;
}

// The label becomes part of a test name, where a minus sign is not allowed, so the missing
// worksheet gets a word instead of its number.
std::string KindLabel(long kind) {
    return kind == kNoWorksheet ? "NoWorksheet" : addintest::KindName(kind);
}

// The parameter is one pair out of the full cross: 21 commands times 14 kinds gives 294 cases.
class CommandOnKind : public AddinTest, public ::testing::WithParamInterface<std::tuple<Command, long>> {};

// Sets the worksheet, runs the command through its member pointer and compares the complete list
// of calls, so an extra, missing or reordered call fails the case just as a wrong one does.
TEST_P(CommandOnKind, CallsWhatTheDispatchTableNames) {
    auto [command, kind] = GetParam();
    // The sentinel must not reach MethodSheet, which is asked for a sheet of a given kind; here
    // there is to be no sheet.
    if (kind == kNoWorksheet)
        tavrin->SetExcelWorksheet(nullptr);
    else
        tavrin->SetExcelWorksheet(&MethodSheet(kind, "Sheet"));
    for (int i = 0; i < 3; ++i)
        boxes->Answer(qel::vbNo); // the copy routes of the next worksheet stop at their question

    (tavrin.get()->*command.run)();

    // For example, InsertRow on kind 5 expects the version check and then InsertWhat, InsertRow on
    // kind 7 the version check alone, and About on kind 5 just frm_About.
    Calls expected;
    if (command.typed) expected.push_back("CheckForOlderVerion");
    const auto& served = Dispatch().at(command.name);
    if (auto it = served.find(kind); it != served.end())
        expected.insert(expected.end(), it->second.begin(), it->second.end());
    EXPECT_EQ(rec.calls, expected);
    // No method worksheet: nothing is shown either.
    if (command.typed && (kind == qelMorph || kind == qelMorphReport || kind == qelNone || kind == kNoWorksheet)) {
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    }
    // An empty procedure name means that no error was reported on the way, which a matching list
    // of calls alone would not show.
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CommandOnKind,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kKinds)),
                         [](const auto& row) {
                             // Yields names such as CheckOnNoWorksheet. GoogleTest wants them
                             // unique within the suite, so two kinds must not share a label.
                             return std::string(std::get<0>(row.param).name) + "On" +
                                    KindLabel(std::get<1>(row.param));
                         });

// When the version check answers false, a typed command has to stop there. An InsertRow that went
// on regardless would add InsertWhat to the list, as the sheet is a QFD one.
TEST_F(AddinTest, ARefusedVersionCheckEndsEveryTypedCommand) {
    rec.versionOk = false;
    tavrin->SetExcelWorksheet(&MethodSheet(qelQFD, "QFD"));
    for (const Command& c : kCommands)
        if (c.typed) {
            // The recorder keeps adding up over the loop; clearing it lets each command be
            // compared on its own.
            rec.calls.clear();
            (tavrin.get()->*c.run)();
            EXPECT_EQ(rec.calls, Calls{"CheckForOlderVerion"}) << c.name;
        }
    EXPECT_TRUE(Boxes().empty());
}

// The command must read the current worksheet after the version check, not before. It starts on a
// sheet of kind qelNone, which no typed command serves, so InsertWhat can be reached only through
// the sheet that the check put in place.
TEST_F(AddinTest, TheVersionCheckMayReplaceTheCurrentWorksheet) {
    qelxl::Worksheet& old = MethodSheet(qelNone, "Old");
    qelxl::Worksheet& rebuilt = MethodSheet(qelQFD, "Rebuilt");
    tavrin->SetExcelWorksheet(&old);
    Services().CheckForOlderVerion = [&] {
        State().ExcelWorksheet = &rebuilt;
        return true;
    };
    tavrin->InsertRow();
    // The replaced entry does not write to the recorder, which is why the version check is missing
    // from this list.
    EXPECT_EQ(rec.calls, Calls{"InsertWhat"});
}

// One state of a sheet with the calls and the message boxes that Check must produce for it, both
// in order and both complete: an empty list of boxes means that none may appear.
struct CheckCase {
    const char* label;
    long kind;
    // Changes the recorder's prepared answers or the names on the sheet before the command runs. A
    // null function leaves the fixture's defaults in place.
    std::function<void(AddinTest&, addintest::Recorder&, qelxl::Worksheet&)> arrange;
    Calls calls;
    std::vector<std::string> boxes;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.label;
}

class CheckCommand : public AddinTest, public ::testing::WithParamInterface<CheckCase> {};

// Arranges the sheet before it becomes the current one, runs Check once and compares calls and
// messages.
TEST_P(CheckCommand, ServesEachKind) {
    const CheckCase& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(c.kind, "Sheet");
    // Calling an empty std::function throws, so the cases that pass nullptr have to be skipped
    // here.
    if (c.arrange) c.arrange(*this, rec, ws);
    tavrin->SetExcelWorksheet(&ws);
    // Drops whatever the preparation recorded, so that the comparison covers Check alone.
    rec.calls.clear();
    tavrin->Check();
    EXPECT_EQ(rec.calls, c.calls);
    EXPECT_EQ(Boxes(), c.boxes);
    // Holds for each box that appeared; in a case without boxes the loop has nothing to look at.
    for (const qel::msgbox::Record& r : boxes->Shown())
        EXPECT_EQ(r.request.buttons, qel::vbOKOnly | qel::vbInformation);
}

const Calls kVersion = {"CheckForOlderVerion"};

// Takes its list by value and changes that copy, so frm_QELCheck alone becomes the version check
// followed by frm_QELCheck.
Calls WithVersion(Calls more) {
    more.insert(more.begin(), "CheckForOlderVerion");
    return more;
}

// The two TOPSIS checks run in turn and the second depends on the first: when the first fails it
// is the last call. The message that no problems were found appears only if both pass. For AHP
// sheets the outcome depends on forced consistency and on the number of rows.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CheckCommand,
    ::testing::Values(
        CheckCase{"PughComplete", qelPugh, nullptr, WithVersion({"Pugh_CheckforCompleteness"}),
                  {"Tavrin Warning: No problems found."}},
        CheckCase{"PughIncomplete", qelPugh, [](AddinTest&, addintest::Recorder& r, qelxl::Worksheet&) { r.pughEmpty = 2; },
                  WithVersion({"Pugh_CheckforCompleteness"}),
                  {"Tavrin Warning: Problem: All relationships need to be defined in a Pugh matrix."}},
        CheckCase{"TOPSISPasses", qelTOPSIS, nullptr, WithVersion({"CheckTOPSIS1(shown)", "CheckTOPSIS2(shown)"}),
                  {"Tavrin Warning: No problems found."}},
        CheckCase{"TOPSISFirstCheckFails", qelTOPSIS,
                  [](AddinTest&, addintest::Recorder& r, qelxl::Worksheet&) { r.topsis1 = false; },
                  WithVersion({"CheckTOPSIS1(shown)"}), {}},
        CheckCase{"TOPSISSecondCheckFails", qelTOPSIS,
                  [](AddinTest&, addintest::Recorder& r, qelxl::Worksheet&) { r.topsis2 = false; },
                  WithVersion({"CheckTOPSIS1(shown)", "CheckTOPSIS2(shown)"}), {}},
        CheckCase{"QelMatrix", qelQELMatrix, nullptr, WithVersion({"frm_QELCheck"}), {}},
        CheckCase{"QFD", qelQFD, nullptr, WithVersion({"frm_QFDCheck", "frm_QFDCheck.Show", "frm_QFDCheck.Unload"}),
                  {}},
        CheckCase{"AHPForcedConsistency", qelAHP,
                  [](AddinTest&, addintest::Recorder&, qelxl::Worksheet& ws) {
                      // With the flag set and one row the command reports that there are no
                      // errors. AHPOneItem, which leaves the flag out, expects no message, so it
                      // is the flag that brings the message about.
                      ws.Names().Add("qelForcedConsistency", "=TRUE", false);
                      ws.Names().Item("qelNumberofRows").SetRefersTo("=1");
                  },
                  kVersion, {"Tavrin Warning: No errors in the active Importance worksheet."}},
        CheckCase{"AHPOneItem", qelAHP, nullptr, kVersion, {}},
        CheckCase{"AHPSeveralItems", qelAHP,
                  [](AddinTest&, addintest::Recorder&, qelxl::Worksheet& ws) {
                      // Four rows give the check something to compare, so the quick check window
                      // is expected; without this line the same kind of sheet gets the version
                      // check alone.
                      ws.Names().Item("qelNumberofRows").SetRefersTo("=4");
                  },
                  WithVersion({"frm_ImportanceCheckQuick"}), {}},
        CheckCase{"WhatImportance", qelWhatImportance, nullptr, kVersion, {}},
        CheckCase{"CriterionImportance", qelCriterionImportance, nullptr, kVersion, {}},
        CheckCase{"TRIZ", qelTRIZSession, nullptr, kVersion, {}},
        CheckCase{"Affinity", qelAffin, nullptr, kVersion, {}},
        CheckCase{"FMEA", qelFMEAWS, nullptr, kVersion, {}}),
    [](const auto& row) { return std::string(row.param.label); });

// The How-versus-How rows of a QFD sheet, as the options fold them away (from
// its heading, row W + 24, to How H's row W + 26 + H), are shown for the check
// when they were hidden, and the sheet protected again; other hidden rows stay.
TEST_F(AddinTest, CheckOnQFDUnfoldsTheRoofRowsOnlyWhenHidden) {
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "QFD");
    ws.Names().Item("qelNumberofRows").SetRefersTo("=3");
    ws.Names().Item("qelNumberofColumns").SetRefersTo("=2");
    // With W = 3 and two Hows the heading lies in row 3 + 24 = 27 and the last How in row 3 + 26 +
    // 2 = 31. The two assertions below tie the literal row numbers of this test to the layout.
    const qelTavrin3::m_QFD::Layout l{3, 2};
    ASSERT_EQ(l.HowsHeadingRow(), 27);
    ASSERT_EQ(l.LastBlockRow(), 31);
    ws.Range("27:31").SetHidden(true);
    ws.Rows(25).SetHidden(true); // the flow flags, hidden by the user
    // Row 32 is the first one below the block and row 25 lies above it, so unfolding too much in
    // either direction is noticed.
    ws.Rows(32).SetHidden(true);
    ws.Protect(WorksheetPassword(), true, true, true, true);
    tavrin->SetExcelWorksheet(&ws);
    tavrin->Check();
    for (long r = 27; r <= 31; ++r)
        EXPECT_FALSE(ws.Rows(r).Hidden()) << "row " << r;
    EXPECT_TRUE(ws.Rows(25).Hidden());
    EXPECT_TRUE(ws.Rows(32).Hidden());
    EXPECT_TRUE(ws.ProtectionMode());

    // Visible: the sheet is not even unprotected.
    ws.Unprotect(WorksheetPassword());
    // A password other than the add-in's own makes an attempt to unprotect the sheet fail. No
    // reported procedure and contents still protected therefore show that the second Check left
    // the protection alone.
    ws.Protect("other", true, true, true, true);
    tavrin->Check();
    EXPECT_EQ(LastProcedure(), "");
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(rec.calls, (Calls{"CheckForOlderVerion", "frm_QFDCheck", "frm_QFDCheck.Show", "frm_QFDCheck.Unload",
                                "CheckForOlderVerion", "frm_QFDCheck", "frm_QFDCheck.Show", "frm_QFDCheck.Unload"}));
}

// The last two numbers are passed on as the counts of criteria and options to add, and the call
// for options is made even when its count is 0.
TEST_F(AddinTest, CreateWorksheetFillsTheTitleAndGrows) {
    tavrin->CreateWorksheet(qelPugh, "Pugh", false, false, "T", "P", "O", 3, 0);
    // The new sheet is expected in first place and as the shared current worksheet.
    qelxl::Worksheet& ws = book->Worksheets().Item(1);
    ASSERT_EQ(ws.GetName(), "Pugh");
    EXPECT_EQ(State().ExcelWorksheet, &ws);
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Title").TextFrame.Text, "T");
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Project").TextFrame.Text, "P");
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Name").TextFrame.Text, "O");
    EXPECT_EQ(rec.calls, (Calls{"AddCriterion(3,true)", "AddOption(0,true)"}));
    EXPECT_EQ(ws.Names().Item("qelWorksheetType").RefersTo(), "=1");
    EXPECT_EQ(ws.Names().Count(), 13); // with the names over the Criteria and the Options
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
}

// A sheet already has the wanted name and the question is answered with No. The command must then
// stop before it adds rows, columns or text boxes, and the existing sheet stays as it was.
TEST_F(AddinTest, CreateWorksheetStopsWhenNothingWasCreated) {
    book->Worksheets().Item(1).SetName("Pugh");
    boxes->Answer(qel::vbNo);
    tavrin->CreateWorksheet(qelPugh, "Pugh", false, true, "T", "P", "O", 3, 2);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(SheetNames(*book), Calls{"Pugh"});
    EXPECT_EQ(book->Worksheets().Item(1).Shapes().Count(), 0);
}

// This kind of sheet has no title box, so filling in the title raises an error after the sheet was
// made. The error is reported once, the sheet stays, and the calls that would add rows and columns
// are not reached.
TEST_F(AddinTest, CreateWorksheetWithoutATitleBoxReportsAndGrowsNothing) {
    tavrin->CreateWorksheet(qelTRIZSession, "Session", false, false, "T", "P", "O", 3, 2);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.Tavrin.CreateWorksheet");
    EXPECT_EQ(boxes->Count(), 1u);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(book->Worksheets().Item(1).GetName(), "Session");
}

// One call of either protection method. The access code matters only for unprotecting; protecting
// takes none.
struct ProtectionCase {
    const char* label;
    bool protect; // ProtectTavrinWorksheet, else UnprotectTavrinWorksheet
    const char* code;
    const char* sheetPassword; // nullptr: not protected
    const char* status;
    bool protectedAfter;
};

void PrintTo(const ProtectionCase& c, std::ostream* os) {
    *os << c.label;
}

class Protection : public AddinTest, public ::testing::WithParamInterface<ProtectionCase> {};

// Both methods answer through the status text and take the worksheet pointer by reference. They
// set it to null whatever the outcome, even when the code is refused, so the sheet itself is read
// through ws.
TEST_P(Protection, ReportsInStatusAndClearsTheReference) {
    const ProtectionCase& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "House");
    if (c.sheetPassword) ws.Protect(c.sheetPassword, true, true, true, true);
    qelxl::Worksheet* ref = &ws;
    // A starting text that no case expects, so a path that forgot to write the status would fail.
    std::string status = "unchanged";
    if (c.protect)
        tavrin->ProtectTavrinWorksheet(ref, status);
    else
        tavrin->UnprotectTavrinWorksheet(ref, c.code, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(ws.ProtectContents(), c.protectedAfter);
    if (c.protect && c.protectedAfter) {
        EXPECT_TRUE(ws.ProtectionMode());
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(LastProcedure(), "");
}

// Two separate things can stop the unprotecting, each with its own message: an access code that
// differs, if only in upper and lower case, and a sheet protected with another password. A sheet
// that is not protected at all counts as a success.
INSTANTIATE_TEST_SUITE_P(
    Cases, Protection,
    ::testing::Values(
        ProtectionCase{"UnprotectWithTheAccessCode", false, "rIVO_LaMP!ok", "kqz4702", "House is unprotected.", false},
        ProtectionCase{"UnprotectWithACodeDifferingInCase", false, "rivo_lamp!ok", "kqz4702",
                       "Invalid subroutine password.", true},
        ProtectionCase{"UnprotectASheetOfAnotherPassword", false, "rIVO_LaMP!ok", "other",
                       "Error. House is still protected.", true},
        ProtectionCase{"UnprotectAnUnprotectedSheet", false, "rIVO_LaMP!ok", nullptr, "House is unprotected.", false},
        ProtectionCase{"Protect", true, "", nullptr, "House is protected.", true},
        ProtectionCase{"ProtectASheetOfAnotherPassword", true, "", "other", "Error. House is still unprotected.",
                       true}),
    [](const auto& row) { return std::string(row.param.label); });

// Once the setting is changed the default code is refused and the new one accepted, so the code is
// not fixed in the program.
TEST_F(AddinTest, TheAccessCodeIsASetting) {
    SetSecuritySetting("AccessCode", "Org Code");
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "House");
    ws.Protect(WorksheetPassword(), true, true, true, true);
    qelxl::Worksheet* ref = &ws;
    std::string status;
    tavrin->UnprotectTavrinWorksheet(ref, "rIVO_LaMP!ok", status);
    EXPECT_EQ(status, "Invalid subroutine password.");
    // The refused call cleared the pointer, so it has to be set again before the next try.
    ref = &ws;
    tavrin->UnprotectTavrinWorksheet(ref, "Org Code", status);
    EXPECT_EQ(status, "House is unprotected.");
}

// Without a sheet the name in the message is empty, which leaves two blanks side by side after the
// word Error. A null pointer is thus answered in the status like other failures, with no message
// box.
TEST_F(AddinTest, ProtectionWithoutAWorksheetReportsInStatus) {
    qelxl::Worksheet* ref = nullptr;
    std::string status;
    tavrin->ProtectTavrinWorksheet(ref, status);
    EXPECT_EQ(status, "Error.  is still unprotected.");
    tavrin->UnprotectTavrinWorksheet(ref, "rIVO_LaMP!ok", status);
    EXPECT_EQ(status, "Error.  is still protected.");
    EXPECT_TRUE(Boxes().empty());
}

// The references to the application and the worksheet are shared by all Tavrin objects, so
// releasing one of two must not clear them. The fixture's own object is the first of the two
// counted here.
TEST_F(AddinTest, ReleasingOneObjectLeavesTheOtherWorking) {
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "QFD");
    tavrin->SetExcelWorksheet(&ws);
    auto second = std::make_unique<Tavrin>();
    EXPECT_EQ(Tavrin::LiveObjects(), 2);
    second.reset();
    EXPECT_EQ(State().ExcelInstance, &app);
    EXPECT_EQ(State().ExcelWorksheet, &ws);
    EXPECT_TRUE(qelcommon::MExceptionHandler::IsInstalled());
    tavrin->InsertRow();
    EXPECT_EQ(rec.calls, (Calls{"CheckForOlderVerion", "InsertWhat"}));
    // The last one takes the shared references and the filter with it.
    tavrin.reset();
    EXPECT_EQ(State().ExcelInstance, nullptr);
    EXPECT_EQ(State().ExcelWorksheet, nullptr);
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
}

// The object and the workbook macro have to give the same version text.
TEST_F(AddinTest, VersionAndIdentity) {
    EXPECT_EQ(tavrin->VERSION(), "3.10.395");
    EXPECT_EQ(app.Run("qelTavrin.xla!Tavrin_Version"), qel::Variant("3.10.395"));
    EXPECT_TRUE(State().HelpFile.ends_with("/Tavrin.chm"));
}

// The dispatch table has no Expand entry for this kind, so no window is called, and still the
// command must close a progress window that was left showing.
TEST_F(AddinTest, ExpandOnATRIZSessionStillClosesALeftoverProgressWindow) {
    tavrin->SetExcelWorksheet(&MethodSheet(qelTRIZSession, "Session"));
    const qelcommon::ProgressScope leftOpen("Left open");
    ASSERT_TRUE(qelcommon::ProgressShown());
    tavrin->Expand();
    EXPECT_FALSE(qelcommon::ProgressShown());
    EXPECT_EQ(rec.calls, Calls{"CheckForOlderVerion"});
}

// The error raised inside the service is caught at the command's own boundary: the caller sees no
// exception, and the reported procedure is the Tavrin method, not the source named in the raise.
TEST_F(AddinTest, AnErrorInACommandIsShownOnceAndTheMethodReturns) {
    tavrin->SetExcelWorksheet(&MethodSheet(qelQFD, "QFD"));
    Services().InsertWhat = [] { qel::Raise(1004, "m_QFD", "broken"); };
    EXPECT_NO_THROW(tavrin->InsertRow());
    EXPECT_EQ(LastProcedure(), "qelTavrin3.Tavrin.InsertRow");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Exception: broken"});
}

} // namespace
