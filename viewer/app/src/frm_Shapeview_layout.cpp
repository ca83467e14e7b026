// The main window's controls, menus and their wiring, and the marking of the
// frame that holds the focus.
#include "qelShapeview/app/frm_Shapeview.h"

#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/m_Interface.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/keyboard.h"
#include "qel/gui/ole_color.h"
#include "qel/gui/status_bar.h"

#include "boxes.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qelShapeview {

using boxes::kButtonFace;

// Makes the controls and places them, then builds the helpers that draw on them. It has to run
// before connectHandlers, which uses these pointers without a check.
void frm_Shapeview::buildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The size is fixed because the children below are placed at absolute pixels with no layout to
    // move them. The plot's right edge is at 320 + 530 = 850 and the lower frames end at 384 + 110
    // = 494, so a wider or taller control needs this size changed too.
    central->setFixedSize(860, 520);
    setFont(QFont("Tahoma", 8));

    // The parent owns the label it is given, so callers may drop the returned pointer when the
    // caption is never touched again. Coordinates are relative to that parent, not to the window.
    auto label = [](const QString& caption, QWidget* parent, int x, int y, int w) {
        auto* l = new QLabel(caption, parent);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    auto box = [](QWidget* parent, int x, int y, int w) {
        auto* b = new QLineEdit(parent);
        b->setGeometry(x, y, w, 22);
        return b;
    };

    qelFrame_PDF = new qel::gui::qelFrameControl(" Probability Density Function ", central);
    qelFrame_PDF->setGeometry(8, 4, 300, 176);
    Label9 = label("Distribution:", qelFrame_PDF, 12, 24, 90);
    dd_Distribution = new qel::gui::ImageCombo(qelFrame_PDF);
    dd_Distribution->setGeometry(110, 22, 176, 24);
    ImageList1 = new qel::gui::qelImgList(this);
    // Small pictures of the six named families: the density's outline.
    const auto curveIcon = [](int family) {
        QPixmap pm(16, 16);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::darkBlue, 1.4));
        QPolygonF poly;
        for (int i = 0; i <= 14; ++i) {
            // The 15 samples spread x evenly over -1 to 1: i = 0 gives -1, i = 7 gives 0 and i =
            // 14 gives 1.
            const double x = (i - 7) / 7.0;
            double y = 0;
            switch (family) {
            case 1:
                y = std::exp(-4.5 * x * x);
                break; // normal
            case 2:
                // The peak is at x = 0.2 and each side has its own width, so both ends come down
                // to 0: at x = -1 it is 1 - 1.2 / 1.2, at x = 1 it is 1 - 0.8 / 0.8.
                y = 1 - std::fabs(x - 0.2) / (x < 0.2 ? 1.2 : 0.8);
                break; // triangular
            case 3:
                y = std::exp(-3 * (x + 1));
                break; // lognormal (steep)
            case 4:
                // The flat top holds for i = 2 to 12 (x = -0.71 to 0.71). At i = 1 and 13, x is
                // 0.86 from the middle and y drops to 0, which draws the sides.
                y = std::fabs(x) < 0.8 ? 0.7 : 0;
                break; // uniform
            case 5:
                // With t = x + 1, t * exp(-3t) is largest at t = 1/3, where it is about 0.123. The
                // factor 5.5 lifts that peak to about 0.67, still below the clamp at 1.
                y = (x + 1) * std::exp(-3 * (x + 1)) * 5.5;
                break; // weibull
            default:
                y = std::exp(-2.2 * (x + 1));
                break; // exponential
            }
            // Rows count downwards, so y = 0 lands on row 14 and y = 1 on row 2, while columns run
            // from 1 to 15. The clamp keeps the outline inside the 16 by 16 picture whatever the
            // formula gives.
            poly << QPointF(1 + i, 14 - 12 * std::clamp(y, 0.0, 1.0));
        }
        p.drawPolyline(poly);
        return pm;
    };
    // Pictures go in by family number, 1 first. Family 6 has no case of its own and takes the
    // default branch, the exponential.
    for (int f = 1; f <= 6; ++f)
        ImageList1->Add(curveIcon(f));
    // Rows are 28 pixels apart, so the boxes start at 56, 84, 112 and 140, and the last ends at
    // 162 within the frame's 176. All four labels start with the same caption.
    for (int i = 0; i < 4; ++i) {
        lb_Param[i] = label("Mean:", qelFrame_PDF, 12, 58 + 28 * i, 96);
        tb_Param[i] = box(qelFrame_PDF, 110, 56 + 28 * i, 176);
    }

    qelFrame_Moments = new qel::gui::qelFrameControl(" Moments ", central);
    qelFrame_Moments->setGeometry(8, 184, 300, 310);
    label("Mean:", qelFrame_Moments, 12, 24, 96);
    tb_Mean = box(qelFrame_Moments, 110, 22, 150);
    label("Std. Deviation:", qelFrame_Moments, 12, 52, 96);
    tb_StDev = box(qelFrame_Moments, 110, 50, 150);
    label("Skewness:", qelFrame_Moments, 12, 80, 96);
    tb_Skewness = box(qelFrame_Moments, 110, 78, 150);
    label("Kurtosis:", qelFrame_Moments, 12, 108, 96);
    tb_Kurtosis = box(qelFrame_Moments, 110, 106, 150);
    cb_LockSkewness = new QCheckBox(qelFrame_Moments);
    cb_LockSkewness->setGeometry(266, 80, 18, 20);
    cb_LockKurtosis = new QCheckBox(qelFrame_Moments);
    cb_LockKurtosis->setGeometry(266, 108, 18, 20);
    pb_Lock = new PlotPicture(qelFrame_Moments);
    pb_Lock->setGeometry(282, 80, 14, 48);
    pb_YTitle = new PlotPicture(qelFrame_Moments);
    pb_YTitle->setGeometry(8, 150, 18, 126);
    tb_Ymax = box(qelFrame_Moments, 30, 140, 44);
    pb_SkewKurt = new PlotPicture(qelFrame_Moments);
    pb_SkewKurt->setGeometry(80, 142, 204, 136);
    // Without tracking, Qt sends a widget move events only while a mouse button is down.
    pb_SkewKurt->setMouseTracking(true);
    // The marker is a child of the picture, so its position is counted from the picture's top left
    // corner.
    sh_SkewKurt = new Marker(pb_SkewKurt);
    sh_SkewKurt->resize(8, 8);
    lb_YMin = label("", qelFrame_Moments, 30, 266, 44);
    lb_YMin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lb_XMin = label("", qelFrame_Moments, 66, 280, 40);
    lb_XMax = label("", qelFrame_Moments, 258, 280, 40);
    Label4 = label("Skewness", qelFrame_Moments, 154, 280, 60);

    cb_DrawbyMoments = new QCheckBox("Draw using Johnson Distributions", central);
    cb_DrawbyMoments->setGeometry(320, 8, 280, 22);
    but_Plot = new QPushButton("Plot", central);
    but_Plot->setGeometry(760, 6, 90, 26);

    pb_PDF = new PlotPicture(central);
    pb_PDF->setGeometry(320, 38, 530, 322);
    pb_Slider = new PlotPicture(central);
    pb_Slider->setGeometry(320, 360, 530, 15);
    pb_Slider->BackColor(qel::gui::TranslateColor(kButtonFace));
    // Both limit markers live in the slider strip and differ only in their x. At y = 2 and 11 high
    // they leave 2 pixels above and below in the 15 pixel strip.
    sh_LSL = new Marker(pb_Slider);
    sh_LSL->setGeometry(0, 2, 12, 11);
    sh_USL = new Marker(pb_Slider);
    sh_USL->setGeometry(0, 2, 12, 11);

    qelFrame_SpecLimits = new qel::gui::qelFrameControl(" Specification Limits ", central);
    qelFrame_SpecLimits->setGeometry(320, 384, 260, 110);
    cb_LSL = new QCheckBox("Lower:", qelFrame_SpecLimits);
    cb_LSL->setGeometry(12, 22, 76, 22);
    tb_LSL = box(qelFrame_SpecLimits, 92, 22, 154);
    cb_Target = new QCheckBox("Target:", qelFrame_SpecLimits);
    cb_Target->setGeometry(12, 50, 76, 22);
    tb_Target = box(qelFrame_SpecLimits, 92, 50, 154);
    cb_USL = new QCheckBox("Upper:", qelFrame_SpecLimits);
    cb_USL->setGeometry(12, 78, 76, 22);
    tb_USL = box(qelFrame_SpecLimits, 92, 78, 154);

    qelFrame_Results = new qel::gui::qelFrameControl(" Results ", central);
    qelFrame_Results->setGeometry(590, 384, 260, 110);
    label("PNC below LSL:", qelFrame_Results, 12, 24, 104);
    tb_LowerPNC = box(qelFrame_Results, 118, 22, 128);
    label("PNC above USL:", qelFrame_Results, 12, 52, 104);
    tb_UpperPNC = box(qelFrame_Results, 118, 50, 128);
    label("Total PNC:", qelFrame_Results, 12, 80, 104);
    tb_PNC = box(qelFrame_Results, 118, 78, 128);
    // The results are the program's to write; the user may select and copy them.
    for (QLineEdit* result : {tb_LowerPNC, tb_UpperPNC, tb_PNC})
        result->setReadOnly(true);

    StatusBar1 = new qel::gui::StatusBar(this);
    StatusBar1->AddPanel();
    setStatusBar(StatusBar1);

    // The screenshot scenes look controls up by these names with findChild and use the result
    // without a null check, so a name changed or dropped here has to be changed there as well.
    const std::pair<QObject*, const char*> names[] = {{qelFrame_PDF, "qelFrame_PDF"},
                                                      {qelFrame_Moments, "qelFrame_Moments"},
                                                      {qelFrame_SpecLimits, "qelFrame_SpecLimits"},
                                                      {qelFrame_Results, "qelFrame_Results"},
                                                      {Label9, "Label9"},
                                                      {dd_Distribution, "dd_Distribution"},
                                                      {ImageList1, "ImageList1"},
                                                      {tb_Mean, "tb_Mean"},
                                                      {tb_StDev, "tb_StDev"},
                                                      {tb_Skewness, "tb_Skewness"},
                                                      {tb_Kurtosis, "tb_Kurtosis"},
                                                      {cb_LockSkewness, "cb_LockSkewness"},
                                                      {cb_LockKurtosis, "cb_LockKurtosis"},
                                                      {pb_Lock, "pb_Lock"},
                                                      {pb_YTitle, "pb_YTitle"},
                                                      {tb_Ymax, "tb_Ymax"},
                                                      {pb_SkewKurt, "pb_SkewKurt"},
                                                      {sh_SkewKurt, "sh_SkewKurt"},
                                                      {lb_YMin, "lb_YMin"},
                                                      {lb_XMin, "lb_XMin"},
                                                      {lb_XMax, "lb_XMax"},
                                                      {Label4, "Label4"},
                                                      {cb_DrawbyMoments, "cb_DrawbyMoments"},
                                                      {but_Plot, "but_Plot"},
                                                      {pb_PDF, "pb_PDF"},
                                                      {pb_Slider, "pb_Slider"},
                                                      {sh_LSL, "sh_LSL"},
                                                      {sh_USL, "sh_USL"},
                                                      {cb_LSL, "cb_LSL"},
                                                      {tb_LSL, "tb_LSL"},
                                                      {cb_Target, "cb_Target"},
                                                      {tb_Target, "tb_Target"},
                                                      {cb_USL, "cb_USL"},
                                                      {tb_USL, "tb_USL"},
                                                      {tb_LowerPNC, "tb_LowerPNC"},
                                                      {tb_UpperPNC, "tb_UpperPNC"},
                                                      {tb_PNC, "tb_PNC"},
                                                      {StatusBar1, "StatusBar1"}};
    for (const auto& [object, name] : names)
        object->setObjectName(name);
    // The arrays count from 0 but the names from 1: tb_Param[0] is "tb_Param1", the box whose loss
    // of focus eventFilter passes to tb_Param1_LostFocus.
    for (int i = 0; i < 4; ++i) {
        tb_Param[i]->setObjectName(QString("tb_Param%1").arg(i + 1));
        lb_Param[i]->setObjectName(QString("lb_Param%1").arg(i + 1));
    }

    // These take references to the pictures and markers, so they can be built only once those
    // exist. density_ and drag_ are given the same two limit markers, so a marker moved by one is
    // moved for the other.
    density_ = std::make_unique<DensityPlot>(*pb_PDF, *sh_LSL, *sh_USL);
    plane_ = std::make_unique<SkewKurtPlane>(*pb_SkewKurt, *sh_SkewKurt);
    drag_ = std::make_unique<LimitDrag>(*sh_LSL, *sh_USL);
}

