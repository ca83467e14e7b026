/*
 * Puts a picture box's image on the clipboard, cut to the box's size, and leaves the clipboard
 * alone when there is no box or no image.
 */
#include "qelShapeview/app/m_PictureBoxCopy.h"

#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/m_Interface.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qelShapeview::m_PictureBoxCopy {

void CopyEntirePicture(PlotPicture* pbObject) {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       m_Interface::Procedure("m_PictureBoxCopy", "CopyEntirePicture"), [&] {
                           if (!pbObject) return;
                           // Copying from a null image gives a null image, so the check below
                           // covers a box with nothing drawn yet.
                           const QImage image =
                               pbObject->Image().copy(0, 0, pbObject->width(), pbObject->height());
                           if (image.isNull()) return;
                           if (QClipboard* clipboard = QGuiApplication::clipboard())
                               clipboard->setImage(image);
                       });
}

} // namespace qelShapeview::m_PictureBoxCopy
