// Array constants in formulas: {1,2,3;4,5,6} with rows split by ";" and
// columns by ","; elements are numbers, texts, logical values and errors.
#pragma once

#include "formula/code.h"

#include <string>
#include <string_view>

namespace qelxl::detail {

// Reads the constant starting at s[i] == '{' into `code`, moves i past its
// "}" and returns its index in code.arrays; throws ParseError when it is malformed.
int ReadArrayConstant(std::string_view s, size_t& i, Code& code);

// The constant written back as formula text.
std::string ArrayConstantText(const Code& code, int index);

} // namespace qelxl::detail
