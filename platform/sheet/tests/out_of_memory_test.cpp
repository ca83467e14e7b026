// The engine when memory runs out, at whichever allocation it runs out:
// whole rows or columns inserted into or deleted from a sheet's store are
// inserted or deleted whole or not at all (the line maps, the cells and
// texts, the line attributes and the sums of line sizes read as before); a
// new workbook or worksheet is made whole or not at all; and a calculation
// stopped partway leaves the next one to finish it as one from scratch would,
// memory running out in a function being no value. Cells written under an
// edit's record that run out of memory partway are given back whole by the
// record.
#include "book.h"
#include "store/store.h"

#include "qel/sheet/editrecord.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace storelines {
namespace {

using qel::testing::AllocationCount;
using qelxl::detail::Cell;
using qelxl::detail::SheetStore;
using qelxl::detail::VT;

constexpr long kRows = 700, kColumns = 6;

// A store whose row and column maps were edited before (pieces, not one
// run), with numbers and texts and some rows and columns sized or hidden.
void Fill(SheetStore& st) {
    for (long r = 1; r <= kRows; ++r)
        for (long c = 1; c <= kColumns; ++c) {
            Cell& cell = st.At(r, c);
            if ((r + c) % 3 == 0)
                st.PutConstant(cell, qelxl::Variant("text " + std::to_string(r * 10 + c)));
            else
                st.PutConstant(cell, qelxl::Variant(static_cast<double>(r * 10 + c)));
        }
    for (long r = 5; r <= kRows; r += 37)
        st.ChangeLine(true, r, [&](qelxl::detail::LineInfo& li) { li.size = 10 + static_cast<double>(r % 7); });
    st.ChangeLine(true, 40, [](qelxl::detail::LineInfo& li) { li.hidden = true; });
    st.ChangeLine(false, 3, [](qelxl::detail::LineInfo& li) { li.size = 20; });
    st.DeleteLines(true, 100, 120);
    st.InsertLines(true, 30, 5);
    st.InsertLines(false, 2, 1);
    // The sums are kept from here on.
    (void)st.Extent(true, 1, kRows);
    (void)st.Extent(false, 1, kColumns + 2);
}

// What the store holds, by logical line: each cell's value, each line's
// attributes and where it starts.
std::vector<std::string> Picture(const SheetStore& st) {
    std::vector<std::string> out;
    for (long r = 1; r <= kRows + 40; ++r) {
        std::string line = std::to_string(r) + " at " + std::to_string(st.rows.Phys(r)) + ":";
        for (long c = 1; c <= kColumns + 3; ++c) {
            const Cell* cell = st.Find(r, c);
            if (!cell || cell->type == VT::Empty) continue;
            line += " " + std::to_string(c) + "=" +
                    (cell->type == VT::Text ? st.texts[cell->aux] : std::to_string(cell->num));
        }
        if (const qelxl::detail::LineInfo* li = st.Line(true, r))
            line += " size " + std::to_string(li->size) + (li->hidden ? " hidden" : "");
        line += " top " + std::to_string(st.Extent(true, 1, r - 1));
        out.push_back(line);
    }
    for (long c = 1; c <= kColumns + 3; ++c)
        out.push_back("column " + std::to_string(c) + " at " + std::to_string(st.cols.Phys(c)) + " left " +
                      std::to_string(st.Extent(false, 1, c - 1)));
    return out;
}

struct LineEdit {
    const char* name;
    std::function<void(SheetStore&)> edit;
};

const LineEdit kEdits[] = {
    {"RowsDeleted", [](SheetStore& st) { st.DeleteLines(true, 3, 60); }},
    {"RowsDeletedAcrossEarlierEdits", [](SheetStore& st) { st.DeleteLines(true, 25, 130); }},
    {"RowsInserted", [](SheetStore& st) { st.InsertLines(true, 10, 50); }},
    {"ColumnsDeleted", [](SheetStore& st) { st.DeleteLines(false, 2, 3); }},
    {"ColumnsInserted", [](SheetStore& st) { st.InsertLines(false, 1, 2); }},
};

void PrintTo(const LineEdit& e, std::ostream* out) {
    *out << e.name;
}

class StoreLines : public ::testing::TestWithParam<LineEdit> {};

TEST_P(StoreLines, AreEditedWholeOrNotAtAllWhenMemoryRunsOut) {
    const LineEdit& e = GetParam();
    long count = 0;
    std::vector<std::string> done;
    {
        SheetStore st;
        Fill(st);
        {
            AllocationCount counting;
            e.edit(st);
            count = counting.Counted();
        }
        done = Picture(st);
    }
    ASSERT_GT(count, 0);
    long refused = 0;
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        SheetStore st;
        Fill(st);
        const std::vector<std::string> before = Picture(st);
        bool ranOut = false;
        {
            AllocationCount failing(n);
            try {
                e.edit(st);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
        }
        refused += ranOut;
        EXPECT_EQ(Picture(st), ranOut ? before : done);
        // The store goes on working: the same edit made afterwards is made whole.
        if (ranOut) {
            e.edit(st);
            EXPECT_EQ(Picture(st), done);
        }
    }
    EXPECT_GT(refused, 0) << "memory never ran out inside the edit";
}

INSTANTIATE_TEST_SUITE_P(Edits, StoreLines, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<LineEdit>& i) { return std::string(i.param.name); });

