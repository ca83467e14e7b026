#include "common/MethodBlocks.h"

#include "common/WorksheetSettings.h"

#include "qel/msgbox.h"
#include "qel/sheet/types.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace qelcommon {

namespace {

constexpr const char* kRows = "qelNumberofRows";
constexpr const char* kColumns = "qelNumberofColumns";

// How a block shows on the sheet. A sheet without the marker at all (made by
// code for a test, or by a program that kept none of it) is not judged.
enum class Marker {
    CaptionAfter, // `caption` in the line right after the block
    Heading,      // the merged heading `caption` spans exactly the block
    Formulas,     // each line holds a formula in one of the cross places, the line after none
    Values,       // the same with values
    Occupied,     // the same with values or merged cells (a value merged down stands in the top cell)
    // Formulas in cells open to every edit (the FMEA's sheet is not
    // protected), which the user may clear, cut or imitate: they never refuse
    // a block, and its name stands over the first cross column's cells, which
    // a cut that takes them moves with them.
    OpenFormulas,
};

struct Block {
    long kind;        // qelWorksheetType
    const char* name; // the hidden name over its lines
    const char* sheet;
    bool rows; // a block of rows (else of columns)
    const char* lines;
    const char* items;
    const char* item; // one of them
    const char* count;
    long first;      // the block's first line, plus
    long perRow = 0; // this many times the row count (the blocks below others)
    Marker marker = Marker::CaptionAfter;
    // The columns (of a block of rows) or rows where the marker stands; 0 ends them.
    std::array<long, 6> cross = {};
    const char* caption = nullptr;
};

// The kinds' own layouts: house of quality 5, Pugh 1, TOPSIS 2, Qel 3,
// importance 4, 6 and 11, TRIZ session 7, FMEA 20. Within a kind, a block below another is
// checked after it.
// clang-format off
const Block kBlocks[] = {
    {5, "qelWhatRows", "QFD worksheet", true, "What rows", "Whats", "What", kRows, 9, 0, Marker::CaptionAfter, {4},
     "Absolute Technical Weight"},
    // The rating headings right of the Hows take the labels of a user's template.
    {5, "qelHowColumns", "QFD worksheet", false, "How columns", "Hows", "How", kColumns, 10, 0, Marker::Heading, {6}, "How"},
    // Each row: the How's label and its symbol.
    {5, "qelHowVersusHowRows", "QFD worksheet", true, "How-versus-How rows", "Hows", "How", kColumns, 27, 1, Marker::Formulas, {4, 9}},
    {1, "qelCriterionRows", "Pugh matrix", true, "Criterion rows", "Criteria", "Criterion", kRows, 9, 0, Marker::CaptionAfter, {4},
     "Sum of Better"},
    {1, "qelOptionColumns", "Pugh matrix", false, "Option columns", "Options", "Option", kColumns, 10, 0, Marker::Heading, {6},
     "Options"},
    {2, "qelCriterionRows", "TOPSIS matrix", true, "Criterion rows", "Criteria", "Criterion", kRows, 9, 0, Marker::CaptionAfter, {4},
     "Score"},
    {2, "qelOptionColumns", "TOPSIS matrix", false, "Option columns", "Options", "Option", kColumns, 10, 0, Marker::CaptionAfter, {8},
     "Goal"},
    {3, "qelCriterionRows", "Qel matrix", true, "Criterion rows", "Criteria", "Criterion", kRows, 9, 0, Marker::CaptionAfter, {4},
     "Total Score"},
    {3, "qelOptionColumns", "Qel matrix", false, "Option columns", "Options", "Option", kColumns, 10, 0, Marker::CaptionAfter, {8},
     "Score Method"},
    {3, "qelScoreDetailRows", "Qel matrix", true, "score detail rows", "Criteria", "Criterion", kRows, 11, 1, Marker::Values, {9, 10}},
    {4, "qelItemRows", "importance worksheet", true, "item rows", "items", "item", kRows, 9, 0, Marker::Heading, {2}, "Items"},
    {4, "qelItemColumns", "importance worksheet", false, "matrix columns", "items", "item", kRows, 10, 0, Marker::CaptionAfter, {8},
     "Row Total"},
    {6, "qelItemRows", "importance worksheet", true, "item rows", "items", "item", kRows, 9, 0, Marker::Heading, {2}, "Items"},
    {6, "qelItemColumns", "importance worksheet", false, "matrix columns", "items", "item", kRows, 10, 0, Marker::CaptionAfter, {8},
     "Row Total"},
    {11, "qelItemRows", "importance worksheet", true, "item rows", "items", "item", kRows, 9, 0, Marker::Heading, {2}, "Items"},
    {11, "qelItemColumns", "importance worksheet", false, "matrix columns", "items", "item", kRows, 10, 0, Marker::CaptionAfter, {8},
     "Row Total"},
    // The TRIZ window writes each record on the row after the ones it counts.
    {7, "qelSessionRows", "TRIZ session", true, "session rows", "records", "record", "qelTRIZCount", 12, 0, Marker::Occupied,
     {4, 5, 6, 7, 8, 9}},
    // The RPN and RRL formulas, before and after the actions (columns N, O, W, X).
    {20, "qelFMEARows", "FMEA worksheet", true, "FMEA rows", "FMEA rows", "FMEA row", kRows, 12, 0, Marker::OpenFormulas,
     {14, 15, 23, 24}},
};
// clang-format on

// The cell at `line` of a block and `cross` across it.
qelxl::Range At(qelxl::Worksheet& ws, const Block& b, long line, long cross) {
    return b.rows ? ws.Cells(line, cross) : ws.Cells(cross, line);
}

std::string Text(const qel::Variant& v) {
    return v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v);
}

