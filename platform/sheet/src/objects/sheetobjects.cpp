#include "qel/sheet/sheetobjects.h"

#include "qel/sheet/editrecord.h"

#include "qel/error.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sorting.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qelxl {

SheetObjects::SheetObjects(Worksheet& sheet, bool follow)
    : ChartObjects(sheet.Parent()), sheet_(&sheet), book_(&sheet.Parent()), following_(follow) {
    if (following_) book_->AddEditFollower(this);
    Validation.SetFormulaMover(FormulaMoverFor(*book_));
}

SheetObjects::~SheetObjects() {
    if (following_) book_->RemoveEditFollower(this);
}

std::string SheetObjects::Adjust(const std::string& formula, long row, long col, const FormulaEdit& e) {
    if (formula.empty() || formula[0] != '=') return formula; // a constant or a list of items
    try {
        return book_->AdjustFormula(formula, *sheet_, row, col, e);
    } catch (const qel::Error&) {
        return formula;
    }
}

// ------------------------------------------------------------ the record

void SheetObjects::KeepAnchors() {
    // Only a worksheet's own objects: a copy that follows edits holds nothing
    // an undo puts back.
    if (&sheet_->Objects() != this || (Anchors.empty() && Foreign.empty())) return;
    KeepPart(&Anchors, [this] {
        std::vector<AnchorArea> areas;
        for (const auto& a : Anchors)
            areas.push_back(*a);
        return [this, areas, anchors = Anchors, foreign = Foreign] {
            KeepAnchors();
            // The areas are shared with the kept objects that stand on them:
            // written in place.
            Anchors = anchors;
            for (size_t i = 0; i < areas.size(); ++i)
                *Anchors[i] = areas[i];
            Foreign = foreign;
        };
    });
}

namespace {

// The top-left cell of what a deletion leaves of `a`, before the edit moves
// it; nullopt when all of `a` goes.
std::optional<std::pair<long, long>> FirstKeptCell(const Area& a, const StructuralEdit& e) {
    const bool rows = e.kind == StructuralEdit::Rows;
    const long bandLast = e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows);
    const long lo = rows ? a.col1 : a.row1, hi = rows ? a.col2 : a.row2;
    long start = rows ? a.row1 : a.col1;
    const long end = rows ? a.row2 : a.col2, last = e.first - e.count - 1;
    if (e.count < 0 && lo >= e.bandFirst && hi <= bandLast && start >= e.first && start <= last) {
        if (end <= last) return std::nullopt;
        start = last + 1;
    }
    return rows ? std::pair{start, a.col1} : std::pair{a.row1, start};
}

// The references of the objects the engine keeps without modelling them
// (Shape::References), each rewritten by `f`.
template <class F> void RewriteReferences(Shapes& shapes, F f) {
    for (Shape* s : shapes.InZOrder()) {
        std::vector<std::string> refs = s->References;
        for (std::string& ref : refs)
            ref = f(ref);
        if (refs == s->References) continue;
        s->KeepForUndo();
        s->References = std::move(refs);
    }
}

// Where an edit meets an anchor's area: `lo`..`hi` across the edit's lines,
// `s`..`t` along them.
struct Reach {
    bool rows;
    long bandFirst, bandLast, lo, hi, s, t, last; // last: the last deleted line, or first - 1
    Reach(const Area& a, const StructuralEdit& e)
        : rows(e.kind == StructuralEdit::Rows),
          bandFirst(e.bandFirst),
          bandLast(e.bandLast > 0 ? e.bandLast : (rows ? kMaxColumns : kMaxRows)),
          lo(rows ? a.col1 : a.row1),
          hi(rows ? a.col2 : a.row2),
          s(rows ? a.row1 : a.col1),
          t(rows ? a.row2 : a.col2),
          last(e.first - std::min(e.count, 0L) - 1) {}
    bool Misses(const StructuralEdit& e) const { return hi < bandFirst || lo > bandLast || e.first > t; }
    bool Across() const { return lo < bandFirst || hi > bandLast; }
    // Lines inserted inside, or deleted from part of it.
    bool Inside(const StructuralEdit& e) const {
        return e.count > 0 ? e.first > s : last >= s && !(e.first <= s && last >= t);
    }
};

