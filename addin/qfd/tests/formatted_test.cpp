// A house of quality after the formatting dialog's two Applies, kept in
// addin/qfd/ of the build directory for a person to look at: the roof and the
// title boxes must still sit over their rows and columns.
#include "qfd_fixture.h"

#include "qelTavrin3/frm_Formatting.h"

#include "qel/gui/screen_fonts.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>
#include <QPushButton>

namespace qfdtest {
namespace {

// Builds a house of five Whats and four Hows, runs the formatting dialog twice and writes the
// result as a picture. The first Apply sets sizes, the second sets the look of the selected How
// headings, so the selection has to be made between the two. Cell values and marks are typed in
// first, so that both passes work on a filled sheet. The checks cover the layout's invariants, the
// row heights, fonts carried over to cells outside the selection, and the protection.
TEST_F(QfdTest, AFormattedHouseOfQualityIsKeptForALook) {
    qelxl::ScopedClock clock(45355);
    qel::gui::ScreenFontsScript fonts({"Arial", "Courier New", "Tahoma"});
    qelxl::Worksheet& ws = NewQFD(5, 4);
    ws.Shapes().Item("TB_Title").TextFrame.SetText("Kettle");
    const Layout l = Counts();
    const char* whats[] = {"Boils fast", "Quiet", "Light", "Safe handle", "Easy to fill"};
    const char* hows[] = {"Power", "Noise level", "Mass", "Handle temperature"};
    for (long i = 1; i <= l.W; ++i) {
        Type(l.WhatRow(i), Layout::kWhatTextColumn, whats[i - 1]);
        Type(l.WhatRow(i), Layout::kImportanceColumn, std::to_string(1 + i % 5));
        // One mark per What along the diagonal, wrapping after the last How: What 5 gives 1 + 4 %
        // 4 = 1, so it marks How 1.
        Type(l.WhatRow(i), l.HowColumn(1 + (i - 1) % l.H), "H");
    }
    for (long j = 1; j <= l.H; ++j)
        Type(Layout::kHowTextRow, l.HowColumn(j), hows[j - 1]);
    // A mark for two Hows stands in the block row of the later one and the column of the earlier
    // one: here How 2 with How 1, then How 4 with How 3.
    Type(l.BlockRow(2), l.HowColumn(1), "+");
    Type(l.BlockRow(4), l.HowColumn(3), "\u2013");

    qelTavrin3::frm_Formatting f;
    qelTavrin3::frm_Formatting::Model m = f.model();
    m.tab = "Rows and Columns";
    m.sizes = {24, 6, 110, 30};
    f.setModel(m);
    f.findChild<QPushButton*>("but_Apply")->click();
    Select(Layout::kHowTextRow, l.HowColumn(1), Layout::kHowTextRow, l.HowColumn(l.H));
    // Read again after the first Apply, so the second starts from what the dialog holds now.
    m = f.model();
    m.tab = "Cells";
    m.look = {"Courier New",
              "Bold",
              "12",
              false,
              false,
              false,
              true,
              qelxl::RGB(0, 0, 160),
              qelxl::RGB(255, 255, 170)};
    f.setModel(m);
    f.findChild<QPushButton*>("but_Apply")->click();
    EXPECT_EQ(LastProcedure(), "");
    EXPECT_TRUE(Boxes().empty());
    for (const std::string& s : Invariants(ws))
        ADD_FAILURE() << s;
    // The first of the sizes, 24, must reach the What rows and the block rows alike.
    EXPECT_EQ(ws.Rows(l.WhatRow(1)).RowHeight(), 24);
    EXPECT_EQ(ws.Rows(l.BlockRow(1)).RowHeight(), 24);
    // The How names repeated beside the roof took the headings' look.
    EXPECT_EQ(ws.Cells(l.W + 25, l.HowColumn(2)).Font().Name(), "Courier New");
    // Outside the selected headings too: column 4 of How 2's block row must have taken their font.
    EXPECT_EQ(ws.Cells(l.BlockRow(2), 4).Font().Name(), "Courier New");
    EXPECT_TRUE(ws.ProtectionMode());

    const std::filesystem::path file = ArtefactDir() / "formatted-house.png";
    qel::sheetview::WritePng(ws, qelxl::Area{1, 1, l.LastBlockRow() + 1, l.WhatNumberColumn()},
                             file.string());
    // Proves that the file can be read as an image; how it looks is left to the person.
    ASSERT_FALSE(QImage(QString::fromStdString(file.string())).isNull());
}

} // namespace
} // namespace qfdtest
