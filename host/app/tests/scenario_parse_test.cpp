// Reading scenarios: lines the runner does not understand stop it with their
// number before anything runs; a step whose command shows its progress
// window runs to its end, and so does a dialog step whose click shows its
// dialog again.
#include "method_sheets.h"
#include "window_fixture.h"

#include "ScenarioControls.h"

#include "qelWorkbench/app/Scenario.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <string>
#include <ostream>
#include <tuple>
#include <vector>
#include <set>

namespace windowtest {
namespace {

struct BadLine {
    const char* name;
    const char* text;
    int line;
    const char* says;
};

const BadLine kBadLines[] = {
    {"UnknownCommand", "new\n# a comment\n\nfrobnicate A1\nnew\n", 4, "unknown command 'frobnicate'"},
    {"TooFewArguments", "type J9\n", 1, "'type' takes 2 argument(s), got 1"},
    {"TooManyArguments", "new\nsave now please\n", 2, "'save' takes 0 argument(s), got 2"},
    {"UnclosedQuote", "new\ninput \"half\n", 2, "a quote is not closed"},
    {"UnknownStepOfALongCommand", "long-command jump\n", 1, "unknown command 'jump'"},
    {"UnknownStepDuringACommand", "new\nduring alg_f_Status statusLabel Busy jump\n", 2,
     "unknown command 'jump'"},
    {"DuringWithoutAStep", "during alg_f_Status statusLabel Busy\n", 1,
     "'during' takes 4 or more argument(s), got 3"},
};

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLineTest, StopsWithTheLineNumber) {
    const BadLine& c = GetParam();
    try {
        qelWorkbench::app::ParseScenario(c.text);
        FAIL() << "the scenario was accepted";
    } catch (const qelWorkbench::app::ScenarioError& e) {
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.message, c.says);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenario, BadLineTest, ::testing::ValuesIn(kBadLines),
                         [](const ::testing::TestParamInfo<BadLine>& p) {
                             return std::string(p.param.name);
                         });

TEST(Scenario, WordsAndQuotes) {
    auto lines = qelWorkbench::app::ParseScenario(
        "  type J9 \"a \\\"quoted\\\" word\"\r\nmenu Tavrin \"New Worksheet\u2026\"");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"type", "J9", "a \"quoted\" word"}));
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"menu", "Tavrin", "New Worksheet\u2026"}));
}

// The help lists each step once with its line, and every step it lists is one
// the parser takes with some number of arguments (words that are themselves
// a step, for the steps that run another).
TEST(Scenario, TheHelpListsEveryStepTheParserTakes) {
    const auto& steps = qelWorkbench::app::ScenarioCommands();
    ASSERT_FALSE(steps.empty());
    std::set<std::string> names;
    for (const auto& [name, help] : steps) {
        EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
        EXPECT_FALSE(help.empty()) << name;
        std::string line = name, refusal;
        bool taken = false;
        for (int words = 0; words <= 4 && !taken; ++words, line += " new") {
            try {
                qelWorkbench::app::ParseScenario(line);
                taken = true;
            } catch (const qelWorkbench::app::ScenarioError& e) {
                refusal = e.message;
            }
        }
        EXPECT_TRUE(taken) << name << ": " << refusal;
    }
}

TEST_F(WindowTest, ALineNotUnderstoodRunsNothing) {
    Start();
    std::filesystem::path file = home->Path() / "bad.txt";
    std::ofstream(file) << "new\nnew\nwhat-is-this\nnew\n";
    EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), 2);
    EXPECT_EQ(app.Workbooks().Count(), 1) << "not even the lines before it ran";
}

TEST_F(WindowTest, AFailingStepStopsTheRun) {
    Start();
    std::filesystem::path file = home->Path() / "fails.txt";
    std::ofstream(file) << "type A1 5\nexpect-value A1 6\nnew\n";
    EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), 1);
    EXPECT_EQ(app.Workbooks().Count(), 1) << "nothing after the failed step ran";
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant(5.0));
}

