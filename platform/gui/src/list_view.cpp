/*
 * Keeps a vector of items and a Qt list widget in step, one widget row for each item. The items
 * hold the text, key, picture numbers and ghosted flag, and refresh draws a row from them whenever
 * the view, pictures or ghosting change. Callers count rows from 1 and the widget from 0, so
 * indexes shift by one at each crossing. Mouse clicks, keys that move the row and the Click call
 * all end in ItemClick.
 */
#include "qel/gui/list_view.h"

#include "qel/error.h"
#include "qel/gui/image_list.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QVBoxLayout>

#include <functional>

namespace qel::gui {

namespace {

// The list that tells when a key (an arrow, Home, typing) moved its current row.
class KeyedList : public QListWidget {
public:
    KeyedList(QWidget* parent, std::function<void(int)> moved) : QListWidget(parent), moved_(std::move(moved)) {}

protected:
    // The base class moves the row first, so comparing the row before and after reports only keys
    // that changed it. Moving from row 0 to row 1 reports 2; a current row of -1 (none) is not
    // reported.
    void keyPressEvent(QKeyEvent* event) override {
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before && currentRow() >= 0) moved_(currentRow() + 1);
    }

private:
    std::function<void(int)> moved_;
};

} // namespace

qelListView::qelListView(QWidget* parent)
    : QWidget(parent), list_(new KeyedList(this, [this](int index) { emit ItemClick(index); })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setWordWrap(true);
    View(lvwIcon);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit ItemClick(list_->row(item) + 1); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { emit DblClick(); });
}

qelListView::~qelListView() = default;

// Only the pointer is kept and refresh reads through it later, so the image list has to outlive
// its use here. Null is allowed and leaves the rows without icons.
void qelListView::Icons(qelImgList* images) {
    large_ = images;
    refreshAll();
}

void qelListView::SmallIcons(qelImgList* images) {
    small_ = images;
    refreshAll();
}

void qelListView::View(int view) {
    view_ = view;
    if (view == lvwList) {
        list_->setViewMode(QListView::ListMode);
        list_->setFlow(QListView::TopToBottom);
        list_->setWrapping(true);
        // An empty size turns the fixed grid off, so each row takes its own size.
        list_->setGridSize({});
    } else {
        list_->setViewMode(QListView::IconMode);
        list_->setFlow(QListView::LeftToRight);
        list_->setWrapping(true);
        list_->setGridSize(QSize(96, 72));
    }
    refreshAll();
}

// Items with an empty key skip the duplicate check, so several may have none. The check comes
// before either container changes, so a throw leaves both as they were.
int qelListView::Add(const QString& key, const QString& text, int icon, int smallIcon) {
    if (!key.isEmpty())
        for (const ListItem& i : items_)
            if (i.key == key) throw qel::Error(35602, "qelListView", "Key is not unique in collection");
    items_.push_back({text, key, icon, smallIcon, false});
    list_->addItem(new QListWidgetItem(text));
    refresh(Count());
    return Count();
}

void qelListView::Clear() {
    items_.clear();
    list_->clear();
}

const qelListView::ListItem& qelListView::Item(int index) const {
    return const_cast<qelListView*>(this)->at(index);
}

qelListView::ListItem& qelListView::at(int index) {
    if (index < 1 || index > Count()) throw qel::Error(35600, "qelListView", "Index out of bounds");
    return items_[static_cast<size_t>(index - 1)];
}

void qelListView::Ghosted(int index, bool on) {
    at(index).ghosted = on;
    refresh(index);
}

int qelListView::SelectedItem() const {
    return list_->currentRow() + 1;
}

// The call to at is there for its range check alone. Setting the row from code passes neither a
// click nor a key press, so ItemClick is not emitted.
void qelListView::SelectedItem(int index) {
    at(index);
    list_->setCurrentRow(index - 1);
}

// The row is selected before the signal, so a handler that asks for SelectedItem gets the new
// index.
void qelListView::Click(int index) {
    SelectedItem(index);
    emit ItemClick(index);
}

void qelListView::DoubleClick(int index) {
    Click(index);
    emit DblClick();
}

void qelListView::refresh(int index) {
    const ListItem& i = at(index);
    QListWidgetItem* item = list_->item(index - 1);
    qelImgList* images = view_ == lvwList ? small_ : large_;
    const int number = view_ == lvwList ? i.smallIcon : i.icon;
    QIcon icon;
    // Picture numbers count from 1 and anything lower means no picture: number 3 fetches
    // Picture(2).
    if (images && number >= 1) {
        const QPixmap picture = images->Picture(number - 1);
        // Ghosted: the dimmed picture in every state, so it shows without focus.
        icon = i.ghosted ? QIcon(QIcon(picture).pixmap(picture.size(), QIcon::Disabled)) : QIcon(picture);
    }
    item->setIcon(icon);
    item->setForeground(i.ghosted ? palette().brush(QPalette::Disabled, QPalette::Text)
                                  : palette().brush(QPalette::Active, QPalette::Text));
    item->setTextAlignment(view_ == lvwList ? Qt::AlignLeft | Qt::AlignVCenter
                                            : Qt::AlignHCenter | Qt::AlignTop);
    // The icon size belongs to the whole widget, not to the row; without an image list it falls
    // back to 16 or 32.
    const int side =
        view_ == lvwList ? (small_ ? small_->ImageWidth() : 16) : (large_ ? large_->ImageWidth() : 32);
    list_->setIconSize(QSize(side, side));
}

void qelListView::refreshAll() {
    for (int k = 1; k <= Count(); ++k)
        refresh(k);
}

} // namespace qel::gui
