// A workbook with something of every kind an edit can write, and the
// writes of each kind: what the change mark must see and what an edit's
// record must put back.
#pragma once

#include "qel/sheet/annotations.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {

// A workbook with something of every kind: values, a formula, formats of
// cells and columns, a name, a merged area, a note, a link, a rule, sized
// lines, a text box, a shape, a picture and a chart, and a protected sheet.
class WrittenBook : public ::testing::Test {
protected:
    // Runs before each test, so each starts from a fresh workbook. The change tables below address
    // these cells, lines and objects by position or name: moving or renaming one here means
    // adjusting the entries that use it.
    void SetUp() override {
        book = &app.Workbooks().Add();
        qelxl::Worksheet& s = Sheet();
        s.Range("A1").SetValue(4.0);
        s.Range("A2").SetValue(std::string("pump"));
        // Reads A1, so it shows 4 * 2 = 8; one of the changes rewrites it to =A1*3, which gives
        // 12.
        s.Range("G1").SetFormula("=A1*2");
        s.Range("B2").Font().SetBold(true);
        // Column 6 is F. The format is set on the whole column, not on a cell, so clearing it
        // exercises column formats apart from those of B2.
        s.Columns(6).Font().SetItalic(true);
        // Refers to the sheet by its default name, as do the later entries that add or redefine a
        // name.
        book->Names().Add("Rate", "=Sheet1!$A$1");
        s.Range("D1:E1").Merge();
        s.Range("D9").AddComment("a note");
        // Areas are given as first row, first column, last row, last column, so {9, 5, 9, 5} is
        // the single cell E9.
        s.Objects().Hyperlinks.Add({9, 5, 9, 5}, "https://example.org/pump");
        s.Range("F9").Validation().Add(qelxl::xlValidateWholeNumber, qelxl::xlValidAlertStop,
                                       qelxl::xlBetween, "1", "9");
        // Differs from both heights the changes set later: 40, and the sheet's standard height.
        // Were it already one of them, that change would write nothing new.
        s.Rows(3).SetRowHeight(30);
        s.Columns(3).SetColumnWidth(20);
        // The entries find shapes by these names, so each must be unique on the sheet.
        s.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 200, 100, 120, 30).SetName("Box");
        s.Shapes().AddShape(qelxl::msoShapeRectangle, 200, 140, 40, 20).SetName("Idea");
        static const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
        s.Shapes().AddPicture(kPng, 300, 10, 30, 30).SetName("Logo");
        // The chart's source. H1 holds 1 so that one change can write True over it, a write that a
        // comparison by number alone could miss.
        s.Range("H1:H3").SetValues({{1.0}, {2.0}, {3.0}});
        s.ChartObjects().Add(300, 200, 200, 120).Chart().SetSourceData(s.Range("H1:H3"));
        // Added after the first sheet, which keeps position 1 and so remains the one `Sheet()`
        // returns.
        qelxl::Worksheet& locked = book->Worksheets().Add(nullptr, &s);
        locked.SetName("Locked");
        locked.Protect("one", true, true, true, false);
        s.Activate();
        // Comes last: a counted write after this would mark the book changed before a test has
        // made its own change.
        book->SetSaved(true);
    }
    // Looks the sheet up by position, so it still works once the sheet is renamed. After the
    // change that moves the first sheet behind "Locked", it returns "Locked" instead.
    qelxl::Worksheet& Sheet() { return book->Worksheets().Item(1); }

    // The workbook is made through `app` and reached by a plain pointer; nothing in the fixture
    // deletes it, and the pointer is no use once `app` is gone.
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
};

