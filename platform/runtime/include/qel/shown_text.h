// A value's text as a list, a caption or a chart's label shows it.
#pragma once

#include "qel/variant.h"

#include <string>

namespace qel {

// An error value by its text ("#DIV/0!"), which the text conversion refuses;
// anything else as CStr gives it.
inline std::string ShownText(const Variant& v) {
    return v.IsError() ? CellErrorText(v.AsError()) : CStr(v);
}

} // namespace qel
