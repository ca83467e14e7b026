// What the framework's own windows share.
#pragma once

#include <QRect>

namespace qelTavrin3::windows {

// A place given in twips, at 15 twips to the pixel.
inline QRect Twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace qelTavrin3::windows
