/*
 * Edits the captions, switches and 48 standard colours of a ColorPicker through its own copies of
 * them. PropertyPage_SelectionChanged copies the first selected picker into the controls, edits
 * raise the changed flag, and PropertyPage_ApplyChanges writes everything back. The picker
 * therefore keeps its values until the changes are applied.
 */
#include "qelSwatchbox3/Palette.h"

#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include "qel/index.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qelSwatchbox3 {

namespace {

// Returns the widget with its own type, so creation, naming and placing fit in one assignment.
template <class W> W* Place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

} // namespace

Palette::Palette(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Palette"));
    resize(339, 184);
    lblMoreCaption =
        Place(new QLabel(QStringLiteral("\"More...\" Caption:"), this), "lblMoreCaption", 6, 8, 180, 16);
    txtMoreCaption = Place(new QLineEdit(this), "txtMoreCaption", 6, 25, 180, 22);
    lblDefaultCaption =
        Place(new QLabel(QStringLiteral("\"Default\" Caption:"), this), "lblDefaultCaption", 6, 51, 180, 16);
    txtDefaultCaption = Place(new QLineEdit(this), "txtDefaultCaption", 6, 68, 180, 22);
    chkMoreEnabled =
        Place(new QCheckBox(QStringLiteral("Show \"&More...\""), this), "chkMoreEnabled", 6, 98, 180, 19);
    chkCustomEnabled = Place(new QCheckBox(QStringLiteral("Show &custom colors"), this), "chkCustomEnabled",
                             6, 115, 180, 19);
    chkDefaultEnabled = Place(new QCheckBox(QStringLiteral("Show \"&Default\" color"), this),
                              "chkDefaultEnabled", 6, 134, 180, 19);
    chkAutoUpdateCustom = Place(new QCheckBox(QStringLiteral("&Update custom colors automatically"), this),
                                "chkAutoUpdateCustom", 6, 153, 191, 19);
    Label1 = new QLabel(QStringLiteral("&Color Palette:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(208, 8);
    Label1->adjustSize();
    ColorPalette1 = new ColorPalette(this);
    ColorPalette1->setObjectName(QStringLiteral("ColorPalette1"));
    ColorPalette1->move(207, 24);
    // At a pitch of 15 this shows (126 - 6) / 15 = 8 columns and (96 - 6) / 15 = 6 rows, the same
    // 48 cells that the picker stores in rows of 8.
    ColorPalette1->resize(126, 96);
    Label1->setBuddy(ColorPalette1);
    Label2 = Place(new QLabel(QStringLiteral("Double click on a color to change it."), this), "Label2", 207,
                   121, 126, 26);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setWordWrap(true);
    cmdReset =
        Place(new QPushButton(QStringLiteral("&Reset To Default"), this), "cmdReset", 207, 154, 126, 21);

    for (QCheckBox* c : {chkMoreEnabled, chkCustomEnabled, chkDefaultEnabled, chkAutoUpdateCustom})
        connect(c, &QCheckBox::toggled, this, [this] { chk_Click(); });
    for (QLineEdit* t : {txtMoreCaption, txtDefaultCaption})
        connect(t, &QLineEdit::textChanged, this, [this] { txt_Change(); });
    connect(ColorPalette1, &ColorPalette::ColorChanged, this,
            [this](short i) { ColorPalette1_ColorChanged(i); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
}

// Emits on each call, even when the flag already has this value.
void Palette::Changed(bool v) {
    changed_ = v;
    emit ChangedFlag(v);
}

void Palette::PropertyPage_SelectionChanged() {
    // With nothing selected, or a null first entry, the controls keep their contents.
    if (selected_.empty() || !selected_.front()) return;
    ColorPicker& picker = *selected_.front();
    chkAutoUpdateCustom->setChecked(picker.AutoUpdateCustom());
    chkDefaultEnabled->setChecked(picker.DefaultEnabled());
    chkCustomEnabled->setChecked(picker.CustomEnabled());
    chkMoreEnabled->setChecked(picker.MoreEnabled());
    txtDefaultCaption->setText(QString::fromStdString(picker.DefaultCaption()));
    txtMoreCaption->setText(QString::fromStdString(picker.MoreCaption()));
    // The page edits the picker's own colours: starting from the defaults
    // instead would overwrite customised colours on the next Apply.
    ColorPalette1->FillWith(ccStandard);
    const auto& colors = picker.StandardColors();
    // The blocker silences the PropertyChanged that each Colors call emits, and lasts until the
    // function returns. The fill above has already sized the list, so indexes 0 to 47 are in
    // range.
    const QSignalBlocker quiet(ColorPalette1); // loading is not an edit
    for (int i = 0; i < 48; ++i)
        ColorPalette1->Colors(static_cast<std::uint8_t>(i), qel::At(colors, i));
}

// Writes to the first selected picker only, whether or not a value was edited. Column and row
// combine as col + 8 * row, so row 5, column 7 is the last entry, 47.
void Palette::PropertyPage_ApplyChanges() {
    if (selected_.empty() || !selected_.front()) return;
    ColorPicker& picker = *selected_.front();
    picker.AutoUpdateCustom(chkAutoUpdateCustom->isChecked());
    picker.DefaultEnabled(chkDefaultEnabled->isChecked());
    picker.CustomEnabled(chkCustomEnabled->isChecked());
    picker.MoreEnabled(chkMoreEnabled->isChecked());
    picker.DefaultCaption(txtDefaultCaption->text().toStdString());
    picker.MoreCaption(txtMoreCaption->text().toStdString());
    for (int row = 0; row <= 5; ++row)
        for (int col = 0; col <= 7; ++col)
            picker.Colors(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row),
                          ColorPalette1->Colors(static_cast<std::uint8_t>(col + 8 * row)));
}

void Palette::chk_Click() {
    Changed(true);
}

void Palette::txt_Change() {
    Changed(true);
}

// The index is not needed, since applying copies all 48 colours.
void Palette::ColorPalette1_ColorChanged(short) {
    Changed(true);
}

void Palette::cmdReset_Click() {
    // FillWith emits no ColorChanged, so the flag is set here. The picker itself gets the standard
    // colours only when the changes are applied.
    Changed(true);
    ColorPalette1->FillWith(ccStandard);
}

} // namespace qelSwatchbox3
