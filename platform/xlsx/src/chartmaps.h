// The chart codes of the engine against the file's chart vocabulary, shared
// by the chart writer and reader.
#pragma once

#include "codenames.h"

#include "qel/sheet/chart.h"

namespace qel::xlsx::detail {

inline constexpr CodeName kMarkers[] = {
    {qelxl::xlMarkerStyleNone, "none"}, {1, "square"},    {2, "diamond"}, {3, "triangle"},
    {-4168, "x"},                       {5, "star"},      {-4118, "dot"}, {-4115, "dash"},
    {8, "circle"},                      {9, "plus"},      {-4147, "picture"}};

// How empty cells are plotted.
inline constexpr CodeName kBlanks[] = {
    {qelxl::xlNotPlotted, "gap"}, {qelxl::xlZero, "zero"}, {qelxl::xlInterpolated, "span"}};

// Border weights of chart lines: hairline, thin, medium, thick.
inline constexpr CodeName kWeights[] = {{1, "3175"}, {2, "9525"}, {-4138, "19050"}, {4, "28575"}};

// The nearest weight code for a line width in EMU.
long WeightOfEmu(long long emu);

} // namespace qel::xlsx::detail
