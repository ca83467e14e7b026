// The main window's life (start, paint, unload), its menus, and the two kinds
// of drawing with their result boxes.
#include "qelShapeview/app/frm_Shapeview.h"

#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/frm_Options.h"
#include "qelShapeview/app/m_Interface.h"
#include "qelShapeview/app/m_PictureBoxCopy.h"
#include "qelShapeview/app/pixels.h"
#include "qelShapeview/plot_plans.h"
#include "qelShapeview/shapeview_model.h"

#include "common/CAppSettings.h"
#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"
#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/keyboard.h"
#include "qel/gui/ole_color.h"
#include "qel/gui/status_bar.h"
#include "qel/msgbox.h"
#include "qel/scope_exit.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include "boxes.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>

namespace qelShapeview {

namespace {

using namespace boxes;

// The start-up's later steps report nothing: a step that fails is left out
// and the next one runs.

} // namespace

// Sets up a window that draws a probability density and shows the share of the population outside
// the specification limits, then keeps picture, boxes and settings in step. Plot is the common way
// into a drawing: it draws a named family itself, or passes to PlotbyMoments when the moments box
// is ticked. Both ask a planning function for the complete result first, then store the display
// range, draw through drawDensity and end in fillResults. They share settings_, geometry_,
// percentBlock_ and drawnCurve_, which later handlers read. The controls must exist before the
// handlers are connected, and both before the start-up, which already draws.
frm_Shapeview::frm_Shapeview(std::unique_ptr<qelcommon::CAppSettings> store, QWidget* parent)
    : QMainWindow(parent), store_(std::move(store)) {
    buildControls();
    buildMenus();
    connectHandlers();
    Form_Initialize();
}

// Covers a window that is destroyed without having been closed. After a close or Quit the
// unloaded_ flag is already set, and the call returns at once.
frm_Shapeview::~frm_Shapeview() {
    Form_Unload();
}

void frm_Shapeview::status(const QString& t) {
    StatusBar1->PanelText(1, t);
}

QString frm_Shapeview::StatusText() const {
    return StatusBar1->PanelText(1);
}

// ---------------------------------------------------------------------------
// Life of the window

void frm_Shapeview::Form_Initialize() {
    // The body returns true only when it has run to its end; false is what stands for a body that
    // failed. Without these start texts the first drawing would have no moments to read, so the
    // start-up stops there.
    const bool started =
        qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                           m_Interface::Procedure("frm_Shapeview", "Form_Initialize"), false, [&] {
                               setWindowTitle("Shapeview");
                               // The settings start at their start values (ViewerSettings).
                               tb_Mean->setText("0");
                               tb_StDev->setText("1");
                               tb_Skewness->setText("0");
                               tb_Kurtosis->setText("3");
                               tb_Ymax->setText("5");
                               return true;
                           });
    if (!started) return;
    // Each later step has its own ResumeNext, so an error in one cannot skip the next. The
    // settings are read first because the options dialog and the first drawing both work from
    // settings_.
    if (store_) qel::ResumeNext([this] { ReadViewerSettings(*store_, settings_); });
    // axesShown reads the bottom of the kurtosis axis back from this label, so it needs a number
    // before the first drawing places its marker. Together with the 5 in tb_Ymax the axis starts
    // as 1 to 5.
    lb_YMin->setText("1");
    // The options dialog is loaded before the first drawing, which reads its list of decimal places.
    if (store_)
        qel::ResumeNext([this] {
            // The unique_ptr owns the dialog until it is fully loaded. If Form_Load or DialogKeys
            // throws, the dialog is deleted and options_ is not set, so the tests of options_
            // elsewhere treat it as never made. The lambda lets the dialog ask for a new drawing
            // without knowing this window's other members.
            auto options = std::make_unique<frm_Options>(
                settings_, *store_, geometry_, [this] { Plot(); }, this);
            // Having a parent would otherwise embed a plain widget in this window; the flag makes
            // it a window of its own while the parent still owns it.
            options->setWindowFlag(Qt::Window);
            options->Form_Load();
            qel::gui::DialogKeys(*options);
            options_ = options.release(); // the window, its parent, deletes it
        });
    // Called directly rather than through a tick, because the handler must run even though the box
    // has not changed. It fills the family list for the current mode and ends in Plot, which makes
    // the first drawing.
    qel::ResumeNext([this] { cb_DrawbyMoments_Click(); });
    if (options_) qel::ResumeNext([this] { options_->SelectDecimalPlaces(6); });
    // Uses the same skewness span, -4 to 4, as lockRefresh, so the plane keeps its scale when a
    // lock is changed later. It also writes the axis labels that axesShown reads.
    qel::ResumeNext([this] { PlotSkewKurt(-4, 4); });
    Form_Paint();
}

