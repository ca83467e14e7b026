// Conversions of stored values to property types, as the objects read them
// back: an empty value (absent, no default) gives 0, False or the empty text;
// a value that does not convert raises 13, a number out of range 6.
#pragma once

#include "qel/variant.h"

#include <string>

namespace qelTavrinObjects3::detail {

std::string ToText(const qel::Variant& v);
long ToLong(const qel::Variant& v);   // 32-bit, halves to even
int ToInteger(const qel::Variant& v); // 16-bit, halves to even
double ToDouble(const qel::Variant& v);
bool ToBoolean(const qel::Variant& v);

} // namespace qelTavrinObjects3::detail
