// A worksheet copied before the first sheet, after the last, beside a sheet of
// its name and into another workbook carries every kind of content; its chart,
// its click macros and its code module act on the copy.
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/useractions.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using qel::Variant;

// Handed over together with an explicit size. The test only needs the copy to return the same
// bytes.
const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};

// A template sheet holding one of everything a sheet carries.
void FillTemplate(Worksheet& ws) {
    // The names come first because later lines use them: the formula in B2 and the name qelData
    // refer to QFD, and the button's macro is built from the code name.
    ws.SetName("QFD");
    ws.SetCodeName("QfdSheet1");
    ws.SetCodeModule("QfdSheet");
    ws.Range("A1").SetValue(4.0);
    ws.Range("A2").SetValue("What");
    ws.Range("A3").SetValue(true);
    ws.Range("A4").SetValue(qel::CellError{xlErrNA});
    ws.Range("B1").SetFormula("=A1*2");
    // Names its own sheet and a sheet-level name that is added only further down. With A1 at 4 and
    // qelWeight at 3 it gives 7.
    ws.Range("B2").SetFormula("=QFD!A1+qelWeight");
    ws.Range("B3").SetFormula("=SUM(A1:B1)");
    ws.Range("C1:C2").SetFormulaArray("=A1:A2");
    // The last argument is the visible flag. One name is hidden and one shown, so that a copy
    // which lost the flags would be noticed.
    ws.Names().Add("qelWeight", "=3", false);
    ws.Names().Add("qelData", "=QFD!$A$1:$A$4", true);
    ws.Range("A1").SetNumberFormat("0.00");
    ws.Range("A2").Font().SetBold(true);
    ws.Range("A2").Interior().SetColorIndex(6);
    ws.Range("A3").Borders(xlEdgeBottom).SetLineStyle(xlContinuous);
    ws.Rows(5).SetRowHeight(30);
    ws.Columns(4).SetColumnWidth(20);
    ws.Rows(6).SetHidden(true);
    ws.Columns(5).SetHidden(true);
    ws.Range("F1:G2").Merge();
    ws.Range("H1:H3").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "1,3,9");
    ws.Range("H4").Validation().Add(xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(H4)");
    ws.Range("A2").AddComment("a note");
    ws.AddHyperlink(ws.Range("A7"), "", "QFD!A1", "", "go");
    Shape& button = ws.Shapes().AddShape(msoShapeRectangle, 10, 20, 30, 40);
    button.SetName("G_1");
    button.OnAction = ws.CodeName() + ".RedirectButton";
    // LockText, Locked and Visible are each set to false on a different shape, which gives the
    // flag by flag comparison something to tell apart.
    button.LockText = false;
    Shape& box = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 50, 60, 70, 20);
    box.SetName("TB_Date");
    box.TextFrame.SetText("date");
    box.Locked = false;
    Shape& picture = ws.Shapes().AddPicture(kPng, 200, 10, 16, 16);
    picture.SetName("qelCalculator");
    picture.Visible = false;
    ChartObject& chart = ws.ChartObjects().Add(300, 10, 200, 150);
    chart.Chart().SetSourceData(ws.Range("A1:A1"));
    // Comes last, after every change to the sheet has been made.
    ws.Protect("pw", true, true, true, true);
}

struct CopyCase {
    const char* name;
    enum Where { BeforeFirst, AfterLast, NameClash, OtherBook } where;
    const char* expectedName;
    // True where the copy goes to another workbook, in which the code name is free. In the
    // source's own workbook the original still holds it, so the copy needs a fresh one.
    bool keepsCodeName;
};

// Found by GoogleTest through the parameter's namespace, so that a failure shows the case's name
// instead of its raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetCopy : public ::testing::TestWithParam<CopyCase> {};

