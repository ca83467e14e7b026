// The bracketed part of a structured reference, after a table's name or
// alone ([@Qty] in the table the formula stands in): which rows (#All,
// #Data, #Headers, #Totals, #This Row or "@") and which columns, one or a
// range, read and written back. A column's name holds any character; "'"
// escapes "[", "]", "#" and "'" in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qelxl::detail {

struct TableBrackets {
    uint8_t items = 0; // kTable* bits (code.h); none: the data rows
    bool columns = false;
    std::string first, last; // the columns named, unescaped; last == first for one
};

// Reads the brackets at s[i] (its "[") and moves i past them; false, with i
// where it stopped, when they make no structured reference.
bool ReadTableBrackets(std::string_view s, size_t& i, TableBrackets& out);

// The brackets as a formula shows them ([@Qty], [[#Headers],[Qty]:[Cost]]),
// or, with `file`, as a file writes them ([[#This Row],[Qty]]).
std::string TableBracketsText(const TableBrackets& b, bool file);

} // namespace qelxl::detail
