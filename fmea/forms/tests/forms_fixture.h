// Mouse work on a dialog's grid, as a person's hand does it: presses, moves
// with the button held and releases, delivered to the grid's viewport.
#pragma once

#include "qel/gui/grid.h"

#include <QApplication>
#include <QMouseEvent>

namespace fmeatest {

// The centre of grid cell (row, col), both from 1, in the viewport.
inline QPoint CellCentre(qel::gui::vbalGrid& grid, int row, int col) {
    return grid.visualRect(grid.model()->index(row - 1, col - 1)).center();
}

inline void SendMouse(qel::gui::vbalGrid& grid, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QWidget* vp = grid.viewport();
    QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
}

// Presses `button` on the first cell, moves through the others with it held
// and releases it on the last.
inline void Drag(qel::gui::vbalGrid& grid, const std::vector<std::pair<int, int>>& cells,
                 Qt::MouseButton button = Qt::LeftButton) {
    if (cells.empty()) return;
    SendMouse(grid, QEvent::MouseButtonPress, CellCentre(grid, cells.front().first, cells.front().second),
              button, button);
    for (size_t i = 1; i < cells.size(); ++i)
        SendMouse(grid, QEvent::MouseMove, CellCentre(grid, cells[i].first, cells[i].second), Qt::NoButton,
                  button);
    SendMouse(grid, QEvent::MouseButtonRelease, CellCentre(grid, cells.back().first, cells.back().second),
              button, Qt::NoButton);
}

inline void Click(qel::gui::vbalGrid& grid, int row, int col, Qt::MouseButton button = Qt::LeftButton) {
    Drag(grid, {{row, col}}, button);
}

} // namespace fmeatest
