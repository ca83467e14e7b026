#pragma once
// The text boxes of the viewer's windows read and written as the forms' code does.

#include "qel/variant.h"

#include <QLabel>
#include <QLineEdit>

#include <string>

namespace qelShapeview::boxes {

// The system colour "button face", as the forms give it to their controls.
inline constexpr long kButtonFace = static_cast<long>(0x8000000F);

inline std::string text(const QLineEdit* box) {
    return box->text().toStdString();
}
inline bool isNumber(const QLineEdit* box) {
    return qel::ParseNumber(text(box)).has_value();
}
// The box's number; error 13 for a text that is not one.
inline double number(const QLineEdit* box) {
    return qel::CDbl(qel::Variant(text(box)));
}
inline double number(const QLabel* label) {
    return qel::CDbl(qel::Variant(label->text().toStdString()));
}
inline void setText(QLineEdit* box, const std::string& s) {
    box->setText(QString::fromStdString(s));
}

} // namespace qelShapeview::boxes
