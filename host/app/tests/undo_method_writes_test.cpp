// Undo after a command of a method menu takes back what the command wrote,
// as one step of its own, and leaves the user's edit before it to be undone:
// whatever kind of content an edit's record holds (notes, links, validation,
// names, row and column sizes, hidden lines, hidden sheets, shapes).
#include "undo_fixture.h"

#include "qelWorkbench/Addin.h"
#include "qelWorkbench/Catalogue.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace windowtest {
namespace {

class MethodWritesTest;

// The user's edit, kept for Undo; what the command writes that the edit's
// undo would put back; that content, read.
struct WrittenKind {
    const char* name;
    std::function<void(MethodWritesTest&)> edit;
    std::function<void(qelxl::Workbook&)> write;
    std::function<std::string(qelxl::Workbook&)> read;
};

void PrintTo(const WrittenKind& k, std::ostream* os) {
    *os << k.name;
}

class MethodWritesTest : public UndoTest, public ::testing::WithParamInterface<WrittenKind> {
public:
    qelxl::Worksheet& Sheet(const char* name) { return book->Worksheets().Item(name); }
    void ShowTab(const char* name) {
        for (int i = 0; i < window->Tabs()->count(); ++i)
            if (window->Tabs()->tabText(i).toStdString() == name) {
                ASSERT_TRUE(window->ActivateTab(i));
                return;
            }
        FAIL() << "no tab " << name;
    }
    // A library's command of its own menu, as the optimiser's menu is added.
    void AddCommand(std::function<void()> body) {
        qelWorkbench::CommandEntry entry;
        entry.id = "Trial.Write";
        entry.caption = "Write";
        entry.menu = "Trial";
        entry.member = "Trial.Write";
        entry.call = [body = std::move(body)](qelWorkbench::CommandContext&) { body(); };
        window->GetAddin().GetCatalogue().Add(std::move(entry));
    }
};

qelxl::Worksheet& S1(qelxl::Workbook& b) {
    return b.Worksheets().Item("Sheet1");
}

// The user's row height (rows) or column width, through its dialog.
void UserSize(MethodWritesTest& t, bool rows) {
    t.Select(rows ? "E3" : "C1");
    t.boxes->Input(rows ? "30" : "20");
    ASSERT_TRUE(t.window->AskLineSize(rows));
}

// The user's text typed into the shape Box.
void TypeIntoBox(MethodWritesTest& t) {
    qelxl::Worksheet& s1 = S1(*t.book);
    ASSERT_TRUE(t.window->UserEdit(
        {qelWorkbench::app::EditScope::Kind::ShapeText, s1.Cells(1, 1), "Typing \"typed\" in Box", "Box"},
        [&] {
            s1.Shapes().Find("Box")->TextFrame.SetText("typed");
            return true;
        }));
}

const WrittenKind kKinds[] = {
    {"ANoteOnTheCellTyped", [](MethodWritesTest& t) { t.TypeInto("D9", "x"); },
     [](qelxl::Workbook& b) { S1(b).Range("D9").AddComment("from the command"); },
     [](qelxl::Workbook& b) { return S1(b).Range("D9").NoteText(); }},
    {"ALinkOnTheCellTyped", [](MethodWritesTest& t) { t.TypeInto("D9", "x"); },
     [](qelxl::Workbook& b) {
         S1(b).Objects().Hyperlinks.Add({9, 4, 9, 4}, "https://example.org/pump");
     },
     [](qelxl::Workbook& b) {
         const qelxl::Hyperlink* link = S1(b).Objects().Hyperlinks.Find(9, 4);
         return link ? link->Address : std::string("none");
     }},
    {"ValidationOfTheCellTyped", [](MethodWritesTest& t) { t.TypeInto("D9", "x"); },
     [](qelxl::Workbook& b) {
         S1(b).Objects().Validation.Add({9, 4, 9, 4}, qelxl::xlValidateWholeNumber, qelxl::xlValidAlertStop,
                                        qelxl::xlBetween, "1", "9");
     },
     [](qelxl::Workbook& b) {
         const qelxl::Validation* v = S1(b).Objects().Validation.At(9, 4);
         return v ? v->Formula2 : std::string("none");
     }},
    {"ANameTheCutRewrote",
     [](MethodWritesTest& t) {
         t.Select("A1");
         t.Keys(Qt::Key_X);
         t.Select("C1");
         t.Keys(Qt::Key_V);
     },
     [](qelxl::Workbook& b) { b.Names().Item("Rate").SetRefersTo("=Sheet1!$F$1"); },
     [](qelxl::Workbook& b) { return b.Names().Item("Rate").RefersTo(); }},
    {"AHeightOfTheRowSized", [](MethodWritesTest& t) { UserSize(t, true); },
     [](qelxl::Workbook& b) { S1(b).Rows(3).SetRowHeight(50); },
     [](qelxl::Workbook& b) { return std::to_string(S1(b).Rows(3).RowHeight()); }},
    {"TheRowSizedHidden", [](MethodWritesTest& t) { UserSize(t, true); },
     [](qelxl::Workbook& b) { S1(b).Rows(3).SetHidden(true); },
     [](qelxl::Workbook& b) { return std::string(S1(b).Rows(3).Hidden() ? "hidden" : "shown"); }},
    {"TheColumnSizedHidden", [](MethodWritesTest& t) { UserSize(t, false); },
     [](qelxl::Workbook& b) { S1(b).Columns(3).SetHidden(true); },
     [](qelxl::Workbook& b) { return std::string(S1(b).Columns(3).Hidden() ? "hidden" : "shown"); }},
    {"ASheetHiddenAfterTheUserHidOne",
     [](MethodWritesTest& t) {
         t.ShowTab("Sheet3");
         ASSERT_TRUE(t.window->HideSheet());
     },
     [](qelxl::Workbook& b) { b.Worksheets().Item("Sheet2").SetVisible(qelxl::xlSheetHidden); },
     [](qelxl::Workbook& b) { return std::to_string(b.Worksheets().Item("Sheet2").Visible()); }},
    {"TheShapeWhoseTextWasTyped", TypeIntoBox,
     // The text stays as typed; the size, which the step puts back with it, changes.
     [](qelxl::Workbook& b) { S1(b).Shapes().Find("Box")->Width = 300; },
     [](qelxl::Workbook& b) { return std::to_string(S1(b).Shapes().Find("Box")->Width); }},
    {"AMergeOverTheCellTyped", [](MethodWritesTest& t) { t.TypeInto("D9", "x"); },
     [](qelxl::Workbook& b) { S1(b).Range("D9:E9").Merge(); },
     [](qelxl::Workbook& b) { return S1(b).Range("D9").MergeArea().Address(false, false); }},
    {"TheFormatsOfTheCellTypedCleared",
     [](MethodWritesTest& t) {
         S1(*t.book).Range("D9").Font().SetBold(true);
         t.TypeInto("D9", "x");
     },
     [](qelxl::Workbook& b) { S1(b).Range("D9").ClearFormats(); },
     [](qelxl::Workbook& b) {
         return std::string(S1(b).Objects().Formats.At(9, 4).Font.Bold ? "bold" : "plain");
     }},
    // The note stays as written, its box is sized and filled (as the check
    // commands narrow theirs): the typing's undo would put the old box back.
    {"TheBoxOfTheNoteOnTheCellTyped",
     [](MethodWritesTest& t) {
         S1(*t.book).Range("D9").AddComment("Measured at 1 m");
         t.TypeInto("D9", "x");
     },
     [](qelxl::Workbook& b) {
         qelxl::Shape& box = S1(b).Range("D9").Comment()->Shape();
         box.Width = 300;
         box.Fill.ForeColor.SetRGB(qelxl::RGB(255, 255, 0));
     },
     [](qelxl::Workbook& b) {
         const qelxl::Shape& box = std::as_const(*S1(b).Range("D9").Comment()).Shape();
         return std::to_string(box.Width) + " " + std::to_string(box.Fill.ForeColor.RGB);
     }},
    // The sheet protected under the typed date: the undo would put the cell's
    // format back and then be refused its contents, leaving a bare number.
    {"TheSheetOfTheDateTypedProtected", [](MethodWritesTest& t) { t.TypeInto("A5", "1/2/2024"); },
     [](qelxl::Workbook& b) { S1(b).Protect(); },
     [](qelxl::Workbook& b) {
         return S1(b).Objects().Formats.At(5, 1).NumberFormat + (S1(b).ProtectContents() ? " protected" : "");
     }},
    // The text stays, its look changes (as Affinity's Modify dialog writes an idea's).
    {"TheLookOfTheShapeWhoseTextWasTyped", TypeIntoBox,
     [](qelxl::Workbook& b) {
         qelxl::TextFrame& frame = S1(b).Shapes().Find("Box")->TextFrame;
         frame.Characters().Size = 16;
         frame.HorizontalAlignment = qelxl::xlCenter;
     },
     [](qelxl::Workbook& b) {
         const qelxl::TextFrame& frame = S1(b).Shapes().Find("Box")->TextFrame;
         return std::to_string(frame.Font().Size) + " " + std::to_string(frame.HorizontalAlignment.get());
     }},
    {"ThePartOfTheShapesTextInBold", TypeIntoBox,
     [](qelxl::Workbook& b) { S1(b).Shapes().Find("Box")->TextFrame.Characters(2, 2).Bold = true; },
     [](qelxl::Workbook& b) {
         return std::string(S1(b).Shapes().Find("Box")->TextFrame.FontAt(3).Bold ? "bold" : "plain");
     }},
};

TEST_P(MethodWritesTest, UndoAfterTheCommandTakesBackWhatItWrote) {
    const WrittenKind& k = GetParam();
    qelxl::Worksheet& s1 = S1(*book);
    s1.Range("A1").SetValue(4.0);
    book->Names().Add("Rate", "=Sheet1!$A$1");
    s1.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 200, 100, 120, 30).SetName("Box");
    Start();
    Activate();
    k.edit(*this);
    window->Sync();
    ASSERT_TRUE(Undo()->isEnabled()) << "the user's edit is kept";
    const std::string before = k.read(*book);
    AddCommand([&] { k.write(*book); });
    ASSERT_TRUE(window->RunCommand("Trial.Write"));
    const std::string written = k.read(*book);
    ASSERT_NE(written, before) << "the command wrote nothing";

    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty())
        << window->statusBar()->currentMessage().toStdString();
    const std::string edit = Undo()->text().toStdString();
    ASSERT_TRUE(Undo()->isEnabled());

    Area().setFocus();
    Keys(Qt::Key_Z);
    EXPECT_EQ(k.read(*book), before) << "Undo took back what the command wrote";
    EXPECT_TRUE(Undo()->isEnabled()) << "the user's edit stays to be undone";
    EXPECT_NE(Undo()->text().toStdString(), edit);
    Keys(Qt::Key_Y);
    EXPECT_EQ(k.read(*book), written) << "Redo wrote it again";
}

