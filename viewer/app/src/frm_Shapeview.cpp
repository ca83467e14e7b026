#include "qelShapeview/app/frm_Shapeview.h"

#include "qelShapeview/JohnsonDist.h"
#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/frm_Options.h"
#include "qelShapeview/app/m_Interface.h"
#include "qelShapeview/app/m_PictureBoxCopy.h"
#include "qelShapeview/app/pixels.h"
#include "qelShapeview/distributions.h"
#include "common/number_format.h"
#include "qelShapeview/shapeview_model.h"

#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"
#include "common/format.h"
#include "common/gui/frm_About2.h"
#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/ole_color.h"
#include "qel/gui/status_bar.h"
#include "qel/msgbox.h"
#include "qel/rounding.h"
#include "qel/variant.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace qelShapeview {

using qelcommon::FormatNumber;

namespace mi = m_Interface;

namespace {

constexpr long kButtonFace = static_cast<long>(0x8000000F);
constexpr long kWhite = 0xFFFFFF;
constexpr const char* kWarning = "Shapeview Warning";
constexpr const char* kTitle = "Shapeview";

std::string text(const QLineEdit* box) {
    return box->text().toStdString();
}
bool isNumber(const QLineEdit* box) {
    return qel::ParseNumber(text(box)).has_value();
}
// The box's number; error 13 for a text that is not one.
double number(const QLineEdit* box) {
    return qel::CDbl(qel::Variant(text(box)));
}
double number(const QLabel* label) {
    return qel::CDbl(qel::Variant(label->text().toStdString()));
}

void setText(QLineEdit* box, const std::string& s) {
    box->setText(QString::fromStdString(s));
}

void backColor(QWidget* w, long ole) {
    QPalette pal = w->palette();
    const QColor c = qel::gui::OleToQColor(ole, Qt::white);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Button, c);
    w->setPalette(pal);
}

void readOnly(QLineEdit* box, bool on) {
    box->setReadOnly(on);
    backColor(box, on ? kButtonFace : kWhite);
}

// Fills the area under a curve given in pixels (xs rising), one pixel column at
// a time so that no column is left out, whatever the number of points: each
// column from the curve's height, interpolated between its neighbours, down to
// the bottom row. The colour of a column comes from `colour`.
template <class Colour>
void fillUnder(QImage& image, const std::vector<double>& xs, const std::vector<double>& ys, double bottom,
               Colour&& colour) {
    if (xs.size() < 2 || !std::isfinite(xs.front()) || !std::isfinite(xs.back())) return;
    const int W = image.width(), H = image.height();
    const int first = static_cast<int>(std::ceil(std::clamp(xs.front(), 0.0, W - 1.0)));
    const int last = static_cast<int>(std::floor(std::clamp(xs.back(), 0.0, W - 1.0)));
    const int bottomRow = std::min(H - 1, static_cast<int>(std::lround(bottom)) - 1);
    std::size_t seg = 0;
    for (int c = first; c <= last; ++c) {
        while (seg + 2 < xs.size() && xs[seg + 1] < c)
            ++seg;
        const double x0 = xs[seg], x1 = xs[seg + 1];
        const double t = x1 > x0 ? std::clamp((c - x0) / (x1 - x0), 0.0, 1.0) : 0.0;
        const double y = ys[seg] + t * (ys[seg + 1] - ys[seg]);
        if (!std::isfinite(y)) continue;
        const int top = static_cast<int>(std::lround(std::clamp(y, 0.0, static_cast<double>(H))));
        const QRgb rgb = colour(c);
        for (int r = top; r <= bottomRow; ++r)
            reinterpret_cast<QRgb*>(image.scanLine(r))[c] = rgb;
    }
}

// Anti-aliased points along a curve given in pixels, close enough together
// (at most half a pixel apart) to show as an unbroken line on steep parts too.
void drawCurve(const std::vector<double>& xs, const std::vector<double>& ys, int r, int g, int b) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
        m_AntiAlias::DrawAntiAliasedPoint(xs[i], ys[i] + 1, r, g, b);
        if (i + 1 >= xs.size() || !std::isfinite(xs[i + 1]) || !std::isfinite(ys[i + 1])) continue;
        const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
        const double steps = std::ceil(std::max(std::fabs(dx), std::fabs(dy)) / 0.5);
        if (steps > 1 && steps < 100000)
            for (int k = 1; k < steps; ++k)
                m_AntiAlias::DrawAntiAliasedPoint(xs[i] + dx * k / steps, ys[i] + dy * k / steps + 1, r, g,
                                                  b);
    }
}

QRgb rgbOf(long ole) {
    return OleColor(ole).rgb();
}

} // namespace

frm_Shapeview::frm_Shapeview(QWidget* parent) : QMainWindow(parent) {
    buildControls();
    buildMenus();
    connectHandlers();
    Form_Initialize();
}

frm_Shapeview::~frm_Shapeview() {
    Form_Unload();
}

void frm_Shapeview::reportError(const char* procedure) {
    qelcommon::m_Interface::HandOver(mi::Procedure("frm_Shapeview", procedure));
}

// ---------------------------------------------------------------------------
// Window

void frm_Shapeview::buildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->setFixedSize(860, 520);
    setFont(QFont("Tahoma", 8));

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
            const double x = (i - 7) / 7.0;
            double y = 0;
            switch (family) {
            case 1:
                y = std::exp(-4.5 * x * x);
                break; // normal
            case 2:
                y = 1 - std::fabs(x - 0.2) / (x < 0.2 ? 1.2 : 0.8);
                break; // triangular
            case 3:
                y = std::exp(-3 * (x + 1));
                break; // lognormal (steep)
            case 4:
                y = std::fabs(x) < 0.8 ? 0.7 : 0;
                break; // uniform
            case 5:
                y = (x + 1) * std::exp(-3 * (x + 1)) * 5.5;
                break; // weibull
            default:
                y = std::exp(-2.2 * (x + 1));
                break; // exponential
            }
            poly << QPointF(1 + i, 14 - 12 * std::clamp(y, 0.0, 1.0));
        }
        p.drawPolyline(poly);
        return pm;
    };
    for (int f = 1; f <= 6; ++f)
        ImageList1->Add(curveIcon(f));
    for (int i = 0; i < 4; ++i) {
        lb_Param[i] = label("Mean:", qelFrame_PDF, 12, 58 + 28 * i, 96);
        tb_Param[i] = box(qelFrame_PDF, 110, 56 + 28 * i, 176);
    }
    lb_Param1 = lb_Param[0], lb_Param2 = lb_Param[1], lb_Param3 = lb_Param[2], lb_Param4 = lb_Param[3];
    tb_Param1 = tb_Param[0], tb_Param2 = tb_Param[1], tb_Param3 = tb_Param[2], tb_Param4 = tb_Param[3];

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
    pb_SkewKurt->setMouseTracking(true);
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

    StatusBar1 = new qel::gui::StatusBar(this);
    StatusBar1->AddPanel();
    setStatusBar(StatusBar1);
}