// Fills the menu bar and keeps the actions in members for connectHandlers, which must therefore
// run later. The File, Edit and View menus have no member and are reached by object name, as the
// view-menu scene does with "mnuView".
void frm_Shapeview::buildMenus() {
    // Access keys (Alt+F, E, V, A) open the menus rather than typing into the box that has the focus.
    QMenu* file = menuBar()->addMenu("&File");
    mnuQuit = file->addAction("E&xit");
    qel::gui::MenuKeys(*this, *mnuQuit); // F10 opens File, Ctrl+Q exits
    QMenu* edit = menuBar()->addMenu("&Edit");
    mnuCopytoClipboard = edit->addAction("&Copy Image to Clipboard");
    QMenu* view = menuBar()->addMenu("&View");
    mnuXAxis = view->addAction("&X-Axis");
    mnuYAxis = view->addAction("&Y-Axis");
    mnuLabels = view->addAction("&Labels");
    for (QAction* a : {mnuXAxis, mnuYAxis, mnuLabels}) {
        a->setCheckable(true);
        // Ticking from code emits toggled but not triggered, and the handlers listen to triggered,
        // so setting the starting ticks can never run one of them.
        a->setChecked(true);
    }
    view->addSeparator();
    mnuOptions = view->addAction("&Options...");
    // This is an action placed straight on the menu bar, with no menu under it, so choosing it
    // triggers it at once.
    mnuAbout = menuBar()->addAction("&About");
    file->setObjectName("mnuFile");
    edit->setObjectName("mnuEdit");
    view->setObjectName("mnuView");
    const std::pair<QAction*, const char*> names[] = {
        {mnuQuit, "mnuQuit"},     {mnuCopytoClipboard, "mnuCopytoClipboard"},
        {mnuXAxis, "mnuXAxis"},   {mnuYAxis, "mnuYAxis"},
        {mnuLabels, "mnuLabels"}, {mnuOptions, "mnuOptions"},
        {mnuAbout, "mnuAbout"}};
    for (const auto& [action, name] : names)
        action->setObjectName(name);
}

