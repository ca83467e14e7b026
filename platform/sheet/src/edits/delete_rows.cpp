// Deleting rows (whole rows or a band of columns shifted up).
#include "engine.h"

namespace qelxl::detail {

void DeleteRows(Engine& engine, Worksheet& ws, const StructuralEdit& e) {
    engine.ShiftCells(ws, e);
}

} // namespace qelxl::detail
