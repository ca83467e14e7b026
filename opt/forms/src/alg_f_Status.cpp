/*
 * Shows an optimization run while it goes on: a status line, a bar chart of four levels per
 * generation, the starting and current values, and the count of generations without improvement.
 * Initialize empties all of it and brings the window up; after that UpdateStatusGraph adds a
 * generation and statusLabel changes the line, whose repaints are held back by a timer. The chart
 * keeps no history of its own beyond the rows that UpdateStatusGraph maintains, and it works out
 * its scale afresh at each paint. Cancel only sets a flag and changes the status line.
 */
#include "qelopt3/forms/alg_f_Status.h"

#include "keyboard.h"
#include "layout.h"
#include "qelopt3/alg_m_Util.h"

#include "qel/trail.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qelopt3::forms {

namespace {

// The index is shared: entry i here goes with kRowTop[i], StatusChart::Colours()[i] and levels[i]
// of a chart row, so a change of order must be made in all of them.
constexpr const char* kLevelNames[4] = {"Constraint Violation", "Priority 1 Goals", "Priority 2 Goals",
                                        "Priority 3 Goals"};
// Rows of the legend and the value table (top of each row, in twips).
constexpr int kRowTop[4] = {4560, 4800, 5040, 5280};

// "1.50000" -> "1.5": trailing zeros go, one decimal stays.
std::string TrimDecimals(std::string s) {
    // Text without a point is returned as it is, so the zeros of "100" survive. In "2.000000" the
    // last character that is not a zero is the point itself, and the end moves one on to give
    // "2.0".
    const std::size_t point = s.find('.');
    if (point == std::string::npos) return s;
    std::size_t end = s.find_last_not_of('0');
    if (end < point + 1) end = point + 1;
    return s.substr(0, end + 1);
}

} // namespace

const std::array<QColor, 4>& StatusChart::Colours() {
    static const std::array<QColor, 4> colours = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0),
                                                  QColor(255, 255, 0)};
    return colours;
}

void StatusChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The margins hold the text: 36 pixels on the left for the scale's numbers, 20 at the bottom
    // for the generation labels.
    const QRect area = rect().adjusted(36, 8, -8, -20);
    double top = 0;
    for (const ChartRow& r : rows)
        for (double v : r.levels)
            top = std::max(top, v);
    // With no rows, or no level above zero, the scale runs to 1; log10 of zero would give no
    // usable step.
    if (top <= 0) top = 1;
    // A round top of the scale: 1, 2 or 5 times a power of ten.
    const double step = std::pow(10.0, std::floor(std::log10(top)));
    // A highest level of 6 has step 1; 1, 2 and 5 are too small, so the scale ends at 10. For 0.03
    // the step is 0.01 and the scale ends at 0.05.
    double scaleTop = step;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * step >= top) {
            scaleTop = m * step;
            break;
        }
    p.setPen(QColor(160, 160, 160));
    QFont small = font();
    small.setPointSizeF(7);
    p.setFont(small);
    // Five lines at quarters of the scale: a top of 10 is labelled 0, 2.5, 5, 7.5 and 10.
    for (int k = 0; k <= 4; ++k) {
        const int y = area.bottom() - static_cast<int>(area.height() * k / 4.0);
        p.drawLine(area.left(), y, area.right(), y);
        char text[32];
        std::snprintf(text, sizeof text, "%g", scaleTop * k / 4);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y - 8, area.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter, text);
        p.setPen(QColor(160, 160, 160));
    }
    p.setPen(Qt::black);
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
    if (rows.empty()) return;
    // Each generation gets an equal slot, four fifths of it bars and a tenth free on either side.
    // An area 400 wide with ten rows has slots of 40 and bars of 8, the first bar starting 4 into
    // its slot.
    const double slot = static_cast<double>(area.width()) / static_cast<double>(rows.size());
    const double bar = slot * 0.8 / 4;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double x0 = area.left() + slot * static_cast<double>(r) + slot * 0.1;
        for (std::size_t i = 0; i < 4; ++i) {
            // A negative level is drawn as zero, and a bar without height gets no outline, which
            // would otherwise leave a line on the axis.
            const double h = std::max(0.0, rows[r].levels[i]) / scaleTop * area.height();
            const QRectF column(x0 + bar * static_cast<double>(i), area.bottom() - h, bar, h);
            p.fillRect(column, Colours()[i]);
            p.setPen(QColor(64, 64, 64));
            if (h > 0) p.drawRect(column);
        }
        p.setPen(Qt::black);
        p.drawText(QRectF(x0 - slot * 0.1, area.bottom() + 2, slot, 16), Qt::AlignHCenter | Qt::AlignTop,
                   Q(rows[r].label));
    }
}

