// The viewer's main window: the density of a named distribution, or of a
// Normal or Johnson curve fitted to four moments, with the specification
// limits typed or dragged, the fractions outside them, and the moments as a
// point on the skewness-kurtosis plane.
//
// Handlers keep the names the program has always used. The window owns the
// settings and the settings store and hands them to its options dialog; what
// is drawn is worked out first (plot_plans.h), painted by DensityPlot and
// SkewKurtPlane, and the limits are dragged with LimitDrag. The controls are
// the window's own; tests find them by their names.
#pragma once

#include "qelShapeview/app/DensityPlot.h"
#include "qelShapeview/app/LimitDrag.h"
#include "qelShapeview/app/SkewKurtPlane.h"
#include "qelShapeview/input_checks.h"
#include "qelShapeview/moment_curve.h"
#include "qelShapeview/tail_fractions.h"
#include "qelShapeview/viewer_settings.h"

#include "common/gui/frm_About2.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qel::gui {
class ImageCombo;
class StatusBar;
class qelFrameControl;
class qelImgList;
} // namespace qel::gui

namespace qelcommon {
class CAppSettings;
}

namespace qelShapeview {

class PlotPicture;
class Marker;
class frm_Options;

class frm_Shapeview : public QMainWindow {
    Q_OBJECT
public:
    // The window keeps the settings store for its whole life.
    explicit frm_Shapeview(std::unique_ptr<qelcommon::CAppSettings> store, QWidget* parent = nullptr);
    ~frm_Shapeview() override;

    // The options dialog, loaded (hidden) with the window; null after unloading.
    frm_Options* Options() const { return options_; }
    // The about box while it is open.
    qelcommon::frm_About2* About() const { return about_; }

    const ViewerSettings& Settings() const { return settings_; }
    // Replaces the settings (as Apply in the options dialog does), without redrawing.
    void ChangeSettings(const ViewerSettings& settings) { settings_ = settings; }
    // The geometry of the last density drawing.
    const PlotGeometry& Geometry() const { return geometry_; }
    const LimitDrag& Drag() const { return *drag_; }
    // The first panel of the status bar.
    QString StatusText() const;

    // Redraw entry: the named distribution, or the drawing by moments.
    void Plot();
    void PlotbyMoments();
    void CalcPercent();
    void PlotSkewKurt(double XMin = -4, double XMax = 4);
    void SetFrameInactive();

