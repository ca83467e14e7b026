// A picture box: a plain container (dialog pages are picture boxes) that can
// also show an image drawn elsewhere, such as a progress bar.
#pragma once

#include <QImage>
#include <QWidget>

namespace qel::gui {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Shows `image` at the top left corner, replacing what was shown.
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    QRect ClientRect() const { return rect(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace qel::gui