// The last line the sheet uses along the block, where a search stops.
long LastUsedLine(qelxl::Worksheet& ws, const Block& b) {
    const qelxl::Range used = ws.UsedRange();
    return b.rows ? used.Row() + used.RowsCount() - 1 : used.Column() + used.ColumnsCount() - 1;
}

// The first line from `from` on whose cross cell reads `caption`; 0 when none.
long Find(qelxl::Worksheet& ws, const Block& b, long from, long cross) {
    const long last = LastUsedLine(ws, b);
    for (long line = from; line <= last; ++line)
        if (Text(At(ws, b, line, cross).Value()) == b.caption) return line;
    return 0;
}

// Whether the lines of one block, whose count is n and first line `first`,
// show on the sheet as its own commands leave them. Every marker but the
// FMEA's stands in locked cells of a protected sheet, which the user can
// neither clear nor fill: a line without it inside the block, or one with it
// right after, was inserted or deleted elsewhere. nullopt when it agrees,
// else the number of lines it holds when the sheet tells (0 when it does
// not); `sure` tells whether the lines were seen to agree.
std::optional<long> ByMarkers(qelxl::Worksheet& ws, const Block& b, long first, long n, bool& sure) {
    const long cross = b.cross[0];
    sure = false;
    switch (b.marker) {
    case Marker::CaptionAfter: {
        if (Text(At(ws, b, first + n, cross).Value()) == b.caption) {
            sure = true;
            return std::nullopt;
        }
        if (const long found = Find(ws, b, first, cross)) return found - first;
        return std::nullopt;
    }
    case Marker::Heading: {
        const qelxl::Range heading = At(ws, b, first, cross);
        if (Text(heading.Value()) == b.caption) {
            const qelxl::Range area = heading.MergeArea();
            const long span = b.rows ? area.RowsCount() : area.ColumnsCount();
            sure = span == n;
            return span == n ? std::nullopt : std::optional(span);
        }
        if (Find(ws, b, first + 1, cross)) return 0; // the heading moved off the block's first line
        return std::nullopt;
    }
    case Marker::Formulas:
    case Marker::Values:
    case Marker::Occupied:
    case Marker::OpenFormulas: {
        const bool formulas = b.marker == Marker::Formulas || b.marker == Marker::OpenFormulas;
        auto marked = [&](long line) {
            for (long c : b.cross) {
                if (c == 0) break;
                const qelxl::Range cell = At(ws, b, line, c);
                if (formulas) {
                    const qel::Variant formula = cell.HasFormula();
                    if (formula.IsBool() && formula.AsBool()) return true;
                } else if (!Text(cell.Value()).empty() ||
                           (b.marker == Marker::Occupied && cell.MergeCells().value_or(false))) {
                    return true;
                }
            }
            return false;
        };
        bool any = false, all = true;
        for (long line = first; line < first + n; ++line) {
            const bool m = marked(line);
            any = any || m;
            all = all && m;
        }
        const bool beyond = marked(first + n);
        sure = all && !beyond;
        // Open markers judge nothing, and no marker at all neither (a sheet
        // made by code, or by a program that kept none of them).
        if (sure || b.marker == Marker::OpenFormulas || (!any && !beyond)) return std::nullopt;
        return 0;
    }
    }
    return std::nullopt;
}