void frm_Shapeview::buildMenus() {
    QMenu* file = menuBar()->addMenu("File");
    mnuQuit = file->addAction("Exit");
    QMenu* edit = menuBar()->addMenu("Edit");
    mnuCopytoClipboard = edit->addAction("Copy Image to Clipboard");
    QMenu* view = menuBar()->addMenu("View");
    mnuXAxis = view->addAction("X-Axis");
    mnuYAxis = view->addAction("Y-Axis");
    mnuLabels = view->addAction("Labels");
    for (QAction* a : {mnuXAxis, mnuYAxis, mnuLabels}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    view->addSeparator();
    mnuOptions = view->addAction("Options...");
    mnuAbout = menuBar()->addAction("About");
}

void frm_Shapeview::connectHandlers() {
    // Checkable menu items are turned over by the handlers themselves.
    connect(mnuQuit, &QAction::triggered, this, [this] { mnuQuit_Click(); });
    connect(mnuCopytoClipboard, &QAction::triggered, this, [this] { mnuCopytoClipboard_Click(); });
    connect(mnuXAxis, &QAction::triggered, this, [this] {
        mnuXAxis->setChecked(!mnuXAxis->isChecked());
        mnuXAxis_Click();
    });
    connect(mnuYAxis, &QAction::triggered, this, [this] {
        mnuYAxis->setChecked(!mnuYAxis->isChecked());
        mnuYAxis_Click();
    });
    connect(mnuLabels, &QAction::triggered, this, [this] {
        mnuLabels->setChecked(!mnuLabels->isChecked());
        mnuLabels_Click();
    });
    connect(mnuOptions, &QAction::triggered, this, [this] { mnuOptions_Click(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });

    connect(but_Plot, &QPushButton::clicked, this, [this] { but_Plot_Click(); });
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
    const auto enablePlot = [this](const QString&) { but_Plot->setEnabled(true); };
    for (QLineEdit* b : tb_Param)
        connect(b, &QLineEdit::textChanged, this, enablePlot);
    for (QLineEdit* b : {tb_LSL, tb_Target, tb_USL})
        connect(b, &QLineEdit::textChanged, this, enablePlot);
    for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
        connect(b, &QLineEdit::textChanged, this, [this](const QString&) {
            if (cb_DrawbyMoments->isChecked()) but_Plot->setEnabled(true);
        });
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
    for (auto& [w, f] : focusIn_)
        w->installEventFilter(this);
    tb_Param1->installEventFilter(this);
}

bool frm_Shapeview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto it = focusIn_.find(watched); it != focusIn_.end()) it->second();
    } else if (event->type() == QEvent::FocusOut && watched == tb_Param1 && !inParamCheck_) {
        // Focus taken by a window of its own (a message box) is not the user leaving.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) tb_Param1_LostFocus();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frm_Shapeview::SetFrameInactive() {
    try {
        for (auto* frame : findChildren<qel::gui::qelFrameControl*>())
            frame->Focus(false);
    } catch (...) {
        reportError("SetFrameInactive");
    }
}

void frm_Shapeview::focusFrame(qel::gui::qelFrameControl* frame, QLineEdit* select) {
    SetFrameInactive();
    frame->Focus(true);
    if (select) select->selectAll();
}

void frm_Shapeview::status(const QString& t) {
    StatusBar1->PanelText(1, t);
}
QString frm_Shapeview::StatusText() const {
    return StatusBar1->PanelText(1);
}

void frm_Shapeview::refuse(QLineEdit* box, const QString& message, const char* title) {
    qel::MsgBox(message.toStdString(), qel::vbInformation | qel::vbOKOnly, title);
    if (box->isVisible() || !isVisible()) box->setFocus();
    box->selectAll();
}

void frm_Shapeview::Form_Initialize() {
    try {
        setWindowTitle("Shapeview");
        const long range = mi::AppXRange;
        const double xmin = mi::AppXMin, xmax = mi::AppXMax;
        mi::StartValues();
        mi::AppXRange = range, mi::AppXMin = xmin, mi::AppXMax = xmax;
        tb_Mean->setText("0");
        tb_StDev->setText("1");
        tb_Skewness->setText("0");
        tb_Kurtosis->setText("3");
        tb_Ymax->setText("5");
    } catch (...) {
        reportError("Form_Initialize");
        return;
    }
    // From here on a failing step is skipped.
    try {
        mi::ReadSettings();
    } catch (...) {
    }
    lb_YMin->setText("1");
    // The options dialog is loaded before the first drawing, which reads its list of decimal places.
    try {
        options_ = new frm_Options(this, this);
        options_->setWindowFlag(Qt::Window);
        options_->Form_Load();
    } catch (...) {
    }
    try {
        cb_DrawbyMoments_Click();
    } catch (...) {
    }
    try {
        // The selection runs the list's click handling even when it picks the entry already chosen.
        if (options_->dd_Decimal->currentIndex() == 6)
            options_->dd_Decimal_Click();
        else
            options_->dd_Decimal->setCurrentIndex(6);
    } catch (...) {
    }
    try {
        PlotSkewKurt(-4, 4);
    } catch (...) {
    }
    Form_Paint();
}

void frm_Shapeview::Form_Paint() {
    try {
        pb_YTitle->BackColor(qel::gui::TranslateColor(kButtonFace));
        m_TextRotate::PrintRotatedText(pb_YTitle->Image(), "Kurtosis", 0, pb_YTitle->ScaleHeight(), 900,
                                       "Tahoma", 13, false, false);
        pb_YTitle->Refresh();
        pb_Lock->BackColor(qel::gui::TranslateColor(kButtonFace));
        m_TextRotate::PrintRotatedText(pb_Lock->Image(), "Fix", 0, pb_Lock->ScaleHeight(), 900, "Tahoma", 12,
                                       false, false);
        pb_Lock->Refresh();
        dd_Distribution->Redraw();
    } catch (...) {
        reportError("Form_Paint");
    }
}

void frm_Shapeview::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
}

void frm_Shapeview::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    try {
        if (options_) {
            options_->hide();
            options_->deleteLater();
            options_ = nullptr;
        }
        if (about_) about_->close();
        qelcommon::MExceptionHandler::RemoveExceptionFilter();
    } catch (...) {
        reportError("Form_Unload");
    }
}

void frm_Shapeview::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------
// Menus

void frm_Shapeview::mnuXAxis_Click() {
    try {
        mi::ShowXAxis = !mi::ShowXAxis;
        Plot();
    } catch (...) {
        reportError("mnuXAxis_Click");
    }
}

void frm_Shapeview::mnuYAxis_Click() {
    try {
        mi::ShowYAxis = !mi::ShowYAxis;
        Plot();
    } catch (...) {
        reportError("mnuYAxis_Click");
    }
}

void frm_Shapeview::mnuLabels_Click() {
    try {
        mi::ShowLabels = !mi::ShowLabels;
        Plot();
    } catch (...) {
        reportError("mnuLabels_Click");
    }
}

