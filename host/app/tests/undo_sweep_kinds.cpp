// The kinds of command the random sequences give, each as a person reaches
// it: keys in the sheet, the window's menus (Edit, Insert, Format, View) with
// their dialogs and boxes answered, the add-in's commands. What a kind makes
// is one Step; giving it again gives the same command.
#include "undo_sweep.h"

#include "qelTavrin3/WorksheetType.h"

#include "qel/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

#include <initializer_list>
#include <utility>

namespace windowtest::sweep {

namespace {

// Both ends are included, and lo may not be above hi: the distribution has no defined result for
// an empty range. Callers that pass size - 1 as the upper end therefore need a list with something
// in it.
long Pick(std::mt19937& random, long lo, long hi) {
    return std::uniform_int_distribution<long>(lo, hi)(random);
}

// T is deduced from the list, so string literals come back as const char*. The result is a copy
// made while the list still exists, and the literal it points to outlives the call. The list may
// not be empty.
template <class T> T OneOf(std::mt19937& random, std::initializer_list<T> list) {
    return *(list.begin() + Pick(random, 0, static_cast<long>(list.size()) - 1));
}

// Answers the modal dialog of that name once it is shown, within the life
// of this object: a dialog that never comes leaves nothing behind to answer
// another.
class Answering {
public:
    // Must be built before the command that opens the dialog, and live until that command returns.
    // The timer only ticks while events are processed, which is what a modal dialog does while it
    // holds up the caller. The name is kept as a bare pointer, so it has to be a literal or
    // something else that outlives this object.
    Answering(const char* dialog, std::function<void(QWidget&)> answer) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, dialog, answer = std::move(answer)] {
            QWidget* form = QApplication::activeModalWidget();
            // A tick that finds no modal widget, or one of another name, does nothing and the next
            // tick looks again. The flag is set before the answer runs because a click in it may
            // process events itself, and a second tick would then answer the same dialog twice.
            if (answered_ || !form || form->objectName() != dialog) return;
            answered_ = true;
            answer(*form);
        });
        timer_.start();
    }

private:
    // Stops and drops its connection when this object is destroyed, so the captured `this` is not
    // used after its life.
    QTimer timer_;
    bool answered_ = false;
};

// A button that the form lacks is passed over without a word, and click() has no effect on a
// disabled one. The clicks that follow are still made.
void Click(QWidget& form, const char* button) {
    if (auto* b = form.findChild<QAbstractButton*>(button)) b->click();
}

// The selection of the step, on the sheet shown.
void SelectStep(SweepTest& t, const Step& s) {
    // Kinds that act on a whole sheet make a Step without cells; for those the selection stays as
    // it was. Otherwise the focus goes to the cells as well, so that keys pressed next arrive
    // there.
    if (s.select.empty()) return;
    t.Area().SelectAddress(s.select);
    t.Area().setFocus();
}

// 'Sheet'!B4 of another shown sheet (or this one), with a block near its cells.
std::string PlaceOnSomeSheet(SweepTest& t, std::mt19937& random, long rows, long columns) {
    // One time in three the sheet is drawn from those shown, and that draw can land on the present
    // sheet too; otherwise it is the present one.
    const std::string here = t.Active().GetName();
    std::string sheet = here;
    if (Pick(random, 0, 2) == 0) {
        const std::vector<std::string> shown = t.ShownSheets();
        sheet = shown[static_cast<size_t>(Pick(random, 0, static_cast<long>(shown.size()) - 1))];
    }
    // Block looks at the active sheet, so the chosen tab has to be shown while the cells are
    // picked. The first sheet is shown again afterwards, because making a step should not move the
    // person to another tab.
    t.ShowSheet(sheet);
    const std::string block = t.Block(random, rows, columns);
    t.ShowSheet(here);
    return QuotedSheet(sheet) + "!" + block;
}

// Shows the sheet of 'Sheet'!B4 and selects its cells.
void SelectPlace(SweepTest& t, const std::string& place) {
    // The last '!' is the one that parts sheet from cells, since a sheet's name may hold a '!' of
    // its own but the address after it does not.
    const size_t bang = place.rfind('!');
    std::string sheet;
    const std::string quoted = place.substr(0, bang);
    // Drops the outer quotes and turns each doubled apostrophe back into one. For 'Q''s'!B4 it
    // takes Q, then the first apostrophe and skips its twin, then s, giving Q's. It relies on the
    // name being quoted: a bare name would lose its first and last characters.
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        sheet += quoted[i];
        if (quoted[i] == '\'') ++i;
    }
    t.ShowSheet(sheet);
    t.Area().SelectAddress(place.substr(bang + 1));
    t.Area().setFocus();
}