// Puts the two turned captions into their picture boxes. In each box the background colour is set
// before the text is printed on the image, and Refresh comes last so that the finished image is
// what appears. The text starts at the lower left corner, x 0 and y ScaleHeight.
void frm_Shapeview::Form_Paint() {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Shapeview", "Form_Paint"), [&] {
            pb_YTitle->BackColor(qel::gui::TranslateColor(kButtonFace));
            m_TextRotate::PrintRotatedText(pb_YTitle->Image(), "Kurtosis", 0, pb_YTitle->ScaleHeight(), 900,
                                           "Tahoma", 13, false, false);
            pb_YTitle->Refresh();
            pb_Lock->BackColor(qel::gui::TranslateColor(kButtonFace));
            m_TextRotate::PrintRotatedText(pb_Lock->Image(), "Fix", 0, pb_Lock->ScaleHeight(), 900, "Tahoma",
                                           12, false, false);
            pb_Lock->Refresh();
            dd_Distribution->Redraw();
        });
}

// Can be reached several times for one window: Quit calls it and then close(), whose close event
// calls it again, and the destructor calls it once more. Only the first call does the work. The
// flag is set before that work, so a call made in the middle of it returns too.
void frm_Shapeview::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "Form_Unload"), [&] {
                           if (options_) {
                               // deleteLater leaves the deletion to the event loop, so a dialog
                               // handler that is still running can finish. options_ is cleared at
                               // once, because Plot and optionsDecimalIndex test it and must not
                               // use a dialog that is about to go.
                               options_->hide();
                               options_->deleteLater();
                               options_ = nullptr;
                           }
                           if (about_) about_->close();
                           qelcommon::MExceptionHandler::RemoveExceptionFilter();
                       });
}

// The clean-up comes before the base class handles the event, so the options dialog is hidden
// before the main window closes.
void frm_Shapeview::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------
// Menus

void frm_Shapeview::mnuXAxis_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "mnuXAxis_Click"), [&] {
                           // The setting leads and the menu's check mark is copied from it, so the
                           // two cannot drift apart. Plot comes last because the drawing reads
                           // settings_; it redraws in whichever mode is active.
                           settings_.ShowXAxis = !settings_.ShowXAxis;
                           mnuXAxis->setChecked(settings_.ShowXAxis);
                           Plot();
                       });
}

void frm_Shapeview::mnuYAxis_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "mnuYAxis_Click"), [&] {
                           settings_.ShowYAxis = !settings_.ShowYAxis;
                           mnuYAxis->setChecked(settings_.ShowYAxis);
                           Plot();
                       });
}

void frm_Shapeview::mnuLabels_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "mnuLabels_Click"), [&] {
                           // Follows the same order as the axis menus: setting, check mark,
                           // drawing. If Plot refuses an input, the new setting stays and shows in
                           // the next drawing that succeeds.
                           settings_.ShowLabels = !settings_.ShowLabels;
                           mnuLabels->setChecked(settings_.ShowLabels);
                           Plot();
                       });
}

void frm_Shapeview::mnuOptions_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "mnuOptions_Click"), [&] {
                           if (!options_) return; // never made: nothing to show
                           // A dialog that is already open is not changed by show(); raise() then
                           // brings it in front of the main window.
                           options_->show();
                           options_->raise();
                       });
}

