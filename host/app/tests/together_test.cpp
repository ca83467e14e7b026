// The window's commands used one after another as a person uses them: each
// edit of the row, cell, format and replace commands undone and redone from
// the keys, what clears the undo list and what leaves it, recovery copies
// after those edits, and the menus' access keys and shortcuts as a whole.
#include "window_fixture.h"

#include "qelWorkbench/app/CellSearch.h"
#include "qelWorkbench/app/Composition.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

namespace windowtest::together {
namespace {

using qelWorkbench::app::ContextMenu;
using qelWorkbench::app::SearchOptions;

// Each cell of A1:H10 (formula, value, number format, bold), the heights,
// widths and hidden flags of those lines, of the active workbook's first sheet.
std::vector<std::string> SheetLines(qelxl::Worksheet& ws) {
    std::vector<std::string> out;
    for (long r = 1; r <= 10; ++r)
        for (long c = 1; c <= 8; ++c) {
            qelxl::Range cell = ws.Cells(r, c);
            const qelxl::CellFormat& f = ws.Objects().Formats.At(r, c);
            std::ostringstream line;
            line << cell.Address(false, false) << " " << cell.Formula() << " [" << f.NumberFormat
                 << (f.Font.Bold ? " bold" : "") << "]";
            const qel::Variant v = cell.Value();
            if (v.IsDouble()) line << " = " << v.AsDouble();
            out.push_back(line.str());
        }
    for (long r = 1; r <= 10; ++r)
        out.push_back("row " + std::to_string(r) + " " + std::to_string(ws.Rows(r).RowHeight()) +
                      (ws.Rows(r).Hidden() ? " hidden" : ""));
    for (long c = 1; c <= 8; ++c)
        out.push_back("column " + std::to_string(c) + " " + std::to_string(ws.Columns(c).ColumnWidth()) +
                      (ws.Columns(c).Hidden() ? " hidden" : ""));
    return out;
}

// Chooses `option` in the insert or delete dialog once it is open (after a
// right-click menu has closed, say) and presses OK.
void ChooseShift(const char* option, int tries = 300) {
    QTimer::singleShot(tries == 300 ? 0 : 10, [option, tries] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->findChild<QAbstractButton*>(option) == nullptr) {
            if (tries > 0) ChooseShift(option, tries - 1);
            return;
        }
        form->findChild<QAbstractButton*>(option)->click();
        form->findChild<QAbstractButton*>("but_OK")->click();
    });
}

// Chooses the entry captioned `entry` of the next pop-up menu.
void ChooseInMenu(const QString& entry) {
    QTimer::singleShot(0, [entry] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                for (QAction* a : m->actions())
                    if (a->text() == entry) {
                        m->close();
                        a->trigger();
                        return;
                    }
    });
}

class TogetherTest : public WindowTest {
public:
    using WindowTest::Active;
    using WindowTest::app;
    using WindowTest::Area;
    using WindowTest::boxes;
    using WindowTest::TypeInto;
    using WindowTest::window;

    // Numbers, a sum over them, a formatted cell, a taller row, a wider
    // column, a hidden row and column, and words to replace.
    void StartWithSheet() {
        qelxl::Worksheet& s = book->Worksheets().Item(1);
        s.Range("A1:C3").SetValues({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 9.0}});
        s.Range("D1").SetFormula("=SUM(A1:C3)");
        s.Range("E2").SetFormula("=A2*2");
        s.Range("B2").SetNumberFormat("0.00");
        s.Range("B2").Font().SetBold(true);
        s.Range("A5:B5").SetValues({{qel::Variant("Pump")}, {qel::Variant("pump housing")}});
        s.Range("C5").SetValue(qel::Variant("valve"));
        s.Rows(2).SetRowHeight(30);
        s.Columns(3).SetColumnWidth(20);
        s.Rows(7).SetHidden(true);
        s.Columns(7).SetHidden(true);
        Start();
        Activate();
    }
    std::vector<std::string> State() { return SheetLines(book->Worksheets().Item(1)); }
    void Select(const std::string& address) {
        Area().SelectAddress(address);
        Area().setFocus();
    }
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        Press(key, modifiers);
        QCoreApplication::processEvents();
    }
    QAction* UndoAction() const { return window->CommandAction("Edit.Undo"); }
    QAction* RedoAction() const { return window->CommandAction("Edit.Redo"); }
    // Undo's caption as the Edit menu shows it when it opens.
    QString UndoCaption() {
        emit window->Menu("Edit")->aboutToShow();
        return UndoAction()->isEnabled() ? UndoAction()->text() : QString();
    }
    void RightClickRow(long row) {
        QTest::mouseClick(Area().viewport(), Qt::RightButton, Qt::NoModifier, Area().RowHeadingCenter(row));
    }
    void RightClickColumn(long col) {
        QTest::mouseClick(Area().viewport(), Qt::RightButton, Qt::NoModifier,
                          Area().ColumnHeadingCenter(col));
    }
};

