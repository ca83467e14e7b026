// A long edit is heard from as it goes, not only by its calculation: Undo
// and Redo putting many cells back say so and step through them, and the
// table of the cells' readers growing under a large paste says that the work
// goes on. Growing, the formula records stay where they are: a million of
// them moved at once stood the edit still.
#include "book.h"

#include "formula/records.h"

#include "qel/progress.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EditHeard : qel::Progress {
    std::vector<std::string> stages;
    long steps = 0, lastStep = 0, going = 0;
    void Stage(const std::string& what, long count) override { stages.push_back(what + " / " + std::to_string(count)); }
    bool Step(long done) override {
        ++steps;
        lastStep = done;
        return true;
    }
    void StillGoing() override { ++going; }
};

// A: numbers, B: formulas reading them, one a row.
void FillRead(qelxl::Worksheet& ws, long rows) {
    qelxl::Grid numbers(static_cast<size_t>(rows), std::vector<qelxl::Variant>(1));
    for (size_t r = 0; r < numbers.size(); ++r)
        numbers[r][0] = static_cast<double>(r + 1);
    const std::string last = std::to_string(rows);
    ws.Range("A1:A" + last).SetValues(numbers);
    ws.Range("B1:B" + last).SetFormula("=A1*2");
}

TEST(EditProgress, UndoAndRedoOfALongPasteSayTheyPutTheCellsBack) {
    constexpr long kPasted = 20000;
    sheettest::Book b;
    FillRead(b.ws, kPasted);
    b.book.Calculate();
    qelxl::UserActions user(b.app);
    qelxl::EditRecord pasted;
    {
        qelxl::Recorded on(&pasted);
        user.Paste(b.ws.Range("B1:B20000"), b.ws.Range("D1"));
    }
    ASSERT_EQ(qel::CStr(b.ws.Range("D20000").Formula()), "=C20000*2");
    qelxl::EditRecord undone, redone;
    const struct {
        const char* turn;
        qelxl::EditRecord& from;
        qelxl::EditRecord& into;
        std::string d20000; // the formula after the turn
    } turns[] = {{"Undo", pasted, undone, ""}, {"Redo", undone, redone, "=C20000*2"}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.turn);
        EditHeard heard;
        b.book.SetCalculationProgress(&heard);
        {
            qelxl::Recorded on(&t.into);
            t.from.Undo();
        }
        b.book.SetCalculationProgress(nullptr);
        ASSERT_FALSE(heard.stages.empty());
        EXPECT_EQ(heard.stages.front(), "Putting back 20000 cells\u2026 / 20000");
        EXPECT_GE(heard.steps, kPasted / 4096);
        EXPECT_LE(heard.lastStep, kPasted);
        EXPECT_EQ(qel::CStr(b.ws.Range("D20000").Formula()), t.d20000);
    }
    b.app.CalculateStep();
    EXPECT_EQ(b.ws.Range("D3").Value(), qelxl::Variant(0.0));
}

TEST(EditProgress, TheReadersTableGrowingUnderAPasteIsHeardFrom) {
    // 40,000 cells read, then 40,000 more: the table of their readers grows
    // from room for 65,536 keys to room for 131,072 within the paste.
    constexpr long kRead = 40000;
    sheettest::Book b;
    FillRead(b.ws, kRead);
    b.book.Calculate();
    EditHeard heard;
    b.book.SetCalculationProgress(&heard);
    qelxl::UserActions user(b.app);
    user.Paste(b.ws.Range("B1:B40000"), b.ws.Range("D1"));
    b.book.SetCalculationProgress(nullptr);
    EXPECT_GE(heard.going, 1);
    EXPECT_EQ(qel::CStr(b.ws.Range("D40000").Formula()), "=C40000*2");
}

TEST(EditProgress, FormulaRecordsStayWhereTheyAreAsTheTableGrows) {
    qelxl::detail::FormulaTable table;
    constexpr int kEarly = 5000, kMore = 100000;
    for (int i = 0; i < kEarly; ++i)
        ASSERT_EQ(table.Allocate(), i);
    const qelxl::detail::FormulaRec* early = &table[kEarly - 1];
    table[kEarly - 1].vnum = 42;
    for (int i = 0; i < kMore; ++i)
        table.Allocate();
    EXPECT_EQ(&table[kEarly - 1], early);
    EXPECT_EQ(table[kEarly - 1].vnum, 42);
    EXPECT_EQ(table.size(), static_cast<size_t>(kEarly + kMore));
    // A freed id comes back first, as a fresh record.
    table.Free(7);
    EXPECT_EQ(table.Allocate(), 7);
    EXPECT_EQ(table[7].vnum, 0);
}

} // namespace
