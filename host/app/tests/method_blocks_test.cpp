// Method worksheets edited in another program: a row or a column inserted or
// deleted inside a block whose size the sheet keeps as a count. Check says so,
// and the commands that read the block by its count refuse with the same
// words and change nothing, instead of summing part of it. A workbook holding
// such a sheet says so as it opens, and a TOPSIS calculation refused in this
// way leaves its results marked out of date.
#include "method_sheets.h"

#include "common/MethodBlocks.h"
#include "common/WorksheetSecurity.h"
#include "common/WorksheetSettings.h"

#include "qel/sheet/shapes.h"

#include "qel_test_paths.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

struct BlockCase {
    const char* name;
    const char* kind;                               // a MethodKind (2 rows and 2 columns where counted)
    std::function<void(qelxl::Worksheet&)> outside; // what the other program did
    const char* said;                               // how the sentence starts
    const char* selected;                           // where the person stands for the command
    const char* command;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

// As another program that knows the worksheet's password edits it.
std::function<void(qelxl::Worksheet&)> Outside(std::function<void(qelxl::Worksheet&)> edit) {
    return [edit = std::move(edit)](qelxl::Worksheet& ws) {
        const std::string password = qelcommon::ReadWorksheetSecurity().WorksheetPassword;
        ws.Unprotect(password);
        edit(ws);
        ws.Protect(password);
    };
}

// The hidden names over the blocks, which a workbook written before they
// were kept lacks.
constexpr const char* kBlockNames[] = {"qelWhatRows",      "qelHowColumns",    "qelHowVersusHowRows",
                                       "qelCriterionRows", "qelOptionColumns", "qelScoreDetailRows",
                                       "qelFMEARows"};

void DropBlockNames(qelxl::Worksheet& ws) {
    for (const char* name : kBlockNames)
        if (qelxl::Name* n = ws.Names().Find(name)) n->Delete();
}

// The same edit on a worksheet of such a workbook.
std::function<void(qelxl::Worksheet&)> BeforeTheNames(std::function<void(qelxl::Worksheet&)> edit) {
    return Outside([edit = std::move(edit)](qelxl::Worksheet& ws) {
        DropBlockNames(ws);
        edit(ws);
    });
}

const BlockCase kBlockCases[] = {
    {"QFDWhatRowInserted", "QFD", Outside([](qelxl::Worksheet& ws) { ws.Rows(10).Insert(); }),
     "The What rows of this QFD worksheet hold 3 Whats, but its count of Whats (the hidden name "
     "qelNumberofRows) is 2: rows were inserted or deleted inside them",
     "D10", "Tavrin.DeleteRow"},
    // Below the last What: the block's name stays as it was, its caption moves.
    {"QFDRowInsertedUnderTheLastWhat", "QFD", Outside([](qelxl::Worksheet& ws) { ws.Rows(11).Insert(); }),
     "The What rows of this QFD worksheet hold 3 Whats, but its count of Whats (the hidden name "
     "qelNumberofRows) is 2: rows were inserted or deleted inside them",
     "D10", "Tavrin.InsertRow"},
    {"QFDWhatRowDeleted", "QFD", Outside([](qelxl::Worksheet& ws) { ws.Rows(10).Delete(); }),
     "The What rows of this QFD worksheet hold 1 What, but its count of Whats (the hidden name "
     "qelNumberofRows) is 2",
     "D9", "Tavrin.InsertRow"},
    {"QFDHowColumnInserted", "QFD", Outside([](qelxl::Worksheet& ws) { ws.Columns(11).Insert(); }),
     "The How columns of this QFD worksheet hold 3 Hows, but its count of Hows (the hidden name "
     "qelNumberofColumns) is 2: columns were inserted or deleted inside them",
     "K8", "Tavrin.InsertColumn"},
    {"QFDHowVersusHowRowInserted", "QFD", Outside([](qelxl::Worksheet& ws) { ws.Rows(30).Insert(); }),
     "The How-versus-How rows of this QFD worksheet hold 3 Hows, but its count of Hows (the hidden name "
     "qelNumberofColumns) is 2",
     "D9", "Tavrin.Sort"},
    {"PughOptionColumnInsertedInFront", "Pugh",
     Outside([](qelxl::Worksheet& ws) { ws.Columns(10).Insert(); }),
     "The Option columns of this Pugh matrix no longer agree with its count of Options (the hidden name "
     "qelNumberofColumns), 2: columns were inserted or deleted before them, or they were moved, outside Tavrin (they start at "
     "column K instead of column J)",
     "K8", "Tavrin.DeleteColumn"},
    {"TOPSISCriterionRowDeleted", "TOPSIS", Outside([](qelxl::Worksheet& ws) { ws.Rows(9).Delete(); }),
     "The Criterion rows of this TOPSIS matrix hold 1 Criterion, but its count of Criteria (the hidden name "
     "qelNumberofRows) is 2",
     "J9", "Tavrin.Calculate"},
    {"QelOptionColumnInserted", "QelMatrix", Outside([](qelxl::Worksheet& ws) { ws.Columns(11).Insert(); }),
     "The Option columns of this Qel matrix hold 3 Options, but its count of Options (the hidden name "
     "qelNumberofColumns) is 2",
     "J9", "Tavrin.Calculate"},
    {"QelScoreDetailRowInserted", "QelMatrix", Outside([](qelxl::Worksheet& ws) { ws.Rows(14).Insert(); }),
     "The score detail rows of this Qel matrix hold 3 Criteria, but its count of Criteria (the hidden name "
     "qelNumberofRows) is 2",
     "J9", "Tavrin.Calculate"},
    // The markers of these blocks stand in locked cells: without the names they judge alone.
    {"QFDHowVersusHowRowInsertedBeforeTheNames", "QFD",
     BeforeTheNames([](qelxl::Worksheet& ws) { ws.Rows(30).Insert(); }),
     "The How-versus-How rows of this QFD worksheet no longer agree with its count of Hows (the hidden name "
     "qelNumberofColumns), 2: rows were inserted or deleted inside them",
     "K8", "Tavrin.InsertColumn"},
    {"QelScoreDetailRowInsertedBeforeTheNames", "QelMatrix",
     BeforeTheNames([](qelxl::Worksheet& ws) { ws.Rows(14).Insert(); }),
     "The score detail rows of this Qel matrix no longer agree with its count of Criteria (the hidden name "
     "qelNumberofRows), 2: rows were inserted or deleted inside them",
     "J9", "Tavrin.Calculate"},
    {"ImportanceItemRowInserted", "Importance", Outside([](qelxl::Worksheet& ws) { ws.Rows(10).Insert(); }),
     "The item rows of this importance worksheet hold 3 items, but its count of items (the hidden name "
     "qelNumberofRows) is 2",
     "D10", "Tavrin.InsertRow"},
    {"ImportanceMatrixColumnDeleted", "Importance",
     Outside([](qelxl::Worksheet& ws) { ws.Columns(11).Delete(); }),
     "The matrix columns of this importance worksheet hold 1 item, but its count of items (the hidden name "
     "qelNumberofRows) is 2",
     "D9", "Tavrin.Check"},
    {"FMEARowInsertedInFront", "FMEA", Outside([](qelxl::Worksheet& ws) { ws.Rows(12).Insert(); }),
     "The FMEA rows of this FMEA worksheet no longer agree with its count of FMEA rows (the hidden name "
     "qelNumberofRows), 1: rows were inserted or deleted before them, or they were moved, outside Tavrin (they start at row 13 "
     "instead of row 12)",
     "C12", "FMEA.InsertRow"},
    // The FMEA's sheet is open: a column inserted before its formulas moves
    // them, and one deleted under them takes them, rows kept.
    {"FMEAColumnInsertedInFront", "FMEA", [](qelxl::Worksheet& ws) { ws.Columns(5).Insert(); },
     "The FMEA rows of this FMEA worksheet no longer agree with its count of FMEA rows (the hidden name "
     "qelNumberofRows), 1: columns were inserted or deleted before them, or they were moved, outside Tavrin (they "
     "were moved 1 column to the right)",
     "C12", "FMEA.InsertRow"},
    {"FMEARPNColumnDeleted", "FMEA", [](qelxl::Worksheet& ws) { ws.Columns(14).Delete(); },
     "The FMEA rows of this FMEA worksheet no longer agree with its count of FMEA rows (the hidden name "
     "qelNumberofRows), 1: rows or columns were inserted or deleted outside Tavrin (the rows, or the column of "
     "their first RPN, were deleted)",
     "C12", "FMEA.InsertRow"},
};

class BlocksEditedElsewhere : public MethodSheetTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlocksEditedElsewhere, CheckSaysSoAndTheCommandsRefuse) {
    const BlockCase& c = GetParam();
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed(c.kind));
    ASSERT_EQ(qelcommon::BlockDisagreement(ws), "") << "a sheet as its commands leave it agrees";

    c.outside(ws);
    window->Sync();
    const std::string said = qelcommon::BlockDisagreement(ws);
    EXPECT_EQ(said.substr(0, std::string(c.said).size()), c.said) << said;
    EXPECT_NE(said.find("Undo that change: with Edit > Undo where it was made here, else in the program that made it"), std::string::npos) << said;

    using qelcommon::m_Interface::ReadNumberSetting;
    const auto rows = ReadNumberSetting(ws, "qelNumberofRows");
    const auto columns = ReadNumberSetting(ws, "qelNumberofColumns");
    const std::string before = ws.UsedRange().Address();
    Area().SelectAddress(c.selected);
    boxes->Answer(qel::vbYes); // a delete's question, if it came to be asked
    EXPECT_TRUE(window->RunCommand(c.command));
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{std::string(qelcommon::kBlockDisagreementTitle) + ": " + said});
    EXPECT_EQ(ReadNumberSetting(ws, "qelNumberofRows"), rows);
    EXPECT_EQ(ReadNumberSetting(ws, "qelNumberofColumns"), columns);
    EXPECT_EQ(ws.UsedRange().Address(), before);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlocksEditedElsewhere, ::testing::ValuesIn(kBlockCases),
                         [](const ::testing::TestParamInfo<BlockCase>& p) {
                             return std::string(p.param.name);
                         });