// Where the hidden name over lines first to first + n - 1 stands: whole rows
// or columns, so that what is done across them leaves it alone; on an open
// sheet the first cross column's cells, which a cut of the block's cells takes.
qelxl::Range Lines(qelxl::Worksheet& ws, const Block& b, long first, long n) {
    if (b.marker == Marker::OpenFormulas)
        return ws.Range(At(ws, b, first, b.cross[0]), At(ws, b, first + n - 1, b.cross[0]));
    return b.rows ? ws.Range(ws.Cells(first, 1), ws.Cells(first + n - 1, 1)).EntireRow()
                  : ws.Range(ws.Cells(1, first), ws.Cells(1, first + n - 1)).EntireColumn();
}

void Name(qelxl::Worksheet& ws, const Block& b, long first, long n) {
    const qelxl::Range lines = Lines(ws, b, first, n);
    if (qelxl::Name* name = ws.Names().Find(b.name); name && !name->Visible()) {
        const qelxl::Range named = name->RefersToRange();
        if (!named.IsNothing() && &named.Parent() == &ws && named.Address() == lines.Address()) return;
    }
    ws.Names().Add(b.name, "=" + qelxl::QuotedSheetName(ws.GetName()) + "!" + lines.Address(), false);
}

// Where a cut pasted onto another sheet, or beside the block, took its name;
// empty while the name still spans `place` across the lines. Only a name over
// cells, an open block's, moves along its lines; one over whole rows, as an
// FMEA's was first written, spans every place.
std::string Moved(qelxl::Worksheet& ws, const Block& b, const qelxl::Range& lines,
                  const qelxl::Range& place) {
    if (&lines.Parent() != &ws) return " (they were moved to the sheet " + lines.Parent().GetName() + ")";
    const long by = lines.Column() - place.Column();
    if (b.marker != Marker::OpenFormulas || (by <= 0 && -by < lines.ColumnsCount())) return {};
    const long count = std::abs(by);
    return " (they were moved " + std::to_string(count) + (count == 1 ? " column" : " columns") +
           (by > 0 ? " to the right" : " to the left") + ")";
}

std::string LineText(const Block& b, long line) {
    return b.rows ? "row " + std::to_string(line) : "column " + qelxl::ColumnLetters(line);
}

// `what ... where` says which lines were inserted or deleted, and where, as
// far as the name shows; `what` is the block's own lines unless told.
std::string Sentence(const Block& b, long n, long holds, const std::string& found,
                     const char* where = " inside them", const char* what = nullptr) {
    const std::string lines = b.rows ? "rows" : "columns";
    std::string text = "The " + std::string(b.lines) + " of this " + b.sheet;
    const std::string count = "its count of " + std::string(b.items) + " (the hidden name " + b.count + ")";
    if (holds > 0)
        text += " hold " + std::to_string(holds) + " " + (holds == 1 ? b.item : b.items) + ", but " + count +
                " is " + std::to_string(n);
    else
        text += " no longer agree with " + count + ", " + std::to_string(n);
    // The change may have been made in this program (a cut of the whole block
    // moves its name), so the way back names Edit > Undo first.
    return text + ": " + (what ? what : lines) + " were inserted or deleted" + where + " outside Tavrin" +
           found + ", so what reads " + std::to_string(n) + " " + (n == 1 ? b.item : b.items) +
           " there would miss some or take others. Undo that change: with Edit > Undo where it was made "
           "here, "
           "else in the program that made it; until the " +
           lines + " and the count agree, Tavrin leaves this worksheet as it is.";
}

