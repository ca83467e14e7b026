// The TRIZ window offscreen, driven as a user drives it.
#include "fixture.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/TRIZ.h"
#include "qelTRIZ3/frm_TRIZ.h"
#include "qelTRIZ3/m_Interface.h"

#include "common/MExceptionHandler.h"
#include "common/WorksheetSettings.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/tab_control.h"
#include "qel/sheet/shapes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

namespace {

using qel::gui::ImageCombo;
using qel::gui::qelTabControl;
using qel::gui::vbalGrid;
using qelTRIZ3::State;

// Drives the TRIZ window through its own controls and compares what the controls, the worksheet
// and the message boxes then hold. A test binds a worksheet, calls Show, acts through Choose,
// Focus or clicks, and reads the outcome back with helpers that look controls up by object name.
// The worksheet in use is read from State(), which the window changes when it creates a session
// sheet, so tests fetch it again after that click. Two derived fixtures run one scenario per table
// row: saving after the session sheet has gone, and closing with text typed. The host widget is
// the window's parent and has to outlive it.
class WindowTest : public triztest::TRIZTest {
protected:
    // The base set-up comes first because the lines below already use app and book. The window is
    // not opened here, so a test can bind another sheet before it calls Show.
    void SetUp() override {
        TRIZTest::SetUp();
        host = std::make_unique<QWidget>();
        host->setObjectName("host");
        host->resize(1200, 900);
        host->show();
        qelTRIZ3::TRIZ().SetExcelInstance(app.get(), static_cast<qel::WindowHandle>(host->winId()));
        qelTRIZ3::TRIZ().SetExcelWorksheet(&book->Worksheets().Item(1));
    }
    // The base tear-down runs while host still exists. Deleting a QWidget deletes its children, so
    // resetting host first would take the TRIZ window away before the base class has finished with
    // it.
    void TearDown() override {
        TRIZTest::TearDown();
        host.reset();
    }

    // Opens the window; the tests' handler notes what it reports.
    QWidget* Show() {
        qelTRIZ3::TRIZ().ShowTRIZ();
        // This follows ShowTRIZ so that the tests' handler is in place when a test starts to act,
        // whatever the opening has set.
        State().Reporter.SetupErrorHandling(handler, qelTRIZ3::Identity());
        return qelTRIZ3::TRIZ::Window();
    }
    // Needs an open window, since Window() is dereferenced. A missing control is recorded by name
    // and null is returned; ADD_FAILURE serves here because the fatal ASSERT macros work only in
    // functions returning void.
    template <class T> T* Find(const char* name) const {
        T* w = qelTRIZ3::TRIZ::Window()->findChild<T*>(name);
        if (!w) ADD_FAILURE() << "no control " << name;
        return w;
    }
    ImageCombo* List(const char* name) const { return Find<ImageCombo>(name); }
    // The user picks an entry of a list (the one shown, too).
    void Choose(const char* list, const std::string& text) {
        ImageCombo* combo = List(list);
        // findText gives a zero-based index, or -1 when the text is absent. The ASSERT then leaves
        // Choose, not the calling test, which carries on with the recorded failure.
        const int index = combo->findText(QString::fromStdString(text));
        ASSERT_GE(index, 0) << list << " offers no " << text;
        combo->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt reserves for a user's
        // choice. Emitting it by hand runs the window's handler, even when the index has not
        // changed.
        emit combo->activated(index);
    }
    std::vector<std::string> Items(const char* list) const {
        std::vector<std::string> out;
        // Count and Item number the entries from 1, unlike the zero-based index used in Choose.
        for (int i = 1; i <= List(list)->Count(); ++i)
            out.push_back(List(list)->Item(i).Text.toStdString());
        return out;
    }
    std::string Selected(const char* list) const {
        auto item = List(list)->SelectedItem();
        // The placeholder keeps a list without a selection distinct from an entry with empty text.
        return item ? item->Text.toStdString() : std::string("(none)");
    }
    // The grid's rows as "number name rank".
    std::vector<std::string> Principles() const {
        vbalGrid* grid = Find<vbalGrid>("lv_Principles");
        std::vector<std::string> out;
        // Rows and columns count from 1 while the result is a zero-based vector, so grid row 3 is
        // Principles().at(2).
        for (int r = 1; r <= grid->Rows(); ++r)
            out.push_back((grid->CellText(r, 1) + " " + grid->CellText(r, 2) + " " + grid->CellText(r, 3))
                              .toStdString());
        return out;
    }
    std::vector<std::string> Tabs(const char* strip) const {
        std::vector<std::string> out;
        qelTabControl* tabs = Find<qelTabControl>(strip);
        for (int i = 1; i <= tabs->Count(); ++i)
            out.push_back(tabs->Item(i).Caption().toStdString());
        return out;
    }
    std::string Text(const char* box) const { return Find<QPlainTextEdit>(box)->toPlainText().toStdString(); }
    bool SaveEnabled() const { return Find<QPushButton>("but_Save")->isEnabled(); }
    // Delivers the event straight to the control instead of calling setFocus, so the outcome does
    // not depend on the platform activating the window.
    void Focus(const char* control) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(Find<QWidget>(control), &in);
    }
    std::vector<bool> Marked() const {
        std::vector<bool> out;
        // The frames are listed in step order, so element 0 stands for step 1. With step 4 active
        // the result is {false, false, false, true}.
        for (const char* f : {"qelFrame_ProjectContradiction", "qelFrame_TRIZContradiction",
                              "qelFrame_TRIZSolution", "qelFrame_ProjectIdea"})
            out.push_back(Find<qel::gui::qelFrameControl>(f)->Focus());
        return out;
    }
    // The top-level window of that name, nullptr when none is shown.
    static QWidget* Shown(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        // The isWindow check keeps an embedded widget of the same name from matching. Because
        // visibility is required too, a pop-up that is closed but not yet deleted counts as
        // absent.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name && w->isWindow() && w->isVisible()) return w;
        return nullptr;
    }
    static std::string Cell(qelxl::Worksheet& ws, const char* a) {
        // An empty cell gives an empty string without passing through CStr, so tests can compare
        // it with "" directly.
        const qel::Variant v = ws.Range(a).Value();
        return v.IsEmpty() ? std::string() : qel::CStr(v);
    }

