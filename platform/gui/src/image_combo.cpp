/*
 * Extends Qt's combo box with entries that carry a key, plain text, image numbers and an
 * indentation in item data roles, from which the shown text and icon are derived. Callers count
 * entries from 1 and Qt from 0, so the methods check and convert positions on the way in. Image
 * numbers also start at 1 here, with 0 for no picture, while the image list starts at 0.
 */
#include "qel/gui/image_combo.h"

#include "qel/error.h"
#include "qel/gui/image_list.h"

namespace qel::gui {

namespace {
const char* const kComboSource = "ImageCombo";
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int TextRole = Qt::UserRole + 2;
constexpr int ImageRole = Qt::UserRole + 3;
constexpr int SelImageRole = Qt::UserRole + 4;
constexpr int IndentRole = Qt::UserRole + 5;
} // namespace

ImageCombo::ImageCombo(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Clearing the selection reports -1 and gives no Click, but a selection made by code gives
        // one just as the user's does.
        if (i >= 0) emit Click();
    });
}

void ImageCombo::ImageList(qelImgList* images) {
    images_ = images;
    if (images) setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
    // Existing icons came from the previous list; with a null list they are all removed.
    refreshIcons();
}

int ImageCombo::Add(std::optional<int> index, const QString& key, const QString& text, int image,
                    int selImage, int indentation) {
    // An empty key is not checked, so several entries may go without one.
    if (!key.isEmpty() && findData(key, KeyRole) >= 0) RaiseRuntime(vb::KeyAlreadyAssociated, kComboSource);
    // With three entries, index 2 inserts before the second, while 4 or no index appends.
    int at = index ? *index - 1 : count();
    if (at < 0 || at > count()) RaiseRuntime(vb::SubscriptOutOfRange, kComboSource);
    // Indentation is shown as leading room before the text; Text() stays as given.
    const QString shown = QString(static_cast<qsizetype>(indentation) * 4, QLatin1Char(' ')) + text;
    const QSignalBlocker block(this); // adding the first entry selects nothing
    insertItem(at, shown);
    setItemData(at, key, KeyRole);
    setItemData(at, text, TextRole);
    setItemData(at, image, ImageRole);
    setItemData(at, selImage, SelImageRole);
    setItemData(at, indentation, IndentRole);
    if (images_ && image > 0) setItemIcon(at, images_->Icon(image - 1));
    // Qt selects an entry by itself when it is added to an empty box.
    if (count() == 1) setCurrentIndex(-1);
    return at + 1;
}

void ImageCombo::Clear() {
    const QSignalBlocker block(this);
    clear();
}

ImageCombo::ComboItem ImageCombo::Item(int index) const {
    if (index < 1 || index > count()) RaiseRuntime(vb::SubscriptOutOfRange, kComboSource);
    const int i = index - 1;
    return ComboItem{index,
                     itemData(i, KeyRole).toString(),
                     itemData(i, TextRole).toString(),
                     itemData(i, ImageRole).toInt(),
                     itemData(i, SelImageRole).toInt(),
                     itemData(i, IndentRole).toInt()};
}

ImageCombo::ComboItem ImageCombo::Item(const QString& key) const {
    // Entries without a key store an empty one, which a search for an empty key would match.
    const int i = key.isEmpty() ? -1 : findData(key, KeyRole);
    if (i < 0) Raise(35601, kComboSource, "Element not found");
    return Item(i + 1);
}

void ImageCombo::Remove(int index) {
    if (index < 1 || index > count()) RaiseRuntime(vb::SubscriptOutOfRange, kComboSource);
    removeItem(index - 1);
}

std::optional<ImageCombo::ComboItem> ImageCombo::SelectedItem() const {
    if (currentIndex() < 0) return std::nullopt;
    return Item(currentIndex() + 1);
}

void ImageCombo::SelectedItem(int index) {
    // 0 is accepted and becomes Qt's -1, which clears the selection.
    if (index < 0 || index > count()) RaiseRuntime(vb::SubscriptOutOfRange, kComboSource);
    setCurrentIndex(index - 1);
}

QString ImageCombo::Text() const {
    return currentIndex() < 0 ? QString() : itemData(currentIndex(), TextRole).toString();
}

void ImageCombo::refreshIcons() {
    for (int i = 0; i < count(); ++i) {
        const int image = itemData(i, ImageRole).toInt();
        setItemIcon(i, images_ && image > 0 ? images_->Icon(image - 1) : QIcon());
    }
}

} // namespace qel::gui
