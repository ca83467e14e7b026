// The viewer's main window: the density of a named distribution, or of a
// Normal or Johnson curve fitted to four moments, with the specification
// limits typed or dragged, the fractions outside them, and the moments as a
// point on the skewness-kurtosis plane.
//
// Controls and handlers keep the names the program has always used, so that
// tests can set controls, call handlers and read results.
#pragma once

#include "qelShapeview/tail_fractions.h"

#include "common/gui/frm_About2.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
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

namespace qelShapeview {

class PlotPicture;
class Marker;
class frm_Options;

class frm_Shapeview : public QMainWindow {
    Q_OBJECT
public:
    explicit frm_Shapeview(QWidget* parent = nullptr);
    ~frm_Shapeview() override;

    // The options dialog, loaded (hidden) with the window.
    frm_Options* Options() const { return options_; }
    // The about box while it is open.
    qelcommon::frm_About2* About() const { return about_; }

    // Redraw entry: the named distribution, or the drawing by moments.
    void Plot();
    void PlotbyMoments();
    void CalcMomentsforDistribution(const QString& dist);
    void CalcPercent();
    // Paints the density plot. X and Y hold the curve (elements 0 to N - 1) and
    // are turned into pixel positions.
    void DrawPDF(std::vector<double>& X, std::vector<double>& Y, long N, bool UseRefresh, int XTicks,
                 int YTicks, int xticklength, int yticklength, double LSL, double Target, double USL,
                 PlotPicture* pbObject, bool OverLay = false, const std::vector<double>* OverlayX = nullptr,
                 const std::vector<double>* OverLayY = nullptr);
    void PlotSkewKurt(double XMin = -4, double XMax = 4);
    void DrawSkewKurtLimits(const std::vector<double>& X, const std::vector<double>& Y, long N,
                            bool UseRefresh, int XTicks, int YTicks, int xticklength, int yticklength,
                            PlotPicture* pbObject, bool DrawLabels = false,
                            std::optional<double> YTop = std::nullopt);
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
    void pb_PDF_MouseDown(int Button, int X, int Y);
    void pb_PDF_MouseMove(int Button, int X, int Y);
    void pb_PDF_MouseUp(int Button, int X, int Y);
    void pb_Slider_MouseDown(int Button, int X, int Y);
    void pb_Slider_MouseMove(int Button, int X, int Y);
    void pb_Slider_MouseUp(int Button, int X, int Y);
    void pb_SkewKurt_MouseDown(int Button, int X, int Y);
    void pb_SkewKurt_MouseMove(int Button, int X, int Y);
    void pb_SkewKurt_MouseUp(int Button, int X, int Y);

    // The first panel of the status bar.
    QString StatusText() const;

    // The program-wide parameter block of the tail fractions.
    m_PercentCertainty::Block PercentBlock;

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
    QLineEdit *tb_Param1 = nullptr, *tb_Param2 = nullptr, *tb_Param3 = nullptr, *tb_Param4 = nullptr;
    QLabel *lb_Param1 = nullptr, *lb_Param2 = nullptr, *lb_Param3 = nullptr, *lb_Param4 = nullptr;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void connectHandlers();
    void focusFrame(qel::gui::qelFrameControl* frame, QLineEdit* select = nullptr);
    void status(const QString& text);
    void refuse(QLineEdit* box, const QString& message, const char* title);
    void fillResults(bool guardOrder);
    void grab(int Button, int X);
    void dragTo(int X, bool lower);
    void release();
    void lockRefresh();
    void reportError(const char* procedure);
    std::string resultPattern() const;
    int optionsDecimalIndex() const;

    frm_Options* options_ = nullptr;
    QPointer<qelcommon::frm_About2> about_;
    std::map<QObject*, std::function<void()>> focusIn_;
    bool unloaded_ = false;
    bool inParamCheck_ = false;
    bool pickedByIndex_ = false;
    std::vector<double> skX_, skY_;
};

} // namespace qelShapeview
