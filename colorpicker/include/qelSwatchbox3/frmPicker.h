// frmPicker: the window the picker drops down. From the top: an optional
// Default bar, five rows of eight standard colours, an optional row of eight
// custom colours and an optional More item. It holds the mouse and the
// keyboard while open; a release on an item picks it, a release outside or
// Esc closes it without a choice.
//
// Coordinates of the layout and of the handlers are client pixels; the window
// draws a 2-pixel frame around its client area.
#pragma once

#include "qel/index.h"

#include <QWidget>
#include <array>
#include <functional>

namespace qelSwatchbox3 {

class frmPicker : public QWidget {
    Q_OBJECT
public:
    enum class Item { None, Default, Grid, Custom, More };
    struct Hit {
        Item item = Item::None;
        int column = 0; // grid cells
        int row = 0;
        int slot = 0; // custom slots
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    static constexpr int kFrame = 2;

    explicit frmPicker(QWidget* parent = nullptr);
    ~frmPicker() override;

    // Set by the picker before showing.
    long Default = 0xFFFFFF;
    long Selected = 0xFFFFFF;
    QString DefTxt = QStringLiteral("Default");
    QString MoreTxt = QStringLiteral("More...");
    bool ShowDef = true;
    bool ShowMore = true;
    bool ShowCust = true;
    void CustomColor(int index, long color);
    long CustomColor(int index) const { return custom_.at(qel::ToSize(index)); }
    void StdColor(int index, long color);
    long StdColor(int index) const { return standard_.at(qel::ToSize(index)); }
    void BackColor(long color);
    long BackColor() const { return backColor_; }

    // Read by the picker afterwards: Selected and these; Picked is false
    // when the window closed without a choice.
    bool MoreSel = false;
    bool Picked = false;

    bool MouseInside = false;
    bool MoreDialogOpen = false;
    Hit HoverItem;

    // Top of the grid (t) and of the More item's line (m).
    int T() const { return ShowDef ? 22 : 2; }
    int M() const { return T() + 84 + (ShowCust ? 20 : 0); }
    int ScaleWidth() const { return width() - 2 * kFrame; }
    int ScaleHeight() const { return height() - 2 * kFrame; }

    Hit ItemFromPoint(int x, int y) const;

    // Moves and sizes the window below the picker: Left and Top in twips on
    // the screen; kept on the screen.
    void Place(double leftTwips, double topTwips);
    // Shows the window and returns when it hides.
    void ShowModal();

    // Handlers in client pixels. Buttons: 1 left, 2 right, 4 middle.
    void Form_MouseMove(int button, int x, int y);
    void Form_MouseUp(int button, int x, int y);

    // Tests and the demo drive the modal window through this instead of a
    // real event loop: it is called with the window shown, and the window is
    // hidden afterwards if the driver left it open. Returns the driver before.
    using ModalDriver = std::function<void(frmPicker&)>;
    static ModalDriver SetModalDriver(ModalDriver driver);
    // The window now open, or nullptr.
    static frmPicker* Current();

signals:
    void Hidden();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void TakeCapture();
    void ReleaseCapture();
    void ReleaseAndHide();

    std::array<long, 8> custom_{};
    std::array<long, 48> standard_{};
    long backColor_;
};

} // namespace qelSwatchbox3