struct Change {
    const char* name;
    // Takes the sheet and reaches the workbook through its parent. The functions in the tables
    // capture nothing, so one table can be run against any number of fresh books.
    std::function<void(qelxl::Worksheet&)> make;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Change`. Without it a failing parameter would be printed as raw bytes.
inline void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

// Needs the note that the setup puts on D9; once a change has cleared it there is nothing to refer
// to.
inline qelxl::Comment& Note(qelxl::Worksheet& s) {
    return *s.Range("D9").Comment();
}

// Goes by name through the workbook, so it finds the sheet wherever it stands in the order and
// whichever sheet it is given.
inline qelxl::Worksheet& Locked(qelxl::Worksheet& s) {
    return s.Parent().Worksheets().Item("Locked");
}

// Charts are counted from 1, and the setup makes exactly one.
inline qelxl::ChartObject& ChartOf(qelxl::Worksheet& s) {
    return s.ChartObjects().Item(1);
}

// The writes of each kind.
inline const Change kChanges[] = {
    {"ACellWritten", [](qelxl::Worksheet& s) { s.Range("A2").SetValue(1.0); }},
    {"AFormatWritten", [](qelxl::Worksheet& s) { s.Range("A2").Font().SetBold(true); }},
    {"ANameAdded", [](qelxl::Worksheet& s) { s.Parent().Names().Add("Flow", "=Sheet1!$A$2"); }},
    {"ANameRedefined",
     [](qelxl::Worksheet& s) { s.Parent().Names().Item("Rate").SetRefersTo("=Sheet1!$A$3"); }},
    {"ANameHidden", [](qelxl::Worksheet& s) { s.Parent().Names().Item("Rate").SetVisible(false); }},
    {"ANameDeleted", [](qelxl::Worksheet& s) { s.Parent().Names().Item("Rate").Delete(); }},
    {"TheSheetRenamed", [](qelxl::Worksheet& s) { s.SetName("Pump"); }},
    {"TheSheetHidden",
     [](qelxl::Worksheet& s) {
         // Two writes in one change: the sheet list grows, then this sheet is hidden. Putting it
         // back has to cover both.
         s.Parent().Worksheets().Add();
         s.SetVisible(qelxl::xlSheetHidden);
     }},
    {"TheSheetProtected", [](qelxl::Worksheet& s) { s.Protect("", true, true, true, true); }},
    {"TheTabColoured", [](qelxl::Worksheet& s) { s.SetTabColor(qelxl::RGB(255, 0, 0)); }},
    {"TheStandardHeight", [](qelxl::Worksheet& s) { s.SetStandardHeight(20); }},
    {"TheStandardWidth", [](qelxl::Worksheet& s) { s.SetStandardWidth(12); }},
    {"ARowSized", [](qelxl::Worksheet& s) { s.Rows(3).SetRowHeight(40); }},
    {"ARowSizedBack", [](qelxl::Worksheet& s) { s.Rows(3).SetRowHeight(s.StandardHeight()); }},
    {"AColumnSized", [](qelxl::Worksheet& s) { s.Columns(4).SetColumnWidth(15); }},
    {"ARowHidden", [](qelxl::Worksheet& s) { s.Rows(5).SetHidden(true); }},
    {"AColumnHidden", [](qelxl::Worksheet& s) { s.Columns(5).SetHidden(true); }},
    {"ARowFittedToItsText", [](qelxl::Worksheet& s) { qelxl::SetFittedRowHeight(s, 7, 25); }},
    {"AColumnSizedAsUndoPutsItBack", [](qelxl::Worksheet& s) { qelxl::SetLineSizing(s, false, 3, {}); }},
    {"ARowGrouped", [](qelxl::Worksheet& s) { qelxl::SetLineOutline(s, true, 4, 6, 1, false); }},
    {"RowsLocked", [](qelxl::Worksheet& s) { s.Range("4:6").SetLocked(false); }},
    {"CellsMerged", [](qelxl::Worksheet& s) { s.Range("D9:E9").Merge(); }},
    {"AMergeUndone", [](qelxl::Worksheet& s) { s.Range("D1").UnMerge(); }},
    {"AMergeMadeInTheStore",
     [](qelxl::Worksheet& s) {
         // Merges A12:C12 straight in the formats store, past the Range call that "CellsMerged"
         // uses, so writes by either way in are covered.
         s.Objects().Formats.Merge({12, 1, 12, 3});
     }},
    {"TheFormatsOfACellCleared", [](qelxl::Worksheet& s) { s.Range("B2").ClearFormats(); }},
    {"AColumnsFormatCleared", [](qelxl::Worksheet& s) { s.Columns(6).ClearFormats(); }},
    {"TrueWrittenOverOne", [](qelxl::Worksheet& s) { s.Range("H1").SetValue(qel::Variant(true)); }},
    {"AFormulaWrittenAnew", [](qelxl::Worksheet& s) { s.Range("G1").SetFormula("=A1*3"); }},
    {"ANoteAdded", [](qelxl::Worksheet& s) { s.Range("A5").AddComment("new"); }},
    {"ANoteAddedInTheStore", [](qelxl::Worksheet& s) { s.Objects().Comments.Add(5, 1, "new"); }},
    {"ANoteRewritten", [](qelxl::Worksheet& s) { s.Range("D9").SetNoteText("other"); }},
    {"ANoteRewrittenThroughIt", [](qelxl::Worksheet& s) { Note(s).Text("other"); }},
    {"ANoteExtended", [](qelxl::Worksheet& s) { Note(s).Text(" more", 7, false); }},
    {"ANoteShown", [](qelxl::Worksheet& s) { Note(s).SetVisible(true); }},
    {"ANotesBoxSized", [](qelxl::Worksheet& s) { Note(s).Shape().Width = 300; }},
    {"ANoteShownThroughItsBox", [](qelxl::Worksheet& s) { Note(s).Shape().Visible = true; }},
    {"ANoteCleared", [](qelxl::Worksheet& s) { s.Range("D9").ClearComments(); }},
    {"ANoteDeletedInTheStore", [](qelxl::Worksheet& s) { s.Objects().Comments.Delete(9, 4); }},
    {"ANoteCopied", [](qelxl::Worksheet& s) { s.Range("D9").Copy(s.Range("D12")); }},
    {"ALinkAdded",
     [](qelxl::Worksheet& s) {
         // Adds a link on E2, a cell that has none yet, directly in the link store; the next entry
         // adds one through the sheet.
         s.Objects().Hyperlinks.Add({2, 5, 2, 5}, "https://example.org");
     }},
    {"ALinkAddedByTheSheet",
     [](qelxl::Worksheet& s) { s.AddHyperlink(s.Range("E3"), "", "Sheet1!A1", "", "back"); }},
    {"ALinkDeleted",
     [](qelxl::Worksheet& s) {
         // The area must match the link that the setup put on E9, or there would be nothing to
         // delete.
         s.Objects().Hyperlinks.Delete({9, 5, 9, 5});
     }},
    {"ALinkCopied", [](qelxl::Worksheet& s) { s.Range("E9").Copy(s.Range("E12")); }},
    {"ARuleAdded",
     [](qelxl::Worksheet& s) {
         // Puts a list rule on F2 through the validation store, clear of the whole-number rule on
         // F9. The entry after it makes the same kind of rule through a range.
         s.Objects().Validation.Add({2, 6, 2, 6}, qelxl::xlValidateList, 1, 1, "a,b");
     }},
    {"ARuleAddedThroughTheRange",
     [](qelxl::Worksheet& s) { s.Range("G2:G4").Validation().Add(qelxl::xlValidateList, 1, 1, "a,b"); }},
    {"ARulesMessageWritten",
     [](qelxl::Worksheet& s) { s.Range("F9").Validation().Rule().InputMessage = "1 to 9"; }},
    {"ARuleDeleted", [](qelxl::Worksheet& s) { s.Range("F9").Validation().Delete(); }},
    {"ARuleCopied", [](qelxl::Worksheet& s) { s.Range("F9").Copy(s.Range("F12")); }},
    {"AShapeAdded", [](qelxl::Worksheet& s) { s.Shapes().AddShape(qelxl::msoShapeRectangle, 1, 1, 20, 20); }},
    {"AShapeDeleted", [](qelxl::Worksheet& s) { s.Shapes().Find("Box")->Delete(); }},
    {"AChartAdded", [](qelxl::Worksheet& s) { s.ChartObjects().Add(10, 10, 200, 100); }},
    {"ASheetAdded", [](qelxl::Worksheet& s) { s.Parent().Worksheets().Add(); }},
};

// What else the file holds: the mark sees it too, as every write that
// counts goes into the workbook's revision, and an undo puts it back.
inline const Change kFileWrites[] = {
    {"PanesFrozen",
     [](qelxl::Worksheet& s) {
         // The split is set before the freeze, so that the freeze holds the two rows above it.
         // "PanesSplit" sets a split alone and leaves the panes unfrozen.
         s.View().SetSplitRow(2);
         s.View().SetFreezePanes(true);
     }},
    {"PanesSplit", [](qelxl::Worksheet& s) { s.View().SetSplitColumn(3); }},
    {"GridlinesHidden", [](qelxl::Worksheet& s) { s.View().DisplayGridlines = false; }},
    {"HeadingsHidden", [](qelxl::Worksheet& s) { s.View().DisplayHeadings = false; }},
    {"AShapeMoved", [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").Left += 10.0f; }},
    {"AShapeSized", [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").Height = 60; }},
    {"AShapesTextWritten", [](qelxl::Worksheet& s) { s.Shapes().Item("Box").TextFrame.SetText("Cost"); }},
    {"AShapesFontChanged",
     [](qelxl::Worksheet& s) { s.Shapes().Item("Box").TextFrame.Characters().Bold = true; }},
    {"AShapesTextAligned",
     [](qelxl::Worksheet& s) { s.Shapes().Item("Box").TextFrame.HorizontalAlignment = qelxl::xlCenter; }},
    {"AShapeFilled",
     [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").Fill.ForeColor.SetRGB(qelxl::RGB(0, 0, 255)); }},
    {"AShapesOutlineWidened", [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").Line.Weight = 5; }},
    {"AShapesOutlineColoured",
     [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").Line.ForeColor.SetRGB(qelxl::RGB(255, 0, 0)); }},
    {"AShapeShadowed", [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").Shadow.Visible = true; }},
    {"AShapeHidden", [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").Visible = false; }},
    {"AShapeRenamed", [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").SetName("Idea 2"); }},
    {"AShapeBroughtToTheFront",
     [](qelxl::Worksheet& s) { s.Shapes().Item("Box").ZOrder(qelxl::msoBringToFront); }},
    {"AShapesMacroSet", [](qelxl::Worksheet& s) { s.Shapes().Item("Idea").OnAction = "Sheet1.Clicked"; }},
    {"APictureMoved", [](qelxl::Worksheet& s) { s.Shapes().Item("Logo").Top = 50; }},
    {"AChartMoved", [](qelxl::Worksheet& s) { ChartOf(s).Left = 320; }},
    {"AChartsTypeChanged", [](qelxl::Worksheet& s) { ChartOf(s).Chart().ChartType = qelxl::xlLine; }},
    {"AChartsSeriesRewritten",
     [](qelxl::Worksheet& s) {
         // The arguments of SERIES are name, categories, values and plot order. The first two stay
         // empty and the values shrink from H1:H3 to H1:H2, so the series drops from three points
         // to two.
         ChartOf(s).Chart().SeriesCollection(1).SetFormula("=SERIES(,,Sheet1!$H$1:$H$2,1)");
     }},
    {"AChartsAxisScaled",
     [](qelxl::Worksheet& s) { ChartOf(s).Chart().Axes(qelxl::xlValue).SetMaximumScale(10); }},
    {"AChartsFrameDrawn", [](qelxl::Worksheet& s) { ChartOf(s).Border().Weight = qelxl::xlThick; }},
    {"AChartHidden", [](qelxl::Worksheet& s) { ChartOf(s).Visible = false; }},
    {"ACellUnlocked", [](qelxl::Worksheet& s) { s.Range("B5").SetLocked(false); }},
    {"ANotesAuthor", [](qelxl::Worksheet& s) { Note(s).SetAuthor("Ann"); }},
    {"ACodeNameChanged", [](qelxl::Worksheet& s) { s.SetCodeName("Pumps"); }},
    {"APaletteEntryChanged", [](qelxl::Worksheet& s) { s.Parent().SetColors(3, qelxl::RGB(1, 2, 3)); }},
    {"TheDateSystemChanged", [](qelxl::Worksheet& s) { s.Parent().SetDate1904(true); }},
    {"ASheetMoved", [](qelxl::Worksheet& s) { s.Move(nullptr, &Locked(s)); }},
};

} // namespace windowtest