void frm_Shapeview::mnuOptions_Click() {
    try {
        options_->show();
        options_->raise();
    } catch (...) {
        reportError("mnuOptions_Click");
    }
}

void frm_Shapeview::mnuAbout_Click() {
    try {
        if (!about_) {
            about_ = new qelcommon::frm_About2(
                {"Shapeview", mi::VersionMajor(), mi::VersionMinor(), mi::VersionRevision()}, this);
            about_->setAttribute(Qt::WA_DeleteOnClose);
            connect(about_, &QDialog::finished, about_, &QObject::deleteLater);
        }
        about_->show();
        about_->raise();
    } catch (...) {
        reportError("mnuAbout_Click");
    }
}

void frm_Shapeview::mnuCopytoClipboard_Click() {
    try {
        m_PictureBoxCopy::CopyEntirePicture(pb_PDF);
    } catch (...) {
        reportError("mnuCopytoClipboard_Click");
    }
}

void frm_Shapeview::mnuQuit_Click() {
    try {
        Form_Unload();
        close();
    } catch (...) {
        reportError("mnuQuit_Click");
    }
}

// ---------------------------------------------------------------------------
// Named distribution

int frm_Shapeview::optionsDecimalIndex() const {
    return options_ ? options_->DecimalIndex() : mi::AppDecPlaces;
}

std::string frm_Shapeview::resultPattern() const {
    return mi::ShownPattern(optionsDecimalIndex(), mi::AppDisplay);
}

void frm_Shapeview::CalcMomentsforDistribution(const QString& dist) {
    const MomentBoxes m =
        qelShapeview::CalcMomentsforDistribution(dist.toStdString(), text(tb_Param1), text(tb_Param2),
                                                 text(tb_Param3), mi::AppDecPlaces, mi::AppDisplay);
    for (const ViewerError& e : m.errors)
        qelcommon::m_Interface::Reporter().HandOver(e.procedure, e.error);
    const std::string pattern = mi::ShownPattern(mi::AppDecPlaces, mi::AppDisplay);
    const auto show = [&](QLineEdit* box, double v, const std::string& shown) {
        try {
            setText(box, shown.empty() ? mi::FormatShown(v, pattern) : shown);
        } catch (...) {
        }
    };
    show(tb_Mean, m.mean, m.tb_Mean);
    show(tb_StDev, m.stDev, m.tb_StDev);
    show(tb_Skewness, m.skewness, m.tb_Skewness);
    show(tb_Kurtosis, m.kurtosis, m.tb_Kurtosis);
}

void frm_Shapeview::CalcPercent() {
    try {
        PercentInputs in;
        in.dd_Distribution = dd_Distribution->Text().toStdString();
        // A box the chosen family does not show takes no part.
        const auto param = [](const QLineEdit* b) {
            return b->isVisibleTo(b->parentWidget()) ? text(b) : "0";
        };
        in.tb_Param1 = param(tb_Param1);
        in.tb_Param2 = param(tb_Param2);
        in.tb_Param3 = param(tb_Param3);
        in.tb_Param4 = param(tb_Param4);
        in.tb_Mean = text(tb_Mean);
        in.tb_StDev = text(tb_StDev);
        in.tb_Skewness = text(tb_Skewness);
        in.tb_Kurtosis = text(tb_Kurtosis);
        in.cb_LSL = cb_LSL->isChecked();
        in.cb_USL = cb_USL->isChecked();
        in.tb_LSL = text(tb_LSL);
        in.tb_USL = text(tb_USL);
        const int index = optionsDecimalIndex();
        // No decimal places chosen: the general number form.
        in.decPlaces = static_cast<std::int16_t>(index < 0 || index > 6 ? 6 : index);
        in.AppDisplay = mi::AppDisplay;
        PercentBoxes out = qelShapeview::CalcPercent(in, PercentBlock);
        if (!out.status.empty()) status(QString::fromStdString(out.status));
        if (out.written) {
            if (index < 0 || index > 6) {
                out.tb_LowerPNC = qel::NumberToString(out.lower);
                out.tb_UpperPNC = qel::NumberToString(out.upper);
                out.tb_PNC = qel::NumberToString(out.lower + out.upper);
            }
            setText(tb_LowerPNC, out.tb_LowerPNC);
            setText(tb_UpperPNC, out.tb_UpperPNC);
            setText(tb_PNC, out.tb_PNC);
        }
        for (const ViewerError& e : out.errors)
            qelcommon::m_Interface::Reporter().HandOver(e.procedure, e.error);
    } catch (...) {
        reportError("CalcPercent");
    }
}

// The three result boxes after a drawing. With both limits in force they are
// computed only while the lower limit lies below the upper one, so that the
// total outside the limits never counts a part of the population twice.
void frm_Shapeview::fillResults(bool guardOrder) {
    const bool lower = cb_LSL->isChecked(), upper = cb_USL->isChecked();
    if (lower && upper) {
        if (!guardOrder || number(tb_LSL) < number(tb_USL)) {
            CalcPercent();
        } else {
            tb_PNC->clear();
            tb_LowerPNC->clear();
            tb_UpperPNC->clear();
        }
    } else if (lower || upper) {
        CalcPercent();
    } else {
        const std::string zero = mi::FormatShown(0.0, mi::ShownPattern(mi::AppDecPlaces, mi::AppDisplay));
        setText(tb_LowerPNC, zero);
        setText(tb_UpperPNC, zero);
        setText(tb_PNC, zero);
    }
}

void frm_Shapeview::but_Plot_Click() {
    try {
        if (!cb_DrawbyMoments->isChecked())
            Plot();
        else
            PlotbyMoments();
    } catch (...) {
        reportError("but_Plot_Click");
    }
}

