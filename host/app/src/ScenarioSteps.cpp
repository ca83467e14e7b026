// The steps of a scenario: name, arguments, help line and action, one row each.
#include "ScenarioSteps.h"

#include "Recovery.h"

#include "qelWorkbench/Fakes.h"
#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/gui/keyboard.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/numfmt.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"
#include "qel/variant.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include <sys/wait.h>
#include <unistd.h>

#include "QtStrings.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace qelWorkbench::app::scenario {

namespace {

// A cell's value as a failed check names it, its kind first.
std::string Described(const qel::Variant& v) {
    // The kinds are tested one by one before falling through to text, so that a cell holding the
    // string 7 reads "the text '7'" in a failure and one holding the figure reads "the number 7".
    // With the kind left out, a mismatch of kind alone would print the same value on both sides.
    if (v.IsEmpty()) return "nothing";
    if (v.IsError()) return "the error " + qel::CellErrorText(v.AsError());
    if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
    if (v.IsDouble()) return "the number " + qel::NumberToString(v.AsDouble());
    return "the text '" + qel::CStr(v) + "'";
}

// A figure of a reference table: a text file of "name,value,tolerance" lines
// under a header line, "#" lines being comments, computed once by a script
// beside it.
struct ReferenceFigure {
    // The tolerance is absolute: expect-reference compares the distance between cell and value
    // with it directly, so 0 demands an equal number.
    double value = 0, tolerance = 0;
};

// Reads the table afresh on each call and stops at the first row whose name matches exactly,
// spaces included. Rows after that one are not looked at, so a malformed line is reported only if
// it stands before the figure asked for.
ReferenceFigure ReadReference(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file);
    if (!in) Fail("cannot read the reference table " + file.string());
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        // The first line that is neither blank nor a comment is taken as the header and skipped,
        // whatever it holds. A table without a header would lose its first figure here.
        if (std::exchange(header, false)) continue;
        // With no comma at all, first is npos and first + 1 wraps round to 0, so the second search
        // simply starts at the beginning and finds nothing either. The test below therefore covers
        // lines with no comma and lines with only one.
        const std::size_t first = line.find(','), second = line.find(',', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            Fail("a line of " + file.string() + " is no figure: " + line);
        if (line.substr(0, first) != name) continue;
        // For "npv,12.5,0.01" the commas stand at 3 and 8: the value is the 4 characters from 4,
        // "12.5", and the tolerance is all that follows from 9, "0.01".
        const std::optional<double> value = qel::ParseNumber(line.substr(first + 1, second - first - 1));
        const std::optional<double> tolerance = qel::ParseNumber(line.substr(second + 1));
        if (!value || !tolerance) Fail("the figure " + name + " of " + file.string() + " is no number");
        return {*value, *tolerance};
    }
    // Reached only when the whole file was read without a match. Fail leaves by throwing, which is
    // why no return follows it here or after the other checks.
    Fail("the reference table " + file.string() + " has no figure " + name);
}

