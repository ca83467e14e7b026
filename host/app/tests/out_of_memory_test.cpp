// Memory running out inside a command, at one of the allocations of what the
// person does (the Nth, for N sampled up to the count the command makes): the
// menu opening, each keystroke, the command, the repaint and the events after
// it, and Qt's own allocations where a dialog of the program's is built. No
// command ends the program but with recovery copies of the changed workbooks
// (where Qt itself cannot go on), and afterwards the workbook saved is the one
// saved before, part by part, or the one the command leaves, or the message
// said that part of the command went in and Undo takes it back. A file save
// leaves the old file as it was, an open leaves no workbook half open, a
// calculation is made whole by the next one.
//
// In CI each kind fails the first allocation of each of its steps (the menu
// opening, a keystroke, the command, the repaint), and a few kinds a point of
// Qt's own allocations (QtPointsInCi); QEL_OOM_POINTS=n samples n
// points of each (a third of them the first allocations, the rest evenly up to
// the count), as bench/workbench/out-of-memory does; QEL_OOM_AT=n runs the nth
// allocation alone, to follow up one a sweep found. QEL_OOM_CALLERS=all fails
// Qt's own allocations too (failing_allocations.h); QEL_OOM_KINDS=a,b runs
// those kinds alone.
#include "oom_points.h"
#include "saved_parts.h"
#include "undo_fixture.h"

#include "LastResort.h"
#include "Recovery.h"

#include "qelTavrin3/State.h"
#include "qelWorkbench/Addin.h"

#include "failing_allocations.h"
#include "support/test_home.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using qel::testing::AllocationCount;
using qel::testing::Callers;

const std::string kOutOfMemory = "There is not enough memory to finish this command.";
const std::string kNotCarriedOut = kOutOfMemory + " It was not carried out: the workbook is as it was before it.";
const std::string kUndoTakesIt = kOutOfMemory + " Part of it was carried out: Undo takes it back.";
const std::string kRedoTakesIt = kOutOfMemory + " Part of it was carried out: Redo makes it again.";
const std::string kCalculationStopped =
    kOutOfMemory + " The calculation stopped partway: Calculate Now finishes it when there is memory enough.";

// What stands for the workbook when a run is compared with another.
enum class Measure {
    Book,       // Book1 saved as a copy
    File,       // the file Save writes, as it lies on the disk
    Opened,     // the workbooks open: Book1, and the one Open opens when it opens
    Calculated, // Book1, once calculated again
};

// The program ended where Qt could not go on (LastResort.h), in a test that
// goes on: thrown out of the application's delivery of the event.
// A library's command trap catches whatever is thrown, this too: the end is
// also noted, so that it is not taken for a message the trap showed.
struct ProgramEnded {};
bool g_programEnded = false;
[[noreturn]] void EndWithinTheTest() {
    g_programEnded = true;
    throw ProgramEnded{};
}

