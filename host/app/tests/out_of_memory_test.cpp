// Memory running out inside a command, at one of its own allocations at a
// time (the Nth, for N sampled up to the count of allocations the command
// makes): no command ends the program, and afterwards the workbook saved is
// the one saved before, part by part, or the message said that part of the
// command went in and Undo takes it back. A file save leaves the old file as
// it was, an open leaves no workbook half open, a calculation is made whole by
// the next one.
//
// A few points of each command run here; QEL_OOM_POINTS=n runs n of each
// (all when a command makes fewer), as bench/workbench/out-of-memory does;
// QEL_OOM_AT=n runs the nth allocation alone, to follow up one a sweep found.
// QEL_OOM_CALLERS=all fails Qt's own allocations too (failing_allocations.h).
#include "UndoList.h"
#include "saved_parts.h"
#include "undo_fixture.h"

#include "failing_allocations.h"
#include "support/test_home.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <set>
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

// What stands for the workbook when a run is compared with another.
enum class Measure {
    Book,       // Book1 saved as a copy
    File,       // the file Save writes, as it lies on the disk
    Opened,     // the workbooks open: Book1, and the one Open opens when it opens
    Calculated, // Book1, once calculated again
};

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

    using WindowTest::Boxes;
    using WindowTest::dialogs;
    using WindowTest::home;
    using WindowTest::NewMethodSheet;
    using WindowTest::PressKeys;
    using WindowTest::Press;
    using UndoTest::Select;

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

struct CommandKind {
    const char* name;
    std::function<void(Session&)> prepare;
    // The menu entry the command is chosen by, as the menu chooses it (its
    // action found before memory runs short), or else what the person does.
    const char* entry = nullptr;
    std::function<void(Session&)> run = {};
    Measure measure = Measure::Book;
    // A cell the person can type into afterwards, on the sheet the command
    // leaves active (a method sheet is protected but for its entries).
    const char* typedAfter = "H20";
};

void PrintTo(const CommandKind& k, std::ostream* out) {
    *out << k.name;
}

