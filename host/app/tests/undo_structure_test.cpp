// Undo of a structural edit (rows, columns, cells shifted, a sheet inserted,
// renamed, moved or deleted) gives back everything the edit rewrote: saved
// afterwards, the workbook is the same part by part as it was saved before
// the edit. Redo makes the edit again as it was made.
#include "undo_fixture.h"
#include "undo_saves.h"

#include "qel/sheet/chart.h"
#include "qel/xlsx/xlsx.h"

#include "qel_test_paths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using Kind = qelWorkbench::app::EditScope::Kind;

class UndoStructureTest : public UndoTest {
protected:
    using Save = BookSave;
    Save Saved(qelxl::Workbook& wb) {
        return SaveOf(wb, (home->Path() / ("saved-" + std::to_string(++saves_) + ".xlsx")).string());
    }
    // The lines that tell `after` from `before`, and what only `after` left out.
    static std::vector<std::string> Differences(const Save& before, const Save& after) {
        // The times of the save are the save's own; which sheet is shown and
        // what is selected on each are the window's (an undo selects what it
        // put back).
        return SaveDifferences(before, after, WithoutLines({"dcterms:", "worksheet/sheetViews/", "workbook/bookViews/"}));
    }

public:
    // The user's edits, each as the window makes it; false when refused.
    bool Lines(Kind kind, const std::string& address, long shift, bool insert) {
        qelxl::Range r = Active().Range(address);
        try {
            return window->UserEdit({kind, r, "Lines"}, [&] {
                insert ? r.Insert(shift) : r.Delete(shift);
                return true;
            });
        } catch (const qel::Error&) {
            return false;
        }
    }
    bool SheetEdit(const std::function<void()>& edit) {
        try {
            return window->UserEdit({Kind::Sheets, {}, "Sheets"}, [&] {
                edit();
                return true;
            });
        } catch (const qel::Error&) {
            return false;
        }
    }
    bool DeleteActiveSheet() {
        boxes->Answer(qel::vbOK);
        return window->RunCommand("Edit.DeleteSheet") && Undo()->isEnabled();
    }
    bool UndoOnce() {
        window->Sync();
        return Undo()->isEnabled() && window->RunCommand("Edit.Undo");
    }
    bool RedoOnce() {
        window->Sync();
        return Redo()->isEnabled() && window->RunCommand("Edit.Redo");
    }

protected:
    int saves_ = 0;
};

// ---------------------------------------------------------------- a chart and a merged area

// "Sales data" holds a year's first months and a merged heading A14:C14;
// "Report" a chart of them that this program draws.
class UndoGivesBackTest : public UndoStructureTest {
protected:
    void SetUp() override {
        UndoStructureTest::SetUp();
        qelxl::Worksheet& data = book->Worksheets().Item(1);
        data.SetName("Sales data");
        data.Range("A1:B6").SetValues({{qel::Variant("Month"), qel::Variant("Sales")},
                                       {qel::Variant("Jan"), 10.0},
                                       {qel::Variant("Feb"), 12.0},
                                       {qel::Variant("Mar"), 9.0},
                                       {qel::Variant("Apr"), 14.0},
                                       {qel::Variant("May"), 11.0}});
        data.Range("A14:C14").Merge();
        data.Range("A14").SetValue(qel::Variant("Heading"));
        qelxl::Worksheet& report = book->Worksheets().Add(nullptr, &data);
        report.SetName("Report");
        qelxl::Chart& chart = report.ChartObjects().Add(10, 10, 300, 200).Chart();
        chart.NewSeries().SetFormula("=SERIES('Sales data'!$B$1,'Sales data'!$A$2:$A$6,'Sales data'!$B$2:$B$6,1)");
        data.Activate();
        Start();
        Activate();
    }
    std::string Series() {
        return book->Worksheets().Item("Report").ChartObjects().Item(1).Chart().SeriesCollection(1).Formula();
    }
};

struct GivenBackCase {
    const char* name;
    std::function<bool(UndoStructureTest&)> edit;
};

void PrintTo(const GivenBackCase& c, std::ostream* out) {
    *out << c.name;
}

class UndoGivesBack : public UndoGivesBackTest, public ::testing::WithParamInterface<GivenBackCase> {};

