#include "qel/sheet/rangeformat.h"

#include "engine.h"

namespace qelxl {

double RowsHeight(Worksheet& ws, long first, long last) {
    return ws.Store().Extent(true, first, last);
}

double ColumnsWidth(Worksheet& ws, long first, long last) {
    return ws.Store().Extent(false, first, last);
}

} // namespace qelxl