void Choose(Session& s, const char* id) {
    s.window->RunCommand(id);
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

const CommandKind kKinds[] = {
    {"Typing",
     [](Session& s) {
         s.Select("C5");
         s.PressKeys("=A1+B1*2");
     },
     nullptr, [](Session& s) { s.Press(Qt::Key_Return); }},
    {"DeleteKey", [](Session& s) { s.Select("A1:C3"); }, nullptr, [](Session& s) { s.Press(Qt::Key_Delete); }},
    {"ClearContents", [](Session& s) { s.Select("A2:D2"); }, "Edit.ClearContents"},
    {"Paste",
     [](Session& s) {
         s.Select("A1:B3");
         Choose(s, "Edit.Copy");
         s.Select("F2");
     },
     "Edit.Paste"},
    {"PasteFromAnotherProgram",
     [](Session& s) {
         QGuiApplication::clipboard()->setText("x\t3/4/2024\n=A1*3\t4\n");
         s.Select("F8");
     },
     "Edit.Paste"},
    {"Cut", [](Session& s) { s.Select("A1:A3"); }, "Edit.Cut"},
    {"CutAndPaste",
     [](Session& s) {
         s.Select("A1:A3");
         Choose(s, "Edit.Cut");
         s.Select("G1");
     },
     "Edit.Paste"},
    {"InsertRows", [](Session& s) { s.Select("2:2"); }, "Insert.Rows"},
    {"DeleteRows", [](Session& s) { s.Select("2:3"); }, "Edit.Delete"},
    {"DeleteColumns", [](Session& s) { s.Select("B:B"); }, "Edit.Delete"},
    {"UndoTyping", [](Session& s) { s.TypeInto("A1", "9"); }, "Edit.Undo"},
    {"UndoDeleteRows",
     [](Session& s) {
         s.Select("2:3");
         Choose(s, "Edit.Delete");
     },
     "Edit.Undo"},
    {"UndoDeleteSheet",
     [](Session& s) {
         const long sheets = s.book->Worksheets().Count();
         Choose(s, "Edit.DeleteSheet");
         ASSERT_EQ(s.book->Worksheets().Count(), sheets - 1);
     },
     "Edit.Undo"},
    {"RedoDeleteColumns",
     [](Session& s) {
         s.Select("B:C");
         Choose(s, "Edit.Delete");
         Choose(s, "Edit.Undo");
     },
     "Edit.Redo"},
    // The methods' commands, whose code traps its own errors.
    {"QFDInsertRows",
     [](Session& s) {
         s.NewMethodSheet("QFD", "House", 3, 3);
         s.Select("D10");
     },
     "Tavrin.InsertRow", {}, Measure::Book, "D9"},
    {"FMEAInsertRows",
     [](Session& s) {
         Choose(s, "FMEA.NewWorksheet");
         s.Select("C12:C13");
     },
     "FMEA.InsertRow"},
    {"FMEAColourRisk",
     [](Session& s) {
         Choose(s, "FMEA.NewWorksheet");
         Choose(s, "FMEA.InsertRow");
     },
     "FMEA.AddRPNColor"},
    {"Replace", [](Session&) {}, "Edit.Replace"},
    {"ReplaceAll", [](Session& s) { ReplaceWith(s, "A3", "A2"); }, nullptr,
     [](Session& s) { s.FindDialog()->findChild<QPushButton*>("but_ReplaceAll")->click(); }},
    {"InsertWorksheet", [](Session&) {}, "Insert.Worksheet"},
    {"Calculate",
     [](Session& s) {
         Choose(s, "Tools.ManualCalculation");
         s.TypeInto("A1", "10");
     },
     "Tools.CalculateNow", {}, Measure::Calculated},
    {"Save",
     [](Session& s) {
         s.dialogs->Choose({QString::fromStdString(s.File("book.xlsx").string())});
         Choose(s, "File.SaveAs");
         s.TypeInto("A2", "20");
     },
     "File.Save", {}, Measure::File},
    {"Open", WriteFileToOpen, "File.Open", {}, Measure::Opened},
};

// Runs the command of `kind`, prepared, with memory running out at its
// allocation `failAt` (none: 0); the allocations it made, and whether the one
// named failed.
struct Ran {
    long count = 0;
    bool failed = false;
};
Ran RunCommandOf(const CommandKind& kind, Session& s, long failAt, Callers callers) {
    QAction* entry = kind.entry ? s.window->CommandAction(kind.entry) : nullptr;
    AllocationCount allocations(failAt, callers);
    entry ? entry->trigger() : kind.run(s);
    return {allocations.Counted(), allocations.Failed()};
}

long PointsPerKind() {
    const char* points = std::getenv("QEL_OOM_POINTS");
    return points ? std::max(1L, std::atol(points)) : 3;
}

Callers CallersFailed() {
    const char* callers = std::getenv("QEL_OOM_CALLERS");
    return callers && std::string(callers) == "all" ? Callers::All : Callers::Own;
}

// `points` allocations of 1..count, evenly spread, the first and the last among them.
std::vector<long> Sample(long count, long points) {
    std::vector<long> at;
    if (points >= count) {
        for (long n = 1; n <= count; ++n)
            at.push_back(n);
        return at;
    }
    for (long i = 0; i < points; ++i)
        at.push_back(points == 1 ? count : 1 + i * (count - 1) / (points - 1));
    return at;
}

// The allocations to fail of a command that makes `count`.
std::vector<long> Points(long count) {
    if (const char* at = std::getenv("QEL_OOM_AT")) return {std::max(1L, std::atol(at))};
    return Sample(count, PointsPerKind());
}

std::vector<std::string> NewBoxes(Session& s, size_t from) {
    std::vector<std::string> out;
    const std::vector<std::string> all = s.Boxes();
    for (size_t i = from; i < all.size(); ++i)
        out.push_back(all[i].substr(all[i].find(": ") + 2));
    return out;
}

// How a point ended.
struct Tally {
    long notCarriedOut = 0, undoTakesIt = 0, redoTakesIt = 0, otherMessage = 0, absorbed = 0, notReached = 0;
};

class OutOfMemory : public ::testing::TestWithParam<CommandKind> {};

TEST_P(OutOfMemory, EndsTheCommandAndLeavesTheWorkbookWhole) {
    const CommandKind& kind = GetParam();
    const Callers callers = CallersFailed();
    // A run without failure: the allocations the command makes, the workbook
    // it leaves, its messages, and the workbook an Undo of it leaves (which
    // an edit given back matches).
    long count = 0;
    std::optional<SavedParts> done, undone;
    std::vector<std::string> doneTold;
    {
        Session s;
        kind.prepare(s);
        const size_t told = s.boxes->Count();
        count = RunCommandOf(kind, s, 0, callers).count;
        doneTold = NewBoxes(s, told);
        if (kind.measure == Measure::Calculated) Choose(s, "Tools.CalculateNow");
        done = s.Saved("done", kind.measure);
        if (kind.measure == Measure::Book && s.window->CommandAction("Edit.Undo")->isEnabled()) {
            Choose(s, "Edit.Undo");
            undone = s.Saved("undone", kind.measure);
        }
    }
    ASSERT_GT(count, 0) << "the command did not run";
    Tally tally;
    for (long n : Points(count)) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        Session s;
        kind.prepare(s);
        const SavedParts before = s.Saved("before", kind.measure);
        const std::string fileBefore = FileBytes(s.File("book.xlsx"));
        const long books = s.app.Workbooks().Count();
        const size_t told = s.boxes->Count();
        if (!RunCommandOf(kind, s, n, callers).failed) {
            ++tally.notReached;
            continue;
        }
        const std::vector<std::string> boxes = NewBoxes(s, told);
        auto now = [&] { return s.Saved("after", kind.measure); };
        // As it was: as saved before, or as Undo gives back the whole command.
        auto asBefore = [&](const SavedParts& after) {
            std::vector<std::string> differences = PartDifferences(before, after);
            if (!differences.empty() && undone && PartDifferences(*undone, after).empty()) differences.clear();
            return differences;
        };
        if (boxes == doneTold) {
            // The failure was met and got round: the command did all it does.
            ++tally.absorbed;
            if (kind.measure == Measure::Calculated) Choose(s, "Tools.CalculateNow");
            EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{});
        } else if (boxes.front() == kNotCarriedOut) {
            ++tally.notCarriedOut;
            if (kind.measure == Measure::File) {
                EXPECT_EQ(FileBytes(s.File("book.xlsx")), fileBefore) << "the saved file changed";
            } else if (kind.measure == Measure::Calculated) {
                Choose(s, "Tools.CalculateNow");
                EXPECT_EQ(PartDifferences(*done, now()), std::vector<std::string>{});
            } else {
                EXPECT_EQ(s.app.Workbooks().Count(), books) << "a workbook was left half open";
                EXPECT_EQ(asBefore(now()), std::vector<std::string>{});
            }
        } else if (boxes.front() == kUndoTakesIt) {
            ++tally.undoTakesIt;
            ASSERT_TRUE(s.window->CommandAction("Edit.Undo")->isEnabled()) << "the message promised Undo";
            Choose(s, "Edit.Undo");
            EXPECT_EQ(asBefore(now()), std::vector<std::string>{});
        } else if (boxes.front() == kRedoTakesIt) {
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
            std::cout << "[ told     ] " << kind.name << ", allocation " << n << ": " << boxes.front() << "\n";
            EXPECT_EQ(boxes.front().find(kOutOfMemory), std::string::npos) << boxes.front();
            if (kind.measure == Measure::File) {
                EXPECT_EQ(FileBytes(s.File("book.xlsx")), fileBefore) << "the saved file changed";
            } else {
                const SavedParts after = now();
                if (!asBefore(after).empty()) {
                    EXPECT_EQ(PartDifferences(*done, after), std::vector<std::string>{}) << boxes.front();
                }
            }
        }
        EXPECT_LE(std::count_if(boxes.begin(), boxes.end(),
                                [](const std::string& box) { return box.starts_with(kOutOfMemory); }),
                  1)
            << "told more than once: " << ::testing::PrintToString(boxes);
        // The window goes on working.
        s.TypeInto(kind.typedAfter, "42");
        EXPECT_EQ(s.Active().Range(kind.typedAfter).Value(), qel::Variant(42.0));
    }
    std::cout << "[ points   ] " << kind.name << ": " << count << " allocations; " << tally.notCarriedOut
              << " not carried out, " << tally.undoTakesIt << " Undo takes back, " << tally.redoTakesIt
              << " Redo makes again, " << tally.otherMessage << " the command's own message, " << tally.absorbed
              << " got round, " << tally.notReached << " not reached\n";
}

INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemory, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<CommandKind>& i) { return std::string(i.param.name); });

// The workbook writer with memory running out at one of its allocations
// (thirty spread over them, and each of the last twenty, made once the file
// is replaced), over a file saved before: the save fails leaving the file and the
// workbook as they were, or it is done whole, the file holding the workbook
// and the workbook saved.
TEST(WorkbookSave, LeavesTheOldFileOrIsDoneWholeWhenMemoryRunsOut) {
    hosttest::TestHome home;
    const std::string file = (home.Path() / "book.xlsx").string();
    auto make = [&](qelxl::Application& app) -> qelxl::Workbook& {
        qelxl::Workbook& book = app.GetWorkbooks().Add();
        book.ActiveSheet().Range("A1").SetValue(qel::Variant("old"));
        qel::xlsx::saveWorkbook(book, file);
        book.ActiveSheet().Range("A1").SetValue(qel::Variant(20.0));
        book.ActiveSheet().Range("B1").SetFormula("=A1*2");
        return book;
    };
    long count = 0;
    {
        qelxl::Application app;
        qelxl::Workbook& book = make(app);
        AllocationCount counting;
        qel::xlsx::saveWorkbook(book, file);
        count = counting.Counted();
    }
    ASSERT_GT(count, 0);
    std::set<long> points;
    for (long n : Sample(count, 30))
        points.insert(n);
    for (long n = std::max(1L, count - 19); n <= count; ++n)
        points.insert(n);
    long failed = 0;
    for (long n : points) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        qelxl::Application app;
        qelxl::Workbook& book = make(app);
        const std::string before = FileBytes(file);
        bool ranOut = false;
        {
            AllocationCount failing(n);
            try {
                qel::xlsx::saveWorkbook(book, file);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            } catch (const qel::Error& e) {
                ranOut = true;
                EXPECT_EQ(e.Number(), qel::vb::OutOfMemory) << e.Description();
            }
        }
        failed += ranOut;
        if (ranOut) {
            EXPECT_EQ(FileBytes(file), before) << "the file changed, yet the save failed";
            EXPECT_FALSE(book.Saved());
            continue;
        }
        EXPECT_TRUE(book.Saved());
        qelxl::Application reader;
        qelxl::Workbook& read = qel::xlsx::openWorkbook(reader, file);
        EXPECT_EQ(read.ActiveSheet().Range("B1").Value(), qel::Variant(40.0)) << "the save was not done whole";
    }
    EXPECT_GT(failed, 0) << "memory never ran out inside the save";
}

