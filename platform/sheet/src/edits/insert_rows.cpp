// Inserting rows (whole rows or a band of columns shifted down).
#include "engine.h"

namespace qelxl::detail {

void InsertRows(Engine& engine, Worksheet& ws, const StructuralEdit& e) {
    engine.ShiftCells(ws, e);
}

} // namespace qelxl::detail
