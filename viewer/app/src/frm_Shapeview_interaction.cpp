// The main window's handlers of the family choice, the mode switch and the
// moment locks, the specification limits, and the mouse on the density plot,
// the slider and the skewness-kurtosis plane.
#include "qelShapeview/app/frm_Shapeview.h"

#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/m_Interface.h"
#include "qelShapeview/plot_plans.h"
#include "qelShapeview/shapeview_model.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"
#include "common/number_format.h"
#include "qel/error.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/ole_color.h"
#include "qel/msgbox.h"
#include "qel/scope_exit.h"
#include "qel/variant.h"

#include "boxes.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace qelShapeview {

namespace {

using namespace boxes;

// Turns what the user does with the family list, the mode switch, the locks, the limit boxes and
// the mouse into changed boxes and settings, and then asks for a new drawing. The boxes themselves
// carry the values: a drag or a pick writes text, and the drawing reads it back. The plane's axes
// travel the same way, written by showAxes and read by axesShown. Mouse actions run as press, move
// and release, with the number of curve points set for the movement and restored at the end. The
// order in which boxes are filled, drawn and locked matters in several handlers.
constexpr long kWhite = 0xFFFFFF;

// Sets two palette roles to the same colour because widgets differ in the one they paint with:
// line edits use Base, button-like controls use Button. One helper can then colour both the text
// boxes and the family list.
void backColor(QWidget* w, long ole) {
    QPalette pal = w->palette();
    const QColor c = qel::gui::OleToQColor(ole, Qt::white);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Button, c);
    w->setPalette(pal);
}

// Ties the look to the state, so a box that cannot be edited is also grey. Calling setReadOnly
// directly would let the two differ.
void readOnly(QLineEdit* box, bool on) {
    box->setReadOnly(on);
    backColor(box, on ? kButtonFace : kWhite);
}

} // namespace

// ---------------------------------------------------------------------------
// Family choice and parameter entry

void frm_Shapeview::dd_Distribution_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "dd_Distribution_Click"),
                       [&] { dd_Distribution_Change(); });
}

void frm_Shapeview::dd_Distribution_Change() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "dd_Distribution_Change"), [&] {
                           // In moments mode the fit selects the family, so a change of the list
                           // is a result and not a request. Going on would overwrite the fitted
                           // parameters with start values.
                           if (cb_DrawbyMoments->isChecked()) return;
                           // All four pairs are hidden first, then only those the family needs are
                           // shown. A family with two parameters leaves the last two hidden, and
                           // paramBoxes and CalcPercent rely on exactly that to ignore them.
                           for (int i = 0; i < 4; ++i) {
                               lb_Param[i]->hide();
                               tb_Param[i]->hide();
                           }
                           const std::vector<FamilyBox> boxes =
                               FamilyBoxes(dd_Distribution->Text().toStdString());
                           // The index goes straight into the four labels and boxes, so
                           // FamilyBoxes must not return more than four entries. The start values
                           // replace whatever was typed for the family before.
                           for (std::size_t i = 0; i < boxes.size(); ++i) {
                               lb_Param[i]->show();
                               tb_Param[i]->show();
                               lb_Param[i]->setText(boxes[i].caption);
                               tb_Param[i]->setText(boxes[i].start);
                           }
                           for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
                               backColor(b, kButtonFace);
                           // The drawing has to come before the locks: it writes the skewness and
                           // kurtosis of the new family into their boxes, and the lock handlers
                           // below read them for the lines, the axis and the marker.
                           Plot();
                           repaint();
                           {
                               // setChecked emits a signal only when the state changes, so the
                               // number of refreshes would depend on the earlier ticks. With the
                               // signals blocked, the two handlers are called below once each in
                               // every case.
                               const QSignalBlocker a(cb_LockSkewness), b(cb_LockKurtosis);
                               cb_LockSkewness->setChecked(true);
                               cb_LockKurtosis->setChecked(true);
                           }
                           cb_LockSkewness_Click();
                           cb_LockKurtosis_Click();
                       });
}

void frm_Shapeview::tb_Param1_LostFocus() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "tb_Param1_LostFocus"), [&] {
                           if (isNumber(tb_Param[0])) return;
                           // The flag is up while the message is open, during which the focus
                           // moves again. The scope guard lowers it even if showing the message
                           // fails. The text in the box is left for the user to correct.
                           inParamCheck_ = true;
                           const qel::ScopeExit checked([this] { inParamCheck_ = false; });
                           qel::MsgBox((lb_Param[0]->text() + " must be a number.").toStdString(),
                                       qel::vbInformation | qel::vbOKOnly, kParameterTitle);
                       });
}