// Seven forms, equally likely: whole number, other number, text, three formulas and a date. The
// cells a formula reads are not compared with the cell typed into, so it may refer to itself.
std::string Typed(SweepTest& t, std::mt19937& random) {
    switch (Pick(random, 0, 6)) {
    case 0: return std::to_string(Pick(random, 1, 900));
    case 1: return OneOf(random, {"12.75", "-3", "0.5", "1e3"});
    case 2: return OneOf(random, {"Pump", "valve 2", "Seal & gasket", "Flow (l/s)", "A"});
    case 3: return "=" + t.Cell(random) + "*2";
    case 4: return "=SUM(" + t.Block(random, 4, 2) + ")";
    case 5: {
        const std::vector<std::string> shown = t.ShownSheets();
        // The other sheet may be the active one. The cell's address is still picked near the
        // active sheet's cells, so on the other sheet it may lie among empty ones.
        const std::string other = shown[static_cast<size_t>(Pick(random, 0, static_cast<long>(shown.size()) - 1))];
        return "=" + QuotedSheet(other) + "!" + t.Cell(random) + "+1";
    }
    default: return OneOf(random, {"3/4/2024", "15-Mar-2024"});
    }
}

// Rows or columns through a hidden one near the sheet's cells when there is
// one, else a block.
std::string AroundHidden(SweepTest& t, std::mt19937& random, bool rows) {
    qelxl::Worksheet& ws = t.Active();
    // Looks at rows 1 to 40 or columns 1 to 15 and stops at the first hidden one; lines hidden
    // further on are not found.
    for (long line = 1; line <= (rows ? 40 : 15); ++line)
        if (rows ? ws.Rows(line).Hidden() : ws.Columns(line).Hidden()) {
            // The line before and the line after are taken in, so the selection spans the hidden
            // one. With row 5 hidden the area runs from row 4 to row 6 in column A; with row 1
            // hidden it starts at 1, as there is no row 0.
            const long from = std::max(1L, line - 1);
            return qelxl::Range(ws, rows ? qelxl::Area{from, 1, line + 1, 1} : qelxl::Area{1, from, 1, line + 1})
                .Address(false, false);
        }
    return t.Block(random, 3, 3);
}

// Takes only the sheets whose state is exactly xlSheetHidden; one in any other state is left out.
// Both the test for offering unhide-sheet and the making of its step use this list, so the step
// has at least one name to draw from.
std::vector<std::string> HiddenSheets(SweepTest& t) {
    std::vector<std::string> names;
    qelxl::Workbook& book = t.Book();
    for (long i = 1; i <= book.Worksheets().Count(); ++i)
        if (book.Worksheets().Item(i).Visible() == qelxl::xlSheetHidden)
            names.push_back(book.Worksheets().Item(i).GetName());
    return names;
}

// The entry of the View menu (or of its submenu `sub`) with that text,
// chosen as a person chooses it: the menu shown first, so its ticks are right.
void ViewEntry(SweepTest& t, const char* sub, const QString& text) {
    QMenu* view = t.window->Menu("View");
    if (!view) return;
    // triggers whatever the window has tied to the menu being opened, which is where its entries
    // are brought up to date.
    emit view->aboutToShow();
    QMenu* menu = view;
    // Texts are compared whole, with the ampersand of the shortcut, so `sub` and `text` have to be
    // written as the menu has them. When no submenu matches, the entry is looked for in the View
    // menu itself.
    if (sub)
        for (QAction* a : view->actions())
            if (a->menu() && a->text() == sub) menu = a->menu();
    for (QAction* a : menu->actions())
        if (a->text() == text) a->trigger();
}

bool On(SweepTest& t, qelTavrin3::WorksheetType kind) {
    return t.MethodKind() == static_cast<long>(kind);
}

Step Select(std::string cells) {
    Step s;
    s.select = std::move(cells);
    return s;
}

// Lines selected as a person selects them: whole rows or columns, or cells through them.
std::string Lines(SweepTest& t, std::mt19937& random, bool rows, bool whole) {
    // With `whole` the block is widened to full lines: a block B3:C4 becomes rows 3 to 4, or
    // columns B to C. Without it the cells themselves are the selection and the command has to
    // work out the lines.
    const std::string block = t.Block(random, 3, 3);
    if (!whole) return block;
    const qelxl::Range r = t.Active().Range(block);
    return (rows ? r.EntireRow() : r.EntireColumn()).Address(false, false);
}

