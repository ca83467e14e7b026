// The image list the trees, grids and image combos take their pictures from.
// Pictures are numbered from 0 in the order they were added; callers that count
// from 1 (the image combo) convert at their side.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <vector>

namespace qel::gui {

class qelImgList : public QObject {
    Q_OBJECT
public:
    explicit qelImgList(QObject* parent = nullptr);

    // Adds a picture at the end and returns its number.
    int Add(const QPixmap& picture, const QString& key = {});
    void Clear();
    int Count() const { return static_cast<int>(images_.size()); }

    // The picture numbered `index`, or a null picture when there is none.
    QPixmap Picture(int index) const;
    QIcon Icon(int index) const;
    // The number of the picture added with `key`, -1 when none was.
    int IndexOfKey(const QString& key) const;

    // Size every picture is shown at.
    int ImageWidth() const { return width_; }
    int ImageHeight() const { return height_; }
    void SetImageSize(int width, int height);

signals:
    void Changed();

private:
    struct Entry {
        QPixmap picture;
        QString key;
    };
    std::vector<Entry> images_;
    int width_ = 16;
    int height_ = 16;
};

} // namespace qel::gui
