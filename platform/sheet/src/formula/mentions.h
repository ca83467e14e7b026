// What a formula text names, read without the grammar, for the texts the
// engine keeps as written because it cannot compile them (a file's formula
// with structured references, a link to another file): the sheets its
// references name, the tables and columns its structured references name,
// and whether it reads any cell by its place. Texts in double quotes are
// passed over, and so is a reference to another workbook ("[1]Rates!A1",
// "'[1]My Rates'!A1"), whose sheets are not this workbook's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelxl::detail {

// A reference qualified by a sheet of this workbook: "Data!A1",
// "'My Data'!$A$1:$B$2", "Data!#REF!", "Data!Costs".
struct SheetMention {
    size_t start = 0; // the name's first character (its quote when quoted)
    size_t bang = 0;  // the "!"
    size_t end = 0;   // past what the "!" qualifies
    std::string sheet;
};

// A structured reference: "Pumps[Flow]", "Pumps[[#This Row],[Head]]",
// "[@Flow]" (the table the formula stands in), "Pumps[[A]:[C]]".
struct TableMention {
    size_t start = 0, end = 0;
    std::string table;                // empty: the formula's own table
    std::vector<std::string> columns; // the columns it names, as named (ranges by their ends)
};

struct Mentions {
    std::vector<SheetMention> sheets;
    std::vector<TableMention> tables;
    // Some reference reads cells by their place ("A1", "Data!$B:$B", "1:3"),
    // which rows and columns inserted or deleted may move away from it.
    bool byPlace = false;
};

Mentions ReadMentions(std::string_view text);

// `text` with each reference to the sheet `from` (any letter case) naming
// `to` instead.
std::string RenameSheetMentions(std::string_view text, std::string_view from, const std::string& to);
// `text` with each reference to the sheet `sheet` (any letter case) as #REF!.
std::string CutSheetMentions(std::string_view text, std::string_view sheet);

} // namespace qelxl::detail