    // Released in TearDown after the base class is done, not left to the destructor.
    std::unique_ptr<QWidget> host;
};

// One continuous session: each block starts from the selections, sort order and sheet the previous
// one left behind, so blocks cannot be moved or dropped on their own.
TEST_F(WindowTest, AUserPassFromContradictionToSavedRow) {
    // An ordinary sheet takes this name first, which is why the session sheet created further down
    // has to be called "TRIZ Session (1)".
    PlainSheet("TRIZ Session");
    QWidget* w = Show();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "TRIZ");
    EXPECT_EQ(w->parentWidget(), host.get());
    EXPECT_EQ(w->windowType(), Qt::Tool);
    // Over a sheet that is no session sheet.
    EXPECT_TRUE(Find<QPushButton>("but_CreateTRIZSession")->isVisible());
    EXPECT_FALSE(SaveEnabled());
    EXPECT_EQ(Selected("dd_ImproveCategory"), "(all)");
    EXPECT_EQ(Selected("dd_DegradeCategory"), "(all)");
    EXPECT_EQ(Items("dd_ImprovingFeature"), std::vector<std::string>{});
    EXPECT_EQ(Principles(), std::vector<std::string>{});
    EXPECT_EQ(qelTRIZ3::TRIZ::Window()->ActiveStep(), 1);

    Find<QLineEdit>("tb_Contradiction")->setText("Make the frame lighter without making it weaker");
    Choose("dd_ImproveCategory", "Measurement");
    EXPECT_EQ(
        Items("dd_ImprovingFeature"),
        (std::vector<std::string>{"28-Measurement accuracy", "37-Difficulty of detecting and measuring"}));
    EXPECT_EQ(List("dd_ImprovingFeature")->Item(1).Image, 4);
    EXPECT_EQ(List("dd_ImprovingFeature")->Item(2).Image, 4);
    EXPECT_EQ(Selected("dd_ImprovingFeature"), "28-Measurement accuracy");
    EXPECT_EQ(Items("dd_DegradedFeature"), std::vector<std::string>{})
        << "the window's own selection runs nothing";

    Choose("dd_ImproveCategory", "(all)");
    ASSERT_EQ(Items("dd_ImprovingFeature").size(), 39u);
    Choose("dd_ImprovingFeature", "1-Weight of moving object");
    // Feature 1 is offered 32 degraded features, not all 39, so this list depends on the improving
    // feature chosen.
    EXPECT_EQ(Items("dd_DegradedFeature").size(), 32u);
    EXPECT_EQ(Selected("dd_DegradedFeature"), "3-Length of moving object");
    EXPECT_EQ(Principles(), std::vector<std::string>{}) << "no principles until a degraded feature is chosen";

    Choose("dd_DegradedFeature", "3-Length of moving object");
    // The rows arrive in order of principle number, 8, 15, 29, 34, and not by rank, which would
    // put 15 first.
    EXPECT_EQ(Principles(), (std::vector<std::string>{"8 Anti-weight 32", "15 Dynamism 6",
                                                      "29 Pneumatic/hydraulic 14", "34 Discard/recover 15"}));
    vbalGrid* grid = Find<vbalGrid>("lv_Principles");
    EXPECT_EQ(grid->SelectedRow(), 1);
    EXPECT_EQ(Tabs("ts_Definitions"), (std::vector<std::string>{"1", "2"}));
    std::vector<std::string> definitions;
    // The expected texts are looked up by principle number instead of being copied here, so the
    // test checks that the window shows the right entry and does not depend on its wording.
    qelTRIZ3::m_Interface::InventivePrincipleDefinitions(definitions, 8);
    EXPECT_EQ(Text("tb_Definition"), definitions.at(0));
    std::vector<std::string> examples;
    qelTRIZ3::m_Interface::InventivePrincipleExamples(examples, 8, 1);
    EXPECT_EQ(Tabs("ts_Examples").size(), examples.size());
    EXPECT_EQ(Text("tb_Examples"), examples.at(0));
    EXPECT_FALSE(SaveEnabled()) << "no session sheet yet";

    // Sorting by a header: ranks, ranks reversed, numbers as numbers.
    emit grid->ColumnClick(3);
    // Rank 6 comes before 14, 15 and 32. Compared as text it would come last, so this order shows
    // that ranks are compared as numbers.
    EXPECT_EQ(Principles(), (std::vector<std::string>{"15 Dynamism 6", "29 Pneumatic/hydraulic 14",
                                                      "34 Discard/recover 15", "8 Anti-weight 32"}));
    emit grid->ColumnClick(3);
    EXPECT_EQ(Principles(), (std::vector<std::string>{"8 Anti-weight 32", "34 Discard/recover 15",
                                                      "29 Pneumatic/hydraulic 14", "15 Dynamism 6"}));
    // A click on another column starts ascending again, although the last sort was descending. It
    // also restores the number order that SelectedRow(2) below needs to land on principle 15.
    emit grid->ColumnClick(1);
    EXPECT_EQ(Principles(), (std::vector<std::string>{"8 Anti-weight 32", "15 Dynamism 6",
                                                      "29 Pneumatic/hydraulic 14", "34 Discard/recover 15"}));
    const int widthBefore = grid->ColumnWidth(2);
    bool cancel = false;
    // The signal passes cancel by reference, so a directly connected slot has set it by the time
    // emit returns.
    emit grid->ColumnWidthChanging(2, 400, cancel);
    EXPECT_TRUE(cancel) << "columns keep their widths";
    EXPECT_EQ(grid->ColumnWidth(2), widthBefore);

    // The chosen row and its connector.
    auto* h2 = Find<QWidget>("ln_H2");
    // Taken before row 2 is chosen, because the check below is relative: the line must end up 15
    // pixels lower than here.
    const int firstRowLine = h2->geometry().top();
    grid->SelectedRow(2);
    EXPECT_EQ(Text("tb_Definition"), [] {
        std::vector<std::string> d;
        qelTRIZ3::m_Interface::InventivePrincipleDefinitions(d, 15);
        return d.at(0);
    }());
    EXPECT_EQ(h2->geometry().top(), firstRowLine + 15) << "the connector follows the chosen row";

    // Principle 18 of the cell (1, 10) has five definitions.
    Choose("dd_DegradedFeature", "10-Force (Intensity)");
    // An ASSERT, because the next line picks row 3 by position and the five tabs are expected for
    // principle 18 alone.
    ASSERT_EQ(Principles().at(2), "18 Mechanical Vibration 8");
    grid->SelectedRow(3);
    EXPECT_EQ(Tabs("ts_Definitions"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Its fifth definition... of principle 38: no example, and none of another.
    Choose("dd_DegradedFeature", "5-Area of moving object");
    grid->SelectedRow(4);
    // Guards the position again: the fifth definition is selected next, and another principle in
    // row 4 might not have one.
    ASSERT_EQ(grid->CellText(4, 2).toStdString(), "Strong Oxidants");
    Find<qelTabControl>("ts_Definitions")->Item(5).Selected(true);
    EXPECT_EQ(Tabs("ts_Examples"), std::vector<std::string>{});
    EXPECT_EQ(Text("tb_Examples"), "");

    // Definition 2 of principle 1 brings its own examples.
    Choose("dd_DegradedFeature", "18-Illumination intensity");
    // No row is picked after this choice. A new pair brings the selection back to the first row,
    // so the tabs used next belong to principle 1 although row 4 was selected before.
    EXPECT_EQ(Principles().at(0), "1 Segmentation 3");
    Find<qelTabControl>("ts_Definitions")->Item(2).Selected(true);
    std::vector<std::string> second;
    // The arguments are principle 1 and definition 2, both counted from 1, matching the tab
    // selected above.
    qelTRIZ3::m_Interface::InventivePrincipleExamples(second, 1, 2);
    EXPECT_EQ(Tabs("ts_Examples").size(), second.size());
    EXPECT_EQ(Text("tb_Examples"), second.at(0));

    // The steps: focus marks the frame of its step.
    Focus("tb_Idea");
    EXPECT_EQ(qelTRIZ3::TRIZ::Window()->ActiveStep(), 4);
    EXPECT_EQ(Marked(), (std::vector<bool>{false, false, false, true}));
    Focus("dd_DegradedFeature");
    EXPECT_EQ(Marked(), (std::vector<bool>{false, true, false, false}));
    Focus("tb_Definition");
    EXPECT_EQ(qelTRIZ3::TRIZ::Window()->ActiveStep(), 3);

    // The improving feature's definition follows the choice while it is open.
    Find<QToolButton>("im_Improve")->click();
    // The pop-up is a window of its own, so it is looked up among the application's windows by
    // name.
    QWidget* popup = Shown("frm_IDefinition");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->windowTitle(), "Feature to Improve Definition");
    EXPECT_EQ(popup->findChild<QLabel*>("lb_DesignParameter")->text(), "1-Weight of moving object");
    // The search starts from the pop-up because the main window has a tb_Definition too, and Find
    // would look there.
    EXPECT_EQ(popup->findChild<QPlainTextEdit*>("tb_Definition")->toPlainText().toStdString(),
              qelTRIZ3::m_Interface::GetDesignParameterDefinition(1));
    Choose("dd_ImprovingFeature", "9-Speed");
    EXPECT_EQ(popup->findChild<QLabel*>("lb_DesignParameter")->text(), "9-Speed");
    popup->close();
    // A deferred delete waits for an event loop, and the test runs none, so it is carried out
    // here. The popup pointer must not be used after this line; the check below searches by name
    // again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(State().IDefinitionShown);
    Choose("dd_ImprovingFeature", "1-Weight of moving object");
    EXPECT_EQ(Shown("frm_IDefinition"), nullptr) << "a closed pop-up does not reopen";

    // Manufacturing precision has no degrading parameter of the measurement kind.
    Choose("dd_ImprovingFeature", "29-Manufacturing precision");
    // Noted before the category changes, because an empty degraded list must leave the grid's rows
    // as they were.
    const std::vector<std::string> shownBefore = Principles();
    Choose("dd_DegradeCategory", "Measurement");
    EXPECT_EQ(Items("dd_DegradedFeature"), std::vector<std::string>{});
    EXPECT_EQ(Principles(), shownBefore);
    EXPECT_EQ(Reported(), std::vector<std::string>{}) << "an empty list is no error";

    // Back to a full choice, then a session sheet.
    Choose("dd_DegradeCategory", "(all)");
    Choose("dd_ImprovingFeature", "1-Weight of moving object");
    Choose("dd_DegradedFeature", "3-Length of moving object");
    // Row 2 is principle 15, Dynamism, the name expected in F12 after saving.
    grid->SelectedRow(2);
    Find<QPlainTextEdit>("tb_Idea")->setPlainText("Let the frame flex\nwhere it carries no load");
    Find<QPushButton>("but_CreateTRIZSession")->click();
    // Read after the click, since creating the session sheet rebinds the window from the sheet it
    // was opened over.
    qelxl::Worksheet* session = State().ExcelWorksheet;
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetName(), "TRIZ Session (1)");
    EXPECT_EQ(qelTRIZ3::m_Interface::GetWorksheetType(), 7);
    EXPECT_FALSE(Find<QPushButton>("but_CreateTRIZSession")->isVisible());
    EXPECT_TRUE(SaveEnabled());
    EXPECT_EQ(Principles().size(), 4u) << "the window is not cleared";
    EXPECT_EQ(Find<QLineEdit>("tb_Contradiction")->text(), "Make the frame lighter without making it weaker");

    // Copied before Save, so the cells are compared with what the user saw at that moment and not
    // with what the boxes hold afterwards.
    const std::string explanation = Text("tb_Definition"), example = Text("tb_Examples");
    Find<QPushButton>("but_Save")->click();
    EXPECT_FALSE(SaveEnabled()) << "Save disables itself";
    // One pass fills one row, here row 12: improving feature, degraded feature, principle,
    // definition, example and idea in columns D to I. The contradiction goes into the sheet's text
    // box instead.
    EXPECT_EQ(Cell(*session, "D12"), "1-Weight of moving object");
    EXPECT_EQ(Cell(*session, "E12"), "3-Length of moving object");
    EXPECT_EQ(Cell(*session, "F12"), "Dynamism") << "the name without its number";
    EXPECT_EQ(Cell(*session, "G12"), explanation);
    EXPECT_EQ(Cell(*session, "H12"), example);
    EXPECT_EQ(Cell(*session, "I12"), "Let the frame flex\nwhere it carries no load");
    EXPECT_EQ(session->Shapes().TextBoxes("TB_Contradiction").TextFrame.Text,
              "Make the frame lighter without making it weaker");
    EXPECT_TRUE(session->ProtectContents());

    // A new improving feature leaves the grid on the old pair: no Save until the
    // degraded feature is chosen.
    Find<QPlainTextEdit>("tb_Idea")->setPlainText("Another idea");
    // Save switched itself off after writing; changed idea text makes the pass worth saving again.
    EXPECT_TRUE(SaveEnabled());
    Choose("dd_ImprovingFeature", "2-Weight of stationary object");
    EXPECT_FALSE(SaveEnabled());
    Find<QLineEdit>("tb_Contradiction")->setText("Make the frame lighter");
    EXPECT_FALSE(SaveEnabled()) << "nor does a new contradiction enable it";
    // Picks the entry already shown. The index stays the same, but Choose still emits activated,
    // and that brings the grid in line with the new pair and lets Save be enabled.
    Choose("dd_DegradedFeature", Selected("dd_DegradedFeature"));
    EXPECT_TRUE(SaveEnabled());
    EXPECT_EQ(Reported(), std::vector<std::string>{});
}

