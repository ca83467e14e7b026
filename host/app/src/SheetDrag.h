// A drag the sheet area follows between a press and a release.
#pragma once

#include "qelWorkbench/app/SheetArea.h"

#include <QPoint>

#include <vector>

namespace qelWorkbench::app {

struct SheetArea::Drag {
    enum Kind { Select, ResizeColumn, ResizeRow, Point } kind = Select;
    long line = 0;   // the row or column being resized
    int start = 0;   // its first pixel
    QPoint pressed;  // where a resize's press was
    long anchorRow = 1, anchorCol = 1;
    std::vector<qelxl::Area> kept; // areas kept by Ctrl
};

} // namespace qelWorkbench::app
