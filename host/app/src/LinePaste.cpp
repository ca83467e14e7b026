#include "LinePaste.h"

#include "qelWorkbench/app/CommandRun.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace qelWorkbench::app {

namespace {

void PasteInto(QLineEdit* box, QClipboard::Mode mode = QClipboard::Clipboard) {
    // As QLineEdit::paste: what is selected goes, also for an empty clipboard.
    const QString text = WithoutFinalLineBreak(QGuiApplication::clipboard()->text(mode));
    if (!text.isEmpty() || box->hasSelectedText()) box->insert(text);
}

// The primary selection, where the middle button's release pastes it (the
// press placed the cursor), as QLineEdit does.
bool MiddleClickPaste(QLineEdit* box, const QMouseEvent& click) {
    if (click.button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
    box->deselect();
    PasteInto(box, QClipboard::Selection);
    return true;
}

// Text dropped from elsewhere, where the drop lands, as QLineEdit takes it.
// Only a text that ends in a line break is taken here: a box's own text
// dragged within it is the box's to move.
bool DropInto(QLineEdit* box, QDropEvent& drop) {
    const QString dropped = drop.mimeData()->text();
    const QString text = WithoutFinalLineBreak(dropped);
    if (drop.source() == box || text.size() == dropped.size()) return false;
    box->deselect();
    box->setCursorPosition(box->cursorPositionAt(drop.position().toPoint()));
    box->insert(text);
    drop.acceptProposedAction();
    return true;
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
    // The application's every event passes here: the few that matter are told first.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ContextMenu && type != QEvent::MouseButtonRelease &&
        type != QEvent::Drop)
        return false;
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || box->isReadOnly()) return false;
    // What the box shows is what it holds: a paste that failed is seen not done.
    bool taken = false;
    Trapped(Entry::Quiet, [&] {
        if (type == QEvent::MouseButtonRelease) {
            taken = MiddleClickPaste(box, *static_cast<QMouseEvent*>(event));
        } else if (type == QEvent::Drop) {
            taken = DropInto(box, *static_cast<QDropEvent*>(event));
        } else if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            taken = true;
            PasteInto(box);
        } else if (type == QEvent::ContextMenu && box->contextMenuPolicy() == Qt::DefaultContextMenu) {
            taken = true;
            ShowMenu(box, static_cast<QContextMenuEvent*>(event)->globalPos());
        }
    });
    return taken;
}

} // namespace qelWorkbench::app