// A step of the undo list taken back or made again with memory running out
// at each of its allocations in turn, where no room is kept back for it: the
// workbook is left as it was, the step waiting as it did, or as the step
// leaves it.
struct Turn {
    const char* name;
    qelWorkbench::app::EditScope::Kind kind;
    const char* area;
    std::function<void(qelxl::Worksheet&)> edit;
    bool redo;
};

void PrintTo(const Turn& t, std::ostream* out) {
    *out << t.name;
}

const Turn kTurns[] = {
    {"UndoDeleteSheet", qelWorkbench::app::EditScope::Kind::Sheets, "A1", [](qelxl::Worksheet& ws) { ws.Delete(); },
     false},
    {"RedoDeleteColumns", qelWorkbench::app::EditScope::Kind::DeleteColumns, "B:C",
     [](qelxl::Worksheet& ws) { ws.Range("B:C").Delete(qelxl::xlShiftToLeft); }, true},
};

class UndoListTurn : public ::testing::TestWithParam<Turn> {};

TEST_P(UndoListTurn, IsWholeOrNotAtAllWhenMemoryRunsOut) {
    const Turn& t = GetParam();
    hosttest::TestHome home;
    struct Made {
        qelxl::Application app;
        qelxl::Workbook* book = nullptr;
        std::unique_ptr<qelWorkbench::app::UndoList> list;
        bool Turn(bool redo) { return redo ? list->Redo() : list->Undo(); }
    };
    // Two sheets reading each other, the step made (and for a redo undone).
    auto make = [&](Made& m) {
        m.book = &m.app.Workbooks().Add();
        qelxl::Worksheet& s1 = m.book->Worksheets().Item(1);
        s1.Range("A1:D3").SetValues({{1.0, 2.0, 3.0, 4.0}, {5.0, 6.0, 7.0, 8.0}, {9.0, 10.0, 11.0, 12.0}});
        s1.Range("E1").SetFormula("=SUM(A1:D1)");
        s1.Range("C2").SetValue(qel::Variant("text"));
        qelxl::Worksheet& s2 = m.book->Worksheets().Add(nullptr, &s1);
        s2.Range("A1").SetFormula("=Sheet1!D3*2");
        s2.Range("A2").SetFormula("=SUM(Sheet1!A1:E3)");
        s1.Range("F1").SetFormula("=Sheet2!A2+1");
        s1.Activate();
        m.list = std::make_unique<qelWorkbench::app::UndoList>(m.app);
        qelWorkbench::app::UndoList::StepPtr step = m.list->Begin({t.kind, s1.Range(t.area), t.name});
        t.edit(s1);
        ASSERT_EQ(m.list->Keep(std::move(step)), qelWorkbench::app::UndoList::Kept::Yes);
        if (t.redo) {
            ASSERT_TRUE(m.list->Undo());
        }
    };
    const std::string file = (home.Path() / "book.xlsx").string();
    long count = 0;
    std::optional<SavedParts> done;
    {
        Made m;
        make(m);
        {
            AllocationCount counting;
            ASSERT_TRUE(m.Turn(t.redo));
            count = counting.Counted();
        }
        done = SaveParts(*m.book, file);
    }
    ASSERT_GT(count, 0);
    long refused = 0;
    // Thirty points a step in CI, more as the sweep asks.
    for (long n : Sample(count, std::max(PointsPerKind(), 30L))) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        Made m;
        make(m);
        const SavedParts before = SaveParts(*m.book, file);
        bool ranOut = false;
        {
            AllocationCount failing(n);
            try {
                m.Turn(t.redo);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
        }
        if (!ranOut) {
            EXPECT_EQ(PartDifferences(*done, SaveParts(*m.book, file)), std::vector<std::string>{});
            continue;
        }
        ++refused;
        EXPECT_EQ(PartDifferences(before, SaveParts(*m.book, file)), std::vector<std::string>{});
        // The step waits as it did, and goes in whole when taken again.
        ASSERT_TRUE(t.redo ? m.list->CanRedo() : m.list->CanUndo());
        ASSERT_TRUE(m.Turn(t.redo));
        EXPECT_EQ(PartDifferences(*done, SaveParts(*m.book, file)), std::vector<std::string>{});
    }
    EXPECT_GT(refused, 0) << "memory never ran out inside the step";
}

INSTANTIATE_TEST_SUITE_P(Steps, UndoListTurn, ::testing::ValuesIn(kTurns),
                         [](const ::testing::TestParamInfo<Turn>& i) { return std::string(i.param.name); });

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
    for (long n : Sample(count, PointsPerKind())) {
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
