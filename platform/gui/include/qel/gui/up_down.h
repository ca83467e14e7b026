// The up-down control: two arrow buttons that step a whole-number value between
// `Min` and `Max` by `Increment`. Every change of `Value`, by the arrows or from
// code, raises `Change`; the dialog writes the value into its buddy text box in
// its handler. Values set from code are kept inside the range.
#pragma once

#include <QWidget>

class QToolButton;

namespace qel::gui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    int Min() const { return min_; }
    void Min(int v);
    int Max() const { return max_; }
    void Max(int v);
    int Increment() const { return increment_; }
    void Increment(int v) { increment_ = v; }
    int Value() const { return value_; }
    void Value(int v);
    // The text box the arrows belong to; kept for the dialog.
    QWidget* BuddyControl() const { return buddy_; }
    void BuddyControl(QWidget* buddy) { buddy_ = buddy; }

    // What an arrow does: up steps towards Max, down towards Min.
    void StepUp() { Value(value_ + (max_ >= min_ ? increment_ : -increment_)); }
    void StepDown() { Value(value_ - (max_ >= min_ ? increment_ : -increment_)); }

    QSize sizeHint() const override;

signals:
    void Change();

private:
    int clamp(int v) const;
    QToolButton* up_;
    QToolButton* down_;
    QWidget* buddy_ = nullptr;
    int min_ = 0;
    int max_ = 10;
    int increment_ = 1;
    int value_ = 0;
};

} // namespace qel::gui
