// Conditional formats carried with cells: copied by a paste or a fill, moved
// by a cut, put back by an undo. A condition reads from each cell of its area
// what its rule reads at its origin, relative references shifted; a piece of
// it copied elsewhere keeps reading so from its new cells when it keeps the
// same rule and the same origin, so a copy needs no formula moved until it
// settles: then pieces that continue an area of their format join it, and a
// piece left without its origin has its rule written for its first cell, as
// structural edits expect (they move a condition's origin with its area).
#include "qel/sheet/annotations.h"
#include "qel/sheet/cellformat.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace qelxl {

namespace {

bool SamePoints(const std::vector<FormatCondition::ScalePoint>& a, const std::vector<FormatCondition::ScalePoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Type == y.Type && x.Value == y.Value && x.Color == y.Color;
    });
}

// Two rules that show the same where their formulas read the same; the cell
// each was made for aside.
bool SameFormat(const FormatCondition& a, const FormatCondition& b) {
    return a.Type == b.Type && a.Operator == b.Operator && a.Formula1 == b.Formula1 && a.Formula2 == b.Formula2 &&
           a.FontColor == b.FontColor && a.FillColor == b.FillColor && a.Bold == b.Bold && a.Italic == b.Italic &&
           SamePoints(a.Scale, b.Scale) && a.Priority == b.Priority && a.StopIfTrue == b.StopIfTrue;
}

// Whether `b` continues `a` into one rectangle: below it (`down`) or to its right.
bool Continues(const Area& a, const Area& b, bool down) {
    return down ? a.col1 == b.col1 && a.col2 == b.col2 && b.row1 == a.row2 + 1
                : a.row1 == b.row1 && a.row2 == b.row2 && b.col1 == a.col2 + 1;
}

} // namespace

std::vector<std::pair<Area, const ForeignObject*>> FormatGrid::ConditionAreas() const {
    std::vector<std::pair<Area, const ForeignObject*>> out;
    out.reserve(conditions_.size());
    for (const Condition& c : conditions_)
        out.emplace_back(c.area, c.source.get());
    return out;
}

std::optional<Area> FormatGrid::ConditionExtent() const {
    std::optional<Area> out;
    for (const Condition& c : conditions_)
        out = out ? Area{std::min(out->row1, c.area.row1), std::min(out->col1, c.area.col1),
                         std::max(out->row2, c.area.row2), std::max(out->col2, c.area.col2)}
                  : c.area;
    return out;
}

std::vector<FormatGrid::Condition> FormatGrid::ConditionsOver(const Area& a) const {
    std::vector<Condition> out;
    for (const Condition& c : conditions_) {
        if (!Overlaps(c.area, a)) continue;
        Condition piece = c;
        piece.area = {std::max(c.area.row1, a.row1), std::max(c.area.col1, a.col1), std::min(c.area.row2, a.row2),
                      std::min(c.area.col2, a.col2)};
        piece.dRow = c.area.row1 + c.dRow - piece.area.row1;
        piece.dCol = c.area.col1 + c.dCol - piece.area.col1;
        out.push_back(std::move(piece));
    }
    return out;
}

bool FormatGrid::CarveConditions(const Area& a, std::vector<bool>& marked) {
    if (std::none_of(conditions_.begin(), conditions_.end(), [&](const Condition& c) { return Overlaps(c.area, a); }))
        return false;
    KeepPlacements();
    // In place of each condition met, what is left of it, in order: the
    // piece holding its first cell stays first.
    std::vector<Condition> kept;
    std::vector<bool> keptMarks;
    kept.reserve(conditions_.size() + 3);
    for (size_t i = 0; i < conditions_.size(); ++i) {
        Condition& c = conditions_[i];
        if (!Overlaps(c.area, a)) {
            kept.push_back(std::move(c));
            keptMarks.push_back(marked[i]);
            continue;
        }
        const long originRow = c.area.row1 + c.dRow, originCol = c.area.col1 + c.dCol;
        for (const Area& left : Subtract(c.area, a)) {
            Condition piece = c;
            piece.area = left;
            piece.dRow = originRow - left.row1;
            piece.dCol = originCol - left.col1;
            kept.push_back(std::move(piece));
            keptMarks.push_back(true);
        }
    }
    conditions_ = std::move(kept);
    marked = std::move(keptMarks);
    return true;
}