void frm_Shapeview::Plot() {
    try {
        const long n = std::max(2L, mi::CurvePoints);
        if (cb_DrawbyMoments->isChecked()) {
            status("Calculating...");
            PlotbyMoments();
            return;
        }
        const QString dist = dd_Distribution->Text();
        CalcMomentsforDistribution(dist);
        const double mean = number(tb_Mean), sd = number(tb_StDev);
        // A box the chosen family does not show is not one of its parameters.
        double p[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (!tb_Param[i]->isVisibleTo(qelFrame_PDF)) continue;
            if (!isNumber(tb_Param[i])) {
                refuse(tb_Param[i], lb_Param[i]->text() + " must be a number.", kTitle);
                return;
            }
            p[i] = number(tb_Param[i]);
        }
        PercentBlock.PNCParam1 = p[0], PercentBlock.PNCParam2 = p[1], PercentBlock.PNCParam3 = p[2];
        const std::string d = dist.toStdString();
        std::string message;
        bool (*checks[3])(const std::string&, double, double, double, std::string&) = {
            m_Distributions::CheckParam1, m_Distributions::CheckParam2, m_Distributions::CheckParam3};
        for (int i = 0; i < 3; ++i)
            if (!checks[i](d, p[0], p[1], p[2], message)) {
                refuse(tb_Param[i], QString::fromStdString(message), m_Distributions::kCheckTitle);
                return;
            }
        const struct {
            QCheckBox* on;
            QLineEdit* box;
            const char* message;
        } limits[3] = {{cb_LSL, tb_LSL, "LSL must be a number."},
                       {cb_Target, tb_Target, "Target must be a number."},
                       {cb_USL, tb_USL, "USL must be a number."}};
        for (const auto& l : limits)
            if (l.on->isChecked() && !isNumber(l.box)) {
                refuse(l.box, l.message, kWarning);
                return;
            }
        double xmin = 0, xmax = 0;
        if (mi::AppXRange == 0) {
            xmin = mean - sd * mi::AppNumStDev;
            xmax = mean + sd * mi::AppNumStDev;
        } else if (mi::AppXRange == 1) {
            xmin = mi::AppXMin;
            xmax = mi::AppXMax;
        }
        for (const auto& l : limits)
            if (l.on->isChecked()) {
                xmin = std::min(xmin, number(l.box));
                xmax = std::max(xmax, number(l.box));
            }
        if (d == "Exponential") {
            xmin = std::min(xmin, p[1]);
            xmax = std::max(xmax, p[1]);
        } else if (d == "Weibull" || d == "LogNormal") {
            xmin = std::min(xmin, p[2]);
            xmax = std::max(xmax, p[2]);
        }
        mi::AppXMin = xmin;
        mi::AppXMax = xmax;
        if (options_) {
            setText(options_->tb_XMin, qel::NumberToString(xmin));
            setText(options_->tb_XMax, qel::NumberToString(xmax));
        }
        // The curve is drawn at the points the densities are computed at.
        std::vector<double> Y =
            m_Distributions::GetPDFData(d, xmin, xmax, static_cast<std::int16_t>(std::min(n, 32767L)), p[0],
                                        p[1], p[2], PercentBlock.PNCParam4);
        std::vector<double> X(Y.size());
        for (std::size_t i = 0; i < X.size(); ++i)
            X[i] = xmin + static_cast<double>(i) * (xmax - xmin) / static_cast<double>(X.size() - 1);
        const auto value = [](QCheckBox* on, QLineEdit* box) { return on->isChecked() ? number(box) : 0.0; };
        DrawPDF(X, Y, static_cast<long>(X.size()), true, mi::AppXTicks, mi::AppYTicks, 5, 5,
                value(cb_LSL, tb_LSL), value(cb_Target, tb_Target), value(cb_USL, tb_USL), pb_PDF, false);
        fillResults(true);
        status("");
        but_Plot->setEnabled(false);
    } catch (...) {
        reportError("Plot");
    }
}

// ---------------------------------------------------------------------------
// Density drawing

void frm_Shapeview::DrawPDF(std::vector<double>& X, std::vector<double>& Y, long N, bool UseRefresh,
                            int XTicks, int YTicks, int xticklength, int yticklength, double LSL,
                            double Target, double USL, PlotPicture* pbObject, bool OverLay,
                            const std::vector<double>* OverlayX, const std::vector<double>* OverLayY) {
    try {
        PlotPicture& pb = *pbObject;
        N = std::min<long>(N, static_cast<long>(std::min(X.size(), Y.size())));
        if (OverLay && OverlayX && OverLayY)
            N = std::min<long>(N, static_cast<long>(std::min(OverlayX->size(), OverLayY->size())));
        if (UseRefresh) pb.Refresh();
        pb.BackColor(mi::AppBackColor);
        const double W = pb.ScaleWidth(), H = pb.ScaleHeight();
        mi::PlotWidthPx = W;
        mi::PlotHeightPx = H;
        mi::PlotLeftPx = 0.15 * W;
        mi::PlotBottomPx = 0.85 * H;
        pb.ForeColor(0);
        if (UseRefresh) {
            if (mi::ShowXAxis) pb.Line(mi::PlotLeftPx, mi::PlotBottomPx, 0.85 * W, mi::PlotBottomPx);
            if (mi::ShowYAxis) pb.Line(mi::PlotLeftPx, mi::PlotBottomPx, mi::PlotLeftPx, 0.15 * H);
        }
        double maxY = -1e30;
        for (long i = 0; i < N; ++i) {
            maxY = std::max(maxY, Y[i]);
            if (OverLay && OverLayY) maxY = std::max(maxY, (*OverLayY)[i]);
        }
        mi::PlotXMin = mi::AppXMin;
        mi::PlotXMax = mi::AppXMax;
        mi::PlotXLengthPx = 0.85 * W - (0.15 * W) / 2;
        mi::PlotYLengthPx = 0.85 * H - 0.15 * H;
        mi::PlotXSpan = mi::PlotXMax - mi::PlotXMin;
        mi::PlotYSpan = maxY;
        const double xScale = qel::CheckedDivide(mi::PlotXLengthPx, mi::PlotXSpan);
        const auto px = [&](double x) { return (x - mi::PlotXMin) * xScale + mi::PlotLeftPx; };
        // Without a positive density the curve lies on the axis.
        const auto py = [&](double y) {
            return mi::PlotYSpan > 0 ? mi::PlotBottomPx - y * mi::PlotYLengthPx / mi::PlotYSpan
                                     : mi::PlotBottomPx;
        };
        const bool lowerOn = cb_LSL->isChecked(), upperOn = cb_USL->isChecked();
        const auto outside = [&](double x) { return (lowerOn && x < LSL) || (upperOn && x > USL); };

        // Fill: each pixel column under the curve, in the colour its x value has.
        {
            std::vector<double> xs, ys;
            xs.reserve(N);
            ys.reserve(N);
            for (long i = 0; i < N; ++i) {
                xs.push_back(px(X[i]));
                ys.push_back(py(Y[i]));
            }
            const QRgb in = rgbOf(mi::AppInSpecColor), out = rgbOf(mi::AppOutSpecColor);
            fillUnder(pb.Image(), xs, ys, mi::PlotBottomPx, [&](int column) {
                return outside(mi::PlotXMin + (column - mi::PlotLeftPx) / xScale) ? out : in;
            });
        }

        if (UseRefresh) {
            const double xStep = qel::CheckedDivide(mi::PlotXLengthPx, XTicks);
            const double yStep = qel::CheckedDivide(mi::PlotYLengthPx, YTicks);
            pb.ForeColor(0);
            if (mi::ShowXAxis)
                for (int i = 0; i <= XTicks; ++i)
                    pb.LineBy(mi::PlotLeftPx + i * xStep, mi::PlotBottomPx, 0, xticklength);
            if (mi::ShowYAxis)
                for (int i = 0; i <= YTicks; ++i)
                    pb.LineBy(mi::PlotLeftPx, mi::PlotBottomPx - i * yStep, -yticklength, 0);
            const double F = pb.FontSize();
            if (mi::ShowXAxis)
                for (int i = 0; i <= XTicks; ++i) {
                    const double v = mi::PlotXMin + i * mi::PlotXSpan / XTicks;
                    pb.CurrentX = mi::PlotLeftPx + i * xStep - 10;
                    pb.CurrentY = mi::PlotBottomPx + F;
                    pb.Print(QString::fromStdString(FormatNumber(v, "0.00")));
                }
            if (mi::ShowYAxis)
                for (int i = 0; i <= YTicks; ++i) {
                    const double v = 0 + i * mi::PlotYSpan / YTicks;
                    pb.CurrentX = mi::PlotLeftPx - F - 20;
                    pb.CurrentY = mi::PlotBottomPx - i * yStep - 5;
                    pb.Print(QString::fromStdString(FormatNumber(std::isfinite(v) ? v : 0.0, "0.00")));
                }
            const double top = py(maxY);
            const auto limitLine = [&](bool on, double value, bool dragging, Marker* marker,
                                       const char* caption) {
                if (!on) {
                    marker->hide();
                    return;
                }
                pb.DrawWidth(2);
                marker->show();
                const double x = px(value);
                pb.ForeColor(dragging ? 255 : 0);
                pb.LineBy(x, mi::PlotBottomPx, 0, top - mi::PlotBottomPx);
                if (mi::ShowLabels) {
                    pb.CurrentX = x - 10;
                    pb.CurrentY = 2;
                    pb.Print(caption);
                }
                marker->Left(x - marker->Width() / 2.0);
                pb.DrawWidth(1);
            };
            limitLine(lowerOn, LSL, mi::LSLDragging, sh_LSL, "LSL");
            if (cb_Target->isChecked()) {
                pb.DrawWidth(3);
                const double x = px(Target);
                pb.ForeColor(0);
                pb.LineBy(x, mi::PlotBottomPx, 0, top - mi::PlotBottomPx);
                pb.DrawWidth(1);
                if (mi::ShowLabels) {
                    pb.CurrentX = x - 15;
                    pb.CurrentY = 2;
                    pb.Print("Target");
                }
            }
            limitLine(upperOn, USL, mi::USLDragging, sh_USL, "USL");
            pb.ForeColor(0);
            pb.Line(mi::PlotLeftPx, mi::PlotBottomPx, mi::PlotLeftPx + mi::PlotXLengthPx, mi::PlotBottomPx);
            if (mi::ShowYAxis) pb.Line(mi::PlotLeftPx, mi::PlotBottomPx, mi::PlotLeftPx, 0.15 * H);
        }

        // Curve: points written straight into the picture's pixels.
        try {
            m_GetDIBBits::InitSetDIBPixel(pb.Image());
            pb.ForeColor(0);
            const std::vector<double>& srcX = OverLay && OverlayX ? *OverlayX : X;
            const std::vector<double>& srcY = OverLay && OverLayY ? *OverLayY : Y;
            std::vector<double> cx(N), cy(N);
            for (long i = 0; i < N; ++i) {
                cx[i] = px(srcX[i]);
                cy[i] = py(srcY[i]);
            }
            for (long i = 0; i < N; ++i) {
                X[i] = cx[i];
                Y[i] = cy[i];
            }
            if (OverLay)
                drawCurve(cx, cy, 125, 255, 125);
            else
                drawCurve(cx, cy, 0, 0, 0);
        } catch (...) {
        }
        m_GetDIBBits::FinishSetDIBPixel();
        pb.Refresh();
    } catch (...) {
        m_GetDIBBits::FinishSetDIBPixel();
        pbObject->Refresh();
        reportError("DrawPDF");
    }
}

