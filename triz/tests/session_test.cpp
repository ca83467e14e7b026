// The TRIZ session worksheet: how the library creates it from the add-in's
// template, and what each save writes, merges and leaves protected.
#include "fixture.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/TemplateSheet.h"
#include "qelTRIZ3/m_Interface.h"

#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/xlsx/xlsx.h"

#include <map>

namespace {

using qelTRIZ3::State;
using qelTRIZ3::TRIZSessionRow;
using namespace qelTRIZ3::m_Interface;
using triztest::TRIZTest;

// Tests that change a protected sheet lift the protection with this and set it again. It must
// match what the library uses, or the next save could not write to the sheet.
constexpr const char* kPassword = "kqz4702";

// An empty cell gives "" instead of being converted. In a merged block the value belongs to the
// top left cell, so ask for that one, such as D12 for D12:D14.
std::string Text(qelxl::Worksheet& ws, const char* cell) {
    const qel::Variant v = ws.Range(cell).Value();
    return v.IsEmpty() ? std::string() : qel::CStr(v);
}

// The address comes without dollar signs: "D12:D13" for a merged block, and the cell's own
// address, such as "E14", for one that is not merged.
std::string Block(qelxl::Worksheet& ws, const char* cell) {
    return ws.Range(cell).MergeArea().Address(false, false);
}

// The hidden names of a sheet and their formulas.
std::map<std::string, std::string> Names(qelxl::Worksheet& ws) {
    std::map<std::string, std::string> out;
    // The collection counts from 1, as in Excel's object model.
    for (long i = 1; i <= ws.Names().Count(); ++i) {
        qelxl::Name& n = ws.Names().Item(i);
        EXPECT_FALSE(n.Visible()) << n.GetName();
        const std::string name = n.GetName();
        // The name of a sheet-level name carries the sheet in front, so the key is what follows
        // the "!". Without one, find gives npos, npos + 1 wraps to 0, and the whole name is kept.
        out[name.substr(name.find('!') + 1)] = n.RefersTo();
    }
    return out;
}

// No sheet is passed: the save goes to State().ExcelWorksheet. NewSession sets it; a test that
// uses another sheet must set it first.
void Save(const TRIZSessionRow& row) {
    WriteToTRIZSessionSheet(row);
}

TEST_F(TRIZTest, ASessionSheetIsCreatedAsTheWindowCreatesIt) {
    PlainSheet("TRIZ Session");
    PlainSheet("triz session (1)");  // names are told apart without regard to case
    // The clock must be fixed before the sheet is made, because creation writes the date into
    // TB_Date.
    qelxl::ScopedClock clock(45355); // 3/4/2024
    qelxl::Worksheet& ws = NewSession();
    // "TRIZ Session" is taken, and "(1)" is taken by the sheet in small letters, so the first free
    // name is the one with "(2)".
    EXPECT_EQ(ws.GetName(), "TRIZ Session (2)");
    EXPECT_EQ(&book->Worksheets().Item(1), &ws) << "before the first sheet";
    EXPECT_EQ(State().ExcelWorksheet, &ws);
    // The whole map is compared, so a further name on a new sheet fails here. The name
    // qelSessionRows, which a later test finds after two saves, is not there yet.
    EXPECT_EQ(Names(ws),
              (std::map<std::string, std::string>{
                  {"qelTavrinVersion", "=\"3.10.8\""}, {"qelWorksheetType", "=7"}, {"qelTRIZCount", "=0"}}));
    EXPECT_TRUE(ws.ProtectContents()) << "the template's protection";
    // Joined into one string, so a failure shows the complete heading row.
    EXPECT_EQ(Text(ws, "D11") + "|" + Text(ws, "E11") + "|" + Text(ws, "F11") + "|" + Text(ws, "G11") + "|" +
                  Text(ws, "H11") + "|" + Text(ws, "I11"),
              "Improving Feature|Degraded Feature|Inventive Principle|Explanation|Example|Idea");

    struct Box {
        const char* name;
        float left;
        long horizontal, vertical;
    };
    // The horizontal and vertical settings differ from box to box: the date is centred with no
    // left margin, and the contradiction alone starts at the top. Font and size are the same for
    // the four.
    const Box titleBoxes[] = {{"TB_Date", 0, qelxl::xlCenter, qelxl::xlCenter},
                              {"TB_Name", 4, qelxl::xlLeft, qelxl::xlCenter},
                              {"TB_Contradiction", 4, qelxl::xlLeft, qelxl::xlTop},
                              {"TB_Project", 4, qelxl::xlLeft, qelxl::xlCenter}};
    for (const Box& b : titleBoxes) {
        SCOPED_TRACE(b.name);
        const qelxl::TextFrame& frame = ws.Shapes().TextBoxes(b.name).TextFrame;
        EXPECT_EQ(frame.MarginLeft, b.left);
        EXPECT_EQ(frame.MarginRight + frame.MarginTop + frame.MarginBottom, 0.0f);
        EXPECT_EQ(frame.HorizontalAlignment, b.horizontal);
        EXPECT_EQ(frame.VerticalAlignment, b.vertical);
        EXPECT_EQ(frame.FontAt(1).Name, "Arial");
        EXPECT_EQ(frame.FontAt(1).Size, 8);
    }
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Date").TextFrame.Text, "3/4/2024");
    EXPECT_EQ(Reported(), std::vector<std::string>{});
}

TEST_F(TRIZTest, AFailedTemplateCopyStampsNothingAndIsReported) {
    qelxl::Worksheet& before = PlainSheet("QFD");
    // Pointing the state at a real sheet first lets the test see that a failed copy neither clears
    // the pointer nor moves it.
    State().ExcelWorksheet = &before;
    EXPECT_EQ(CopyTemplate("TRIZ Session", "template_Missing", false, false), nullptr);
    EXPECT_EQ(State().ExcelWorksheet, &before);
    // QFD and the sheet the book already had; a failed copy must not leave a third one behind.
    EXPECT_EQ(book->Worksheets().Count(), 2);
    EXPECT_EQ(Reported(), std::vector<std::string>{"qelTRIZ3.m_Interface.CopyTemplate"});
}

TEST_F(TRIZTest, TheFirstSaveWritesRow12AndARepeatWritesNothing) {
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight", "Join it to a lifter.",
             "Floats on a net.", "Hang the frame from a balloon"));
    EXPECT_EQ(Text(ws, "D12"), "1-Weight of moving object");
    EXPECT_EQ(Text(ws, "E12"), "3-Length of moving object");
    EXPECT_EQ(Text(ws, "F12"), "Anti-weight");
    EXPECT_EQ(Text(ws, "G12"), "Join it to a lifter.");
    EXPECT_EQ(Text(ws, "H12"), "Floats on a net.");
    EXPECT_EQ(Text(ws, "I12"), "Hang the frame from a balloon");
    EXPECT_EQ(ws.Range("D12:I12").Borders().LineStyle(), qelxl::xlContinuous);
    EXPECT_EQ(GetTRIZCount(), 1);
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Contradiction").TextFrame.Text,
              "Make the frame lighter without making it weaker")
        << "an empty contradiction on the sheet counts as unchanged and is filled";

    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight", "Join it to a lifter.",
             "Floats on a net.", "Hang the frame from a balloon"));
    // The second save has the same six values as the last record, so it is dropped without a box:
    // the count stays 1 and row 13 stays empty.
    EXPECT_EQ(GetTRIZCount(), 1);
    EXPECT_EQ(Text(ws, "D13"), "");
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(TRIZTest, EqualImprovingFeaturesMergeAndTheirRowsFitTheirText) {
    qelxl::Worksheet& ws = NewSession();
    // The text has 213 characters, so at 40 to a line it needs about six lines.
    const std::string longText =
        "Make up for the weight of an object with aerodynamic, hydrodynamic or other forces "
        "drawn from its surroundings, so that the load it puts on its supports falls while "
        "it moves through the air or the water around it.";
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight", longText));
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Dynamism", "Short."));
    EXPECT_EQ(Block(ws, "D12"), "D12:D13");
    Save(Row("1-Weight of moving object", "5-Area of moving object", "Segmentation", "Short."));
    // A third equal value extends the existing block instead of starting a second one.
    EXPECT_EQ(Block(ws, "D12"), "D12:D14");
    EXPECT_EQ(Text(ws, "D12"), "1-Weight of moving object");
    // Each column is judged on its own. The third record shares its improving feature with the
    // rows above but not its degraded feature, so D merges over three rows and E over two.
    EXPECT_EQ(Block(ws, "E12"), "E12:E13");
    EXPECT_EQ(Block(ws, "E14"), "E14");
    EXPECT_EQ(Block(ws, "F14"), "F14");
    EXPECT_EQ(Block(ws, "G13"), "G13:G14") << "two equal explanations";
    EXPECT_EQ(Block(ws, "I12"), "I12") << "ideas never merge";
    // Row 12 holds a definition of several lines in column G, 40 characters wide.
    EXPECT_GT(ws.Rows(12).RowHeight(), 4 * 10.2);
    // Together with the lower bound this asks for a height between 40.8 and 81.6, that is more
    // than four and fewer than eight lines of 10.2.
    EXPECT_LT(ws.Rows(12).RowHeight(), 8 * 10.2);
    // Row 14 holds short texts and must stay at one line, although the blocks in D and G reach
    // into it from above.
    EXPECT_DOUBLE_EQ(ws.Rows(14).RowHeight(), 12.75);
    EXPECT_EQ(GetTRIZCount(), 3);
    EXPECT_TRUE(ws.ProtectContents());
}