// One run of a command in a window of its own, over the undo tests' workbook.
class Session : public UndoTest {
public:
    Session() {
        SetUp();
        StartWithBook();
    }
    ~Session() override { TearDown(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    void TestBody() override {}

    using UndoTest::Select;
    using WindowTest::Area;
    using WindowTest::Boxes;
    using WindowTest::dialogs;
    using WindowTest::home;
    using WindowTest::NewMethodSheet;
    using WindowTest::PressKeys;
    using WindowTest::Press;

    std::filesystem::path File(const std::string& name) const { return home->Path() / name; }
    QDialog* FindDialog() const { return window->findChild<QDialog*>("frm_Find"); }
    // What stands for the workbooks now, saved under `name`.
    SavedParts Saved(const std::string& name, Measure measure) {
        if (measure == Measure::File) return {std::make_unique<xlsxtest::PackageView>(File("book.xlsx").string()), {}};
        if (measure == Measure::Opened && app.Workbooks().Count() > 1)
            return SaveParts(app.Workbooks().Item(2), File(name + "-opened.xlsx").string());
        return SaveParts(*book, File(name + ".xlsx").string());
    }
};

// One thing the person does: a menu entry chosen, a key, a click.
struct Step {
    std::function<void(Session&)> run;
};

struct CommandKind {
    const char* name;
    std::function<void(Session&)> prepare;
    std::vector<Step> steps;
    Measure measure = Measure::Book;
    // Where the window's going on is tried afterwards: a cell typed into on
    // the sheet shown (a house of quality keeps its cells for its commands).
    const char* typedAfter = "H20";
};

void PrintTo(const CommandKind& k, std::ostream* out) {
    *out << k.name;
}

void Choose(Session& s, const char* id) {
    s.window->RunCommand(id);
}

// Where within a step the person's next action begins (the entry chosen in
// the menu opened): the count and its list while a command runs.
const AllocationCount* g_counting = nullptr;
std::vector<long>* g_starts = nullptr;
void NextAction() {
    if (g_counting && g_starts && g_starts->size() < g_starts->capacity()) g_starts->push_back(g_counting->Counted());
}

// The menu of the bar (and its submenu) that holds `action`.
std::vector<QMenu*> MenusOf(Session& s, QAction* action) {
    for (QAction* top : s.window->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        if (menu->actions().contains(action)) return {menu};
        for (QAction* a : menu->actions())
            if (a->menu() && a->menu()->actions().contains(action)) return {menu, a->menu()};
    }
    return {};
}

// Opens the menu that holds the entry, as a click on the bar opens it (its
// submenu too), and chooses the entry: the menu closes, the entry runs. Only
// what the window does is counted, not the test's finding its way.
void ChooseFromMenu(Session& s, QAction* action) {
    std::optional<AllocationCount::Pause> finding(std::in_place);
    const std::vector<QMenu*> menus = MenusOf(s, action);
    ASSERT_FALSE(menus.empty());
    QMenuBar* bar = s.window->menuBar();
    const QPoint title = bar->actionGeometry(menus.front()->menuAction()).center();
    finding.reset();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
    if (menus.size() > 1) {
        // The submenu opens as its entry is reached with the keys.
        {
            const AllocationCount::Pause reaching;
            menus.front()->setActiveAction(menus.back()->menuAction());
        }
        QTest::keyClick(menus.front(), Qt::Key_Right);
    }
    QMenu* holder = menus.back();
    finding.emplace();
    const QPoint entry = holder->actionGeometry(action).center();
    const bool open = holder->isVisible();
    finding.reset();
    ASSERT_TRUE(open) << "the menu did not open";
    NextAction();
    QTest::mouseClick(holder, Qt::LeftButton, Qt::NoModifier, entry);
}

Step Menu(const char* id) {
    return {[id](Session& s) {
        QAction* action = nullptr;
        {
            const AllocationCount::Pause finding;
            action = s.window->CommandAction(id);
        }
        ASSERT_NE(action, nullptr) << id;
        ChooseFromMenu(s, action);
    }};
}

// An entry of the View menu (or of its submenu) by its caption.
Step ViewEntry(const char* sub, const char* caption) {
    return {[sub, caption](Session& s) {
        QAction* entry = nullptr;
        {
            const AllocationCount::Pause finding;
            QMenu* menu = s.window->Menu("View");
            ASSERT_NE(menu, nullptr);
            if (sub)
                for (QAction* a : menu->actions())
                    if (a->menu() && a->text().remove('&') == sub) menu = a->menu();
            for (QAction* a : menu->actions())
                if (a->text().remove('&') == caption) entry = a;
        }
        ASSERT_NE(entry, nullptr) << caption;
        ChooseFromMenu(s, entry);
    }};
}

// Each character a keystroke of its own.
std::vector<Step> Keys(const char* text) {
    std::vector<Step> steps;
    for (const char* c = text; *c; ++c)
        steps.push_back({[c = *c](Session& s) {
            std::optional<AllocationCount::Pause> making(std::in_place);
            const QString key{QChar(c)};
            making.reset();
            s.PressKeys(key);
        }});
    return steps;
}

Step Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {[key, modifiers](Session& s) { s.Press(key, modifiers); }};
}

// Answers the dialog of that name with a click on each button, once it is up
// while this lives; the test's own looking for it is not counted.
class Answer {
public:
    Answer(const char* dialog, std::vector<const char*> buttons) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, dialog, buttons] {
            std::vector<QAbstractButton*> clicks;
            {
                const AllocationCount::Pause looking;
                QWidget* form = QApplication::activeModalWidget();
                if (answered_ || !form || form->objectName() != dialog) return;
                answered_ = true;
                for (const char* name : buttons)
                    clicks.push_back(form->findChild<QAbstractButton*>(name));
            }
            for (QAbstractButton* b : clicks)
                if (b) b->click();
        });
        timer_.start();
    }

private:
    QTimer timer_;
    bool answered_ = false;
};

// A step with the dialog it opens answered.
Step Answered(Step step, const char* dialog, std::vector<const char*> buttons) {
    return {[step, dialog, buttons](Session& s) {
        Answer answer(dialog, buttons);
        step.run(s);
    }};
}

// Chooses the entry of the right-click menu that opens (by its caption).
class MenuChoice {
public:
    explicit MenuChoice(const char* caption) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, caption] {
            QMenu* menu = nullptr;
            QPoint entry;
            {
                const AllocationCount::Pause looking;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
                if (!menu) return;
                for (QAction* a : menu->actions())
                    if (a->text().remove('&') == caption) entry = menu->actionGeometry(a).center();
                timer_.stop();
            }
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, entry);
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

Step RightClick(std::function<QPoint(Session&)> where, const char* caption) {
    return {[where, caption](Session& s) {
        MenuChoice choice(caption);
        QTest::mouseClick(s.Area().viewport(), Qt::RightButton, Qt::NoModifier, where(s));
    }};
}

// The file the Open kind opens: the undo tests' workbook with a value more.
void WriteFileToOpen(Session& s) {
    const std::filesystem::path path = s.File("to-open.xlsx");
    s.Active().Range("H1").SetValue(qel::Variant("to open"));
    qel::xlsx::saveWorkbookCopy(*s.book, path.string());
    s.Active().Range("H1").ClearContents();
    s.dialogs->Choose({QString::fromStdString(path.string())});
}

void ReplaceWith(Session& s, const char* what, const char* with) {
    Choose(s, "Edit.Replace");
    QDialog* dialog = s.FindDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("txt_FindWhat")->setText(what);
    dialog->findChild<QLineEdit*>("txt_ReplaceWith")->setText(with);
}

auto Selecting(const char* cells) {
    return [cells](Session& s) { s.Select(cells); };
}