// With no improving feature chosen, neither action has anything to work on. Each handler reports
// under its own name, in the order of the actions, and the window stays usable.
TEST_F(WindowTest, HandlingThatNeedsAFeatureBeforeOneIsChosenIsReported) {
    Show();
    Choose("dd_DegradeCategory", "Physical");
    Find<QToolButton>("im_Degrade")->click();
    EXPECT_EQ(Reported(), (std::vector<std::string>{"qelTRIZ3.frm_TRIZ.dd_DegradeCategory_Click",
                                                    "qelTRIZ3.frm_TRIZ.im_Degrade_Click"}));
    EXPECT_EQ(Items("dd_DegradedFeature"), std::vector<std::string>{});
}

TEST_F(WindowTest, OverASessionSheetTheWindowShowsItsContradiction) {
    qelxl::Worksheet& ws = NewSession();
    // The text is put on the sheet and the sheet bound before Show, so the window has to pick the
    // contradiction up while opening.
    ws.Shapes().TextBoxes("TB_Contradiction").TextFrame.SetText("Quiet but powerful");
    qelTRIZ3::TRIZ().SetExcelWorksheet(&ws);
    Show();
    EXPECT_EQ(Find<QLineEdit>("tb_Contradiction")->text(), "Quiet but powerful");
    EXPECT_FALSE(Find<QPushButton>("but_CreateTRIZSession")->isVisible());
    EXPECT_FALSE(SaveEnabled()) << "nothing chosen yet";
}

