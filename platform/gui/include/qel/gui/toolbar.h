// The toolbar of the dialogs: a row of buttons numbered from 1 in the order of
// adding, each with an optional key, caption and picture (from an image list).
// A button is plain, a toggle (check) or a separator; a toggle keeps a pressed
// state, 1 or 0. A click by the user flips a toggle and then raises
// `ButtonClick` with the button's number; setting a state, a caption or a
// visibility from code raises nothing, so a dialog that restores its buttons
// runs none of its handlers.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

class QToolButton;
class QHBoxLayout;

namespace qel::gui {

class qelImgList;

// Button styles.
inline constexpr int tbrDefault = 0;
inline constexpr int tbrCheck = 1;
inline constexpr int tbrSeparator = 3;

// Pressed states.
inline constexpr int tbrUnpressed = 0;
inline constexpr int tbrPressed = 1;

class qelToolbar : public QWidget {
    Q_OBJECT
public:
    explicit qelToolbar(QWidget* parent = nullptr);
    ~qelToolbar() override;

    // The pictures of the buttons; numbers count from 0 as the list does.
    void ImageList(qelImgList* images);
    qelImgList* ImageList() const { return images_; }

    // Adds a button at the end and returns its number. `image` -1: no picture.
    // Raises 457 for a key in use (empty keys never clash).
    int Add(const QString& key = {}, const QString& caption = {}, int style = tbrDefault, int image = -1);
    int Count() const { return static_cast<int>(buttons_.size()); }
    // The number of the button with `key`; 0 when there is none.
    int Index(const QString& key) const;

    // Each of these raises 9 for a number outside 1 .. Count.
    QString Key(int index) const;
    int Style(int index) const;
    QString Caption(int index) const;
    void Caption(int index, const QString& caption);
    QString ToolTipText(int index) const;
    void ToolTipText(int index, const QString& text);
    int Image(int index) const;
    void Image(int index, int image);
    // 1 pressed, 0 not; only toggles can be pressed (other buttons refuse with 5).
    int Value(int index) const;
    void Value(int index, int value);
    bool ButtonVisible(int index) const;
    void ButtonVisible(int index, bool on);
    bool ButtonEnabled(int index) const;
    void ButtonEnabled(int index, bool on);

    // As the user clicks: a toggle flips, then ButtonClick. Nothing for a
    // separator or a hidden or disabled button.
    void Click(int index);

    // The widget of a button (nullptr for a separator), for tests and screenshots.
    QToolButton* Button(int index) const;

signals:
    void ButtonClick(int index);

private:
    struct Entry {
        QString key;
        int style = tbrDefault;
        int image = -1;
        bool visible = true;
        QWidget* widget = nullptr; // a QToolButton, or the separator line
    };
    const Entry& at(int index) const;
    Entry& at(int index);
    void showPicture(Entry& e);
    void refreshPictures();

    QHBoxLayout* layout_;
    std::vector<Entry> buttons_;
    qelImgList* images_ = nullptr;
};

// Stock 16 x 16 pictures for the text-format buttons of a toolbar's image list.
enum class TextButton { AlignLeft, AlignCenter, AlignRight, Bold, Italic };
QPixmap TextButtonPicture(TextButton which);

} // namespace qel::gui