const std::vector<CommandKind>& Kinds() {
    static const std::vector<CommandKind> kinds = {
        {"Typing", Selecting("C5"),
         [] {
             std::vector<Step> steps = Keys("=A1+B1*2");
             steps.push_back(Key(Qt::Key_Return));
             return steps;
         }()},
        {"DeleteKey", Selecting("A1:C3"), {Key(Qt::Key_Delete)}},
        {"CopyKey", Selecting("A1:B2"), {Key(Qt::Key_C, Qt::ControlModifier)}},
        {"PasteKey",
         [](Session& s) {
             s.Select("A1:B3");
             Choose(s, "Edit.Copy");
             s.Select("F2");
         },
         {Key(Qt::Key_V, Qt::ControlModifier)}},
        {"UndoKey", [](Session& s) { s.TypeInto("A1", "9"); }, {Key(Qt::Key_Z, Qt::ControlModifier)}},
        {"MoveDown", Selecting("B2"), {Key(Qt::Key_Down), Key(Qt::Key_Right, Qt::ShiftModifier)}},
        {"ClearContents", Selecting("A2:D2"), {Menu("Edit.ClearContents")}},
        {"Copy", Selecting("A1:B3"), {Menu("Edit.Copy")}},
        {"Paste",
         [](Session& s) {
             s.Select("A1:B3");
             Choose(s, "Edit.Copy");
             s.Select("F2");
         },
         {Menu("Edit.Paste")}},
        {"PasteFromAnotherProgram",
         [](Session& s) {
             QGuiApplication::clipboard()->setText("x\t3/4/2024\n=A1*3\t4\n");
             s.Select("F8");
         },
         {Menu("Edit.Paste")}},
        {"Cut", Selecting("A1:A3"), {Menu("Edit.Cut")}},
        {"CutAndPaste",
         [](Session& s) {
             s.Select("A1:A3");
             Choose(s, "Edit.Cut");
             s.Select("G1");
         },
         {Menu("Edit.Paste")}},
        {"InsertRows", Selecting("2:2"), {Menu("Insert.Rows")}},
        {"InsertColumns", Selecting("B:B"), {Menu("Insert.Columns")}},
        {"InsertCells",
         Selecting("B2:C2"),
         {Answered(Menu("Insert.Cells"), "frm_InsertCells", {"opt_ShiftDown", "but_OK"})}},
        {"DeleteRows", Selecting("2:3"), {Menu("Edit.Delete")}},
        {"DeleteColumns", Selecting("B:B"), {Menu("Edit.Delete")}},
        {"DeleteCells",
         Selecting("A2:B2"),
         {Answered(Menu("Edit.Delete"), "frm_DeleteCells", {"opt_ShiftUp", "but_OK"})}},
        {"HideRows", Selecting("2:3"), {Menu("Format.HideRows")}},
        {"ColumnWidth",
         [](Session& s) {
             s.Select("B:C");
             s.boxes->Input("15");
         },
         {Menu("Format.ColumnWidth")}},
        {"UndoTyping", [](Session& s) { s.TypeInto("A1", "9"); }, {Menu("Edit.Undo")}},
        {"UndoDeleteRows",
         [](Session& s) {
             s.Select("2:3");
             Choose(s, "Edit.Delete");
         },
         {Menu("Edit.Undo")}},
        {"RedoDeleteColumns",
         [](Session& s) {
             s.Select("B:B");
             Choose(s, "Edit.Delete");
             Choose(s, "Edit.Undo");
         },
         {Menu("Edit.Redo")}},
        {"UndoDeleteSheet",
         [](Session& s) {
             const long sheets = s.book->Worksheets().Count();
             Choose(s, "Edit.DeleteSheet");
             ASSERT_EQ(s.book->Worksheets().Count(), sheets - 1);
         },
         {Menu("Edit.Undo")}},
        // The methods' commands, whose code traps its own errors.
        {"QFDInsertRows",
         [](Session& s) {
             s.NewMethodSheet("QFD", "House", 3, 3);
             s.Select("D10");
         },
         {Menu("Tavrin.InsertRow")},
         Measure::Book,
         "D9"},
        {"FMEAInsertRows",
         [](Session& s) {
             Choose(s, "FMEA.NewWorksheet");
             s.Select("C12:C13");
         },
         {Menu("FMEA.InsertRow")}},
        {"FMEAColourRisk",
         [](Session& s) {
             Choose(s, "FMEA.NewWorksheet");
             Choose(s, "FMEA.InsertRow");
         },
         {Menu("FMEA.AddRPNColor")}},
        {"Find", [](Session&) {}, {Menu("Edit.Find")}},
        {"Replace", [](Session&) {}, {Menu("Edit.Replace")}},
        {"ReplaceAll", [](Session& s) { ReplaceWith(s, "A3", "A2"); }, {{[](Session& s) {
             s.FindDialog()->findChild<QPushButton*>("but_ReplaceAll")->click();
         }}}},
        {"GoTo", [](Session& s) { s.boxes->Input("D7"); }, {Menu("Edit.GoTo")}},
        {"SelectAll", [](Session&) {}, {Menu("Edit.SelectAll")}},
        {"InsertWorksheet", [](Session&) {}, {Menu("Insert.Worksheet")}},
        {"RenameSheet", [](Session& s) { s.boxes->Input("Costs"); }, {Menu("Edit.RenameSheet")}},
        {"DeleteSheet", [](Session& s) { s.boxes->Answer(qel::vbOK); }, {Menu("Edit.DeleteSheet")}},
        {"HideSheet", [](Session&) {}, {Menu("Format.HideSheet")}},
        {"UnhideSheet",
         [](Session& s) { Choose(s, "Format.HideSheet"); },
         {Answered(Menu("Format.UnhideSheet"), "frm_Unhide", {"but_OK"})}},
        {"Zoom", [](Session&) {}, {ViewEntry("Zoom", "75 %")}},
        {"Gridlines", [](Session&) {}, {ViewEntry(nullptr, "Gridlines")}},
        {"FreezePanes", Selecting("C3"), {ViewEntry(nullptr, "Freeze Panes")}},
        {"CellMenu",
         Selecting("A1:A2"),
         {RightClick([](Session& s) { return s.Area().RowHeadingCenter(1) + QPoint(80, 0); },
                     "Clear Contents")}},
        {"RowHeadingMenu",
         [](Session&) {},
         {RightClick([](Session& s) { return s.Area().RowHeadingCenter(2); }, "Insert")}},
        {"ColumnHeadingMenu",
         [](Session&) {},
         {RightClick([](Session& s) { return s.Area().ColumnHeadingCenter(2); }, "Delete")}},
        {"FormatCells",
         [](Session& s) {
             s.NewMethodSheet("QFD", "House", 3, 2);
             s.Select("D9");
         },
         {Answered(Menu("Tavrin.FormatCell"), "frm_Formatting", {"cb_Underline", "but_Apply", "but_CancelFont"})},
         Measure::Book,
         nullptr},
        {"Calculate",
         [](Session& s) {
             Choose(s, "Tools.ManualCalculation");
             s.TypeInto("A1", "10");
         },
         {Menu("Tools.CalculateNow")},
         Measure::Calculated},
        {"ManualCalculation", [](Session&) {}, {Menu("Tools.ManualCalculation")}},
        {"Save",
         [](Session& s) {
             s.dialogs->Choose({QString::fromStdString(s.File("book.xlsx").string())});
             Choose(s, "File.SaveAs");
             s.TypeInto("A2", "20");
         },
         {Menu("File.Save")},
         Measure::File},
        {"Open", WriteFileToOpen, {Menu("File.Open")}, Measure::Opened},
        {"New", [](Session&) {}, {Menu("File.New")}},
    };
    return kinds;
}