// A table's columns as an edit of columns leaves them.
void FollowColumns(AnchorArea& anchor, const Reach& r, const StructuralEdit& e) {
    auto& cols = anchor.columns;
    if (e.count > 0 && e.first > r.s)
        cols.insert(cols.begin() + std::min<long>(e.first - r.s, static_cast<long>(cols.size())),
                    static_cast<size_t>(e.count), -1L);
    if (e.count > 0) return;
    const long from = std::max(e.first, r.s) - r.s, to = std::min(r.last, r.t) - r.s;
    if (from <= to && to < static_cast<long>(cols.size())) cols.erase(cols.begin() + from, cols.begin() + to + 1);
}

void FollowAnchor(AnchorArea& anchor, const StructuralEdit& e) {
    if (anchor.cut) return;
    Area& a = anchor.area;
    const Reach r(a, e);
    if (r.Misses(e)) return; // the edit's band misses it, or the edit is after it
    if (anchor.grows) {
        const Area before = a;
        if (!r.rows && !r.Across() && !anchor.columns.empty()) FollowColumns(anchor, r, e);
        if (!AdjustArea(a, e)) anchor.cut = true;
        anchor.moved = anchor.moved || anchor.cut || !(a == before);
        return;
    }
    if (r.Across() || r.Inside(e) || (e.count < 0 && r.last >= r.s)) {
        anchor.cut = true;
        return;
    }
    const long limit = r.rows ? kMaxRows : kMaxColumns;
    (r.rows ? a.row1 : a.col1) += e.count;
    (r.rows ? a.row2 : a.col2) += e.count;
    anchor.moved = true;
    if ((r.rows ? a.row2 : a.col2) > limit) anchor.cut = true;
}

// A column inserted inside a table takes a header of its own: "Column" and
// its place in the table (from 1), or the next number no header has.
void NameNewColumns(Worksheet& ws, const AnchorArea& anchor) {
    if (anchor.cut || !anchor.table || anchor.headerRows < 1) return;
    const Area& a = anchor.area;
    auto header = [&](long i) { return ws.Cells(a.row1, a.col1 + i).Value(); };
    std::set<std::string> taken;
    for (long i = 0; i < static_cast<long>(anchor.columns.size()); ++i)
        if (Variant v = header(i); v.IsString()) taken.insert(v.AsString());
    for (long i = 0; i < static_cast<long>(anchor.columns.size()); ++i) {
        if (anchor.columns[static_cast<size_t>(i)] >= 0 || !header(i).IsEmpty()) continue;
        long n = i + 1;
        while (taken.count("Column" + std::to_string(n)))
            ++n;
        taken.insert("Column" + std::to_string(n));
        ws.Cells(a.row1, a.col1 + i).SetValue(Variant(std::string("Column") + std::to_string(n)));
    }
}

} // namespace

std::string AnchorRefusal(const AnchorArea& anchor, const StructuralEdit& e) {
    if (anchor.cut) return {};
    const Reach r(anchor.area, e);
    if (r.Misses(e)) return {};
    if (anchor.table) {
        if (r.Across()) return "Cannot shift part of a table's cells: select whole rows or columns, or all of the table.";
        if (r.rows && e.count < 0 && anchor.headerRows > 0 && e.first <= r.s && r.last >= r.s && r.last < r.t)
            return "Cannot delete a table's header row and keep its data: delete all of the table's rows, or "
                   "only rows of its data.";
        if (r.rows && e.count < 0 && anchor.headerRows > 0 && e.first == r.s + 1 && r.last >= r.t)
            return "Cannot delete every row of a table's data: keep one, or delete its header row too.";
        return {};
    }
    if (anchor.grows || anchor.uncut.empty()) return {};
    const bool all = e.count < 0 && e.first <= r.s && r.last >= r.t && !r.Across() && !anchor.keep;
    return !all && (r.Across() || r.Inside(e) || (e.count < 0 && r.last >= r.s)) ? anchor.uncut : std::string();
}