alg_f_Status::alg_f_Status(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("alg_f_Status");
    setWindowTitle("Ombrel");
    setFont(SansSerif());
    setFixedSize(px(6495), px(6420));

    statusLabel_ = place(new QLabel(this), 120, 240, 6255, 255);
    statusLabel_->setObjectName("statusLabel");
    // A fixed size and plain text: a new status asks for no layout.
    statusLabel_->setFixedSize(statusLabel_->size());
    statusLabel_->setTextFormat(Qt::PlainText);
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kRepaintMs);
    QObject::connect(&repaintTimer_, &QTimer::timeout, this, [this] {
        // Turning updates on again makes Qt repaint the label, which then shows the newest text
        // set while they were off.
        statusLabel_->setUpdatesEnabled(true);
        sinceRepaint_.start();
    });
    StatusChart_ = place(new StatusChart(this), 120, 600, 6135, 2895);
    Label6 = place(new QLabel("Generation", this), 2880, 3480, 1200, 255);
    Label6->setFont(SansSerif(true));
    Label5 = place(new QLabel("LEGEND", this), 120, 4200, 1000, 255);
    Label5->setFont(SansSerif(true));
    Label7 = place(new QLabel("Starting Value", this), 3000, 4000, 1500, 255);
    Label7->setFont(SansSerif(true));
    Label8 = place(new QLabel("Current Value", this), 4920, 4000, 1400, 255);
    Label8->setFont(SansSerif(true));
    Label10 = place(new QLabel("(zero is best)", this), 3360, 4200, 1200, 255);
    Label11 = place(new QLabel("(zero is best)", this), 5280, 4200, 1100, 255);
    for (int i = 0; i < 4; ++i) {
        legendNames[static_cast<std::size_t>(i)] =
            place(new QLabel(kLevelNames[i], this), 600, kRowTop[i], 2000, 240);
        lblInitVals[static_cast<std::size_t>(i)] = place(new QLabel(this), 2640, kRowTop[i], 1900, 240);
        lblCurrVals[static_cast<std::size_t>(i)] = place(new QLabel(this), 4560, kRowTop[i], 1800, 240);
    }
    Label9 = place(new QLabel("Number of generations without improvement:", this), 120, 5880, 3200, 255);
    lblBestCount = place(new QLabel(this), 3360, 5880, 1000, 255);
    lblBestCount->setFont(SansSerif(true));
    CancelButton = place(new QPushButton("Cancel", this), 5160, 5760, 1215, 495);
    CancelButton->setObjectName("CancelButton");
    lblBestCount->setObjectName("lblBestCount");
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
}

void alg_f_Status::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    // One pixel outside the chart on every side, because the chart is a child widget and paints
    // over whatever the form draws beneath it.
    p.drawRect(QRect(px(120) - 1, px(600) - 1, px(6135) + 1, px(2895) + 1)); // Shape2
    p.drawRect(QRect(px(120), px(3960), px(6255), px(1575)));                // Shape1
    p.drawLine(px(120), px(4440), px(6360), px(4440));                       // Line5
    for (int i = 0; i < 4; ++i) {                                            // Line1 to Line4
        p.setPen(QPen(StatusChart::Colours()[static_cast<std::size_t>(i)], 3));
        const int y = px(kRowTop[i] + 90);
        p.drawLine(px(240), y, px(480), y);
    }
}