// An entry typed on a TOPSIS matrix whose rows another program changed: the
// recalculation after it cannot bring the results up to date, and says
// nothing, so the results are marked out of date as a Calculate its checks
// refuse marks them.
TEST_F(MethodSheetTest, TOPSISResultsTheBlocksKeepFromRecalculatingAreMarkedOutOfDate) {
    using qelcommon::m_Interface::ReadBooleanSetting;
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed("TOPSIS"));
    TypeInto("J9", "1");
    TypeInto("K9", "2");
    TypeInto("J10", "4");
    TypeInto("K10", "3");
    EXPECT_TRUE(window->RunCommand("Tavrin.Calculate"));
    ASSERT_EQ(ReadBooleanSetting(ws, "qelCalculated"), true) << ::testing::PrintToString(Boxes());
    qelxl::Shape* calculator = ws.Shapes().Find("qelCalculator");
    ASSERT_NE(calculator, nullptr);
    ASSERT_FALSE(calculator->Visible);
    const std::size_t shown = Boxes().size();

    Outside([](qelxl::Worksheet& sheet) { sheet.Rows(10).Insert(); })(ws);
    TypeInto("J9", "5");

    EXPECT_EQ(Boxes().size(), shown) << "the recalculation after a typed entry is quiet";
    EXPECT_EQ(ReadBooleanSetting(ws, "qelCalculated"), false);
    EXPECT_TRUE(calculator->Visible);
}