// ---------------------------------------------------------------------------
// Mode switch and moment locks

void frm_Shapeview::cb_DrawbyMoments_Click() {
    // Rebuilds the controls for the ticked mode: the list's entries, which boxes can be edited,
    // and whether the locks and the top of the kurtosis axis are free. Plot stands at the very end
    // because it reads the list and the boxes, which must all belong to the new mode by then.
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "cb_DrawbyMoments_Click"), [&] {
                           if (cb_DrawbyMoments->isChecked()) {
                               // The list only reports the fitted family in this mode. It is
                               // closed to mouse and keyboard focus without being disabled.
                               dd_Distribution->setAttribute(Qt::WA_TransparentForMouseEvents, true);
                               dd_Distribution->setFocusPolicy(Qt::NoFocus);
                               dd_Distribution->Clear();
                               // The order of these names fixes the item numbers that
                               // PlotbyMoments selects from. The first entry is only a start; a
                               // successful fit selects its own.
                               for (const char* name : {"Johnson SB", "Johnson SL", "Johnson SU", "Normal"})
                                   dd_Distribution->Add(std::nullopt, {}, name);
                               dd_Distribution->SelectedItem(1);
                               backColor(dd_Distribution, kButtonFace);
                               for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
                                   readOnly(b, false);
                               // Moments mode uses all four boxes, and they are read-only because
                               // the fit writes them.
                               const char* captions[4] = {"Delta:", "Gamma:", "Lamda:", "Xi:"};
                               for (int i = 0; i < 4; ++i) {
                                   lb_Param[i]->setText(captions[i]);
                                   lb_Param[i]->show();
                                   tb_Param[i]->show();
                                   readOnly(tb_Param[i], true);
                               }
                               cb_LockKurtosis->setChecked(false);
                               cb_LockSkewness->setChecked(false);
                               cb_LockSkewness->setEnabled(true);
                               cb_LockKurtosis->setEnabled(true);
                               tb_Ymax->setEnabled(true);
                           } else {
                               dd_Distribution->Clear();
                               dd_Distribution->ImageList(ImageList1);
                               // The number beside each name is its picture in ImageList1, not its
                               // place in the list: Exponential is the second entry but uses
                               // picture 6. Entries can therefore be reordered as long as each
                               // keeps its number.
                               const std::pair<const char*, int> items[] = {
                                   {"Normal", 1},  {"Exponential", 6}, {"LogNormal", 3},
                                   {"Uniform", 4}, {"Triangular", 2},  {"Weibull", 5}};
                               for (auto [name, picture] : items)
                                   dd_Distribution->Add(std::nullopt, {}, name, picture);
                               // This box can still hold the gamma of a fitted curve. It gets 1
                               // before Normal is selected, so a drawing set off by the selection
                               // does not take the old value for a parameter of the new family.
                               tb_Param[1]->setText("1");
                               dd_Distribution->SelectedItem(1);
                               backColor(dd_Distribution, kWhite);
                               dd_Distribution->setAttribute(Qt::WA_TransparentForMouseEvents, false);
                               dd_Distribution->setFocusPolicy(Qt::StrongFocus);
                               for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
                                   readOnly(b, true);
                               for (QLineEdit* b : tb_Param)
                                   readOnly(b, false);
                               status("");
                               // In named mode the moments follow from the family, so both locks
                               // are ticked and then disabled. The top of the kurtosis axis is
                               // closed as well, because lockRefresh works it out from the
                               // kurtosis.
                               cb_LockKurtosis->setChecked(true);
                               cb_LockSkewness->setChecked(true);
                               cb_LockSkewness->setEnabled(false);
                               cb_LockKurtosis->setEnabled(false);
                               tb_Ymax->setEnabled(false);
                           }
                           Plot();
                       });
}

// Both lock handlers run the same full refresh, since the plane is drawn anew and the lines of
// both locks have to be put back on it, whichever one was clicked.
void frm_Shapeview::cb_LockSkewness_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "cb_LockSkewness_Click"),
                       [&] { lockRefresh(); });
}

void frm_Shapeview::cb_LockKurtosis_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "cb_LockKurtosis_Click"),
                       [&] { lockRefresh(); });
}