TEST_F(TRIZTest, EmptyCellsMergeLikeEqualValues) {
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight", "", ""));
    // The improving feature differs from the one above, yet G and H still merge: a column does not
    // wait for D to be equal.
    Save(Row("2-Weight of stationary object", "3-Length of moving object", "Dynamism", "", ""));
    EXPECT_EQ(Block(ws, "G12"), "G12:G13");
    EXPECT_EQ(Block(ws, "H12"), "H12:H13");
    EXPECT_EQ(Block(ws, "I12"), "I12");
    EXPECT_EQ(Text(ws, "G12"), "");
}

// The principles run Anti-weight, Dynamism, Anti-weight. Merging joins neighbours, so the equal
// values in F12 and F14 stay apart, and the third record keeps its own text.
TEST_F(TRIZTest, AnEqualValueWithADifferentOneBetweenIsNotMerged) {
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight"));
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Dynamism"));
    Save(Row("1-Weight of moving object", "5-Area of moving object", "Anti-weight"));
    EXPECT_EQ(Block(ws, "F12"), "F12");
    EXPECT_EQ(Block(ws, "F14"), "F14");
    EXPECT_EQ(Text(ws, "F14"), "Anti-weight");
}

TEST_F(TRIZTest, AnEmptyExampleUnderAMergedBlockOfAnotherStaysApart) {
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight", "A", "Floats."));
    Save(Row("2-Weight of stationary object", "3-Length of moving object", "Anti-weight", "B", "Floats."));
    // The test needs this block. Inside it H13 reads as empty, because the text belongs to H12.
    // Comparing the new empty example with H13 alone would find them equal, and H14 would then
    // appear under "Floats.".
    ASSERT_EQ(Block(ws, "H12"), "H12:H13");
    // Definition 5 of principle 38 has no example.
    Save(Row("3-Length of moving object", "5-Area of moving object", "Strong Oxidants", "C", ""));
    EXPECT_EQ(Block(ws, "H14"), "H14") << "the empty example shows no example of another principle";
    EXPECT_EQ(Block(ws, "H12"), "H12:H13");
}