// Gives "0" for zero, "250" for a whole number, "0.25" for 0.25 and "2.5E+06" for 2500000. Plain
// notation covers 1e-6 to 1e6, since six decimals would lose anything much smaller.
std::string alg_f_Status::FormatValue(double v) {
    std::string text;
    try {
        char buffer[64];
        const double a = std::fabs(v);
        if (v == 0) {
            text = "0";
        } else if (a >= 1e-6 && a <= 1e6) {
            if (v == std::nearbyint(v)) {
                std::snprintf(buffer, sizeof buffer, "%.0f", v);
                text = buffer;
            } else {
                std::snprintf(buffer, sizeof buffer, "%.6f", v);
                text = TrimDecimals(buffer);
            }
        } else {
            std::snprintf(buffer, sizeof buffer, "%.6E", v);
            std::string s = buffer;
            const std::size_t e = s.find('E');
            // Infinity and NaN fail both range tests and end up here; the error raised leads to
            // the handler below, which falls back on qel::NumberToString.
            if (e == std::string::npos || !std::isfinite(v)) qel::RaiseRuntime(qel::vb::Overflow);
            text = TrimDecimals(s.substr(0, e)) + s.substr(e);
        }
        // The separator is exchanged last because TrimDecimals looks for a point.
        if (const std::size_t point = text.find('.'); point != std::string::npos)
            text.replace(point, 1, alg_m_Util::DecimalSeparator());
    } catch (...) {
        text.clear();
        // If this conversion fails as well, the text stays empty and the caller still gets a
        // string.
        qel::ResumeNext([&] { text = qel::NumberToString(v); });
    }
    return text;
}

void alg_f_Status::Initialize() {
    userCancel_ = false;
    statusLabel_->clear();
    lblBestCount->clear();
    // One empty row stands in until generation 0 is reported; UpdateStatusGraph then fills that
    // same row instead of adding one.
    StatusChart_->rows.assign(1, ChartRow{});
    for (std::size_t i = 0; i < 4; ++i) {
        lblInitVals[i]->clear();
        lblCurrVals[i]->clear();
    }
    StatusChart_->update();
    TakeKeyboard(*this, *CancelButton);
}

std::string alg_f_Status::statusLabel() const {
    return statusLabel_->text().toStdString();
}

void alg_f_Status::statusLabel(const std::string& text) {
    // A run writes a status for every member; the line repaints at most every
    // kRepaintMs, the text is the newest at once.
    if (!repaintTimer_.isActive()) {
        // The first text, or one after a quiet spell, is painted directly. One that comes too soon
        // switches painting off and starts the timer; those that follow while it runs only replace
        // the text, so a burst costs one repaint.
        if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kRepaintMs) {
            sinceRepaint_.start();
        } else {
            statusLabel_->setUpdatesEnabled(false);
            repaintTimer_.start();
        }
    }
    statusLabel_->setText(Q(text));
}

// Generations are to be reported once each, in order from 0, as the number of rows is derived from
// genNum. pLevels needs elements 1 to 4.
void alg_f_Status::UpdateStatusGraph(const Array1<double>& pLevels, long genNum, long BestCount) {
    auto& rows = StatusChart_->rows;
    const long n = genNum + 1;
    // The last ten generations at most, the oldest on the left.
    if (n > 10 && !rows.empty()) rows.erase(rows.begin());
    // Generation 3 makes n = 4 and adds a fourth row. At generation 12 the oldest of ten rows has
    // just been removed, and growing from nine back to ten makes an empty last row for the new
    // levels.
    rows.resize(static_cast<std::size_t>(std::max(1L, std::min(n, 10L))));
    ChartRow& last = rows.back();
    last.label = std::to_string(genNum);
    for (long i = 1; i <= 4; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        // pLevels counts from 1, the row and the labels from 0. Generation 0 fills the starting
        // values and leaves the current ones blank; later generations write only the current ones.
        last.levels[k] = pLevels(i);
        (genNum != 0 ? lblCurrVals : lblInitVals)[k]->setText(Q(FormatValue(pLevels(i))));
    }
    lblBestCount->setText(QString::number(BestCount));
    StatusChart_->update();
}

void alg_f_Status::CancelButton_Click() {
    userCancel_ = true;
    // Written straight to the label: if painting is switched off at this moment, the text appears
    // when the timer fires. The next status from the run replaces it.
    statusLabel_->setText("Canceling...");
}

} // namespace qelopt3::forms