// Joins the controls to their handlers in two ways: signals go through connect, while gaining
// focus goes through the focusIn_ table that eventFilter reads. Call it once, since a second call
// would connect each handler again and run it twice.
void frm_Shapeview::connectHandlers() {
    // The view items' ticks follow their settings: the handlers set them, after
    // whatever the menu's own toggle did.
    connect(mnuQuit, &QAction::triggered, this, [this] { mnuQuit_Click(); });
    connect(mnuCopytoClipboard, &QAction::triggered, this, [this] { mnuCopytoClipboard_Click(); });
    connect(mnuXAxis, &QAction::triggered, this, [this] { mnuXAxis_Click(); });
    connect(mnuYAxis, &QAction::triggered, this, [this] { mnuYAxis_Click(); });
    connect(mnuLabels, &QAction::triggered, this, [this] { mnuLabels_Click(); });
    connect(mnuOptions, &QAction::triggered, this, [this] { mnuOptions_Click(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });

    connect(but_Plot, &QPushButton::clicked, this, [this] { but_Plot_Click(); });
    // Plot is the window's default button: Enter presses it wherever the focus
    // is, and a press leaves the focus where it was.
    but_Plot->setDefault(true);
    // Tab can reach the button but a mouse press does not move the focus to it. The box being
    // edited thus gets no FocusOut from the press, and its check in eventFilter does not run.
    but_Plot->setFocusPolicy(Qt::TabFocus);
    // Qt has separate codes for the main Enter key and the one on the number pad, so each needs
    // its own shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] {
            if (but_Plot->isEnabled()) but_Plot->click();
        });
    // A pick of the entry already chosen changes no index but still counts as a
    // choice; a pick of another entry raises both signals at once and counts once.
    connect(dd_Distribution, &qel::gui::ImageCombo::Click, this, [this] {
        pickedByIndex_ = true;
        QTimer::singleShot(0, this, [this] { pickedByIndex_ = false; });
        dd_Distribution_Click();
    });
    connect(dd_Distribution, &QComboBox::activated, this, [this](int) {
        if (!pickedByIndex_) dd_Distribution_Click();
        pickedByIndex_ = false;
    });
    // An enabled Plot button means the input has changed since the last drawing; the screenshot
    // run reads a disabled one as "drawn". textChanged also fires for setText, so values written
    // by the program count as changes too.
    const auto enablePlot = [this](const QString&) { but_Plot->setEnabled(true); };
    for (QLineEdit* b : tb_Param)
        connect(b, &QLineEdit::textChanged, this, enablePlot);
    for (QLineEdit* b : {tb_LSL, tb_Target, tb_USL})
        connect(b, &QLineEdit::textChanged, this, enablePlot);
    // The moments feed the drawing only while it is made by moments, so with that box unticked a
    // change here leaves Plot as it is.
    for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
        connect(b, &QLineEdit::textChanged, this, [this](const QString&) {
            if (cb_DrawbyMoments->isChecked()) but_Plot->setEnabled(true);
        });
    // toggled fires on a real change of state, by the user or by setChecked. Setting a box to the
    // state it already has runs no handler.
    connect(cb_DrawbyMoments, &QCheckBox::toggled, this, [this](bool) { cb_DrawbyMoments_Click(); });
    connect(cb_LockSkewness, &QCheckBox::toggled, this, [this](bool) { cb_LockSkewness_Click(); });
    connect(cb_LockKurtosis, &QCheckBox::toggled, this, [this](bool) { cb_LockKurtosis_Click(); });
    connect(cb_LSL, &QCheckBox::toggled, this, [this](bool) { cb_LSL_Click(); });
    connect(cb_Target, &QCheckBox::toggled, this, [this](bool) { cb_Target_Click(); });
    connect(cb_USL, &QCheckBox::toggled, this, [this](bool) { cb_USL_Click(); });

    connect(pb_PDF, &PlotPicture::MouseDown, this,
            [this](int b, int x, int y) { pb_PDF_MouseDown(b, x, y); });
    connect(pb_PDF, &PlotPicture::MouseMove, this,
            [this](int b, int x, int y) { pb_PDF_MouseMove(b, x, y); });
    connect(pb_PDF, &PlotPicture::MouseUp, this, [this](int b, int x, int y) { pb_PDF_MouseUp(b, x, y); });
    // The plot clears the frame marks on a key press, whereas the slider below does so as soon as
    // it gets the focus.
    connect(pb_PDF, &PlotPicture::KeyDown, this, [this](int) { SetFrameInactive(); });
    connect(pb_Slider, &PlotPicture::MouseDown, this,
            [this](int b, int x, int y) { pb_Slider_MouseDown(b, x, y); });
    connect(pb_Slider, &PlotPicture::MouseMove, this,
            [this](int b, int x, int y) { pb_Slider_MouseMove(b, x, y); });
    connect(pb_Slider, &PlotPicture::MouseUp, this,
            [this](int b, int x, int y) { pb_Slider_MouseUp(b, x, y); });
    connect(pb_Slider, &PlotPicture::GotFocus, this, [this] { SetFrameInactive(); });
    connect(pb_SkewKurt, &PlotPicture::MouseDown, this,
            [this](int b, int x, int y) { pb_SkewKurt_MouseDown(b, x, y); });
    connect(pb_SkewKurt, &PlotPicture::MouseMove, this,
            [this](int b, int x, int y) { pb_SkewKurt_MouseMove(b, x, y); });
    connect(pb_SkewKurt, &PlotPicture::MouseUp, this,
            [this](int b, int x, int y) { pb_SkewKurt_MouseUp(b, x, y); });
    connect(pb_SkewKurt, &PlotPicture::GotFocus, this, [this] { focusFrame(qelFrame_Moments); });

    // Each entry says what to do when that control gains the focus. Passing a box to focusFrame
    // also selects its text; the list, the check boxes and tb_Ymax only mark their frame.
    focusIn_[dd_Distribution] = [this] { focusFrame(qelFrame_PDF); };
    for (QLineEdit* b : tb_Param)
        focusIn_[b] = [this, b] { focusFrame(qelFrame_PDF, b); };
    for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
        focusIn_[b] = [this, b] { focusFrame(qelFrame_Moments, b); };
    focusIn_[tb_Ymax] = [this] { focusFrame(qelFrame_Moments); };
    for (QCheckBox* c : {cb_LSL, cb_Target, cb_USL})
        focusIn_[c] = [this] { focusFrame(qelFrame_SpecLimits); };
    for (QLineEdit* b : {tb_LSL, tb_Target, tb_USL})
        focusIn_[b] = [this, b] { focusFrame(qelFrame_SpecLimits, b); };
    focusIn_[but_Plot] = [this] { SetFrameInactive(); };
    focusIn_[cb_DrawbyMoments] = [this] { SetFrameInactive(); };
    // Runs last because only controls already in the table get the filter. The lost-focus checks
    // rely on it as well: tb_Param[0] and the three limit boxes reach eventFilter only through
    // their entries here.
    for (auto& [w, f] : focusIn_)
        w->installEventFilter(this);
}