TEST_F(WindowTest, AFailedTemplateCopyStampsNoSheet) {
    // An add-in without the TRIZ template.
    addin.reset();
    // The old add-in was released above on purpose: assigning directly would build the new one
    // while the old one still existed.
    addin =
        std::make_unique<qel::addinbook::AddinWorkbook>(*app, qel::addinbook::TemplateRegistry{}, "3.10.395");
    qelxl::Worksheet& qfd = PlainSheet("House");
    // Marks the sheet as another type. A failed creation must leave this 5 alone, which the
    // ReadSetting check below confirms.
    qelcommon::m_Interface::AddSetting(qfd, "qelWorksheetType", "=5");
    qelTRIZ3::TRIZ().SetExcelWorksheet(&qfd);
    Show();
    Find<QPushButton>("but_CreateTRIZSession")->click();
    EXPECT_EQ(Reported(), std::vector<std::string>{"qelTRIZ3.m_Interface.CopyTemplate"});
    // The failure must leave no half-made state: the window stays bound to the same sheet, no
    // counter name is added, the create button remains and the book still has two sheets.
    EXPECT_EQ(State().ExcelWorksheet, &qfd);
    EXPECT_EQ(qelcommon::m_Interface::ReadSetting(qfd, "qelWorksheetType"), "5");
    EXPECT_EQ(qfd.Names().Find("qelTRIZCount"), nullptr);
    EXPECT_TRUE(Find<QPushButton>("but_CreateTRIZSession")->isVisible());
    EXPECT_EQ(book->Worksheets().Count(), 2);
}

