// The labelled boxes of a method worksheet filled in with the mouse and the
// keys: double-click or F2 opens an editor over the box, Enter or a click
// elsewhere commits, Escape cancels, Undo takes the text back, and the file
// keeps it.
#include "method_sheets.h"

#include "qel/sheet/shapes.h"
#include "qel/xlsx/xlsx.h"

#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

namespace windowtest {
namespace {

class ShapeTextTest : public MethodSheetTest {
protected:
    const qelxl::Shape& Box(const char* name) { return *Active().Shapes().Find(name); }
    std::string Text(const char* name) { return Box(name).TextFrame.Text; }
    QPoint Centre(const char* name) {
        const std::optional<QPoint> at = Area().ShapeCenter(name);
        EXPECT_TRUE(at) << name << " cannot be clicked";
        return at.value_or(QPoint());
    }
    void Click(const char* name) { QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, Centre(name)); }
    // A double click as the mouse makes it: press, release, double click, release.
    void DoubleClick(const char* name) {
        const QPoint at = Centre(name);
        QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QLineEdit* Editor() { return Area().ShapeEditor(); }
};

TEST_F(ShapeTextTest, ATitleBlockIsFilledInByTypingOnAProtectedHouse) {
    Start();
    qelxl::Worksheet& house = Make(MethodKindNamed("QFD"));
    Activate(); // the keys go to the window again once the new-worksheet dialog is gone
    ASSERT_TRUE(house.ProtectDrawingObjects());
    const std::string date = Text("TB_Date");

    // Double-click: the box's text stands selected in an editor over the box.
    DoubleClick("TB_Title");
    ASSERT_TRUE(Area().EditingShape());
    EXPECT_EQ(QApplication::focusWidget(), Editor());
    EXPECT_TRUE(Editor()->geometry().contains(Centre("TB_Title")));
    PressKeys("Pump study");
    Press(Qt::Key_Return);
    EXPECT_FALSE(Area().EditingShape());
    EXPECT_EQ(Text("TB_Title"), "Pump study");

    // F2 on a selected box; a click elsewhere commits.
    Click("TB_Project");
    Press(Qt::Key_F2);
    ASSERT_TRUE(Area().EditingShape());
    PressKeys("Cooling loop");
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, Area().CellCenter(20, 6));
    EXPECT_EQ(Text("TB_Project"), "Cooling loop");
    EXPECT_EQ(app.Selection().Address(false, false), "F20");

    // Typing on a selected box replaces its text; Escape leaves it as it was.
    Click("TB_Name");
    PressKeys("A. Rivera");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Area().EditingShape());
    EXPECT_EQ(Text("TB_Name"), "");
    Click("TB_Name");
    PressKeys("A. Rivera");
    Press(Qt::Key_Return);
    EXPECT_EQ(Text("TB_Name"), "A. Rivera");
    EXPECT_EQ(Text("TB_Date"), date);
    EXPECT_EQ(boxes->Count(), 0u) << Boxes().front();

    // Undo takes the texts back one by one; Redo makes them again.
    EXPECT_EQ(window->CommandAction("Edit.Undo")->text(), "&Undo Typing \"A. Rivera\" in TB_Name");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text("TB_Name"), "");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text("TB_Project"), "");
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text("TB_Project"), "Cooling loop");

    // Saved and opened again, the texts are there.
    const std::filesystem::path path = home->Path() / "titles.xlsx";
    dialogs->Choose({QString::fromStdString(path.string())});
    ASSERT_TRUE(window->SaveAs());
    qelxl::Application other;
    qelxl::Worksheet& read = qel::xlsx::openWorkbook(other, path.string()).Worksheets().Item("House");
    EXPECT_EQ(read.Shapes().Find("TB_Title")->TextFrame.Text, "Pump study");
    EXPECT_EQ(read.Shapes().Find("TB_Project")->TextFrame.Text, "Cooling loop");
    EXPECT_EQ(read.Shapes().Find("TB_Name")->TextFrame.Text, "");
}

// A box whose text the protected sheet locks refuses as the edit begins, with
// the sheet's message, and keeps its text.
TEST_F(ShapeTextTest, ALockedBoxOfAProtectedSheetRefusesAsTheEditBegins) {
    Start();
    Activate();
    qelxl::Worksheet& ws = Active();
    qelxl::Shape& box = ws.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 200, 100, 120, 30);
    box.SetName("Note");
    box.TextFrame.SetText("kept");
    box.Locked = false; // selectable, its text locked
    ws.Protect("", true, true, true, false);
    window->Sync();
    Click("Note");
    ASSERT_EQ(app.SelectedShape(), &box);
    PressKeys("x");
    EXPECT_FALSE(Area().EditingShape());
    Press(Qt::Key_F2);
    EXPECT_FALSE(Area().EditingShape());
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Last().request.prompt, kProtectedText);
    EXPECT_EQ(box.TextFrame.Text, "kept");
    EXPECT_FALSE(window->CommandAction("Edit.Undo")->isEnabled());
}

} // namespace
} // namespace windowtest