void frm_Shapeview::mnuAbout_Click() {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Shapeview", "mnuAbout_Click"), [&] {
            // The dialog is made on the first click and used again while it exists, so further
            // clicks bring the same window to the front instead of opening another.
            if (!about_) {
                about_ =
                    new qelcommon::frm_About2({"Shapeview", m_Interface::VersionMajor(),
                                               m_Interface::VersionMinor(), m_Interface::VersionRevision()},
                                              this);
                // The dialog deletes itself when it is closed, and the finished signal asks for
                // the same through deleteLater. Being a child of this window, it also goes when
                // the window goes.
                about_->setAttribute(Qt::WA_DeleteOnClose);
                connect(about_, &QDialog::finished, about_, &QObject::deleteLater);
                qel::gui::DialogKeys(*about_);
            }
            about_->show();
            about_->raise();
        });
}

void frm_Shapeview::mnuCopytoClipboard_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "mnuCopytoClipboard_Click"),
                       [&] { m_PictureBoxCopy::CopyEntirePicture(pb_PDF); });
}

void frm_Shapeview::mnuQuit_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "mnuQuit_Click"), [&] {
                           // Unloading first means that the options and about windows are gone
                           // from view before close() starts. The close event then finds unloaded_
                           // set and only passes the event on.
                           Form_Unload();
                           close();
                       });
}

// ---------------------------------------------------------------------------
// Drawing

int frm_Shapeview::optionsDecimalIndex() const {
    // CalcPercent and dragTo take their decimal places from here. The stored setting steps in
    // while there is no dialog: during the early start-up, after a dialog that failed to load, and
    // after Form_Unload.
    return options_ ? options_->DecimalIndex() : settings_.AppDecPlaces;
}

// Translates the box named by a planning function, which knows no widgets, into the widget to
// focus. USL leaves the switch and shares the last return, so a value outside the cases still
// gives a box and refuse has something to select.
QLineEdit* frm_Shapeview::boxOf(ViewerBox box) const {
    switch (box) {
    case ViewerBox::Param1:
        return tb_Param[0];
    case ViewerBox::Param2:
        return tb_Param[1];
    case ViewerBox::Param3:
        return tb_Param[2];
    case ViewerBox::Mean:
        return tb_Mean;
    case ViewerBox::StDev:
        return tb_StDev;
    case ViewerBox::Skewness:
        return tb_Skewness;
    case ViewerBox::Kurtosis:
        return tb_Kurtosis;
    case ViewerBox::LSL:
        return tb_LSL;
    case ViewerBox::Target:
        return tb_Target;
    case ViewerBox::USL:
        break;
    }
    return tb_USL;
}

// One message, and the refused box takes the focus with its text selected;
// nothing else changes.
void frm_Shapeview::refuse(const Refusal& refusal) {
    qel::MsgBox(refusal.message, qel::vbInformation | qel::vbOKOnly, refusal.title);
    QLineEdit* box = boxOf(refusal.box);
    // A hidden box in a visible window gets no focus, since the user could not see where the
    // typing goes. While the window itself is not shown yet, no box counts as visible, so the
    // second test lets the focus be set for when it appears. The message comes first because it
    // takes the focus while it is open.
    if (box->isVisible() || !isVisible()) box->setFocus();
    box->selectAll();
}

std::array<ParamBox, 3> frm_Shapeview::paramBoxes() const {
    std::array<ParamBox, 3> boxes;
    // isVisibleTo asks whether the box would show if its frame did. Plain isVisible would be false
    // for each box until the window is shown, and the first drawing, made during start-up, would
    // then see a family without parameters.
    for (std::size_t i = 0; i < 3; ++i)
        boxes[i] = {lb_Param[i]->text().toStdString(), text(tb_Param[i]),
                    tb_Param[i]->isVisibleTo(qelFrame_PDF)};
    return boxes;
}

