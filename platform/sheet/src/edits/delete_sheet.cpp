// Deleting a worksheet: its formulas and names go, references to it elsewhere
// become #REF!.
#include "engine.h"

#include "qel/sheet/sheetobjects.h"

namespace qelxl::detail {

void Engine::SheetDeleted(Worksheet& ws) {
    int sid = ws.Id();
    for (EditFollower* fo : book.followers_)
        fo->OnSheetDeleted(ws);
    for (auto& sh : book.sheets_)
        if (sh.get() != &ws) sh->Objects().OnSheetDeleted(ws);
    for (size_t i = 0; i < f.size(); ++i) {
        FormulaRec& rec = f[i];
        if (!rec.alive) continue;
        if (rec.sheet == &ws) {
            rec.alive = false;
            rec.code.reset();
            f.Free(static_cast<int>(i));
            continue;
        }
        rec.code = MapRefs(rec.code, rec.orow, rec.ocol, rec.orow, rec.ocol, [&](const AbsRef& a) {
            AbsRef b = a;
            if (a.sheet == sid) b.kind = RefSpec::Bad, b.sheet = 0;
            return b;
        });
    }
    for (size_t id = 0; id < names.size(); ++id) {
        NameRec& nr = names[id];
        if (!nr.alive) continue;
        if (nr.scope == sid) {
            nr.alive = false;
            nr.code.reset();
            auto& v = nameIndex[nr.upper];
            v.erase(std::remove(v.begin(), v.end(), static_cast<int>(id)), v.end());
            continue;
        }
        if (nr.code)
            nr.code = MapRefs(nr.code, 1, 1, 1, 1, [&](const AbsRef& a) {
                AbsRef b = a;
                if (a.sheet == sid) b.kind = RefSpec::Bad, b.sheet = 0;
                return b;
            });
    }
    RebuildDeps();
    MarkAllDirty();
}

} // namespace qelxl::detail
