// The areas a formula reads, as the graph enters them: its own references
// and, through the names it uses, the references of their definitions read
// from the formula's cell.
#pragma once

#include "formula/records.h"
#include "names/names.h"

#include <algorithm>
#include <vector>

namespace qelxl::detail {

// Calls fn(sheet id, area) for every area `rec` reads, a span's on each of
// its sheets (`order`: the sheets' ids in tab order). Returns whether it read
// a span, whose sheets change with the tab order.
template <class F>
bool ForEachDep(const NameTable& names, const std::vector<int>& order, const FormulaRec& rec, F&& fn) {
    int own = rec.store->id;
    const Code& code = *rec.code;
    const Place at = Where(rec);
    bool spans = false;
    auto take = [&](const RefSpec& r, const AbsRef& a, int sheet) {
        const Area area{a.r1, a.c1, a.r2, a.c2};
        if (!r.sheet2) {
            fn(sheet, area);
            return;
        }
        spans = true;
        ForEachSheetOfSpan(order, r.sheet, r.sheet2, [&](int s) { fn(s, area); });
    };
    for (const RefSpec& r : code.refs) {
        if (r.noDep || r.kind == RefSpec::Bad) continue;
        AbsRef a = Resolve(r, at.orow, at.ocol);
        if (a.kind == RefSpec::Bad) continue;
        take(r, a, r.sheet ? r.sheet : own);
    }
    if (!code.usesNames) return spans;
    // Names: the references of their definitions, followed as deep as the
    // evaluator follows them. Each name is visited once.
    struct Pending {
        const Code* code;
        int sheet;
        int depth; // depth at which the names inside `code` are looked up
    };
    std::vector<Pending> todo;
    std::vector<int> seen;
    // The part of a table a structured reference (or a table's name alone:
    // its data) reads, as the evaluator finds it.
    auto table = [&](int id, const Code& c, const TableSpec* t) {
        if (const TablePart part = PartRead(names, id, c, t, at.orow); !part.error) fn(part.sheet, part.area);
    };
    auto follow = [&](const Code& c, int sheet, int depth) {
        if (depth > kMaxNameDepth) return;
        for (const Instr& in : c.ins)
            if (in.op == OpTable) {
                const TableSpec& t = c.tableRefs[in.a];
                table(names.TableOf(c, t, sheet, at.orow, at.ocol), c, &t);
            } else if (in.op == OpName) {
                int id = names.Lookup(c.strs[in.a], sheet, c.nameSheets[in.n]);
                if (id >= 0 && names[id].table) {
                    table(id, c, nullptr);
                    continue;
                }
                if (id >= 0 && names[id].code && std::find(seen.begin(), seen.end(), id) == seen.end()) {
                    seen.push_back(id);
                    todo.push_back(
                        {names[id].code.get(), names[id].scope ? names[id].scope : sheet, depth + 1});
                }
            }
    };
    follow(code, own, 0);
    for (size_t k = 0; k < todo.size(); ++k) {
        Pending p = todo[k];
        for (const RefSpec& r : p.code->refs) {
            if (r.noDep || r.kind == RefSpec::Bad) continue;
            AbsRef a = ResolveInName(r, at.orow, at.ocol);
            if (a.kind == RefSpec::Bad) continue;
            take(r, a, r.sheet ? r.sheet : p.sheet);
        }
        follow(*p.code, p.sheet, p.depth);
    }
    return spans;
}

} // namespace qelxl::detail