// A limit ticked before its value is typed waits for it: a drawing that the
// user did not ask for with Plot (another tick, a family, the options) leaves
// it out instead of refusing it before the user could type.
LimitBoxes frm_Shapeview::limitBoxes() const {
    LimitBoxes boxes{{cb_LSL->isChecked(), cb_Target->isChecked(), cb_USL->isChecked()},
                     {text(tb_LSL), text(tb_Target), text(tb_USL)}};
    // Only blank text is dropped here. With the lower limit ticked and its box holding two spaces,
    // ticked[0] becomes false and the curve is drawn without it; with "abc" the tick stays and the
    // planning function judges the text. During but_Plot_Click nothing is dropped.
    if (!plotPressed_)
        for (std::size_t i = 0; i < 3; ++i)
            if (QString::fromStdString(boxes.text[i]).trimmed().isEmpty()) boxes.ticked[i] = false;
    return boxes;
}

// Draws the curve for both modes. The optional limits become pairs of a flag and a value, where
// the 0.0 for an absent limit is only a filler that its false flag switches off. X and Y are
// changeable references, so a caller that needs its points unchanged must keep a copy.
void frm_Shapeview::drawDensity(std::vector<double>& X, std::vector<double>& Y, const TickedLimits& limits,
                                const std::vector<double>* overlayX, const std::vector<double>* overlayY) {
    PlotLimits shown;
    shown.lowerOn = limits[0].has_value();
    shown.targetOn = limits[1].has_value();
    shown.upperOn = limits[2].has_value();
    shown.LSL = limits[0].value_or(0.0);
    shown.Target = limits[1].value_or(0.0);
    shown.USL = limits[2].value_or(0.0);
    shown.lowerDragged = drag_->LSLDragging();
    shown.upperDragged = drag_->USLDragging();
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Shapeview", "DrawPDF"),
                       [&] {
                           // The returned geometry is what dragTo uses to turn a mouse column into
                           // a value on the axis. It must therefore belong to the latest picture,
                           // and it is replaced with each drawing that succeeds.
                           geometry_ = density_->DrawPDF(X, Y, static_cast<long>(X.size()), true,
                                                         settings_.AppXTicks, settings_.AppYTicks, 5, 5,
                                                         shown, settings_, false, overlayX, overlayY);
                       });
}

// Works from the limits as ticked and typed now, while fillResults passes the limits that were
// really drawn.
void frm_Shapeview::CalcPercent() {
    CalcPercent(limitBoxes());
}

void frm_Shapeview::CalcPercent(const LimitBoxes& limits) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "CalcPercent"), [&] {
                           PercentInputs in;
                           in.dd_Distribution = dd_Distribution->Text().toStdString();
                           // A box the chosen family does not show takes no part.
                           const auto param = [](const QLineEdit* b) {
                               // A hidden box can still hold text from the family chosen before.
                               // Passing "0" keeps that text out of the calculation, and measuring
                               // visibility against the parent makes the test work before the
                               // window is shown.
                               return b->isVisibleTo(b->parentWidget()) ? text(b) : "0";
                           };
                           in.tb_Param1 = param(tb_Param[0]);
                           in.tb_Param2 = param(tb_Param[1]);
                           in.tb_Param3 = param(tb_Param[2]);
                           in.tb_Param4 = param(tb_Param[3]);
                           in.tb_Mean = text(tb_Mean);
                           in.tb_StDev = text(tb_StDev);
                           in.tb_Skewness = text(tb_Skewness);
                           in.tb_Kurtosis = text(tb_Kurtosis);
                           // The limits are ordered lower, target, upper. Index 1 is left out
                           // because the target cuts off no part of the population.
                           in.cb_LSL = limits.ticked[0];
                           in.cb_USL = limits.ticked[2];
                           in.tb_LSL = limits.text[0];
                           in.tb_USL = limits.text[2];
                           // No decimal places chosen in the options: the general number form.
                           in.decPlaces = static_cast<std::int16_t>(optionsDecimalIndex());
                           in.AppDisplay = settings_.AppDisplay;
                           // In moments mode the curve last drawn goes along with the box texts.
                           // The boxes hold its parameters rounded for display, while drawnCurve_
                           // keeps them as fitted.
                           if (cb_DrawbyMoments->isChecked()) in.curve = drawnCurve_;
                           // The qualified name is needed: inside the class, CalcPercent alone
                           // would find the member functions and not the free function.
                           // percentBlock_ carries the parameters that Plot stored for the named
                           // family.
                           const PercentBoxes out = qelShapeview::CalcPercent(in, percentBlock_);
                           if (!out.status.empty()) status(QString::fromStdString(out.status));
                           if (out.written) {
                               setText(tb_LowerPNC, out.tb_LowerPNC);
                               setText(tb_UpperPNC, out.tb_UpperPNC);
                               setText(tb_PNC, out.tb_PNC);
                           }
                           // These errors come back as data, not as exceptions, so the status and
                           // the boxes are already written when each one is handed to the reporter
                           // under the name of the procedure that met it.
                           for (const ViewerError& e : out.errors)
                               qelcommon::m_Interface::Reporter().HandOver(e.procedure, e.error);
                       });
}