// The workbooks, their sheets (with code names) and which are active.
std::vector<std::string> Books(qelxl::Application& app) {
    std::vector<std::string> out;
    qelxl::Workbooks& books = app.GetWorkbooks();
    for (long i = 1; i <= books.Count(); ++i) {
        qelxl::Workbook& book = books.Item(i);
        std::string line = book.GetName() + ":";
        qelxl::Worksheets& sheets = book.GetWorksheets();
        for (long j = 1; j <= sheets.Count(); ++j)
            line += " " + sheets.Item(j).GetName() + "/" + sheets.Item(j).CodeName();
        out.push_back(line + ", active " + book.ActiveSheet().GetName());
    }
    out.push_back("active " + app.ActiveWorkbook().GetName());
    return out;
}

struct Addition {
    const char* name;
    std::function<void(sheettest::Book&)> add;
};

const Addition kAdditions[] = {
    {"Workbook", [](sheettest::Book& b) { b.app.GetWorkbooks().Add(); }},
    {"Worksheet", [](sheettest::Book& b) { b.book.GetWorksheets().Add(); }},
};

void PrintTo(const Addition& a, std::ostream* out) {
    *out << a.name;
}

class Additions : public ::testing::TestWithParam<Addition> {};

// Memory running out at each allocation of a new workbook or worksheet in
// turn: the workbooks stay as they were and go on working, and the same
// addition made afterwards makes what it makes without the failure.
TEST_P(Additions, AreMadeWholeOrNotAtAllWhenMemoryRunsOut) {
    const Addition& a = GetParam();
    long count = 0;
    std::vector<std::string> done;
    {
        sheettest::Book b;
        {
            AllocationCount counting;
            a.add(b);
            count = counting.Counted();
        }
        done = Books(b.app);
    }
    ASSERT_GT(count, 0);
    long refused = 0;
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        sheettest::Book b;
        b.ws.Range("A1").SetValue(2.0);
        b.other.Range("A1").SetFormula("=Sheet1!A1*3");
        const std::vector<std::string> before = Books(b.app);
        bool ranOut = false;
        {
            AllocationCount failing(n);
            try {
                a.add(b);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
        }
        refused += ranOut;
        if (!ranOut) continue;
        EXPECT_EQ(Books(b.app), before);
        b.ws.Range("A1").SetValue(5.0);
        b.app.Calculate();
        EXPECT_EQ(b.other.Range("A1").Value(), qelxl::Variant(15.0));
        a.add(b);
        EXPECT_EQ(Books(b.app), done);
    }
    EXPECT_GT(refused, 0) << "memory never ran out inside the addition";
}

INSTANTIATE_TEST_SUITE_P(Books, Additions, ::testing::ValuesIn(kAdditions),
                         [](const ::testing::TestParamInfo<Addition>& i) { return std::string(i.param.name); });

// How many allocations the calculation of a workbook `make` made takes.
template <class Make> long CalculationAllocations(Make make) {
    sheettest::Book b;
    make(b);
    AllocationCount counting;
    b.app.Calculate();
    return counting.Counted();
}

// Calculates with the nth allocation failing; whether memory ran out (as
// std::bad_alloc, or the error 7 code made of it).
bool CalculationRanOut(sheettest::Book& b, long n) {
    try {
        AllocationCount failing(n);
        b.app.Calculate();
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::OutOfMemory) << e.Description();
        return true;
    }
    return false;
}

