// What the importance dialogs share: their pictures and the look of their
// read-only boxes.
#pragma once

#include <QPixmap>

class QLineEdit;

namespace qelTavrin3::m_Importance::gui {

// A green tick and a red cross in a box, 32 × 32.
QPixmap GoodPicture();
QPixmap BadPicture();
// 16 × 16 list pictures: nothing, nothing, an arrow down, an arrow up.
QPixmap ArrowDownIcon();
QPixmap ArrowUpIcon();
QPixmap BlankIcon();
// 16 × 16 destinations: a house of quality, a selection matrix, a user template.
QPixmap QFDIcon();
QPixmap MatrixIcon();
QPixmap TemplateIcon();

// Locked, with the button-face background: the user reads it, never types.
void ReadOnlyBox(QLineEdit& box);

} // namespace qelTavrin3::m_Importance::gui
