// Finding cells: the text search over stored cells, references for Go To,
// and the edges of data regions.
#include "qelWorkbench/app/CellSearch.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/numfmt.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace qelWorkbench::app {

namespace {

// Letters in one case, keeping every byte where it was, so that a position in
// the folded text is the same position in the original: ASCII, and the
// two-byte UTF-8 letters of Latin-1 (À..Þ but ×).
void Fold(std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            text[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < text.size()) {
            auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) text[i + 1] = static_cast<char>(d + 32);
            ++i;
        }
    }
}

std::string Folded(std::string_view text) {
    std::string out(text);
    Fold(out);
    return out;
}

// What is sought, folded once; texts are folded into one reused buffer.
class Matcher {
public:
    explicit Matcher(const SearchOptions& o)
        : options_(o), what_(o.matchCase ? o.what : Folded(o.what)),
          // A number shown in General, or as its formula shows it, is digits,
          // a point, signs and an exponent's E: it cannot hold any other character.
          numbers_(what_.find_first_not_of("0123456789.-+Ee") == std::string::npos) {
        // A whole cell sought as a number is shown by numbers near it only:
        // General shows at least five significant digits of a number from
        // 0.01 on (fewer of smaller ones), a formula fifteen.
        if (numbers_ && o.wholeCell && !what_.empty()) {
            char* end = nullptr;
            const double w = std::strtod(what_.c_str(), &end);
            if (end == what_.c_str() + what_.size() && std::isfinite(w)) number_ = w;
        }
    }
    bool Matches(std::string_view text) {
        if (what_.empty()) return false;
        if (!options_.matchCase) {
            buffer_.assign(text);
            Fold(buffer_);
            text = buffer_;
        }
        return options_.wholeCell ? text == what_ : text.find(what_) != std::string_view::npos;
    }
    // False when a number (in General, or as its formula shows it) cannot
    // show as what is sought; true when it might.
    bool NumberMayMatch(double x) const {
        if (!numbers_) return false;
        if (!number_) return true;
        const double a = std::max(std::fabs(x), std::fabs(*number_));
        return a < 0.01 || std::fabs(x - *number_) <= 1e-4 * a;
    }

private:
    const SearchOptions& options_;
    std::string what_;
    bool numbers_;
    std::optional<double> number_;
    std::string buffer_;
};

bool Filled(qelxl::Worksheet& ws, long row, long col) {
    // A merged area is filled through and through when its top-left cell is.
    const qelxl::Area merged = ws.Objects().Formats.MergeArea(row, col);
    row = merged.row1;
    col = merged.col1;
    if (!qelxl::HeldValue(ws, row, col).IsEmpty()) return true;
    // A formula showing nothing still fills its cell.
    return ws.Cells(row, col).HasFormula() == qel::Variant(true);
}

std::string TextOf(qelxl::Worksheet& ws, const qelxl::StoredCell& cell, bool formulas);

// Whether the stored cell holds what is sought. Numbers are formatted only
// when their text could match: formatting them through the engine is most of
// a search's cost (about 0.6 microseconds a number).
bool CellMatches(qelxl::Worksheet& ws, const qelxl::StoredCell& cell, bool formulas, Matcher& m) {
    if (cell.kind == qelxl::StoredCell::Text) return m.Matches(cell.text);
    if (cell.kind == qelxl::StoredCell::Number) {
        // A number's formula is its General text without a width.
        if (formulas) return m.NumberMayMatch(cell.number) && m.Matches(qelxl::GeneralText(cell.number));
        const std::string& format = ws.Objects().Formats.At(cell.row, cell.col).NumberFormat;
        if (format == "General" && !m.NumberMayMatch(cell.number)) return false;
        return m.Matches(qelxl::FormatText(qel::Variant(cell.number), format, ws.Parent().Date1904()));
    }
    return m.Matches(TextOf(ws, cell, formulas));
}

std::string TextOf(qelxl::Worksheet& ws, const qelxl::StoredCell& cell, bool formulas) {
    switch (cell.kind) {
    case qelxl::StoredCell::Empty:
        return {};
    case qelxl::StoredCell::Text:
        return std::string(cell.text);
    case qelxl::StoredCell::Formula:
        if (formulas) return qelxl::FormulaAt(ws, cell.row, cell.col).text;
        break;
    default:
        break;
    }
    return SearchText(ws, cell.row, cell.col, formulas);
}