// Lets the events after a step run: the repaint it asked for, the queued
// follow, the timers due.
void Settle(Session& s) {
    QCoreApplication::processEvents();
    s.Area().viewport()->repaint();
    QCoreApplication::processEvents();
}

// Runs the steps of `kind`, prepared, with memory running out at the
// allocation `failAt` (none: 0), counted from the first step through the
// events after the last; the person stops at the first message a step shows.
// The allocations each step began at, all it made, whether the one named
// failed, and whether the program ended (with its copies).
struct Ran {
    std::vector<long> stepStarts;
    long count = 0;
    bool failed = false;
    bool ended = false;
    // The allocation failed inside Qt called by the test itself (one Qt makes
    // through a tail call is taken for its caller's): the test's own step
    // failed, not the program.
    bool inTheTest = false;
};
Ran RunCommandOf(const CommandKind& kind, Session& s, long failAt, Callers callers) {
    Ran ran;
    ran.stepStarts.reserve(3 * kind.steps.size()); // the test's own, before the count
    const size_t told = s.boxes->Count();
    g_programEnded = false;
    AllocationCount allocations(failAt, callers);
    g_counting = &allocations;
    g_starts = &ran.stepStarts;
    try {
        for (const Step& step : kind.steps) {
            ran.stepStarts.push_back(allocations.Counted());
            step.run(s);
            ran.stepStarts.push_back(allocations.Counted()); // the repaint and the events after
            Settle(s);
            if (s.boxes->Count() > told && allocations.Failed()) break;
        }
    } catch (const ProgramEnded&) {
        ran.ended = true;
    } catch (const std::bad_alloc&) {
        ran.inTheTest = true;
    }
    g_counting = nullptr;
    g_starts = nullptr;
    ran.ended = ran.ended || g_programEnded;
    ran.count = allocations.Counted();
    ran.failed = allocations.Failed();
    return ran;
}

Callers CallersFailed() {
    const char* callers = std::getenv("QEL_OOM_CALLERS");
    return callers && std::string(callers) == "all" ? Callers::All : Callers::Own;
}

// The allocations to fail of a command that makes `count`, whose steps began
// at `starts`: in CI the first of each step's; in a sweep a third of the
// points the first allocations, the rest evenly up to the count.
std::vector<long> Points(long count, const std::vector<long>& starts) {
    if (const char* at = std::getenv("QEL_OOM_AT")) return {std::max(1L, std::atol(at))};
    std::set<long> points;
    if (const long wanted = PointsPerKind(); wanted > 0) {
        const long dense = std::min(count, std::max(1L, wanted / 3));
        for (long n = 1; n <= dense; ++n)
            points.insert(n);
        for (long n : Sample(count, std::max(1L, wanted - dense)))
            points.insert(n);
    } else {
        for (long start : starts)
            if (start < count) points.insert(start + 1);
        points.insert(count);
    }
    return {points.begin(), points.end()};
}

bool KindWanted(const char* name) {
    const char* kinds = std::getenv("QEL_OOM_KINDS");
    if (!kinds) return true;
    std::stringstream list(kinds);
    for (std::string k; std::getline(list, k, ',');)
        if (k == name) return true;
    return false;
}

std::vector<std::string> NewBoxes(Session& s, size_t from) {
    std::vector<std::string> out;
    const std::vector<std::string> all = s.Boxes();
    for (size_t i = from; i < all.size(); ++i)
        out.push_back(all[i].substr(all[i].find(": ") + 2));
    return out;
}

