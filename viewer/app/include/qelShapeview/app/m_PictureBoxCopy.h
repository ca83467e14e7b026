// Copies what a picture shows to the clipboard as a bitmap.
#pragma once

namespace qelShapeview {

class PlotPicture;

namespace m_PictureBoxCopy {

// The picture's whole image, at its inner size; nothing happens without a clipboard.
void CopyEntirePicture(PlotPicture* pbObject);

} // namespace m_PictureBoxCopy
} // namespace qelShapeview