// Fills a template, copies it to the place the parameter names and compares the copy part by part
// with its source. It then changes the copy's A1 and runs its macros, to show that formulas, chart
// and code work on the copy and not on the original.
TEST_P(SheetCopy, CarriesEverythingAndActsOnTheCopy) {
    const CopyCase& c = GetParam();
    Application app;
    std::vector<std::pair<Worksheet*, std::string>> calls;
    // Registered for the module, which the source and the copy share. The stored sheet pointer is
    // what tells them apart.
    app.RegisterSheetMacro("QfdSheet", "FireChangeEvent", [&](Worksheet& self, const std::vector<Variant>&) {
        calls.emplace_back(&self, "FireChangeEvent");
        return Variant();
    });
    app.RegisterSheetMacro("QfdSheet", "RedirectButton", [&](Worksheet& self, const std::vector<Variant>&) {
        calls.emplace_back(&self, qel::CStr(self.Parent().Parent().Caller()));
        return Variant();
    });
    Workbook& source = app.Workbooks().Add();
    Worksheet& src = source.Worksheets().Item(1L);
    FillTemplate(src);
    Workbook& other = app.Workbooks().Add();
    // With both QFD and QFD (2) taken, the copy has to move on to QFD (3).
    if (c.where == CopyCase::NameClash) {
        other.Worksheets().Item(1L).SetName("QFD");
        other.Worksheets().Item(2L).SetName("QFD (2)");
    }

    Workbook& target = c.where == CopyCase::BeforeFirst || c.where == CopyCase::AfterLast ? source : other;
    long before = target.Worksheets().Count();
    // Copy takes the sheet to stand before or, as its second argument, the one to stand after. In
    // the first case the source is copied in front of itself.
    if (c.where == CopyCase::BeforeFirst)
        src.Copy(&source.Worksheets().Item(1L));
    else if (c.where == CopyCase::AfterLast)
        src.Copy(nullptr, &source.Worksheets().Item(source.Worksheets().Count()));
    else
        src.Copy(&other.Worksheets().Item(1L));
    ASSERT_EQ(target.Worksheets().Count(), before + 1);
    // The copy becomes the active sheet, in the target workbook even when that is not the
    // source's. The test gets hold of it this way.
    Worksheet& copy = app.ActiveSheet();
    EXPECT_EQ(&copy.Parent(), &target);
    EXPECT_EQ(copy.GetName(), c.expectedName);
    EXPECT_EQ(copy.Index(), c.where == CopyCase::AfterLast ? before + 1 : 1);

    // Cells and formulas, the copy's own sheet named in them.
    for (const char* cell : {"A1", "A2", "A3", "A4", "B1", "B2", "B3", "C1", "C2"})
        EXPECT_EQ(copy.Range(cell).Value(), src.Range(cell).Value()) << cell;
    EXPECT_EQ(copy.Range("B1").Formula(), "=A1*2");
    // The sheet named in the formula follows the copy's new name, quoted where it needs to be, as
    // QFD (2) does. Formulas that name no sheet stay as written.
    EXPECT_EQ(copy.Range("B2").Formula(), "=" + SheetPrefix(c.expectedName) + "!A1+qelWeight");
    EXPECT_TRUE(copy.Range("C2").HasArray());
    copy.Unprotect("pw");
    // The copy now gives 10+3 = 13 while the source keeps 4+3 = 7, so neither the cells nor the
    // names are shared.
    copy.Range("A1").SetValue(10.0);
    EXPECT_EQ(copy.Range("B2").Value(), Variant(13.0));
    EXPECT_EQ(src.Range("B2").Value(), Variant(7.0));
    // Protected again, so that the protection checks and the click below meet a protected sheet.
    copy.Protect("pw", true, true, true, true);

    // Formats, sizes, hidden lines and merges.
    EXPECT_EQ(copy.Range("A1").NumberFormat(), std::optional<std::string>("0.00"));
    EXPECT_EQ(copy.Range("A2").Font().Bold(), std::optional<bool>(true));
    EXPECT_EQ(copy.Range("A2").Interior().ColorIndex(), std::optional<long>(6));
    EXPECT_EQ(copy.Range("A3").Borders(xlEdgeBottom).LineStyle(), std::optional<long>(xlContinuous));
    EXPECT_EQ(copy.Rows(5).RowHeight(), 30.0);
    EXPECT_EQ(copy.Columns(4).ColumnWidth(), 20.0);
    EXPECT_TRUE(copy.Rows(6).Hidden());
    EXPECT_TRUE(copy.Columns(5).Hidden());
    // Asked from the last cell of the merge, which must know the whole area.
    EXPECT_EQ(copy.Range("G2").MergeArea().Address(), "$F$1:$G$2");

    // Sheet-level names with their hidden flags.
    ASSERT_EQ(copy.Names().Count(), 2);
    EXPECT_FALSE(copy.Names().Item("qelWeight").Visible());
    EXPECT_TRUE(copy.Names().Item("qelData").Visible());
    EXPECT_EQ(copy.Names().Item("qelData").RefersTo(), "=" + SheetPrefix(c.expectedName) + "!$A$1:$A$4");
    // The source still has both of its names: they were copied, not moved.
    EXPECT_EQ(src.Names().Count(), 2);

    // Validation, notes and hyperlinks.
    EXPECT_EQ(copy.Range("H2").Validation().Rule().Formula1, "1,3,9");
    EXPECT_EQ(copy.Range("H4").Validation().Rule().Formula1, "=ISNUMBER(H4)");
    EXPECT_EQ(copy.Range("A2").NoteText(), "a note");
    ASSERT_EQ(copy.Hyperlinks().List().size(), 1u);
    // The link's target stays as written, unlike the formulas and names, which follow the new
    // sheet name.
    EXPECT_EQ(copy.Hyperlinks().List()[0].SubAddress, "QFD!A1");

    // Shapes with their click macros and locks, the picture with its bytes.
    ASSERT_EQ(copy.Shapes().Count(), src.Shapes().Count());
    for (long i = 1; i <= src.Shapes().Count(); ++i) {
        const Shape& a = src.Shapes().Item(i);
        const Shape& b = copy.Shapes().Item(i);
        EXPECT_EQ(b.Name(), a.Name());
        EXPECT_EQ(b.Type(), a.Type());
        EXPECT_EQ(b.Left, a.Left);
        EXPECT_EQ(b.Top, a.Top);
        EXPECT_EQ(b.Width, a.Width);
        EXPECT_EQ(b.Height, a.Height);
        EXPECT_EQ(b.Visible, a.Visible);
        EXPECT_EQ(b.Locked, a.Locked);
        EXPECT_EQ(b.LockText, a.LockText);
        EXPECT_EQ(b.TextFrame.Text, a.TextFrame.Text);
        EXPECT_EQ(b.PictureData(), a.PictureData());
    }
    // Follows the copy's code name, even a fresh one. Left as it was, a click on the copy would
    // run the macro for the original.
    EXPECT_EQ(copy.Shapes().Item("G_1").OnAction, copy.CodeName() + ".RedirectButton");
    EXPECT_EQ(copy.Shapes().Item("qelCalculator").PictureData(), kPng);

    // The chart reads the copy.
    ASSERT_EQ(copy.ChartObjects().Count(), 1);
    EXPECT_EQ(copy.ChartObjects().Item(1L).Chart().SeriesCollection(1).Formula(),
              "=SERIES(,," + SheetPrefix(c.expectedName) + "!$A$1,1)");
    // The value 10 was written to the copy alone. A chart still tied to the source would show 4.
    EXPECT_EQ(copy.ChartObjects().Item(1L).Chart().SeriesCollection(1).Values(), std::vector<double>{10.0});

    // Protection with its password.
    EXPECT_TRUE(copy.ProtectContents());
    EXPECT_TRUE(copy.ProtectionMode());
    // A wrong password must be refused, so the protection carries its password and not only its
    // flags.
    EXPECT_THROW(copy.Unprotect("other"), qel::Error);

    // Code name: kept when free, fresh when taken, unique in the workbook; the
    // code module travels.
    EXPECT_EQ(copy.CodeName() == src.CodeName(), c.keepsCodeName);
    for (long i = 1; i <= target.Worksheets().Count(); ++i) {
        Worksheet& ws = target.Worksheets().Item(i);
        if (&ws != &copy) {
            EXPECT_NE(ws.CodeName(), copy.CodeName());
        }
    }
    EXPECT_EQ(copy.CodeModule(), "QfdSheet");

    // The module reached by name, and a click on the copied shape, act on the copy.
    app.Run(target.GetName() + "!" + copy.CodeName() + ".FireChangeEvent");
    UserActions user(app);
    EXPECT_TRUE(user.Click("G_1"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(&copy, std::string("FireChangeEvent")));
    // The second entry holds the caller as text, here the name of the clicked shape.
    EXPECT_EQ(calls[1], std::make_pair(&copy, std::string("G_1")));
    EXPECT_EQ(app.Caller(), Variant(qel::CellError{xlErrRef}));
}

// The last argument names each test after its case. GoogleTest allows only letters, digits and
// underscores there, so the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Places, SheetCopy,
    ::testing::Values(CopyCase{"BeforeTheFirstSheet", CopyCase::BeforeFirst, "QFD (2)", false},
                      CopyCase{"AfterTheLastSheet", CopyCase::AfterLast, "QFD (2)", false},
                      CopyCase{"BesideSheetsOfItsName", CopyCase::NameClash, "QFD (3)", true},
                      CopyCase{"IntoAnotherWorkbook", CopyCase::OtherBook, "QFD", true}),
    [](const ::testing::TestParamInfo<CopyCase>& p) { return std::string(p.param.name); });

