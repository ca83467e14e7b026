// What the template windows share: placing controls given in twips, their
// pictures, and opening a tool window beside the host's.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <string>

namespace qelTavrin3::templates_gui {

// A rectangle given in twips (15 to the pixel), as the windows were designed.
inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The flags of the template file dialogs: explorer style, path must exist,
// read-only box hidden, overwrite prompt.
inline constexpr long kTemplateDialogFlags = 526342;

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// 16 x 16 pictures: a house of quality (the QFD template kind), a tree's
// problem statement, group and idea.
QPixmap HouseIcon();
QPixmap StatementIcon();
QPixmap GroupIcon();
QPixmap IdeaIcon();

// A modeless tool window of its own, deleted when it closes.
void MakeToolWindow(QWidget& window, const char* name, const char* caption);

} // namespace qelTavrin3::templates_gui