TEST_F(TRIZTest, AChangedContradictionAnsweredNoIsOverwritten) {
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object"));
    TRIZSessionRow next = Row("2-Weight of stationary object");
    next.Contradiction = "Keep the frame stiff";
    // The answer has to be scripted before the save, because the box opens during it.
    boxes->Answer(qel::vbNo);
    Save(next);
    EXPECT_EQ(
        Boxes(),
        std::vector<std::string>{
            "Tavrin Warning: Project Contradiction has changed.  Create a new TRIZ Session worksheet?"});
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbYesNo | qel::vbQuestion);
    // With No the session goes on in the same sheet: the new contradiction replaces the old one,
    // the record goes to the next row, and no sheet is added.
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Contradiction").TextFrame.Text, "Keep the frame stiff");
    EXPECT_EQ(Text(ws, "D13"), "2-Weight of stationary object");
    EXPECT_EQ(book->Worksheets().Count(), 2);
}

TEST_F(TRIZTest, AChangedContradictionAnsweredYesForksTheSession) {
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object"));
    Save(Row("2-Weight of stationary object"));
    TRIZSessionRow next = Row("9-Speed");
    next.Contradiction = "Keep the frame stiff";
    boxes->Answer(qel::vbYes);
    Save(next);

    // After Yes the state points to the copy, so this and later saves go there. The test holds on
    // to ws to check the sheet left behind.
    qelxl::Worksheet* copy = State().ExcelWorksheet;
    ASSERT_NE(copy, &ws);
    EXPECT_EQ(copy->GetName(), "TRIZ Session (2)");
    EXPECT_EQ(copy->Index(), ws.Index() + 1) << "directly after the sheet copied";
    // The copy takes over the two earlier records, and the record that led to the fork is added to
    // the copy as the third.
    EXPECT_EQ(Text(*copy, "D12") + "|" + Text(*copy, "D13") + "|" + Text(*copy, "D14"),
              "1-Weight of moving object|2-Weight of stationary object|9-Speed");
    EXPECT_EQ(copy->Shapes().TextBoxes("TB_Contradiction").TextFrame.Text, "Keep the frame stiff");
    // The count belongs to its own sheet: the copy goes on to 3 while the sheet copied stays at 2.
    EXPECT_EQ(Names(*copy).at("qelTRIZCount"), "=3");
    EXPECT_TRUE(copy->ProtectContents());

    EXPECT_EQ(Text(ws, "D14"), "") << "the sheet copied keeps its rows";
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Contradiction").TextFrame.Text,
              "Make the frame lighter without making it weaker");
    EXPECT_EQ(Names(ws).at("qelTRIZCount"), "=2");
    EXPECT_TRUE(ws.ProtectContents());
    // Leaving a sheet behind must not change its password. If the sheet has a password check, it
    // has to accept the usual one.
    EXPECT_TRUE(ws.PasswordCheck() == nullptr || ws.PasswordCheck()->Matches(kPassword));
}

