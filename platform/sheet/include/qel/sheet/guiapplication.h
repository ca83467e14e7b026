// Drawing text with Qt's painter needs a GUI application. The painters of the
// engine (charts) and of worksheets (qel/sheetview) make sure of one before they
// draw: a program that has its own keeps it; one that has none (a test, a
// command-line tool, a library user that only exports pictures) gets an
// offscreen one, made on first need, that lives until the process ends.
//
// Part of qel_sheet, the engine's Qt side; the Qt-free core (qel_sheet_core)
// neither has nor needs it.
#pragma once

namespace qelxl {

void EnsureGuiApplication();

} // namespace qelxl
