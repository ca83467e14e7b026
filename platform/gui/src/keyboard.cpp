#include "qel/gui/keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace qel::gui {

void MenuKeys(QMainWindow& window, QAction& exit) {
    exit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exit.setShortcutContext(Qt::WindowShortcut);
    QMainWindow* const w = &window;
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F10), w), &QShortcut::activated, w, [w] {
        QMenuBar* bar = w->menuBar();
        for (QAction* a : bar->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                bar->setFocus(Qt::ShortcutFocusReason);
                bar->setActiveAction(a);
                return;
            }
    });
}

namespace {

// The access key a caption already carries: the letter after a single "&".
void CollectKey(const QString& text, std::set<QChar>& used) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') used.insert(text[i + 1].toLower());
        ++i; // "&&" is a plain ampersand
    }
}

std::set<QChar> KeysInUse(const QWidget& dialog) {
    std::set<QChar> used;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        CollectKey(b->text(), used);
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (l->buddy()) CollectKey(l->text(), used);
    for (const QGroupBox* g : dialog.findChildren<QGroupBox*>())
        CollectKey(g->title(), used);
    for (const QTabBar* t : dialog.findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            CollectKey(t->tabText(i), used);
    return used;
}

// A plain caption without a key: no picture, no markup, no "&" of any kind.
bool IsCaption(const QLabel& label) {
    const QString text = label.text().trimmed();
    if (label.buddy() || text.isEmpty() || text.contains('&') || !label.pixmap().isNull()) return false;
    if (label.textFormat() == Qt::RichText) return false;
    return !(label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
}

// A control a caption names: one that Tab reaches and that has no caption of
// its own (buttons, check and option boxes carry theirs).
bool IsCaptioned(const QWidget& w) {
    if (w.isHidden() || !(w.focusPolicy() & Qt::TabFocus)) return false;
    return !qobject_cast<const QAbstractButton*>(&w) && !qobject_cast<const QLabel*>(&w);
}

// The control a caption stands before: the nearest to its right on its line,
// else the nearest just below it, among the controls of the same parent. A
// label above a control names it only when it ends in a colon: one without
// is as often a value shown over its details.
QWidget* CaptionedControl(const QLabel& label, const std::set<const QWidget*>& taken) {
    const bool colon = label.text().trimmed().endsWith(':');
    QWidget* parent = label.parentWidget();
    if (!parent) return nullptr;
    const QRect l = label.geometry();
    // A caption stands close to its control: within a few characters across,
    // or on the line right above it.
    const int reach = 4 * label.fontMetrics().averageCharWidth() + 8;
    const int below = label.fontMetrics().height();
    QWidget *right = nullptr, *under = nullptr;
    int rightGap = INT_MAX, underGap = INT_MAX;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (taken.count(w) || !IsCaptioned(*w)) continue;
        const QRect c = w->geometry();
        const bool sameLine = c.top() <= l.bottom() && c.bottom() >= l.top();
        const bool sameColumn = c.left() <= l.right() && c.right() >= l.left();
        if (sameLine && c.left() >= l.center().x()) {
            const int gap = c.left() - l.right();
            if (gap <= reach && gap < rightGap) {
                right = w;
                rightGap = gap;
            }
        } else if (colon && sameColumn && c.top() >= l.center().y()) {
            const int gap = c.top() - l.bottom();
            if (gap <= below && gap < underGap) {
                under = w;
                underGap = gap;
            }
        }
    }
    return right ? right : under;
}

// The caption with "&" before the first free letter: a word's first letter
// if one is free, else any letter or digit.
QString WithKey(const QString& text, std::set<QChar>& used) {
    std::vector<qsizetype> order;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber())) order.push_back(i);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber()) order.push_back(i);
    for (qsizetype i : order) {
        if (used.count(text[i].toLower())) continue;
        used.insert(text[i].toLower());
        QString keyed = text;
        keyed.insert(i, '&');
        return keyed;
    }
    return {};
}

void GiveCaptionsKeys(QWidget& dialog) {
    std::set<QChar> used = KeysInUse(dialog);
    std::set<const QWidget*> taken;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (l->buddy()) taken.insert(l->buddy());
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isHidden() || !IsCaption(*label)) continue;
        QWidget* control = CaptionedControl(*label, taken);
        if (!control) continue;
        const QString keyed = WithKey(label->text(), used);
        if (keyed.isEmpty()) continue;
        label->setText(keyed);
        label->setBuddy(control);
        taken.insert(control);
    }
}

// Gives the captions their keys each time the dialog shows, when its layout
// has placed them, and gives Enter to the default button of a window that is
// no dialog (a dialog does that itself).
class WindowKeys : public QObject {
public:
    static constexpr const char* kName = "qelWindowKeys";
    explicit WindowKeys(QWidget& dialog) : QObject(&dialog) {
        setObjectName(kName);
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) GiveCaptionsKeys(*window);
        if (event->type() == QEvent::KeyPress && !qobject_cast<QDialog*>(window)) {
            // Here after the control with the focus left Enter alone, as a dialog takes it.
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const auto others = key->modifiers() & ~Qt::KeypadModifier;
            if (enter && others == Qt::NoModifier) return PressDefaultButton(*window);
        }
        return false;
    }
};

} // namespace

bool PressDefaultButton(QWidget& window) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

void DialogKeys(QWidget& dialog) {
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        view->setTabKeyNavigation(false);
    for (QTextEdit* text : dialog.findChildren<QTextEdit*>())
        text->setTabChangesFocus(true);
    for (QPlainTextEdit* text : dialog.findChildren<QPlainTextEdit*>())
        text->setTabChangesFocus(true);
    // Where Enter has a default button, a button with the focus takes Enter
    // itself, as Space: Enter on Close closes rather than pressing OK.
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    if (std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* b) { return b->isDefault(); }))
        for (QPushButton* b : buttons)
            if (!b->isDefault()) b->setAutoDefault(true);
    if (!dialog.findChild<QObject*>(WindowKeys::kName, Qt::FindDirectChildrenOnly)) new WindowKeys(dialog);
    if (dialog.isVisible()) GiveCaptionsKeys(dialog);
}

} // namespace qel::gui
