// The edits stage reaches the sheets' objects and the workbook only through
// the model handed to it: a stand-in model sees each edit once, with the
// sheet, lines and area the edit concerns, and nothing else.
#include "book.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qelxl::Area;
using qelxl::StructuralEdit;
using qelxl::Worksheet;

struct Seen {
    std::vector<StructuralEdit> edits;
    int linesFollowed = 0;
    std::vector<Worksheet*> sheetsDeleted;
    struct Copy {
        Area from;
        long row, col;
    };
    std::vector<Copy> copies, moves;
};

// Holds Seen only by reference and gives the engine fixed answers, so a result cannot depend on
// real drawing objects. Each test declares its Seen after the Book, so it is gone before the book
// is; the model must not write to it while being destroyed.
class StandInModel final : public qelxl::detail::EditModel {
public:
    explicit StandInModel(Seen& seen) : seen_(seen) {}
    bool SplitsMerge(Worksheet&, const StructuralEdit&) override { return false; }
    double LineStart(Worksheet&, bool, long line) override { return 15.0 * static_cast<double>(line - 1); }
    void FollowLines(Worksheet&, bool, double, double, long, long) override { ++seen_.linesFollowed; }
    void FollowEdit(const StructuralEdit& e) override { seen_.edits.push_back(e); }
    void FollowSheetDeleted(Worksheet& ws) override { seen_.sheetsDeleted.push_back(&ws); }
    // One call is one entry, however many target areas it carries. Only the first area's top left
    // cell is kept, so the list must not be empty.
    void CopyObjects(Worksheet&, const Area& from, Worksheet&, const std::vector<Area>& to) override {
        seen_.copies.push_back({from, to.front().row1, to.front().col1});
    }
    void MoveObjects(Worksheet&, const Area& from, Worksheet&, long row, long col) override {
        seen_.moves.push_back({from, row, col});
    }
    void NameCopied(const qelxl::detail::NameRec&, int) override {}

private:
    Seen& seen_;
};

struct ModelCase {
    const char* name;
    void (*edit)(sheettest::Book&);
    // The edit the model is told of (count 0: none).
    StructuralEdit::Kind kind;
    // The sign of count tells an insert from a delete: rows 5:6 inserted are first 5, count 2,
    // while B2:C3 deleted upwards is first 2, count -2. The band is the span across those lines,
    // here columns 2 to 3, and it runs from 1 to the sheet's limit for whole lines.
    long first, count, bandFirst, bandLast;
    bool wholeLines; // drawing objects follow the lines
    long copyRow;    // where copied cells' objects go (0: no copy)
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

// The copy row's Kind is only a filler: with count 0 the test does not compare it.
const ModelCase kCases[] = {
    {"WholeRowsInserted", [](sheettest::Book& b) { b.ws.Range("5:6").EntireRow().Insert(); },
     StructuralEdit::Rows, 5, 2, 1, qelxl::kMaxColumns, true, 0},
    {"WholeColumnDeleted", [](sheettest::Book& b) { b.ws.Columns(2).Delete(); }, StructuralEdit::Columns, 2, -1,
     1, qelxl::kMaxRows, true, 0},
    {"BandShiftedUp", [](sheettest::Book& b) { b.ws.Range("B2:C3").Delete(qelxl::xlShiftUp); },
     StructuralEdit::Rows, 2, -2, 2, 3, false, 0},
    {"CellsCopied", [](sheettest::Book& b) { b.ws.Range("A1:B2").Copy(b.ws.Range("D4")); }, StructuralEdit::Rows,
     0, 0, 0, 0, false, 4},
};

class EditModelSeesEdits : public ::testing::TestWithParam<ModelCase> {};

// The cells are written before the model is attached, so that what it records comes from the
// case's edit alone.
TEST_P(EditModelSeesEdits, OnceWithTheLinesAndAreaEdited) {
    const ModelCase& c = GetParam();
    sheettest::Book b;
    b.ws.Range("A1").SetFormula("=SUM(A2:A9)");
    b.ws.Range("B2").SetValue(2.0);
    Seen seen;
    // The engine takes ownership here; from now on the test can look only at Seen.
    b.book.GetEngine().edits.Attach(std::make_unique<StandInModel>(seen));
    c.edit(b);
    if (c.count == 0) {
        EXPECT_TRUE(seen.edits.empty());
    } else {
        // An assertion that ends the test, because the next line takes element 0.
        ASSERT_EQ(seen.edits.size(), 1u);
        const StructuralEdit& e = seen.edits[0];
        EXPECT_EQ(e.sheet, &b.ws);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.first, c.first);
        EXPECT_EQ(e.count, c.count);
        EXPECT_EQ(e.bandFirst, c.bandFirst);
        EXPECT_EQ(e.bandLast, c.bandLast);
        EXPECT_EQ(b.book.GetEngine().edits.sheetEdits[b.ws.Id()], 1u);
    }
    EXPECT_EQ(seen.linesFollowed, c.wholeLines ? 1 : 0);
    if (c.copyRow) {
        ASSERT_EQ(seen.copies.size(), 1u);
        // An Area is first row, first column, last row, last column, so A1:B2 is 1, 1, 2, 2.
        EXPECT_EQ(seen.copies[0].from, (Area{1, 1, 2, 2}));
        EXPECT_EQ(seen.copies[0].row, c.copyRow);
        EXPECT_EQ(seen.copies[0].col, 4);
    } else {
        EXPECT_TRUE(seen.copies.empty());
    }
    EXPECT_TRUE(seen.sheetsDeleted.empty());
    EXPECT_TRUE(seen.moves.empty());
}

INSTANTIATE_TEST_SUITE_P(Edits, EditModelSeesEdits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModelCase>& row) { return std::string(row.param.name); });

// Moved cells take their objects to the new place, and the cells left lose
// theirs: the model is told once, as a move and not a copy.
TEST(EditModel, SeesMovedCellsOnceAsAMove) {
    sheettest::Book b;
    b.ws.Range("A1").SetValue(1.0);
    Seen seen;
    b.book.GetEngine().edits.Attach(std::make_unique<StandInModel>(seen));
    b.ws.Range("A1:B2").Cut(b.ws.Range("D4"));
    ASSERT_EQ(seen.moves.size(), 1u);
    EXPECT_EQ(seen.moves[0].from, (Area{1, 1, 2, 2}));
    EXPECT_EQ(seen.moves[0].row, 4);
    EXPECT_EQ(seen.moves[0].col, 4);
    EXPECT_TRUE(seen.copies.empty());
    EXPECT_TRUE(seen.edits.empty()) << "no lines were inserted or deleted";
}

TEST(EditModel, SeesASheetDeletedOnceAndItsReadersTurnToRef) {
    sheettest::Book b;
    b.app.SetDisplayAlerts(false);
    b.other.Range("A1").SetValue(5.0);
    b.ws.Range("A1").SetFormula("=Sheet2!A1*2");
    Seen seen;
    b.book.GetEngine().edits.Attach(std::make_unique<StandInModel>(seen));
    // The address is taken while the sheet still exists. After the delete it is only compared, and
    // neither it nor b.other may be followed.
    Worksheet* gone = &b.other;
    ASSERT_TRUE(b.other.Delete());
    ASSERT_EQ(seen.sheetsDeleted.size(), 1u);
    EXPECT_EQ(seen.sheetsDeleted[0], gone);
    EXPECT_TRUE(seen.edits.empty());
    // Only the reference is replaced; the rest of the formula, the doubling, stays as written.
    EXPECT_EQ(b.ws.Range("A1").Formula(), "=#REF!*2");
}

} // namespace