// The sheets in search order from `from`: itself, then (workbook scope) the
// visible sheets after it, then those before it.
std::vector<qelxl::Worksheet*> SheetOrder(qelxl::Worksheet& from, bool workbook) {
    std::vector<qelxl::Worksheet*> order{&from};
    if (!workbook) return order;
    qelxl::Worksheets& sheets = from.Parent().Worksheets();
    const long n = sheets.Count(), at = from.Index();
    for (long k = 1; k < n; ++k) {
        qelxl::Worksheet& ws = sheets.Item((at - 1 + k) % n + 1);
        if (ws.Visible() == qelxl::xlSheetVisible) order.push_back(&ws);
    }
    return order;
}

} // namespace

std::string SearchText(qelxl::Worksheet& ws, long row, long col, bool formulas) {
    const qelxl::Range cell = ws.Cells(row, col);
    if (formulas) return cell.Formula();
    // A formula's value as the sheet shows it, calculated if it is due.
    const qel::Variant value = cell.Value();
    if (value.IsEmpty()) return {};
    if (value.IsString()) return value.AsString();
    return qelxl::FormatText(value, ws.Objects().Formats.At(row, col).NumberFormat, ws.Parent().Date1904());
}

bool TextMatches(std::string_view text, const SearchOptions& options) {
    return Matcher(options).Matches(text);
}

std::string ReplaceInText(std::string_view text, std::string_view with, const SearchOptions& options) {
    if (!TextMatches(text, options)) return std::string(text);
    if (options.wholeCell) return std::string(with);
    const std::string hay = options.matchCase ? std::string(text) : Folded(text);
    const std::string what = options.matchCase ? options.what : Folded(options.what);
    std::string out;
    size_t from = 0;
    for (size_t at = hay.find(what); at != std::string::npos; at = hay.find(what, from)) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + what.size();
    }
    out.append(text.substr(from));
    return out;
}

std::optional<CellHit> FindNextCell(qelxl::Worksheet& from, long row, long col,
                                    const SearchOptions& options) {
    if (options.what.empty()) return std::nullopt;
    const std::vector<qelxl::Worksheet*> order = SheetOrder(from, options.workbook);
    // On the starting sheet the cells after the start come first; those up to
    // it are kept as the match found on wrapping round, the last resort.
    std::optional<CellHit> wrapped;
    Matcher m(options);
    for (size_t k = 0; k < order.size(); ++k) {
        qelxl::Worksheet& ws = *order[k];
        std::optional<CellHit> found;
        qelxl::ForEachStoredCell(ws, [&](const qelxl::StoredCell& cell) {
            if (found) return;
            const bool after = k > 0 || cell.row > row || (cell.row == row && cell.col > col);
            if (!after && wrapped) return;
            if (!CellMatches(ws, cell, options.formulas, m)) return;
            if (after)
                found = CellHit{&ws, cell.row, cell.col};
            else
                wrapped = CellHit{&ws, cell.row, cell.col};
        });
        if (found) return found;
    }
    return wrapped;
}

std::vector<CellHit> FindAllCells(qelxl::Worksheet& from, const SearchOptions& options,
                                  const std::function<bool()>& going) {
    std::vector<CellHit> hits;
    if (options.what.empty()) return hits;
    Matcher m(options);
    bool stopped = false;
    long read = 0;
    for (qelxl::Worksheet* ws : SheetOrder(from, options.workbook))
        qelxl::ForEachStoredCell(*ws, [&](const qelxl::StoredCell& cell) {
            // Asked at the first cell and every 256th after it: a clock read each time.
            if (stopped || (going && read++ % 256 == 0 && !going())) {
                stopped = true;
                return;
            }
            if (CellMatches(*ws, cell, options.formulas, m)) hits.push_back({ws, cell.row, cell.col});
        });
    return hits;
}