// A chain of formulas over a column, a total and a volatile one, calculated
// after a change in manual mode with memory running out at each allocation
// of the calculation in turn: the next Calculate gives every value.
TEST(Calculation, StoppedByMemoryRunningOutIsFinishedByTheNext) {
    auto make = [](sheettest::Book& b) {
        b.app.SetCalculation(qelxl::xlCalculationManual);
        for (long r = 1; r <= 40; ++r) {
            b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
            b.ws.Cells(r, 2).SetFormula(r == 1 ? "=A1" : "=B" + std::to_string(r - 1) + "+A" + std::to_string(r));
        }
        b.ws.Range("C1").SetFormula("=SUM(B1:B40)*2");
        b.ws.Range("D1").SetFormula("=NOW()*0+C1");
        b.app.Calculate();
        b.ws.Range("A1").SetValue(101.0); // B1:B40 and C1 wait for the calculation
    };
    // B r is r (r + 1) / 2 + 100 with A1 at 101; C1 twice their sum.
    const qelxl::Variant last(920.0), total(2 * (40.0 * 41 * 42 / 6 + 100 * 40));
    const long count = CalculationAllocations(make);
    ASSERT_GT(count, 0);
    long stopped = 0;
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        sheettest::Book b;
        make(b);
        stopped += CalculationRanOut(b, n);
        b.app.Calculate();
        EXPECT_EQ(b.ws.Range("B40").Value(), last);
        EXPECT_EQ(b.ws.Range("C1").Value(), total);
        EXPECT_EQ(b.ws.Range("D1").Value(), total);
    }
    EXPECT_GT(stopped, 0) << "memory never ran out inside the calculation";
}

// Workbooks whose calculation memory runs out in, each made in manual mode
// (`make`) and then given what leaves formulas due (`change`).
struct Workload {
    const char* name;
    std::function<void(sheettest::Book&)> make, change;
};

std::string Row(long r) {
    return std::to_string(r);
}

constexpr long kLoadRows = 16;

void Inputs(sheettest::Book& b, double offset) {
    b.app.SetCalculation(qelxl::xlCalculationManual);
    for (long r = 1; r <= kLoadRows; ++r) {
        b.ws.Cells(r, 1).SetValue(offset + static_cast<double>(r % 7) * 1.5);
        b.ws.Cells(r, 6).SetValue(qelxl::Variant("key " + std::to_string(100 + r)));
    }
}

// Formulas that read the formulas below them, so that the calculation meets
// each before those it waits for; long texts, sums and products over them.
void BottomUp(sheettest::Book& b) {
    for (long r = kLoadRows; r >= 1; --r) {
        b.ws.Cells(r, 2).SetFormula(r == kLoadRows ? "=A" + Row(r) : "=B" + Row(r + 1) + "+A" + Row(r));
        b.ws.Cells(r, 3).SetFormula("=IF(B" + Row(r) + ">20,\"a total past twenty: \"&B" + Row(r) + ",B" + Row(r) +
                                    ")");
    }
    b.ws.Range("D1").SetFormula("=SUMPRODUCT(A1:A16,B1:B16)/1000");
    b.ws.Range("D2").SetFormula("=SUM(B1:B16)+COUNTIF(C1:C16,\"a total*\")");
    b.other.Range("A1").SetFormula("=Sheet1!D1*2+Sheet1!B1");
}

const Workload kWorkloads[] = {
    {"FormulasWaitingForThoseTheyRead", [](sheettest::Book& b) { Inputs(b, 1); }, BottomUp},
    {"InputsChangedUnderThem",
     [](sheettest::Book& b) {
         Inputs(b, 1);
         BottomUp(b);
         b.ws.Range("E1").SetFormula("=VLOOKUP(\"key 105\",F1:G16,2,FALSE)");
         b.ws.Range("E2").SetFormula("=MATCH(\"key 110\",F1:F16,0)+SUMIFS(A1:A16,F1:F16,\">key 108\")");
         b.ws.Range("E3").SetFormula("=TEXTJOIN(\", \",TRUE,F1:F5)&\" end\"");
         b.ws.Range("E4").SetFormula("=INDEX(B1:B16,MATCH(MAX(B1:B16),B1:B16,0))");
         b.ws.Range("H1:H3").SetFormulaArray("=A1:A3*B1:B3");
         for (long r = 1; r <= kLoadRows; ++r)
             b.ws.Cells(r, 7).SetFormula("=SUM(A$1:A" + Row(r) + ")");
         b.app.Calculate();
     },
     [](sheettest::Book& b) {
         for (long r = 1; r <= kLoadRows; r += 3)
             b.ws.Cells(r, 1).SetValue(static_cast<double>(r) * 2.25);
     }},
    {"CirclesAmongThem",
     [](sheettest::Book& b) { Inputs(b, 3); },
     [](sheettest::Book& b) {
         // The circle first, the formulas calculated after it allocating.
         b.ws.Range("E1").SetFormula("=E2+B1+NOW()*0");
         b.ws.Range("E2").SetFormula("=E3*2");
         b.ws.Range("E3").SetFormula("=E1-1");
         BottomUp(b);
         b.ws.Range("E4").SetFormula("=E1+D1");
     }},
};