// The same on a Qel matrix, whose typed entries recalculate its scores in
// the same quiet way: scores the blocks keep from following an entry are
// marked out of date.
TEST_F(MethodSheetTest, QelScoresTheBlocksKeepFromRecalculatingAreMarkedOutOfDate) {
    using qelcommon::m_Interface::ReadBooleanSetting;
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed("QelMatrix"));
    for (const char* row : {"9", "10"}) {
        TypeInto(std::string("E") + row, "0");
        TypeInto(std::string("F") + row, "10");
        TypeInto(std::string("G") + row, "20");
    }
    TypeInto("J9", "5");
    TypeInto("K9", "12");
    TypeInto("J10", "10");
    TypeInto("K10", "15");
    ASSERT_EQ(ws.Range("J11").Value(), qel::Variant(1.5)) << ::testing::PrintToString(Boxes());
    ASSERT_EQ(ReadBooleanSetting(ws, "qelCalculated"), true);
    qelxl::Shape* calculator = ws.Shapes().Find("qelCalculator");
    ASSERT_NE(calculator, nullptr);
    ASSERT_FALSE(calculator->Visible);
    const std::size_t shown = Boxes().size();

    Outside([](qelxl::Worksheet& sheet) { sheet.Columns(11).Insert(); })(ws);
    TypeInto("J9", "8");

    EXPECT_EQ(Boxes().size(), shown) << "the recalculation after a typed entry is quiet";
    EXPECT_EQ(ws.Range("J11").Value(), qel::Variant(1.5)) << "the totals stay as they were";
    EXPECT_EQ(ReadBooleanSetting(ws, "qelCalculated"), false);
    EXPECT_TRUE(calculator->Visible);
}