std::optional<TableCut> TableCutBy(const std::shared_ptr<const AnchorArea>& anchor, const StructuralEdit& e) {
    if (!anchor->table || anchor->cut || e.count >= 0) return std::nullopt;
    const Reach r(anchor->area, e);
    if (r.Misses(e) || r.Across()) return std::nullopt; // beside it, or refused
    TableCut cut{anchor->name, {}, false, anchor};
    long from = 0, to = static_cast<long>(anchor->columns.size()) - 1;
    if (r.rows) {
        cut.whole = e.first <= r.s && r.last >= r.t; // its data rows alone leave every column
        if (!cut.whole) return std::nullopt;
    } else {
        from = std::max(e.first, r.s) - r.s;
        to = std::min(r.last, r.t) - r.s;
        if (from > to) return std::nullopt;
        cut.whole = e.first <= r.s && r.last >= r.t;
    }
    for (long k = from; k <= to && k < static_cast<long>(anchor->columns.size()); ++k)
        if (const long was = anchor->columns[static_cast<size_t>(k)];
            was >= 0 && was < static_cast<long>(anchor->columnNames.size()))
            cut.columns.push_back(anchor->columnNames[static_cast<size_t>(was)]);
    return cut;
}

void SheetObjects::OnStructuralEdit(const StructuralEdit& e) {
    Follow(FormulaEdit::Of(e));
}

void SheetObjects::OnSheetDeleted(const Worksheet& ws) {
    Follow(FormulaEdit::Deleted(ws));
}

void SheetObjects::Follow(const FormulaEdit& e) {
    if (e.kind == FormulaEdit::SheetDeleted && e.sheet == sheet_) {
        // Its own sheet goes, and the objects with it.
        if (following_) book_->RemoveEditFollower(this);
        following_ = false;
        return;
    }
    const StructuralEdit* lines = e.kind == FormulaEdit::Lines ? &e.lines : nullptr;
    const bool here = lines && lines->sheet == sheet_;
    // Kept objects' formulas may name the edited sheet from any sheet. The
    // other parts keep themselves as they are written.
    KeepAnchors();
    // Cells shifted across part of an area of validation or conditional
    // formats keep their own rules: the areas are parted where the edit moves
    // their cells apart, before the formulas follow from each piece's cells.
    const FormatGrid::RuleMover ruleMover = here ? RuleMoverFor(*book_) : nullptr;
    const Validations::Parted partedRules = here ? Validation.Part(*lines) : Validations::Parted{};
    std::vector<bool> partedConditions = here ? Formats.PartConditions(*lines, ruleMover) : std::vector<bool>{};
    FollowFormulas(e, here);
    if (!here) return;
    for (const auto& anchor : Anchors)
        FollowAnchor(*anchor, *lines);
    if (lines->kind == StructuralEdit::Columns && lines->count > 0)
        for (const auto& anchor : Anchors)
            NameNewColumns(*sheet_, *anchor);
    Formats.OnStructuralEdit(*lines, std::move(partedConditions), ruleMover);
    Comments.OnStructuralEdit(*lines);
    Validation.OnStructuralEdit(*lines, partedRules);
    std::vector<Hyperlink> kept;
    for (Hyperlink& h : Hyperlinks.Links())
        if (AdjustArea(h.Anchor, *lines)) kept.push_back(std::move(h));
    Hyperlinks.Links().swap(kept);
}

