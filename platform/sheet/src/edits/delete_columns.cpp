// Deleting columns (whole columns or a band of rows shifted left).
#include "engine.h"

namespace qelxl::detail {

void DeleteColumns(Engine& engine, Worksheet& ws, const StructuralEdit& e) {
    engine.ShiftCells(ws, e);
}

} // namespace qelxl::detail
