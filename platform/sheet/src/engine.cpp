// The engine: the stages' state held and wired together (engine.h).
#include "engine.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <unordered_map>

namespace qelxl::detail {

Engine::Engine(Workbook& b) : RecalcState(b), edits(*this, *this) {
    // A name's object is the object model's, which lets the engine make it.
    nameObject = [this](int id) {
        const NameRec& nr = names[id];
        std::shared_ptr<Name> obj(new Name(book, SheetOf(nr.scope), nr.name));
        obj->id_ = id;
        return obj;
    };
}

void Engine::TakeChanges(CellChanges& out) {
    const size_t first = out.cells.size();
    RecalcState::TakeChanges(out);
    // Sheets in tab order, cells row by row.
    std::unordered_map<const Worksheet*, long> tab;
    for (size_t k = first; k < out.cells.size(); ++k)
        tab.try_emplace(out.cells[k].sheet, out.cells[k].sheet->Index());
    std::sort(out.cells.begin() + static_cast<std::ptrdiff_t>(first), out.cells.end(),
              [&](const CellChanges::Cell& a, const CellChanges::Cell& b) {
                  return std::make_tuple(tab.at(a.sheet), a.row, a.column) <
                         std::make_tuple(tab.at(b.sheet), b.row, b.column);
              });
}

} // namespace qelxl::detail
