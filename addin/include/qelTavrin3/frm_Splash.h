// The splash window "Tavrin": the suite's logo and this library's version,
// shown modally while the add-in starts; it hides itself after 201 ticks of
// its 5 ms timer, which ends the modal display.
#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QTimer;

namespace qelTavrin3 {

class frm_Splash : public QDialog {
    Q_OBJECT
public:
    // The ticks after which the window hides itself: it hides on the next.
    static constexpr long kTicksShown = 200;

    explicit frm_Splash(QWidget* parent = nullptr);

    long Ticks() const { return ticks_; }
    // A step run at each tick before it is counted; tests make it fail.
    std::function<void()> TickProbe;

    QLabel* Picture1;
    QFrame* Shape1;
    QLabel* lb_Version;
    QTimer* Timer1;

    void Form_Initialize();
    void Timer1_Timer();

protected:
    // Each showing starts the count and the timer afresh.
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    long ticks_ = 0;
};

} // namespace qelTavrin3
