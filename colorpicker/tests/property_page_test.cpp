// The picker's property page.
#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"
#include "qelSwatchbox3/Palette.h"
#include "qelSwatchbox3/frmPicker.h"
#include "qelSwatchbox3/mdlFunctions.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qelSwatchbox3;

namespace {

TEST(PropertyPage, OpeningShowsThePickersSettingsAndReportsChanges) {
    ColorPicker picker;
    picker.MoreCaption("Mehr...");
    picker.CustomEnabled(false);
    Palette page;
    page.SelectedControls({&picker});
    // The page reads the picker only in this call, so the selection has to be set first.
    page.PropertyPage_SelectionChanged();
    EXPECT_EQ(page.txtMoreCaption->text(), QStringLiteral("Mehr..."));
    EXPECT_EQ(page.txtDefaultCaption->text(), QStringLiteral("Default"));
    EXPECT_FALSE(page.chkCustomEnabled->isChecked());
    EXPECT_TRUE(page.chkMoreEnabled->isChecked());
    EXPECT_TRUE(page.Changed()); // loading different values counts as a change
}

TEST(PropertyPage, ApplyWritesOnlyTheFirstSelectedPicker) {
    ColorPicker first, second;
    Palette page;
    page.SelectedControls({&first, &second});
    page.PropertyPage_SelectionChanged();
    page.txtDefaultCaption->setText(QStringLiteral("Automatic"));
    page.chkCustomEnabled->setChecked(false);
    // Edits in the fields stay on the page until this call copies them to the picker.
    page.PropertyPage_ApplyChanges();
    EXPECT_EQ(first.DefaultCaption(), "Automatic");
    EXPECT_FALSE(first.CustomEnabled());
    EXPECT_EQ(second.DefaultCaption(), "Default");
    EXPECT_TRUE(second.CustomEnabled());
    // The next drop-down of that picker is 20 pixels shorter.
    int height = 0;
    // The lambda refers to the local height, so the earlier driver is put back before that
    // variable goes out of scope.
    auto previous = frmPicker::SetModalDriver([&](frmPicker& w) { height = w.height(); });
    first.DropDown2(0, 0);
    frmPicker::SetModalDriver(std::move(previous));
    EXPECT_EQ(height, 127);
}

// Applying used to write the page's default colours over colours the designer
// had customised before; the page now starts from the picker's own.
TEST(PropertyPage, ApplyKeepsCustomisedStandardColours) {
    ColorPicker picker;
    picker.Colors(3, 2, 0x123456);
    picker.Colors(7, 5, 0x654321);
    Palette page;
    page.SelectedControls({&picker});
    page.PropertyPage_SelectionChanged();
    // (3, 2) is index 8 * 2 + 3 = 19 on the page, which addresses colours by a single index.
    EXPECT_EQ(page.ColorPalette1->Colors(19), 0x123456);
    // Nothing was edited, so applying must hand each colour back as it was loaded, including the
    // last one at index 47.
    page.PropertyPage_ApplyChanges();
    EXPECT_EQ(picker.Colors(3, 2), 0x123456);
    EXPECT_EQ(picker.Colors(7, 5), 0x654321);
    EXPECT_EQ(picker.Colors(0, 0), 0xFFFFFF);
}

TEST(PropertyPage, EditedColourAndResetToDefault) {
    ColorPicker picker;
    picker.Colors(3, 2, 0x123456);
    Palette page;
    page.SelectedControls({&picker});
    page.PropertyPage_SelectionChanged();
    // Loading may already have raised the flag, so it is cleared to let the next check prove that
    // the edit raises it.
    page.Changed(false);
    // The designer double-clicks colour 5 and picks a new one.
    mdlFunctions::ColorDialogScript script;
    script.Answer(0x00AA00);
    // Cells are 15 pixels wide from x = 4, so x = 85 lies 6 pixels into colour 5. The double click
    // carries no position and relies on this move coming first.
    page.ColorPalette1->UserControl_MouseMove(0, 4 + 5 * 15 + 6, 10);
    page.ColorPalette1->UserControl_DblClick();
    EXPECT_TRUE(page.Changed());
    page.PropertyPage_ApplyChanges();
    EXPECT_EQ(picker.Colors(5, 0), 0x00AA00);
    EXPECT_EQ(picker.Colors(3, 2), 0x123456);
    page.Changed(false);
    // The reset refills the page only and raises the flag; the picker follows at the next apply.
    page.cmdReset_Click();
    EXPECT_TRUE(page.Changed());
    EXPECT_EQ(picker.Colors(5, 0), 0x00AA00); // nothing changes before Apply
    page.PropertyPage_ApplyChanges();
    const auto defaults = PredefinedPalette(ccStandard).colors;
    // The loop includes index 5, edited on the page, and index 19, customised before, so both
    // kinds of change are undone.
    for (size_t i = 0; i < 48; ++i)
        EXPECT_EQ(picker.StandardColors()[i], defaults[i]) << i;
}

TEST(PropertyPage, LayoutOfThePage) {
    Palette page;
    EXPECT_EQ(page.size(), QSize(339, 184));
    // The palette ends at 207 + 126 = 333, which leaves 6 pixels to the page's right edge, equal
    // to the left margin of the check box.
    EXPECT_EQ(page.ColorPalette1->geometry(), QRect(207, 24, 126, 96));
    EXPECT_EQ(page.ColorPalette1->ColorCount(), 48);
    EXPECT_EQ(page.chkAutoUpdateCustom->geometry(), QRect(6, 153, 191, 19));
    // The quotation marks belong to the label's text and are part of the comparison.
    EXPECT_EQ(page.lblMoreCaption->text(), QStringLiteral("\"More...\" Caption:"));
}

} // namespace
