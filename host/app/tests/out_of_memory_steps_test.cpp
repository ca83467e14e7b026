// Memory running out at one allocation at a time below the window: in the
// workbook writer, and in the undo list turning a step back or again. Each
// is whole or not at all.
#include "UndoList.h"
#include "oom_points.h"
#include "saved_parts.h"
#include "window_fixture.h"

#include "failing_allocations.h"
#include "support/test_home.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using qel::testing::AllocationCount;

// Each entry of the table the unwinder looks a function's unwinding up in
// (.eh_frame_hdr, by start address) covers code: where the compiler left an
// empty cold part at the address of another function's, the table may hold
// the empty one alone, and memory running out in the code so hidden ends the
// program as the exception unwinds.
TEST(UnwindTable, EveryEntryCoversCode) {
    struct Read {
        bool done = false;
        long entries = 0, empty = 0, unread = 0;
    } read;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& r = *static_cast<Read*>(data);
            if (r.done) return 1;
            r.done = true; // the first is the program itself
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_GNU_EH_FRAME) continue;
                const auto* hdr = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
                // Version 1, the count a udata4, the table's pairs datarel sdata4.
                if (hdr[0] != 1 || hdr[2] != 0x03 || hdr[3] != 0x3b) return 1;
                auto word = [](const unsigned char* at) {
                    std::int32_t w = 0;
                    std::memcpy(&w, at, sizeof w);
                    return w;
                };
                const auto count = static_cast<std::uint32_t>(word(hdr + 8));
                for (std::uint32_t k = 0; k < count; ++k) {
                    const unsigned char* pair = hdr + 12 + 8 * static_cast<std::size_t>(k);
                    // The entry: its length, its CIE, then its start (pc-relative) and length of code.
                    const unsigned char* fde = hdr + word(pair + 4);
                    ++r.entries;
                    if (fde + 8 + word(fde + 8) != hdr + word(pair))
                        ++r.unread;
                    else if (word(fde + 12) == 0)
                        ++r.empty;
                }
            }
            return 1;
        },
        &read);
    ASSERT_GT(read.entries, 0) << "the program's table was not read";
    EXPECT_EQ(read.unread, 0) << "entries not in the form read here";
    EXPECT_EQ(read.empty, 0) << "entries of no code, of " << read.entries;
}

// The workbook writer with memory running out at one of its allocations
// (thirty spread over them, and each of the last twenty, made once the file
// is replaced), over a file saved before: the save fails leaving the file and the
// workbook as they were, or it is done whole, the file holding the workbook
// and the workbook saved.
TEST(WorkbookSave, LeavesTheOldFileOrIsDoneWholeWhenMemoryRunsOut) {
    hosttest::TestHome home;
    const std::string file = (home.Path() / "book.xlsx").string();
    auto make = [&](qelxl::Application& app) -> qelxl::Workbook& {
        qelxl::Workbook& book = app.GetWorkbooks().Add();
        book.ActiveSheet().Range("A1").SetValue(qel::Variant("old"));
        qel::xlsx::saveWorkbook(book, file);
        book.ActiveSheet().Range("A1").SetValue(qel::Variant(20.0));
        book.ActiveSheet().Range("B1").SetFormula("=A1*2");
        return book;
    };
    long count = 0;
    {
        qelxl::Application app;
        qelxl::Workbook& book = make(app);
        AllocationCount counting;
        qel::xlsx::saveWorkbook(book, file);
        count = counting.Counted();
    }
    ASSERT_GT(count, 0);
    std::set<long> points;
    for (long n : Sample(count, 30))
        points.insert(n);
    for (long n = std::max(1L, count - 19); n <= count; ++n)
        points.insert(n);
    long failed = 0;
    for (long n : points) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        qelxl::Application app;
        qelxl::Workbook& book = make(app);
        const std::string before = FileBytes(file);
        bool ranOut = false;
        {
            AllocationCount failing(n);
            try {
                qel::xlsx::saveWorkbook(book, file);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            } catch (const qel::Error& e) {
                ranOut = true;
                EXPECT_EQ(e.Number(), qel::vb::OutOfMemory) << e.Description();
            }
        }
        failed += ranOut;
        if (ranOut) {
            EXPECT_EQ(FileBytes(file), before) << "the file changed, yet the save failed";
            EXPECT_FALSE(book.Saved());
            continue;
        }
        EXPECT_TRUE(book.Saved());
        qelxl::Application reader;
        qelxl::Workbook& read = qel::xlsx::openWorkbook(reader, file);
        EXPECT_EQ(read.ActiveSheet().Range("B1").Value(), qel::Variant(40.0)) << "the save was not done whole";
    }
    EXPECT_GT(failed, 0) << "memory never ran out inside the save";
}

// A step of the undo list taken back or made again with memory running out
// at each of its allocations in turn, where no room is kept back for it: the
// workbook is left as it was, the step waiting as it did, or as the step
// leaves it.
struct Turn {
    const char* name;
    qelWorkbench::app::EditScope::Kind kind;
    const char* area;
    std::function<void(qelxl::Worksheet&)> edit;
    bool redo;
};

