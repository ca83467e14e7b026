// The options of a QFD worksheet read from it and written to it.
#include "qelTavrin3/QFDOptions.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_charts.h"
#include "qfd_internal.h"

#include "qel/index.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

namespace qelTavrin3::m_QFD {

using namespace detail;

namespace {

// The columns of the What view boxes and the rows of the How view boxes, in
// the dialog's order.
long WhatViewColumn(const Layout& l, size_t i) {
    const long targets[] = {Layout::kImportanceColumn,       l.CompletenessColumn(),
                            l.CurrentImportanceColumn(),     l.PlannedImportanceColumn(),
                            l.ImprovementRatioColumn(),      l.AbsoluteAdjustedColumn(),
                            l.RelativeAdjustedColumn(),      l.CompetitorImportanceColumn(1),
                            l.CompetitorImportanceColumn(2), l.CompetitorImportanceColumn(3)};
    return qel::At(targets, i);
}
long HowViewRow(const Layout& l, size_t i) {
    const long targets[] = {l.AbsoluteTechnicalWeightRow(),
                            l.RelativeTechnicalWeightRow(),
                            l.TechnicalImportanceRow(),
                            l.USLRow(),
                            l.TargetRow(),
                            l.LSLRow(),
                            l.UnitsRow(),
                            l.DirectionRow(),
                            l.CompetitorBenchmarkRow(1),
                            l.CompetitorBenchmarkRow(2),
                            l.CompetitorBenchmarkRow(3)};
    return qel::At(targets, i);
}
// The shapes that follow the competitor columns and rows (index 7 to 9 of the
// What boxes, 8 to 10 of the How boxes).
constexpr std::array<const char*, 3> kWhatShapes = {"sh_WhatCompetitor1", "sh_WhatCompetitor2",
                                                    "sh_WhatCompetitor3"};
constexpr std::array<const char*, 3> kHowShapes = {"sh_HowCompetitor1", "sh_HowCompetitor2",
                                                   "sh_HowCompetitor3"};
const char* WhatViewShape(size_t i) {
    return i >= 7 ? qel::At(kWhatShapes, i - 7) : nullptr;
}
const char* HowViewShape(size_t i) {
    return i >= 8 ? qel::At(kHowShapes, i - 8) : nullptr;
}

} // namespace

std::array<std::string, 10> WhatCaptions(qelxl::Worksheet& ws, const Layout& l) {
    std::array<std::string, 10> captions;
    captions[0] = ws.Cells(Layout::kWhatHeadingRow, Layout::kImportanceColumn).Text();
    for (long k = 1; k <= 6; ++k)
        qel::At(captions, k) = ws.Cells(Layout::kRatingHeadingRow, l.RatingColumn(k)).Text();
    for (long n = 1; n <= 3; ++n)
        qel::At(captions, 6 + n) = ws.Cells(Layout::kWhatHeadingRow, l.CompetitorImportanceColumn(n)).Text();
    return captions;
}

Options ReadOptions(qelxl::Worksheet& ws, const Layout& l) {
    OnSheet current(ws);
    Options o;
    o.autoNumber = m_Interface::GetAutoNumber();
    for (size_t i = 0; i < o.whats.size(); ++i)
        qel::At(o.whats, i) = !ws.Columns(WhatViewColumn(l, i)).Hidden();
    for (size_t i = 0; i < o.hows.size(); ++i)
        qel::At(o.hows, i) = !ws.Rows(HowViewRow(l, i)).Hidden();
    o.howvsHowMatrix = !ws.Rows(l.HowsHeadingRow()).Hidden();
    // The places the worksheet holds: "2" (the default) would rewrite a sheet
    // of other places when the user only looked.
    const long places = m_Interface::GetDecPlaces();
    o.decPlaces = places >= 0 && places <= 6 ? static_cast<int>(places) : 2;
    o.decimal = ws.Cells(Layout::kFirstWhatRow, Layout::kImportanceColumn).Validation().Type() ==
                qelxl::xlValidateDecimal;
    // Each entry remembers its column, so headings may be filled in any of the five.
    for (long n = 1; n <= 5; ++n) {
        qel::Variant heading = ws.Cells(Layout::kWhatHeadingRow, l.UserColumn(n)).Value();
        if (heading.IsEmpty() || (heading.IsString() && heading.AsString().empty())) continue;
        o.userColumns.push_back({qel::CStr(heading), n, !ws.Columns(l.UserColumn(n)).Hidden()});
    }
    o.howTextHorizontal =
        ws.Cells(Layout::kHowTextRow, Layout::kFirstHowColumn).Orientation() == qelxl::xlHorizontal;
    return o;
}

void ApplyOptions(qelxl::Worksheet& ws, const Layout& l, const Options& options) {
    OnSheet current(ws);
    for (size_t i = 0; i < options.whats.size(); ++i) {
        const bool shown = qel::At(options.whats, i);
        ws.Columns(WhatViewColumn(l, i)).SetHidden(!shown);
        if (const char* shape = WhatViewShape(i)) SetShapeVisible(ws, shape, shown);
    }
    for (size_t i = 0; i < options.hows.size(); ++i) {
        const bool shown = qel::At(options.hows, i);
        ws.Rows(HowViewRow(l, i)).SetHidden(!shown);
        if (const char* shape = HowViewShape(i)) SetShapeVisible(ws, shape, shown);
    }
    // Exactly the columns the list offered; columns without a heading stay as they are.
    for (const UserColumn& c : options.userColumns)
        ws.Columns(l.UserColumn(c.n)).SetHidden(!c.shown);
    Cells(ws, l.HowsHeadingRow(), 1, l.LastBlockRow(), 1).EntireRow().SetHidden(!options.howvsHowMatrix);
    m_Interface::SetAutoNumber(options.autoNumber);
    if (!options.decimal) {
        SetQFDImportanceNumberFormat(ws, l, 0, 2);
    } else {
        SetQFDImportanceNumberFormat(ws, l, 1, options.decPlaces);
        m_Interface::SetDecPlaces(options.decPlaces);
    }
    for (long j = 1; j <= l.H; ++j)
        ws.Cells(Layout::kHowTextRow, l.HowColumn(j))
            .SetOrientation(options.howTextHorizontal ? qelxl::xlHorizontal : qelxl::xlUpward);
    DeleteRoof(ws);
    DrawRoof(ws, l);
}

} // namespace qelTavrin3::m_QFD