void SheetObjects::FollowFormulas(const FormulaEdit& e, bool here) {
    // Every formula text the objects hold, while their anchors still say
    // where they were written. Elsewhere, and for a sheet renamed or
    // deleted, only a text naming a sheet can concern the edit.
    auto concerns = [&](const std::string& f) {
        return !f.empty() && f[0] == '=' && (here || f.find('!') != std::string::npos);
    };
    // Lines deleted on this sheet may take the cell a text is written at.
    const StructuralEdit* deleting = here && e.lines.count < 0 ? &e.lines : nullptr;
    Validation.Touch();
    Hyperlinks.Touch();
    for (auto& r : Validation.RuleList()) {
        long row = r.areas.front().row1, col = r.areas.front().col1;
        if (deleting)
            // A deletion that takes the rule's first cell and leaves others:
            // the formulas are read from the cell that becomes first.
            for (const Area& a : r.areas)
                if (auto kept = FirstKeptCell(a, *deleting)) {
                    std::tie(row, col) = *kept;
                    Validation.Reanchor(r, row, col);
                    break;
                }
        for (std::string* f : {&r.v.Formula1, &r.v.Formula2})
            if (concerns(*f)) *f = Adjust(*f, row, col, e);
    }
    // Conditional formats' formulas read as a cell formula at the rule's
    // origin would after the edit; their areas move with the sheet's.
    Formats.ChangeConditionRules([&](const FormatGrid::PlacedCondition& p) {
        std::shared_ptr<FormatCondition> out;
        if (!concerns(p.rule->Formula1) && !concerns(p.rule->Formula2)) return out;
        long row = p.originRow, col = p.originCol;
        if (deleting)
            // The cells that become the area's first keep the origin's offset
            // from them, as the area's first cell does.
            if (auto kept = FirstKeptCell(p.area, *deleting)) {
                row += kept->first - p.area.row1;
                col += kept->second - p.area.col1;
            }
        out = std::make_shared<FormatCondition>(*p.rule);
        for (std::string* f : {&out->Formula1, &out->Formula2}) {
            if (!concerns(*f)) continue;
            if (row != p.originRow || col != p.originCol) {
                try {
                    *f = MoveFormula(*book_, *f, p.originRow, p.originCol, row, col);
                } catch (const qel::Error&) {
                    continue; // a text the engine cannot read stays as written
                }
            }
            *f = Adjust(*f, row, col, e);
        }
        // The same texts: the rule stays itself (a file's writer knows it by it).
        if (out->Formula1 == p.rule->Formula1 && out->Formula2 == p.rule->Formula2) out.reset();
        return out;
    });
    for (Hyperlink& h : Hyperlinks.Links()) {
        if (h.SubAddress.find('!') == std::string::npos) continue;
        long row = 1, col = 1;
        if (here) SteadyCell(e.lines, row, col);
        if (std::string out = Adjust("=" + h.SubAddress, row, col, e); out.size() > 1) h.SubAddress = out.substr(1);
    }
    ChartObjects.Follow(e);
    RewriteReferences(Shapes, [&](const std::string& ref) { return FollowedRef(*book_, ref, e); });
    for (const auto& anchor : Anchors) {
        if (anchor->cut) continue;
        long row = anchor->area.row1, col = anchor->area.col1;
        if (deleting)
            if (auto kept = FirstKeptCell(anchor->area, *deleting)) std::tie(row, col) = *kept;
        for (std::string& f : anchor->formulas) {
            if (!here && f.find('!') == std::string::npos) continue;
            std::string out = f;
            try {
                if (row != anchor->area.row1 || col != anchor->area.col1)
                    out = MoveFormula(*book_, f, anchor->area.row1, anchor->area.col1, row, col);
            } catch (const qel::Error&) {
                continue; // a text the engine cannot read stays as written
            }
            out = Adjust(out, row, col, e);
            anchor->moved = anchor->moved || out != f;
            f = std::move(out);
        }
    }
}

namespace {

// Adds `a` to the rule's areas, joined to the last one where the two make one
// rectangle below or to the right of it (the rule's first cell stays).
void AppendArea(Validations::Rule& rule, const Area& a) {
    Area& last = rule.areas.back();
    if (last.col1 == a.col1 && last.col2 == a.col2 && a.row1 == last.row2 + 1)
        last.row2 = a.row2;
    else if (last.row1 == a.row1 && last.row2 == a.row2 && a.col1 == last.col2 + 1)
        last.col2 = a.col2;
    else
        rule.areas.push_back(a);
}

} // namespace

void SheetObjects::CopyCells(const SheetObjects& src, const Area& from, long row, long col,
                             const FormulaMover& move) {
    CopyCells(src, from, {Area{row, col, row + from.Rows() - 1, col + from.Columns() - 1}}, move);
}