TEST(SheetCopyRefused, APlaceInAClosedWorkbookOrAtADeletedSheetAddsNothing) {
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& source = app.Workbooks().Add();
    Worksheet& src = source.Worksheets().Item(1L);
    Workbook& other = app.Workbooks().Add();
    // Kept across the delete, because the copy is then asked to stand before this very sheet.
    Worksheet& gone = other.Worksheets().Item(2L);
    gone.Delete();
    // Fetched while the workbook is still open, to be used as a place after it has closed.
    Worksheet& closedSheet = other.Worksheets().Item(1L);
    long books = app.Workbooks().Count();
    EXPECT_THROW(src.Copy(&gone), qel::Error);
    // The workbook had three sheets and lost one to the delete. A refused copy adds none, either
    // here or in the source.
    EXPECT_EQ(other.Worksheets().Count(), 2);
    EXPECT_EQ(source.Worksheets().Count(), 3);
    other.Close(false);
    EXPECT_THROW(src.Copy(nullptr, &closedSheet), qel::Error);
    EXPECT_EQ(source.Worksheets().Count(), 3);
    // One fewer because of the close alone: the refused copy opened no new workbook either.
    EXPECT_EQ(app.Workbooks().Count(), books - 1);
}

TEST(SheetCopyNames, CopiesAreNumberedWithinTheLongestName) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    ws.SetName(std::string(31, 'x'));
    ws.Copy(nullptr, &ws);
    // The name already has 31 letters, the longest allowed, so it is cut to 27 to make room for
    // the four characters of " (2)".
    EXPECT_EQ(app.ActiveSheet().GetName(), std::string(27, 'x') + " (2)");
    // Copies the original again and not the first copy. The shortened name with (2) is taken now,
    // so the number goes up while the cut stays at 27.
    ws.Copy(nullptr, &ws);
    EXPECT_EQ(app.ActiveSheet().GetName(), std::string(27, 'x') + " (3)");
}

} // namespace