// expect-value tells a number from a text: a value written as a number
// matches only a number, any other word only that text, and a text that
// reads as a number is asked for with a leading apostrophe, as it is typed.
TEST_F(WindowTest, ExpectValueTellsNumbersFromTexts) {
    Start();
    Activate();
    struct Case {
        qel::Variant held;
        std::string expected;
        int exit;
    };
    const Case cases[] = {
        {qel::Variant(7.0), "7", 0},
        {qel::Variant(7.0), "007", 1},
        {qel::Variant(7.0), "'7", 1},
        {qel::Variant("'007"), "007", 0}, // the text 007, typed with its apostrophe
        {qel::Variant("'7"), "7", 1},
        {qel::Variant("'7"), "'7", 0},
        {qel::Variant(0.5), "0.5", 0},
        {qel::Variant(0.5), ".5", 1},
        {qel::Variant(1e20), "1E+20", 0},
        {qel::Variant("Pump"), "Pump", 0},
        {qel::Variant("Pump"), "pump", 1},
        {qel::Variant(), "\"\"", 0},
        {qel::Variant(0.0), "\"\"", 1},
        {qel::Variant(qel::CellError{qelxl::xlErrNA}), "#N/A", 0},
    };
    for (const Case& c : cases) {
        Active().Range("A1").SetValue(c.held);
        window->Sync();
        std::filesystem::path file = home->Path() / "value.txt";
        std::ofstream(file) << "expect-value A1 " << c.expected << "\n";
        EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), c.exit)
            << "A1 holding " << qel::CStr(c.held) << ", expected " << c.expected;
    }
}

// Counts the times a window of the name is shown.
struct ShowCount : QObject {
    explicit ShowCount(const char* watched) : name(watched) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ShowCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == name) ++shown;
        return false;
    }
    QString name;
    int shown = 0;
};

// The progress window asks nothing: the scenario leaves it to its command,
// which runs to its end (the window, taken for an unexpected dialog and
// closed, cancelled it).
TEST_F(WindowTest, AStepShowingTheProgressWindowRunsToItsEnd) {
    Start();
    Activate();
    // Enough cells for the scenario's watch to come round while they change.
    for (long r = 1; r <= 2000; ++r)
        Active().Cells(r, 1).SetValue(std::string("pump"));
    window->SetProgressDelay(std::chrono::milliseconds(0));
    window->Sync();
    std::filesystem::path file = home->Path() / "progress.txt";
    std::ofstream(file) << "replace-all pump fan\n"
                           "expect-box \"Qel Workbench\" \"Replaced in 2,000 cells.\"\n"
                           "expect-value A2000 fan\n";
    ShowCount progress("frm_WorkProgress");
    EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), 0);
    EXPECT_GE(progress.shown, 1) << "the progress window never showed";
    EXPECT_EQ(Active().Range("A2000").Value(), qel::Variant("fan"));
}


// The How sort of a house of quality shows its dialog again from inside the
// Sort click, modal once more: the step's remaining actions go to it there,
// and the step runs to its end without a key from a person. A watchdog closes
// the dialog should the run wait for one.
TEST_F(MethodSheetTest, ADialogShownAgainByItsOwnClickTakesTheRestOfItsStep) {
    Start();
    Activate();
    qelxl::Worksheet& qfd = Make(MethodKindNamed("QFD"));
    qfd.Range("J8").SetValue(std::string("Alpha"));
    qfd.Range("K8").SetValue(std::string("Beta"));
    window->Sync();
    std::filesystem::path file = home->Path() / "sort.txt";
    std::ofstream(file) << "dialog frm_MultiSort \"set dd_Columns(0) Description\" "
                           "\"set ob_Col_Descending(0) yes\" \"click but_Col_Sort\" \"click but_Close\"\n"
                           "menu Tavrin \"Sort\u2026\"\n"
                           "expect-value J8 Beta\n";
    bool stalled = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stalled = true;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    watchdog.start(15000);
    EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), 0);
    EXPECT_FALSE(stalled) << "the step waited for a person";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// `set` does what a person's click or choice does: the check box's and the
// option's clicked and the list's activated signals fire, which the forms'
// handlers listen for; a box already so is not clicked again.
TEST(ScenarioSet, FiresWhatAPersonsClickOrChoiceFires) {
    QWidget owner;
    owner.setObjectName("owner");
    auto* box = new QCheckBox("Box", &owner);
    box->setObjectName("cb_Box");
    auto* first = new QRadioButton("First", &owner);
    first->setObjectName("ob_First");
    first->setChecked(true);
    auto* second = new QRadioButton("Second", &owner);
    second->setObjectName("ob_Second");
    auto* list = new QComboBox(&owner);
    list->setObjectName("dd_List");
    list->addItems({"One", "Two"});
    std::vector<std::string> fired;
    QObject::connect(box, &QCheckBox::clicked, [&] { fired.push_back("box clicked"); });
    QObject::connect(second, &QRadioButton::clicked, [&] { fired.push_back("second clicked"); });
    QObject::connect(list, &QComboBox::activated, [&](int i) { fired.push_back("list " + std::to_string(i)); });
    using qelWorkbench::app::scenario::Act;
    Act(owner, {"set", "cb_Box", "yes"});
    Act(owner, {"set", "cb_Box", "yes"});
    Act(owner, {"set", "ob_Second", "yes"});
    Act(owner, {"set", "dd_List", "Two"});
    EXPECT_EQ(fired, (std::vector<std::string>{"box clicked", "second clicked", "list 1"}));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(list->currentText(), "Two");
    // A person cannot clear the chosen option but by choosing another: the step fails.
    EXPECT_THROW(Act(owner, {"set", "ob_Second", "no"}), qelWorkbench::app::scenario::Failure);
    EXPECT_TRUE(second->isChecked());
    Act(owner, {"set", "ob_First", "no"});
    EXPECT_FALSE(first->isChecked());
}