void SheetObjects::CopyCells(const SheetObjects& src, const Area& from, const std::vector<Area>& to,
                             const FormulaMover& move) {
    // Gather from the source first: it may be this sheet. Each rule's cells in
    // `from` and the cell its formulas are written at.
    struct Pieces {
        qelxl::Validation v;
        long originRow, originCol;
        std::vector<Area> areas;
    };
    std::vector<Pieces> pieces;
    for (const auto& r : src.Validation.RuleList()) {
        // The rule's settings are copied only for a rule that has cells in `from`.
        std::vector<Area> areas;
        for (const Area& a : r.areas)
            if (Overlaps(a, from))
                areas.push_back({std::max(a.row1, from.row1), std::max(a.col1, from.col1),
                                 std::min(a.row2, from.row2), std::min(a.col2, from.col2)});
        if (!areas.empty())
            pieces.push_back({r.v, r.areas.front().row1, r.areas.front().col1, std::move(areas)});
    }
    std::vector<Hyperlink> links;
    for (const Hyperlink& h : src.Hyperlinks.List())
        if (h.Anchor.row1 >= from.row1 && h.Anchor.row2 <= from.row2 && h.Anchor.col1 >= from.col1 &&
            h.Anchor.col2 <= from.col2)
            links.push_back(h);

    // Copies that land on the source (a block repeated over a selection that
    // holds it) would hand later copies what earlier ones wrote: they read
    // the source's formats and notes as they were before the first.
    const bool overwritesSource =
        &src == this && to.size() > 1 &&
        std::any_of(to.begin(), to.end(), [&](const Area& t) { return Overlaps(t, from); });
    FormatGrid keptFormats;
    qelxl::Comments keptNotes;
    if (overwritesSource) {
        // Copies apart from the sheet: their writes are no edit's.
        const Recorded apart(nullptr);
        keptFormats.SetDefault(src.Formats.Default());
        keptFormats.CopyArea(src.Formats, from, from.row1, from.col1);
        keptNotes.CopyArea(src.Comments, from, 0, 0);
    }
    const FormatGrid& formats = overwritesSource ? keptFormats : src.Formats;
    const qelxl::Comments& notes = overwritesSource ? keptNotes : src.Comments;
    for (const Area& t : to) {
        Formats.CopyArea(formats, from, t.row1, t.col1);
        Comments.CopyArea(notes, from, t.row1 - from.row1, t.col1 - from.col1);
    }
    Formats.CopyConditions(src.Formats, from, to, RuleMoverFor(*book_), RuleMoverFor(*src.book_));
    for (const Area& t : to) {
        Validation.Delete(t);
        Hyperlinks.Delete(t);
    }
    if (!pieces.empty()) Validation.Touch();
    if (!links.empty()) Hyperlinks.Touch();
    auto& rules = Validation.RuleList();
    for (const Pieces& p : pieces) {
        // A paste that reads as the rule it copies (on this sheet) joins that
        // rule, so that a line copied again and again keeps one rule; one
        // that reads as the rule of the paste before it (the same settings and
        // formula texts, as lists and absolute references do) joins that one;
        // otherwise it is a rule of its own, its formulas moved to its own
        // first cell so that relative references keep their offsets from each
        // cell. Indices, not pointers: new rules move the list.
        std::optional<size_t> source, last;
        if (&src == this)
            for (size_t k = 0; k < rules.size(); ++k)
                if (rules[k].areas.front().row1 == p.originRow &&
                    rules[k].areas.front().col1 == p.originCol && SameRule(rules[k].v, p.v)) {
                    source = k;
                    break;
                }
        for (const Area& t : to) {
            const long dr = t.row1 - from.row1, dc = t.col1 - from.col1;
            Validations::Rule copy;
            copy.v = p.v;
            const Area& first = p.areas.front();
            for (std::string* f : {&copy.v.Formula1, &copy.v.Formula2})
                if (!f->empty() && (*f)[0] == '=' && move)
                    *f = move(*f, p.originRow, p.originCol, first.row1 + dr, first.col1 + dc);
            std::optional<size_t> join;
            if (source &&
                Validations::ReadsAs(copy.v, first.row1 + dr, first.col1 + dc, p.v, p.originRow, p.originCol, move))
                join = source;
            else if (last && SameRule(rules[*last].v, copy.v))
                join = last;
            if (join) {
                for (const Area& a : p.areas)
                    AppendArea(rules[*join], {a.row1 + dr, a.col1 + dc, a.row2 + dr, a.col2 + dc});
                last = join;
                continue;
            }
            for (const Area& a : p.areas)
                copy.areas.push_back({a.row1 + dr, a.col1 + dc, a.row2 + dr, a.col2 + dc});
            rules.push_back(std::move(copy));
            last = rules.size() - 1;
        }
    }
    for (const Area& t : to)
        for (const Hyperlink& h : links) {
            Hyperlink c = h;
            const long dr = t.row1 - from.row1, dc = t.col1 - from.col1;
            c.Anchor = {h.Anchor.row1 + dr, h.Anchor.col1 + dc, h.Anchor.row2 + dr, h.Anchor.col2 + dc};
            Hyperlinks.Links().push_back(std::move(c));
        }
}