// ---------------------------------------------------------------------------
// Drawing by moments

void frm_Shapeview::PlotbyMoments() {
    try {
        const struct {
            QLineEdit* box;
            bool (*refused)(frm_Shapeview*);
            const char* message;
        } checks[] = {
            {tb_Mean, [](frm_Shapeview* w) { return !isNumber(w->tb_Mean); }, "Mean must be a number."},
            {tb_StDev, [](frm_Shapeview* w) { return !isNumber(w->tb_StDev); },
             "Std. Dev. must be a number."},
            {tb_Skewness, [](frm_Shapeview* w) { return !isNumber(w->tb_Skewness); },
             "Skewness must be a number."},
            {tb_Kurtosis, [](frm_Shapeview* w) { return !isNumber(w->tb_Kurtosis); },
             "Kurtosis must be a positive number greater than or equal to 1."},
            {tb_LSL, [](frm_Shapeview* w) { return w->cb_LSL->isChecked() && !isNumber(w->tb_LSL); },
             "LSL must be a number."},
            {tb_Target, [](frm_Shapeview* w) { return w->cb_Target->isChecked() && !isNumber(w->tb_Target); },
             "Target must be a number."},
            {tb_USL, [](frm_Shapeview* w) { return w->cb_USL->isChecked() && !isNumber(w->tb_USL); },
             "USL must be a number."},
        };
        for (const auto& c : checks)
            if (c.refused(this)) {
                refuse(c.box, c.message, kWarning);
                return;
            }
        const double mean = number(tb_Mean), sd = number(tb_StDev), skew = number(tb_Skewness),
                     kurt = number(tb_Kurtosis);
        JohnsonDist fit;
        fit.Calculate(mean, sd, skew, kurt);
        const QString fitMessage = QString::fromStdString(qel::CStr(fit.CalcError()));
        status(fitMessage);
        const std::string family = fit.JDistribution();
        if (family == "Error") return;
        status("Calculating...");
        setCursor(Qt::WaitCursor);
        const std::string pattern = mi::ShownPattern(mi::AppDecPlaces, mi::AppDisplay != 0 ? 1 : 0);
        setText(tb_Param1, mi::FormatShown(fit.Delta(), pattern));
        setText(tb_Param2, mi::FormatShown(fit.Gamma(), pattern));
        setText(tb_Param3, mi::FormatShown(fit.Lamda(), pattern));
        setText(tb_Param4, mi::FormatShown(fit.Xi(), pattern));

        double lower = 0, upper = 0;
        if (mi::AppXRange == 0) {
            lower = mean - mi::AppNumStDev * sd;
            upper = mean + mi::AppNumStDev * sd;
            mi::AppXMin = lower;
            mi::AppXMax = upper;
        } else if (mi::AppXRange == 1) {
            lower = mi::AppXMin;
            upper = mi::AppXMax;
        }
        for (auto [on, box] :
             {std::pair{cb_LSL, tb_LSL}, std::pair{cb_Target, tb_Target}, std::pair{cb_USL, tb_USL}})
            if (on->isChecked()) {
                lower = std::min(lower, number(box));
                upper = std::max(upper, number(box));
            }
        mi::AppXMin = lower;
        mi::AppXMax = upper;

        const long N = std::max(2L, mi::CurvePoints);
        std::vector<double> X(N), Y(N);
        const double step = (upper - lower) / N;
        for (long i = 0; i < N; ++i)
            X[i] = lower + i * step;
        X[N - 1] = upper;
        const double d = fit.Delta(), g = fit.Gamma(), l = fit.Lamda(), x0 = fit.Xi();
        double (*density)(double, double, double, double, double) = nullptr;
        int item = 0;
        if (family == "SB")
            density = m_Distributions::JohnsonSB_PDF, item = 1;
        else if (family == "SL")
            density = m_Distributions::JohnsonSL_PDF, item = 2;
        else if (family == "SU")
            density = m_Distributions::JohnsonSU_PDF, item = 3;
        else if (family == "Normal")
            item = 4;
        for (long i = 0; i < N; ++i) {
            if (density)
                Y[i] = density(X[i], d, g, l, x0);
            else if (item == 4)
                Y[i] = m_Distributions::Normal_PDF(X[i], mean, sd);
            else
                Y[i] = 0;
        }
        if (item != 0 && item <= dd_Distribution->Count()) dd_Distribution->SelectedItem(item);

        const auto value = [](QCheckBox* on, QLineEdit* box) { return on->isChecked() ? number(box) : 0.0; };
        std::vector<double> overlayX = X, overlayY = Y;
        DrawPDF(X, Y, N, true, mi::AppXTicks, mi::AppYTicks, 5, 5, value(cb_LSL, tb_LSL),
                value(cb_Target, tb_Target), value(cb_USL, tb_USL), pb_PDF, false, &overlayX, &overlayY);
        but_Plot->setEnabled(false);
        status(fitMessage);
        unsetCursor();
        fillResults(true);
    } catch (...) {
        unsetCursor();
        reportError("PlotbyMoments");
    }
}

