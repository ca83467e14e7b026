// Undo of a structural edit (rows, columns, cells shifted, a sheet inserted,
// renamed, moved or deleted) gives back everything the edit rewrote: saved
// afterwards, the workbook is the same part by part as it was saved before
// the edit. Redo makes the edit again as it was made.
#include "undo_fixture.h"

#include "saved_parts.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"
#include "qel/xlsx/xlsx.h"

#include "qel_test_paths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using Kind = qelWorkbench::app::EditScope::Kind;

class UndoStructureTest : public UndoTest {
protected:
    using Save = SavedParts;
    Save Saved(qelxl::Workbook& wb) {
        return SaveParts(wb, (home->Path() / ("saved-" + std::to_string(++saves_) + ".xlsx")).string());
    }
    static std::vector<std::string> Differences(const Save& before, const Save& after) {
        return PartDifferences(before, after);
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
    // Read as readers read a chart: handed out to be written, it would count as written.
    std::string Series() {
        const qelxl::ChartObject& chart = book->Worksheets().Item("Report").ChartObjects().Item(1);
        return chart.Chart().SeriesCollection(1).Formula();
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


// ---------------------------------------------------------------- the workbook as it was

// A sheet deleted and brought back by Undo is the sheet that was deleted: its
// panes, zoom and gridlines, its lines beyond its last used cell, its own
// names in their place among the workbook's, its chart reading it.
TEST_F(UndoStructureTest, ASheetBroughtBackHasItsViewItsLinesItsNamesAndItsChart) {
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    s.Range("A1:C5").SetValue(1.0);
    qelxl::Window& view = s.View();
    view.SetSplitRow(1);
    view.SetSplitColumn(1);
    view.SetFreezePanes(true);
    view.SetZoom(85);
    view.DisplayGridlines = false;
    s.Columns(4).SetColumnWidth(30);
    s.Columns(8).SetHidden(true);
    qelxl::SetLineOutline(s, false, 10, 11, 1, false);
    s.Rows(30).SetRowHeight(40);
    s.Rows(31).SetHidden(true);
    book->Names().Add("Alpha", "=Sheet2!$A$1");
    s.Names().Add("Local", "=Sheet1!$B$2");
    book->Names().Add("Zeta", "=Sheet2!$A$2");
    qelxl::Chart& chart = s.ChartObjects().Add(200, 20, 200, 120).Chart();
    chart.NewSeries().SetFormula("=SERIES(Sheet1!$A$1,,Sheet1!$B$1:$B$5,1)");
    s.Activate();
    Start();
    Activate();
    const Save before = Saved(*book);
    ASSERT_TRUE(DeleteActiveSheet());
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
    qelxl::Worksheet& back = book->Worksheets().Item(1);
    const qelxl::Window& shown = back.View();
    EXPECT_EQ((std::vector<double>{static_cast<double>(shown.SplitRow()), static_cast<double>(shown.SplitColumn()),
                                   shown.FreezePanes() ? 1.0 : 0.0, shown.Zoom(), shown.DisplayGridlines ? 1.0 : 0.0}),
              (std::vector<double>{1, 1, 1, 85, 0}));
    const qelxl::ChartObject& kept = back.ChartObjects().Item(1);
    EXPECT_EQ(kept.Chart().SeriesCollection(1).Formula(), "=SERIES(Sheet1!$A$1,,Sheet1!$B$1:$B$5,1)");
}

// Rows hidden under a chart and a shape that move and size with the cells,
// then shown again by Undo: both stand where they stood, as large.
TEST_F(UndoStructureTest, UndoOfHiddenRowsPutsChartsAndShapesBack) {
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    const qelxl::Range place = s.Range("B3:I17");
    s.ChartObjects().Add(place.Left(), place.Top(), place.Width(), place.Height());
    s.Shapes().AddShape(qelxl::msoShapeRectangle, static_cast<float>(place.Left()),
                        static_cast<float>(place.Top()), 60, 60);
    Start();
    Activate();
    const Save before = Saved(*book);
    Select("2:4");
    ASSERT_TRUE(window->RunCommand("Format.HideRows"));
    ASSERT_TRUE(s.Rows(3).Hidden());
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
    EXPECT_EQ(s.ChartObjects().Item(1).Top.get(), place.Top());
    EXPECT_EQ(s.ChartObjects().Item(1).Height.get(), place.Height());
}

// Rows inserted and taken back: formulas and names that reach the sheet's
// last row read as they did, and a reference the insert pushed off reads
// its cell again.
TEST_F(UndoStructureTest, UndoOfAnInsertGivesBackReferencesToTheLastRow) {
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    s.Range("B1").SetFormula("=SUM(A2:A1048576)");
    s.Range("C1").SetFormula("=A1048576");
    book->Names().Add("Tail", "=Sheet1!$A$2:$A$1048576");
    s.Range("D1").SetFormula("=SUM(Tail)");
    Start();
    Activate();
    const Save before = Saved(*book);
    Select("5:6");
    ASSERT_TRUE(window->RunCommand("Insert.Rows"));
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(s.Range("B1").Formula(), "=SUM(A2:A1048576)");
    EXPECT_EQ(s.Range("C1").Formula(), "=A1048576");
    EXPECT_EQ(book->Names().Item("Tail").RefersTo(), "=Sheet1!$A$2:$A$1048576");
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
}

// Cut cells pasted over part of a merged area, then Undo: the merged area
// stands again, with its value.
TEST_F(UndoStructureTest, UndoOfAMoveGivesBackAMergedAreaItLandedOnPartly) {
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    s.Range("A1:B2").SetValue(5.0);
    s.Range("F4:G4").Merge();
    s.Range("F4").SetValue(std::string("Head"));
    Start();
    Activate();
    const Save before = Saved(*book);
    Select("A1:B2");
    Keys(Qt::Key_X);
    Select("E3");
    Keys(Qt::Key_V);
    ASSERT_EQ(s.Range("F4").Value(), qel::Variant(5.0));
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(s.Range("F4").MergeArea().Address(false, false), "F4:G4");
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
}

// A sheet inserted, deleted and brought back, a note added on it, three
// undos and two redos: each step finds its sheet, whatever came back.
TEST_F(UndoStructureTest, StepsFindASheetBroughtBackAgain) {
    Start();
    Activate();
    ASSERT_TRUE(window->RunCommand("Insert.Worksheet"));
    ASSERT_TRUE(DeleteActiveSheet());
    ASSERT_TRUE(UndoOnce());
    const qelxl::Range cell = Active().Range("B2");
    ASSERT_TRUE(window->UserEdit({Kind::Cells, cell, "Note"}, [&] {
        cell.AddComment("on the sheet brought back");
        return true;
    }));
    const Save noted = Saved(*book);
    const size_t shown = boxes->Count();
    for (int i = 0; i < 3; ++i)
        window->RunCommand("Edit.Undo");
    ASSERT_TRUE(RedoOnce());
    ASSERT_TRUE(RedoOnce());
    EXPECT_EQ(boxes->Count(), shown) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Differences(noted, Saved(*book)), std::vector<std::string>{});
}

// A formula kept as a file wrote it (one the engine cannot read) beside
// cells cut and pasted: after Undo, the save says nothing of it, as before.
TEST_F(UndoStructureTest, UndoOfAMoveLeavesFormulasKeptAsWrittenAsTheyWere) {
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    s.Range("A1:A2").SetValue(3.0);
    qelxl::LoadHeldFormula(s, 1, 5, "=NOSUCH(B1)", qel::Variant(4.0));
    Start();
    Activate();
    const Save before = Saved(*book);
    Select("A1:A2");
    Keys(Qt::Key_X);
    Select("C1");
    Keys(Qt::Key_V);
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
}

// Pastes over part of a validation rule and of the links, then Undo: the
// rule is one rule again and the links stand in their order.
TEST_F(UndoStructureTest, UndoOfAPasteGivesBackRulesWholeAndLinksInOrder) {
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    s.Range("A1:A10").Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, "a,b");
    s.AddHyperlink(s.Range("B1"), "https://example.org/one");
    s.AddHyperlink(s.Range("B5"), "https://example.org/two");
    s.Range("D1").SetValue(std::string("x"));
    Start();
    Activate();
    const Save before = Saved(*book);
    Select("D1");
    Keys(Qt::Key_C);
    Select("A3:B4");
    Keys(Qt::Key_V);
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
    Select("D1");
    Keys(Qt::Key_C);
    Select("B1");
    Keys(Qt::Key_V);
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
}


// Cells shifted across part of a validation area (A1:D2) and of a conditional
// format's (A4:D5), both with formulas reading other cells: the moved cells
// take their rules along; Undo gives back the saved workbook part by part,
// Redo the edited one.
struct PartShift {
    const char* name;
    Kind kind;
    const char* cells;
    long shift;
    bool insert;
    bool validation;   // the shift cuts across the validation, else the format
    const char* moved; // a cell that holds a moved cell's rule afterwards
    const char* left;  // one that holds none afterwards
};

void PrintTo(const PartShift& p, std::ostream* out) {
    *out << p.name;
}

class UndoOfPartShifts : public UndoStructureTest, public ::testing::WithParamInterface<PartShift> {};

TEST_P(UndoOfPartShifts, GivesBackTheRulesAreasAndRedoMovesThemAgain) {
    const PartShift& p = GetParam();
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    s.Range("H1:H6").SetValues({{1.0}, {2.0}, {3.0}, {4.0}, {5.0}, {6.0}});
    s.Range("A1:D2").Validation().Add(qelxl::xlValidateCustom, qelxl::xlValidAlertStop, qelxl::xlBetween,
                                      "=A1<$H1");
    auto rule = std::make_shared<qelxl::FormatCondition>();
    rule->Type = qelxl::FormatCondition::Expression;
    rule->Formula1 = "=A4>$H4";
    rule->OriginRow = 4, rule->OriginCol = 1;
    rule->FillColor = 0x00FFFF;
    s.Objects().Formats.AddFormatCondition(qelxl::Area{4, 1, 5, 4}, rule);
    Start();
    Activate();
    const Save before = Saved(*book);
    ASSERT_TRUE(Lines(p.kind, p.cells, p.shift, p.insert));
    const qelxl::Range moved = s.Range(p.moved), left = s.Range(p.left);
    auto ruled = [&](const qelxl::Range& r) {
        return p.validation ? s.Objects().Validation.RuleAt(r.Row(), r.Column()) != nullptr
                          : !s.Objects().Formats.FormatConditionsAt(r.Row(), r.Column()).empty();
    };
    EXPECT_TRUE(ruled(moved));
    EXPECT_FALSE(ruled(left));
    const Save after = Saved(*book);
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
    ASSERT_TRUE(RedoOnce());
    EXPECT_EQ(Differences(after, Saved(*book)), std::vector<std::string>{});
    EXPECT_TRUE(ruled(moved));
    EXPECT_FALSE(ruled(left));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, UndoOfPartShifts,
    ::testing::Values(PartShift{"Down", Kind::InsertCellsDown, "B1:C1", qelxl::xlShiftDown, true, true, "B3", "B1"},
                      PartShift{"Right", Kind::InsertCellsRight, "B4:B4", qelxl::xlShiftToRight, true, false, "E4", "B4"},
                      PartShift{"Up", Kind::DeleteCellsUp, "B4:C4", qelxl::xlShiftUp, false, false, "B4", "B5"},
                      PartShift{"Left", Kind::DeleteCellsLeft, "A2:A2", qelxl::xlShiftToLeft, false, true, "C2", "D2"}),
    [](const ::testing::TestParamInfo<PartShift>& p) { return std::string(p.param.name); });

// Cells deleted with their neighbours shifted up or left, one holding a
// formula whose reference to another sheet a deleted column cut before that
// sheet was deleted, then Undo: the cell reads as it did, and the steps
// before it can still be undone.
struct ShiftedDelete {
    const char* name;
    Kind kind;
    long shift;
};

void PrintTo(const ShiftedDelete& d, std::ostream* out) {
    *out << d.name;
}

class UndoOfShiftedCells : public UndoStructureTest, public ::testing::WithParamInterface<ShiftedDelete> {};

TEST_P(UndoOfShiftedCells, GivesBackAFormulaThatReadADeletedSheet) {
    qelxl::Worksheet& s = book->Worksheets().Item(1);
    qelxl::Worksheet& limits = book->Worksheets().Item(2);
    limits.SetName("Limits");
    limits.Range("C2").SetValue(2.0);
    s.Range("A1:A5").SetValues({{1.0}, {2.0}, {3.0}, {4.0}, {5.0}});
    s.Range("B3").SetFormula("=COUNTIF(A1:A5,\">\"&Limits!C2)");
    s.Range("B4:C4").SetValue(7.0);
    limits.Activate();
    Start();
    Activate();
    ASSERT_TRUE(Lines(Kind::DeleteColumns, "C:C", qelxl::xlShiftToLeft, false));
    ASSERT_TRUE(DeleteActiveSheet());
    window->ActivateTab(0);
    const std::string read = s.Range("B3").Formula();
    ASSERT_NE(read.find("#REF!"), std::string::npos) << read;
    const Save before = Saved(*book);
    const size_t shown = boxes->Count();
    ASSERT_TRUE(Lines(GetParam().kind, "B3", GetParam().shift, false));
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(boxes->Count(), shown) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(s.Range("B3").Formula(), read);
    EXPECT_EQ(Differences(before, Saved(*book)), std::vector<std::string>{});
    ASSERT_TRUE(UndoOnce()) << "the sheet's delete is still to be undone";
    ASSERT_TRUE(UndoOnce()) << "and the column's";
    EXPECT_EQ(s.Range("B3").Formula(), "=COUNTIF(A1:A5,\">\"&Limits!C2)");
}

INSTANTIATE_TEST_SUITE_P(Shifts, UndoOfShiftedCells,
                         ::testing::Values(ShiftedDelete{"Up", Kind::DeleteCellsUp, qelxl::xlShiftUp},
                                           ShiftedDelete{"Left", Kind::DeleteCellsLeft, qelxl::xlShiftToLeft}),
                         [](const ::testing::TestParamInfo<ShiftedDelete>& d) { return std::string(d.param.name); });

} // namespace
} // namespace windowtest