void SheetObjects::CopyFrom(const SheetObjects& src, const FormulaMover& move) {
    KeepAnchors();
    Area all{1, 1, kMaxRows, kMaxColumns};
    CopyCells(src, all, 1, 1, move);
    Formats = src.Formats;
    Shapes.CopyFrom(src.Shapes);
    // Kept charts reading the sheet read the copy, as its charts do.
    RewriteReferences(Shapes, [&](const std::string& ref) {
        return RenameSheetInRef(ref, src.Sheet().GetName(), Sheet().GetName());
    });
    ChartObjects.CopyFrom(src.ChartObjects, src.Sheet().GetName(), Sheet().GetName());
    // What a file brought for the sheet goes with it.
    Foreign = src.Foreign;
}

namespace {
// A point on the edit's axis after lines at `at` moved by `delta` points; an
// end point exactly at an insertion stays (the object ends above it).
double Moved(double p, double at, double delta, bool isEnd) {
    if (delta > 0) return p > at || (p == at && !isEnd) ? p + delta : p;
    double end = at - delta;
    return p >= end ? p + delta : p > at ? at : p;
}
template <class T> void Span(T& start, T& size, double at, double delta) {
    double s = static_cast<double>(start), e = s + static_cast<double>(size);
    double ns = Moved(s, at, delta, false), ne = std::max(ns, Moved(e, at, delta, true));
    start = static_cast<T>(ns);
    size = static_cast<T>(ne - ns);
}
// An object of `placement` (a shape's, a chart's): one anchored to the page
// stays where it is; one that moves only keeps its size.
template <class T> void FollowPlaced(long placement, T& start, T& size, double at, double delta) {
    if (placement == xlFreeFloating) return;
    T kept = 0;
    Span(start, placement == xlMove ? kept : size, at, delta);
}

// An object's span on the axis and its edges in points, before lines change.
struct HeldSpan {
    LineSpan span;
    std::pair<double, double> edges;
};

template <class Object> HeldSpan Hold(Worksheet& ws, bool rows, const Object& o) {
    const KeptSpans& kept = o.Anchored;
    const double start = rows ? o.Top : o.Left, size = rows ? o.Height : o.Width;
    const LineSpan span = AnchoredSpan(ws, rows, rows ? kept.rows : kept.columns, start, size);
    return {span, SpanEdges(ws, rows, span)};
}

// The object's place from its span on the lines as they are now; a place the
// change left alone is not written again. Returns whether its size changed.
template <class Object> bool Replace(Worksheet& ws, bool rows, Object& o, const HeldSpan& held) {
    if (o.Placement == xlFreeFloating) return false;
    auto& start = rows ? o.Top : o.Left;
    auto& size = rows ? o.Height : o.Width;
    using T = std::decay_t<decltype(start.get())>;
    const std::pair<double, double> now = SpanEdges(ws, rows, held.span);
    if (now.first != held.edges.first) start = static_cast<T>(now.first);
    bool resized = false;
    if (o.Placement == xlMoveAndSize && now.second - now.first != held.edges.second - held.edges.first) {
        size = static_cast<T>(now.second - now.first);
        resized = true;
    }
    KeptSpans kept = o.Anchored;
    (rows ? kept.rows : kept.columns) = KeptSpanOf(ws, rows, held.span, start, size);
    o.Anchored = kept;
    return resized;
}

// A chart the lines under it resized, at layout `was` before, scales from its
// layout before the lines first resized it, not step by step, so that it comes
// back exactly at that size; unless it was changed since.
void Rescale(ChartObject& c, const ChartLayout& was) {
    const std::optional<ChartScaling> scaling = c.Scaling;
    const ChartLayout from = scaling && scaling->to == was ? scaling->from : was;
    c.Chart().ScaleFrom(from, c.Width, c.Height);
    const ChartLayout to = std::as_const(c).Chart().Layout();
    if (to.width == from.width && to.height == from.height)
        c.Scaling = std::nullopt;
    else
        c.Scaling = ChartScaling{from, to};
}

// An object that keeps its span across the axis follows the lines inserted or
// deleted by its span; returns whether it kept one, and in `resized` whether
// its size changed.
template <class Object>
bool FollowKept(Worksheet& ws, bool rows, Object& o, long first, long count, bool& resized) {
    const KeptSpans& anchored = o.Anchored;
    const double start = rows ? o.Top : o.Left, size = rows ? o.Height : o.Width;
    const std::optional<LineSpan> kept = KeptSpanAt(rows ? anchored.rows : anchored.columns, start, size);
    if (!kept) return false;
    resized = Replace(ws, rows, o, HeldSpan{LinesMoved(*kept, rows, first, count), {start, start + size}});
    return true;
}
} // namespace

