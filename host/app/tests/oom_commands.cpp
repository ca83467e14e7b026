// The window's commands as a person gives them, for the out-of-memory tests:
// the steps each command takes and a run of one with an allocation failing.
#include "oom_commands.h"

#include "oom_points.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/xlsx/xlsx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace windowtest::oom {

namespace {

bool g_programEnded = false;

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

} // namespace

void Choose(Session& s, const char* id) {
    s.window->RunCommand(id);
}

[[noreturn]] void EndWithinTheTest() {
    g_programEnded = true;
    throw ProgramEnded{};
}

void PrintTo(const CommandKind& k, std::ostream* out) {
    *out << k.name;
}

const AllocationCount* CommandCounting() {
    return g_counting;
}

void ReplaceWith(Session& s, const char* what, const char* with) {
    Choose(s, "Edit.Replace");
    QDialog* dialog = s.FindDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("txt_FindWhat")->setText(what);
    dialog->findChild<QLineEdit*>("txt_ReplaceWith")->setText(with);
}

namespace {

auto Selecting(const char* cells) {
    return [cells](Session& s) { s.Select(cells); };
}

// Lets the events after a step run: the repaint it asked for, the queued
// follow, the timers due.
void Settle(Session& s) {
    QCoreApplication::processEvents();
    s.Area().viewport()->repaint();
    QCoreApplication::processEvents();
}

// Undo (or Undo and then Redo) of the step a method's command made: the
// command is given first, as the test's own work.
CommandKind TakenBack(const char* name, const CommandKind& method, bool redo) {
    CommandKind kind = method;
    kind.name = name;
    kind.prepare = [method, redo](Session& s) {
        method.prepare(s);
        for (const Step& step : method.steps) {
            step.run(s);
            Settle(s);
        }
        ASSERT_TRUE(s.window->CommandAction("Edit.Undo")->isEnabled()) << method.name << " left no step";
        if (redo) Choose(s, "Edit.Undo");
    };
    kind.steps = {Menu(redo ? "Edit.Redo" : "Edit.Undo")};
    return kind;
}

} // namespace

const std::vector<CommandKind>& Kinds() {
    // The methods' commands, whose code traps its own errors.
    const CommandKind qfdInsertRows = {"QFDInsertRows",
                                        [](Session& s) {
                                            s.NewMethodSheet("QFD", "House", 3, 3);
                                            s.Select("D10");
                                        },
                                        {Menu("Tavrin.InsertRow")},
                                        Measure::Book,
                                        "D9"};
    const CommandKind fmeaInsertRows = {"FMEAInsertRows",
                                         [](Session& s) {
                                             Choose(s, "FMEA.NewWorksheet");
                                             s.Select("C12:C13");
                                         },
                                         {Menu("FMEA.InsertRow")}};
    const CommandKind fmeaColourRisk = {"FMEAColourRisk",
                                         [](Session& s) {
                                             Choose(s, "FMEA.NewWorksheet");
                                             Choose(s, "FMEA.InsertRow");
                                         },
                                         {Menu("FMEA.AddRPNColor")}};
    const CommandKind formatCells = {
        "FormatCells",
        [](Session& s) {
            s.NewMethodSheet("QFD", "House", 3, 2);
            s.Select("D9");
        },
        {Answered(Menu("Tavrin.FormatCell"), "frm_Formatting", {"cb_Underline", "but_Apply", "but_CancelFont"})},
        Measure::Book,
        nullptr};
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
        qfdInsertRows,
        fmeaInsertRows,
        fmeaColourRisk,
        TakenBack("UndoQFDInsertRows", qfdInsertRows, false),
        TakenBack("RedoQFDInsertRows", qfdInsertRows, true),
        TakenBack("UndoFMEAInsertRows", fmeaInsertRows, false),
        TakenBack("RedoFMEAInsertRows", fmeaInsertRows, true),
        TakenBack("UndoFMEAColourRisk", fmeaColourRisk, false),
        TakenBack("RedoFMEAColourRisk", fmeaColourRisk, true),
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
        formatCells,
        TakenBack("UndoFormatCells", formatCells, false),
        TakenBack("RedoFormatCells", formatCells, true),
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

std::vector<std::string> NewBoxes(Session& s, size_t from) {
    std::vector<std::string> out;
    const std::vector<std::string> all = s.Boxes();
    for (size_t i = from; i < all.size(); ++i)
        out.push_back(all[i].substr(all[i].find(": ") + 2));
    return out;
}

} // namespace windowtest::oom
