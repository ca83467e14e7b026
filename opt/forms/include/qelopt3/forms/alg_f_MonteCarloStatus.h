// The Monte Carlo progress window: the current step, a navy bar over the box's
// background, and Cancel. It has the keyboard while it is up: Esc, and Space
// or Enter on Cancel, press Cancel. Every update draws the bar into the box's image; the
// screen is repainted a few times a second at most, so a fast run is not
// slowed by painting.
#pragma once

#include "qelopt3/forms.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace qel::gui {
class PictureBox;
}

namespace qelopt3::forms {

inline constexpr long kBarColour = 0x800000; // OLE 0x00BBGGRR: navy

class alg_f_MonteCarloStatus : public QWidget, public MonteCarloStatusWindow {
public:
    explicit alg_f_MonteCarloStatus(QWidget* parent = nullptr);

    bool userCancel() const override { return userCancel_; }
    void userCancel(bool value) override { userCancel_ = value; }
    void Initialize() override;
    void UpdateMe(const std::string& text, long position, long total) override;
    std::string statusLabel() const override { return text_; }
    bool Visible() const override { return isVisible(); }
    void CancelButton_Click() override;

    // The bar as drawn so far (the box's size).
    const QImage& BarImage() const { return bar_; }
    QColor BackgroundColour() const;
    // Shows the latest text and bar now.
    void Refresh();

    QLabel* statusLabel_ = nullptr; // statusLabel
    qel::gui::PictureBox* Picture1 = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ClearBar();
    bool userCancel_ = false;
    std::string text_;
    QImage bar_;
    int drawnTo_ = 0; // pixels 0 .. drawnTo_ - 1 are navy, the rest background
    QElapsedTimer sincePaint_;
};

} // namespace qelopt3::forms