// A session sheet that is gone since the window kept it: a save into it would
// be lost, so the window says so and offers a new session sheet.
struct GoneCase {
    const char* name;
    bool closeWorkbook; // else the sheet is deleted
    int answer;
    // Placed between the quoted sheet name and ": nothing was saved." in the expected prompt, so
    // it has to match the message word for word.
    const char* how; // the box's words for it
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// messages instead of the bytes of the struct.
void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionGoneTest : public WindowTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(SessionGoneTest, SaveSaysSoAndOffersANewSessionSheet) {
    const GoneCase& c = GetParam();
    qelxl::Workbook& other = app->GetWorkbooks().Add();
    other.SetName("Book2");
    // Book2 is made active so that the session sheet is created there. Closing it then removes the
    // session while the fixture's own book stays open.
    other.Activate();
    Show();
    Find<QLineEdit>("tb_Contradiction")->setText("Light but stiff");
    Choose("dd_ImproveCategory", "(all)");
    Choose("dd_ImprovingFeature", "1-Weight of moving object");
    Choose("dd_DegradedFeature", "3-Length of moving object");
    Find<QPushButton>("but_CreateTRIZSession")->click();
    qelxl::Worksheet* session = State().ExcelWorksheet;
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(&session->Parent(), &other);
    ASSERT_TRUE(SaveEnabled());
    // Copied now, because a deleted sheet can no longer be asked for its name when the prompt is
    // checked.
    const std::string sessionName = session->GetName();

    if (c.closeWorkbook) {
        ASSERT_TRUE(other.Close(false));
    } else {
        // Alerts are off just for the delete, so that no confirmation box can add to the single
        // box counted below.
        app->SetDisplayAlerts(false);
        ASSERT_TRUE(session->Delete());
        app->SetDisplayAlerts(true);
    }
    // Read once the sheet is gone: a closed Book2 is no longer the active workbook, and the count
    // must not include a deleted sheet.
    qelxl::Workbook& active = app->ActiveWorkbook();
    const long sheetsBefore = active.Worksheets().Count();
    // The answer is set up before the click, because the box is raised and answered while click()
    // runs.
    boxes->Answer(c.answer);
    Find<QPushButton>("but_Save")->click();

    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "Tavrin Warning");
    EXPECT_EQ(boxes->Last().request.prompt, "The TRIZ session worksheet \"" + sessionName + "\" " + c.how +
                                                ": nothing was saved.\n\nCreate a new TRIZ Session worksheet in "
                                                "the active workbook and save there?");
    // A deleted sheet refuses to be read; a closed workbook's would take the row unseen.
    if (c.closeWorkbook) {
        EXPECT_EQ(Cell(*session, "D12"), "") << "nothing written where nobody sees it";
    }
    // Holds for both answers: after Yes the pass has just been saved, after No there is no sheet
    // to save into.
    EXPECT_FALSE(SaveEnabled());
    if (c.answer == qel::vbYes) {
        ASSERT_EQ(active.Worksheets().Count(), sheetsBefore + 1);
        qelxl::Worksheet* fresh = State().ExcelWorksheet;
        ASSERT_NE(fresh, session);
        EXPECT_EQ(&fresh->Parent(), &active);
        EXPECT_EQ(Cell(*fresh, "D12"), "1-Weight of moving object") << "the pass is saved there";
        EXPECT_EQ(fresh->Shapes().TextBoxes("TB_Contradiction").TextFrame.Text, "Light but stiff");
        EXPECT_FALSE(Find<QPushButton>("but_CreateTRIZSession")->isVisible());
    } else {
        EXPECT_EQ(active.Worksheets().Count(), sheetsBefore);
        EXPECT_TRUE(Find<QPushButton>("but_CreateTRIZSession")->isVisible()) << "the way to a new one";
        // With a session sheet this choice would enable Save, as in the full pass above. Here the
        // features and principle are complete, so the absent sheet is what keeps it disabled.
        Choose("dd_DegradedFeature", "3-Length of moving object");
        EXPECT_FALSE(SaveEnabled()) << "nothing to save into";
    }
    EXPECT_EQ(Reported(), std::vector<std::string>{});
}

