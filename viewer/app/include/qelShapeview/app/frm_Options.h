// The viewer's options dialog: plot colours, axis ticks, number format and
// decimal places, and how the shown x range is chosen. Apply writes each
// choice into the main window's settings and the settings store and redraws
// the main window; Cancel only hides the dialog. Its controls are its own;
// tests find them by their names.
#pragma once

#include "qelShapeview/viewer_settings.h"

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace qel::gui {
class qelFrameControl;
}
namespace qelSwatchbox3 {
class ColorPicker;
class ColorPalette;
} // namespace qelSwatchbox3

namespace qelcommon {
class CAppSettings;
}

namespace qelShapeview {

struct PlotGeometry;

class frm_Options : public QDialog {
    Q_OBJECT
public:
    // The main window's settings, its settings store, the geometry of its last
    // density drawing and its redraw, all owned by the main window.
    frm_Options(ViewerSettings& settings, qelcommon::CAppSettings& store, const PlotGeometry& geometry,
                std::function<void()> redraw, QWidget* parent = nullptr);

    void Form_Load();
    void but_Apply_Click();
    void but_Cancel_Click();
    void cp_Background_ColorChanged();
    void cp_InSpec_ColorChanged();
    void cp_OutSpec_ColorChanged();
    void dd_Decimal_Change();
    void dd_Decimal_Click();
    void ob_Decimal_Click();
    void ob_Scientific_Click();
    void ob_StDev_Click();
    void ob_Endpoints_Click();
    void sb_XTicks_Change();
    void sb_YTicks_Change();
    void tb_XTicks_LostFocus();
    void tb_YTicks_LostFocus();
    void tb_NumStDev_LostFocus();
    void tb_XMin_LostFocus();
    void tb_XMax_LostFocus();
    void NoFrameFocus();

    // The entry of dd_Decimal that its text names (0 to 6), or -1 for none.
    int DecimalIndex() const;
    // Selects the entry of that many decimal places; its click handling runs
    // also when the entry was selected already.
    void SelectDecimalPlaces(int index);
    // The end-point boxes show the range a drawing used.
    void ShowDisplayRange(double xmin, double xmax);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableApply();
    void refuse(QLineEdit* box, const char* message);
    bool boxesAcceptable();
    void checkNumber(QLineEdit* box, std::optional<double> (*acceptable)(double), const char* message,
                     const char* procedure);
    void focusFrame(qel::gui::qelFrameControl* frame, QLineEdit* select = nullptr);
    void rangeBoxes();
    void save(const char* name, const std::string& text);

    ViewerSettings& settings_;
    qelcommon::CAppSettings& store_;
    const PlotGeometry& geometry_;
    std::function<void()> redraw_;
    std::map<QObject*, std::function<void()>> focusIn_, focusOut_;
    bool checking_ = false;

    qel::gui::qelFrameControl* qelFrame_Colors = nullptr;
    qel::gui::qelFrameControl* qelFrame_Calculations = nullptr;
    qel::gui::qelFrameControl* qelFrame_DispRange = nullptr;
    qelSwatchbox3::ColorPicker *cp_Background = nullptr, *cp_InSpec = nullptr, *cp_OutSpec = nullptr;
    qelSwatchbox3::ColorPalette* ColorPalette1 = nullptr;
    QLineEdit *tb_XTicks = nullptr, *tb_YTicks = nullptr;
    QScrollBar *sb_XTicks = nullptr, *sb_YTicks = nullptr;
    QRadioButton *ob_Decimal = nullptr, *ob_Scientific = nullptr;
    QComboBox* dd_Decimal = nullptr;
    QRadioButton *ob_StDev = nullptr, *ob_Endpoints = nullptr;
    QLineEdit *tb_NumStDev = nullptr, *tb_XMin = nullptr, *tb_XMax = nullptr;
    QPushButton *but_Apply = nullptr, *but_Cancel = nullptr;
};

} // namespace qelShapeview
