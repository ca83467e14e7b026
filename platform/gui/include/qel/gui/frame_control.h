// The captioned frame that groups a dialog's controls. `Focus` marks the frame
// that holds the control with the keyboard focus; the mark is drawn as a
// highlight-coloured outline round the frame.
#pragma once

#include <QGroupBox>

namespace qel::gui {

class qelFrameControl : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(bool Focus READ Focus WRITE Focus)
public:
    explicit qelFrameControl(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption() const { return title(); }
    void Caption(const QString& caption) { setTitle(caption); }

    bool Focus() const { return focus_; }
    void Focus(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool focus_ = false;
};

} // namespace qel::gui