// ---------------------------------------------------------------------------
// Skewness-kurtosis plane

void frm_Shapeview::PlotSkewKurt(double XMin, double XMax) {
    try {
        skX_.assign(200, 0);
        skY_.assign(200, 0);
        for (int i = 0; i < 200; ++i) {
            skX_[i] = XMin + (XMax - XMin) * i / 199.0;
            skY_[i] = skX_[i] * skX_[i] + 1;
        }
        DrawSkewKurtLimits(skX_, skY_, 200, true, 4, 4, 5, 5, pb_SkewKurt, false);
    } catch (...) {
        reportError("PlotSkewKurt");
    }
}

// The plane's kurtosis axis runs from 1 at the bottom edge (the caption there),
// so that a point picked with the mouse is the point drawn under it.
void frm_Shapeview::DrawSkewKurtLimits(const std::vector<double>& X, const std::vector<double>& Y, long N,
                                       bool UseRefresh, int XTicks, int YTicks, int xticklength,
                                       int yticklength, PlotPicture* pbObject, bool DrawLabels,
                                       std::optional<double> YTop) {
    try {
        PlotPicture& pb = *pbObject;
        N = std::min<long>(N, static_cast<long>(std::min(X.size(), Y.size())));
        if (UseRefresh) pb.Refresh();
        pb.BackColor(kWhite);
        const double W = pb.ScaleWidth(), H = pb.ScaleHeight();
        pb.ForeColor(0);
        if (UseRefresh) {
            pb.Line(0, H - 1, W, H - 1);
            pb.Line(0, 0, W, 0);
            pb.Line(0, H, 0, 0);
            pb.Line(W - 1, H, W - 1, 0);
        }
        double xmin = 1e30, xmax = -1e30, ymax = -1e30;
        for (long i = 0; i < N; ++i) {
            xmin = std::min(xmin, X[i]);
            xmax = std::max(xmax, X[i]);
            ymax = std::max(ymax, Y[i]);
        }
        constexpr double kYMin = 1;
        // The named mode zooms the kurtosis axis to its own top; the region above it is cut off.
        if (YTop && *YTop > kYMin) ymax = *YTop;
        const double xScale = qel::CheckedDivide(W, xmax - xmin);
        const double yScale = qel::CheckedDivide(H, ymax - kYMin);
        const auto px = [&](double s) { return (s - xmin) * xScale; };
        const auto py = [&](double k) { return H - (k - kYMin) * yScale; };

        std::vector<double> xs(N), ys(N);
        for (long i = 0; i < N; ++i) {
            xs[i] = px(X[i]);
            ys[i] = py(Y[i]);
        }
        const QRgb grey =
            qel::gui::SystemColor(qel::gui::COLOR_BTNSHADOW).value_or(QColor(128, 128, 128)).rgb();
        // The frame stays: the fill runs inside it.
        fillUnder(pb.Image(), xs, ys, H - 1, [&](int) { return grey; });
        if (UseRefresh) {
            const double xStep = W / XTicks, yStep = H / YTicks;
            pb.ForeColor(0);
            if (mi::ShowXAxis)
                for (int i = 0; i <= XTicks; ++i)
                    pb.LineBy(i * xStep, H, 0, -xticklength);
            if (mi::ShowYAxis)
                for (int i = 0; i <= YTicks; ++i)
                    pb.LineBy(0, H - i * yStep, yticklength, 0);
            lb_XMin->setText(QString::fromStdString(FormatNumber(xmin, "0.0")));
            lb_XMax->setText(QString::fromStdString(FormatNumber(xmax, "0.0")));
            lb_YMin->setText(QString::fromStdString(FormatNumber(kYMin, "0.0")));
            setText(tb_Ymax, FormatNumber(ymax, "0.0"));
            const double s = number(tb_Skewness), k = number(tb_Kurtosis);
            sh_SkewKurt->Left(px(s) - sh_SkewKurt->Width() / 2.0);
            sh_SkewKurt->Top(py(k) - sh_SkewKurt->Height() / 2.0);
            if (DrawLabels) {
                const double F = pb.FontSize();
                if (mi::ShowXAxis)
                    for (int i = 0; i <= XTicks; ++i) {
                        pb.CurrentX = i * xStep - 5;
                        pb.CurrentY = H + F - 5;
                        pb.Print(
                            QString::fromStdString(FormatNumber(xmin + i * (xmax - xmin) / XTicks, "0.0")));
                    }
                if (mi::ShowYAxis)
                    for (int i = 0; i <= YTicks; ++i) {
                        pb.CurrentX = -F - 10;
                        pb.CurrentY = H - i * yStep - 5;
                        pb.Print(
                            QString::fromStdString(FormatNumber(kYMin + i * (ymax - kYMin) / YTicks, "0.0")));
                    }
            }
            pb.ForeColor(0);
            pb.Line(0, H - 1, W, H - 1);
            if (mi::ShowYAxis) pb.Line(0, H, 0, 0);
        }
        m_GetDIBBits::InitSetDIBPixel(pb.Image());
        drawCurve(xs, ys, 0, 0, 0);
        m_GetDIBBits::FinishSetDIBPixel();
        pb.Refresh();
    } catch (...) {
        m_GetDIBBits::FinishSetDIBPixel();
        reportError("DrawSkewKurtLimits");
    }
}

// ---------------------------------------------------------------------------
// Family choice and parameter entry

