// A paste into a one-line box (the cell's editor, the formula bar, the name
// box, a dialog's name or file box) leaves out one final line break of the
// text pasted: a cell or a line copied in another program ends in one, and
// kept, it would make a number a text or a name one no reference can spell.
// A line break inside the text stays (a cell's Alt+Enter line). Ctrl+V (and
// the platform's other paste keys), the box's own menu, the middle button
// (the primary selection) and a drop of text paste this way.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace qelWorkbench::app {

// `text` without one final LF or CR LF.
QString WithoutFinalLineBreak(QString text);

// Installed on the application, it pastes so into every line edit.
class LinePaste : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qelWorkbench::app
