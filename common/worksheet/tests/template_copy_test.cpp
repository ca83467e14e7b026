/*
 * Exercises CopyTemplate, which copies a template sheet of the add-in into the user's workbook or
 * a new one under a given name. The fixture builds the workbook, the add-in and an error handler.
 * The tests of successful copies look at sheet order, content and palette, while the failure table
 * demands a null result, unchanged workbooks and a single box. The error reporter is shared by the
 * whole program, so the handler is installed before each test and withdrawn after it.
 */
#include "common/TemplateCopy.h"

#include "common/ErrorReporting.h"

#include "qel/addinbook.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qelcommon::m_Interface;

// A user's workbook of sheets "Cover" and "QFD" beside an add-in with two
// templates, one recoloured palette entry and a handler that shows each error
// in one box.
class TemplateCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        handler = std::make_shared<qel::ErrorHandler>();
        Reporter().SetupErrorHandling(handler, qel::AppIdentity{"qelTavrin3", "qelTavrin3", "", 3, 10, 395});
        book.Worksheets().Item(1).SetName("Cover");
        book.Worksheets().Add(nullptr, &book.Worksheets().Item(1)).SetName("QFD");
        book.Worksheets().Item("QFD").Cells(1, 1).SetValue("user's work");
        // Each test starts with "Cover" active, whichever sheet was active after the steps above.
        book.Worksheets().Item(1).Activate();
        // The same cell holds a different text in each template, so a test can tell from it which
        // template was copied.
        templates.Add("template_QFD", [](qelxl::Worksheet& ws) { ws.Cells(9, 4).SetValue("What 1"); });
        templates.Add("template_Pugh", [](qelxl::Worksheet& ws) { ws.Cells(9, 4).SetValue("Criterion 1"); });
        // Built from the registry, so the templates are added first.
        addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, templates, "3.10.395");
        // Marks the add-in's palette: finding this value in entry 3 of another workbook shows that
        // the palette was carried over.
        addin->Book().SetColors(3, 0x0000C0);
    }
    // The reporter outlives the fixture, so the handler is withdrawn here and does not stay in
    // place for later tests.
    void TearDown() override { Reporter().SetupErrorHandling(nullptr, {}); }

    std::vector<std::string> SheetNames(qelxl::Workbook& b) const {
        std::vector<std::string> out;
        // Worksheets are counted from 1, so the last index is the count itself.
        for (long i = 1; i <= b.Worksheets().Count(); ++i)
            out.push_back(b.Worksheets().Item(i).GetName());
        return out;
    }

    std::shared_ptr<qel::ErrorHandler> handler;
    qelxl::Application app;
    // Initialised after app, which it needs. The sheet count is set before the workbook is added,
    // because SetUp expects exactly one sheet to rename, and a workbook opened later by a test
    // starts with one sheet too.
    qelxl::Workbook& book = [this]() -> qelxl::Workbook& {
        app.SetSheetsInNewWorkbook(1);
        return app.GetWorkbooks().Add();
    }();
    qel::addinbook::TemplateRegistry templates;
    // Declared after app and templates so that it is destroyed before them.
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    qel::msgbox::Script boxes;
};

TEST_F(TemplateCopyTest, CopiesBeforeTheFirstSheetWithTheAddinsPalette) {
    // The two flags ask for a new workbook and for overwriting, in that order.
    qelxl::Worksheet* copy = CopyTemplate(app, "Matrix", "template_Pugh", false, false, "qelTavrin3");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Matrix", "Cover", "QFD"}));
    EXPECT_EQ(&app.ActiveSheet(), copy);
    EXPECT_EQ(copy->Cells(9, 4).Value(), qel::Variant("Criterion 1"));
    EXPECT_EQ(book.Colors(3), 0x0000C0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TemplateCopyTest, OverwriteReplacesTheSheetOfThatName) {
    // Fetched before the copy, since afterwards the name leads to the new sheet; the old object
    // can still be asked whether it was deleted.
    qelxl::Worksheet* old = &book.Worksheets().Item("QFD");
    qelxl::Worksheet* copy = CopyTemplate(app, "qfd", "template_QFD", false, true, "qelTavrin3");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(old->Deleted());
    // The name is matched without regard to case, but the copy takes the spelling asked for. It
    // goes to the front and not to the place of the sheet it replaces.
    EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"qfd", "Cover"}));
    EXPECT_EQ(copy->Cells(9, 4).Value(), qel::Variant("What 1"));
}