// A Calculate the blocks refuse leaves the results out of date, and the mark
// that says so stays in the total row: a row inserted among the Criteria
// moved that row and the mark down, where the count no longer finds them.
TEST_F(MethodSheetTest, TheMarkOfResultsTheBlocksRefuseStaysInTheTotalRow) {
    Start();
    for (const auto& [kind, caption] :
         {std::pair{"TOPSIS", "Score"}, std::pair{"QelMatrix", "Total Score"}}) {
        SCOPED_TRACE(kind);
        qelxl::Worksheet& ws = Make(MethodKindNamed(kind));
        qelxl::Shape* calculator = ws.Shapes().Find("qelCalculator");
        ASSERT_NE(calculator, nullptr);
        Outside([](qelxl::Worksheet& sheet) { sheet.Rows(10).Insert(); })(ws);
        ASSERT_EQ(qel::CStr(ws.Range("D12").Value()), caption);
        const std::size_t shown = Boxes().size();

        Area().SelectAddress("J9");
        EXPECT_TRUE(window->RunCommand("Tavrin.Calculate"));

        EXPECT_EQ(Boxes().size(), shown + 1);
        EXPECT_TRUE(calculator->Visible);
        const qelxl::Range total = ws.Range("I12");
        EXPECT_GE(calculator->Top, total.Top());
        EXPECT_LE(calculator->Top + calculator->Height, total.Top() + total.Height());
    }
}

// A house whose What rows LibreOffice changed: a row inserted between its two
// Whats (data/lo_insert_what.py made the file), so that the sums read by the
// count of 2 miss the last What. Opening it says so once, naming the sheet,
// before anyone reads those sums; the commands then refuse as before.
TEST_F(MethodSheetTest, AHouseEditedInLibreOfficeIsToldOfOnceAsItOpens) {
    Start();
    const std::string path =
        std::string(QEL_TEST_DATA_DIR) + "/host/app/tests/data/house-what-inserted-elsewhere.xlsx";
    dialogs->Choose({QString::fromStdString(path)});
    ASSERT_TRUE(window->Open());
    const std::string said =
        "The What rows of this QFD worksheet hold 3 Whats, but its count of Whats (the hidden name "
        "qelNumberofRows) is 2: rows were inserted or deleted inside them outside Tavrin, so what reads 2 "
        "Whats there would miss some or take others. Undo that change: with Edit > Undo where it was made here, "
        "else in the program that made it; until the "
        "rows and the count agree, Tavrin leaves this worksheet as it is.";
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(qelcommon::kBlockDisagreementTitle) +
                                                ": Worksheet \"House\": " + said});
    qelxl::Worksheet& ws = Active();
    ASSERT_EQ(ws.GetName(), "House");
    EXPECT_EQ(qel::CStr(ws.Range("D10").Value()), "Assembly time");

    Area().SelectAddress("D9");
    EXPECT_TRUE(window->RunCommand("Tavrin.InsertRow"));
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes().back(), std::string(qelcommon::kBlockDisagreementTitle) + ": " + said);
    EXPECT_EQ(qelcommon::m_Interface::ReadSetting(ws, "qelNumberofRows"), "2");
}

// The FMEA sheet is open to every edit, so its block can be cut and pasted
// elsewhere here, as whole rows or as the cells of its columns, onto its own
// sheet or another: the cut takes the block's name with it, the commands
// refuse, and the way back they name is this program's Undo, which puts the
// rows and their name back (Redo moves them again). A cut of part of the
// block is an edit inside it, which every command takes.
struct FMEACut {
    const char* name;
    const char* cut;
    const char* onto; // the sheet of the paste; nullptr: the FMEA's own
    const char* to;
    const char* found; // what the refusal says of where the rows went; nullptr: an edit inside
};

void PrintTo(const FMEACut& c, std::ostream* os) {
    *os << c.name;
}

const FMEACut kFMEACuts[] = {
    {"WholeRows", "12:14", nullptr, "A30", "(they start at row 30 instead of row 12)"},
    {"ItsCells", "C12:X14", nullptr, "C30", "(they start at row 30 instead of row 12)"},
    {"ItsCellsSideways", "C12:X14", nullptr, "E12", "(they were moved 2 columns to the right)"},
    {"ItsCellsOntoAnotherSheet", "C12:X14", "Sheet1", "C12", "(they were moved to the sheet Sheet1)"},
    {"WholeRowsOntoAnotherSheet", "12:14", "Sheet1", "A12", "(they were moved to the sheet Sheet1)"},
    {"OneRowOfItsCells", "C13:X13", nullptr, "C30", nullptr},
    {"ItsTextsOnly", "C12:M14", nullptr, "C30", nullptr},
};