void PrintTo(const Turn& t, std::ostream* out) {
    *out << t.name;
}

const Turn kTurns[] = {
    {"UndoDeleteSheet", qelWorkbench::app::EditScope::Kind::Sheets, "A1", [](qelxl::Worksheet& ws) { ws.Delete(); },
     false},
    {"RedoDeleteColumns", qelWorkbench::app::EditScope::Kind::DeleteColumns, "B:C",
     [](qelxl::Worksheet& ws) { ws.Range("B:C").Delete(qelxl::xlShiftToLeft); }, true},
    // A block copied over numbers, a text and a formula's readers: its Undo
    // hands the cells it empties to the Redo as it writes them back.
    {"UndoCopyOverCells", qelWorkbench::app::EditScope::Kind::Cells, "B2:E4",
     [](qelxl::Worksheet& ws) { ws.Range("A1:D3").Copy(ws.Range("B2")); }, false},
    {"RedoCopyOverCells", qelWorkbench::app::EditScope::Kind::Cells, "B2:E4",
     [](qelxl::Worksheet& ws) { ws.Range("A1:D3").Copy(ws.Range("B2")); }, true},
};

class UndoListTurn : public ::testing::TestWithParam<Turn> {};

TEST_P(UndoListTurn, IsWholeOrNotAtAllWhenMemoryRunsOut) {
    const Turn& t = GetParam();
    hosttest::TestHome home;
    struct Made {
        qelxl::Application app;
        qelxl::Workbook* book = nullptr;
        std::unique_ptr<qelWorkbench::app::UndoList> list;
        bool Turn(bool redo) { return redo ? list->Redo() : list->Undo(); }
    };
    // Two sheets reading each other, the step made (and for a redo undone).
    auto make = [&](Made& m) {
        m.book = &m.app.Workbooks().Add();
        qelxl::Worksheet& s1 = m.book->Worksheets().Item(1);
        s1.Range("A1:D3").SetValues({{1.0, 2.0, 3.0, 4.0}, {5.0, 6.0, 7.0, 8.0}, {9.0, 10.0, 11.0, 12.0}});
        s1.Range("E1").SetFormula("=SUM(A1:D1)");
        s1.Range("C2").SetValue(qel::Variant("text"));
        qelxl::Worksheet& s2 = m.book->Worksheets().Add(nullptr, &s1);
        s2.Range("A1").SetFormula("=Sheet1!D3*2");
        s2.Range("A2").SetFormula("=SUM(Sheet1!A1:E3)");
        s1.Range("F1").SetFormula("=Sheet2!A2+1");
        s1.Activate();
        m.list = std::make_unique<qelWorkbench::app::UndoList>(m.app);
        qelWorkbench::app::UndoList::StepPtr step = m.list->Begin({t.kind, s1.Range(t.area), t.name});
        t.edit(s1);
        ASSERT_EQ(m.list->Keep(std::move(step)), qelWorkbench::app::UndoList::Kept::Yes);
        if (t.redo) {
            ASSERT_TRUE(m.list->Undo());
        }
    };
    const std::string file = (home.Path() / "book.xlsx").string();
    long count = 0;
    std::optional<SavedParts> done;
    {
        Made m;
        make(m);
        {
            AllocationCount counting;
            ASSERT_TRUE(m.Turn(t.redo));
            count = counting.Counted();
        }
        done = SaveParts(*m.book, file);
    }
    ASSERT_GT(count, 0);
    long refused = 0;
    // Thirty points a step in CI, more as the sweep asks.
    for (long n : Sample(count, std::max(PointsPerKind(), 30L))) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        Made m;
        make(m);
        const SavedParts before = SaveParts(*m.book, file);
        bool ranOut = false;
        {
            AllocationCount failing(n);
            try {
                m.Turn(t.redo);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
        }
        if (!ranOut) {
            EXPECT_EQ(PartDifferences(*done, SaveParts(*m.book, file)), std::vector<std::string>{});
            continue;
        }
        ++refused;
        EXPECT_EQ(PartDifferences(before, SaveParts(*m.book, file)), std::vector<std::string>{});
        // The step waits as it did, and goes in whole when taken again.
        ASSERT_TRUE(t.redo ? m.list->CanRedo() : m.list->CanUndo());
        ASSERT_TRUE(m.Turn(t.redo));
        EXPECT_EQ(PartDifferences(*done, SaveParts(*m.book, file)), std::vector<std::string>{});
    }
    EXPECT_GT(refused, 0) << "memory never ran out inside the step";
}

INSTANTIATE_TEST_SUITE_P(Steps, UndoListTurn, ::testing::ValuesIn(kTurns),
                         [](const ::testing::TestParamInfo<Turn>& i) { return std::string(i.param.name); });

} // namespace
} // namespace windowtest