const GoneCase kGone[] = {
    {"WorkbookClosedAndNoNewSheet", true, qel::vbNo, "was closed with its workbook \"Book2\""},
    {"WorkbookClosedAndANewSheet", true, qel::vbYes, "was closed with its workbook \"Book2\""},
    {"SheetDeletedAndANewSheet", false, qel::vbYes, "was deleted"},
};

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Window, SessionGoneTest, ::testing::ValuesIn(kGone),
                         [](const ::testing::TestParamInfo<GoneCase>& p) { return std::string(p.param.name); });

// Closing the window by hand with a contradiction and an idea typed and not
// on the session sheet asks first: to save them where Save can, else whether
// to discard them. Text the sheet holds, or none, closes it at once.
enum class Way { Esc, CloseButton, TitleBar };

struct ClosingCase {
    const char* name;
    bool pass;      // over a session sheet, the features and a principle chosen
    bool savedText; // Save pressed before closing
    bool typed;     // a contradiction and an idea typed
    Way way;
    // Yes means different things: with vbYesNo it discards the text, with vbYesNoCancel it saves
    // it and No discards. Where no question is expected the value goes unused.
    int answer;
    // Two buttons are expected where there is no session sheet to save into, three where Save is
    // possible.
    int asked; // the buttons of the question, or -1 for none
    bool closes;
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingTest : public WindowTest, public ::testing::WithParamInterface<ClosingCase> {
protected:
    // Closes the window as a person does; true when it went.
    bool CloseByHand(Way way) {
        // QPointer turns null if closing deletes the window, so the final check covers both a
        // deleted and a merely hidden window.
        QPointer<QWidget> w = qelTRIZ3::TRIZ::Window();
        if (way == Way::TitleBar) {
            QCloseEvent close;
            // As the window system sends it; sendEvent would take the mark away.
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(w, &close);
            // Delivering the event by hand does not hide the window, so whether it was accepted is
            // the result here.
            return close.isAccepted();
        }
        if (way == Way::Esc) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // A line edit does not consume Escape, so Qt passes the key on to its parents, and the
            // window gets it as it would from a user typing there.
            QApplication::sendEvent(Find<QLineEdit>("tb_Contradiction"), &esc);
        } else {
            Find<QPushButton>("but_Cancel")->click();
        }
        return !w || !w->isVisible();
    }
};