class FMEACutAway : public MethodSheetTest, public ::testing::WithParamInterface<FMEACut> {};

TEST_P(FMEACutAway, IsRefusedUntilUndoneHereUnlessItIsAnEditInside) {
    using qelcommon::m_Interface::ReadNumberSetting;
    const FMEACut& c = GetParam();
    Start();
    qelxl::Worksheet& ws = Make(MethodKindNamed("FMEA"));
    Area().SelectAddress("C13:C14");
    ASSERT_TRUE(window->RunCommand("FMEA.InsertRow"));
    ASSERT_EQ(ReadNumberSetting(ws, "qelNumberofRows"), 3);
    TypeInto("E13", "Seal leaks");
    Activate();
    Area().SelectAddress(c.cut);
    Area().setFocus();
    Press(Qt::Key_X, Qt::ControlModifier);
    if (c.onto) book->Worksheets().Item(c.onto).Activate();
    window->Sync();
    Area().SelectAddress(c.to);
    Area().setFocus();
    Press(Qt::Key_V, Qt::ControlModifier);
    ws.Activate();
    window->Sync();
    ASSERT_EQ(qel::CStr(ws.Range("E13").Value()), "") << "the cut was not pasted";

    const std::size_t shown = Boxes().size();
    Area().SelectAddress("C13");
    EXPECT_TRUE(window->RunCommand("FMEA.InsertRow"));
    if (!c.found) {
        EXPECT_EQ(ReadNumberSetting(ws, "qelNumberofRows"), 4);
        EXPECT_EQ(Boxes().size(), shown) << Boxes().back();
        return;
    }
    const std::string said = qelcommon::BlockDisagreement(ws);
    EXPECT_NE(said.find(" were inserted or deleted before them, or they were moved, outside Tavrin " +
                        std::string(c.found) + ", so"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Undo that change: with Edit > Undo where it was made here"), std::string::npos) << said;
    ASSERT_EQ(Boxes().size(), shown + 1);
    EXPECT_EQ(Boxes().back(), std::string(qelcommon::kBlockDisagreementTitle) + ": " + said);
    EXPECT_EQ(ReadNumberSetting(ws, "qelNumberofRows"), 3);

    EXPECT_TRUE(window->RunCommand("Edit.Undo"));
    EXPECT_EQ(qel::CStr(ws.Range("E13").Value()), "Seal leaks");
    EXPECT_EQ(qelcommon::BlockDisagreement(ws), "");
    EXPECT_TRUE(window->RunCommand("Edit.Redo"));
    EXPECT_EQ(qelcommon::BlockDisagreement(ws), said);
    EXPECT_TRUE(window->RunCommand("Edit.Undo"));
    ws.Activate();
    window->Sync();
    Area().SelectAddress("C13");
    EXPECT_TRUE(window->RunCommand("FMEA.InsertRow"));
    EXPECT_EQ(ReadNumberSetting(ws, "qelNumberofRows"), 4) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(qel::CStr(ws.Range("E14").Value()), "Seal leaks") << "the new row went in above the person's";
}

INSTANTIATE_TEST_SUITE_P(Cuts, FMEACutAway, ::testing::ValuesIn(kFMEACuts),
                         [](const ::testing::TestParamInfo<FMEACut>& p) {
                             return std::string(p.param.name);
                         });

// A workbook saved before the blocks were named: opening it finds them as
// their commands left them and names them, which is no change of the
// person's, so closing it straight away asks nothing.
TEST_F(MethodSheetTest, AWorkbookWrittenBeforeTheBlocksWereNamedOpensUnchanged) {
    Start();
    for (const char* kind : {"QFD", "FMEA"})
        Make(MethodKindNamed(kind));
    for (const char* sheet : {"House", "FMEA"})
        DropBlockNames(book->Worksheets().Item(sheet));
    const std::string path = (home->Path() / "before-names.xlsx").string();
    dialogs->Choose({QString::fromStdString(path)});
    ASSERT_TRUE(window->SaveAs());
    ASSERT_TRUE(window->CloseWorkbook());

    dialogs->Choose({QString::fromStdString(path)});
    ASSERT_TRUE(window->Open());
    qelxl::Workbook& opened = app.ActiveWorkbook();
    EXPECT_NE(opened.Worksheets().Item("House").Names().Find("qelWhatRows"), nullptr) << "named as it opened";
    EXPECT_TRUE(opened.Saved());
    const std::size_t shown = Boxes().size();
    EXPECT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(Boxes().size(), shown) << Boxes().back();
}

} // namespace
} // namespace windowtest