// A row inserted among the records by another program: the next record
// would go over the last one, so the save is refused with the reason and
// writes nothing. A session written before its records were named (no
// qelSessionRows) is judged by the records themselves, which stand in locked
// cells.
class TRIZRecordsEditedElsewhere : public TRIZTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TRIZRecordsEditedElsewhere, ASaveAfterRowsWereInsertedAmongTheRecordsWritesNothing) {
    const bool named = GetParam();
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight"));
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Dynamism"));
    ASSERT_EQ(GetTRIZCount(), 2);
    // Stops the test here if the name was not found, since the next line would go through a null
    // pointer.
    ASSERT_NE(ws.Names().Find("qelSessionRows"), nullptr);
    if (!named) ws.Names().Find("qelSessionRows")->Delete();
    ws.Unprotect(kPassword);
    // The records stand in rows 12 and 13, so the insert moves the second to row 14. With a count
    // of 2 the next record would also go to row 12 + 2 = 14, right over it.
    ws.Rows(13).Insert();
    ws.Protect(kPassword);

    Save(Row("2-Weight of stationary object", "5-Area of moving object", "Segmentation"));

    ASSERT_EQ(Boxes().size(), 1u);
    // With the name present, its range has grown from two rows to three, so the message can give
    // both numbers. Without it the message can give the count alone.
    const std::string said =
        named ? "Tavrin Warning: The session rows of this TRIZ session hold 3 records, but its count "
                "of records (the hidden name qelTRIZCount) is 2: rows were inserted or deleted"
              : "Tavrin Warning: The session rows of this TRIZ session no longer agree with its count of "
                "records "
                "(the hidden name qelTRIZCount), 2: rows were inserted or deleted";
    // Only the beginning is compared, so the rest of the message may change without failing this
    // test.
    EXPECT_EQ(Boxes()[0].substr(0, said.size()), said);
    EXPECT_EQ(GetTRIZCount(), 2);
    EXPECT_EQ(Text(ws, "F14"), "Dynamism") << "the last record is not written over";
    EXPECT_EQ(Text(ws, "D15"), "");
    EXPECT_TRUE(ws.ProtectContents());
}

INSTANTIATE_TEST_SUITE_P(Records, TRIZRecordsEditedElsewhere, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Named" : "BeforeTheNames");
                         });

TEST_F(TRIZTest, ASaveOnASheetOfAnotherKindDoesNothing) {
    // The casts give both entries the same type, which the braced list needs; a bare nullptr would
    // not fit beside a string. The null entry stands for a sheet that has no type name at all.
    for (const char* kind : {static_cast<const char*>("=5"), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(kind ? kind : "no kind");
        qelxl::Worksheet& ws = PlainSheet(kind ? "QFD" : "Plain");
        if (kind) ws.Names().Add("qelWorksheetType", kind, false);
        State().ExcelWorksheet = &ws;
        Save(Row("1-Weight of moving object"));
        EXPECT_EQ(Text(ws, "D12"), "");
        // The save must not turn a foreign sheet into a session by adding a count to it.
        EXPECT_EQ(ws.Names().Find("qelTRIZCount"), nullptr);
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(TRIZTest, AFailedSaveWarnsAndLeavesTheSheetProtected) {
    qelxl::Worksheet& ws = NewSession();
    // Part of an array formula in the row cannot be written.
    ws.Unprotect(kPassword);
    // The array covers two cells, and Excel refuses to change one of them alone. D12 is written
    // before E12, so the save fails in the middle of the row.
    ws.Range("E12:E13").SetFormulaArray("={1;2}");
    ws.Protect(kPassword);
    Save(Row("1-Weight of moving object"));
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Tavrin Warning: Cannot write information to the active TRIZ worksheet.\nVerify that there "
                  "are no cells being edited -- if so, complete or cancel edit and press Save."});
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbOKOnly | qel::vbExclamation);
    // The count goes up for a finished record alone, so the half-written row is not counted, and
    // the protection is set again on this path too.
    EXPECT_EQ(GetTRIZCount(), 0);
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(Text(ws, "D12"), "1-Weight of moving object") << "what was written before the failure stays";
}