// The same for a list whose choice loads something: FMEA > Import's list of
// worksheets set to House, which it does not show first, loads House's items,
// and Import takes them.
TEST_F(MethodSheetTest, SettingAListLoadsWhatChoosingItLoads) {
    Start();
    Activate();
    qelxl::Worksheet& house = Make(MethodKindNamed("QFD"));
    house.Range("D9").SetValue(std::string("Quiet"));
    house.Range("D10").SetValue(std::string("Cheap"));
    qelxl::Worksheet& concepts = Make(MethodKindNamed("Pugh"));
    concepts.Range("D9").SetValue(std::string("Mass"));
    concepts.Range("D10").SetValue(std::string("Cost"));
    qelxl::Worksheet& fmea = Make(MethodKindNamed("FMEA"));
    window->Sync();
    std::filesystem::path file = home->Path() / "import.txt";
    std::ofstream(file) << "dialog frm_Import \"set dd_WorksheetNames House\" \"click but_All\" "
                           "\"click but_Import\"\n"
                           "menu FMEA \"Import\u2026\"\n";
    EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), 0);
    std::vector<std::string> items;
    for (long r = 12; r <= 20; ++r)
        if (const qel::Variant v = fmea.Cells(r, 3).Value(); !v.IsEmpty()) items.push_back(qel::CStr(v));
    EXPECT_EQ(items, (std::vector<std::string>{"Quiet", "Cheap"})) << "the items of the worksheet set";
}

// The key step takes any key combination as QKeySequence writes it, and sends
// it as a person presses it to whatever has the keyboard focus.
struct KeyPressed {
    const char* name;
    const char* step;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
};

const KeyPressed kKeysPressed[] = {
    {"AltReturn", "Alt+Return", Qt::Key_Return, Qt::AltModifier, ""},
    {"CtrlPageDown", "Ctrl+PgDown", Qt::Key_PageDown, Qt::ControlModifier, ""},
    {"CtrlPageUp", "Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, ""},
    {"ShiftSpace", "Shift+Space", Qt::Key_Space, Qt::ShiftModifier, " "},
    {"ShiftPageDown", "Shift+PgDown", Qt::Key_PageDown, Qt::ShiftModifier, ""},
    {"Enter", "Enter", Qt::Key_Return, Qt::NoModifier, ""},
    {"ShiftTab", "Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, ""},
};

void PrintTo(const KeyPressed& k, std::ostream* os) {
    *os << k.step;
}

// Records the key presses a widget receives.
struct KeyRecorder : QObject {
    std::vector<std::tuple<int, Qt::KeyboardModifiers, QString>> pressed;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            pressed.emplace_back(k->key(), k->modifiers(), k->text());
        }
        return false;
    }
};

class KeyStepTest : public WindowTest, public ::testing::WithParamInterface<KeyPressed> {};

TEST_P(KeyStepTest, PressesTheCombination) {
    const KeyPressed& c = GetParam();
    Start();
    Area().setFocus();
    KeyRecorder recorder;
    Area().installEventFilter(&recorder);
    std::filesystem::path file = home->Path() / "key.txt";
    std::ofstream(file) << "key " << c.step << "\n";
    EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), 0);
    Area().removeEventFilter(&recorder);
    ASSERT_FALSE(recorder.pressed.empty());
    const auto& [key, modifiers, text] = recorder.pressed.back();
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(modifiers, c.modifiers);
    EXPECT_EQ(text.toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Scenario, KeyStepTest, ::testing::ValuesIn(kKeysPressed),
                         [](const ::testing::TestParamInfo<KeyPressed>& p) { return std::string(p.param.name); });

TEST_F(WindowTest, AKeyStepNamingNoKeyFails) {
    Start();
    std::filesystem::path file = home->Path() / "nokey.txt";
    std::ofstream(file) << "new\nkey Ctrl+Frobnicate\nnew\n";
    EXPECT_EQ(qelWorkbench::app::RunScenarioFile(*window, file, home->Path()), 1);
    EXPECT_EQ(app.Workbooks().Count(), 2) << "nothing after the key ran";
}

} // namespace
} // namespace windowtest