TEST_P(ClosingTest, TextNotSavedIsAskedAbout) {
    const ClosingCase& c = GetParam();
    // Without a pass the window stays over the plain sheet bound in SetUp, and the cell check at
    // the end is skipped.
    qelxl::Worksheet* session = c.pass ? &NewSession() : nullptr;
    if (session) qelTRIZ3::TRIZ().SetExcelWorksheet(session);
    Show();
    if (c.typed) {
        Find<QLineEdit>("tb_Contradiction")->setText("Stiff but light");
        Find<QPlainTextEdit>("tb_Idea")->setPlainText("A ribbed shell");
    }
    if (c.pass) {
        Choose("dd_ImproveCategory", "(all)");
        Choose("dd_ImprovingFeature", "1-Weight of moving object");
        Choose("dd_DegradedFeature", "3-Length of moving object");
        ASSERT_TRUE(SaveEnabled());
    }
    if (c.savedText) Find<QPushButton>("but_Save")->click();
    boxes->Answer(c.answer);

    EXPECT_EQ(CloseByHand(c.way), c.closes);
    if (c.asked < 0) {
        EXPECT_EQ(boxes->Count(), 0u) << "asked: " << (boxes->Count() ? boxes->Last().request.prompt : "");
    } else {
        ASSERT_EQ(boxes->Count(), 1u) << "closed without a word";
        EXPECT_EQ(boxes->Last().request.title, "TRIZ");
        // Only the button group is compared, so other flags in the request do not matter.
        EXPECT_EQ(qel::msgbox::ButtonGroup(boxes->Last().request.buttons), c.asked);
    }
    if (!c.closes) {
        EXPECT_EQ(Find<QLineEdit>("tb_Contradiction")->text(), "Stiff but light") << "the text is kept";
        EXPECT_EQ(Text("tb_Idea"), "A ribbed shell");
    }
    if (session) {
        // Yes counts as written because a session exists only in the pass rows, where it means
        // save. SavedTextClosesAtOnce is written through savedText although its answer is
        // vbCancel.
        const bool written = c.savedText || c.answer == qel::vbYes;
        EXPECT_EQ(Cell(*session, "I12"), written ? "A ribbed shell" : "");
    }
    EXPECT_EQ(Reported(), std::vector<std::string>{});
}