void FormatGrid::SettleConditions(std::vector<bool>& marked, const std::vector<const RuleMover*>& moves,
                                  const RuleMover& here) {
    std::vector<const RuleMover*> mover = moves;
    using Format = std::pair<const ForeignObject*, const FormatCondition*>;
    auto keyOf = [&](size_t i) { return Format{conditions_[i].source.get(), conditions_[i].added.get()}; };
    auto originOf = [&](size_t i) {
        const Condition& c = conditions_[i];
        return std::pair{c.area.row1 + c.dRow, c.area.col1 + c.dCol};
    };
    // Whether `j` read from `i`'s origin reads as `i` does.
    auto sameReading = [&](size_t i, size_t j) {
        const Condition &x = conditions_[i], &y = conditions_[j];
        if (!x.rule || !y.rule) return !x.rule && !y.rule;
        const auto [xr, xc] = originOf(i);
        const auto [yr, yc] = originOf(j);
        if (x.rule == y.rule && xr == yr && xc == yc) return true;
        if (!here) return false;
        // Both as the engine writes them: a file's text may be spelt otherwise.
        const std::shared_ptr<const FormatCondition> read = here(*y.rule, yr, yc, xr, xc);
        const std::shared_ptr<const FormatCondition> own = read ? here(*x.rule, xr, xc, xr, xc) : nullptr;
        return own && SameFormat(*read, *own);
    };
    // The formats the marked conditions belong to, each with all its areas.
    std::map<Format, std::vector<size_t>> formats;
    for (size_t i = 0; i < conditions_.size(); ++i)
        if (marked[i]) formats[keyOf(i)];
    for (size_t i = 0; i < conditions_.size(); ++i)
        if (auto it = formats.find(keyOf(i)); it != formats.end()) it->second.push_back(i);
    std::vector<bool> gone(conditions_.size(), false);
    for (auto& [key, members] : formats) {
        // Runs down the columns, then along the rows, until nothing joins:
        // sorted, a run's pieces follow one another. The joined area takes
        // the place of its earlier piece, and the rule of its first cell's.
        for (bool joined = true; joined;) {
            joined = false;
            for (bool down : {true, false}) {
                std::sort(members.begin(), members.end(), [&](size_t i, size_t j) {
                    const Area &a = conditions_[i].area, &b = conditions_[j].area;
                    return down ? std::tie(a.col1, a.col2, a.row1) < std::tie(b.col1, b.col2, b.row1)
                                : std::tie(a.row1, a.row2, a.col1) < std::tie(b.row1, b.row2, b.col1);
                });
                std::optional<size_t> run;
                for (size_t k : members) {
                    if (run && Continues(conditions_[*run].area, conditions_[k].area, down) && sameReading(*run, k)) {
                        const auto [originRow, originCol] = originOf(*run);
                        Condition together = conditions_[*run];
                        (down ? together.area.row2 : together.area.col2) =
                            down ? conditions_[k].area.row2 : conditions_[k].area.col2;
                        together.dRow = originRow - together.area.row1;
                        together.dCol = originCol - together.area.col1;
                        const size_t at = std::min(*run, k), off = std::max(*run, k);
                        mover[at] = mover[*run];
                        conditions_[at] = std::move(together);
                        marked[at] = true;
                        gone[off] = true;
                        run = at;
                        joined = true;
                        continue;
                    }
                    run = k;
                }
                std::erase_if(members, [&](size_t i) { return gone[i]; });
            }
        }
        // A rule left without the cell it was written for is written for its
        // area's first cell; one that cannot be read stays as it is.
        for (size_t i : members) {
            Condition& c = conditions_[i];
            const auto [originRow, originCol] = originOf(i);
            if (!marked[i] || !c.rule || Holds(c.area, originRow, originCol) || !*mover[i]) continue;
            if (auto moved = (*mover[i])(*c.rule, originRow, originCol, c.area.row1, c.area.col1)) {
                c.rule = std::move(moved);
                c.dRow = c.dCol = 0;
            }
        }
    }
    size_t n = 0;
    for (size_t i = 0; i < conditions_.size(); ++i)
        if (!gone[i]) conditions_[n++] = std::move(conditions_[i]);
    conditions_.resize(n);
}