void SheetObjects::FollowResizedLines(bool rows, const std::function<void()>& change) {
    Worksheet& ws = *sheet_;
    const std::vector<Shape*> shapes = Shapes.InZOrder();
    std::vector<HeldSpan> held;
    for (const Shape* s : shapes)
        held.push_back(Hold(ws, rows, *s));
    for (long i = 1; i <= ChartObjects.Count(); ++i)
        held.push_back(Hold(ws, rows, ChartObjects.Item(i)));
    change();
    size_t k = 0;
    for (Shape* s : shapes)
        Replace(ws, rows, *s, held[k++]);
    for (long i = 1; i <= ChartObjects.Count(); ++i) {
        ChartObject& c = ChartObjects.Item(i);
        const ChartLayout was = std::as_const(c).Chart().Layout();
        if (Replace(ws, rows, c, held[k++])) Rescale(c, was);
    }
}

void SheetObjects::FollowLines(bool rows, double at, double delta, long first, long count) {
    Worksheet& ws = *sheet_;
    bool resized = false;
    for (Shape* s : Shapes.InZOrder()) {
        if (FollowKept(ws, rows, *s, first, count, resized) || delta == 0) continue;
        float start = rows ? s->Top : s->Left, size = rows ? s->Height : s->Width;
        FollowPlaced(s->Placement, start, size, at, delta);
        (rows ? s->Top : s->Left) = start;
        (rows ? s->Height : s->Width) = size;
    }
    for (long i = 1; i <= ChartObjects.Count(); ++i) {
        ChartObject& c = ChartObjects.Item(i);
        if (const ChartLayout was = std::as_const(c).Chart().Layout(); FollowKept(ws, rows, c, first, count, resized)) {
            if (resized) Rescale(c, was);
            continue;
        }
        if (delta == 0) continue;
        double start = rows ? c.Top : c.Left, size = rows ? c.Height : c.Width;
        FollowPlaced(c.Placement, start, size, at, delta);
        (rows ? c.Top : c.Left) = start;
        if (size != (rows ? c.Height : c.Width)) {
            (rows ? c.Height : c.Width) = size;
            c.Chart().Scale(c.Width, c.Height);
        }
    }
}

void SheetObjects::Sort(const Range& range, const std::vector<SortKey>& keys, long header, long orientation,
                        bool matchCase) {
    // The line copies carry formats, notes and validation; the staging block
    // lies past all of them and keeps none.
    bool byRows = orientation != xlLeftToRight;
    long busy = std::max(Formats.LastLine(byRows), Comments.LastLine(byRows));
    for (const auto& r : Validation.RuleList())
        for (const Area& a : r.areas)
            busy = std::max(busy, byRows ? a.row2 : a.col2);
    for (const Hyperlink& h : Hyperlinks.List())
        busy = std::max(busy, byRows ? h.Anchor.row2 : h.Anchor.col2);
    SortRange(
        range, keys, header, orientation, matchCase,
        [&](const Area&, const std::vector<long>&, const Area& staging) {
            Formats.ClearFormats(staging);
            Formats.UnMerge(staging);
            Comments.Clear(staging);
            Validation.Delete(staging);
            Hyperlinks.Delete(staging);
        },
        busy);
}

} // namespace qelxl