void PrintTo(const Workload& w, std::ostream* out) {
    *out << w.name;
}

// Every cell of both sheets the workloads use, with `see` given each.
template <class See> void EachCell(sheettest::Book& b, See see) {
    for (qelxl::Worksheet* ws : {&b.ws, &b.other})
        for (long r = 1; r <= kLoadRows; ++r)
            for (long c = 1; c <= 8; ++c)
                see(*ws, r, c);
}

// Every value of both sheets, typed.
std::vector<std::string> ValuesOf(sheettest::Book& b) {
    std::vector<std::string> out;
    EachCell(b, [&](qelxl::Worksheet& ws, long r, long c) {
        out.push_back(ws.GetName() + "!" + ws.Cells(r, c).Address(false, false) + " " +
                      sheettest::Typed(ws.Cells(r, c).Value()));
    });
    return out;
}

// The cells whose values differ from `before` that the calculation step did not tell.
std::vector<std::string> Untold(sheettest::Book& b, const std::vector<std::string>& before,
                                const qelxl::CellChanges& told) {
    std::vector<std::string> out;
    const std::vector<std::string> now = ValuesOf(b);
    size_t k = 0;
    EachCell(b, [&](qelxl::Worksheet& ws, long r, long c) {
        const bool listed = std::find(told.cells.begin(), told.cells.end(),
                                      qelxl::CellChanges::Cell{&ws, r, c}) != told.cells.end();
        if (now[k] != before[k] && !told.everything && !listed) out.push_back(now[k]);
        ++k;
    });
    return out;
}

class StoppedCalculation : public ::testing::TestWithParam<Workload> {};

// Memory running out at each allocation of a calculation in turn: the
// calculation stops with the error, each cell left with its value before or
// its new one, or gives every value as it is, never a value of its own (an
// error in a cell); and the next calculation gives what a calculation from
// scratch gives, the calculation step telling every cell the two changed.
TEST_P(StoppedCalculation, LeavesTheNextToGiveWhatOneFromScratchGives) {
    const Workload& w = GetParam();
    const auto make = [&w](sheettest::Book& b) {
        w.make(b);
        w.change(b);
    };
    std::vector<std::string> scratch;
    {
        sheettest::Book b;
        make(b);
        b.app.CalculateFull();
        scratch = ValuesOf(b);
    }
    const long count = CalculationAllocations(make);
    ASSERT_GT(count, 0);
    long stopped = 0;
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        sheettest::Book b;
        make(b);
        (void)b.app.CalculateStep();
        const std::vector<std::string> before = ValuesOf(b);
        const bool ranOut = CalculationRanOut(b, n);
        stopped += ranOut;
        if (!ranOut) {
            EXPECT_EQ(ValuesOf(b), scratch) << "the calculation went on past memory running out";
        } else {
            // Stopped, each cell shows its value before or its new one, nothing between.
            const std::vector<std::string> now = ValuesOf(b);
            for (size_t k = 0; k < now.size(); ++k)
                EXPECT_TRUE(now[k] == before[k] || now[k] == scratch[k]) << now[k] << " for " << scratch[k];
        }
        b.app.Calculate();
        EXPECT_EQ(ValuesOf(b), scratch);
        EXPECT_EQ(Untold(b, before, b.app.CalculateStep()), std::vector<std::string>{});
        if (HasFailure()) break;
    }
    EXPECT_GT(stopped, 0) << "memory never ran out inside the calculation";
}

INSTANTIATE_TEST_SUITE_P(Workloads, StoppedCalculation, ::testing::ValuesIn(kWorkloads),
                         [](const ::testing::TestParamInfo<Workload>& i) { return std::string(i.param.name); });