void FormatGrid::CopyConditions(const FormatGrid& src, const Area& from, const std::vector<Area>& to,
                                const RuleMover& here, const RuleMover& there) {
    // Read first: the source may be this grid, and the blocks may cover it.
    const std::vector<Condition> pieces = src.ConditionsOver(from);
    std::vector<bool> marked(conditions_.size(), false);
    bool met = false;
    for (const Area& t : to)
        met = CarveConditions(t, marked) || met;
    if (!met && pieces.empty()) return;
    KeepPlacements();
    std::vector<const RuleMover*> moves(conditions_.size(), &here);
    conditions_.reserve(conditions_.size() + pieces.size() * to.size());
    for (const Area& t : to) {
        const long dr = t.row1 - from.row1, dc = t.col1 - from.col1;
        for (const Condition& p : pieces) {
            // The same rule from the same origin reads from each cell what
            // it read from the cell copied.
            Condition copy = p;
            copy.area = {p.area.row1 + dr, p.area.col1 + dc, p.area.row2 + dr, p.area.col2 + dc};
            copy.dRow = p.dRow - dr;
            copy.dCol = p.dCol - dc;
            conditions_.push_back(std::move(copy));
            marked.push_back(true);
            moves.push_back(&there);
        }
    }
    SettleConditions(marked, moves, here);
    ++revision_;
}

std::vector<bool> FormatGrid::PartConditions(const StructuralEdit& e, const RuleMover& move) {
    std::vector<std::vector<Area>> pieces;
    pieces.reserve(conditions_.size());
    bool any = false;
    for (const Condition& c : conditions_) {
        pieces.push_back(PartedBy(c.area, e));
        any = any || pieces.back().size() > 1;
    }
    if (!any) return {};
    KeepPlacements();
    std::vector<Condition> parted;
    std::vector<bool> marked;
    for (size_t i = 0; i < conditions_.size(); ++i) {
        Condition& c = conditions_[i];
        if (pieces[i].size() == 1) {
            parted.push_back(std::move(c));
            marked.push_back(false);
            continue;
        }
        const long originRow = c.area.row1 + c.dRow, originCol = c.area.col1 + c.dCol;
        for (const Area& a : pieces[i]) {
            Condition piece = c;
            piece.area = a;
            piece.dRow = originRow - a.row1;
            piece.dCol = originCol - a.col1;
            // A piece that need not move as the rule's cell does reads from
            // its own first cell; a rule that cannot be read stays as it is.
            if (c.rule && !Holds(a, originRow, originCol) && move)
                if (auto moved = move(*c.rule, originRow, originCol, a.row1, a.col1)) {
                    piece.rule = std::move(moved);
                    piece.dRow = piece.dCol = 0;
                }
            parted.push_back(std::move(piece));
            marked.push_back(true);
        }
    }
    conditions_ = std::move(parted);
    ++revision_;
    return marked;
}

void FormatGrid::ClearConditions(const Area& a, const RuleMover& move) {
    std::vector<bool> marked(conditions_.size(), false);
    if (!CarveConditions(a, marked)) return;
    SettleConditions(marked, std::vector<const RuleMover*>(conditions_.size(), &move), move);
    ++revision_;
}

} // namespace qelxl