// The plane's axes as its labels show them.
PlaneAxes frm_Shapeview::axesShown() const {
    // The labels are where the axes are kept between calls. tb_Ymax is the only one of the four
    // that is an edit box, so its text may come from the user and pb_SkewKurt_MouseMove checks it
    // before reading the axes.
    return {number(lb_XMin), number(lb_XMax), number(lb_YMin), number(tb_Ymax)};
}

void frm_Shapeview::PlotSkewKurt(double XMin, double XMax) {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Shapeview", "PlotSkewKurt"), [&] {
            // Only the skewness span is given; the plane returns the axes it really used, and
            // writing them to the labels lets later marker and mouse calculations work on the same
            // scale.
            const PlaneAxes axes =
                plane_->PlotSkewKurt(XMin, XMax, settings_, number(tb_Skewness), number(tb_Kurtosis));
            showAxes(axes);
        });
}

// Writes one decimal place, so -4 shows as -4.0. What axesShown reads back later is thus exact
// only to a tenth.
void frm_Shapeview::showAxes(const PlaneAxes& axes) {
    lb_XMin->setText(QString::fromStdString(qelcommon::FormatNumber(axes.sMin, "0.0")));
    lb_XMax->setText(QString::fromStdString(qelcommon::FormatNumber(axes.sMax, "0.0")));
    lb_YMin->setText(QString::fromStdString(qelcommon::FormatNumber(axes.kMin, "0.0")));
    tb_Ymax->setText(QString::fromStdString(qelcommon::FormatNumber(axes.kMax, "0.0")));
}

// Draws in layers: the plane with its boundary, then the line of each held moment, then the
// marker. A new plane would cover lines drawn earlier, so the order has to stay. The local axes
// are used throughout, because their top can change on the way.
void frm_Shapeview::lockRefresh() {
    PlotSkewKurt(-4, 4);
    PlaneAxes axes = axesShown();
    // In the named mode a held kurtosis sets the top of the kurtosis axis; the
    // plane is drawn again on that axis (before the lines), so that the
    // boundary, the lines and the marker share one scale.
    if (cb_LockKurtosis->isChecked() && !cb_DrawbyMoments->isChecked()) {
        // The top is one and a half times the size of the kurtosis as a whole number: a kurtosis
        // of 4 gives 6, which leaves its line two thirds of the way from zero to the top. The
        // plane is drawn again only if that top lies above the bottom of the axis.
        axes.kMax = qel::CheckedInt(1.5 * std::fabs(number(tb_Kurtosis)));
        if (axes.kMax > axes.kMin)
            plane_->Redraw(settings_, number(tb_Skewness), number(tb_Kurtosis), axes.kMax);
        tb_Ymax->setText(QString::number(static_cast<int>(axes.kMax)));
    }
    pb_SkewKurt->ForeColor(0);
    if (cb_LockSkewness->isChecked()) {
        // A held moment is closed to typing and marked by its line; a free one is opened and gets
        // no line. The kurtosis below is handled in the same way.
        readOnly(tb_Skewness, true);
        plane_->SkewnessLine(axes, number(tb_Skewness));
    } else {
        readOnly(tb_Skewness, false);
    }
    if (cb_LockKurtosis->isChecked()) {
        readOnly(tb_Kurtosis, true);
        plane_->KurtosisLine(axes, number(tb_Kurtosis));
    } else {
        readOnly(tb_Kurtosis, false);
    }
    // The moment boxes keep their look of the mode: editable only in moments mode.
    if (!cb_DrawbyMoments->isChecked())
        for (QLineEdit* b : {tb_Skewness, tb_Kurtosis})
            readOnly(b, true);
    pb_SkewKurt->Refresh();
    plane_->PlaceMarker(axes, number(tb_Skewness), number(tb_Kurtosis));
}

// ---------------------------------------------------------------------------
// Specification limits

// A tick enables its value's box. The value is checked when the user acts on
// it (Plot, Enter, leaving the box), not here: a box ticked before its limit
// is typed takes the typing, and the drawing waits for it.
void frm_Shapeview::limitTicked(QCheckBox* box, QLineEdit* value) {
    // Three cases follow from a click. Unticking closes the box and redraws without the limit.
    // Ticking with a number such as 12.5 already in the box redraws with it. Ticking with an empty
    // or unreadable box only moves the focus there and leaves the picture alone.
    value->setEnabled(box->isChecked());
    if (box->isChecked() && !isNumber(value)) {
        value->setFocus();
        return;
    }
    Plot();
}

void frm_Shapeview::cb_LSL_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "cb_LSL_Click"),
                       [&] { limitTicked(cb_LSL, tb_LSL); });
}