// The cells of both sheets as formulas and values.
std::vector<std::string> CellsOf(sheettest::Book& b) {
    std::vector<std::string> out;
    for (qelxl::Worksheet* ws : {&b.ws, &b.other})
        for (long r = 1; r <= 12; ++r)
            for (long c = 1; c <= 6; ++c) {
                qelxl::Range cell = ws->Cells(r, c);
                const qelxl::Variant v = cell.Value();
                const std::string value = v.IsString() ? "\"" + v.AsString() + "\""
                                          : v.IsError() ? qel::CellErrorText(v.AsError())
                                          : v.IsDouble() ? std::to_string(v.AsDouble())
                                                         : "";
                out.push_back(ws->GetName() + " " + cell.Address(false, false) + " " + cell.Formula() + " = " + value);
            }
    return out;
}

// Numbers, texts and formulas over a block, one of them reading the other sheet.
void FillCells(sheettest::Book& b) {
    for (long r = 1; r <= 10; ++r)
        for (long c = 1; c <= 4; ++c)
            if ((r + c) % 4 == 0)
                b.ws.Cells(r, c).SetValue(qelxl::Variant("t" + std::to_string(r * 10 + c)));
            else
                b.ws.Cells(r, c).SetValue(static_cast<double>(r * 10 + c));
    b.ws.Range("E1").SetFormula("=SUM(A1:D10)");
    b.ws.Range("E2").SetFormula("=A1*2");
    b.other.Range("A1").SetFormula("=Sheet1!E1+Sheet1!B3");
    b.app.Calculate();
}

struct CellWrite {
    const char* name;
    // Made once before, under a record of its own (the edit an undo takes back).
    std::function<void(sheettest::Book&)> before;
    // The writes under the record memory runs out in: given the record of `before`.
    std::function<void(sheettest::Book&, qelxl::EditRecord&)> write;
};

const CellWrite kWrites[] = {
    {"ClearContents", {}, [](sheettest::Book& b, qelxl::EditRecord&) { b.ws.Range("A1:E8").ClearContents(); }},
    {"Values", {},
     [](sheettest::Book& b, qelxl::EditRecord&) {
         for (long r = 1; r <= 6; ++r)
             b.ws.Cells(r, 2).SetValue(qelxl::Variant("new " + std::to_string(r)));
         b.ws.Range("E2").SetFormula("=B2&\"!\"");
     }},
    {"UndoOfClearContents", [](sheettest::Book& b) { b.ws.Range("A1:E8").ClearContents(); },
     [](sheettest::Book&, qelxl::EditRecord& made) { made.Undo(); }},
};

void PrintTo(const CellWrite& w, std::ostream* out) {
    *out << w.name;
}

class CellWrites : public ::testing::TestWithParam<CellWrite> {};

// Memory running out at each allocation of the writes in turn: the writes
// stop with the error (nothing on the way out ends the program), and the
// record given back leaves the cells as they were; the calculation goes on.
TEST_P(CellWrites, StopPartwayAndTheirRecordGivesThemBackWhenMemoryRunsOut) {
    const CellWrite& w = GetParam();
    auto make = [&](sheettest::Book& b, qelxl::EditRecord& made) {
        FillCells(b);
        if (!w.before) return;
        const qelxl::Recorded recording(&made);
        w.before(b);
    };
    long count = 0;
    std::vector<std::string> done;
    {
        sheettest::Book b;
        qelxl::EditRecord made, record;
        make(b, made);
        {
            const qelxl::Recorded recording(&record);
            AllocationCount counting;
            w.write(b, made);
            count = counting.Counted();
        }
        done = CellsOf(b);
    }
    ASSERT_GT(count, 0);
    long refused = 0;
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        sheettest::Book b;
        qelxl::EditRecord made, record;
        make(b, made);
        const std::vector<std::string> before = CellsOf(b);
        bool ranOut = false;
        {
            const qelxl::Recorded recording(&record);
            AllocationCount failing(n);
            try {
                w.write(b, made);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
        }
        refused += ranOut;
        if (!ranOut) {
            EXPECT_EQ(CellsOf(b), done);
            continue;
        }
        {
            const qelxl::Recorded none(nullptr);
            record.Undo();
        }
        EXPECT_EQ(CellsOf(b), before);
        // The calculation goes on as where memory never ran out.
        sheettest::Book fresh;
        qelxl::EditRecord freshMade;
        make(fresh, freshMade);
        for (sheettest::Book* book : {&b, &fresh}) {
            book->ws.Range("B1").SetValue(1000.0);
            book->app.Calculate();
        }
        EXPECT_EQ(CellsOf(b), CellsOf(fresh));
    }
    EXPECT_GT(refused, 0) << "memory never ran out inside the writes";
}

INSTANTIATE_TEST_SUITE_P(Writes, CellWrites, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<CellWrite>& i) { return std::string(i.param.name); });

} // namespace
} // namespace storelines
