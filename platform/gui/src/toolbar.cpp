/*
 * Lays out buttons and separators in a row and addresses them by number, counted from 1 in order
 * of adding. Add makes the widget and its Entry together; the numbered accessors reach it through
 * at, which checks the range, and Button, which gives null for a separator. Pictures come from the
 * image list last set, and its Changed signal draws them anew. ButtonClick follows from a click,
 * by the user or through Click, but not from setting Value.
 */
#include "qel/gui/toolbar.h"

#include "qel/error.h"
#include "qel/gui/image_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace qel::gui {

qelToolbar::qelToolbar(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(1);
    // The stretch stays the last item and takes the spare width, which packs the buttons to the
    // left.
    layout_->addStretch(1);
}

qelToolbar::~qelToolbar() = default;

void qelToolbar::ImageList(qelImgList* images) {
    // Without this a change in the former list would go on refreshing this toolbar.
    if (images_) disconnect(images_, nullptr, this, nullptr);
    images_ = images;
    if (images_) connect(images_, &qelImgList::Changed, this, &qelToolbar::refreshPictures);
    // Needed for a null list too: showPicture then clears the icons.
    refreshPictures();
}

int qelToolbar::Add(const QString& key, const QString& caption, int style, int image) {
    // Only keys that are not empty must be unique, so separators and other entries can go without
    // one.
    if (!key.isEmpty() && Index(key) > 0)
        qel::Raise(qel::vb::KeyAlreadyAssociated, "qelToolbar", "Key is not unique in collection");
    Entry e;
    e.key = key;
    e.style = style;
    e.image = image;
    // The click handler below captures this number, so it is right only while entries keep their
    // places: the third entry added emits ButtonClick(3) for good.
    const int index = Count() + 1;
    if (style == tbrSeparator) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        e.widget = line;
    } else {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setCheckable(style == tbrCheck);
        button->setText(caption);
        button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        connect(button, &QToolButton::clicked, this, [this, index] { emit ButtonClick(index); });
        e.widget = button;
    }
    // With two buttons the layout counts three items, so the new widget goes in at 2 and the
    // stretch moves to 3.
    layout_->insertWidget(layout_->count() - 1, e.widget); // before the stretch
    buttons_.push_back(e);
    showPicture(buttons_.back());
    return index;
}

// Returns 0 for an unknown key, which at refuses as a number.
int qelToolbar::Index(const QString& key) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].key == key) return static_cast<int>(i) + 1;
    return 0;
}

const qelToolbar::Entry& qelToolbar::at(int index) const {
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, "qelToolbar");
    return buttons_[static_cast<std::size_t>(index - 1)];
}

qelToolbar::Entry& qelToolbar::at(int index) {
    // Casting const away is allowed because this overload is called on an object that is not
    // const; the range check stays in one place.
    return const_cast<Entry&>(static_cast<const qelToolbar&>(*this).at(index));
}

QToolButton* qelToolbar::Button(int index) const {
    return qobject_cast<QToolButton*>(at(index).widget);
}

QString qelToolbar::Key(int index) const {
    return at(index).key;
}

int qelToolbar::Style(int index) const {
    return at(index).style;
}

// A separator has no caption and gives an empty string, and setting one on it does nothing.
QString qelToolbar::Caption(int index) const {
    QToolButton* b = Button(index);
    return b ? b->text() : QString();
}

void qelToolbar::Caption(int index, const QString& caption) {
    if (QToolButton* b = Button(index)) {
        b->setText(caption);
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

QString qelToolbar::ToolTipText(int index) const {
    return at(index).widget->toolTip();
}

void qelToolbar::ToolTipText(int index, const QString& text) {
    at(index).widget->setToolTip(text);
}

int qelToolbar::Image(int index) const {
    return at(index).image;
}

void qelToolbar::Image(int index, int image) {
    Entry& e = at(index);
    e.image = image;
    showPicture(e);
}

int qelToolbar::Value(int index) const {
    QToolButton* b = Button(index);
    return b && b->isChecked() ? tbrPressed : tbrUnpressed;
}

void qelToolbar::Value(int index, int value) {
    const Entry& e = at(index);
    // Only check buttons hold a value. Releasing another kind is accepted, since it is released
    // anyway; pressing it raises an error. Add made a QToolButton for each tbrCheck entry, so
    // Button is not null below.
    if (e.style != tbrCheck) {
        if (value == tbrUnpressed) return;
        qel::RaiseRuntime(qel::vb::InvalidProcedureCall, "qelToolbar");
    }
    // setChecked emits toggled, not clicked: no ButtonClick.
    Button(index)->setChecked(value != tbrUnpressed);
}

bool qelToolbar::ButtonVisible(int index) const {
    // The stored flag answers, not isVisible, which is false for a child as long as the toolbar
    // itself is not on screen.
    return at(index).visible;
}

void qelToolbar::ButtonVisible(int index, bool on) {
    Entry& e = at(index);
    e.visible = on;
    e.widget->setVisible(on);
}

bool qelToolbar::ButtonEnabled(int index) const {
    return at(index).widget->isEnabled();
}

void qelToolbar::ButtonEnabled(int index, bool on) {
    at(index).widget->setEnabled(on);
}

void qelToolbar::Click(int index) {
    const Entry& e = at(index);
    QToolButton* b = Button(index);
    // A separator, hidden or disabled button ignores the call, as it would the mouse; a number out
    // of range still raises an error.
    if (!b || !e.visible || !b->isEnabled()) return;
    // Takes the same road as the mouse: a check button changes its state, and clicked leads to
    // ButtonClick.
    b->click();
}

void qelToolbar::showPicture(Entry& e) {
    auto* b = qobject_cast<QToolButton*>(e.widget);
    if (!b) return;
    // A negative number means no picture. The empty icon also wipes what an earlier list or number
    // had set.
    b->setIcon(images_ && e.image >= 0 ? images_->Icon(e.image) : QIcon());
    if (images_) b->setIconSize(QSize(images_->ImageWidth(), images_->ImageHeight()));
}

void qelToolbar::refreshPictures() {
    for (Entry& e : buttons_)
        showPicture(e);
}

QPixmap TextButtonPicture(TextButton which) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(QColor(20, 20, 20), 1));
    if (which == TextButton::Bold || which == TextButton::Italic) {
        QFont f("DejaVu Serif");
        // A size in pixels keeps the letter within the 16 by 16 picture whatever the screen's
        // resolution.
        f.setPixelSize(13);
        f.setBold(which == TextButton::Bold);
        f.setItalic(which == TextButton::Italic);
        g.setFont(f);
        g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, which == TextButton::Bold ? "B" : "I");
        return p;
    }
    // Five lines of text, long and short in turn, set against their margin.
    for (int line = 0; line < 5; ++line) {
        const int width = line % 2 == 0 ? 12 : 7;
        // Centred, the long lines start at (16 - 12) / 2 = 2 and the short ones at (16 - 7) / 2 =
        // 4; set right, they start at 2 and 7, so that both end at 13.
        const int x = which == TextButton::AlignLeft     ? 2
                      : which == TextButton::AlignCenter ? (16 - width) / 2
                                                         : 14 - width;
        // drawLine includes both end points, hence the - 1. The five lines lie at y = 3, 5, 7, 9
        // and 11.
        g.drawLine(x, 3 + 2 * line, x + width - 1, 3 + 2 * line);
    }
    return p;
}

} // namespace qel::gui
