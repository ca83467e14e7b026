// What the chart procedures share.
#pragma once

#include "qel/sheet/chart.h"

#include <optional>
#include <string>

namespace qelTavrin3::m_QFD::detail {

// A series' line and markers: colours as RGB unless an index is given
// (xlColorIndexNone: no colour).
struct SeriesLook {
    long lineColor = 0;
    std::optional<long> lineColorIndex;
    long lineWeight = qelxl::xlThin;
    long back = 0;
    std::optional<long> backIndex;
    long fore = 0;
    std::optional<long> foreIndex;
    long markerStyle = 1;
    long markerSize = 6;
};

void SetBorderColor(qelxl::BorderFormat& border, long rgb);
// Line, weight and style, marker colours, style, size; not smoothed, no shadow.
void FormatSeries(qelxl::Series& s, const qelxl::Palette& palette, const SeriesLook& look);
// "'Sheet name'!" as the series formulas name the worksheet.
std::string SeriesSheet(const qelxl::Worksheet& ws);
// Shows or hides a chart's key (sh_Importance, sh_LSL, ...); a key the
// sheet lacks is passed over.
void SetShapeVisible(qelxl::Worksheet& ws, const char* name, bool visible);
// Chart area and plot area without fill or border.
void ClearFrames(qelxl::ChartObject& object);

} // namespace qelTavrin3::m_QFD::detail