TEST_F(TRIZTest, TheReadersAnswerNothingForASheetWithoutTheirObjects) {
    qelxl::Worksheet& ws = PlainSheet("Plain");
    State().ExcelWorksheet = &ws;
    EXPECT_EQ(GetWorksheetType(), 0);
    EXPECT_EQ(GetTRIZCount(), 0);
    EXPECT_EQ(GetContradiction(), "");
    SetContradiction("nowhere"); // no box: ignored
    ws.Names().Add("qelWorksheetType", "=11", false);
    EXPECT_EQ(GetWorksheetType(), 0) << "only kinds 1 to 8";
    // Adding a name that exists replaces its formula, so the same sheet now has kind 8, the upper
    // end of the accepted range.
    ws.Names().Add("qelWorksheetType", "=8", false);
    EXPECT_EQ(GetWorksheetType(), 8);
    EXPECT_EQ(WorksheetNametoString("=7"), "7");
    // Absent names and boxes are ordinary answers to the readers, so nothing may reach the error
    // handler.
    EXPECT_EQ(Reported(), std::vector<std::string>{});
}

TEST_F(TRIZTest, TavrinMakesTheSameSheetWithItsContradictionAtTheTop) {
    // The add-in of the fixture is released first. The new one is built from a registry that
    // already holds the templates of both libraries.
    addin.reset();
    qel::addinbook::TemplateRegistry templates;
    qelTavrin3::RegisterTemplates(templates);
    qelTRIZ3::RegisterTemplates(templates);
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(*app, templates, "3.10.395");
    qelTavrin3::Tavrin tavrin;
    tavrin.SetExcelInstance(app.get(), 0);
    tavrin.CreateWorksheet(qelTavrin3::qelTRIZSession, "Workshop", false, false, "Make it lighter", "Frame",
                           "Design team", 0, 0);
    qelxl::Worksheet& ws = book->Worksheets().Item("Workshop");
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Contradiction").TextFrame.VerticalAlignment, qelxl::xlTop);
    EXPECT_EQ(qelcommon::m_Interface::ReadSetting(ws, "qelWorksheetType"), "7");
    // The library takes it as a session sheet of its own.
    State().ExcelWorksheet = &ws;
    // A save ignores sheets of another kind, as shown above, so a filled D12 proves that the
    // library accepts the sheet Tavrin made.
    Save(Row("1-Weight of moving object"));
    EXPECT_EQ(Text(ws, "D12"), "1-Weight of moving object");
}

TEST_F(TRIZTest, ASavedAndReopenedSessionKeepsItsBlocksNamesAndProtection) {
    qelxl::Worksheet& ws = NewSession();
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Anti-weight"));
    Save(Row("1-Weight of moving object", "3-Length of moving object", "Dynamism"));
    std::filesystem::create_directories(home->Path());
    const std::string path = (home->Path() / "session.xlsx").string();
    qel::xlsx::saveWorkbook(*book, path);
    // The name and the hidden names are copied out before the book is closed, because ws must not
    // be used after that. The state's pointer is cleared for the same reason.
    const std::string name = ws.GetName();
    const std::map<std::string, std::string> names = Names(ws);
    State().ExcelWorksheet = nullptr;
    ASSERT_TRUE(book->Close(false));

    qelxl::Workbook& reopened = qel::xlsx::openWorkbook(*app, path);
    qelxl::Worksheet& back = reopened.Worksheets().Item(name);
    EXPECT_EQ(Block(back, "D12"), "D12:D13");
    EXPECT_EQ(Block(back, "E12"), "E12:E13");
    EXPECT_EQ(Names(back), names);
    EXPECT_TRUE(back.ProtectContents());
    State().ExcelWorksheet = &back;
    // The library must carry on from what the file holds: the count of 2 leads to row 14, and the
    // block D12:D13 read back grows to D12:D14.
    Save(Row("1-Weight of moving object", "5-Area of moving object", "Segmentation"));
    EXPECT_EQ(Block(back, "D12"), "D12:D14");
    EXPECT_EQ(Text(back, "E14"), "5-Area of moving object");
    EXPECT_EQ(GetTRIZCount(), 3);
    EXPECT_TRUE(back.ProtectContents());
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

} // namespace
