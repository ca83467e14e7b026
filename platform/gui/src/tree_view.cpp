/*
 * Puts keyed nodes over the items of a QTreeWidget and tells a user's tick from a change made by
 * code. Each qelNode points to one item; nodeOf finds the way back by searching nodes_, which
 * keeps the order of adding, whatever the place in the tree. Qt sends itemChanged for texts,
 * pictures and ticks alike, so methods here set codeChange_ around changes of their own, and
 * lastChecked_ shows whether the tick was what changed.
 */
#include "qel/gui/tree_view.h"

#include "qel/error.h"
#include "qel/gui/image_list.h"

#include <QHeaderView>

namespace qel::gui {

namespace {
const char* const kSource = "qelTreeView";
constexpr long kElementNotFound = 35601;
} // namespace

QString qelNode::Text() const {
    return item_->text(0);
}

void qelNode::Text(const QString& text) {
    item_->setText(0, text);
}

// The number is kept even without an image list, so that refreshIcons can show the picture once a
// list is set.
void qelNode::Image(int picture) {
    image_ = picture;
    item_->setIcon(0, owner_->images_ ? owner_->images_->Icon(picture) : QIcon());
}

bool qelNode::Checked() const {
    return item_->checkState(0) == Qt::Checked;
}

void qelNode::Checked(bool on) {
    // Both are needed: codeChange_ silences this change, and lastChecked_ keeps the next change of
    // text from being taken for a tick.
    owner_->codeChange_ = true;
    item_->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    lastChecked_ = on;
    owner_->codeChange_ = false;
}

bool qelNode::Expanded() const {
    return item_->isExpanded();
}

void qelNode::Expanded(bool on) {
    item_->setExpanded(on);
}

// A top-level item has no parent item, and nodeOf turns that null into a null node.
qelNode* qelNode::Parent() const {
    return owner_->nodeOf(item_->parent());
}

int qelNode::Children() const {
    return item_->childCount();
}

int qelNode::Index() const {
    for (std::size_t i = 0; i < owner_->nodes_.size(); ++i)
        if (owner_->nodes_[i].get() == this) return static_cast<int>(i) + 1;
    return 0;
}

qelTreeView::qelTreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        qelNode* n = nodeOf(item);
        if (!n || codeChange_) return;
        const bool now = item->checkState(0) == Qt::Checked;
        if (now == n->lastChecked_) return; // a change of text or picture
        // Stored before the signal, so a slot that renames the node does not set off a second
        // nodeCheck.
        n->lastChecked_ = now;
        emit nodeCheck(n);
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (qelNode* n = nodeOf(item)) emit nodeClick(n);
    });
}

qelTreeView::~qelTreeView() = default;

void qelTreeView::ImageList(qelImgList* images) {
    images_ = images;
    if (images) setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
    refreshIcons();
}

void qelTreeView::CheckBoxes(bool on) {
    checkBoxes_ = on;
    codeChange_ = true;
    for (auto& n : nodes_) {
        if (on) {
            n->item_->setFlags(n->item_->flags() | Qt::ItemIsUserCheckable);
            n->item_->setCheckState(0, n->lastChecked_ ? Qt::Checked : Qt::Unchecked);
        } else {
            n->item_->setFlags(n->item_->flags() & ~Qt::ItemIsUserCheckable);
            // The view draws a box wherever check state data exists, so clearing the flag alone
            // would leave the box in sight; an empty QVariant removes it.
            n->item_->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    codeChange_ = false;
}

// Without a relative the node goes to the end of the top level, whatever the relationship. The
// tree owns the item, nodes_ the node.
qelNode& qelTreeView::Add(qelNode* relative, int relationship, const QString& key, const QString& text,
                          int image, int /*selectedImage*/) {
    // Checked before the item is made, so a duplicate key leaves the tree as it was. Empty keys
    // may repeat.
    if (!key.isEmpty())
        for (const auto& n : nodes_)
            if (n->key_ == key) RaiseRuntime(vb::KeyAlreadyAssociated, kSource);
    codeChange_ = true;
    auto* item = new QTreeWidgetItem(QStringList{text});
    if (!relative) {
        addTopLevelItem(item);
    } else if (relationship == tvwChild) {
        relative->item_->addChild(item);
    } else {
        // The other relationships make a sibling, placed under the same parent or at the top level
        // if there is none.
        QTreeWidgetItem* parent = relative->item_->parent();
        auto insertAt = [&](int i) {
            if (parent)
                parent->insertChild(i, item);
            else
                insertTopLevelItem(i, item);
        };
        const int here =
            parent ? parent->indexOfChild(relative->item_) : indexOfTopLevelItem(relative->item_);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        // For siblings A, B, C and the relative B, here is 1 and count is 3: first gives 0,
        // previous 1, which pushes B to 2, next 2, and anything else 3, the end.
        switch (relationship) {
        case tvwFirst:
            insertAt(0);
            break;
        case tvwPrevious:
            insertAt(here);
            break;
        case tvwNext:
            insertAt(here + 1);
            break;
        default:
            insertAt(count);
            break;
        }
    }
    if (checkBoxes_) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    nodes_.push_back(std::unique_ptr<qelNode>(new qelNode(this, item, key, image)));
    qelNode& n = *nodes_.back();
    n.Image(image);
    codeChange_ = false;
    return n;
}

void qelTreeView::Clear() {
    codeChange_ = true;
    // This deletes the items the nodes point to, so the nodes must go with them; node pointers
    // held by callers end here.
    QTreeWidget::clear();
    nodes_.clear();
    codeChange_ = false;
}

// Counts from 1 in order of adding, not from top to bottom of the tree.
qelNode& qelTreeView::Item(int index) {
    if (index < 1 || index > Count()) RaiseRuntime(vb::SubscriptOutOfRange, kSource);
    return *nodes_[static_cast<std::size_t>(index - 1)];
}

qelNode& qelTreeView::Item(const QString& key) {
    for (auto& n : nodes_)
        if (n->key_ == key) return *n;
    Raise(kElementNotFound, kSource, "Element not found");
}

qelNode* qelTreeView::SelectedItem() {
    return nodeOf(currentItem());
}

qelNode* qelTreeView::nodeOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    for (const auto& n : nodes_)
        if (n->item_ == item) return n.get();
    return nullptr;
}

// Sets each stored picture number again, now from the present list; with no list the icons become
// empty.
void qelTreeView::refreshIcons() {
    codeChange_ = true;
    for (auto& n : nodes_)
        n->Image(n->image_);
    codeChange_ = false;
}

} // namespace qel::gui