// The recovery copies a program that ended left in the session's folder.
size_t CopiesLeft() {
    size_t copies = 0;
    for (const auto& left :
         qelWorkbench::app::recovery::Leftover::Find(qelWorkbench::app::recovery::DefaultRoot()))
        copies += left.Entries().size();
    return copies;
}

// How the points of a kind ended.
struct Tally {
    long notCarriedOut = 0, undoTakesIt = 0, redoTakesIt = 0, calculateFinishes = 0, otherMessage = 0,
         done = 0, notReached = 0, copiesWritten = 0, inTheTest = 0;
};

// Qt's own allocations, failed in CI as well, where a sweep met the program's
// end inside a menu's or a dialog's loop, or a control of Qt's half made.
std::vector<long> QtPointsInCi(const std::string& kind) {
    if (PointsPerKind() > 0 || std::getenv("QEL_OOM_AT") || CallersFailed() == Callers::All) return {};
    static const std::vector<std::pair<std::string, std::vector<long>>> points = {
        {"CellMenu", {737, 760}}, // the menu laid out within its loop; a repaint there
        {"InsertCells", {2750}}, // within the question's loop
        {"DeleteCells", {4680}}, // the progress window's controls being made
        {"FormatCells", {1060, 5272}}, // the form's controls being made; a picture read by the repaint within its loop
        {"UnhideSheet", {850, 4309, 4312}}, // within the dialog's loop; the dialog's end
        {"Typing", {42, 12010}}, // the cell's editor shown as the first key starts the entry; a key it handles
        {"MoveDown", {73, 75}},  // the formula bar following the cell moved to
        // the menu's end after its command, and the mark taken as the mouse's
        // release follows it (Qt's count moves by a few from run to run)
        {"RowHeadingMenu", {5817, 5818, 5820, 5821, 5822, 5823}},
    };
    for (const auto& [name, at] : points)
        if (name == kind) return at;
    return {};
}

// A point where Qt's own allocations fail runs in a process of its own, where
// the program ends as it does outside the tests: at once, without unwinding
// Qt's frames (a menu's or a dialog's loop left that way leaves Qt's objects
// pointing into it). The process sends back how the point ended.
struct PointReport {
    Tally tally;         // the kind's, this point counted
    bool failed = false; // a check failed (told on the process's output)
    bool ended = false;  // the program ended, leaving `copies` recovery copies
    size_t copies = 0;
};

int g_reportTo = -1;
const Tally* g_pointTally = nullptr;

[[noreturn]] void ReportAndExit(bool ended) {
    const PointReport report{*g_pointTally, ::testing::Test::HasFailure(), ended, ended ? CopiesLeft() : 0};
    std::cout.flush();
    std::fflush(nullptr);
    const bool sent = ::write(g_reportTo, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::_exit(sent ? 0 : 1);
}

[[noreturn]] void EndInItsProcess() {
    ReportAndExit(true);
}

class PointProcess {
public:
    // Forks; in the child the program's end is the process's.
    explicit PointProcess(const Tally& tally) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // The painting's helper threads would not be in the child, where a
        // pool that thinks them idle would wait for them for ever.
        for (QThreadPool* pool : qApp->findChildren<QThreadPool*>())
            pool->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        std::cout.flush();
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            g_reportTo = fds[1];
            g_pointTally = &tally;
            qelWorkbench::app::SetProgramEnd(&EndInItsProcess);
            return;
        }
        ::close(fds[1]);
        read_ = fds[0];
    }
    PointProcess(const PointProcess&) = delete;
    PointProcess& operator=(const PointProcess&) = delete;
    // The child ends with its report as the point's run ends, however it ends.
    ~PointProcess() {
        if (pid_ == 0) ReportAndExit(false);
        if (read_ >= 0) ::close(read_);
    }

    bool InChild() const { return pid_ == 0; }
    // In the parent: the child's report, none where it did not send one.
    // A child still running after `seconds` is ended and told as waiting
    // (`waited`), a failure only where `lastTry`.
    std::optional<PointReport> Wait(int seconds, bool lastTry, bool& waited) {
        waited = false;
        if (pid_ < 0) {
            ADD_FAILURE() << "no process for the point";
            return std::nullopt;
        }
        pollfd ready{read_, POLLIN, 0};
        int polled = 0;
        do
            polled = ::poll(&ready, 1, seconds * 1000);
        while (polled < 0 && errno == EINTR);
        int status = 0;
        if (polled == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            waited = true;
            if (lastTry) ADD_FAILURE() << "the point's process waited for ever, twice";
            return std::nullopt;
        }
        PointReport report;
        const bool read = ::read(read_, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
        ::waitpid(pid_, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "the point's process crashed: "
                          << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                  : "exit status " + std::to_string(WEXITSTATUS(status)));
            return std::nullopt;
        }
        return report;
    }

private:
    pid_t pid_ = -1;
    int read_ = -1;
};

class OutOfMemory : public ::testing::TestWithParam<CommandKind> {};

