// The framework's own windows offscreen, driven through their handlers: the
// toolbar chooser reads and sets the application's command bars.
#include "fixture.h"

#include "qelTavrin3/Windows.h"
#include "qelTavrin3/frm_About.h"
#include "qelTavrin3/frm_Splash.h"
#include "qelTavrin3/frm_Toolbar.h"

#include "common/MExceptionHandler.h"
#include "common/gui/frm_About2.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/sheet/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <functional>
#include <map>
#include <string>

namespace addintest {
namespace {

using qelTavrin3::frm_Toolbar;
using Bars = std::map<std::string, bool>; // the bars that exist, with their visibility

// One session with the chooser: the bars that exist beforehand, the state of the boxes after
// loading, what the user does, and the bars afterwards. A bar left out of a map does not exist,
// which is different from a hidden one. The model holds its boxes in the order Tavrin, Affinity,
// FMEA, with 0 for cleared, 1 for checked and 2 for greyed.
struct ToolbarCase {
    const char* name;
    Bars before;
    frm_Toolbar::Model loaded;
    std::function<void(frm_Toolbar&)> act;
    Bars after;
    // Errors handed over, in order, by the load and by what `act` did.
    std::vector<std::string> procedures;
};

void PrintTo(const ToolbarCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolbarChooser : public AddinTest, public ::testing::WithParamInterface<ToolbarCase> {
protected:
    // Puts in only the bars that Find returns, so a bar that was created or lost by mistake
    // changes the map, not merely a flag in it.
    Bars ReadBars() {
        Bars out;
        for (const char* name : {"Tavrin", "Affinity", "FMEA"})
            if (qelxl::CommandBar* bar = app.CommandBars().Find(name)) out[name] = bar->Visible;
        return out;
    }
};

// Creates the bars, opens the dialog on them, lets the case act and reads the bars back. Errors
// are gathered from two moments, the loading and the action, since either can fail without the
// other.
TEST_P(ToolbarChooser, MirrorsTheBarsAndAppliesOnlyOnApply) {
    const ToolbarCase& c = GetParam();
    for (const auto& [name, visible] : c.before)
        app.CommandBars().Add(name).Visible = visible;
    std::vector<std::string> procedures;
    {
        // The inner block destroys the dialog before the bars are read, so a change made while it
        // closes would be noticed too.
        frm_Toolbar dialog;
        EXPECT_EQ(dialog.model(), c.loaded);
        if (!LastProcedure().empty()) procedures.push_back(LastProcedure());
        const size_t boxesAfterLoad = Boxes().size();
        c.act(dialog);
        // LastProcedure keeps its text from the loading, so a second error is recognised by a
        // further message box. Without an Affinity bar, loading adds one procedure and one box,
        // Apply adds another of each, and the counts agree at two.
        if (Boxes().size() > boxesAfterLoad) procedures.push_back(LastProcedure());
        EXPECT_EQ(Boxes().size(), procedures.size()) << "one message per error";
    }
    EXPECT_EQ(procedures, c.procedures);
    EXPECT_EQ(ReadBars(), c.after);
}

// Stands before the table of cases, which copies it while the static objects of this file are
// being initialised in order of definition.
const Bars kAllVisible{{"Tavrin", true}, {"Affinity", true}, {"FMEA", true}};
const char* const kLoad = "qelTavrin3.frm_Toolbar.Form_Load";
const char* const kApply = "qelTavrin3.frm_Toolbar.but_OK_Click";

// The last two cases lack a bar and fail both on loading and on Apply, but with different reach.
// Without Affinity no box follows its bar and Apply changes nothing, though the visible Tavrin bar
// has a cleared box. Without FMEA the other two bars are still read and set.
const ToolbarCase kToolbarCases[] = {
    {"AllVisibleOpenChecked", kAllVisible, {1, 1, 1}, [](frm_Toolbar&) {}, kAllVisible, {}},
    {"NoneVisibleOpenCleared",
     {{"Tavrin", false}, {"Affinity", false}, {"FMEA", false}},
     {0, 0, 0},
     [](frm_Toolbar&) {},
     {{"Tavrin", false}, {"Affinity", false}, {"FMEA", false}},
     {}},
    {"ClearedBoxAndApplyHidesItsBarAndCloseKeepsIt",
     kAllVisible,
     {1, 1, 1},
     [](frm_Toolbar& d) {
         // A real click toggles the box from checked to cleared. Pressing but_Cancel after but_OK
         // must not undo what was applied.
         d.cb_Affinity->click();
         d.but_OK->click();
         d.but_Cancel->click();
     },
     {{"Tavrin", true}, {"Affinity", false}, {"FMEA", true}},
     {}},
    {"CheckedBoxAndApplyShowsItsBar",
     {{"Tavrin", false}, {"Affinity", true}, {"FMEA", false}},
     {0, 1, 0},
     [](frm_Toolbar& d) {
         // Affinity keeps its value and FMEA goes from 0 to 1, so exactly one bar may change.
         d.setModel({0, 1, 1});
         d.but_OK_Click();
     },
     {{"Tavrin", false}, {"Affinity", true}, {"FMEA", true}},
     {}},
    {"ChangesClosedWithoutApplyChangeNothing",
     kAllVisible,
     {1, 1, 1},
     [](frm_Toolbar& d) {
         // The boxes are changed but but_OK is never pressed, so the bars must stay visible.
         d.setModel({0, 0, 0});
         d.but_Cancel->click();
     },
     kAllVisible,
     {}},
    {"GreyedBoxLeavesItsBar",
     {{"Tavrin", true}, {"Affinity", false}, {"FMEA", true}},
     {1, 0, 1},
     [](frm_Toolbar& d) {
         // Greyed boxes leave a visible bar visible and a hidden one hidden; only the 0 for FMEA
         // takes effect.
         d.setModel({2, 2, 0});
         d.but_OK_Click();
     },
     {{"Tavrin", true}, {"Affinity", false}, {"FMEA", false}},
     {}},
    {"NoAffinityBarLoadsNothingAndApplyTouchesNoBar",
     {{"Tavrin", true}, {"FMEA", true}},
     {0, 0, 0},
     [](frm_Toolbar& d) { d.but_OK_Click(); },
     {{"Tavrin", true}, {"FMEA", true}},
     {kLoad, kApply}},
    {"NoFMEABarOnlyTheFirstTwoBoxesFollowTheirBars",
     {{"Tavrin", true}, {"Affinity", false}},
     {1, 0, 0},
     [](frm_Toolbar& d) {
         // Both existing bars are reversed, and they keep their new state although the missing
         // third one makes Apply report an error.
         d.setModel({0, 1, 0});
         d.but_OK_Click();
     },
     {{"Tavrin", false}, {"Affinity", true}},
     {kLoad, kApply}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolbarChooser, ::testing::ValuesIn(kToolbarCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The handlers are called directly, so no real focus is needed. Entering a box marks the frame,
// and entering either button takes the mark away.
TEST_F(AddinTest, ToolbarChooserMarksItsFrameWhileABoxHasTheFocus) {
    frm_Toolbar dialog;
    dialog.cb_FMEA_GotFocus();
    EXPECT_TRUE(dialog.qelFrameControl1->Focus());
    dialog.but_Cancel_GotFocus();
    EXPECT_FALSE(dialog.qelFrameControl1->Focus());
    dialog.cb_Tavrin_GotFocus();
    dialog.but_OK_GotFocus();
    EXPECT_FALSE(dialog.qelFrameControl1->Focus());
}

// Goes the whole way from the add-in's command to the real window, where the table above builds
// the dialog by itself.
TEST_F(AddinTest, ToolbarCommandShowsTheChooserOverTheBars) {
    qelTavrin3::RegisterWindows(qelTavrin3::Services());
    app.CommandBars().Add("Tavrin").Visible = true;
    app.CommandBars().Add("Affinity").Visible = false;
    app.CommandBars().Add("FMEA").Visible = true;
    std::string title;
    frm_Toolbar::Model shown;
    // Toolbar() blocks while the dialog is modal, so the steps are queued beforehand and run
    // inside its event loop. The model is read before the click on Tavrin changes it, and the last
    // click closes the dialog; without it the command would not return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frm_Toolbar*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdString();
        shown = dialog->model();
        dialog->cb_Tavrin->click();
        dialog->but_OK->click();
        dialog->but_Cancel->click();
    });
    tavrin->Toolbar();
    EXPECT_EQ(title, "Toolbars");
    EXPECT_EQ(shown, (frm_Toolbar::Model{1, 0, 1}));
    EXPECT_FALSE(app.CommandBars().Item("Tavrin").Visible);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace addintest

namespace addintest {
namespace {

using qelTavrin3::frm_Splash;

// The window stays up for kTicksShown ticks and disappears on the next one. The test calls the
// timer's handler itself, so the count is exact and needs no waiting.
TEST_F(AddinTest, SplashShowsTheLibrarysVersionAndHidesAfterItsLastTick) {
    frm_Splash splash;
    EXPECT_EQ(splash.lb_Version->text().toStdString(), "Version 3.10.395");
    EXPECT_EQ(splash.Shape1->geometry(), splash.rect());
    splash.show();
    ASSERT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), 5);
    splash.Timer1->stop(); // the test ticks it
    for (long i = 0; i < frm_Splash::kTicksShown; ++i)
        splash.Timer1_Timer();
    EXPECT_TRUE(splash.isVisible()) << "still there after 200 ticks";
    // The timer was stopped for the manual ticks. It is started again so that finding it inactive
    // after the last tick shows that the handler stopped it.
    splash.Timer1->start();
    splash.Timer1_Timer();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.Timer1->isActive()) << "ticks no more";
    // Shown again, it counts from the start.
    splash.show();
    EXPECT_EQ(splash.Ticks(), 0);
    EXPECT_TRUE(splash.Timer1->isActive());
    splash.hide();
    EXPECT_TRUE(Boxes().empty());
}

// Nothing here closes the window: Splash() returns only once the timer has run out. The second
// showing would end too early if the count were carried over from the first.
TEST_F(AddinTest, SplashCommandEndsEachShowingByItselfAfterAboutASecond) {
    qelTavrin3::RegisterWindows(qelTavrin3::Services());
    for (int showing = 1; showing <= 2; ++showing) {
        bool shownModally = false;
        QTimer::singleShot(0, [&] {
            // With no modal window the cast is given a null pointer and yields null, so the flag
            // stays false instead of the test crashing.
            auto* splash = qobject_cast<frm_Splash*>(QApplication::activeModalWidget());
            shownModally = splash && splash->isVisible();
        });
        QElapsedTimer clock;
        clock.start();
        tavrin->Splash();
        EXPECT_TRUE(shownModally) << "showing " << showing;
        // 200 ticks of 5 ms make 1000 ms; the bound leaves 100 ms of slack for an imprecise timer.
        EXPECT_GE(clock.elapsed(), 900) << "showing " << showing;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(Boxes().empty());
}

// The probe makes the very first tick fail. The handler must catch that, report it once, and still
// hide the window and stop the timer, otherwise the same error would return with each tick.
TEST_F(AddinTest, SplashTimerErrorIsShownAndLoggedAndHidesTheWindow) {
    frm_Splash splash;
    splash.show();
    splash.TickProbe = [] { qel::Raise(5, "Probe", "The tick failed"); };
    EXPECT_NO_THROW(splash.Timer1_Timer());
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_Splash.Timer1_Timer");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("The tick failed"), std::string::npos) << Boxes()[0];
}

} // namespace
} // namespace addintest

namespace addintest {
namespace {

using qelTavrin3::frm_About;
using Rows = std::vector<std::pair<std::string, std::string>>;

// Every component answering: this library, the other libraries as the host
// makes them, the add-in workbook, and the linked components.
const Rows kAllAnswer{
    {"qelTavrin3.dll", "3.10.395"},    {"qelAffinity3.dll", "3.10.92"},   {"qelTRIZ3.dll", "3.10.8"},
    {"qelFMEA.dll", "3.10.59"},        {"qelErrorHandler3.dll", "3.0.0"}, {"qelTavrin.xla", "3.10.395"},
    {"qelMathParser3.dll", "3.10.21"}, {"qelXML3.dll", "3.0.0"},          {"qelTavrinObjects3.dll", "3.0.0"},
};

// Gives the box four version entries that note when they were asked, so that a test can check the
// order of writing and asking as well as the resulting rows.
class AboutBox : public AddinTest {
protected:
    // The base class sets up first, so the entries put in here are the ones that remain.
    void SetUp() override {
        AddinTest::SetUp();
        qelTavrin3::ServiceTable& s = qelTavrin3::Services();
        s.AffinityVersion = Entry("qelAffinity3.dll", "3.10.92");
        s.TRIZVersion = Entry("qelTRIZ3.dll", "3.10.8");
        s.FMEAVersion = Entry("qelFMEA.dll", "3.10.59");
        s.MathParserVersion = Entry("qelMathParser3.dll", "3.10.21");
    }

    // An entry that notes the row the box had written when it was asked.
    qelTavrin3::ServiceTable::VersionEntry Entry(std::string file, std::string version) {
        // The file name and version are captured by value because the entry outlives this call. It
        // also holds the fixture's pointer, so it must not be called once the test has ended.
        return [this, file, version] {
            asked.push_back(file + " asked after " + LastRowWritten());
            return version;
        };
    }

    // The entries are asked while the box is still being constructed, when the test has no pointer
    // to it yet. It is therefore looked up among the application's top-level windows.
    static std::string LastRowWritten() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<frm_About*>(w); box && !box->model().rows.empty())
                return box->model().rows.back().first;
        return "nothing";
    }

    std::vector<std::string> asked;
};

// A note such as qelFMEA.dll asked after qelFMEA.dll means that the row with the name was already
// written when its version was requested. A component that fails at that point thus leaves its
// name with an empty version. Four of the nine rows come from entries that take such notes.
TEST_F(AboutBox, ListsTheNineComponentsInOrderEachNamedBeforeItIsAsked) {
    frm_About box;
    EXPECT_EQ(box.model().rows, kAllAnswer);
    EXPECT_EQ(asked, (std::vector<std::string>{"qelAffinity3.dll asked after qelAffinity3.dll",
                                               "qelTRIZ3.dll asked after qelTRIZ3.dll",
                                               "qelFMEA.dll asked after qelFMEA.dll",
                                               "qelMathParser3.dll asked after qelMathParser3.dll"}));
    EXPECT_EQ(box.lb_Version->ColumnHeader(1).toStdString(), "Component");
    EXPECT_EQ(box.lb_Version->ColumnHeader(2).toStdString(), "Version");
    EXPECT_EQ(box.windowTitle().toStdString(), "About Tavrin");
    EXPECT_TRUE(Boxes().empty());
}

// A way to take one component away, and the row whose version must be empty as a result.
struct MissingCase {
    const char* name;
    std::function<void(qelxl::Application&)> setup;
    int emptyRow; // from 1
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class AboutBoxMissing : public AboutBox, public ::testing::WithParamInterface<MissingCase> {};

// The component is removed before the box is made, because the rows are filled in during
// construction. The other eight rows must come out as usual.
TEST_P(AboutBoxMissing, LeavesOnlyThatVersionEmpty) {
    GetParam().setup(app);
    frm_About box;
    Rows expected = kAllAnswer;
    // Turns the row number from 1 into an index from 0: row 4 becomes index 3, the FMEA entry of
    // kAllAnswer.
    expected.at(static_cast<size_t>(GetParam().emptyRow - 1)).second.clear();
    EXPECT_EQ(box.model().rows, expected);
    EXPECT_TRUE(Boxes().empty()) << "no message for a missing component";
    EXPECT_TRUE(LastProcedure().empty());
}

// Covers three ways of being absent: an entry that raises an error, an entry that is null, and a
// workbook macro that is not registered. Each of them must end in an empty version without a
// message.
const MissingCase kMissingCases[] = {
    {"FMEAEntryRaises",
     [](qelxl::Application&) {
         // The return type has to be written out, since a body that only raises would be deduced
         // as void and would not fit the entry's type.
         qelTavrin3::Services().FMEAVersion = []() -> std::string {
             qel::Raise(429, "qelFMEA", "Cannot create");
         };
     },
     4},
    {"NoAffinityEntry", [](qelxl::Application&) { qelTavrin3::Services().AffinityVersion = nullptr; }, 2},
    {"NoParserEntry", [](qelxl::Application&) { qelTavrin3::Services().MathParserVersion = nullptr; }, 7},
    {"NoTavrinVersionMacro", [](qelxl::Application& a) { a.UnregisterMacro("qelTavrin.xla!Tavrin_Version"); },
     6},
};

INSTANTIATE_TEST_SUITE_P(Cases, AboutBoxMissing, ::testing::ValuesIn(kMissingCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Neither dragging a divider nor double-clicking it may change a width. ColumnWidth counts columns
// from 1 and Qt's own columnWidth from 0, and both are read to make sure that they agree.
TEST_F(AboutBox, ColumnWidthsStayAsTheyAre) {
    frm_About box;
    box.show();
    const int first = box.lb_Version->ColumnWidth(1), second = box.lb_Version->ColumnWidth(2);
    EXPECT_EQ(first, 120);
    box.lb_Version->horizontalHeader()->resizeSection(0, 40); // a drag on the divider
    // Sends the signal of a double click on the second divider, which in a Qt table view fits the
    // column to its contents.
    emit box.lb_Version->horizontalHeader()->sectionHandleDoubleClicked(1);
    EXPECT_EQ(box.lb_Version->ColumnWidth(1), first);
    EXPECT_EQ(box.lb_Version->columnWidth(0), first);
    EXPECT_EQ(box.lb_Version->ColumnWidth(2), second);
    EXPECT_EQ(box.lb_Version->columnWidth(1), second);
    box.hide();
}

// Kept outside the test because the opener is a lambda without captures and can reach only objects
// such as this one.
std::vector<std::string> g_opened;

// Replaces the function that opens links with one that notes them, so no browser or mail program
// starts. Exactly two links are expected, which also shows that the click on the picture added
// none.
TEST_F(AboutBox, LinksReachTheOpenerAndTheLogoOpensNothing) {
    g_opened.clear();
    auto before = qelcommon::frm_About2::SetUrlOpener(
        [](const QString& link) { g_opened.push_back(link.toStdString()); });
    {
        frm_About box;
        box.Label3_Click();
        box.Label4_Click();
        box.Picture2_Click();
        EXPECT_EQ(box.Label3->text().toStdString(), qelcommon::kSupportWebText);
        EXPECT_EQ(box.Label4->text().toStdString(), qelcommon::kSupportMailText);
    }
    // The opener is shared by the whole process, so the previous one is put back for the tests
    // that follow.
    qelcommon::frm_About2::SetUrlOpener(before);
    EXPECT_EQ(g_opened, (std::vector<std::string>{qelcommon::kSupportWebLink, qelcommon::kSupportMailLink}));
}

// The FMEA and Affinity objects install their libraries' filter as they are
// made and remove it as they are released.
TEST_F(AboutBox, TheLibrarysFilterOutlivesTheComponentObjectsTheBoxReleased) {
    using namespace qelcommon::MExceptionHandler;
    // Registered before the two version entries are replaced, so that About opens the real box
    // while the entries are the test's own.
    qelTavrin3::RegisterWindows(qelTavrin3::Services());
    int released = 0;
    // Builds an entry that behaves like a short-lived object of another library: it installs the
    // filter, removes it again and counts its release.
    auto objectOfAnotherLibrary = [&released](std::string version) {
        return [&released, version] {
            InstallExceptionFilter(Naming::Program);
            RemoveExceptionFilter();
            ++released;
            return version;
        };
    };
    qelTavrin3::Services().FMEAVersion = objectOfAnotherLibrary("3.10.59");
    qelTavrin3::Services().AffinityVersion = objectOfAnotherLibrary("3.10.92");
    ASSERT_TRUE(IsInstalled());
    // Installing and removing are counted, so each entry goes one up and one down from this
    // number. If a removal switched the filter off outright, this library would lose its own.
    const int held = Holders();
    Rows shown;
    // Runs inside the box's event loop; the click on but_OK ends About(), which would otherwise
    // keep waiting.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<frm_About*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->model().rows;
        box->but_OK->click();
    });
    tavrin->About();
    EXPECT_EQ(shown, kAllAnswer);
    EXPECT_EQ(released, 2);
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(Holders(), held) << "each object removed what it installed, no more";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Does nothing when called; its address is the mark by which the test recognises the handler it
// installed.
void MarkerHandler(int) {}

// The filter replaces the process's SIGFPE handler while at least one Tavrin object exists, and
// the last one to go puts the earlier handler back.
TEST_F(AddinTest, EachTavrinObjectHoldsTheFilterUntilItIsReleased) {
    using namespace qelcommon::MExceptionHandler;
    // The fixture's own object holds the filter too, so it has to go first for the count to start
    // at zero.
    tavrin.reset();
    ASSERT_FALSE(IsInstalled());
    struct sigaction mine {
    }, original{}, now{};
    mine.sa_handler = MarkerHandler;
    sigemptyset(&mine.sa_mask);
    // The marker goes in before the first object is made, so it is the handler the filter finds
    // and must later restore. The original one is saved for the end of the test.
    ASSERT_EQ(::sigaction(SIGFPE, &mine, &original), 0);
    auto first = std::make_unique<qelTavrin3::Tavrin>();
    auto second = std::make_unique<qelTavrin3::Tavrin>();
    EXPECT_EQ(Holders(), 2);
    first.reset();
    EXPECT_EQ(Holders(), 1);
    ::sigaction(SIGFPE, nullptr, &now);
    // One holder is left, so the filter must still be in place and the marker must not be back
    // yet.
    EXPECT_NE(now.sa_handler, MarkerHandler);
    second.reset();
    EXPECT_FALSE(IsInstalled());
    ::sigaction(SIGFPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, MarkerHandler) << "the handler from before is back";
    ::sigaction(SIGFPE, &original, nullptr);
}

} // namespace
} // namespace addintest