const GivenBackCase kGivenBack[] = {
    {"DeleteRow2", [](UndoStructureTest& t) { return t.Lines(Kind::DeleteRows, "2:2", qelxl::xlShiftUp, false); }},
    {"DeleteRows2To6",
     [](UndoStructureTest& t) { return t.Lines(Kind::DeleteRows, "2:6", qelxl::xlShiftUp, false); }},
    {"DeleteColumnB",
     [](UndoStructureTest& t) { return t.Lines(Kind::DeleteColumns, "B:B", qelxl::xlShiftToLeft, false); }},
    {"DeleteCellsLeft",
     [](UndoStructureTest& t) { return t.Lines(Kind::DeleteCellsLeft, "A2:A3", qelxl::xlShiftToLeft, false); }},
    {"InsertRowInside",
     [](UndoStructureTest& t) { return t.Lines(Kind::InsertRows, "4:4", qelxl::xlShiftDown, true); }},
    {"DeleteSheet", [](UndoStructureTest& t) { return t.DeleteActiveSheet(); }},
    {"RenameSheet", [](UndoStructureTest& t) { return t.SheetEdit([&] { t.Active().SetName("Sales 2"); }); }},
    {"MoveSheet",
     [](UndoStructureTest& t) {
         return t.SheetEdit([&] { t.Active().Move(nullptr, &t.book->Worksheets().Item(2)); });
     }},
};

TEST_P(UndoGivesBack, TheChartsReferencesAndTheMergedAreaAsSaved) {
    const std::string series = Series();
    const Save before = Saved(*book);
    ASSERT_TRUE(GetParam().edit(*this));
    const std::string edited = Series();
    const Save after = Saved(*book);
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Series(), series);
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
    ASSERT_TRUE(RedoOnce());
    EXPECT_EQ(Series(), edited);
    EXPECT_EQ(Differences(after, Saved(*book)), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoGivesBack, ::testing::ValuesIn(kGivenBack),
                         [](const ::testing::TestParamInfo<GivenBackCase>& c) { return std::string(c.param.name); });

// ---------------------------------------------------------------- any sequence of edits

// Other programs' workbooks: formulas across sheets, names, print settings,
// a conditional format, validation, merged cells, a note, a link, an array
// formula, an autofilter, charts of several kinds, pictures anchored to the
// page and to a cell; a hidden and a protected sheet (the colleague books,
// make_colleague_books.py). A chart sheet, a data table, threaded comments,
// grouped lines (openpyxl_kept.xlsx); a pivot table, a link to another file, a
// two-area name (lo_kept.xlsx); shared formulas, a one-cell and an absolute
// anchor, a group shape, a diagram (foreign.xlsx); a table
// (colleague_table.xlsx, make_table_book.py).
struct Sequence {
    const char* file; // in platform/xlsx/tests/data, or a path from the repository's root
    unsigned seed;
    const char* holds = nullptr; // a part the workbook's save must hold, so that the edits meet it
};

void PrintTo(const Sequence& s, std::ostream* out) {
    *out << s.file << " seed " << s.seed;
}

class UndoAnySequence : public UndoStructureTest, public ::testing::WithParamInterface<Sequence> {
protected:
    qelxl::Workbook& OpenColleague() {
        const std::string name = GetParam().file;
        const std::filesystem::path file = home->Path() / std::filesystem::path(name).filename();
        std::filesystem::copy_file(std::string(QEL_TEST_DATA_DIR) + "/" +
                                       (name.find('/') == std::string::npos ? "platform/xlsx/tests/data/" : "") +
                                       name,
                                   file);
        Start();
        Activate();
        app.SetDisplayAlerts(false);
        dialogs->Choose({QString::fromStdString(file.string())});
        EXPECT_TRUE(window->Open());
        return app.ActiveWorkbook();
    }

    // One edit picked by `random` on a sheet it picks; what it was, and
    // whether it was made (a protected sheet or a merged area refuses some).
    std::pair<std::string, bool> RandomEdit(std::mt19937& random, qelxl::Workbook& wb) {
        auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(random); };
        int shown = 0;
        for (long i = 1; i <= wb.Worksheets().Count(); ++i)
            if (wb.Worksheets().Item(i).Visible() == qelxl::xlSheetVisible) ++shown;
        window->ActivateTab(static_cast<int>(pick(0, shown - 1)));
        qelxl::Worksheet& ws = Active();
        std::ostringstream what;
        what << ws.GetName() << ": ";
        const long row = pick(1, 14), col = pick(1, 7), lines = pick(1, 3);
        const std::string rows = std::to_string(row) + ":" + std::to_string(row + lines - 1);
        const std::string cols = qelxl::Range(ws, qelxl::Area{1, col, 1, col + lines - 1}).EntireColumn().Address(false, false);
        const std::string block =
            qelxl::Range(ws, qelxl::Area{row, col, row + lines - 1, col + 1}).Address(false, false);
        bool made = false;
        switch (pick(0, 12)) {
        case 0:
            what << "insert rows " << rows;
            made = Lines(Kind::InsertRows, rows, qelxl::xlShiftDown, true);
            break;
        case 1:
        case 2:
            what << "delete rows " << rows;
            made = Lines(Kind::DeleteRows, rows, qelxl::xlShiftUp, false);
            break;
        case 3:
            what << "insert columns " << cols;
            made = Lines(Kind::InsertColumns, cols, qelxl::xlShiftToRight, true);
            break;
        case 4:
        case 5:
            what << "delete columns " << cols;
            made = Lines(Kind::DeleteColumns, cols, qelxl::xlShiftToLeft, false);
            break;
        case 6:
            what << "insert cells down " << block;
            made = Lines(Kind::InsertCellsDown, block, qelxl::xlShiftDown, true);
            break;
        case 7:
            what << "insert cells right " << block;
            made = Lines(Kind::InsertCellsRight, block, qelxl::xlShiftToRight, true);
            break;
        case 8:
            what << "delete cells up " << block;
            made = Lines(Kind::DeleteCellsUp, block, qelxl::xlShiftUp, false);
            break;
        case 9:
            what << "delete cells left " << block;
            made = Lines(Kind::DeleteCellsLeft, block, qelxl::xlShiftToLeft, false);
            break;
        case 10: {
            const std::string name = "Renamed " + std::to_string(pick(1, 999));
            what << "rename to " << name;
            made = SheetEdit([&] { ws.SetName(name); });
            break;
        }
        case 11: {
            const long to = pick(1, wb.Worksheets().Count());
            what << "move before sheet " << to;
            made = SheetEdit([&] { ws.Move(&wb.Worksheets().Item(to)); });
            break;
        }
        default: {
            const long count = wb.Worksheets().Count();
            if (pick(0, 1) == 0) {
                what << "insert a sheet";
                window->RunCommand("Insert.Worksheet");
            } else {
                what << "delete the sheet";
                DeleteActiveSheet();
            }
            made = wb.Worksheets().Count() != count;
        }
        }
        window->Sync();
        return {what.str(), made};
    }
};