// Builds the table from small makers of functions. These capture by value, because what they
// return is stored in the table and outlives this call. Chance belongs in `make` alone: `give`
// reads nothing but the Step, which is what lets a recorded sequence be given again. A nullptr for
// `offered` becomes an empty std::function, which must be tested before it is called, as calling
// it throws.
std::vector<Kind> MakeKinds() {
    using enum qelTavrin3::WorksheetType;
    auto run = [](const char* id) { return [id](SweepTest& t, const Step& s) {
        SelectStep(t, s);
        t.Run(id);
    }; };
    auto block = [](long rows, long columns) {
        return [rows, columns](SweepTest& t, std::mt19937& r) { return Select(t.Block(r, rows, columns)); };
    };
    // When `whole` is true no number is drawn; otherwise whole lines and cells are equally likely.
    // The deleting kinds ask for whole lines because Edit.Delete on mere cells brings up the
    // dialog that delete-cells answers, and `run` answers none.
    auto lines = [](bool rows, bool whole) {
        return [rows, whole](SweepTest& t, std::mt19937& r) { return Select(Lines(t, r, rows, whole || Pick(r, 0, 1))); };
    };
    auto shift = [](const char* dialog, const char* id) {
        return [dialog, id](SweepTest& t, const Step& s) {
            SelectStep(t, s);
            // Any text other than right, down or left means up, so a misspelt direction in a
            // replayed step is taken as up.
            const char* option = s.text == "right"  ? "opt_ShiftRight"
                                 : s.text == "down" ? "opt_ShiftDown"
                                 : s.text == "left" ? "opt_ShiftLeft"
                                                    : "opt_ShiftUp";
            // Stays in scope until Run has returned, since the dialog is answered from within that
            // call. The option is clicked before OK, which ends the dialog.
            Answering answer(dialog, [option](QWidget& form) {
                Click(form, option);
                Click(form, "but_OK");
            });
            t.Run(id);
        };
    };
    auto sized = [](const char* id) {
        return [id](SweepTest& t, const Step& s) {
            SelectStep(t, s);
            // Queued before the command runs, because the box takes its answer as it is asked. An
            // empty text is queued too and stands for a box left empty. rename-sheet uses this as
            // well, with no cells to select.
            t.Answers().Input(s.text);
            t.Run(id);
        };
    };
    auto paste = [](const char* take) {
        return [take](SweepTest& t, const Step& s) {
            SelectStep(t, s);
            t.Run(take);
            // The sheet may change between taking and pasting, so this also covers pastes across
            // sheets. The target's sheet is the one left showing at the end.
            SelectPlace(t, s.target);
            t.Run("Edit.Paste");
        };
    };
    // The source is up to 3 by 3 cells but the target is one cell, the corner from which the paste
    // spreads.
    auto placed = [](SweepTest& t, std::mt19937& r) {
        Step s = Select(t.Block(r, 3, 3));
        s.target = PlaceOnSomeSheet(t, r, 1, 1);
        return s;
    };
    auto on = [](std::initializer_list<qelTavrin3::WorksheetType> kinds) {
        // Copied into a vector because the array behind an initializer_list is gone once the call
        // is over, while the returned function is kept in the table.
        std::vector<qelTavrin3::WorksheetType> list(kinds);
        return [list](SweepTest& t) {
            return std::any_of(list.begin(), list.end(), [&](qelTavrin3::WorksheetType k) { return On(t, k); });
        };
    };
    auto fixed = [](std::initializer_list<const char*> cells) {
        std::vector<std::string> list(cells.begin(), cells.end());
        return [list](SweepTest&, std::mt19937& r) {
            return Select(list[static_cast<size_t>(Pick(r, 0, static_cast<long>(list.size()) - 1))]);
        };
    };
    // The buttons are clicked in the order given, and the last has to close the form: Answering
    // answers once, so a form left open would get no further clicks from it.
    auto dialog = [](const char* id, const char* form, std::vector<const char*> clicks) {
        return [id, form, clicks](SweepTest& t, const Step& s) {
            SelectStep(t, s);
            Answering answer(form, [clicks](QWidget& f) {
                for (const char* b : clicks)
                    Click(f, b);
            });
            t.Run(id);
        };
    };

    return {
        // Cells: typed, cleared, pasted, moved, replaced.
        {"type", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             Step s = Select(t.Cell(r));
             s.text = Typed(t, r);
             return s;
         },
         [](SweepTest& t, const Step& s) {
             SelectStep(t, s);
             t.PressKeys(QString::fromStdString(s.text));
             t.Press(Qt::Key_Return);
             // An entry refused (validation, a locked cell) stays open: a person presses Escape.
             if (t.Area().Editing()) t.Press(Qt::Key_Escape);
         }, 4},
        // A command of the sheets (those the menus offer while a cell is
        // edited) chosen while an entry is still being typed: the entry goes
        // in first, a step of its own, then the command.
        {"sheet-command-while-typing", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             // The cell is drawn before the text. The order of the draws is part of what a seed
             // means, so swapping them would give other sequences for the same seeds.
             Step s = Select(t.Cell(r));
             s.text = Typed(t, r);
             s.target = OneOf(r, {"Insert.Worksheet", "Format.HideSheet", "Edit.RenameSheet", "Edit.DeleteSheet"});
             return s;
         },
         [](SweepTest& t, const Step& s) {
             SelectStep(t, s);
             t.PressKeys(QString::fromStdString(s.text));
             // The new name comes from the length of the text and not from a draw, so a replay
             // types the same one: after "Pump" it is "Typed over 4". Two texts of the same length
             // give the same name.
             if (s.target == "Edit.RenameSheet") t.Answers().Input("Typed over " + std::to_string(s.text.size()));
             // Queued for the deletion alone, as an answer the command did not ask for could be
             // taken by a later box.
             if (s.target == "Edit.DeleteSheet") t.Answers().Answer(qel::vbOK);
             t.Run(s.target);
             if (t.Area().Editing()) t.Press(Qt::Key_Escape);
         }},
        {"delete-key", nullptr, block(3, 3),
         [](SweepTest& t, const Step& s) {
             SelectStep(t, s);
             t.Press(Qt::Key_Delete);
         }, 2},
        {"clear-contents", nullptr, block(3, 3), run("Edit.ClearContents")},
        {"copy-paste", nullptr, placed, paste("Edit.Copy"), 2},
        {"cut-paste", nullptr, placed, paste("Edit.Cut"), 2},
        {"paste-from-another-program", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             Step s = Select(t.Cell(r));
             const long rows = Pick(r, 1, 3), columns = Pick(r, 1, 3);
             // Tabs part the cells and a line end closes every row, the last one too. One row of
             // three cells could be "7", an empty one and "Pump", written as 7, tab, tab, Pump,
             // line end. The empty entry leaves a gap in the block.
             for (long i = 0; i < rows; ++i)
                 for (long j = 0; j < columns; ++j)
                     s.text += std::string(OneOf(r, {"7", "2.5", "Pump", "=A1*3", "", "4/5/2024"})) +
                               (j + 1 < columns ? "\t" : "\n");
             return s;
         },
         [](SweepTest& t, const Step& s) {
             QGuiApplication::clipboard()->setText(QString::fromStdString(s.text));
             // Lets the clipboard's change signal be delivered before the paste, so the window can
             // see that the contents come from elsewhere and are not its own last copy.
             QCoreApplication::processEvents();
             SelectStep(t, s);
             t.Run("Edit.Paste");
         }},
        {"replace-all", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             // A piece of a text or number the sheet holds.
             Step s;
             // Searching for something the sheet shows makes a match likely. The first three
             // characters are used, so "Pump" is searched as "Pum" and replaced inside a longer
             // text. An empty cell falls back on a fixed piece that may not occur at all.
             const std::string cell = t.Active().Range(t.Cell(r)).Text();
             s.text = cell.empty() ? std::string(OneOf(r, {"Pump", "1", "P"})) : cell.substr(0, 3);
             // An empty replacement takes the found piece out of the cell.
             s.target = OneOf(r, {"Fan", "42", ""});
             return s;
         },
         [](SweepTest& t, const Step& s) {
             t.Run("Edit.Replace");
             // This form is looked up after Run has come back, so it is worked directly and not
             // through Answering, which is for forms that hold up the command.
             auto* find = t.window->findChild<QDialog*>("frm_Find");
             if (!find) return;
             find->findChild<QLineEdit*>("txt_FindWhat")->setText(QString::fromStdString(s.text));
             find->findChild<QLineEdit*>("txt_ReplaceWith")->setText(QString::fromStdString(s.target));
             Click(*find, "but_ReplaceAll");
             find->close();
             QCoreApplication::processEvents();
         }},
        // Rows, columns and cells inserted and deleted.
        {"insert-rows", nullptr, lines(true, false), run("Insert.Rows"), 2},
        {"insert-columns", nullptr, lines(false, false), run("Insert.Columns"), 2},
        {"delete-rows", nullptr, lines(true, true), run("Edit.Delete"), 2},
        {"delete-columns", nullptr, lines(false, true), run("Edit.Delete"), 2},
        {"insert-cells", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             Step s = Select(t.Block(r, 3, 3));
             s.text = OneOf(r, {"right", "down"});
             return s;
         },
         shift("frm_InsertCells", "Insert.Cells"), 2},
        {"delete-cells", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             // Only the two directions in which cells can close a gap; insert-cells has the two
             // opposite ones.
             Step s = Select(t.Block(r, 3, 3));
             s.text = OneOf(r, {"left", "up"});
             return s;
         },
         shift("frm_DeleteCells", "Edit.Delete"), 2},
        // Heights, widths, hidden lines.
        {"row-height", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             Step s = Select(t.Block(r, 3, 1));
             s.text = OneOf(r, {"9", "22.5", "40"});
             return s;
         },
         sized("Format.RowHeight")},
        {"column-width", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             Step s = Select(t.Block(r, 1, 3));
             s.text = OneOf(r, {"3", "14.5", "30"});
             return s;
         },
         sized("Format.ColumnWidth")},
        {"hide-rows", nullptr, block(3, 1), run("Format.HideRows")},
        {"unhide-rows", nullptr, [](SweepTest& t, std::mt19937& r) { return Select(AroundHidden(t, r, true)); },
         run("Format.UnhideRows")},
        {"hide-columns", nullptr, block(1, 3), run("Format.HideColumns")},
        {"unhide-columns", nullptr, [](SweepTest& t, std::mt19937& r) { return Select(AroundHidden(t, r, false)); },
         run("Format.UnhideColumns")},
        // Sheets.
        {"insert-sheet", nullptr, [](SweepTest&, std::mt19937&) { return Step{}; }, run("Insert.Worksheet")},
        // The last sheet shown is not deleted (with the alerts off, as here, silently).
        {"delete-sheet", [](SweepTest& t) { return t.ShownSheets().size() > 1; },
         [](SweepTest&, std::mt19937&) { return Step{}; },
         [](SweepTest& t, const Step&) {
             t.Answers().Answer(qel::vbOK);
             t.Run("Edit.DeleteSheet");
         }},
        {"rename-sheet", nullptr,
         [](SweepTest&, std::mt19937& r) {
             Step s;
             // The apostrophe in "Q's " makes later formulas and paste targets go through the
             // doubling in QuotedSheet. With numbers from 1 to 99 a name can come up twice in one
             // sequence.
             s.text = std::string(OneOf(r, {"Renamed ", "Q's ", "Data"})) + std::to_string(Pick(r, 1, 99));
             return s;
         },
         sized("Edit.RenameSheet")},
        {"hide-sheet", nullptr, [](SweepTest&, std::mt19937&) { return Step{}; }, run("Format.HideSheet")},
        {"unhide-sheet", [](SweepTest& t) { return !HiddenSheets(t).empty(); },
         [](SweepTest& t, std::mt19937& r) {
             // Drawing from an empty list would give Pick a range of 0 to -1; `offered` above
             // keeps this from being reached without a hidden sheet.
             const std::vector<std::string> hidden = HiddenSheets(t);
             Step s;
             s.text = hidden[static_cast<size_t>(Pick(r, 0, static_cast<long>(hidden.size()) - 1))];
             return s;
         },
         [](SweepTest& t, const Step& s) {
             Answering answer("frm_Unhide", [name = QString::fromStdString(s.text)](QWidget& form) {
                 auto* list = form.findChild<QListWidget*>("lst_Sheets");
                 // If no row bears the name, the row the form opened with stays current and OK is
                 // clicked all the same.
                 for (int i = 0; list && i < list->count(); ++i)
                     if (list->item(i)->text() == name) list->setCurrentRow(i);
                 Click(form, "but_OK");
             });
             t.Run("Format.UnhideSheet");
         }},
        // The view.
        {"zoom", nullptr,
         [](SweepTest&, std::mt19937& r) {
             Step s;
             // Only the number is kept in the step; " %" is added on giving, so "75" looks for the
             // entry "75 %".
             s.text = OneOf(r, {"50", "75", "125", "200", "100"});
             return s;
         },
         [](SweepTest& t, const Step& s) { ViewEntry(t, "&Zoom", QString::fromStdString(s.text) + " %"); }},
        {"gridlines", nullptr, [](SweepTest&, std::mt19937&) { return Step{}; },
         [](SweepTest& t, const Step&) { ViewEntry(t, nullptr, "&Gridlines"); }},
        {"freeze-panes", nullptr, block(1, 1),
         [](SweepTest& t, const Step& s) {
             SelectStep(t, s);
             ViewEntry(t, nullptr, "&Freeze Panes");
         }},
        // Notes and links, through Tavrin > Comment and Hyperlink….
        {"note", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             Step s = Select(t.Cell(r));
             // The empty text stands for deleting the note, also on a cell that has none. The line
             // break in the second text is why a step is written with its line ends escaped.
             s.text = OneOf(r, {"Measured at 1 m", "Check with the supplier\nby Friday", ""});
             return s;
         },
         [](SweepTest& t, const Step& s) {
             SelectStep(t, s);
             Answering answer("frm_CommentHyperlink", [text = QString::fromStdString(s.text)](QWidget& form) {
                 // Both branches lead to the Close button, without which the form would stay open
                 // and the command would not return.
                 if (text.isEmpty()) {
                     Click(form, "but_DeleteComment");
                 } else {
                     form.findChild<QTextEdit*>("tb_CommentText")->setPlainText(text);
                     Click(form, "but_ApplyComment");
                 }
                 Click(form, "but_Close");
             });
             t.Run("Tavrin.CellComment");
         }},
        {"link", nullptr,
         [](SweepTest& t, std::mt19937& r) {
             Step s = Select(t.Cell(r));
             // As with notes, the empty text stands for removing what the cell has.
             s.text = OneOf(r, {"https://example.org/pump", "www.example.org/seal", ""});
             return s;
         },
         [](SweepTest& t, const Step& s) {
             SelectStep(t, s);
             Answering answer("frm_CommentHyperlink", [text = QString::fromStdString(s.text)](QWidget& form) {
                 if (text.isEmpty()) {
                     Click(form, "but_DeleteHyperLink");
                 } else {
                     Click(form, "ob_WebSite");
                     form.findChild<QLineEdit*>("tb_FileLink")->setText(text);
                     Click(form, "but_ApplyHyperlink");
                 }
                 Click(form, "but_Close");
             });
             t.Run("Tavrin.CellComment");
         }},
        // The method worksheets' own commands that edit cells.
        {"qfd-insert-row", on({qelQFD}), fixed({"D9", "D10"}), run("Tavrin.InsertRow"), 3},
        {"qfd-delete-row", on({qelQFD}), fixed({"D10", "D9:D10"}),
         [](SweepTest& t, const Step& s) {
             SelectStep(t, s);
             // The deletion asks before it acts, so Yes is queued first; this is why the kind does
             // not use `run` as inserting does.
             t.Answers().Answer(qel::vbYes);
             t.Run("Tavrin.DeleteRow");
         }, 3},
        {"format-cells", on({qelQFD, qelFMEAWS}), fixed({"D9", "C12", "E12:G13"}),
         dialog("Tavrin.FormatCell", "frm_Formatting", {"cb_Underline", "but_Apply", "but_CancelFont"}), 3},
        {"fmea-insert-row", on({qelFMEAWS}), fixed({"C12", "C14"}), run("FMEA.InsertRow"), 3},
        {"fmea-sort", on({qelFMEAWS}), fixed({"C12"}), dialog("FMEA.Sort", "frm_Sort", {"but_Row_Sort", "but_Close"}), 3},
        {"fmea-group", on({qelFMEAWS}), fixed({"C12", "C12:C14"}), run("FMEA.GroupFMEA"), 3},
    };
}

} // namespace

// Quotes every name, even one that a formula could hold bare, because SelectPlace counts on the
// outer quotes and undoes the doubling made here.
std::string QuotedSheet(const std::string& sheet) {
    std::string out = "'";
    for (char c : sheet)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

const std::vector<Kind>& Kinds() {
    // Built on the first call and constant from then on, so pointers into it, such as those
    // KindNamed returns, stay good until the program ends.
    static const std::vector<Kind> kinds = MakeKinds();
    return kinds;
}

// Gives nullptr for a name not in the table, which callers have to check. The names are also what
// recorded steps carry, so renaming a kind means that steps saved under its old name no longer
// find it.
const Kind* KindNamed(const std::string& name) {
    for (const Kind& k : Kinds())
        if (name == k.name) return &k;
    return nullptr;
}

} // namespace windowtest::sweep