void frm_Shapeview::dd_Distribution_Click() {
    try {
        dd_Distribution_Change();
    } catch (...) {
        reportError("dd_Distribution_Click");
    }
}

void frm_Shapeview::dd_Distribution_Change() {
    try {
        if (cb_DrawbyMoments->isChecked()) return;
        for (int i = 0; i < 4; ++i) {
            lb_Param[i]->hide();
            tb_Param[i]->hide();
        }
        const QString family = dd_Distribution->Text();
        struct Entry {
            const char* caption;
            const char* start;
        };
        struct Layout {
            const char* name;
            std::vector<Entry> boxes;
        };
        static const Layout layouts[] = {
            {"Normal", {{"Mean:", "0"}, {"Std. Deviation:", "1"}}},
            {"Exponential", {{"Scale:", "1"}, {"Minimum:", "0"}}},
            {"LogNormal", {{"Mean:", "0"}, {"Std. Deviation:", "1"}, {"Minimum:", "0"}}},
            {"Uniform", {{"Minimum:", "-1"}, {"Maximum:", "1"}}},
            {"Triangular", {{"Minimum:", "-1"}, {"Likeliest:", "0.5"}, {"Maximum:", "1"}}},
            {"Weibull", {{"Shape:", "2"}, {"Scale:", "10"}, {"Minimum:", "0"}}},
        };
        for (const Layout& l : layouts)
            if (family == l.name)
                for (std::size_t i = 0; i < l.boxes.size(); ++i) {
                    lb_Param[i]->show();
                    tb_Param[i]->show();
                    lb_Param[i]->setText(l.boxes[i].caption);
                    tb_Param[i]->setText(l.boxes[i].start);
                }
        for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
            backColor(b, kButtonFace);
        Plot();
        repaint();
        {
            const QSignalBlocker a(cb_LockSkewness), b(cb_LockKurtosis);
            cb_LockSkewness->setChecked(true);
            cb_LockKurtosis->setChecked(true);
        }
        cb_LockSkewness_Click();
        cb_LockKurtosis_Click();
    } catch (...) {
        reportError("dd_Distribution_Change");
    }
}

void frm_Shapeview::tb_Param1_LostFocus() {
    try {
        if (isNumber(tb_Param1)) return;
        inParamCheck_ = true;
        qel::MsgBox((lb_Param1->text() + " must be a number.").toStdString(),
                    qel::vbInformation | qel::vbOKOnly, kTitle);
        inParamCheck_ = false;
    } catch (...) {
        inParamCheck_ = false;
        reportError("tb_Param1_LostFocus");
    }
}

// ---------------------------------------------------------------------------
// Mode switch and moment locks

void frm_Shapeview::cb_DrawbyMoments_Click() {
    try {
        if (cb_DrawbyMoments->isChecked()) {
            dd_Distribution->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            dd_Distribution->setFocusPolicy(Qt::NoFocus);
            dd_Distribution->Clear();
            for (const char* name : {"Johnson SB", "Johnson SL", "Johnson SU", "Normal"})
                dd_Distribution->Add(std::nullopt, {}, name);
            dd_Distribution->SelectedItem(1);
            backColor(dd_Distribution, kButtonFace);
            for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
                readOnly(b, false);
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
            const std::pair<const char*, int> items[] = {{"Normal", 1},  {"Exponential", 6}, {"LogNormal", 3},
                                                         {"Uniform", 4}, {"Triangular", 2},  {"Weibull", 5}};
            for (auto [name, picture] : items)
                dd_Distribution->Add(std::nullopt, {}, name, picture);
            tb_Param2->setText("1");
            dd_Distribution->SelectedItem(1);
            backColor(dd_Distribution, kWhite);
            dd_Distribution->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            dd_Distribution->setFocusPolicy(Qt::StrongFocus);
            for (QLineEdit* b : {tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis})
                readOnly(b, true);
            for (QLineEdit* b : tb_Param)
                readOnly(b, false);
            status("");
            cb_LockKurtosis->setChecked(true);
            cb_LockSkewness->setChecked(true);
            cb_LockSkewness->setEnabled(false);
            cb_LockKurtosis->setEnabled(false);
            tb_Ymax->setEnabled(false);
        }
        Plot();
    } catch (...) {
        reportError("cb_DrawbyMoments_Click");
    }
}

void frm_Shapeview::cb_LockSkewness_Click() {
    try {
        lockRefresh();
    } catch (...) {
        reportError("cb_LockSkewness_Click");
    }
}

void frm_Shapeview::cb_LockKurtosis_Click() {
    try {
        lockRefresh();
    } catch (...) {
        reportError("cb_LockKurtosis_Click");
    }
}

void frm_Shapeview::lockRefresh() {
    PlotSkewKurt(-4, 4);
    const double sMin = number(lb_XMin), sMax = number(lb_XMax);
    const double kMin = number(lb_YMin);
    double kMax = number(tb_Ymax);
    PlotPicture& pb = *pb_SkewKurt;
    const double left = 0, top = 0, width = pb.ScaleWidth(), height = pb.ScaleHeight();
    const auto x = [&](double s) { return left + qel::CheckedDivide(s - sMin, sMax - sMin) * width; };
    const auto y = [&](double k) {
        return top + height - qel::CheckedDivide(k - kMin, kMax - kMin) * height;
    };
    // In the named mode a held kurtosis sets the top of the kurtosis axis; the
    // plane is drawn again on that axis (before the lines), so that the
    // boundary, the lines and the marker share one scale.
    if (cb_LockKurtosis->isChecked() && !cb_DrawbyMoments->isChecked()) {
        kMax = qel::CheckedInt(1.5 * std::fabs(number(tb_Kurtosis)));
        if (kMax > kMin) DrawSkewKurtLimits(skX_, skY_, 200, true, 4, 4, 5, 5, pb_SkewKurt, false, kMax);
        tb_Ymax->setText(QString::number(static_cast<int>(kMax)));
    }
    if (cb_LockSkewness->isChecked()) {
        readOnly(tb_Skewness, true);
        const double s = number(tb_Skewness);
        pb.Line(x(s), top, x(s), top + height);
    } else {
        readOnly(tb_Skewness, false);
    }
    if (cb_LockKurtosis->isChecked()) {
        readOnly(tb_Kurtosis, true);
        const double k = number(tb_Kurtosis);
        pb.Line(left, y(k), left + width, y(k));
    } else {
        readOnly(tb_Kurtosis, false);
    }
    // The moment boxes keep their look of the mode: editable only in moments mode.
    if (!cb_DrawbyMoments->isChecked())
        for (QLineEdit* b : {tb_Skewness, tb_Kurtosis})
            readOnly(b, true);
    pb.Refresh();
    const double s = number(tb_Skewness), k = number(tb_Kurtosis);
    sh_SkewKurt->Left(x(s) - sh_SkewKurt->Width() / 2.0);
    sh_SkewKurt->Top(y(k) - sh_SkewKurt->Height() / 2.0);
}

