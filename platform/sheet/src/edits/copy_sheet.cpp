// Copying a worksheet's cell contents into a new sheet of the same or of
// another workbook. Only what the source sheet holds is visited: its stored
// blocks, the formulas in them and its own names, so the cost follows the
// sheet, not the workbook.
#include "edits/edits.h"

namespace qelxl::detail {

namespace {

// `code` with references to sheet `from` pointed at `to`. Across workbooks
// references to other sheets have nothing to point at and become #REF!, and
// names qualified by such a sheet find nothing (#NAME?).
CodePtr Repoint(const CodePtr& code, int from, int to, bool sameBook) {
    auto moves = [&](int sheet) { return sheet == from || (!sameBook && sheet != 0); };
    bool any = false;
    for (const RefSpec& r : code->refs)
        any = any || moves(r.sheet);
    for (int s : code->nameSheets)
        any = any || moves(s);
    if (!any) return code;
    Code c = *code;
    for (RefSpec& r : c.refs) {
        if (r.sheet2 && sameBook) continue; // a span keeps its ends
        if (r.sheet2) {
            r.kind = RefSpec::Bad;
            r.sheet = r.sheet2 = 0;
        } else if (r.sheet == from) {
            r.sheet = to;
        } else if (moves(r.sheet)) {
            r.kind = RefSpec::Bad;
            r.sheet = 0;
        }
    }
    for (int& s : c.nameSheets) {
        if (s == from)
            s = to;
        else if (moves(s))
            s = -1;
    }
    return Intern(std::move(c));
}

} // namespace

void Edits::CopySheet(const Edits& source, SheetStore& ss, SheetStore& ds) {
    const RecalcState& se = source.core_;
    RecalcState& de = core_;
    const bool sameBook = &source == this;
    const int sid = ss.id, did = ds.id;
    // Cells, line maps and attributes as they lie, so that the records keep
    // their physical places.
    ds.CopyFrom(ss);

    // The sheet's own names first, so that the copied formulas find them. A new
    // sheet's names can concern no formula elsewhere, so nothing else is told.
    const size_t nameCount = se.names.size();
    for (size_t id = 0; id < nameCount; ++id) {
        const NameRec& nr = se.names[id];
        if (!nr.alive || nr.scope != sid) continue;
        std::string name = nr.name; // the table may grow below
        int nid = nr.code ? writes_.PutName(name, did, Repoint(nr.code, sid, did, sameBook))
                          : writes_.DefineName(name, did, "=#REF!");
        model_->NameCopied(se.names[id], nid);
    }

    // Formulas: the source's records, found through its own cells.
    std::vector<int> created;
    ss.ForEach([&](long, long, const Cell& cell) {
        if (cell.type != VT::Formula) return;
        FormulaRec copy = se.f[cell.aux];
        copy.code = Repoint(copy.code, sid, did, sameBook);
        copy.store = &ds;
        copy.onStack = false;
        copy.stamp = 0;
        int fid = de.f.Allocate();
        de.f[fid] = std::move(copy);
        ds.AtPhys(de.f[fid].prow, de.f[fid].pcol).aux = static_cast<uint32_t>(fid);
        created.push_back(fid);
    });
    for (int fid : created) {
        de.graph.Hook(fid);
        if (de.f[fid].isVolatile) de.graph.volatiles.Add(fid);
        de.f[fid].state = 1;
        de.dirty.push_back(fid);
    }
}

} // namespace qelxl::detail
