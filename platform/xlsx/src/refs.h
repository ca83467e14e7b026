// Cell references as the file writes them: "A1", "B2:C3", space-separated
// lists of areas.
#pragma once

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

// Appends "AB12" to `out` (fast: used for every cell).
void AppendCellRef(std::string& out, long row, long col);
std::string CellRef(long row, long col);
std::string AreaRef(const qelxl::Area& a);
std::string AreasRef(const std::vector<qelxl::Area>& areas);
// Reads "A1", "$A$1", "A1:B2"; nullopt for anything else or outside the
// sheet.
std::optional<qelxl::Area> ParseRef(std::string_view ref);
// Reads a space-separated list; areas that do not read are skipped.
std::vector<qelxl::Area> ParseRefs(std::string_view refs);
// The position of a "r" attribute, fast and strict; false when it does not
// read. Positions past the sheet's end read: InSheet tells them.
bool ParseCellRef(std::string_view ref, long& row, long& col);
bool InSheet(long row, long col);

// A sheet the reader had to give another name than the file's.
struct SheetRename {
    std::string from, to;
};
// A formula (or a reference, as a hyperlink's location) with its references
// to renamed sheets ('From'!A1, From!A1, 'From:Other'!A1) naming the sheets'
// new names; strings, other files' sheets and the rest as they were. Sheet
// names compare as the engine compares them, ASCII letters in either case.
std::string RenameSheets(std::string_view formula, const std::vector<SheetRename>& renames);

// Calls visit(i, depth) for each character of a formula outside its strings
// and quoted sheet names, depth counting the brackets open after it; a false
// from visit stops the walk. Inside a structured reference's square brackets
// (Orders[[#This Row],[Qty]]) a "'" escapes the character after it.
template <class Visit> void ForEachUnquoted(std::string_view text, Visit visit) {
    int depth = 0, square = 0;
    bool quoted = false, apostrophe = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (square > 0) {
            if (c == '\'') {
                ++i;
                continue;
            }
            if (c == '[') ++square, ++depth;
            if (c == ']') --square, --depth;
            if (!visit(i, depth)) return;
            continue;
        }
        if (c == '[' && !quoted && !apostrophe) {
            ++square, ++depth;
            if (!visit(i, depth)) return;
            continue;
        }
        if (c == '"' && !apostrophe)
            quoted = !quoted;
        else if (c == '\'' && !quoted)
            apostrophe = !apostrophe;
        else if (!quoted && !apostrophe) {
            if (c == '(' || c == '{')
                ++depth;
            else if (c == ')' || c == '}')
                --depth;
            if (!visit(i, depth)) return;
        }
    }
}

} // namespace qel::xlsx::detail