// The first line of each block and its count, for the blocks of `ws`'s kind
// whose counts it has.
template <class Visit> void EachBlock(qelxl::Worksheet& ws, Visit visit) {
    using m_Interface::ReadNumberSetting;
    const long kind = ReadNumberSetting(ws, "qelWorksheetType").value_or(0);
    const long rows = ReadNumberSetting(ws, kRows).value_or(0);
    for (const Block& b : kBlocks) {
        if (b.kind != kind) continue;
        const long n = ReadNumberSetting(ws, b.count).value_or(0);
        // Without its counts the sheet is refused by the commands themselves.
        if (n < 1 || (b.perRow && rows < 1)) continue;
        if (!visit(b, b.first + b.perRow * rows, n)) return;
    }
}

} // namespace

std::string BlockDisagreement(qelxl::Worksheet& ws) {
    std::string said;
    EachBlock(ws, [&](const Block& b, long first, long n) {
        const qelxl::Name* name = ws.Names().Find(b.name);
        if (name) {
            // Every spreadsheet program moves the name with the lines inserted
            // or deleted inside the block; only Tavrin's commands write it.
            const qelxl::Range lines = name->RefersToRange();
            if (lines.IsNothing()) {
                // An open block's name goes with the column under it too.
                said = b.marker == Marker::OpenFormulas
                           ? Sentence(b, n, 0, " (the rows, or the column of their first RPN, were deleted)",
                                      "", "rows or columns")
                           : Sentence(b, n, 0, " (all of them were deleted)");
                return false;
            }
            const long from = b.rows ? lines.Row() : lines.Column();
            const long span = b.rows ? lines.RowsCount() : lines.ColumnsCount();
            if (const std::string moved = Moved(ws, b, lines, Lines(ws, b, first, n)); !moved.empty()) {
                // Moved sideways on its own sheet: by columns inserted or deleted, or by a cut.
                const bool sideways = &lines.Parent() == &ws;
                said = Sentence(b, n, 0, moved, " before them, or they were moved,",
                                sideways && b.rows ? "columns" : nullptr);
                return false;
            }
            if (from != first) {
                said = Sentence(b, n, 0,
                                " (they start at " + LineText(b, from) + " instead of " + LineText(b, first) +
                                    ")",
                                " before them, or they were moved,");
                return false;
            }
            if (span != n) {
                said = Sentence(b, n, span, "");
                return false;
            }
        }
        // Lines inserted right after a named block leave its name alone but
        // move the caption that follows it, which is locked; a worksheet
        // written before the blocks were named is judged by the markers alone,
        // and a block they show as its commands leave it is named now.
        bool sure = false;
        if (std::optional<long> holds = ByMarkers(ws, b, first, n, sure)) {
            said = Sentence(b, n, *holds, "");
            return false;
        }
        if (!name && sure) Name(ws, b, first, n);
        return true;
    });
    return said;
}

void NameBlocks(qelxl::Worksheet& ws) {
    EachBlock(ws, [&](const Block& b, long first, long n) {
        Name(ws, b, first, n);
        return true;
    });
}

bool BlocksAgree(qelxl::Worksheet& ws) {
    const std::string problem = BlockDisagreement(ws);
    if (problem.empty()) return true;
    qel::MsgBox(problem, qel::vbOKOnly | qel::vbExclamation, kBlockDisagreementTitle);
    return false;
}

} // namespace qelcommon
