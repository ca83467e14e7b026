// Placing the forms' controls where their designs put them: positions in
// twips, a pixel being 15 twips on a 96-dpi screen, stretched a little because
// the fonts here run wider.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <string>

namespace qelopt3::forms {

inline int px(int twips) {
    return static_cast<int>(twips * 1.2 / 15.0 + 0.5);
}

template <class W> W* place(W* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
    return w;
}

inline QFont SansSerif(bool bold = false) {
    QFont f("MS Sans Serif");
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace qelopt3::forms
