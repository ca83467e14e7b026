// The image combo of the flow-down dialogs: entries with a key, a text, a
// picture and an indentation. Picture numbers count from 1 into the image list
// (0 or less: no picture), as the dialogs number them. Selecting an entry, by
// the user or from code, raises `Click`.
#pragma once

#include <QComboBox>
#include <optional>

namespace qel::gui {

class qelImgList;

class ImageCombo : public QComboBox {
    Q_OBJECT
public:
    struct ComboItem {
        int Index = 0; // from 1
        QString Key;
        QString Text;
        int Image = 0;
        int SelImage = 0;
        int Indentation = 0;
    };

    explicit ImageCombo(QWidget* parent = nullptr);

    void ImageList(qelImgList* images);
    qelImgList* ImageList() const { return images_; }

    // Adds an entry at `index` (from 1; none: at the end); returns its position.
    // Raises 457 for a key in use (an empty key is no key).
    int Add(std::optional<int> index = {}, const QString& key = {}, const QString& text = {}, int image = 0,
            int selImage = 0, int indentation = 0);
    void Clear();
    int Count() const { return count(); }
    // The entry at a position from 1, or with a key; raises 9 / 35601 when there is none.
    ComboItem Item(int index) const;
    ComboItem Item(const QString& key) const;
    void Remove(int index);

    // The selected entry, none when nothing is selected.
    std::optional<ComboItem> SelectedItem() const;
    // Selects the entry at a position from 1; 0 clears the selection.
    void SelectedItem(int index);
    QString Text() const;

    void Redraw() { update(); }

signals:
    void Click();

private:
    void refreshIcons();
    qelImgList* images_ = nullptr;
};

} // namespace qel::gui
