// The optimisation status form: the status line, a chart of the best member's
// four priority levels over the last ten generations, the levels at the start
// and now, the generations without improvement, and Cancel, the one way to
// stop an optimisation. It has the keyboard while it is up: Esc, and Space or
// Enter on Cancel, press Cancel.
#pragma once

#include "qelopt3/forms.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace qelopt3::forms {

// One generation of the chart: its label and the four levels.
struct ChartRow {
    std::string label;
    std::array<double, 4> levels{};
};

// The chart: the four levels of each generation as columns, oldest on the left.
class StatusChart : public QWidget {
public:
    explicit StatusChart(QWidget* parent = nullptr) : QWidget(parent) {}
    std::vector<ChartRow> rows;
    static const std::array<QColor, 4>& Colours();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class alg_f_Status : public QWidget, public StatusWindow {
public:
    explicit alg_f_Status(QWidget* parent = nullptr);

    bool userCancel() const override { return userCancel_; }
    void userCancel(bool value) override { userCancel_ = value; }
    void Initialize() override;
    std::string statusLabel() const override;
    void statusLabel(const std::string& text) override;
    void UpdateStatusGraph(const Array1<double>& pLevels, long genNum, long BestCount) override;
    void Hide() override { hide(); }
    void CancelButton_Click() override;

    QLabel* statusLabel_ = nullptr; // statusLabel
    StatusChart* StatusChart_ = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    std::array<QLabel*, 4> legendNames{}; // Label1 to Label4
    std::array<QLabel*, 4> lblInitVals{};
    std::array<QLabel*, 4> lblCurrVals{};
    QLabel* Label9 = nullptr;
    QLabel* lblBestCount = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A level as the value labels show it, in the spreadsheet's decimal separator.
    static std::string FormatValue(double v);
    static constexpr int kRepaintMs = 40;
    bool userCancel_ = false;
    QElapsedTimer sinceRepaint_;
    QTimer repaintTimer_;
};

} // namespace qelopt3::forms
