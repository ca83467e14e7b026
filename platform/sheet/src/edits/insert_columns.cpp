// Inserting columns (whole columns or a band of rows shifted right).
#include "engine.h"

namespace qelxl::detail {

void InsertColumns(Engine& engine, Worksheet& ws, const StructuralEdit& e) {
    engine.ShiftCells(ws, e);
}

} // namespace qelxl::detail
