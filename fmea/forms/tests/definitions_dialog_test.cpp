// The definitions dialog offscreen: the tab it opens on for the active cell,
// the hint, where a double-click writes a rank, and resizing; and the rank
// written without the dialog.
#include "fmea_fixture.h"

#include "qelFMEA/FormSheet.h"
#include "qelFMEA/frm_Definitions.h"

#include "qel/gui/grid.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/variant.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace fmeatest {
namespace {

using qelFMEA::frm_Definitions;

// Three rows in the FMEA put the rating cells in rows 12 to 14, between the header in row 11 and
// the first row below the form, 15.
class DefinitionsDialogTest : public FmeaTest {
protected:
    void SetUp() override {
        FmeaTest::SetUp();
        NewFMEA(3);
    }
    // Opens the dialog on the cell (row, column) and lets the tab control report.
    std::unique_ptr<frm_Definitions> Open(long row, long column) {
        // Selected before the dialog is built, which reads the active cell to choose its tab and
        // to decide whether a rank may be written.
        Select(row, column, row, column);
        auto dialog = std::make_unique<frm_Definitions>();
        // Connected before anything can close the dialog. The lambda uses the fixture, so the
        // dialog must not outlive it; the tests keep it in a local variable.
        QObject::connect(dialog.get(), &QDialog::finished, [this] { ++closed; });
        // Shown for real, as isVisible is true only when the widget and its parents are on show.
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    // A count and not a flag, so that closing twice would be noticed too.
    int closed = 0;
};

struct ActiveCellCase {
    const char* name;
    long row, column;
    // Differs from kind for a descriptive column, which has kind 0 but still opens on table 1.
    long tab;    // the table shown (1 severity, 2 occurrence, 3 detectability)
    long kind;   // DefinitionKind: 0 when the column is no rating column
    bool writes; // hint shown and a double-click on that table writes
};

void PrintTo(const ActiveCellCase& c, std::ostream* os) {
    *os << c.name;
}

class DefinitionsActiveCell : public DefinitionsDialogTest,
                              public ::testing::WithParamInterface<ActiveCellCase> {};

TEST_P(DefinitionsActiveCell, ChoosesTheTabTheHintAndWhetherARankLands) {
    const ActiveCellCase& c = GetParam();
    // Read before the dialog opens, so that loading it counts as well when the cell must stay as
    // it was.
    const qel::Variant before = Sheet().Cells(c.row, c.column).Value();
    auto dialog = Open(c.row, c.column);
    EXPECT_EQ(dialog->model(), (frm_Definitions::Model{c.kind, c.writes}));
    EXPECT_TRUE(dialog->Grid(c.tab)->parentWidget()->isVisible());
    EXPECT_EQ(dialog->qelTabControl1->SelectedTab()->Index(), c.tab);
    // The tables run from rank 10 down to rank 1, so row r holds rank 11 - r. Without ten rows the
    // click below would not mean rank 7.
    ASSERT_EQ(dialog->Grid(c.tab)->Rows(), 10);

    // The handler is called directly with table and row: row 4 is rank 11 - 4 = 7.
    dialog->sGrid_DblClick(c.tab, 4); // rank 7
    if (c.writes) {
        EXPECT_EQ(closed, 1);
        const qel::Variant v = Sheet().Cells(c.row, c.column).Value();
        ASSERT_TRUE(v.IsDouble()) << "the rank is stored as a number";
        EXPECT_EQ(v.AsDouble(), 7);
    } else {
        EXPECT_EQ(closed, 0);
        // Compared as text, which suits the empty, text and number cells of the table alike.
        EXPECT_EQ(qel::CStr(Sheet().Cells(c.row, c.column).Value()), qel::CStr(before));
    }
    EXPECT_TRUE(Reports().empty());
}

// Rows 11 and 15 lie just outside the data rows 12 to 14. Their column still selects the severity
// table, but the hint is off and nothing lands. The two sets of ratings share the tables, as S2
// shows.
const ActiveCellCase kActiveCells[] = {
    {"SeverityOfSet2", 13, col::S2, 1, 1, true},       {"OccurrenceOfSet1", 12, col::O1, 2, 2, true},
    {"DetectabilityOfSet1", 14, col::D1, 3, 3, true},  {"DescriptiveColumn", 12, col::Item, 1, 0, false},
    {"HeaderRowOfSeverity", 11, col::S1, 1, 1, false}, {"SeverityBelowTheLastRow", 15, col::S1, 1, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cells, DefinitionsActiveCell, ::testing::ValuesIn(kActiveCells),
                         [](const ::testing::TestParamInfo<ActiveCellCase>& i) {
                             return std::string(i.param.name);
                         });

struct RankCase {
    const char* name;
    long row, column;
    // Compared with the kind of the target column; a severity rank, kind 1, is refused by an
    // occurrence cell even in a valid row.
    long kind; // of the table the rank comes from
    bool written;
};

void PrintTo(const RankCase& c, std::ostream* os) {
    *os << c.name;
}

class DefinitionsRank : public DefinitionsDialogTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(DefinitionsRank, LandsOnlyInARatingCellOfItsKind) {
    const RankCase& c = GetParam();
    qelxl::Worksheet& ws = Sheet();
    const qel::Variant before = ws.Cells(c.row, c.column).Value();
    // The rank is handed over as text, as a grid cell gives it, and has to arrive as a number. The
    // return value says whether it was written.
    EXPECT_EQ(qelFMEA::forms::WriteRank(ws, ws.Cells(c.row, c.column), c.kind, "7"), c.written);
    const qel::Variant after = ws.Cells(c.row, c.column).Value();
    if (c.written) {
        ASSERT_TRUE(after.IsDouble()) << "the rank is stored as a number";
        EXPECT_EQ(after.AsDouble(), 7);
    } else {
        EXPECT_EQ(qel::CStr(after), qel::CStr(before));
    }
}

const RankCase kRanks[] = {
    {"SeverityOfSet1", 12, col::S1, 1, true},       {"DetectabilityOfSet2", 14, col::D2, 3, true},
    {"OccurrenceCellOfASeverityRank", 12, col::O1, 1, false}, {"HeaderRow", 11, col::S1, 1, false},
    {"BelowTheLastRow", 15, col::S1, 1, false},     {"DescriptiveColumn", 12, col::Item, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cells, DefinitionsRank, ::testing::ValuesIn(kRanks),
                         [](const ::testing::TestParamInfo<RankCase>& i) { return std::string(i.param.name); });

TEST_F(DefinitionsDialogTest, AWrittenRankRecomputesTheRPN) {
    Type(12, col::S1, "2");
    Type(12, col::O1, "3");
    Type(12, col::D1, "4");
    // 2 * 3 * 4 = 24, asserted first so that the later value proves a recalculation.
    ASSERT_EQ(qel::CDbl(Sheet().Cells(12, col::RPN1).Value()), 24);
    auto dialog = Open(12, col::O1);
    // Row 1 is rank 10, so the product becomes 2 * 10 * 4 = 80, without a call to recalculate
    // here.
    dialog->sGrid_DblClick(2, 1); // rank 10
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(qel::CDbl(Sheet().Cells(12, col::RPN1).Value()), 80);
}

TEST_F(DefinitionsDialogTest, ATableOfAnotherKindWritesNothing) {
    auto dialog = Open(12, col::D2);
    // The user turns to the occurrence table while the active cell remains a detectability cell.
    // The kind shown then no longer matches the column, which must stop the write.
    dialog->qelTabControl1_TabClick(&dialog->qelTabControl1->Item("O"));
    EXPECT_EQ(dialog->model().definitionKind, 2);
    EXPECT_TRUE(dialog->pb_Occurrence->isVisible());
    EXPECT_FALSE(dialog->pb_Detectability->isVisible());
    dialog->sGrid_DblClick(2, 3);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Sheet().Cells(12, col::D2).Value().IsDouble());
    EXPECT_EQ(qel::CDbl(Sheet().Cells(12, col::D2).Value()), 1) << "the new row's rating stays";
}

TEST_F(DefinitionsDialogTest, ALockedCellIsReportedAndTheDialogStaysOpen) {
    auto dialog = Open(12, col::S1);
    // Protected after the dialog has loaded, so the refusal comes from writing the rank.
    Sheet().Protect();
    dialog->sGrid_DblClick(1, 2);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.frm_Definitions.sGrid_Severity_DblClick"});
    // The new row's rating of 1 stays.
    EXPECT_EQ(qel::CDbl(Sheet().Cells(12, col::S1).Value()), 1);
}

TEST_F(DefinitionsDialogTest, ResizingGrowsTheGridsAndMovesClose) {
    auto dialog = Open(12, col::S1);
    // Taken after the dialog was shown and its events were handled, so these are the settled
    // positions that the resize is measured against.
    const QRect grid = dialog->sGrid_Occurrence->geometry(), close = dialog->but_Close->geometry(),
                hint = dialog->lb_Double_Click->geometry();
    dialog->resize(dialog->width() + 60, dialog->height() + 40);
    QApplication::processEvents();
    // The active severity cell puts the severity table in front, so this grid sits on a tab that
    // is not showing and must grow all the same.
    EXPECT_EQ(dialog->sGrid_Occurrence->size(), grid.size() + QSize(60, 40));
    EXPECT_EQ(dialog->but_Close->pos(), close.topLeft() + QPoint(60, 40));
    // Close moves with the corner but keeps its size, while the hint keeps both place and size.
    EXPECT_EQ(dialog->but_Close->size(), close.size());
    EXPECT_EQ(dialog->lb_Double_Click->geometry(), hint);
}

} // namespace
} // namespace fmeatest
