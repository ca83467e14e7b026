// What the importance dialogs share: their pictures and the look of their
// read-only boxes.
#pragma once

#include <QPixmap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qel::gui {
class ImageCombo;
class qelFrameControl;
} // namespace qel::gui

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

// The " Destination Properties " frame of the flow-down dialogs: the type, the
// worksheet name (at most `maxName` characters), Overwrite and the box that
// copies cell comments, which each dialog names its own way.
struct DestinationFrame {
    qel::gui::qelFrameControl* frame;
    QLabel* typeLabel;
    qel::gui::ImageCombo* destination;
    QLabel* nameLabel;
    QLineEdit* name;
    QCheckBox* overwrite;
    QCheckBox* copyComments;
};
DestinationFrame MakeDestinationFrame(QWidget* parent, int maxName, const char* copyCommentsName);

} // namespace qelTavrin3::m_Importance::gui