// ---------------------------------------------------------------------------
// Specification limits

void frm_Shapeview::cb_LSL_Click() {
    try {
        tb_LSL->setEnabled(cb_LSL->isChecked());
        Plot();
    } catch (...) {
        reportError("cb_LSL_Click");
    }
}

void frm_Shapeview::cb_Target_Click() {
    try {
        tb_Target->setEnabled(cb_Target->isChecked());
        Plot();
    } catch (...) {
        reportError("cb_Target_Click");
    }
}

void frm_Shapeview::cb_USL_Click() {
    try {
        tb_USL->setEnabled(cb_USL->isChecked());
        Plot();
    } catch (...) {
        reportError("cb_USL_Click");
    }
}

void frm_Shapeview::grab(int Button, int X) {
    if (Button != 1) return;
    const auto on = [X](Marker* m) { return m->Left() <= X && X <= m->Left() + m->Width(); };
    if (cb_LSL->isChecked() && on(sh_LSL)) {
        mi::LSLDragging = !mi::LSLDragging;
        sh_LSL->FillColor(mi::LSLDragging ? 255 : 0);
        mi::CurvePoints = mi::LSLDragging ? 75 : 500;
        Plot();
    }
    if (cb_USL->isChecked() && on(sh_USL)) {
        mi::USLDragging = !mi::USLDragging;
        sh_USL->FillColor(mi::USLDragging ? 255 : 0);
        mi::CurvePoints = mi::USLDragging ? 75 : 500;
        Plot();
    }
}

void frm_Shapeview::dragTo(int X, bool lower) {
    Marker* marker = lower ? sh_LSL : sh_USL;
    QLineEdit* box = lower ? tb_LSL : tb_USL;
    marker->Left(X - marker->Width() / 2.0);
    const double x =
        qel::CheckedDivide((X - mi::PlotLeftPx) * mi::PlotXSpan, mi::PlotXLengthPx) + mi::PlotXMin;
    setText(box, qel::NumberToString(x));
    setText(box, mi::FormatShown(x, qelcommon::m_Interface::FormatDec(optionsDecimalIndex())));
    Plot();
}

void frm_Shapeview::release() {
    sh_LSL->FillColor(0);
    sh_USL->FillColor(0);
    mi::USLDragging = false;
    mi::LSLDragging = false;
    mi::CurvePoints = 500;
    Plot();
}

void frm_Shapeview::pb_PDF_MouseDown(int Button, int X, int) {
    try {
        grab(Button, X);
    } catch (...) {
        reportError("pb_PDF_MouseDown");
    }
}

void frm_Shapeview::pb_Slider_MouseDown(int Button, int X, int) {
    try {
        grab(Button, X);
    } catch (...) {
        reportError("pb_Slider_MouseDown");
    }
}

void frm_Shapeview::pb_PDF_MouseMove(int, int X, int) {
    try {
        if (mi::LSLDragging) dragTo(X, true);
        if (mi::USLDragging) dragTo(X, false);
    } catch (...) {
        reportError("pb_PDF_MouseMove");
    }
}

void frm_Shapeview::pb_Slider_MouseMove(int, int X, int) {
    try {
        if (mi::LSLDragging && cb_LSL->isChecked()) dragTo(X, true);
        if (mi::USLDragging && cb_USL->isChecked()) dragTo(X, false);
    } catch (...) {
        reportError("pb_Slider_MouseMove");
    }
}

void frm_Shapeview::pb_PDF_MouseUp(int, int, int) {
    try {
        release();
    } catch (...) {
        reportError("pb_PDF_MouseUp");
    }
}

void frm_Shapeview::pb_Slider_MouseUp(int, int, int) {
    try {
        release();
    } catch (...) {
        reportError("pb_Slider_MouseUp");
    }
}

// ---------------------------------------------------------------------------
// Picking on the skewness-kurtosis plane

void frm_Shapeview::pb_SkewKurt_MouseDown(int Button, int, int) {
    try {
        if (Button == 1 && cb_DrawbyMoments->isChecked()) sh_SkewKurt->FillColor(kWhite);
    } catch (...) {
        reportError("pb_SkewKurt_MouseDown");
    }
}

void frm_Shapeview::pb_SkewKurt_MouseMove(int Button, int X, int Y) {
    try {
        const double XMin = number(lb_XMin), XMax = number(lb_XMax);
        if (!isNumber(tb_Ymax)) {
            qel::MsgBox("Maximum Kurtosis value must be a positive number greater than 1",
                        qel::vbInformation | qel::vbOKOnly, kWarning);
            tb_Ymax->selectAll();
            return;
        }
        const double YMax = number(tb_Ymax), YMin = number(lb_YMin);
        if (Button != 1 || !cb_DrawbyMoments->isChecked()) return;
        if (pb_SkewKurt->Point(X, Y) != kWhite) return;
        const double W = pb_SkewKurt->ScaleWidth(), H = pb_SkewKurt->ScaleHeight();
        const std::string pattern = mi::ShownPattern(mi::AppDecPlaces, mi::AppDisplay);
        const bool writeBoxes = mi::AppDisplay == 0 || mi::AppDisplay == 1;
        const auto lockValue = [](QCheckBox* c) {
            return c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::Unchecked ? 0 : 2;
        };
        const int skewLock = lockValue(cb_LockSkewness), kurtLock = lockValue(cb_LockKurtosis);
        if (skewLock == 0) {
            const double s = XMin + (X / W) * (XMax - XMin);
            if (writeBoxes) setText(tb_Skewness, mi::FormatShown(s, pattern));
            sh_SkewKurt->Left(X - sh_SkewKurt->Width() / 2.0);
        } else if (skewLock == 1) {
            const double s = number(tb_Skewness);
            const double px = qel::CheckedDivide(s - XMin, XMax - XMin) * W;
            sh_SkewKurt->Left(px - sh_SkewKurt->Width() / 2.0);
        }
        if (kurtLock == 0) {
            const double k = YMax + (Y / H) * (YMin - YMax);
            if (writeBoxes) setText(tb_Kurtosis, mi::FormatShown(k, pattern));
            sh_SkewKurt->Top(Y - sh_SkewKurt->Height() / 2.0);
        } else if (kurtLock == 1) {
            const double k = number(tb_Kurtosis);
            const double py = H - qel::CheckedDivide(k - YMin, YMax - YMin) * H;
            sh_SkewKurt->Top(py - sh_SkewKurt->Height() / 2.0);
        }
        mi::CurvePoints = 50;
        PlotbyMoments();
    } catch (...) {
        reportError("pb_SkewKurt_MouseMove");
    }
}

void frm_Shapeview::pb_SkewKurt_MouseUp(int, int, int) {
    try {
        if (!cb_DrawbyMoments->isChecked()) return;
        sh_SkewKurt->FillColor(0);
        mi::CurvePoints = 300;
        Plot();
    } catch (...) {
        reportError("pb_SkewKurt_MouseUp");
    }
}

} // namespace qelShapeview