std::vector<qelxl::Area> HitAreas(const std::vector<CellHit>& hits, const qelxl::Worksheet& sheet) {
    std::vector<std::pair<long, long>> cells; // column, row
    for (const CellHit& h : hits)
        if (h.sheet == &sheet) cells.emplace_back(h.col, h.row);
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    std::vector<qelxl::Area> runs;
    for (const auto& [col, row] : cells)
        if (!runs.empty() && runs.back().col1 == col && runs.back().row2 + 1 == row)
            ++runs.back().row2;
        else
            runs.push_back({row, col, row, col});
    // Runs of the same rows side by side become one rectangle.
    auto byRows = [](const qelxl::Area& a, const qelxl::Area& b) {
        return std::tie(a.row1, a.row2, a.col1) < std::tie(b.row1, b.row2, b.col1);
    };
    std::sort(runs.begin(), runs.end(), byRows);
    std::vector<qelxl::Area> areas;
    for (const qelxl::Area& r : runs)
        if (!areas.empty() && areas.back().row1 == r.row1 && areas.back().row2 == r.row2 &&
            areas.back().col2 + 1 == r.col1)
            areas.back().col2 = r.col2;
        else
            areas.push_back(r);
    std::sort(areas.begin(), areas.end(), [](const qelxl::Area& a, const qelxl::Area& b) {
        return std::tie(a.row1, a.col1) < std::tie(b.row1, b.col1);
    });
    return areas;
}

std::optional<qelxl::Range> ResolveReference(qelxl::Worksheet& active, std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    qelxl::Worksheet* sheet = &active;
    std::string_view address = text;
    if (size_t bang = text.rfind('!'); bang != std::string_view::npos) {
        const std::string name = qelxl::UnquotedSheetName(text.substr(0, bang));
        sheet = active.Parent().Worksheets().Find(name);
        address = text.substr(bang + 1);
        if (!sheet || address.empty()) return std::nullopt;
    } else if (qelxl::Name* name = active.Names().Find(text);
               name || (name = active.Parent().Names().Find(text))) {
        // A name may refer to cells of another sheet than the active one.
        try {
            qelxl::Range target = name->RefersToRange();
            if (target.IsNothing() || target.Parent().Visible() == qelxl::xlSheetVeryHidden) return std::nullopt;
            return target;
        } catch (const qel::Error&) {
            return std::nullopt;
        }
    }
    if (sheet->Visible() == qelxl::xlSheetVeryHidden) return std::nullopt;
    try {
        return sheet->Range(address);
    } catch (const qel::Error&) {
        return std::nullopt;
    }
}

std::pair<long, long> DataEdge(qelxl::Worksheet& ws, long row, long col, int dRow, int dCol) {
    const long lastRow = qelxl::kMaxRows, lastCol = qelxl::kMaxColumns;
    auto inside = [&](long r, long c) { return r >= 1 && r <= lastRow && c >= 1 && c <= lastCol; };
    const qelxl::Area used = ws.UsedRange().AreaList().front();
    // Beyond the used range nothing is filled: the walk stops at its border
    // and jumps to the sheet's edge from there.
    auto beyond = [&](long r, long c) {
        return (dRow > 0 && r > used.row2) || (dRow < 0 && r < used.row1) || (dCol > 0 && c > used.col2) ||
               (dCol < 0 && c < used.col1);
    };
    auto edge = [&]() -> std::pair<long, long> {
        return {dRow > 0 ? lastRow : dRow < 0 ? 1 : row, dCol > 0 ? lastCol : dCol < 0 ? 1 : col};
    };
    // A merged area is left by its far side.
    const qelxl::Area merged = ws.Objects().Formats.MergeArea(row, col);
    row = dRow > 0 ? merged.row2 : dRow < 0 ? merged.row1 : row;
    col = dCol > 0 ? merged.col2 : dCol < 0 ? merged.col1 : col;
    long r = row + dRow, c = col + dCol;
    if (!inside(r, c)) return {row, col};
    // A merged area is landed on by its top-left cell, the one it shows.
    auto landing = [&](long r0, long c0) -> std::pair<long, long> {
        const qelxl::Area m = ws.Objects().Formats.MergeArea(r0, c0);
        return {m.row1, m.col1};
    };
    if (Filled(ws, row, col) && !beyond(r, c) && Filled(ws, r, c)) {
        // Along the filled run to its last cell.
        while (inside(r + dRow, c + dCol) && !beyond(r + dRow, c + dCol) && Filled(ws, r + dRow, c + dCol)) {
            r += dRow;
            c += dCol;
        }
        return landing(r, c);
    }
    // Over the blanks to the next filled cell.
    for (; inside(r, c) && !beyond(r, c); r += dRow, c += dCol)
        if (Filled(ws, r, c)) return landing(r, c);
    return edge();
}

std::pair<long, long> LastUsedCell(qelxl::Worksheet& ws) {
    const qelxl::Area used = ws.UsedRange().AreaList().front();
    return {used.row2, used.col2};
}

} // namespace qelWorkbench::app