TEST_P(OutOfMemory, EndsTheCommandAndLeavesTheWorkbookWhole) {
    const CommandKind& kind = GetParam();
    if (!KindWanted(kind.name)) GTEST_SKIP() << "not among QEL_OOM_KINDS";
    const Callers callers = CallersFailed();
    qelWorkbench::app::SetProgramEnd(&EndWithinTheTest);
    // A run without failure: the allocations the command makes, the workbook
    // it leaves, its messages, and the workbook an Undo of it leaves (which
    // an edit given back matches).
    Ran counted;
    std::optional<SavedParts> done, undone;
    std::vector<std::string> doneTold;
    {
        Session s;
        kind.prepare(s);
        const size_t told = s.boxes->Count();
        counted = RunCommandOf(kind, s, 0, callers);
        ASSERT_FALSE(counted.ended);
        doneTold = NewBoxes(s, told);
        if (kind.measure == Measure::Calculated) Choose(s, "Tools.CalculateNow");
        done = s.Saved("done", kind.measure);
        if (kind.measure == Measure::Book && s.window->CommandAction("Edit.Undo")->isEnabled()) {
            Choose(s, "Edit.Undo");
            undone = s.Saved("undone", kind.measure);
        }
    }
    const long count = counted.count;
    ASSERT_GT(count, 0) << "the command did not run";
    Tally tally;
    std::vector<std::pair<long, Callers>> points;
    for (long n : Points(count, counted.stepStarts))
        points.emplace_back(n, callers);
    for (long n : QtPointsInCi(kind.name))
        points.emplace_back(n, Callers::All);
    // The program ended where Qt could not go on.
    auto ended = [&](long n, Callers failing, size_t copies) {
        ++tally.copiesWritten;
        std::cout << "[ ended    ] " << kind.name << ", allocation " << n << ": recovery copies written\n";
        EXPECT_GT(copies, 0U) << "the program ended without its copies";
        // Only where Qt itself could not go on.
        EXPECT_EQ(failing, Callers::All) << "the program's own failure ended the program";
    };
    for (const auto& [n, failing] : points) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count) +
                     (failing == Callers::All ? " (Qt's counted)" : ""));
        // In a sweep, the point a crash would end the process at.
        if (PointsPerKind() > 0)
            std::cout << "[ at       ] " << kind.name << ", allocation " << n << std::endl;
        std::optional<PointProcess> process;
        if (failing == Callers::All) {
            // A process forked while another thread held a lock (the
            // sanitizer's allocator's) can wait on it for ever: a point whose
            // process waits runs once more, and fails if it waits again.
            constexpr int kTries = 2, kSeconds = 60;
            for (int attempt = 1; attempt <= kTries; ++attempt) {
                process.emplace(tally);
                if (process->InChild()) break;
                bool waited = false;
                if (const std::optional<PointReport> report = process->Wait(kSeconds, attempt == kTries, waited)) {
                    tally = report->tally;
                    if (report->failed && !HasFailure()) ADD_FAILURE() << "a check failed in the point's process";
                    if (report->ended) ended(n, failing, report->copies);
                }
                if (!waited) break;
                if (attempt < kTries) std::cout << "[ waited   ] " << kind.name << ", allocation " << n << ": run again\n";
            }
            if (!process->InChild()) continue;
        }
        auto session = std::make_unique<Session>();
        Session& s = *session;
        kind.prepare(s);
        const SavedParts before = s.Saved("before", kind.measure);
        const std::string fileBefore = FileBytes(s.File("book.xlsx"));
        const long books = s.app.Workbooks().Count();
        const size_t toldBefore = s.boxes->Count();
        const Ran ran = RunCommandOf(kind, s, n, failing);
        if (ran.ended) {
            ended(n, failing, CopiesLeft());
            continue;
        }
        if (!ran.failed || ran.inTheTest) {
            ++(ran.inTheTest ? tally.inTheTest : tally.notReached);
            continue;
        }
        const std::vector<std::string> boxes = NewBoxes(s, toldBefore);
        auto now = [&] { return s.Saved("after", kind.measure); };
        // As it was: as saved before, or as Undo gives back the whole command.
        auto asBefore = [&](const SavedParts& after) {
            std::vector<std::string> differences = PartDifferences(before, after);
            if (!differences.empty() && undone && PartDifferences(*undone, after).empty()) differences.clear();
            return differences;
        };
        // The message about memory, after any the command asks as it runs.
        const auto told = std::find_if(boxes.begin(), boxes.end(),
                                       [](const std::string& box) { return box.starts_with(kOutOfMemory); });
        const std::string message = told == boxes.end() ? std::string() : *told;
        if (told == boxes.end() && boxes == doneTold) {
            // The failure was met and got round, or was in work nobody asked
            // for (a repaint): the command did all it does.
            ++tally.done;
            if (kind.measure == Measure::Calculated) Choose(s, "Tools.CalculateNow");
            EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{});
        } else if (message == kNotCarriedOut) {
            ++tally.notCarriedOut;
            if (kind.measure == Measure::File) {
                EXPECT_EQ(FileBytes(s.File("book.xlsx")), fileBefore) << "the saved file changed";
            } else if (kind.measure == Measure::Calculated) {
                EXPECT_EQ(asBefore(now()), std::vector<std::string>{}) << "results of the calculation stand";
            } else {
                EXPECT_EQ(s.app.Workbooks().Count(), books) << "a workbook was left half open";
                EXPECT_EQ(asBefore(now()), std::vector<std::string>{});
            }
        } else if (message == kUndoTakesIt) {
            ++tally.undoTakesIt;
            ASSERT_TRUE(s.window->CommandAction("Edit.Undo")->isEnabled()) << "the message promised Undo";
            Choose(s, "Edit.Undo");
            EXPECT_EQ(asBefore(now()), std::vector<std::string>{}) << "Undo did not take it back";
        } else if (message == kCalculationStopped) {
            ++tally.calculateFinishes;
            Choose(s, "Tools.CalculateNow");
            EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{})
                << "Calculate Now did not finish it";
        } else if (message == kRedoTakesIt) {
            // An undo that went in whole before the window ran short.
            ++tally.redoTakesIt;
            EXPECT_TRUE(s.window->CommandAction("Edit.Redo")->isEnabled()) << "the message promised Redo";
            EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{});
        } else {
            // A message of the command's own (a file that could not be written
            // or read) ends it with the workbook as before; one of the add-in's
            // handler of the change, which tells its own failure, lets the
            // change stand whole.
            ++tally.otherMessage;
            const std::string first =
                message.empty() ? (boxes.empty() ? "(nothing)" : boxes.back()) : message;
            std::cout << "[ told     ] " << kind.name << ", allocation " << n << ": " << first << "\n";
            if (kind.measure == Measure::File) {
                EXPECT_EQ(FileBytes(s.File("book.xlsx")), fileBefore) << "the saved file changed";
            } else if (kind.measure != Measure::Calculated) {
                const SavedParts after = now();
                if (!asBefore(after).empty()) {
                    EXPECT_EQ(PartDifferences(*done, after), std::vector<std::string>{}) << first;
                }
            }
        }
        EXPECT_LE(std::count_if(boxes.begin(), boxes.end(),
                                [](const std::string& box) { return box.starts_with(kOutOfMemory); }),
                  1)
            << "told more than once: " << ::testing::PrintToString(boxes);
        // The window goes on working.
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (QDialog* find = s.FindDialog()) find->close();
        if (s.Area().Editing()) s.Press(Qt::Key_Escape);
        s.window->activateWindow();
        s.Area().setFocus();
        if (kind.typedAfter) {
            s.TypeInto(kind.typedAfter, "42");
            EXPECT_EQ(s.Active().Range(kind.typedAfter).Value(), qel::Variant(42.0));
        }
    }
    qelWorkbench::app::SetProgramEnd(nullptr);
    std::cout << "[ points   ] " << kind.name << ": " << count << " allocations; " << tally.notCarriedOut
              << " not carried out, " << tally.undoTakesIt << " Undo takes back, " << tally.redoTakesIt
              << " Redo makes again, " << tally.calculateFinishes << " Calculate Now finishes, "
              << tally.otherMessage << " the command's own message, " << tally.done << " done, "
              << tally.copiesWritten << " ended with recovery copies, " << tally.notReached
              << " not reached, " << tally.inTheTest << " failed in the test's own call into Qt\n";
}

