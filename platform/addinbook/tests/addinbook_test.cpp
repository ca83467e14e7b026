/*
 * Builds the add-in workbook from a small fixture registry and checks it through the application,
 * as a library would see it. The fixture has two templates, one replaced after registration, and
 * one sheet macro. The tests follow the workbook from building, through running its macros and
 * copying a template, to its closing, where the macros must disappear. The last test checks the
 * title block on plain sheets, without an add-in.
 */
#include "qel/addinbook.h"

#include "qel/error.h"
#include "qel/sheet/cellformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>

namespace {

using qel::addinbook::AddinWorkbook;
using qel::addinbook::TemplateRegistry;

// Three Add calls leave two templates: the third takes over the first slot, giving "TEMPLATE_A"
// and then "template_B". The macro answers with the name of the sheet it runs on, so a test can
// tell a copy from the template.
TemplateRegistry TwoTemplates() {
    TemplateRegistry r;
    r.Add("template_A", [](qelxl::Worksheet& ws) { ws.Cells(9, 4).SetValue("first A"); });
    r.Add("template_B", [](qelxl::Worksheet& ws) {
        ws.Cells(9, 4).SetValue("B");
        ws.SetCodeModule("BModule");
    });
    // A later builder of the same name, in another letter case, replaces the first.
    r.Add("TEMPLATE_A", [](qelxl::Worksheet& ws) { ws.Cells(9, 4).SetValue("second A"); });
    r.AddSheetMacro("BModule", "Hello", [](qelxl::Worksheet& self, const std::vector<qel::Variant>&) {
        return qel::Variant(self.GetName());
    });
    return r;
}

TEST(AddinWorkbook, IsAnOpenAddinHoldingSettingsAndTheTemplatesInOrder) {
    qelxl::Application app;
    qelxl::Workbook& user = app.GetWorkbooks().Add();
    AddinWorkbook addin(app, TwoTemplates(), "3.10.395");

    qelxl::Workbook* found = app.GetWorkbooks().Find("qelTavrin.xla");
    ASSERT_EQ(found, &addin.Book());
    EXPECT_TRUE(found->IsAddin());
    // Two workbooks are open, yet the count is 1: an add-in is left out of the count and can still
    // be found by name.
    EXPECT_EQ(app.GetWorkbooks().Count(), 1);
    EXPECT_EQ(&app.ActiveWorkbook(), &user);
    EXPECT_TRUE(found->Saved());

    qelxl::Worksheets& sheets = found->Worksheets();
    ASSERT_EQ(sheets.Count(), 3);
    EXPECT_EQ(sheets.Item(1).GetName(), "Settings");
    EXPECT_TRUE(sheets.Item(1).Cells(1, 1).Value().IsEmpty());
    // Both the spelling and the cell value come from the replacing builder, in the position of the
    // first one.
    EXPECT_EQ(sheets.Item(2).GetName(), "TEMPLATE_A");
    EXPECT_EQ(sheets.Item(2).Cells(9, 4).Value(), qel::Variant("second A"));
    EXPECT_EQ(sheets.Item(3).GetName(), "template_B");
    for (long i = 1; i <= 56; ++i)
        EXPECT_EQ(found->Colors(i), qelxl::Palette::DefaultColor(i)) << "palette entry " << i;
}

TEST(AddinWorkbook, SettingsPartsWriteIntoTheSettingsSheetInOrder) {
    qelxl::Application app;
    app.GetWorkbooks().Add();
    TemplateRegistry r = TwoTemplates();
    r.AddSettings([](qelxl::Worksheet& ws) {
        // Checked inside the part, because the sheet must have its name before any part runs.
        EXPECT_EQ(ws.GetName(), "Settings");
        ws.Cells(8, 2).SetValue("first");
    });
    // Reads what the first part wrote, so the result "first second" proves the order; run the
    // other way round, the first part would overwrite the cell and leave "first".
    r.AddSettings(
        [](qelxl::Worksheet& ws) { ws.Cells(8, 2).SetValue(ws.Cells(8, 2).Value().AsString() + " second"); });
    AddinWorkbook addin(app, r, "3.10.395");
    qelxl::Worksheets& sheets = addin.Book().Worksheets();
    ASSERT_EQ(sheets.Count(), 3);
    EXPECT_EQ(sheets.Item(1).Cells(8, 2).Value(), qel::Variant("first second"));
    // The same cell on the first template stays empty, so the parts wrote to the settings sheet
    // alone.
    EXPECT_TRUE(sheets.Item(2).Cells(8, 2).Value().IsEmpty());
}

// The inner block ends the add-in's life while the application lives on, so the checks after it
// see what the destructor left behind.
TEST(AddinWorkbook, MenuMacrosNoteTheirKindAndTheVersionMacroAnswers) {
    qelxl::Application app;
    app.GetWorkbooks().Add();
    {
        AddinWorkbook addin(app, TwoTemplates(), "3.10.395");
        ASSERT_EQ(qel::addinbook::MenuKinds().size(), 11u);
        for (const std::string& kind : qel::addinbook::MenuKinds())
            app.Run(qel::addinbook::MenuMacroName(kind));
        // Runs are noted oldest first, so running each kind in turn gives back the same list.
        EXPECT_EQ(addin.MenuRuns(), qel::addinbook::MenuKinds());
        EXPECT_EQ(app.Run("qelTavrin.xla!m_interface.SetQFDMenuandToolBar"), qel::Variant());
        // The written-out name reaches the same macro as the composed one and adds a twelfth
        // entry.
        EXPECT_EQ(addin.MenuRuns().back(), "QFD");
        EXPECT_EQ(app.Run("qelTavrin.xla!Tavrin_Version"), qel::Variant("3.10.395"));
    }
    // Closed: its macros are gone with it.
    EXPECT_EQ(app.GetWorkbooks().Find("qelTavrin.xla"), nullptr);
    EXPECT_THROW(app.Run("qelTavrin.xla!m_interface.SetQFDMenuandToolBar"), qel::Error);
    EXPECT_THROW(app.Run("qelTavrin.xla!Tavrin_Version"), qel::Error);
}

// A copied sheet keeps the code module of its template. The macro is addressed by the copy's code
// name, not its tab name, and returns "Mine" because it reads the tab name when it runs, after the
// renaming.
TEST(AddinWorkbook, ACopiedTemplateRunsItsCodeModule) {
    qelxl::Application app;
    qelxl::Workbook& user = app.GetWorkbooks().Add();
    AddinWorkbook addin(app, TwoTemplates(), "1.0.0");
    addin.Book().Worksheets().Item("template_B").Copy(&user.Worksheets().Item(1));
    qelxl::Worksheet& copy = user.ActiveSheet();
    copy.SetName("Mine");
    EXPECT_EQ(app.Run("Book1!" + copy.CodeName() + ".Hello"), qel::Variant("Mine"));
}

// Each kind must carry its own first box and not the other's; Find returns null for an absent
// shape, which makes the absence testable.
TEST(TitleBlock, NamesItsTextBoxesByKind) {
    qelxl::Application app;
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& matrix = book.Worksheets().Item(1);
    qelxl::Worksheet& session = book.Worksheets().Item(2);
    qel::addinbook::AddTitleBlock(matrix);
    qel::addinbook::AddTitleBlock(session, qel::addinbook::TitleKind::Contradiction);
    for (const char* name : {"TB_Title", "TB_Project", "TB_Name", "TB_Date"})
        EXPECT_EQ(matrix.Shapes().TextBoxes(name).Type(), qelxl::msoTextBox) << name;
    EXPECT_EQ(matrix.Shapes().Find("TB_Contradiction"), nullptr);
    EXPECT_NE(session.Shapes().Find("TB_Contradiction"), nullptr);
    EXPECT_EQ(session.Shapes().Find("TB_Title"), nullptr);
    // The boxes lie over column C, one under the other.
    qelxl::Shape& title = matrix.Shapes().Item("TB_Title");
    qelxl::Shape& date = matrix.Shapes().Item("TB_Date");
    EXPECT_FLOAT_EQ(title.Left, static_cast<float>(matrix.Cells(1, 3).Left()));
    // The date is the fourth line, so its box starts at the top of row 4.
    EXPECT_FLOAT_EQ(date.Top, static_cast<float>(matrix.Cells(4, 3).Top()));
    EXPECT_EQ(matrix.Cells(4, 2).Value(), qel::Variant("Date:"));
}

} // namespace