// The three result boxes after a drawing, for the limits it drew. With both
// limits in force they are computed only while the lower limit lies below the
// upper one, so that the total outside the limits never counts a part of the
// population twice; crossed limits empty them and the status bar says why.
void frm_Shapeview::fillResults(const TickedLimits& limits) {
    const bool lower = limits[0].has_value(), upper = limits[2].has_value();
    LimitBoxes used;
    // The ticks come from the limits that were drawn, not from the check boxes, so a ticked limit
    // still waiting for its value does not enter the percentages.
    used.ticked = {lower, false, upper};
    used.text = {text(tb_LSL), "", text(tb_USL)};
    // Equal limits count as crossed, because the test asks for strictly below: 2 and 2 empty the
    // boxes, 1 and 2 are computed. Writing it as a negated "less than" also sends a limit that is
    // not a number this way.
    if (lower && upper && !(*limits[0] < *limits[2])) {
        tb_PNC->clear();
        tb_LowerPNC->clear();
        tb_UpperPNC->clear();
        status(kCrossedLimits);
    } else if (lower || upper) {
        CalcPercent(used);
    } else {
        // Without a lower or an upper limit nothing can lie outside, so the boxes show zero in the
        // chosen number format. A target alone ends here too.
        const std::string zero = ShownNumber(0.0, settings_.AppDecPlaces, settings_.AppDisplay);
        setText(tb_LowerPNC, zero);
        setText(tb_UpperPNC, zero);
        setText(tb_PNC, zero);
    }
}

void frm_Shapeview::but_Plot_Click() {
    // The flag is up only while this click is handled, and limitBoxes reads it to keep a ticked
    // but blank limit in the request. The scope guard lowers it on every way out, so later redraws
    // go back to leaving such limits out.
    plotPressed_ = true;
    const qel::ScopeExit pressed([this] { plotPressed_ = false; });
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "but_Plot_Click"), [&] {
                           if (!cb_DrawbyMoments->isChecked())
                               Plot();
                           else
                               PlotbyMoments();
                       });
}

// Everything is worked out before anything is shown: a refused input leaves
// the picture, the moment and result boxes and the status bar as they were.
void frm_Shapeview::Plot() {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Shapeview", "Plot"), [&] {
            if (cb_DrawbyMoments->isChecked()) {
                status("Calculating...");
                PlotbyMoments();
                return;
            }
            // The plan holds either a refusal or all that is needed for the picture. Nothing on
            // the window is written above the refusal test, and new steps that change a box or a
            // setting belong below it.
            NamedPlan plan =
                PlanNamedPlot(dd_Distribution->Text().toStdString(), paramBoxes(), limitBoxes(), settings_);
            if (plan.refusal) return refuse(*plan.refusal);
            NamedPlot& plot = plan.plot;
            setText(tb_Mean, plot.moments.tb_Mean);
            setText(tb_StDev, plot.moments.tb_StDev);
            setText(tb_Skewness, plot.moments.tb_Skewness);
            setText(tb_Kurtosis, plot.moments.tb_Kurtosis);
            // The parameters must be stored before fillResults at the end, because CalcPercent
            // hands this block to the calculation.
            percentBlock_.PNCParam1 = plot.p[0];
            percentBlock_.PNCParam2 = plot.p[1];
            percentBlock_.PNCParam3 = plot.p[2];
            settings_.AppXMin = plot.range.xmin;
            settings_.AppXMax = plot.range.xmax;
            if (options_) options_->ShowDisplayRange(plot.range.xmin, plot.range.xmax);
            // A curve fitted from moments no longer matches the picture once a named family is
            // drawn, so it is dropped.
            drawnCurve_.reset();
            drawDensity(plot.X, plot.Y, plot.limits);
            // The status is cleared before the results are filled in. In the other order the
            // message about crossed limits would be wiped out at once.
            status("");
            fillResults(plot.limits);
            // Reached only after a drawing; a refusal returns earlier and leaves the button as it
            // was.
            but_Plot->setEnabled(false);
        });
}