void frm_Shapeview::cb_Target_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "cb_Target_Click"),
                       [&] { limitTicked(cb_Target, tb_Target); });
}

void frm_Shapeview::cb_USL_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "cb_USL_Click"),
                       [&] { limitTicked(cb_USL, tb_USL); });
}

// Leaving a ticked limit box that holds something other than a number is
// refused as Plot would refuse it; an empty box waits for its value, and
// going to the box's own tick (to untick it) is no leaving.
void frm_Shapeview::leaveLimit(std::size_t index) {
    // Both lists must keep the order lower, target, upper, because the same index also addresses
    // the ticks and texts in LimitBoxes.
    QCheckBox* const ticks[3] = {cb_LSL, cb_Target, cb_USL};
    QLineEdit* const values[3] = {tb_LSL, tb_Target, tb_USL};
    QLineEdit* value = values[index];
    if (!ticks[index]->isChecked() || value->text().trimmed().isEmpty() ||
        QApplication::focusWidget() == ticks[index])
        return;
    // Only the box being left is passed on, so a wrong value in one of the others is not reported
    // at this moment. CheckLimits uses the refusal type of the planning functions, which lets
    // refuse show it in the same way.
    LimitBoxes only;
    only.ticked[index] = true;
    only.text[index] = text(value);
    if (std::optional<Refusal> refusal = CheckLimits(only)) {
        // refuse opens a message and then sets the focus back to the box, so the focus moves while
        // this handler is still running. The flag marks that time and falls on every way out.
        inLimitCheck_ = true;
        const qel::ScopeExit checked([this] { inLimitCheck_ = false; });
        refuse(*refusal);
    }
}

void frm_Shapeview::tb_LSL_LostFocus() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "tb_LSL_LostFocus"), [&] { leaveLimit(0); });
}

void frm_Shapeview::tb_Target_LostFocus() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "tb_Target_LostFocus"),
                       [&] { leaveLimit(1); });
}

void frm_Shapeview::tb_USL_LostFocus() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "tb_USL_LostFocus"), [&] { leaveLimit(2); });
}

// Shared by the plot and the slider. Press receives the ticks and answers with one entry for each
// limit concerned, true for the lower one. The number of curve points is set from whether that
// limit is now held, and it must be set before Plot, which draws with it.
void frm_Shapeview::grab(int Button, int X) {
    for (const bool lower : drag_->Press(Button, X, cb_LSL->isChecked(), cb_USL->isChecked())) {
        const bool held = lower ? drag_->LSLDragging() : drag_->USLDragging();
        settings_.CurvePoints = held ? LimitDrag::kWhileDragging : LimitDrag::kAfterDragging;
        Plot();
    }
}

// The mouse column becomes a value through the geometry of the last drawing, and the value goes
// into the limit's box as text. Plot then reads that text, so the limit drawn and the limit shown
// are the same rounded number.
void frm_Shapeview::dragTo(int X, bool lower) {
    const double x = drag_->MoveTo(lower, X, geometry_);
    QLineEdit* box = lower ? tb_LSL : tb_USL;
    setText(box, ShownNumber(x, optionsDecimalIndex(), 0));
    Plot();
}

void frm_Shapeview::release() {
    // The drag has to end before Plot, because drawDensity asks drag_ which limits are being
    // dragged. The call runs for each button release over the plot or the slider, also when no
    // limit was held, and then just redraws.
    drag_->Release();
    settings_.CurvePoints = LimitDrag::kAfterDragging;
    Plot();
}

void frm_Shapeview::pb_PDF_MouseDown(int Button, int X, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_PDF_MouseDown"), [&] { grab(Button, X); });
}

void frm_Shapeview::pb_Slider_MouseDown(int Button, int X, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_Slider_MouseDown"),
                       [&] { grab(Button, X); });
}

void frm_Shapeview::pb_PDF_MouseMove(int, int X, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_PDF_MouseMove"), [&] {
                           // The drag state decides, not the mouse button, so moving without a
                           // held limit does nothing. The two tests are independent, and the
                           // second is made after the first has redrawn.
                           if (drag_->LSLDragging()) dragTo(X, true);
                           if (drag_->USLDragging()) dragTo(X, false);
                       });
}

void frm_Shapeview::pb_Slider_MouseMove(int, int X, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_Slider_MouseMove"), [&] {
                           // Here a held limit must also still be ticked; without its tick the
                           // slider leaves the value in the box unchanged.
                           if (drag_->LSLDragging() && cb_LSL->isChecked()) dragTo(X, true);
                           if (drag_->USLDragging() && cb_USL->isChecked()) dragTo(X, false);
                       });
}

