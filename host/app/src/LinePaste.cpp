#include "LinePaste.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace qelWorkbench::app {

namespace {

void PasteInto(QLineEdit* box) {
    // As QLineEdit::paste: what is selected goes, also for an empty clipboard.
    const QString text = WithoutFinalLineBreak(QGuiApplication::clipboard()->text());
    if (!text.isEmpty() || box->hasSelectedText()) box->insert(text);
}

// The box's own menu with its Paste pasting as the keys do.
void ShowMenu(QLineEdit* box, QPoint at) {
    QMenu* menu = box->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The entry as the line edit names it, in its own translation.
    for (QAction* paste : menu->actions())
        if (paste->text().startsWith(QLineEdit::tr("&Paste"))) {
            paste->disconnect();
            QObject::connect(paste, &QAction::triggered, box, [box] { PasteInto(box); });
        }
    menu->popup(at);
}

} // namespace

QString WithoutFinalLineBreak(QString text) {
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

bool LinePaste::eventFilter(QObject* watched, QEvent* event) {
    // The application's every event passes here: the two that matter are told first.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ContextMenu) return false;
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || box->isReadOnly()) return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        PasteInto(box);
        return true;
    }
    if (event->type() == QEvent::ContextMenu && box->contextMenuPolicy() == Qt::DefaultContextMenu) {
        ShowMenu(box, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

} // namespace qelWorkbench::app