// For TitleBarSavesThePass the three-button question is answered Yes, the window closes and I12
// holds the idea. For EscCancelled the window stays open, the text is kept and I12 is empty.
const ClosingCase kClosing[] = {
    {"EscWithoutSessionKeepsTheText", false, false, true, Way::Esc, qel::vbNo, qel::vbYesNo, false},
    {"CloseWithoutSessionDiscards", false, false, true, Way::CloseButton, qel::vbYes, qel::vbYesNo, true},
    {"TitleBarWithoutSessionKeepsTheText", false, false, true, Way::TitleBar, qel::vbNo, qel::vbYesNo, false},
    {"TitleBarSavesThePass", true, false, true, Way::TitleBar, qel::vbYes, qel::vbYesNoCancel, true},
    {"EscCancelled", true, false, true, Way::Esc, qel::vbCancel, qel::vbYesNoCancel, false},
    {"CloseNotSaving", true, false, true, Way::CloseButton, qel::vbNo, qel::vbYesNoCancel, true},
    {"SavedTextClosesAtOnce", true, true, true, Way::Esc, qel::vbCancel, -1, true},
    {"NothingTypedClosesAtOnce", false, false, false, Way::Esc, qel::vbNo, -1, true},
};

INSTANTIATE_TEST_SUITE_P(Window, ClosingTest, ::testing::ValuesIn(kClosing),
                         [](const ::testing::TestParamInfo<ClosingCase>& p) { return std::string(p.param.name); });

} // namespace
