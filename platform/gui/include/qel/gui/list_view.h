// The list view of the new-worksheet dialog: items with a text, a key and
// icon numbers, shown as large icons or as a list of small icons in columns.
// Icon numbers count from 1 into the large and the small image list (0: no
// picture). A ghosted item is drawn dimmed. The user's click raises
// `ItemClick`, and so does a key that moves the selection (the arrows, or
// typing an item's first letters); a double click raises `DblClick`;
// choosing the selected item from code raises nothing.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QListWidget;
class QListWidgetItem;

namespace qel::gui {

class qelImgList;

// Views.
inline constexpr int lvwIcon = 0;
inline constexpr int lvwList = 3;

class qelListView : public QWidget {
    Q_OBJECT
public:
    struct ListItem {
        QString text;
        QString key;
        int icon = 0;
        int smallIcon = 0;
        bool ghosted = false;
    };

    explicit qelListView(QWidget* parent = nullptr);
    ~qelListView() override;

    void Icons(qelImgList* images);
    void SmallIcons(qelImgList* images);
    int View() const { return view_; }
    void View(int view);

    // Adds an item at the end and returns its number, from 1. Raises 35602 for
    // a key in use (empty keys never clash).
    int Add(const QString& key, const QString& text, int icon = 0, int smallIcon = 0);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises 35600 for a number outside 1 .. Count.
    const ListItem& Item(int index) const;
    void Ghosted(int index, bool on);

    // The selected item's number, 0 when none is.
    int SelectedItem() const;
    void SelectedItem(int index);

    // As the user does: selects the item and raises ItemClick (DblClick after
    // it for a double click).
    void Click(int index);
    void DoubleClick(int index);

    QListWidget* widget() const { return list_; }

signals:
    void ItemClick(int index);
    void DblClick();

private:
    ListItem& at(int index);
    void refresh(int index);
    void refreshAll();

    QListWidget* list_;
    std::vector<ListItem> items_;
    qelImgList* large_ = nullptr;
    qelImgList* small_ = nullptr;
    int view_ = lvwIcon;
    bool quiet_ = false; // selection made in code
};

} // namespace qel::gui
