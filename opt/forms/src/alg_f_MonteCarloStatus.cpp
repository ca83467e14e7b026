/*
 * Shows the progress of a Monte Carlo run as a line of text and a bar painted into an image.
 * UpdateMe records the newest text and brings the image up to date on each call, but passes them
 * to the widgets through Refresh only when enough time has gone by. Cancel stops nothing itself:
 * it sets a flag and changes the text.
 */
#include "qelopt3/forms/alg_f_MonteCarloStatus.h"

#include "keyboard.h"
#include "layout.h"

#include "qel/gui/ole_color.h"
#include "qel/gui/picture_box.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace qelopt3::forms {

namespace {
// The screen shows the bar and the text at most this often.
constexpr qint64 kRepaintMilliseconds = 150;
} // namespace

alg_f_MonteCarloStatus::alg_f_MonteCarloStatus(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("alg_f_MonteCarloStatus");
    setWindowTitle("Ombrel Monte Carlo");
    setFont(SansSerif());
    setFixedSize(px(4800), px(1560));
    statusLabel_ = place(new QLabel("Label1", this), 120, 120, 4560, 255);
    statusLabel_->setObjectName("statusLabel");
    Picture1 = place(new qel::gui::PictureBox(this), 120, 480, 4560, 300);
    Picture1->setObjectName("Picture1");
    Picture1->setAutoFillBackground(true);
    CancelButton = place(new QPushButton("Cancel", this), 1800, 960, 1215, 420);
    CancelButton->setObjectName("CancelButton");
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    ClearBar();
}

QColor alg_f_MonteCarloStatus::BackgroundColour() const {
    return Picture1->palette().color(QPalette::Window);
}

void alg_f_MonteCarloStatus::ClearBar() {
    // At least one pixel each way, since a QImage of zero size is null and has no lines to write.
    // The blank image and drawnTo_ = 0 belong together: UpdateMe trusts drawnTo_ to say where the
    // navy ends.
    bar_ = QImage(std::max(1, Picture1->width()), std::max(1, Picture1->height()), QImage::Format_RGB32);
    bar_.fill(BackgroundColour());
    drawnTo_ = 0;
    Picture1->SetImage(bar_);
}

void alg_f_MonteCarloStatus::resizeEvent(QResizeEvent*) {
    if (bar_.width() != Picture1->width() || bar_.height() != Picture1->height()) ClearBar();
}

void alg_f_MonteCarloStatus::Initialize() {
    userCancel_ = false;
    text_.clear();
    statusLabel_->clear();
    ClearBar();
    // With no valid time the first UpdateMe paints at once instead of waiting out the interval.
    sincePaint_.invalidate();
    TakeKeyboard(*this, *CancelButton);
}

void alg_f_MonteCarloStatus::UpdateMe(const std::string& text, long position, long total) {
    text_ = text;
    // 2500 of 10000 gives 0.25, so a bar 300 pixels wide is filled to 75. A total of zero counts
    // as finished and fills the bar.
    double fraction =
        total != 0 ? std::fabs(static_cast<double>(position) / static_cast<double>(total)) : 1.0;
    if (fraction > 1) fraction = 1;
    if (bar_.width() != Picture1->width() || bar_.height() != Picture1->height()) ClearBar();
    // The bar in navy from the left up to w (rounded to whole pixels), the box's
    // background after it. Only the columns that change are written: updates
    // come once per trial.
    const int w = static_cast<int>(std::lround(static_cast<double>(bar_.width()) * fraction));
    if (w > 0) {
        const QRgb navy = qel::gui::BrushColor(kBarColour)->rgb();
        const QRgb back = BackgroundColour().rgb();
        // From 75 to 90 only columns 75 to 89 turn navy; from 90 back to 60 columns 60 to 89
        // return to the background.
        const int from = std::min(w, drawnTo_), to = std::max(w, drawnTo_);
        for (int y = 0; y < bar_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(bar_.scanLine(y));
            for (int x = from; x < to; ++x)
                line[x] = x < w ? navy : back;
        }
        drawnTo_ = w;
    }
    // Updates inside the interval stay in text_ and bar_ until a later call, so a caller that
    // needs the last one on screen calls Refresh itself.
    if (!sincePaint_.isValid() || sincePaint_.elapsed() >= kRepaintMilliseconds) Refresh();
}

void alg_f_MonteCarloStatus::Refresh() {
    statusLabel_->setText(Q(text_));
    Picture1->SetImage(bar_);
    sincePaint_.start();
}

void alg_f_MonteCarloStatus::CancelButton_Click() {
    userCancel_ = true;
    // Kept in text_ too, so a Refresh does not bring the old text back; the next UpdateMe replaces
    // it.
    text_ = "Canceling...";
    statusLabel_->setText(Q(text_));
}

} // namespace qelopt3::forms