// ---------------------------------------------------------------- each edit undone and redone

struct EditCase {
    const char* name;
    std::function<void(TogetherTest&)> edit;
    const char* undoCaption; // as the Edit menu shows it
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class EachNewEdit : public TogetherTest, public ::testing::WithParamInterface<EditCase> {};

std::function<void(TogetherTest&)> Command(const char* selected, const char* id, const char* option = nullptr,
                                           const char* typed = nullptr) {
    return [=](TogetherTest& t) {
        t.Select(selected);
        if (option) ChooseShift(option);
        if (typed) t.boxes->Input(typed);
        EXPECT_TRUE(t.window->RunCommand(id));
    };
}

SearchOptions Looking(const char* what) {
    SearchOptions o;
    o.what = what;
    return o;
}

const EditCase kNewEdits[] = {
    {"InsertRows", Command("B2:C3", "Insert.Rows"), "&Undo Insert Rows"},
    {"InsertColumns", Command("B2", "Insert.Columns"), "&Undo Insert Columns"},
    {"InsertCellsShiftedRight", Command("B2:C2", "Insert.Cells", "opt_ShiftRight"), "&Undo Insert Cells"},
    {"InsertCellsShiftedDown", Command("B2:C2", "Insert.Cells", "opt_ShiftDown"), "&Undo Insert Cells"},
    {"InsertCellsAsEntireRows", Command("B2", "Insert.Cells", "opt_EntireRow"), "&Undo Insert Rows"},
    {"InsertCellsAsEntireColumns", Command("B2", "Insert.Cells", "opt_EntireColumn"), "&Undo Insert Columns"},
    {"DeleteCellsShiftedLeft", Command("B2", "Edit.Delete", "opt_ShiftLeft"), "&Undo Delete Cells"},
    {"DeleteCellsShiftedUp", Command("B1:B2", "Edit.Delete", "opt_ShiftUp"), "&Undo Delete Cells"},
    {"DeleteEntireRows", Command("B2", "Edit.Delete", "opt_EntireRow"), "&Undo Delete Rows"},
    {"DeleteEntireColumns", Command("A1", "Edit.Delete", "opt_EntireColumn"), "&Undo Delete Columns"},
    {"ClearContents", Command("A1:B5", "Edit.ClearContents"), "&Undo Clear Contents"},
    {"RowHeight", Command("A2:A3", "Format.RowHeight", nullptr, "44"), "&Undo Row Height"},
    {"ColumnWidth", Command("B1:C1", "Format.ColumnWidth", nullptr, "3.5"), "&Undo Column Width"},
    {"HideRows", Command("A2:A3", "Format.HideRows"), "&Undo Hide Rows"},
    {"UnhideRows", Command("A6:A8", "Format.UnhideRows"), "&Undo Unhide Rows"},
    {"HideColumns", Command("B1", "Format.HideColumns"), "&Undo Hide Columns"},
    {"UnhideColumns", Command("F1:H1", "Format.UnhideColumns"), "&Undo Unhide Columns"},
    {"InsertFromTheRowHeadingMenu",
     [](TogetherTest& t) {
         t.Select("2:3");
         ChooseInMenu("&Insert");
         t.RightClickRow(2);
     },
     "&Undo Insert Rows"},
    {"DeleteFromTheCellMenu",
     [](TogetherTest& t) {
         t.Select("B2");
         ChooseShift("opt_ShiftUp");
         ChooseInMenu("&Delete\u2026");
         QTest::mouseClick(t.Area().viewport(), Qt::RightButton, Qt::NoModifier,
                           t.Area().Layout().AreaRect({2, 2, 2, 2}).center());
     },
     "&Undo Delete Cells"},
    {"HideFromTheColumnHeadingMenu",
     [](TogetherTest& t) {
         t.Select("C:D");
         ChooseInMenu("&Hide");
         t.RightClickColumn(3);
     },
     "&Undo Hide Columns"},
    {"RowHeightFromTheRowHeadingMenu",
     [](TogetherTest& t) {
         t.Select("4:4");
         t.boxes->Input("50");
         ChooseInMenu("&Row Height\u2026");
         t.RightClickRow(4);
     },
     "&Undo Row Height"},
    {"Replace",
     [](TogetherTest& t) {
         t.Select("A5");
         EXPECT_TRUE(t.window->Replace(Looking("pump"), "Fan"));
     },
     "&Undo Replace"},
    {"ReplaceAll", [](TogetherTest& t) { EXPECT_EQ(t.window->ReplaceAll(Looking("pump"), "Fan"), 2); },
     "&Undo Replace All"},
};

TEST_P(EachNewEdit, UndoneGivesTheFirstStateAndRedoneTheSecond) {
    const EditCase& c = GetParam();
    StartWithSheet();
    const std::vector<std::string> first = State();
    c.edit(*this);
    Activate(); // the keys go to the window again once a dialog is gone
    const std::vector<std::string> second = State();
    ASSERT_NE(second, first) << "the edit changed nothing";
    EXPECT_EQ(UndoCaption(), c.undoCaption);
    Select("H10");
    Keys(Qt::Key_Z);
    EXPECT_EQ(State(), first);
    EXPECT_FALSE(UndoAction()->isEnabled()) << "one edit, one step";
    Keys(Qt::Key_Y);
    EXPECT_EQ(State(), second);
    Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(State(), second) << "nothing more to redo";
    EXPECT_TRUE(UndoAction()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Together, EachNewEdit, ::testing::ValuesIn(kNewEdits),
                         [](const ::testing::TestParamInfo<EditCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(TogetherTest, ReplaceAllOverTheWorkbookIsOneStep) {
    book->Worksheets().Add(nullptr, &book->Worksheets().Item(1)).Range("A1").SetValue(qel::Variant("pump"));
    StartWithSheet();
    qelxl::Worksheet& other = book->Worksheets().Item(2);
    const std::vector<std::string> first = State();
    SearchOptions o = Looking("pump");
    o.workbook = true;
    EXPECT_EQ(window->ReplaceAll(o, "Fan"), 3);
    ASSERT_EQ(other.Range("A1").Formula(), "Fan");
    Keys(Qt::Key_Z);
    EXPECT_EQ(State(), first);
    EXPECT_EQ(other.Range("A1").Formula(), "pump");
    EXPECT_FALSE(UndoAction()->isEnabled());
}

TEST_F(TogetherTest, ARefusedInsertRecordsNothing) {
    book->Worksheets().Item(1).Cells(qelxl::kMaxRows, 1).SetValue("last");
    StartWithSheet();
    TypeInto("A1", "42");
    const QString caption = UndoCaption();
    ASSERT_FALSE(caption.isEmpty());
    Select("B2");
    EXPECT_TRUE(window->RunCommand("Insert.Rows"));
    EXPECT_EQ(UndoCaption(), caption) << "pushing data off the sheet is refused";

    qelxl::Worksheet& house = NewMethodSheet("QFD", "House", 3, 3);
    Activate();
    EXPECT_EQ(UndoCaption(), "&Undo New Worksheet") << "the add-in's command is a step";
    TypeInto("A1", "x"); // a locked cell: refused
    EXPECT_EQ(UndoCaption(), "&Undo New Worksheet") << "the refused entry records nothing";
    Select("10:10");
    EXPECT_TRUE(window->RunCommand("Insert.Rows"));
    EXPECT_EQ(UndoCaption(), "&Undo Insert Rows") << "the house inserts through its own command";
    EXPECT_TRUE(house.ProtectContents());
}

// ---------------------------------------------------------------- what clears the list

TEST_F(TogetherTest, FindGoToCalculationAndExportLeaveTheList) {
    StartWithSheet();
    Select("A1");
    ASSERT_TRUE(window->RunCommand("Insert.Rows"));
    const QString caption = UndoCaption();
    ASSERT_EQ(caption, "&Undo Insert Rows");
    auto still = [&](const char* after) { EXPECT_EQ(UndoCaption(), caption) << "after " << after; };
    EXPECT_TRUE(window->FindNext(Looking("pump")));
    still("Find");
    EXPECT_TRUE(window->GoTo("C4"));
    still("Go To");
    boxes->Input("B3");
    ASSERT_TRUE(window->RunCommand("Edit.GoTo"));
    still("Edit > Go To");
    ASSERT_TRUE(window->RunCommand("Tools.ManualCalculation"));
    still("Manual Calculation");
    TypeInto("A2", "10"); // the sum waits for F9
    const QString typed = UndoCaption();
    ASSERT_NE(typed, caption);
    Select("H10");
    Keys(Qt::Key_F9, Qt::NoModifier);
    ASSERT_EQ(Active().Range("D2").Value(), qel::Variant(54.0)) << "F9 calculated";
    EXPECT_EQ(UndoCaption(), typed) << "after F9";
    Keys(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(UndoCaption(), typed) << "after Shift+F9";
    ASSERT_TRUE(window->RunCommand("Tools.AutomaticCalculation"));
    EXPECT_EQ(UndoCaption(), typed) << "after Automatic Calculation";
    dialogs->Choose({QString::fromStdString((home->Path() / "sheet.pdf").string())});
    ASSERT_TRUE(window->RunCommand("File.ExportPdf"));
    EXPECT_EQ(UndoCaption(), typed) << "after Export as PDF";
    Keys(Qt::Key_Z);
    EXPECT_EQ(Active().Range("A2").Value(), qel::Variant(1.0)) << "the typing undone";
    EXPECT_EQ(Active().Range("D2").Value(), qel::Variant(45.0)) << "and calculated";
    Keys(Qt::Key_Z);
    EXPECT_EQ(Active().Range("D1").Formula(), "=SUM(A1:C3)") << "the insert undone";
}

TEST_F(TogetherTest, OpeningARecentFileClearsTheList) {
    StartWithSheet();
    const std::string path = (home->Path() / "plan.xlsx").string();
    dialogs->Choose({QString::fromStdString(path)});
    ASSERT_TRUE(window->SaveAs());
    ASSERT_TRUE(window->CloseWorkbook());
    if (app.Workbooks().Count() == 0) window->NewWorkbook();
    Select("A1");
    ASSERT_TRUE(window->RunCommand("Format.HideRows"));
    ASSERT_FALSE(UndoCaption().isEmpty());
    ASSERT_TRUE(window->RunCommand("File.Recent1"));
    ASSERT_EQ(app.ActiveWorkbook().GetName(), "plan.xlsx");
    EXPECT_EQ(UndoCaption(), "");
}

// ---------------------------------------------------------------- recovery copies

class TogetherRecoveryTest : public TogetherTest {
protected:
    // The recovery copies written, each file's time of change.
    std::map<std::filesystem::path, std::filesystem::file_time_type> Copies() {
        std::map<std::filesystem::path, std::filesystem::file_time_type> out;
        std::error_code ec;
        const std::filesystem::path root = home->Path();
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".xlsx" &&
                it->path().parent_path().filename().string().rfind("session-", 0) == 0)
                out[it->path()] = it->last_write_time();
        return out;
    }
    void KeepCopies() {
        window->KeepRecoveryCopies();
        window->FinishRecoveryCopies();
    }
    // The hidden flag of row 3 and the height of row 4 in the one copy there is.
    std::pair<bool, double> InCopy() {
        const auto copies = Copies();
        if (copies.size() != 1) return {false, -1};
        qelxl::Application other;
        qelxl::Workbook& read = files_.open(other, copies.begin()->first.string(), nullptr, nullptr);
        qelxl::Worksheet& ws = read.Worksheets().Item(1);
        return {ws.Rows(3).Hidden(), ws.Rows(4).RowHeight()};
    }
    qelWorkbench::app::WorkbookFiles files_ = qelWorkbench::app::StandardFiles();
};

struct RecoveryEdit {
    const char* name;
    std::function<void(TogetherTest&)> edit;
    std::function<bool(std::pair<bool, double>)> seen; // the copy shows the edit
};

void PrintTo(const RecoveryEdit& c, std::ostream* out) {
    *out << c.name;
}

class RecoveryAfterEdit : public TogetherRecoveryTest, public ::testing::WithParamInterface<RecoveryEdit> {};

TEST_P(RecoveryAfterEdit, TheNextCopyHoldsTheEdit) {
    const RecoveryEdit& c = GetParam();
    StartWithSheet();
    TypeInto("H9", "first");
    KeepCopies();
    ASSERT_EQ(Copies().size(), 1u);
    ASSERT_FALSE(c.seen(InCopy()));
    c.edit(*this);
    window->Sync();
    KeepCopies();
    EXPECT_TRUE(c.seen(InCopy())) << "the copy lacks the edit";
}

const RecoveryEdit kRecoveryEdits[] = {
    RecoveryEdit{"HideRows", Command("A3", "Format.HideRows"),
                 [](std::pair<bool, double> s) { return s.first; }},
    RecoveryEdit{"RowHeight", Command("A4", "Format.RowHeight", nullptr, "61"),
                 [](std::pair<bool, double> s) { return s.second == 61; }},
    // Row 2 (30 points) moves to 4.
    RecoveryEdit{"InsertRows", Command("A1:A2", "Insert.Rows"),
                 [](std::pair<bool, double> s) { return s.second == 30; }},
};

INSTANTIATE_TEST_SUITE_P(Together, RecoveryAfterEdit, ::testing::ValuesIn(kRecoveryEdits),
                         [](const ::testing::TestParamInfo<RecoveryEdit>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(TogetherRecoveryTest, AnUndoAfterACopyIsCopiedToo) {
    StartWithSheet();
    Select("A3");
    ASSERT_TRUE(window->RunCommand("Format.HideRows"));
    KeepCopies();
    ASSERT_TRUE(InCopy().first);
    Keys(Qt::Key_Z);
    ASSERT_FALSE(Active().Rows(3).Hidden());
    KeepCopies();
    EXPECT_FALSE(InCopy().first);
}

// Undone back to the file as saved, the workbook still counts as changed (as
// after any edit), so its copy stays and holds the undone state.
TEST_F(TogetherRecoveryTest, AnUndoBackToTheSavedStateKeepsTheWorkbookUnsavedAndCopied) {
    StartWithSheet();
    dialogs->Choose({QString::fromStdString((home->Path() / "saved.xlsx").string())});
    ASSERT_TRUE(window->SaveAs());
    ASSERT_TRUE(book->Saved());
    Select("A3");
    ASSERT_TRUE(window->RunCommand("Format.HideRows"));
    KeepCopies();
    ASSERT_TRUE(InCopy().first);
    Keys(Qt::Key_Z);
    ASSERT_FALSE(Active().Rows(3).Hidden());
    EXPECT_FALSE(book->Saved());
    KeepCopies();
    ASSERT_EQ(Copies().size(), 1u);
    EXPECT_FALSE(InCopy().first);
}

// ---------------------------------------------------------------- access keys and shortcuts

// The access key of a caption: the letter after a single "&", 0 when none.
QChar AccessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

// "menu: entry and other entry share key k" for each clash among `actions`.
void KeyClashes(const QString& where, const QList<QAction*>& actions, QStringList& clashes) {
    std::map<QChar, QString> seen;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QChar key = AccessKey(a->text());
        if (key.isNull()) continue;
        auto [it, fresh] = seen.emplace(key, a->text());
        if (!fresh) clashes.push_back(where + ": " + it->second + " and " + a->text() + " share " + key);
        if (a->menu()) KeyClashes(where + " > " + a->text(), a->menu()->actions(), clashes);
    }
}

TEST_F(TogetherTest, EveryMenuAndEveryEntryHasAKeyOfItsOwn) {
    StartWithSheet();
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles.push_back(a->text().remove('&'));
    for (const char* title : {"File", "Edit", "View", "Insert", "Format", "Tools", "Window"})
        EXPECT_TRUE(titles.contains(title)) << title << " in " << titles.join(", ").toStdString();
    EXPECT_GT(titles.size(), 7) << "the add-in's menus";
    // The Window menu fills as it opens.
    emit window->Menu("Window")->aboutToShow();
    for (QAction* a : window->menuBar()->actions())
        if (a->menu()) emit a->menu()->aboutToShow();
    QStringList clashes;
    KeyClashes("bar", window->menuBar()->actions(), clashes);
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join("\n").toStdString();
}

struct PopupCase {
    const char* name;
    const char* selected;
    std::function<QPoint(qelWorkbench::app::SheetArea&)> where;
};

void PrintTo(const PopupCase& c, std::ostream* out) {
    *out << c.name;
}

class PopupKeys : public TogetherTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupKeys, EachEntryHasAKeyOfItsOwn) {
    StartWithSheet();
    Select(GetParam().selected);
    QStringList clashes;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) {
                shown = true;
                KeyClashes(m->objectName(), m->actions(), clashes);
                m->close();
            }
    });
    QTest::mouseClick(Area().viewport(), Qt::RightButton, Qt::NoModifier, GetParam().where(Area()));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join("\n").toStdString();
}

const PopupCase kPopups[] = {
    PopupCase{"Cell", "B2",
              [](qelWorkbench::app::SheetArea& a) {
                  return a.Layout().AreaRect({2, 2, 2, 2}).center();
              }},
    PopupCase{"RowHeading", "2:2", [](qelWorkbench::app::SheetArea& a) { return a.RowHeadingCenter(2); }},
    PopupCase{"ColumnHeading", "B:B",
              [](qelWorkbench::app::SheetArea& a) { return a.ColumnHeadingCenter(2); }},
};

INSTANTIATE_TEST_SUITE_P(Together, PopupKeys, ::testing::ValuesIn(kPopups),
                         [](const ::testing::TestParamInfo<PopupCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(TogetherTest, NoTwoActionsOfTheWindowShareAKey) {
    StartWithSheet();
    std::map<QString, QStringList> byKey;
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->shortcutContext() == Qt::WidgetShortcut) continue; // shown in the menu only
        for (const QKeySequence& k : a->shortcuts())
            byKey[k.toString()].push_back(a->objectName().isEmpty() ? a->text() : a->objectName());
    }
    // Shortcuts of the window's own that act wherever the window has the focus.
    for (QShortcut* s : window->findChildren<QShortcut*>())
        if (s->context() == Qt::WindowShortcut || s->context() == Qt::ApplicationShortcut)
            byKey[s->key().toString()].push_back("shortcut " + s->objectName());
    QStringList shared;
    for (const auto& [key, names] : byKey)
        if (names.size() > 1) shared.push_back(key + ": " + names.join(", "));
    EXPECT_TRUE(shared.isEmpty()) << shared.join("\n").toStdString();
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(TogetherTest&)> before; // with A1 selected
    std::function<bool(TogetherTest&)> reached;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyOnTheSheet : public TogetherTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyOnTheSheet, ReachesItsCommand) {
    const KeyCase& c = GetParam();
    StartWithSheet();
    Select("A1");
    QTest::qWait(0);
    if (c.before) c.before(*this);
    Area().setFocus();
    Keys(c.key, c.modifiers);
    EXPECT_TRUE(c.reached(*this));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window.get() && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
}

bool cellMenuSeen = false;

bool FindTabShown(bool replace) {
    QWidget* dialog = TopLevel("frm_Find");
    if (!dialog || !dialog->isVisible()) return false;
    auto* tabs = dialog->findChild<QTabBar*>();
    return tabs && tabs->currentIndex() == (replace ? 1 : 0);
}

void TypedThenUndone(TogetherTest& t) {
    t.TypeInto("A1", "5");
    t.Select("A1");
    t.Keys(Qt::Key_Z);
}

// In Manual mode A1 typed, so that D1 (which reads it) waits for a calculation.
void TypedInManualMode(TogetherTest& t) {
    t.app.SetCalculation(qelxl::xlCalculationManual);
    t.TypeInto("A1", "11");
    t.Select("A1");
}

bool CalculatedAfterTyping(TogetherTest& t) {
    return t.Active().Range("D1").Value() == qel::Variant(55.0);
}

const KeyCase kKeys[] = {
    KeyCase{"CtrlZUndoes", Qt::Key_Z, Qt::ControlModifier, [](TogetherTest& t) { t.TypeInto("A1", "5"); },
            [](TogetherTest& t) { return t.Active().Range("A1").Value() == qel::Variant(1.0); }},
    KeyCase{"CtrlYRedoes", Qt::Key_Y, Qt::ControlModifier, TypedThenUndone,
            [](TogetherTest& t) { return t.Active().Range("A1").Value() == qel::Variant(5.0); }},
    KeyCase{"CtrlShiftZRedoes", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, TypedThenUndone,
            [](TogetherTest& t) { return t.Active().Range("A1").Value() == qel::Variant(5.0); }},
    KeyCase{"CtrlFFinds", Qt::Key_F, Qt::ControlModifier, nullptr,
            [](TogetherTest&) { return FindTabShown(false); }},
    KeyCase{"CtrlHReplaces", Qt::Key_H, Qt::ControlModifier, nullptr,
            [](TogetherTest&) { return FindTabShown(true); }},
    KeyCase{"F5GoesTo", Qt::Key_F5, Qt::NoModifier, [](TogetherTest& t) { t.boxes->Input("C4"); },
            [](TogetherTest& t) { return t.app.Selection().Address(false, false) == "C4"; }},
    KeyCase{"F9Calculates", Qt::Key_F9, Qt::NoModifier,
            TypedInManualMode, CalculatedAfterTyping},
    KeyCase{"ShiftF9CalculatesTheSheet", Qt::Key_F9, Qt::ShiftModifier,
            TypedInManualMode, CalculatedAfterTyping},
    KeyCase{"CtrlASelectsAll", Qt::Key_A, Qt::ControlModifier, nullptr,
            [](TogetherTest& t) { return t.app.Selection().Address() == t.Active().Cells().Address(); }},
    KeyCase{"DeleteClears", Qt::Key_Delete, Qt::NoModifier, nullptr,
            [](TogetherTest& t) { return t.Active().Range("A1").Value().IsEmpty(); }},
    KeyCase{"ShiftF10OpensTheCellMenu", Qt::Key_F10, Qt::ShiftModifier,
            [](TogetherTest&) {
                cellMenuSeen = false;
                QTimer::singleShot(0, [] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* m = qobject_cast<QMenu*>(w);
                            m && m->isVisible() && m->objectName() == "cellMenu") {
                            cellMenuSeen = true;
                            m->close();
                        }
                });
            },
            [](TogetherTest&) { return cellMenuSeen; }},
};

INSTANTIATE_TEST_SUITE_P(Together, KeyOnTheSheet, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace windowtest::together