void frm_Shapeview::PlotbyMoments() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "PlotbyMoments"), [&] {
                           const std::array<std::string, 4> moments = {text(tb_Mean), text(tb_StDev),
                                                                       text(tb_Skewness), text(tb_Kurtosis)};
                           MomentPlan plan = PlanMomentPlot(moments, limitBoxes(), settings_);
                           if (plan.refusal) return refuse(*plan.refusal);
                           const FittedCurve& curve = plan.plot.curve;
                           const QString fitMessage = QString::fromStdString(curve.message);
                           // The fit's message is shown before the failure test, so that it stands
                           // in the status bar in both cases. On success it gives way to
                           // "Calculating..." and is put back after the drawing.
                           status(fitMessage);
                           // A failed fit keeps the picture, the parameters and the results; the status bar
                           // says why.
                           if (plan.fitFailed) return;
                           status("Calculating...");
                           setCursor(Qt::WaitCursor);
                           const qel::ScopeExit arrow([this] { unsetCursor(); }); // however the drawing ends
                           // ShownNumber gets just 0 or 1 here: a setting of 0 stays 0, and any
                           // other value, such as 2, becomes 1.
                           const long display = settings_.AppDisplay != 0 ? 1 : 0;
                           // The order must match the captions Delta, Gamma, Lamda and Xi that
                           // cb_DrawbyMoments_Click gives to the same four boxes.
                           const double shown[4] = {curve.delta, curve.gamma, curve.lambda, curve.xi};
                           for (int i = 0; i < 4; ++i)
                               setText(tb_Param[i], ShownNumber(shown[i], settings_.AppDecPlaces, display));
                           settings_.AppXMin = plan.plot.range.xmin;
                           settings_.AppXMax = plan.plot.range.xmax;
                           // List items count from 1, and 0 means that there is nothing to select.
                           // dd_Distribution_Change returns at once in this mode, so selecting the
                           // fitted family does not start another drawing through it.
                           const int item = curve.ListItem();
                           if (item != 0 && item <= dd_Distribution->Count())
                               dd_Distribution->SelectedItem(item);
                           // Kept before the drawing and the results, since CalcPercent reads it
                           // in fillResults.
                           drawnCurve_ = curve;
                           std::vector<double>& X = plan.plot.points.X;
                           std::vector<double>& Y = plan.plot.points.Y;
                           // Copies, because drawDensity may change the X and Y it is given while
                           // the overlay has to stay as planned. They live until the end of this
                           // body, longer than the call that receives their addresses.
                           const std::vector<double> overlayX = X, overlayY = Y;
                           drawDensity(X, Y, plan.plot.limits, &overlayX, &overlayY);
                           // The marker on the plane stands at the moments the curve was fitted to.
                           plane_->PlaceMarker(axesShown(), number(tb_Skewness), number(tb_Kurtosis));
                           but_Plot->setEnabled(false);
                           // The order matters: the fit's message returns first, then fillResults
                           // may replace it with the one about crossed limits. The cursor is also
                           // reset before the results, while the scope guard covers the ways out
                           // that do not get this far.
                           status(fitMessage);
                           unsetCursor();
                           fillResults(plan.plot.limits);
                       });
}

} // namespace qelShapeview
