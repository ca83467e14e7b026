/*
 * Keeps a set of keyed tabs in step with a QTabBar and reports clicks and selections as signals.
 * Two orders exist side by side: tabs_ holds the tabs in order of adding, the bar in the order
 * shown, which dragging changes. The key, stored as the bar's tab data, links the two through
 * barIndexOf and tabAtBar. A selection on the bar reaches TabSelected through onCurrentChanged,
 * one from code through select. The members adding_ and lastSelected_ hold back changes of index
 * that are no selection.
 */
#include "qel/gui/tab_control.h"

#include "qel/error.h"
#include "qel/gui/keyboard.h"

#include <QKeySequence>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <utility>

namespace qel::gui {

// caption_ keeps the text as given; the bar shows what PlainCaption makes of it.
void qelTab::Caption(const QString& caption) {
    caption_ = caption;
    owner_->bar_->setTabText(owner_->barIndexOf(*this), PlainCaption(caption));
}

bool qelTab::Selected() const {
    return owner_->bar_->currentIndex() == owner_->barIndexOf(*this);
}

// Passing false does nothing: a tab is left only by choosing another.
void qelTab::Selected(bool on) {
    if (on) owner_->select(*this);
}

// Counts from 1 in order of adding, so dragging a tab changes its DisplayIndex but not this
// number.
int qelTab::Index() const {
    for (std::size_t i = 0; i < owner_->tabs_.size(); ++i)
        if (owner_->tabs_[i].get() == this) return static_cast<int>(i) + 1;
    return 0;
}

int qelTab::DisplayIndex() const {
    return owner_->barIndexOf(*this) + 1;
}

qelTabControl::qelTabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setMovable(true);
    bar_->setExpanding(false);
    bar_->setDrawBase(true);
    connect(bar_, &QTabBar::currentChanged, this, &qelTabControl::onCurrentChanged);
    connect(bar_, &QTabBar::tabBarClicked, this, [this](int i) {
        if (qelTab* t = tabAtBar(i)) emit TabClick(t);
    });
    connect(bar_, &QTabBar::tabBarDoubleClicked, this, [this](int i) {
        if (qelTab* t = tabAtBar(i)) emit TabDoubleClick(t);
    });
    // Ctrl+Tab and Ctrl+Page Down go to the next tab, with Shift or Page Up to
    // the one before, wherever in the control or its pages the focus is.
    // Shift+Tab arrives as Backtab or as Tab with Shift, as the system sends it.
    const std::pair<QKeySequence, int> steps[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                                  {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                                  {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& [keys, step] : steps) {
        auto* shortcut = new QShortcut(keys, this);
        // The default context would take these keys anywhere in the window, even with the focus
        // outside this control.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { stepTab(step); });
    }
}

void qelTabControl::stepTab(int step) {
    const int n = bar_->count();
    if (n < 2) return;
    // The next tab shown that can be chosen, round the end.
    for (int i = 1; i < n; ++i) {
        // Adding n before the second remainder keeps the index from being negative: with three
        // tabs, from index 0 and step -1, -1 % 3 is -1, plus 3 is 2, the last tab.
        const int at = ((bar_->currentIndex() + step * i) % n + n) % n;
        if (!bar_->isTabEnabled(at) || !bar_->isTabVisible(at)) continue;
        // TabClick goes out before the bar moves, so its slots still find the old tab through
        // SelectedTab.
        if (qelTab* t = tabAtBar(at)) emit TabClick(t);
        bar_->setCurrentIndex(at);
        return;
    }
}

qelTabControl::~qelTabControl() = default;

// The key must be new, or an error is raised before anything changes. Each tab has its own
// allocation, so the reference returned outlasts growth of tabs_ and ends with Remove or Clear.
qelTab& qelTabControl::Add(const QString& key, std::optional<int> position, const QString& caption,
                           int image) {
    if (Exists(key)) RaiseRuntime(vb::KeyAlreadyAssociated, "qelTabControl.Add");
    const QString text = caption.isEmpty() ? key : caption;
    tabs_.push_back(std::unique_ptr<qelTab>(new qelTab(this, key, text, image)));
    // Positions count from 1. With three tabs, position 2 gives index 1; position 5 gives 4, which
    // is past the end, so the tab is appended.
    const int at = position ? *position - 1 : bar_->count();
    // insertTab can make the tab current before setTabData has given it its key, so
    // onCurrentChanged must stay out until both are done.
    adding_ = true;
    const int i = bar_->insertTab(at < 0 || at > bar_->count() ? bar_->count() : at, PlainCaption(text));
    bar_->setTabData(i, key);
    adding_ = false;
    if (qelTab* cur = tabAtBar(bar_->currentIndex())) lastSelected_ = cur->key_;
    bar_->adjustSize();
    return *tabs_.back();
}

qelTab& qelTabControl::Item(const QString& key) {
    for (auto& t : tabs_)
        if (t->key_ == key) return *t;
    RaiseRuntime(vb::SubscriptOutOfRange, "qelTabControl.Item");
}

qelTab& qelTabControl::Item(int index) {
    if (index < 1 || index > Count()) RaiseRuntime(vb::SubscriptOutOfRange, "qelTabControl.Item");
    return *tabs_[static_cast<std::size_t>(index - 1)];
}

bool qelTabControl::Exists(const QString& key) const {
    for (const auto& t : tabs_)
        if (t->key_ == key) return true;
    return false;
}

void qelTabControl::Remove(const QString& key) {
    qelTab& t = Item(key);
    adding_ = true;
    bar_->removeTab(barIndexOf(t));
    adding_ = false;
    // The bar may have made a neighbour current. It is recorded here without TabSelected, so a
    // later drag of it is not taken for a selection.
    qelTab* cur = tabAtBar(bar_->currentIndex());
    lastSelected_ = cur && cur != &t ? cur->key_ : QString();
    // The tab goes last because barIndexOf above still reads its key.
    std::erase_if(tabs_, [&](const auto& p) { return p.get() == &t; });
}

void qelTabControl::Clear() {
    adding_ = true;
    while (bar_->count() > 0)
        bar_->removeTab(0);
    adding_ = false;
    tabs_.clear();
    lastSelected_.clear();
}

qelTab* qelTabControl::SelectedTab() {
    return tabAtBar(bar_->currentIndex());
}

void qelTabControl::AllowReorder(bool on) {
    bar_->setMovable(on);
}

// With a bar 28 high in a control of 300 by 200 this is (0, 28) and 300 by 172; a control lower
// than its bar gives height 0, not less.
QRect qelTabControl::ClientRect() const {
    return QRect(0, bar_->height(), width(), std::max(0, height() - bar_->height()));
}

int qelTabControl::barIndexOf(const qelTab& tab) const {
    for (int i = 0; i < bar_->count(); ++i)
        if (bar_->tabData(i).toString() == tab.key_) return i;
    return -1;
}

qelTab* qelTabControl::tabAtBar(int barIndex) {
    // Qt reports a click beside the tabs as index -1, which ends here as null.
    if (barIndex < 0 || barIndex >= bar_->count()) return nullptr;
    const QString key = bar_->tabData(barIndex).toString();
    for (auto& t : tabs_)
        if (t->key_ == key) return t.get();
    return nullptr;
}

void qelTabControl::select(qelTab& tab) {
    {
        // With the bar silent, onCurrentChanged does not run and TabSelected goes out once, from
        // below, even if the tab was current already.
        const QSignalBlocker block(bar_);
        bar_->setCurrentIndex(barIndexOf(tab));
    }
    lastSelected_ = tab.key_;
    emit TabSelected(&tab);
}

void qelTabControl::onCurrentChanged(int barIndex) {
    // Adding the first tab makes it current, and moving tabs renumbers the current
    // one; neither is a selection.
    if (adding_) return;
    qelTab* t = tabAtBar(barIndex);
    // After a drag the current index differs but the key is the same, so nothing is reported.
    if (!t || t->key_ == lastSelected_) return;
    lastSelected_ = t->key_;
    emit TabSelected(t);
}

void qelTabControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Ready belongs to the first show alone; hiding and showing again does not repeat it.
    if (!readySent_) {
        readySent_ = true;
        emit Ready();
    }
}

void qelTabControl::paintEvent(QPaintEvent*) {
    // The pane under the tabs, where the dialog's pages sit.
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    opt.rect = ClientRect();
    opt.shape = bar_->shape();
    opt.tabBarSize = bar_->size();
    opt.tabBarRect = bar_->geometry();
    opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    p.drawPrimitive(QStyle::PE_FrameTabWidget, opt);
}

void qelTabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
}

} // namespace qel::gui