void frm_Shapeview::pb_PDF_MouseUp(int, int, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_PDF_MouseUp"), [&] { release(); });
}

void frm_Shapeview::pb_Slider_MouseUp(int, int, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_Slider_MouseUp"), [&] { release(); });
}

// ---------------------------------------------------------------------------
// Picking on the skewness-kurtosis plane

void frm_Shapeview::pb_SkewKurt_MouseDown(int Button, int, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_SkewKurt_MouseDown"), [&] {
                           // Picking belongs to moments mode and the left button. The marker stays
                           // white until pb_SkewKurt_MouseUp gives it its colour back.
                           if (Button == 1 && cb_DrawbyMoments->isChecked()) sh_SkewKurt->FillColor(kWhite);
                       });
}

void frm_Shapeview::pb_SkewKurt_MouseMove(int Button, int X, int Y) {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, m_Interface::Procedure("frm_Shapeview", "pb_SkewKurt_MouseMove"),
        [&] {
            // The check comes first because axesShown reads tb_Ymax as a number. After the message
            // the whole text is selected, so that typing replaces it.
            if (!isNumber(tb_Ymax)) {
                qel::MsgBox("Maximum Kurtosis value must be a positive number greater than 1",
                            qel::vbInformation | qel::vbOKOnly, kWarningTitle);
                tb_Ymax->selectAll();
                return;
            }
            const PlaneAxes axes = axesShown();
            if (Button != 1 || !cb_DrawbyMoments->isChecked()) return;
            // The colour under the pointer decides whether a point can be picked. Over any pixel
            // that is not white the move is ignored, and the moments and the marker stay where
            // they were.
            if (pb_SkewKurt->Point(X, Y) != kWhite) return;
            const bool writeBoxes = settings_.AppDisplay == 0 || settings_.AppDisplay == 1;
            // A check box can have a third, partly ticked state, which gives 2. Neither branch
            // below handles 2, so that moment keeps its value and the marker its position on that
            // axis.
            const auto lockValue = [](QCheckBox* c) {
                return c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::Unchecked ? 0 : 2;
            };
            const int skewLock = lockValue(cb_LockSkewness), kurtLock = lockValue(cb_LockKurtosis);
            // A free skewness follows the pointer, and the marker is centred on it: at column 100
            // a marker 8 wide gets its left edge at 96. A held skewness takes the column from its
            // box instead, so the marker can move only along the other axis.
            if (skewLock == 0) {
                if (writeBoxes)
                    setText(tb_Skewness, ShownNumber(plane_->SkewnessAt(axes, X), settings_.AppDecPlaces,
                                                     settings_.AppDisplay));
                sh_SkewKurt->Left(X - sh_SkewKurt->Width() / 2.0);
            } else if (skewLock == 1) {
                sh_SkewKurt->Left(plane_->ColumnOf(axes, number(tb_Skewness)) - sh_SkewKurt->Width() / 2.0);
            }
            // The kurtosis works in the same way with rows. The marker is moved here and not left
            // to PlotbyMoments, which places it only after a successful fit.
            if (kurtLock == 0) {
                if (writeBoxes)
                    setText(tb_Kurtosis, ShownNumber(plane_->KurtosisAt(axes, Y), settings_.AppDecPlaces,
                                                     settings_.AppDisplay));
                sh_SkewKurt->Top(Y - sh_SkewKurt->Height() / 2.0);
            } else if (kurtLock == 1) {
                sh_SkewKurt->Top(plane_->RowOf(axes, number(tb_Kurtosis)) - sh_SkewKurt->Height() / 2.0);
            }
            // Fewer points keep the curve quick enough to follow the pointer; pb_SkewKurt_MouseUp
            // sets 300 and draws again. PlotbyMoments is called directly, as the mode was tested
            // above, and it reads the moments just written to the boxes.
            settings_.CurvePoints = 50;
            PlotbyMoments();
        });
}

void frm_Shapeview::pb_SkewKurt_MouseUp(int, int, int) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "pb_SkewKurt_MouseUp"), [&] {
                           // Outside moments mode no pick can have begun, so there is no colour or
                           // point count to restore.
                           if (!cb_DrawbyMoments->isChecked()) return;
                           sh_SkewKurt->FillColor(0);
                           settings_.CurvePoints = 300;
                           Plot();
                       });
}

} // namespace qelShapeview