TEST_F(TemplateCopyTest, OverwriteWithoutASheetToReplaceIsNoError) {
    ASSERT_NE(CopyTemplate(app, "New", "template_QFD", false, true, "qelTavrin3"), nullptr);
    EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"New", "Cover", "QFD"}));
    EXPECT_EQ(boxes.Count(), 0u);
}

// Overwriting is asked for as well, but it concerns the workbook that receives the copy, so the
// user's own "QFD" stays. "Sheet1" is the single sheet the new workbook was opened with.
TEST_F(TemplateCopyTest, NewWorkbookGetsTheCopyFirstAndDeletesNothing) {
    qelxl::Worksheet* copy = CopyTemplate(app, "QFD", "template_QFD", true, true, "qelTavrin3");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(&copy->Parent(), &book);
    EXPECT_EQ(&app.ActiveWorkbook(), &copy->Parent());
    EXPECT_EQ(SheetNames(copy->Parent()), (std::vector<std::string>{"QFD", "Sheet1"}));
    EXPECT_EQ(copy->Parent().Colors(3), 0x0000C0);
    EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Cover", "QFD"}));
}

struct FailureCase {
    const char* label;
    const char* name;
    const char* templ;
    bool newWorkbook;
    bool overwrite;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

class TemplateCopyFailure : public TemplateCopyTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever fails, the user's workbooks are as they were and the error is shown once.
TEST_P(TemplateCopyFailure, LeavesNoTraceAndReportsOnce) {
    const FailureCase& c = GetParam();
    // Compared after the call, so that a workbook opened for a copy that then fails must be gone
    // again.
    long books = app.GetWorkbooks().Count();
    EXPECT_EQ(CopyTemplate(app, c.name, c.templ, c.newWorkbook, c.overwrite, "qelTavrin3"), nullptr);
    EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Cover", "QFD"}));
    EXPECT_EQ(book.Worksheets().Item("QFD").Cells(1, 1).Value(), qel::Variant("user's work"));
    EXPECT_EQ(app.GetWorkbooks().Count(), books);
    EXPECT_EQ(&app.ActiveWorkbook(), &book);
    // The palette counts as part of the user's workbook and must not change when no sheet arrives.
    EXPECT_NE(book.Colors(3), 0x0000C0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().request.title, "Exception");
    EXPECT_EQ(handler->Procedure(), "qelTavrin3.m_Interface.CopyTemplate");
    // Deleting a sheet without a question needs the alerts off; a failure on the way must not
    // leave them off.
    EXPECT_TRUE(app.DisplayAlerts());
}

// The rows fail for different reasons: a template that does not exist, a name already taken (also
// in another letter case), a forbidden character and an empty name. The overwrite rows show that
// the existing sheets survive when the new name is refused.
INSTANTIATE_TEST_SUITE_P(
    Failures, TemplateCopyFailure,
    ::testing::Values(FailureCase{"MissingTemplate", "X", "template_TRIZ", false, false},
                      FailureCase{"MissingTemplateInANewWorkbook", "X", "template_TRIZ", true, false},
                      FailureCase{"TakenName", "QFD", "template_QFD", false, false},
                      FailureCase{"TakenNameInAnotherCase", "cover", "template_QFD", false, false},
                      FailureCase{"OverwriteWithABadName", "QFD?", "template_QFD", false, true},
                      FailureCase{"EmptyName", "", "template_QFD", false, true},
                      FailureCase{"BadNameInANewWorkbook", "a/b", "template_QFD", true, false}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(TemplateCopyTest, WithoutTheAddinNothingIsCopied) {
    // Takes away the workbook that holds the templates, while the user's workbook stays open.
    addin.reset();
    EXPECT_EQ(CopyTemplate(app, "X", "template_QFD", false, false, "qelTavrin3"), nullptr);
    EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Cover", "QFD"}));
    EXPECT_EQ(boxes.Count(), 1u);
}

} // namespace