TEST_P(UndoAnySequence, UndoneGivesBackTheSavedWorkbookAndRedoneTheEditedOne) {
    qelxl::Workbook& wb = OpenColleague();
    const Save first = Saved(wb);
    if (const char* part = GetParam().holds) {
        ASSERT_TRUE(std::any_of(first.package->Parts().begin(), first.package->Parts().end(),
                                [&](const auto& p) { return p.first.find(part) != std::string::npos; }))
            << "no part " << part;
    }
    std::mt19937 random(GetParam().seed);
    std::vector<std::string> made;
    std::string history;
    for (int i = 0; i < 8; ++i) {
        const auto [what, done] = RandomEdit(random, wb);
        history += "\n  " + what + (done ? "" : " (refused)");
        if (done) made.push_back(what);
    }
    SCOPED_TRACE("the edits:" + history);
    ASSERT_FALSE(made.empty());
    const Save last = Saved(wb);
    for (size_t i = made.size(); i-- > 0;)
        ASSERT_TRUE(UndoOnce()) << "undoing " << made[i] << "; boxes: " << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Differences(first, Saved(wb)), std::vector<std::string>{});
    for (const std::string& what : made)
        ASSERT_TRUE(RedoOnce()) << "redoing " << what << "; boxes: " << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Differences(last, Saved(wb)), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoAnySequence,
                         ::testing::Values(Sequence{"lo_colleague.xlsx", 1}, Sequence{"lo_colleague.xlsx", 2},
                                           Sequence{"lo_colleague.xlsx", 3}, Sequence{"openpyxl_colleague.xlsx", 1},
                                           Sequence{"openpyxl_colleague.xlsx", 2},
                                           Sequence{"openpyxl_colleague.xlsx", 3}, Sequence{"openpyxl_kept.xlsx", 1},
                                           Sequence{"openpyxl_kept.xlsx", 2}, Sequence{"lo_kept.xlsx", 1},
                                           Sequence{"lo_kept.xlsx", 2}, Sequence{"foreign.xlsx", 1},
                                           Sequence{"foreign.xlsx", 2},
                                           Sequence{"host/app/tests/data/colleague_table.xlsx", 3, "/table"},
                                           Sequence{"host/app/tests/data/colleague_table.xlsx", 4, "/table"},
                                           Sequence{"host/app/tests/data/colleague_table.xlsx", 5, "/table"}),
                         [](const ::testing::TestParamInfo<Sequence>& s) {
                             std::string name = std::filesystem::path(s.param.file).stem().string();
                             return name + "_" + std::to_string(s.param.seed);
                         });

// A workbook whose charts read every kind of part from cells, one of them on
// a chart sheet with a union series (make_openpyxl_chart_caches.py).
INSTANTIATE_TEST_SUITE_P(ChartSheet, UndoAnySequence,
                         ::testing::Values(Sequence{"openpyxl_chart_caches.xlsx", 1, "chartsheet"},
                                           Sequence{"openpyxl_chart_caches.xlsx", 4, "chartsheet"}),
                         [](const ::testing::TestParamInfo<Sequence>& s) {
                             return "seed_" + std::to_string(s.param.seed);
                         });

} // namespace
} // namespace windowtest
