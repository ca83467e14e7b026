// Palette: the design-time property page of the picker: the captions of the
// More item and the Default bar, the show switches, the automatic update of
// the custom colours and the 48 standard colours in a palette control.
//
// The container hands the page its selected pickers, calls
// PropertyPage_SelectionChanged when the page opens or the selection changes
// and PropertyPage_ApplyChanges on OK or Apply; the page acts on the first
// selected picker. The page's palette shows that picker's own standard
// colours, so applying without touching them keeps customised colours.
#pragma once

#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qelSwatchbox3 {

class ColorPalette;
class ColorPicker;

class Palette : public QWidget {
    Q_OBJECT
public:
    explicit Palette(QWidget* parent = nullptr);

    void SelectedControls(std::vector<ColorPicker*> controls) { selected_ = std::move(controls); }
    const std::vector<ColorPicker*>& SelectedControls() const { return selected_; }

    bool Changed() const { return changed_; }
    void Changed(bool v);

    void PropertyPage_SelectionChanged();
    void PropertyPage_ApplyChanges();

    // Handlers.
    void chk_Click();
    void txt_Change();
    void ColorPalette1_ColorChanged(short colorIndex);
    void cmdReset_Click();

    QLabel* lblMoreCaption;
    QLineEdit* txtMoreCaption;
    QLabel* lblDefaultCaption;
    QLineEdit* txtDefaultCaption;
    QCheckBox* chkMoreEnabled;
    QCheckBox* chkCustomEnabled;
    QCheckBox* chkDefaultEnabled;
    QCheckBox* chkAutoUpdateCustom;
    QLabel* Label1;
    ColorPalette* ColorPalette1;
    QLabel* Label2;
    QPushButton* cmdReset;

signals:
    void ChangedFlag(bool changed);

private:
    std::vector<ColorPicker*> selected_;
    bool changed_ = false;
};

} // namespace qelSwatchbox3
