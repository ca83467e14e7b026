#include "qel/gui/keyboard.h"

#include "keyboard_handover.h"

#include "qel/reserve.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace qel::gui {

void MenuKeys(QMainWindow& window, QAction& exit) {
    AltLettersTypeNothing(window);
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

constexpr const char* kAltLettersName = "qelAltLetters";

// Alt with a character that no access key took (a key one took went to its
// shortcut and never gets here) types nothing into a window marked by a child
// of that name: one filter for the application, the marks per window.
class AltLetters : public QObject {
public:
    static void Install() {
        static QPointer<AltLetters> filter;
        if (!filter) filter = new AltLetters(qApp);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto held = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        if (held != Qt::AltModifier || key->text().isEmpty()) return false;
        const QChar c = key->text().front();
        if (!c.isPrint() || c.isSpace()) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window()->findChild<QObject*>(kAltLettersName, Qt::FindDirectChildrenOnly);
    }

private:
    explicit AltLetters(QObject* app) : QObject(app) { qApp->installEventFilter(this); }
};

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
    // A main window's menus keep their Alt keys, also over a tool window of
    // it, where they stay live.
    const QWidget* menus = &dialog;
    if (dialog.windowType() == Qt::Tool && dialog.parentWidget()) menus = dialog.parentWidget()->window();
    for (const QMenuBar* bar : menus->findChildren<QMenuBar*>())
        for (const QAction* a : bar->actions())
            CollectKey(a->text(), used);
    return used;
}

// A plain caption without a key: no picture, no markup, no "&" of any kind.
bool IsCaption(const QLabel& label) {
    const QString text = label.text().trimmed();
    if (text.isEmpty() || text.contains('&') || !label.pixmap().isNull()) return false;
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
    struct Keyed {
        QLabel* label;
        QString text;
        QWidget* control; // none: the caption keeps its own
    };
    std::vector<Keyed> keys;
    try {
        std::set<QChar> used = KeysInUse(dialog);
        std::set<const QWidget*> taken;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            if (l->buddy()) taken.insert(l->buddy());
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->isHidden() || !IsCaption(*label)) continue;
            if (label->buddy()) {
                // A caption rewritten after it got its key gets one again, for the same control.
                QString keyed = WithKey(label->text(), used);
                if (!keyed.isEmpty()) keys.push_back({label, std::move(keyed), nullptr});
                continue;
            }
            QWidget* control = CaptionedControl(*label, taken);
            if (!control) continue;
            QString keyed = WithKey(label->text(), used);
            if (keyed.isEmpty()) continue;
            keys.push_back({label, std::move(keyed), control});
            taken.insert(control);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory as the dialog shows: its captions go without keys,
        // which is harmless, and the next showing gives them.
        return;
    }
    // Qt's widgets cannot unwind a change that fails halfway: the captions
    // change on the memory kept back.
    const qel::Reserve::Use giving;
    for (Keyed& k : keys) {
        k.label->setText(k.text);
        if (k.control) k.label->setBuddy(k.control);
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
            if (key->key() == Qt::Key_Escape && others == Qt::NoModifier) return PressCloseButton(*window);
        }
        return false;
    }

private:
    // Esc as a dialog takes it: the window's Close or Cancel button. Any
    // other button may do work (a window's only button may be Calculate), so
    // a window without either answers Esc itself or not at all.
    static bool PressCloseButton(QWidget& window) {
        for (QPushButton* b : window.findChildren<QPushButton*>()) {
            const QString text = QString(b->text()).remove('&');
            if (b->isVisible() && b->isEnabled() && (text == "Close" || text == "Cancel")) {
                b->click();
                return true;
            }
        }
        return false;
    }
};

} // namespace

int ListTab(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) return 0;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) return 0;
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
    return key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier) ? -1 : 1;
}

namespace {

// Tab in a drop-down list that is open takes the row it is on, closes the
// list and goes on from the box, as Tab does in a closed one.
class ComboTab : public QObject {
public:
    explicit ComboTab(QComboBox& combo) : QObject(&combo), combo_(combo) {
        setObjectName(kName);
        combo.view()->installEventFilter(this);
    }
    static constexpr const char* kName = "qelComboTab";

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!ListTab(*event)) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex row = combo_.view()->currentIndex();
        if (row.isValid()) combo_.setCurrentIndex(row.row());
        combo_.hidePopup();
        QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers());
        QCoreApplication::sendEvent(&combo_, &tab);
        return true;
    }

private:
    QComboBox& combo_;
};

// A frame in the highlight colour over the control that has the focus, as
// the style draws focus faintly or not at all on lists, tab bars and tool
// and option buttons. Text boxes show their own. It lies inside the control,
// so that no neighbour or parent hides it; over a tab bar it frames the
// current tab.
class FocusMark : public QWidget {
public:
    FocusMark() {
        setObjectName("qelFocusMark");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // Frames `control`, or rests hidden in `window` when there is none.
    void Follow(QWidget* control, QWidget& window) {
        if (bar_) bar_->removeEventFilter(this);
        bar_ = qobject_cast<QTabBar*>(control);
        setParent(control ? control : &window);
        if (!control) return hide();
        if (bar_) bar_->installEventFilter(this);
        place();
        raise();
        show();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Paint) place();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    void place() {
        QWidget* control = parentWidget();
        if (!control) return;
        const QRect at = bar_ && bar_->currentIndex() >= 0 ? bar_->tabRect(bar_->currentIndex()) : control->rect();
        if (geometry() != at) setGeometry(at);
    }
    QPointer<QTabBar> bar_;
};

bool MarksItsOwnFocus(const QWidget& w) {
    if (qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w)) return true;
    if (qobject_cast<const QTextEdit*>(&w) || qobject_cast<const QPlainTextEdit*>(&w)) return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(&w)) return combo->isEditable();
    return false;
}

