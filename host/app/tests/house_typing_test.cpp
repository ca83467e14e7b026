// Typing into a house of quality protected for the user interface: a locked
// cell refuses as typing begins, and a cell of a list shows the list's button
// at its edge and says what it takes.
#include "window_fixture.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/window.h"

#include <QRect>

#include <string>
#include <vector>

namespace windowtest {
namespace {

// A house of quality of 2 Whats and 2 Hows, protected for the user interface.
class HouseTest : public WindowTest {
protected:
    qelxl::Worksheet& House() {
        Start();
        return NewMethodSheet("QFD", "House", 2, 2);
    }
};

TEST_F(HouseTest, ALockedCellRefusesAsTypingBegins) {
    qelxl::Worksheet& house = House();
    const std::string formula = house.Range("J11").Formula();
    const size_t shown = boxes->Count();
    Area().SelectAddress("J11");
    Area().setFocus();
    PressKeys("5");
    EXPECT_FALSE(Area().Editing());
    ASSERT_EQ(boxes->Count(), shown + 1);
    EXPECT_EQ(boxes->Last().request.prompt, kProtectedText);
    Press(Qt::Key_F2);
    EXPECT_FALSE(Area().Editing()) << "F2 is refused the same way";
    EXPECT_EQ(boxes->Count(), shown + 2);
    EXPECT_EQ(house.Range("J11").Formula(), formula);
    // An entry cell opens as before.
    Area().SelectAddress("J9");
    PressKeys("H");
    EXPECT_TRUE(Area().Editing());
}

TEST_F(HouseTest, TheListButtonStandsAgainstTheCellsRightEdgeWithinItsRow) {
    House();
    for (double zoom : {50.0, 200.0}) {
        app.ActiveWindow().SetZoom(zoom);
        Area().Refresh();
        for (const char* address : {"I9", "J10"}) {
            SCOPED_TRACE(std::string(address) + " at " + std::to_string(zoom));
            Area().SelectAddress(address);
            const qelxl::Range cell = Active().Range(address);
            const QRect box =
                Area().Layout().AreaRect({cell.Row(), cell.Column(), cell.Row(), cell.Column()});
            const QRect button = Area().DropDownButton();
            ASSERT_FALSE(button.isEmpty());
            EXPECT_EQ(button.left(), box.right() + 1);
            EXPECT_GE(button.top(), box.top());
            EXPECT_EQ(button.bottom(), box.bottom());
        }
    }
}

TEST_F(HouseTest, TheRoofOffersItsMarksAndSaysWhatItTakes) {
    qelxl::Worksheet& house = House();
    // Block rows W + 27 on; How 2's row, How 1's column is an entry cell.
    Area().SelectAddress("J30");
    const std::vector<std::string> marks = {"+ +", "+", "\u2013", "\u2013 \u2013"};
    EXPECT_EQ(Area().ListEntries(), marks);
    EXPECT_FALSE(Area().DropDownButton().isEmpty());
    boxes->Answer(qel::vbCancel);
    TypeInto("J30", "-");
    EXPECT_TRUE(house.Range("J30").Value().IsEmpty());
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Last().request.title, "Correlation Error");
    EXPECT_EQ(boxes->Last().request.prompt, "Correlation must be + +, +, \u2013, or \u2013 \u2013 (en "
                                            "dashes).  Select from in-cell drop-down list.");
    TypeInto("J30", "+");
    EXPECT_EQ(house.Range("J30").Value(), qel::Variant("+"));
}
} // namespace
} // namespace windowtest
