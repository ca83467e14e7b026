// The prefixes files give functions newer than the classic set (also
// declared for files' readers and writers in qel/sheet/fileaccess.h).
#pragma once

#include <string>
#include <string_view>

namespace qelxl {

std::string_view FilePrefix(std::string_view name);
std::string_view WithoutFilePrefix(std::string_view name);
std::string FormulaForFile(std::string_view formula);
std::string FormulaFromFile(std::string_view formula);

} // namespace qelxl