// A command that opens a workbook (a report, a copy) clears the list, as
// File > New does: the list follows the workbooks open.
class MethodOpensTest : public MethodWritesTest {};

TEST_F(MethodOpensTest, ACommandThatOpensAWorkbookClearsTheList) {
    Start();
    Activate();
    TypeInto("A1", "42");
    ASSERT_TRUE(Undo()->isEnabled());
    AddCommand([&] {
        S1(*book).Range("B1").SetValue(7.0);
        app.Workbooks().Add();
    });
    ASSERT_TRUE(window->RunCommand("Trial.Write"));
    window->Sync();
    EXPECT_EQ(app.Workbooks().Count(), 2);
    EXPECT_FALSE(Undo()->isEnabled());
    EXPECT_EQ(S1(*book).Range("B1").Value(), qel::Variant(7.0));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MethodWritesTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<WrittenKind>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(UndoTest, UndoAfterACommentAddedByItsDialogTakesBackTheComment) {
    Start();
    Activate();
    qelxl::Worksheet& house = NewMethodSheet("QFD", "House", 2, 2);
    Activate();
    TypeInto("D9", "Quiet");
    ASSERT_EQ(Undo()->text().toStdString(), "&Undo Typing \"Quiet\" in D9");
    Select("D9"); // Enter went on to D10
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->objectName() != "frm_CommentHyperlink") return;
        shown = true;
        form->findChild<QTextEdit*>("tb_CommentText")->setPlainText("Measured at 1 m");
        form->findChild<QPushButton*>("but_ApplyComment")->click();
        form->findChild<QPushButton*>("but_Close")->click();
    });
    ASSERT_TRUE(window->RunCommand("Tavrin.CellComment"));
    ASSERT_TRUE(shown) << "no comment dialog";
    ASSERT_EQ(house.Range("D9").NoteText(), "Measured at 1 m");
    Activate();
    Area().setFocus();
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo Comment and Hyperlink");
    Keys(Qt::Key_Z);
    EXPECT_EQ(house.Range("D9").NoteText(), "");
    EXPECT_EQ(house.Range("D9").Value(), qel::Variant("Quiet"));
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo Typing \"Quiet\" in D9");
    Keys(Qt::Key_Y);
    EXPECT_EQ(house.Range("D9").NoteText(), "Measured at 1 m");
}

} // namespace
} // namespace windowtest
