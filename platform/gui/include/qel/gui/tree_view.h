// The tree with check boxes and pictures of the affinity flow-down dialog.
// Nodes are numbered from 1 in the order they were added; each has a key, a
// text, a picture number (from 0) of the tree's image list and a check box.
// `nodeCheck` reports the user's ticks; setting `Checked` from code raises nothing.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <memory>
#include <vector>

namespace qel::gui {

class qelImgList;
class qelTreeView;

// Where a new node goes, relative to the node given.
inline constexpr int tvwFirst = 0;
inline constexpr int tvwLast = 1;
inline constexpr int tvwNext = 2;
inline constexpr int tvwPrevious = 3;
inline constexpr int tvwChild = 4;

class qelNode {
public:
    const QString& Key() const { return key_; }
    QString Text() const;
    void Text(const QString& text);
    int Image() const { return image_; }
    void Image(int picture);
    bool Checked() const;
    void Checked(bool on);
    bool Expanded() const;
    void Expanded(bool on);
    // The parent node, nullptr for a root.
    qelNode* Parent() const;
    int Children() const;
    // Position among all nodes, from 1.
    int Index() const;
    QTreeWidgetItem* item() const { return item_; }

private:
    friend class qelTreeView;
    qelNode(qelTreeView* owner, QTreeWidgetItem* item, QString key, int image)
        : owner_(owner), item_(item), key_(std::move(key)), image_(image) {}
    qelTreeView* owner_;
    QTreeWidgetItem* item_;
    QString key_;
    int image_;
    bool lastChecked_ = false;
};

class qelTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit qelTreeView(QWidget* parent = nullptr);
    ~qelTreeView() override;

    void ImageList(qelImgList* images);
    qelImgList* ImageList() const { return images_; }
    bool CheckBoxes() const { return checkBoxes_; }
    void CheckBoxes(bool on);

    // --- the node collection
    // Adds a node placed `relationship` to `relative` (none: a root at the end).
    // Raises 457 for a key in use (an empty key is no key).
    qelNode& Add(qelNode* relative, int relationship, const QString& key, const QString& text, int image = -1,
                 int selectedImage = -1);
    void Clear();
    int Count() const { return static_cast<int>(nodes_.size()); }
    // By position from 1 or by key; raises 9 / 35601 when there is none.
    qelNode& Item(int index);
    qelNode& Item(const QString& key);
    qelNode* SelectedItem();

signals:
    void nodeCheck(qel::gui::qelNode* node);
    void nodeClick(qel::gui::qelNode* node);

private:
    friend class qelNode;
    qelNode* nodeOf(QTreeWidgetItem* item) const;
    void refreshIcons();

    qelImgList* images_ = nullptr;
    std::vector<std::unique_ptr<qelNode>> nodes_;
    bool checkBoxes_ = true;
    bool codeChange_ = false;
};

} // namespace qel::gui