// The kinds in three suites, so that each is a test of its own to CTest,
// run beside the others and timed on its own.
std::vector<CommandKind> KindsThird(size_t third) {
    const std::vector<CommandKind>& all = Kinds();
    const size_t from = all.size() * third / 3, to = all.size() * (third + 1) / 3;
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::string KindName(const ::testing::TestParamInfo<CommandKind>& i) {
    return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemory, ::testing::ValuesIn(KindsThird(0)), KindName);
INSTANTIATE_TEST_SUITE_P(MoreCommands, OutOfMemory, ::testing::ValuesIn(KindsThird(1)), KindName);
INSTANTIATE_TEST_SUITE_P(LastCommands, OutOfMemory, ::testing::ValuesIn(KindsThird(2)), KindName);

// Memory running out as the add-in has the window's menus follow the sheet
// after a command (at the first allocation of the menus brought up to date):
// the command is done and nothing is told, though the add-in's trap tells
// any other error of its own.
TEST(MenusFollowing, RunningOutOfMemoryAfterACommandTellsNothing) {
    for (const char* name : {"DeleteKey", "DeleteSheet"}) {
        SCOPED_TRACE(name);
        const auto kind = std::find_if(Kinds().begin(), Kinds().end(),
                                       [&](const CommandKind& k) { return std::string(k.name) == name; });
        ASSERT_NE(kind, Kinds().end());
        // The allocations counted when the add-in first has the menus follow.
        std::optional<long> first;
        auto watch = [&](Session& s) {
            qelWorkbench::Addin& addin = s.window->GetAddin();
            addin.onMenusChanged = [&first, follow = addin.onMenusChanged] {
                if (!first && g_counting) first = g_counting->Counted();
                follow();
            };
        };
        std::optional<SavedParts> done;
        std::vector<std::string> doneTold; // the command's own question
        {
            Session s;
            kind->prepare(s);
            watch(s);
            const size_t told = s.boxes->Count();
            RunCommandOf(*kind, s, 0, Callers::Own);
            doneTold = NewBoxes(s, told);
            done = s.Saved("done", Measure::Book);
        }
        ASSERT_TRUE(first.has_value()) << "the menus did not follow";
        const long at = *first + 1;
        first.reset();
        Session s;
        kind->prepare(s);
        watch(s);
        const size_t told = s.boxes->Count();
        ASSERT_TRUE(RunCommandOf(*kind, s, at, Callers::Own).failed);
        EXPECT_EQ(NewBoxes(s, told), doneTold);
        EXPECT_EQ(PartDifferences(*done, s.Saved("after", Measure::Book)), std::vector<std::string>{});
    }
}

// File > New with memory running out at points spread through it (the menu,
// the workbook made, the undo list cleared and the menus following it): a new
// workbook changes no cells, so it is made and nothing is told, or it is not
// made and the message says it was not carried out.
TEST(NewWorkbook, IsMadeOrTheMessageSaysItWasNot) {
    const auto kind = std::find_if(Kinds().begin(), Kinds().end(),
                                   [](const CommandKind& k) { return std::string(k.name) == "New"; });
    ASSERT_NE(kind, Kinds().end());
    long count = 0;
    {
        Session s;
        count = RunCommandOf(*kind, s, 0, Callers::Own).count;
        ASSERT_EQ(s.app.Workbooks().Count(), 2);
    }
    for (long n : Sample(count, 24)) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        Session s;
        const size_t told = s.boxes->Count();
        ASSERT_TRUE(RunCommandOf(*kind, s, n, Callers::Own).failed);
        const std::vector<std::string> boxes = NewBoxes(s, told);
        if (boxes.empty()) {
            EXPECT_EQ(s.app.Workbooks().Count(), 2) << "nothing told, nothing made";
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{kNotCarriedOut});
            EXPECT_EQ(s.app.Workbooks().Count(), 1) << "told not carried out, yet made";
        }
    }
}

