// The layout read from the worksheet and the small steps the item procedures share.
#include "qelTavrin3/Settings.h"

#include "importance_internal.h"

#include "common/TemplateCopy.h"

#include "qel/error.h"
#include "qel/index.h"
#include "qel/sheet/rangeformat.h"

#include <algorithm>

namespace qelTavrin3::m_Importance::detail {

namespace {
// The one hook slot, shared by FaultPoint and SetFaultHook; being local to the function, it exists
// from the first call on and starts out empty.
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}

// A band merged with the prompts off, its part `framed` framed thinly.
void MergeBand(const qelxl::Range& band, const qelxl::Range& framed) {
    {
        // The inner block ends the quiet state right after the merge, before the framing.
        qelcommon::m_Interface::QuietAlerts quiet(band.Parent().Parent().Parent());
        band.Merge();
    }
    framed.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
}
} // namespace

Layout ReadLayout() {
    Layout l;
    l.n = m_Interface::GetNumberofRows();
    // A missing name reads -1; a sheet edited with such a count would change
    // the rows above the matrix or the columns left of it.
    if (l.n < 1)
        qel::Raise(qel::vb::SubscriptOutOfRange, "qelTavrin3",
                   "The worksheet's number of items (qelNumberofRows) is missing or below 1.");
    return l;
}

// A kind that is not an importance worksheet gives an empty caption.
std::string MatrixCaption(WorksheetType kind) {
    switch (kind) {
    case qelWhatImportance:
        return "Whats";
    case qelCriterionImportance:
        return "Criteria";
    case qelAHP:
        return "Items";
    default:
        return {};
    }
}

// Merges the whole caption band but frames only columns `fresh` to the last. For n = 5 the last is
// 14, so a `fresh` of 20 becomes 14 and one of 0 becomes 10. Needs n of at least 1, as ReadLayout
// ensures, because std::clamp requires its lower bound not to exceed the upper.
void MergeMatrixBand(qelxl::Worksheet& ws, const Layout& l, long fresh) {
    const long last = l.LastMatrixColumn();
    fresh = std::clamp(fresh, long{Layout::kFirstMatrixColumn}, last);
    MergeBand(Cells(ws, Layout::kCaptionRow, Layout::kFirstMatrixColumn, Layout::kCaptionRow, last),
              Cells(ws, Layout::kCaptionRow, fresh, Layout::kCaptionRow, last));
}

void MergeItemBand(qelxl::Worksheet& ws, const Layout& l, long fresh) {
    const long last = l.LastItemRow();
    fresh = std::clamp(fresh, long{Layout::kFirstItemRow}, last);
    MergeBand(Cells(ws, Layout::kFirstItemRow, Layout::kCaptionColumn, last, Layout::kCaptionColumn),
              Cells(ws, fresh, Layout::kCaptionColumn, last, Layout::kCaptionColumn));
}

// Takes a count instead of a Layout, so the width need not match the stored number of items; 5
// columns cover 10 to 14.
void UnmergeMatrixBand(qelxl::Worksheet& ws, long columns) {
    Cells(ws, Layout::kCaptionRow, Layout::kFirstMatrixColumn, Layout::kCaptionRow, columns + 9).UnMerge();
}

void UnmergeItemBand(qelxl::Worksheet& ws, long rows) {
    Cells(ws, Layout::kFirstItemRow, Layout::kCaptionColumn, rows + 8, Layout::kCaptionColumn).UnMerge();
}

// Numbers follow from the row alone, so rows above `from` stay untouched: with n = 5 and `from` =
// 11, rows 11 to 13 get 3, 4 and 5 in a single write.
void Renumber(qelxl::Worksheet& ws, const Layout& l, long from) {
    if (!m_Interface::GetAutoNumber()) return;
    const long first = std::clamp(from, long{Layout::kFirstItemRow}, l.LastItemRow());
    qelxl::Grid numbers(qel::ToSize(l.LastItemRow() - first + 1), std::vector<qel::Variant>(1));
    for (long row = first; row <= l.LastItemRow(); ++row)
        qel::At(numbers, row - first)[0] = static_cast<double>(row - Layout::kFirstItemRow + 1);
    Cells(ws, first, Layout::kNumberColumn, l.LastItemRow(), Layout::kNumberColumn).SetValues(numbers);
}

// Does nothing while no hook is set; an exception thrown by the hook passes on to the caller.
void FaultPoint(std::string_view step) {
    if (Hook()) Hook()(step);
}

// Replaces the previous hook; an empty one switches the fault points off.
void SetFaultHook(FaultHook hook) {
    Hook() = std::move(hook);
}

} // namespace qelTavrin3::m_Importance::detail