// A mouse event on the sheet area: `button` the one that acts, `held` those
// down after it.
void Mouse(RunState& s, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    // `at` is in the viewport's own coordinates and is mapped to the screen for the event's global
    // position. sendEvent delivers at once and does not take ownership, so the event may live on
    // the stack and its handlers have run by the time this returns.
    QMouseEvent e(type, at, s.Area().viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(s.Area().viewport(), &e);
}

// A click of `button` at `at` on the sheet area, pressed and let go.
void Press(RunState& s, QPoint at, Qt::MouseButton button) {
    // Qt counts the acting button among those held during a press but no longer during its
    // release, hence `button` in the first call and NoButton in the second.
    Mouse(s, QEvent::MouseButtonPress, at, button, button);
    Mouse(s, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// The centre of a cell of the sheet shown, which must be in view.
QPoint InView(RunState& s, const std::string& ref) {
    // Nothing is scrolled here. A cell out of view fails the step, because an event sent to a
    // point outside the viewport would not be a click a person could make.
    const qelxl::Range cell = s.Cell(ref);
    const QPoint at = s.Area().CellCenter(cell.Row(), cell.Column());
    if (!s.Area().viewport()->rect().contains(at)) Fail(ref + " is not in view");
    return at;
}

// A right-click on the sheet area that must open a menu offering `entry`
// ("-": that must open none).
void RightClickChoosing(RunState& s, QPoint at, const std::string& entry, const std::string& what) {
    // The entry is queued before the click because the menu may run its own loop inside the press;
    // RunState::Watch, on its timer, then takes the entry off the queue and triggers it. With "-"
    // nothing is queued, so a menu that does open is closed by Watch and recorded as a failure.
    if (entry != "-") s.popupChoices.push_back(entry);
    Press(s, at, Qt::RightButton);
    // Settle comes before the queue is examined so that a failure Watch recorded, such as a menu
    // without the wanted entry, is thrown with its own message. An entry still queued after that
    // means that no menu came to take it.
    s.Settle();
    if (!s.popupChoices.empty()) {
        s.popupChoices.clear();
        Fail("right-clicking " + what + " offered no menu");
    }
}

// Turns an unknown id into a failed step, so callers can use the action without testing it for
// null.
QAction* CommandEntryAction(RunState& s, const std::string& id) {
    QAction* action = s.window->CommandAction(id);
    if (!action) Fail("no catalogue entry " + id);
    return action;
}

// Find and Replace as the person fills it in: the dialog opened by its
// command, TEXT (and the replacement) written, the options named in `words`
// ticked (formulas, values, case, whole, workbook), the others left at rest.
QDialog* AskFind(RunState& s, bool replace, const std::string& text, const std::string* with,
                 std::span<const std::string> words) {
    // The command must come back with the dialog still showing, since the fields are filled in
    // afterwards from here. `with` is null for a Find, which leaves the replacement field alone,
    // while an empty replacement is written and so clears that field.
    if (!s.window->RunCommand(replace ? "Edit.Replace" : "Edit.Find")) Fail("Find and Replace was refused");
    auto* d = s.window->findChild<QDialog*>("frm_Find");
    if (!d || !d->isVisible()) Fail("no Find and Replace dialog");
    d->findChild<QLineEdit*>("txt_FindWhat")->setText(Q(text));
    if (with) d->findChild<QLineEdit*>("txt_ReplaceWith")->setText(Q(*with));
    auto* lookIn = d->findChild<QComboBox*>("cbo_LookIn");
    auto* within = d->findChild<QComboBox*>("cbo_Within");
    auto* matchCase = d->findChild<QCheckBox*>("chk_MatchCase");
    auto* whole = d->findChild<QCheckBox*>("chk_MatchEntire");
    // The dialog can stay up from one step to the next, and with it the options an earlier step
    // ticked. All four are put back before `words` is read, so that a step depends only on its own
    // options.
    lookIn->setCurrentIndex(0);
    within->setCurrentIndex(0);
    matchCase->setChecked(false);
    whole->setChecked(false);
    for (const std::string& w : words) {
        // "formulas" and "values" set the same list, so if both are given the later one wins. An
        // unknown word fails only after the command has run and the words before it have been
        // applied.
        if (w == "formulas" || w == "values")
            lookIn->setCurrentIndex(w == "values" ? 1 : 0);
        else if (w == "case")
            matchCase->setChecked(true);
        else if (w == "whole")
            whole->setChecked(true);
        else if (w == "workbook")
            within->setCurrentIndex(1);
        else
            Fail("no Find option '" + w + "'");
    }
    return d;
}

// A button that is hidden counts as missing, because a person could not click it. Qt's click()
// does nothing on a disabled button, and that is not reported here.
void ClickButton(QDialog* d, const char* name) {
    auto* b = d->findChild<QPushButton*>(name);
    if (!b || !b->isVisible()) Fail(std::string("no button ") + name);
    b->click();
}

// Each row gives the step's name, its least and greatest number of arguments, its help line and
// its action. The actions index their arguments without testing the count, so those two numbers
// must cover what the action reads. A step passes by returning and fails by throwing. The two rows
// that carry a step of their own end in one more number, the word at which that inner step begins
// with the outer name as word 0: 1 for long-command and 4 for during, whose action copies from
// argument 3 on.
const Step kSteps[] = {
    {"new", 0, 0, "File > New", [](RunState& s, const Args&) { s.window->NewWorkbook(); }},
    {"open", 1, 1, "File > Open, the file dialog answered with PATH",
     [](RunState& s, const Args& a) {
         // The answer is queued before the command runs, because the file dialog asks for it while
         // Open is still at work. The same order holds for the other steps that answer a dialog or
         // box and then start the command. A relative path is taken from the run's work directory.
         s.files.Choose({Q(s.Path(a[0]))});
         if (!s.window->Open()) Fail("nothing was opened from " + a[0]);
     }},
    {"save", 0, 0, "File > Save",
     [](RunState& s, const Args&) {
         if (!s.window->Save()) Fail("the workbook was not saved");
     }},
    {"save-as", 1, 1, "File > Save As, answered with PATH",
     [](RunState& s, const Args& a) {
         s.files.Choose({Q(s.Path(a[0]))});
         if (!s.window->SaveAs()) Fail("the workbook was not saved as " + a[0]);
     }},
    {"export-pdf", 1, 1, "File > Export as PDF, answered with PATH",
     [](RunState& s, const Args& a) {
         const std::string path = s.Path(a[0]);
         // A file left by an earlier run would satisfy the exists test below even if nothing were
         // exported now, so it is removed first. Removing a file that is not there is no error.
         std::filesystem::remove(path);
         s.files.Choose({Q(path)});
         if (!s.window->RunCommand("File.ExportPdf") || !std::filesystem::exists(path))
             Fail("nothing was exported to " + a[0]);
     }},
    {"other-program-saves", 3, 3,
     "another process opens PATH, sets CELL of its first sheet to TEXT and saves it, as another program would",
     [](RunState& s, const Args& a) {
         const std::string path = s.Path(a[0]);
         // A fork copies whatever is still buffered, so the buffer is emptied first and the child
         // holds no text that could come out a second time.
         std::cout << std::flush;
         // The child works on its own copy of this process's memory, so opening and changing the
         // book there leaves the books open here untouched. The change reaches this program only
         // through the file on disk, which is the point of the step.
         const pid_t child = ::fork();
         if (child < 0) Fail("no other process");
         // The child must never return into the scenario, or two processes would go on running the
         // steps. It leaves by _exit, which skips exit handlers and static destructors: run in the
         // child, those would act on copies of resources the parent is still using.
         if (child == 0) {
             // The code stays 1 until the copy has been saved, so an exception from any of the
             // calls between leaves the failing value in place.
             int code = 1;
             try {
                 qelxl::Application other;
                 other.SetDisplayAlerts(false);
                 qelxl::Workbook& b = qel::xlsx::openWorkbook(other, path);
                 b.Worksheets().Item(1).Range(a[1]).SetValue(a[2]);
                 qel::xlsx::saveWorkbookCopy(b, path);
                 code = 0;
             } catch (...) {
                 // The exit code carries the failure: the step below reports it.
             }
             ::_exit(code);
         }
         int status = 0;
         // Waiting here blocks the program, so the file is complete before the next step looks at
         // it. WIFEXITED is asked first because the exit status has a meaning only if the child
         // ended by itself and not by a signal.
         if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
             Fail("the other process could not save " + a[0]);
     }},
    {"close", 0, 0, "File > Close", [](RunState& s, const Args&) { s.window->RunCommand("File.Close"); }},
    {"file", 1, 1, "answer the next file dialog with PATH",
     [](RunState& s, const Args& a) { s.files.Choose({Q(s.Path(a[0]))}); }},
    {"file-cancel", 0, 0, "cancel the next file dialog", [](RunState& s, const Args&) { s.files.Cancel(); }},
    {"answer", 1, 1, "answer the next message box: OK, Cancel, Yes, No, Retry, Abort, Ignore",
     [](RunState& s, const Args& a) { s.boxes.Answer(AnswerCode(a[0])); }},
    {"input", 1, 1, "answer the next input box with TEXT",
     [](RunState& s, const Args& a) { s.boxes.Input(a[0]); }},
    {"input-cancel", 0, 0, "cancel the next input box",
     [](RunState& s, const Args&) { s.boxes.CancelInput(); }},
    {"menu", 2, 2,
     "choose MENU > CAPTION as a person does, the menu bar's title and the entry clicked (a submenu's entry as "
     "\"Sheet > Hide\")",
     [](RunState& s, const Args& a) { s.ChooseFromMenuBar(a[0], a[1]); }},
    {"menu-refused", 2, 2, "choose MENU > CAPTION as the menu step does and expect the command refused",
     [](RunState& s, const Args& a) { s.ChooseFromMenuBar(a[0], a[1], true); }},
    {"long-command", 1, kMany,
     "run a command that yields to the event loop; the step after the word runs while it does",
     [](RunState& s, const Args& a) {
         MainWindow& w = *s.window;
         // The command is added to the catalogue once and found again by later uses. Its body must
         // therefore not hold on to the words of one particular step; it fetches them from
         // pendingLong each time it runs.
         const CommandEntry* existing = w.GetAddin().GetCatalogue().Find("Scenario.LongCommand");
         if (!existing) {
             CommandEntry e;
             e.id = e.member = "Scenario.LongCommand";
             e.caption = "Long Command";
             // The command takes its step out of pendingLong, leaves that empty, posts the step as
             // a zero timer and then keeps the event loop turning. The timer fires inside that
             // loop, so the step runs while the command is still unfinished, which is the
             // situation this step is meant to create.
             e.call = [&s](CommandContext&) {
                 // Yields as the optimiser does; meanwhile the scenario's step runs.
                 std::vector<std::string> step = std::exchange(s.pendingLong, {});
                 // The posted function uses `step` and `done` by reference. They stay alive for it
                 // because the loop below does not end until `done` is set, and that is the
                 // function's last act.
                 bool done = false;
                 QTimer::singleShot(0, [&] {
                     try {
                         RunStep(s, step);
                     } catch (const Failure& f) {
                         // An exception must not pass through Qt's event loop, so the failure is
                         // stored and thrown by the next Settle. `done` is still set after it,
                         // since otherwise the command would never end.
                         s.asyncFailure = f;
                     }
                     done = true;
                 });
                 while (!done)
                     QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
             };
             w.GetAddin().GetCatalogue().Add(std::move(e));
         }
         // Set before the command is started, because the command empties it as its first act.
         s.pendingLong = a;
         if (!w.RunCommand("Scenario.LongCommand")) Fail("the long command did not run");
     },
     1},
    {"during", 4, kMany,
     "while the commands that follow run: once the label LABEL of tool window WINDOW reads TEXT (or begins "
     "with it, for a TEXT ending in *), run STEP",
     [](RunState& s, const Args& a) {
         // The first three arguments are the window, the label and the text to wait for; the rest
         // is copied as the inner step, to be run later. The zero-interval timer makes WatchDuring
         // look again on each turn of the event loop until no entry is waiting. An entry runs
         // once, and the scenario fails at its end if the label never read the text.
         s.during.push_back({a[0], a[1], a[2], std::vector<std::string>(a.begin() + 3, a.end())});
         s.duringTimer.start();
     },
     4},
    {"tab", 1, 1, "click the tab of sheet NAME",
     [](RunState& s, const Args& a) {
         MainWindow& w = *s.window;
         for (int i = 0; i < w.Tabs()->count(); ++i)
             if (w.Tabs()->tabText(i) == qel::gui::PlainCaption(Q(a[0]))) {
                 // The first tab with a matching caption is taken. The comparison uses the form
                 // PlainCaption gives the name, not the name as written in the scenario.
                 w.ActivateTab(i);
                 return;
             }
         Fail("no tab '" + a[0] + "'");
     }},
    {"rename-sheet", 1, 1, "rename the active sheet to NAME through its tab",
     [](RunState& s, const Args& a) {
         // RenameSheet asks for the name in an input box, so the answer has to be waiting before
         // the call.
         s.boxes.Input(a[0]);
         s.window->RenameSheet();
     }},
    {"select", 1, 1, "select the cells of an address",
     [](RunState& s, const Args& a) {
         // Called only for its check: an address or sheet that does not exist fails here with a
         // message of its own, and the range returned is not used.
         s.Cell(a[0]);
         // Only the part after the last "!" is passed on. "Data!B2:C4" has it at 4, so the text
         // from 5, "B2:C4", is selected; without one the text is taken from 0, that is whole.
         s.Area().SelectAddress(a[0].substr(a[0].rfind('!') == std::string::npos ? 0 : a[0].rfind('!') + 1));
     }},
    {"type", 2, 2, "select CELL, type TEXT with the keys (Shift for capitals and symbols) and press Enter",
     [](RunState& s, const Args& a) {
         // Keys go to whatever widget has the focus, so the sheet area is given it first and the
         // events that follow are run. Only then is the cell selected and typed into; the closing
         // Enter ends the entry as it would for a person.
         s.Focus(s.Area());
         s.Area().SelectAddress(a[0]);
         s.Keys(a[1]);
         s.PressKey("Enter");
     }},
    {"keys", 1, 1, "type TEXT with the keys into whatever has the keyboard focus",
     [](RunState& s, const Args& a) { s.Keys(a[0]); }},
    {"key", 1, 1,
     "press a key or a combination as QKeySequence writes it (Alt+Return, Ctrl+PgDown, Shift+Space; Enter is "
     "Return): it reaches the window with the keyboard as a person's key does, its shortcuts (Ctrl+C, Ctrl+W, F5) "
     "first, then the widget with the focus; a menu it opens (Alt+I, Shift+F10) takes the keys that follow",
     [](RunState& s, const Args& a) { s.PressKey(a[0]); }},
    {"find", 1, kMany,
     "Edit > Find: TEXT with options (formulas, values, case, whole, workbook), Find Next clicked",
     [](RunState& s, const Args& a) {
         // The arguments after TEXT are the options. With TEXT alone, subspan(1) is empty and the
         // search runs with all options at rest.
         ClickButton(AskFind(s, false, a[0], nullptr, std::span(a).subspan(1)), "but_FindNext");
     }},
    {"find-all", 1, kMany, "Edit > Find: TEXT with options, Find All clicked",
     [](RunState& s, const Args& a) {
         ClickButton(AskFind(s, false, a[0], nullptr, std::span(a).subspan(1)), "but_FindAll");
     }},
    {"replace", 2, kMany, "Edit > Replace: TEXT by WITH with options, Replace clicked",
     [](RunState& s, const Args& a) {
         // The replacement is passed by address, which is how AskFind tells a Replace from a Find.
         // The options begin one place later than they do for find, at argument 2.
         ClickButton(AskFind(s, true, a[0], &a[1], std::span(a).subspan(2)), "but_Replace");
     }},
    {"replace-all", 2, kMany, "Edit > Replace: TEXT by WITH with options, Replace All clicked",
     [](RunState& s, const Args& a) {
         ClickButton(AskFind(s, true, a[0], &a[1], std::span(a).subspan(2)), "but_ReplaceAll");
     }},
    {"find-close", 0, 0, "close the Find and Replace dialog",
     [](RunState& s, const Args&) {
         // With no dialog ever made there is nothing to close and the step passes. A dialog that
         // exists but is hidden still fails, because its button is then not visible to
         // ClickButton.
         if (auto* d = s.window->findChild<QDialog*>("frm_Find")) ClickButton(d, "but_Close");
     }},
    {"goto", 1, 1, "Edit > Go To (F5), answered with REFERENCE",
     [](RunState& s, const Args& a) {
         s.boxes.Input(a[0]);
         if (!s.window->RunCommand("Edit.GoTo")) Fail("Go To was refused");
     }},
    {"name-box", 1, 1, "click the Name Box, type TEXT over what it shows and press Enter",
     [](RunState& s, const Args& a) {
         // Clicked, the box offers its whole text to be typed over.
         s.Focus(*s.window->NameBox());
         s.Keys(a[0]);
         s.PressKey("Enter");
     }},
    {"expect-active", 1, 1, "CELL is the active cell, shown in the sheet area",
     [](RunState& s, const Args& a) {
         const qelxl::Range cell = s.window->App().ActiveCell();
         if (cell.Address(false, false) != a[0])
             Fail("the active cell is " + cell.Address(false, false) + ", not " + a[0]);
         // Being active is not enough: the layout must also have a span for both the row and the
         // column, which it lacks for a cell scrolled away.
         const SheetLayout layout = s.Area().Layout();
         if (!layout.RowSpan(cell.Row()) || !layout.ColumnSpan(cell.Column())) Fail(a[0] + " is scrolled out of view");
     }},
    {"expect-selection", 1, 1, "the selected cells are ADDRESS",
     [](RunState& s, const Args& a) {
         // The comparison is of text, so ADDRESS must be spelled exactly as Address writes the
         // selection. The same block named by its other corners would not match.
         const std::string sel = s.window->App().Selection().Address(false, false);
         if (sel != a[0]) Fail("the selection is " + sel + ", not " + a[0]);
     }},
    {"undo", 0, 0, "Edit > Undo (Ctrl+Z): the last edit taken back",
     [](RunState& s, const Args&) {
         if (!s.window->RunCommand("Edit.Undo")) Fail("there was nothing to undo");
     }},
    {"redo", 0, 0, "Edit > Redo (Ctrl+Y): the last edit undone made again",
     [](RunState& s, const Args&) {
         if (!s.window->RunCommand("Edit.Redo")) Fail("there was nothing to redo");
     }},
    {"formula-bar", 2, 2, "select CELL, write TEXT into the formula bar and press Enter",
     [](RunState& s, const Args& a) {
         MainWindow& w = *s.window;
         // The bar is filled and its signal emitted directly, without any key events. In Qt,
         // setText raises textChanged but not textEdited, so code that listens for typing alone
         // does not run here; the type and keys steps are the ones that go through the keyboard.
         s.Area().SelectAddress(a[0]);
         w.FormulaBar()->setText(Q(a[1]));
         emit w.FormulaBar()->returnPressed();
     }},
    {"pick", 2, 2, "open CELL's list and choose ENTRY",
     [](RunState& s, const Args& a) {
         // The drop-down button is asked for after the cell is selected, since the area reports
         // the button of the current selection. An empty rectangle is its way of saying that there
         // is none.
         s.Area().SelectAddress(a[0]);
         QRect button = s.Area().DropDownButton();
         if (button.isEmpty()) Fail(a[0] + " has no list");
         // Queued before the press because the list opens as a menu during it, and Watch needs the
         // choice at hand at that moment.
         s.popupChoices.push_back(a[1]);
         QMouseEvent press(QEvent::MouseButtonPress, button.center(),
                           s.Area().viewport()->mapToGlobal(button.center()), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
         QApplication::sendEvent(s.Area().viewport(), &press);
     }},
    {"click", 1, 1, "click SHAPE",
     [](RunState& s, const Args& a) {
         std::optional<QPoint> at = s.Area().ShapeCenter(a[0]);
         if (!at) Fail("shape '" + a[0] + "' cannot be clicked (missing, hidden or covered)");
         Press(s, *at, Qt::LeftButton);
     }},
    {"double-click", 1, 1, "double-click SHAPE (a text box opens its text for typing)",
     [](RunState& s, const Args& a) {
         std::optional<QPoint> at = s.Area().ShapeCenter(a[0]);
         if (!at) Fail("shape '" + a[0] + "' cannot be clicked (missing, hidden or covered)");
         // Qt reports a double click as press, release, double-click, release. This call supplies
         // the first pair and the two events below the second; handlers that act on the first
         // press see it just as they would from a mouse.
         Press(s, *at, Qt::LeftButton);
         const QPoint global = s.Area().viewport()->mapToGlobal(*at);
         QMouseEvent twice(QEvent::MouseButtonDblClick, *at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(s.Area().viewport(), &twice);
         QMouseEvent release(QEvent::MouseButtonRelease, *at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
         QApplication::sendEvent(s.Area().viewport(), &release);
     }},
    {"right-click", 2, 2, "right-click SHAPE and choose ENTRY from its list (- for none offered)",
     [](RunState& s, const Args& a) {
         std::optional<QPoint> at = s.Area().ShapeCenter(a[0]);
         if (!at) Fail("shape '" + a[0] + "' cannot be clicked (missing, hidden or covered)");
         // The same agreement as in RightClickChoosing: a queued entry must be taken by the menu
         // that opens, and with "-" nothing is queued, so that any menu opening counts as a
         // failure once Settle runs.
         if (a[1] != "-") s.popupChoices.push_back(a[1]);
         Press(s, *at, Qt::RightButton);
         s.Settle();
         if (!s.popupChoices.empty()) {
             s.popupChoices.clear();
             Fail("right-clicking '" + a[0] + "' offered no list");
         }
     }},
    {"click-cell", 1, 1, "click CELL of the sheet shown (while a formula is typed the click points at it)",
     [](RunState& s, const Args& a) { Press(s, InView(s, a[0]), Qt::LeftButton); }},
    {"drag-cells", 2, 2, "press the left button on CELL, move to CELL2 and let go",
     [](RunState& s, const Args& a) {
         // Both points are worked out before the button goes down, so a target that is not in view
         // fails the step without leaving a drag half done.
         const QPoint from = InView(s, a[0]), to = InView(s, a[1]);
         Mouse(s, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
         // A move has no acting button, only the one held, which is how Qt tells a drag from a
         // mere hover. The pointer jumps to the target in one event, with no points in between.
         Mouse(s, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
         Mouse(s, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
     }},
    {"right-click-cell", 2, 2, "right-click CELL and choose ENTRY from its menu (- for none offered)",
     [](RunState& s, const Args& a) {
         qelxl::Range cell = s.Cell(a[0]);
         // This step scrolls to its cell first, where click-cell and drag-cells demand that the
         // cell be in view already. The centre is asked for after the scroll, because scrolling
         // moves it.
         s.Area().ScrollTo(cell.Row(), cell.Column());
         RightClickChoosing(s, s.Area().CellCenter(cell.Row(), cell.Column()), a[1], a[0]);
     }},
    {"right-click-row", 2, 2, "right-click the heading of row NUMBER and choose ENTRY from its menu",
     [](RunState& s, const Args& a) {
         // The number is made into a cell of column A, "12" into "A12", so that Cell checks it and
         // a bad one fails like any other wrong reference. The column step below does the same
         // with row 1: "C" becomes "C1", column 3.
         const long row = s.Cell("A" + a[0]).Row();
         RightClickChoosing(s, s.Area().RowHeadingCenter(row), a[1], "row " + a[0]);
     }},
    {"right-click-column", 2, 2, "right-click the heading of column LETTERS and choose ENTRY from its menu",
     [](RunState& s, const Args& a) {
         const long column = s.Cell(a[0] + "1").Column();
         RightClickChoosing(s, s.Area().ColumnHeadingCenter(column), a[1], "column " + a[0]);
     }},
    {"menu-picture", 1, 1, "a picture of the next pop-up menu over the window, as it opens, into FILE",
     [](RunState& s, const Args& a) { s.menuPicture = a[0]; }},
    {"hover", 1, 1, "rest the mouse on CELL",
     [](RunState& s, const Args& a) {
         qelxl::Range cell = s.Cell(a[0]);
         s.Area().HoverAt(s.Area().CellCenter(cell.Row(), cell.Column()));
         // HoverAt reports nothing itself; the area keeps a hovered cell only if there was a
         // comment to show, and that is what is tested.
         if (!s.Area().HoveredCell()) Fail(a[0] + " shows no comment");
     }},
    {"dialog", 2, kMany,
     "the next dialog NAME: actions \"set CHILD VALUE\", \"click CHILD\", \"expect CHILD VALUE\", "
     "\"tick TREE KEY\" (set clicks a box or option and chooses a list's entry as a person does; \\n: a line "
     "break in a text box; a date as YYYY-MM-DD; a list view's item or a tab by its text; button N of a "
     "toolbar clicked as TOOLBAR(N))",
     [](RunState& s, const Args& a) {
         // Nothing is done to a dialog yet: the entry waits in a queue, so this step must stand
         // before the one that opens the dialog. Watch compares the front entry's name with the
         // object name of the dialog that opens, so several entries must be queued in the order
         // their dialogs appear.
         RunState::QueuedDialog d{a[0], {}};
         // Argument 0 is the dialog's name. Each later one is a whole action in a single word of
         // the scenario, split here into the parts Act expects.
         for (size_t i = 1; i < a.size(); ++i)
             d.actions.push_back(SplitAction(a[i]));
         s.dialogs.push_back(std::move(d));
     }},
    {"window", 2, 4,
     "in the open tool window NAME: set CHILD VALUE (\\n for a line break in a text box), click CHILD, "
     "close",
     [](RunState& s, const Args& a) {
         // This step acts at once on a window that is already open, whereas the dialog step only
         // queues. Its action also comes as separate words, so it needs no splitting and there is
         // just one to a step.
         QWidget* tool = s.ToolWindow(a[0]);
         if (!tool || !tool->isVisible()) Fail("window '" + a[0] + "' is not open");
         Act(*tool, std::vector<std::string>(a.begin() + 1, a.end()));
         // The user comes back to the main window.
         QCoreApplication::processEvents();
         // Events are run first, so that what the action set off has happened by the time the main
         // window brings itself up to date.
         s.window->Sync();
     }},
    {"zoom", 1, 1, "View > Zoom PERCENT",
     [](RunState& s, const Args& a) {
         s.window->App().ActiveWindow().SetZoom(std::stod(a[0]));
         // The zoom is set on the workbook's window and not through the sheet area, so the area
         // has to be told to follow. The freeze step ends the same way for the same reason.
         s.Area().Refresh();
     }},
    {"freeze", 1, 1, "freeze panes at CELL (or off)",
     [](RunState& s, const Args& a) {
         qelxl::Window& win = s.window->App().ActiveWindow();
         if (a[0] == "off") {
             // Both splits are set to 0 as well as the freeze being lifted; otherwise the old
             // split positions would remain in the window.
             win.SetFreezePanes(false);
             win.SetSplitRow(0);
             win.SetSplitColumn(0);
         } else {
             qelxl::Range cell = s.Cell(a[0]);
             // The cell is the first that still scrolls, so the split counts the rows above and
             // the columns to its left. At C4 that is 3 rows and 2 columns, keeping 1 to 3 and A
             // to B in place. The splits are set before the freeze, which takes effect at them.
             win.SetSplitRow(cell.Row() - 1);
             win.SetSplitColumn(cell.Column() - 1);
             win.SetFreezePanes(true);
         }
         s.Area().Refresh();
     }},
    {"reset-calls", 0, 0, "forget the stand-ins' calls so far",
     [](RunState&, const Args&) { fakes::Calls().Clear(); }},
    {"expect-value", 2, 2,
     "CELL holds VALUE: a number written in its General text, else a text ('7 the text 7, \\n a line "
     "break, \"\" an empty cell), an error or a logical value by its name",
     [](RunState& s, const Args& a) {
         qel::Variant v = s.Cell(a[0]).Value();
         // A number only where the word is the number as the cell shows it
         // (007 is a text); a leading apostrophe makes any word a text.
         std::optional<double> want = a[1].starts_with('\'') ? std::nullopt : qel::ParseNumber(a[1]);
         // The word counts as a number only if writing that number out gives the same word again.
         // "1.5" passes, while "1.50" parses to the same figure but comes back as "1.5", so it is
         // compared as a text.
         if (want && qelxl::GeneralText(*want) != a[1]) want.reset();
         if (want) {
             // The allowance is one part in 10^9, but never less than 1e-9. For 5000000 it is
             // 0.005, and for 0.001 it stays 1e-9, so expected values near or at zero still have
             // some room.
             if (!v.IsDouble() || std::fabs(v.AsDouble() - *want) > 1e-9 * std::max(1.0, std::fabs(*want)))
                 Fail(a[0] + " holds " + Described(v) + ", expected the number " + a[1]);
             return;
         }
         // The apostrophe is taken off before the escapes are read, so it never becomes part of
         // the text compared.
         const std::string text = Unescaped(a[1].starts_with('\'') ? a[1].substr(1) : a[1]);
         // Errors and logical values are compared by their names, so TRUE matches both the logical
         // value and a cell with that text. A number never matches on this path, even if it looks
         // the same, and an empty cell matches only the empty text.
         const bool matches = v.IsError()  ? qel::CellErrorText(v.AsError()) == text
                              : v.IsBool() ? text == (v.AsBool() ? "TRUE" : "FALSE")
                                           : (v.IsString() || (v.IsEmpty() && text.empty())) && qel::CStr(v) == text;
         if (!matches) Fail(a[0] + " holds " + Described(v) + ", expected the text '" + text + "'");
     }},
    {"expect-near", 3, 3, "CELL holds a number within TOLERANCE of VALUE",
     [](RunState& s, const Args& a) {
         qel::Variant v = s.Cell(a[0]).Value();
         std::optional<double> want = qel::ParseNumber(a[1]), tolerance = qel::ParseNumber(a[2]);
         if (!want || !tolerance) Fail("expect-near takes a number and a tolerance");
         // The tolerance is absolute and its bounds are included: 10 within 0.5 accepts 9.5 and
         // 10.5. A cell that holds no number fails, however wide the tolerance.
         if (!v.IsDouble() || std::fabs(v.AsDouble() - *want) > *tolerance)
             Fail(a[0] + " holds " + qel::CStr(v) + ", expected " + a[1] + " within " + a[2]);
     }},
    {"expect-reference", 3, 3,
     "CELL holds the figure NAME of the reference table FILE (beside the scenario) within the table's "
     "tolerance",
     [](RunState& s, const Args& a) {
         // The table is looked for in the directory of the scenario file, not in the work
         // directory that Path uses for the files the steps open and write.
         const ReferenceFigure want = ReadReference(s.sourceDir / a[1], a[2]);
         qel::Variant v = s.Cell(a[0]).Value();
         if (!v.IsDouble() || std::fabs(v.AsDouble() - want.value) > want.tolerance)
             Fail(a[0] + " holds " + qel::CStr(v) + ", the table " + a[1] + " gives " + a[2] + " = " +
                  qel::NumberToString(want.value) + " within " + qel::NumberToString(want.tolerance));
     }},
    {"remember", 2, 2, "keep the value of CELL under NAME",
     [](RunState& s, const Args& a) { s.remembered[a[0]] = s.Cell(a[1]).Value(); }},
    {"expect-remembered", 2, 2, "CELL holds exactly the value kept under NAME",
     [](RunState& s, const Args& a) {
         auto it = s.remembered.find(a[0]);
         if (it == s.remembered.end()) Fail("nothing remembered as " + a[0]);
         qel::Variant v = s.Cell(a[1]).Value();
         // There is no tolerance here, unlike in expect-value: the step is for showing that a
         // value came back unchanged. A later remember under the same name replaces the value
         // kept.
         if (!(v == it->second)) Fail(a[1] + " holds " + qel::CStr(v) + ", not " + qel::CStr(it->second));
     }},
    {"expect-text", 2, 2, "CELL shows TEXT",
     [](RunState& s, const Args& a) {
         std::string have = s.Cell(a[0]).Text();
         if (have != a[1]) Fail(a[0] + " shows '" + have + "', expected '" + a[1] + "'");
     }},
    {"expect-formula", 2, 2, "CELL's formula is TEXT",
     [](RunState& s, const Args& a) {
         std::string have = s.Cell(a[0]).Formula();
         if (have != a[1]) Fail(a[0] + " has the formula '" + have + "', expected '" + a[1] + "'");
     }},
    {"expect-merged", 1, 2, "ADDRESS is one merged cell (CELL ADDRESS: CELL lies in that block)",
     [](RunState& s, const Args& a) {
         qelxl::Range cells = s.Cell(a[0]);
         std::string have = cells.MergeArea().Address(false, false);
         // With one argument the range must be its own merged block, so ADDRESS has to name the
         // whole block. With two, the first may be any cell inside it and the second names the
         // block.
         if (a.size() == 2) {
             if (have != a[1]) Fail(a[0] + " lies in the block " + have + ", expected " + a[1]);
         } else if (have != cells.Address(false, false)) {
             Fail(a[0] + " is not one merged cell (the first cell's is " + have + ")");
         }
     }},
    {"expect-name", 2, 2, "the active sheet's hidden NAME refers to FORMULA (- for no such name)",
     [](RunState& s, const Args& a) {
         const qelxl::Name* name = s.ActiveSheet().Names().Find(a[0]);
         // "-" is settled before the null test below, since a missing name is then the wanted
         // result. Any name found fails it, hidden or not.
         if (a[1] == "-") {
             if (name) Fail("the sheet has the name " + a[0]);
             return;
         }
         if (!name) Fail("the sheet has no name " + a[0]);
         // A visible name fails even if its formula is the expected one, because being hidden is
         // part of what the step checks.
         if (name->Visible()) Fail("the name " + a[0] + " is not hidden");
         if (name->RefersTo() != a[1])
             Fail(a[0] + " refers to '" + name->RefersTo() + "', expected '" + a[1] + "'");
     }},
    {"expect-name-count", 1, 1, "the active sheet has N hidden names",
     [](RunState& s, const Args& a) {
         qelxl::Names& names = s.ActiveSheet().Names();
         long have = 0;
         // The collection counts from 1. Visible names add 0, so the total covers the hidden ones
         // alone. It is compared as text, so N must be written plainly: "03" does not match 3.
         for (long i = 1; i <= names.Count(); ++i)
             have += names.Item(i).Visible() ? 0 : 1;
         if (std::to_string(have) != a[0])
             Fail("the sheet has " + std::to_string(have) + " hidden names, expected " + a[0]);
     }},
    {"expect-charts", 1, 1, "the active sheet has N charts",
     [](RunState& s, const Args& a) {
         const long have = s.ActiveSheet().ChartObjects().Count();
         if (std::to_string(have) != a[0])
             Fail("the sheet has " + std::to_string(have) + " charts, expected " + a[0]);
     }},
    {"expect-series", 3, 3, "series K of the active sheet's chart N reads FORMULA (=SERIES(...))",
     [](RunState& s, const Args& a) {
         const qelxl::ChartObjects& charts = s.ActiveSheet().ChartObjects();
         // atol gives 0 for a word that is no number, and the range tests below reject that along
         // with numbers too large, so Item and SeriesCollection are called only with positions
         // that exist.
         const long n = std::atol(a[0].c_str()), k = std::atol(a[1].c_str());
         if (n < 1 || n > charts.Count()) Fail("the sheet has no chart " + a[0]);
         // as_const selects the const form of Chart(), so the check only reads the chart.
         const qelxl::Chart& chart = std::as_const(charts.Item(n)).Chart();
         if (k < 1 || k > chart.SeriesCount()) Fail("chart " + a[0] + " has no series " + a[1]);
         const std::string have = chart.SeriesCollection(k).Formula();
         if (have != a[2])
             Fail("chart " + a[0] + " series " + a[1] + " reads '" + have + "', expected '" + a[2] + "'");
     }},
    {"expect-fill", 2, 2, "CELL's fill is COLOUR (red + 256 green + 65536 blue)",
     [](RunState& s, const Args& a) {
         // No colour comes back when the cells of a range differ, and "mixed" may then be given as
         // the expected word. Otherwise the number is compared as text: 255 is pure red, and 255 +
         // 256 * 255 = 65535 is yellow.
         std::optional<long> have = s.Cell(a[0]).Interior().Color();
         std::string text = have ? std::to_string(*have) : "mixed";
         if (text != a[1]) Fail(a[0] + "'s fill is " + text + ", expected " + a[1]);
     }},
    {"expect-protected", 1, 2, "the active sheet (or SHEET) is protected: none, full or ui-only",
     [](RunState& s, const Args& a) {
         qelxl::Worksheet* ws = &s.ActiveSheet();
         if (a.size() == 2) {
             ws = ws->Parent().Worksheets().Find(a[1]);
             if (!ws) Fail("no sheet '" + a[1] + "'");
         }
         // Whether the contents are protected is asked first, so the mode decides between ui-only
         // and full only for a sheet that is protected at all.
         std::string have = !ws->ProtectContents() ? "none" : ws->ProtectionMode() ? "ui-only" : "full";
         if (have != a[0]) Fail(ws->GetName() + " is protected '" + have + "', expected '" + a[0] + "'");
     }},
    {"expect-sheet", 1, 1, "the active sheet is NAME",
     [](RunState& s, const Args& a) {
         if (s.ActiveSheet().GetName() != a[0])
             Fail("the active sheet is '" + s.ActiveSheet().GetName() + "'");
     }},
    {"expect-sheets", 1, kMany, "the active workbook's sheets, in order",
     [](RunState& s, const Args& a) {
         qelxl::Workbook& book = s.ActiveSheet().Parent();
         std::vector<std::string> have;
         for (long i = 1; i <= book.Worksheets().Count(); ++i)
             have.push_back(book.Worksheets().Item(i).GetName());
         // The lists must agree in length, order and spelling, so a sheet too many fails as surely
         // as one missing.
         if (have != a) {
             std::string list;
             for (const std::string& n : have)
                 list += " '" + n + "'";
             Fail("the sheets are" + list);
         }
     }},
    {"expect-title", 1, 1, "the window's title",
     [](RunState& s, const Args& a) {
         MainWindow& w = *s.window;
         if (w.windowTitle().toStdString() != a[0])
             Fail("the title is '" + w.windowTitle().toStdString() + "'");
     }},
    {"expect-box", 2, 2,
     "a message box TITLE with PROMPT (\\n for a line break) was shown since the last one expected",
     [](RunState& s, const Args& a) {
         const auto& shown = s.boxes.Shown();
         // The search starts at the cursor and may pass over boxes that do not match, and the
         // cursor then moves behind the one found. With A, B and C shown, expecting B sets it to
         // 2, after which C can still be expected but A cannot. The index is also recorded,
         // because Run fails a scenario in which an error report was shown and not expected; an
         // error box passed over here is therefore still caught at the end.
         for (size_t i = s.boxCursor; i < shown.size(); ++i)
             if (shown[i].request.title == a[0] && shown[i].request.prompt == Unescaped(a[1])) {
                 s.boxCursor = i + 1;
                 s.expectedBoxes.insert(i);
                 return;
             }
         std::string seen;
         for (size_t i = s.boxCursor; i < shown.size(); ++i)
             seen += " [" + shown[i].request.title + ": " + shown[i].request.prompt + "]";
         Fail("no box '" + a[0] + ": " + a[1] + "' (shown:" + (seen.empty() ? " none" : seen) + ")");
     }},
    {"expect-box-containing", 2, 2,
     "a message box TITLE whose prompt contains TEXT was shown since the last one expected",
     [](RunState& s, const Args& a) {
         const auto& shown = s.boxes.Shown();
         // Shares the cursor and the record of expected boxes with expect-box, so the two can be
         // mixed in one sequence. An empty TEXT is found in any prompt, which leaves only the
         // title to be checked.
         for (size_t i = s.boxCursor; i < shown.size(); ++i)
             if (shown[i].request.title == a[0] && shown[i].request.prompt.find(Unescaped(a[1])) != std::string::npos) {
                 s.boxCursor = i + 1;
                 s.expectedBoxes.insert(i);
                 return;
             }
         Fail("no box '" + a[0] + "' containing '" + a[1] + "'");
     }},
    {"expect-no-box", 0, 0, "no message box was shown since the last box expected (input boxes aside)",
     [](RunState& s, const Args&) {
         const auto& shown = s.boxes.Shown();
         for (size_t i = s.boxCursor; i < shown.size(); ++i)
             if (shown[i].request.kind == qel::msgbox::Kind::Message)
                 Fail("a box was shown: " + shown[i].request.title + ": " + shown[i].request.prompt);
         // Input boxes are passed over as well: the next expectation looks only at boxes shown
         // after this step.
         s.boxCursor = shown.size();
     }},
    {"expect-calls", 1, kMany, "the stand-ins' calls starting with PREFIX since reset-calls, in order",
     [](RunState&, const Args& a) {
         std::vector<std::string> have = fakes::Calls().Of(a[0]);
         std::vector<std::string> want(a.begin() + 1, a.end());
         // The words after PREFIX must be the complete list of its calls. With PREFIX alone that
         // list is empty, so the step then checks that no such call was made.
         if (have != want) {
             std::string list;
             for (const std::string& c : have)
                 list += " " + c;
             Fail("the calls of " + a[0] + " were:" + (list.empty() ? " none" : list));
         }
     }},
    {"expect-enabled", 2, 2, "catalogue entry ID is enabled: yes or no",
     [](RunState& s, const Args& a) {
         if (CommandEntryAction(s, a[0])->isEnabled() != YesNo(a[1]))
             Fail(a[0] + (YesNo(a[1]) ? " is disabled" : " is enabled"));
     }},
    {"expect-caption", 2, 2, "catalogue entry ID reads CAPTION",
     [](RunState& s, const Args& a) {
         std::string have = Plain(CommandEntryAction(s, a[0])->text()).toStdString();
         if (have != a[1]) Fail(a[0] + " reads '" + have + "'");
     }},
    {"expect-toolbar", 2, 2, "toolbar BAR is shown or hidden",
     [](RunState& s, const Args& a) {
         QToolBar* bar = s.window->Toolbar(a[0]);
         if (!bar) Fail("no toolbar " + a[0]);
         bool want = a[1] == "shown";
         // Without this test a misspelt word would be treated as "hidden" and could pass.
         if (!want && a[1] != "hidden") Fail("expected shown or hidden");
         if (bar->isVisible() != want) Fail("toolbar " + a[0] + (want ? " is hidden" : " is shown"));
     }},
    {"expect-shape", 3, 3, "SHAPE's PROPERTY (text, outline, exists, visible) is VALUE",
     [](RunState& s, const Args& a) {
         const qelxl::Shape* shape = s.ActiveSheet().Shapes().Find(a[0]);
         // Handled before the null test below, because here a missing shape is a possible answer,
         // while the other properties cannot be read without one.
         if (a[1] == "exists") {
             if ((shape != nullptr) != YesNo(a[2]))
                 Fail("shape " + a[0] + (shape ? " exists" : " is missing"));
             return;
         }
         if (!shape) Fail("no shape " + a[0]);
         // An outline is reduced to a word: "red" needs both the colour 255 and a weight of
         // exactly 5, "black" needs the colour 0 at any weight, and everything else is "other". A
         // red line of another weight thus reads "other".
         std::string have;
         if (a[1] == "text")
             have = shape->TextFrame.Text;
         else if (a[1] == "outline")
             have = shape->Line.ForeColor.RGB == 255 && shape->Line.Weight == 5.0f ? "red"
                    : shape->Line.ForeColor.RGB == 0                               ? "black"
                                                                                   : "other";
         else if (a[1] == "visible")
             have = shape->Visible ? "yes" : "no";
         else
             Fail("no shape property " + a[1]);
         if (have != a[2]) Fail(a[0] + "'s " + a[1] + " is '" + have + "', expected '" + a[2] + "'");
     }},
    {"expect-saved", 1, 1, "the active workbook is saved: yes or no",
     [](RunState& s, const Args& a) {
         if (s.ActiveSheet().Parent().Saved() != YesNo(a[0])) Fail(YesNo(a[0]) ? "unsaved" : "saved");
     }},
    {"recovery-copy", 0, 0, "the recovery timer's tick, waited for until the copies are written",
     [](RunState& s, const Args&) {
         s.window->KeepRecoveryCopies();
         s.window->FinishRecoveryCopies();
     }},
    {"expect-recovery-copies", 1, 1, "the user's recovery folder holds N copies, of every program's sessions",
     [](RunState&, const Args& a) {
         long n = 0;
         // The error code keeps the walk from throwing. If the folder does not exist the loop is
         // never entered and the count is 0; an error on the way ends the count at that point.
         // Files whose names begin with ".~" are left out, as rfind from position 0 tests for a
         // prefix only.
         std::error_code ec;
         for (auto it = std::filesystem::recursive_directory_iterator(recovery::DefaultRoot(), ec);
              !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
             n += (it->path().extension() == ".xlsx" || it->path().extension() == ".xlsm") &&
                  it->path().filename().string().rfind(".~", 0) != 0;
         if (std::to_string(n) != a[0]) Fail(std::to_string(n) + " recovery copies");
     }},
    {"recover", 0, 0, "what the program offers at start: a crashed program's recovery copies (answer the dialog "
                      "frm_Recovery with a dialog step first)",
     [](RunState& s, const Args&) { s.window->OfferRecovery(); }},
    {"wait", 1, 1, "the program waits SECONDS seconds for a person, taking timers and signals meanwhile; it "
                   "prints \"waiting\" as the wait begins, for a test that signals it",
     [](RunState&, const Args& a) {
         // endl also flushes, so a test reading this through a pipe gets the word before the wait
         // starts and not after it. The timer is started before exec, which then returns when it
         // fires.
         std::cout << "waiting" << std::endl;
         QEventLoop loop;
         QTimer::singleShot(std::chrono::seconds(std::stol(a[0])), &loop, &QEventLoop::quit);
         loop.exec();
     }},
    {"crash", 0, 0, "end the program at once, as a crash does: nothing closed, nothing removed (exit code 0)",
     [](RunState&, const Args&) {
         // _Exit runs no destructors or exit handlers and flushes no streams, so output still in
         // the buffer would be lost without this.
         std::cout << std::flush;
         std::_Exit(0);
     }},
    {"expect-window", 2, 2, "tool window NAME is open or closed",
     [](RunState& s, const Args& a) {
         QWidget* tool = s.ToolWindow(a[0]);
         // A window that does not exist and one that is hidden both count as closed.
         bool open = tool && tool->isVisible();
         if (open != (a[1] == "open")) Fail("window '" + a[0] + "' is " + (open ? "open" : "closed"));
     }},
    {"expect-workbooks", 0, kMany, "the open workbooks, in order (none: no workbook is open)",
     [](RunState& s, const Args& a) {
         MainWindow& w = *s.window;
         std::vector<std::string> have;
         for (long i = 1; i <= w.App().Workbooks().Count(); ++i)
             have.push_back(w.App().Workbooks().Item(i).GetName());
         // No arguments means an empty list, so the step by itself checks that no workbook is
         // open. Otherwise names, number and order must all agree.
         if (have != a) Fail("other workbooks are open");
     }},
    {"screenshot", 1, 1, "a picture of the window (and its tool windows) into FILE",
     [](RunState& s, const Args& a) { s.Screenshot(a[0]); }},
};

} // namespace

// The span looks into the static table, so it and the pointers FindStep returns stay valid as long
// as the program runs.
std::span<const Step> Steps() {
    return kSteps;
}

// Gives null for an unknown name and leaves it to the caller to decide what that means. Names must
// be unique in the table, since the first match is the one returned.
const Step* FindStep(std::string_view name) {
    for (const Step& step : kSteps)
        if (step.name == name) return &step;
    return nullptr;
}

// Runs one step: `words` holds its name followed by its arguments and must not be empty. It is
// entered again while a step is still running, by long-command, by during and by the keys given to
// an open menu, so an action must not assume that it is the only one under way. It does not call
// Settle; failures recorded from timers surface only when the caller does.
void RunStep(RunState& s, const std::vector<std::string>& words) {
    const Step* step = FindStep(words.at(0));
    if (!step) Fail("unknown command '" + words[0] + "'");
    // The arguments are copied into a vector that lives until the action returns. An action that
    // needs them later, as long-command and during do, has to keep a copy of its own.
    step->action(s, Args(words.begin() + 1, words.end()));
}

} // namespace qelWorkbench::app::scenario
