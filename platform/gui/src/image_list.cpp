/*
 * Keeps pictures with their keys in the order added, hands them out by 0-based index as pixmap or
 * icon, and emits Changed after each addition, clearing or size change.
 */
#include "qel/gui/image_list.h"

namespace qel::gui {

qelImgList::qelImgList(QObject* parent) : QObject(parent) {}

int qelImgList::Add(const QPixmap& picture, const QString& key) {
    images_.push_back({picture, key});
    emit Changed();
    return Count() - 1;
}

void qelImgList::Clear() {
    images_.clear();
    emit Changed();
}

QPixmap qelImgList::Picture(int index) const {
    // Out of range gives a null pixmap, which Icon turns into an empty icon.
    if (index < 0 || index >= Count()) return {};
    return images_[static_cast<std::size_t>(index)].picture;
}

QIcon qelImgList::Icon(int index) const {
    const QPixmap p = Picture(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

int qelImgList::IndexOfKey(const QString& key) const {
    // Add accepts repeated keys; the first match wins.
    for (int i = 0; i < Count(); ++i)
        if (images_[static_cast<std::size_t>(i)].key == key) return i;
    return -1;
}

void qelImgList::SetImageSize(int width, int height) {
    width_ = width;
    height_ = height;
    emit Changed();
}

} // namespace qel::gui