// Moves the window's focus mark to the control that gets the focus.
class FocusMarks : public QObject {
public:
    static constexpr const char* kName = "qelFocusMarks";
    explicit FocusMarks(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(kName);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
    }

private:
    // Called by Qt as it answers the window system, where nothing may be
    // thrown: the mark is moved on the memory kept back, and one that still
    // finds no memory stays where it was.
    void Follow(QWidget* now) noexcept {
        if (now && now->window() != &window_) return; // the focus went to another window
        const qel::Reserve::Use marking;
        try {
            if (!mark_) mark_ = new FocusMark;
            QWidget* control = now && now->isVisible() && !MarksItsOwnFocus(*now) ? now : nullptr;
            mark_->Follow(control, window_);
        } catch (const std::bad_alloc&) { // NOLINT(bugprone-empty-catch): a mark is no work of the person's
        }
    }
    QWidget& window_;
    QPointer<FocusMark> mark_;
};

// The keyboard to the window each time it shows, and back to the window
// that had it as it hides. Without a window manager that activates new
// windows, a window shown beside the main one would leave Esc and Enter to the
// sheet behind it; and a window manager gives the keyboard of a box that
// closes to a window of its own choice (the main one rather than the tool
// window that asked), unless the keyboard has left the box by then: so it is
// handed over as the window is about to go, before the window system hears of
// its going, and no other program's request comes between (KeyboardHandover).
class KeyboardOnShow : public QObject {
public:
    static constexpr const char* kName = "qelKeyboardOnShow";
    explicit KeyboardOnShow(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(kName);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || !window_.isWindow()) return false;
        if (event->type() == QEvent::Show && !window_.testAttribute(Qt::WA_ShowWithoutActivating)) {
            QWidget* active = QApplication::activeWindow();
            before_ = active != &window_ ? active : nullptr;
            Latest() = &window_;
            Watch(window_.windowHandle());
            window_.raise();
            window_.activateWindow();
        } else if (event->type() == QEvent::Hide) {
            handover_.Release(); // off the screen now
        } else if (event->type() == QEvent::WindowActivate) {
            holds_ = true;
        } else if (event->type() == QEvent::WindowDeactivate && window_.testAttribute(Qt::WA_Mapped)) {
            // The keyboard left while the window was on the screen, not as it
            // goes: the person went elsewhere, to this program or another.
            holds_ = false;
        }
        return false;
    }

private:
    // The native window tells that it goes before it is taken off the screen.
    void Watch(QWindow* handle) {
        if (!handle || handle == watched_) return;
        if (watched_) disconnect(watched_, &QWindow::visibleChanged, this, nullptr);
        watched_ = handle;
        connect(handle, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) Going();
        });
    }
    // Only where the keyboard still is here: not after a window shown since
    // took it, nor when the person went elsewhere.
    void Going() {
        if (holds_ && Latest() == &window_ && before_ && before_->isVisible() && !before_->isMinimized()) {
            Latest() = before_;
            handover_.Give(*before_);
            // Released as the window is hidden; this in case it never is.
            QTimer::singleShot(0, this, [this] { handover_.Release(); });
        }
        holds_ = false;
    }

    // The window that took the keyboard last.
    static QPointer<QWidget>& Latest() {
        static QPointer<QWidget> latest;
        return latest;
    }
    QWidget& window_;
    QPointer<QWidget> before_;
    QPointer<QWindow> watched_;
    bool holds_ = false; // the window has the keyboard
    KeyboardHandover handover_;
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

void AltLettersTypeNothing(QWidget& window) {
    AltLetters::Install();
    if (!window.findChild<QObject*>(kAltLettersName, Qt::FindDirectChildrenOnly))
        (new QObject(&window))->setObjectName(kAltLettersName);
}

void DialogKeys(QWidget& dialog) {
    AltLettersTypeNothing(dialog);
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
    for (QComboBox* combo : dialog.findChildren<QComboBox*>())
        if (!combo->findChild<QObject*>(ComboTab::kName, Qt::FindDirectChildrenOnly)) new ComboTab(*combo);
    if (!dialog.findChild<QObject*>(WindowKeys::kName, Qt::FindDirectChildrenOnly)) new WindowKeys(dialog);
    FrameFocus(dialog);
    if (dialog.isVisible()) GiveCaptionsKeys(dialog);
}

void TakeKeyboardOnShow(QWidget& window) {
    if (!window.findChild<QObject*>(KeyboardOnShow::kName, Qt::FindDirectChildrenOnly)) new KeyboardOnShow(window);
}

void FrameFocus(QWidget& window) {
    if (!window.findChild<QObject*>(FocusMarks::kName, Qt::FindDirectChildrenOnly)) new FocusMarks(window);
    TakeKeyboardOnShow(window);
}

QString PlainCaption(QString text) {
    return text.replace('&', QStringLiteral("&&"));
}

} // namespace qel::gui