// Sees the focus events of the controls in focusIn_ before they do. The event is then handed to
// the base class, so the control still gets it and draws its cursor as usual.
bool frm_Shapeview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto it = focusIn_.find(watched); it != focusIn_.end()) it->second();
    } else if (event->type() == QEvent::FocusOut) {
        // Focus taken by a window of its own (a message box) is not the user leaving.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Tabbing from tb_LSL to tb_Target gives a tab reason and counts as leaving. Switching to
        // another window or opening a context menu does not, so a half-typed value is not checked
        // then.
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // While inParamCheck_ is set, a further loss of focus does not start the check again from
        // within itself.
        if (left && watched == tb_Param[0] && !inParamCheck_) tb_Param1_LostFocus();
        // One flag covers all three limit boxes, so focus moving between them during a check
        // starts no second one.
        if (left && !inLimitCheck_) {
            if (watched == tb_LSL) tb_LSL_LostFocus();
            if (watched == tb_Target) tb_Target_LostFocus();
            if (watched == tb_USL) tb_USL_LostFocus();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frm_Shapeview::SetFrameInactive() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("frm_Shapeview", "SetFrameInactive"), [&] {
                           // findChildren searches at every depth, so a frame added later is
                           // cleared without being listed here.
                           for (auto* frame : findChildren<qel::gui::qelFrameControl*>())
                               frame->Focus(false);
                       });
}

// Clears every frame before marking one, so two are never marked together, whichever had the focus
// before. With a null select no text is selected; frame itself must not be null.
void frm_Shapeview::focusFrame(qel::gui::qelFrameControl* frame, QLineEdit* select) {
    SetFrameInactive();
    frame->Focus(true);
    if (select) select->selectAll();
}

} // namespace qelShapeview