// An error handed over where memory runs out as the library names the
// procedure it failed in (a hand-over runs in the handler's catch block and
// cannot throw): it is told all the same, and the program goes on.
TEST(HandOver, TellsTheErrorWhereNamingItsProcedureFindsNoMemory) {
    Session s;
    const size_t told = s.boxes->Count();
    try {
        qel::Raise(1004, "qeltest", "The list is full.");
    } catch (const qel::Error&) {
        const AllocationCount failing(1);
        qelTavrin3::HandOver("m_Interface.AddToList");
    }
    const std::vector<std::string> boxes = NewBoxes(s, told);
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const std::string& box) { return box.find("The list is full.") != std::string::npos; }))
        << ::testing::PrintToString(boxes);
}

// Where Qt itself cannot go on (an exception out of Qt's own handling of an
// event; here a timer's, standing for an allocation failing inside Qt), the
// program ends, having let the memory kept back go and written a recovery
// copy of the changed workbook, with what was typed in the cell entered: the
// copy the next start offers holds it all.
TEST(LastResort, EndsWithARecoveryCopyHoldingWhatWasTyped) {
    qelWorkbench::app::SetProgramEnd(&EndWithinTheTest);
    Session s;
    s.TypeInto("B7", "kept");
    s.Select("C5");
    s.PressKeys("typed");
    ASSERT_TRUE(s.Area().Editing());
    QTimer::singleShot(0, [] { throw std::bad_alloc(); });
    bool ended = false;
    try {
        QCoreApplication::processEvents();
    } catch (const ProgramEnded&) {
        ended = true;
    }
    qelWorkbench::app::SetProgramEnd(nullptr);
    ASSERT_TRUE(ended) << "the program did not end by its last resort";
    const std::vector<qelWorkbench::app::recovery::Leftover> left =
        qelWorkbench::app::recovery::Leftover::Find(qelWorkbench::app::recovery::DefaultRoot());
    ASSERT_EQ(left.size(), 1U);
    ASSERT_EQ(left[0].Entries().size(), 1U);
    EXPECT_EQ(left[0].Entries()[0].name, "Book1");
    qelxl::Application reader;
    qelxl::Workbook& copy = qel::xlsx::openWorkbook(reader, left[0].CopyPath(left[0].Entries()[0]).string());
    EXPECT_EQ(copy.Worksheets().Item(1).Range("B7").Value(), qel::Variant("kept"));
    EXPECT_EQ(copy.Worksheets().Item(1).Range("C5").Value(), qel::Variant("typed"));
}

// Memory running out inside Qt's own code while Find and Replace is built and
// shown, where an allocation that failed would leave a control half made in
// the dialog (Qt's widgets are built without unwinding): the dialog comes up
// whole, or the command says it was not carried out and comes up whole when
// chosen again; either way it replaces.
TEST(ReplaceDialog, ComesUpWholeWhenMemoryRunsOutInsideQt) {
    long count = 0;
    {
        Session s;
        AllocationCount counting(0, Callers::All);
        s.window->Command([&] { s.window->ShowFind(true); });
        count = counting.Counted();
    }
    ASSERT_GT(count, 0);
    for (long n : Sample(count, std::max(3L, PointsPerKind()))) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        Session s;
        const size_t told = s.boxes->Count();
        {
            // Edit > Replace… as its menu entry runs it, in the trap.
            AllocationCount failing(n, Callers::All);
            s.window->Command([&] { s.window->ShowFind(true); });
        }
        if (!s.FindDialog()) {
            EXPECT_EQ(NewBoxes(s, told), std::vector<std::string>{kNotCarriedOut});
            s.window->ShowFind(true);
        }
        QDialog* dialog = s.FindDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        for (const char* control : {"tab_Mode", "txt_FindWhat", "txt_ReplaceWith", "cbo_Within", "cbo_LookIn",
                                    "chk_MatchCase", "but_Replace", "but_FindNext", "lst_Found", "lbl_Status"})
            EXPECT_NE(dialog->findChild<QWidget*>(control), nullptr) << control;
        ReplaceWith(s, "A3", "A2");
        dialog->findChild<QPushButton*>("but_ReplaceAll")->click();
        EXPECT_EQ(s.Active().Range("B1").Formula(), "=SUM(A1:A2)");
    }
}

} // namespace
} // namespace windowtest
