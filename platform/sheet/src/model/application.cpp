// Application: calculation mode and calculating, the status bar, international settings, Union and Intersect.
#include "model/model.h"

#include "qel/sheet/calculation.h"
#include "qel/sheet/spelling.h"

namespace qelxl {

using namespace detail;

Application::Application() : workbooks_(*this) {}
Application::~Application() = default;

Worksheet& Application::ActiveSheet() {
    return ActiveWorkbook().ActiveSheet();
}

Range Application::ActiveCell() {
    Worksheet& ws = ActiveSheet();
    const SheetStore& st = ws.Store();
    return Range(ws, Area{st.activeRow, st.activeCol, st.activeRow, st.activeCol});
}

void Application::SetCalculation(long mode) {
    if (mode != xlCalculationAutomatic && mode != xlCalculationManual && mode != xlCalculationSemiautomatic)
        qel::Raise(1004, "Application", "Unable to set the Calculation property of the Application class");
    // Work left from automatic mode is done before manual mode holds values
    // still; with none left the values stand (volatile formulas included, as
    // the last recalculation left them).
    if (mode == xlCalculationManual && calculation_ != xlCalculationManual)
        for (auto& b : books_)
            b->GetEngine().EnsureCalculated();
    calculation_ = mode;
}

void Application::Calculate() {
    for (auto& b : books_)
        b->GetEngine().Recalc();
}

void Application::CalculatePending() {
    for (auto& b : books_)
        b->CalculatePending();
}

CellChanges Application::CalculateStep() {
    CalculatePending();
    CellChanges changes;
    for (auto& b : books_)
        b->GetEngine().TakeChanges(changes);
    return changes;
}

void Application::CalculateFull() {
    for (auto& b : books_) {
        b->GetEngine().MarkAllDirty();
        b->GetEngine().Recalc();
    }
}

void Application::SetStatusBar(const Variant& v) {
    if (v.IsBool() && !v.AsBool())
        statusBar_ = false;
    else
        statusBar_ = qel::CStr(v);
}

Variant Application::International(long item) const {
    switch (item) {
    case xlDecimalSeparator:
        return decimalSeparator_;
    case xlThousandsSeparator:
        return thousandsSeparator_;
    case xlListSeparator:
        return listSeparator_;
    default:
        return Variant();
    }
}

void Application::SetInternational(long item, const Variant& value) {
    switch (item) {
    case xlDecimalSeparator:
        decimalSeparator_ = qel::CStr(value);
        break;
    case xlThousandsSeparator:
        thousandsSeparator_ = qel::CStr(value);
        break;
    case xlListSeparator:
        listSeparator_ = qel::CStr(value);
        break;
    default:
        qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    }
}

void Application::SetSheetsInNewWorkbook(long n) {
    if (n < 1 || n > 255) qel::Raise(1004, "Application", "The number must be between 1 and 255.");
    sheetsInNewWorkbook_ = n;
}

namespace {

// The rectangle that a and b fill together, when they do: the same columns
// with touching or overlapping rows, or the same rows with touching or
// overlapping columns.
std::optional<Area> Joined(const Area& a, const Area& b) {
    if (a.col1 == b.col1 && a.col2 == b.col2 && b.row1 <= a.row2 + 1 && a.row1 <= b.row2 + 1)
        return Area{std::min(a.row1, b.row1), a.col1, std::max(a.row2, b.row2), a.col2};
    if (a.row1 == b.row1 && a.row2 == b.row2 && b.col1 <= a.col2 + 1 && a.col1 <= b.col2 + 1)
        return Area{a.row1, std::min(a.col1, b.col1), a.row2, std::max(a.col2, b.col2)};
    return std::nullopt;
}

// Adds an area as the spreadsheet's Union does: one that extends an area
// already there into a larger rectangle is joined into it (where that area
// stands in the order), and what the larger one now extends joins it in turn;
// any other is appended.
void AddArea(std::vector<Area>& areas, Area add) {
    for (size_t i = 0; i < areas.size(); ++i) {
        std::optional<Area> joined = Joined(areas[i], add);
        if (!joined) continue;
        areas[i] = *joined;
        for (size_t k = 0; k < areas.size();) {
            std::optional<Area> more = k == i ? std::nullopt : Joined(areas[i], areas[k]);
            if (!more) {
                ++k;
                continue;
            }
            areas[i] = *more;
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(k));
            if (k < i) --i;
            k = 0;
        }
        return;
    }
    areas.push_back(add);
}

} // namespace

Range Application::Union(const std::vector<Range>& ranges) const {
    Worksheet* ws = nullptr;
    std::vector<Area> areas;
    for (const Range& r : ranges) {
        if (r.IsNothing()) continue;
        if (ws && &r.Parent() != ws)
            qel::Raise(1004, "Application", "Method 'Union' of object '_Application' failed");
        ws = &r.Parent();
        for (const Area& a : r.AreaList())
            AddArea(areas, a);
    }
    if (!ws) qel::Raise(5, "Application", "Invalid procedure call or argument");
    return Range(*ws, std::move(areas));
}

Range Application::Intersect(const std::vector<Range>& ranges) const {
    if (ranges.empty()) qel::Raise(5, "Application", "Invalid procedure call or argument");
    Worksheet* ws = &ranges[0].Parent();
    std::vector<Area> cur = ranges[0].AreaList();
    for (size_t k = 1; k < ranges.size(); ++k) {
        if (&ranges[k].Parent() != ws)
            qel::Raise(1004, "Application", "Method 'Intersect' of object '_Application' failed");
        std::vector<Area> next;
        for (const Area& a : cur)
            for (const Area& b : ranges[k].AreaList()) {
                Area x{std::max(a.row1, b.row1), std::max(a.col1, b.col1), std::min(a.row2, b.row2),
                       std::min(a.col2, b.col2)};
                if (x.row1 <= x.row2 && x.col1 <= x.col2) next.push_back(x);
            }
        cur.swap(next);
        if (cur.empty()) return Range();
    }
    return Range(*ws, std::move(cur));
}

} // namespace qelxl