    // Events and handlers.
    void Form_Initialize();
    void Form_Paint();
    void Form_Unload();
    void mnuAbout_Click();
    void mnuCopytoClipboard_Click();
    void mnuLabels_Click();
    void mnuOptions_Click();
    void mnuQuit_Click();
    void mnuXAxis_Click();
    void mnuYAxis_Click();
    void but_Plot_Click();
    void dd_Distribution_Change();
    void dd_Distribution_Click();
    void tb_Param1_LostFocus();
    void cb_DrawbyMoments_Click();
    void cb_LockSkewness_Click();
    void cb_LockKurtosis_Click();
    void cb_LSL_Click();
    void cb_Target_Click();
    void cb_USL_Click();
    void tb_LSL_LostFocus();
    void tb_Target_LostFocus();
    void tb_USL_LostFocus();
    void pb_PDF_MouseDown(int Button, int X, int Y);
    void pb_PDF_MouseMove(int Button, int X, int Y);
    void pb_PDF_MouseUp(int Button, int X, int Y);
    void pb_Slider_MouseDown(int Button, int X, int Y);
    void pb_Slider_MouseMove(int Button, int X, int Y);
    void pb_Slider_MouseUp(int Button, int X, int Y);
    void pb_SkewKurt_MouseDown(int Button, int X, int Y);
    void pb_SkewKurt_MouseMove(int Button, int X, int Y);
    void pb_SkewKurt_MouseUp(int Button, int X, int Y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Layout (frm_Shapeview_layout.cpp).
    void buildControls();
    void buildMenus();
    void connectHandlers();
    void focusFrame(qel::gui::qelFrameControl* frame, QLineEdit* select = nullptr);

    // Drawing (frm_Shapeview.cpp).
    void status(const QString& text);
    void refuse(const Refusal& refusal);
    void drawDensity(std::vector<double>& X, std::vector<double>& Y, const TickedLimits& limits,
                     const std::vector<double>* overlayX = nullptr,
                     const std::vector<double>* overlayY = nullptr);
    void fillResults(const TickedLimits& limits);
    void CalcPercent(const LimitBoxes& limits);
    std::array<ParamBox, 3> paramBoxes() const;
    LimitBoxes limitBoxes() const;
    int optionsDecimalIndex() const;
    QLineEdit* boxOf(ViewerBox box) const;

    // Interaction (frm_Shapeview_interaction.cpp).
    void limitTicked(QCheckBox* box, QLineEdit* value);
    void leaveLimit(std::size_t index);
    void grab(int Button, int X);
    void dragTo(int X, bool lower);
    void release();
    void lockRefresh();
    PlaneAxes axesShown() const;
    void showAxes(const PlaneAxes& axes);

    ViewerSettings settings_;
    std::unique_ptr<qelcommon::CAppSettings> store_;
    PlotGeometry geometry_;
    // The program-wide parameter block of the tail fractions.
    m_PercentCertainty::Block percentBlock_;
    // The curve the drawing by moments put on screen; the fractions are its.
    std::optional<FittedCurve> drawnCurve_;

    frm_Options* options_ = nullptr;
    QPointer<qelcommon::frm_About2> about_;
    std::map<QObject*, std::function<void()>> focusIn_;
    bool unloaded_ = false;
    bool inParamCheck_ = false;
    bool inLimitCheck_ = false;
    bool plotPressed_ = false; // inside the Plot button's handler
    bool pickedByIndex_ = false;

    // Controls.
    qel::gui::qelFrameControl* qelFrame_PDF = nullptr;
    qel::gui::qelFrameControl* qelFrame_Moments = nullptr;
    qel::gui::qelFrameControl* qelFrame_SpecLimits = nullptr;
    qel::gui::qelFrameControl* qelFrame_Results = nullptr;
    QLabel* Label9 = nullptr;
    qel::gui::ImageCombo* dd_Distribution = nullptr;
    qel::gui::qelImgList* ImageList1 = nullptr;
    QLineEdit* tb_Param[4] = {};
    QLabel* lb_Param[4] = {};
    QLineEdit *tb_Mean = nullptr, *tb_StDev = nullptr, *tb_Skewness = nullptr, *tb_Kurtosis = nullptr;
    PlotPicture* pb_SkewKurt = nullptr;
    Marker* sh_SkewKurt = nullptr;
    QLabel *lb_XMin = nullptr, *lb_XMax = nullptr, *lb_YMin = nullptr, *Label4 = nullptr;
    QLineEdit* tb_Ymax = nullptr;
    PlotPicture* pb_YTitle = nullptr;
    PlotPicture* pb_Lock = nullptr;
    QCheckBox *cb_LockSkewness = nullptr, *cb_LockKurtosis = nullptr;
    QCheckBox *cb_LSL = nullptr, *cb_Target = nullptr, *cb_USL = nullptr;
    QLineEdit *tb_LSL = nullptr, *tb_Target = nullptr, *tb_USL = nullptr;
    QLineEdit *tb_LowerPNC = nullptr, *tb_UpperPNC = nullptr, *tb_PNC = nullptr;
    QCheckBox* cb_DrawbyMoments = nullptr;
    QPushButton* but_Plot = nullptr;
    PlotPicture* pb_PDF = nullptr;
    PlotPicture* pb_Slider = nullptr;
    Marker *sh_LSL = nullptr, *sh_USL = nullptr;
    qel::gui::StatusBar* StatusBar1 = nullptr;
    QAction *mnuQuit = nullptr, *mnuCopytoClipboard = nullptr, *mnuXAxis = nullptr, *mnuYAxis = nullptr,
            *mnuLabels = nullptr, *mnuOptions = nullptr, *mnuAbout = nullptr;

    // Made once the controls exist.
    std::unique_ptr<DensityPlot> density_;
    std::unique_ptr<SkewKurtPlane> plane_;
    std::unique_ptr<LimitDrag> drag_;
};

} // namespace qelShapeview
