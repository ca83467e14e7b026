// Items: each a worksheet row and its matrix column, inserted, appended and
// deleted together. New rows are copies of row 9 and new columns copies of
// column 10, so each brings the result formulas and formats of the template
// item; the formatting pass then lays the matrix out again.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Importance.h"

#include "importance_internal.h"
#include "qfd_internal.h"

#include "common/CSortShell.h"
#include "common/EntryTrap.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"

#include <optional>
#include <vector>

namespace qelTavrin3::m_Importance {

using namespace detail;
using m_Interface::EditBracket;
using m_QFD::detail::ClearToDefault;
using m_QFD::detail::InsertCopies;
using m_QFD::detail::SelectedArea;

namespace {

// For any other worksheet kind it returns without a message, so a refused insert there is silent
// and lead is never null when the text is built.
void TellLimit(WorksheetType kind) {
    const char* lead = nullptr;
    switch (kind) {
    case qelWhatImportance:
        lead = "Maximum number of Whats exceeded (";
        break;
    case qelCriterionImportance:
        lead = "Maximum number of Criteria exceeded (";
        break;
    case qelAHP:
        lead = "Maximum number of Items exceeded (";
        break;
    default:
        return;
    }
    qel::MsgBox(lead + std::to_string(kMaxItems) + ")", qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
}

// Where an appended item's row and matrix column go in: after the last, or
// before the only one when a caller selected it.
long NewRowAt(long items, bool standalone) {
    // Item i stands in row i + 8, so with 3 items a new row goes in at 12. With one item whose row
    // 9 is selected, a caller's new row goes in at 9 and pushes that item down.
    const bool before = !standalone && items == 1 && App().Selection().Row() == Layout::kFirstItemRow;
    return before ? items + 8 : items + 9;
}
// The column twin of NewRowAt, one further along because item j stands in column j + 9: 3 items
// give column 13, a selected only item gives 10.
long NewColumnAt(long items, bool standalone) {
    const bool before = !standalone && items == 1 && App().Selection().Column() == Layout::kFirstMatrixColumn;
    return before ? items + 9 : items + 10;
}

} // namespace

// With standalone true it opens its own bracket and merges the band again; with false it leaves
// both, and the formatting pass, to the caller.
void AddImportanceColumn(long count, bool& standalone) {
    // Declared outside the trapped body, so it outlives that body; an error on the way skips
    // finish().
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_Importance.AddImportanceColumn", [&] {
        const long c = m_Interface::GetNumberofColumns();
        if (c < 1)
            qel::Raise(qel::vb::SubscriptOutOfRange, "qelTavrin3",
                       "The worksheet's number of items (qelNumberofColumns) is missing or below 1.");
        // A negative count becomes 0, and the guard below then skips the clearing, whose last
        // column would lie left of its first.
        count = std::max(count, 0L);
        if (standalone) bracket.emplace();
        qelxl::Worksheet& ws = Sheet();
        UnmergeMatrixBand(ws, c);
        const long at = NewColumnAt(c, standalone);
        InsertCopies(ws, false, Layout::kFirstMatrixColumn, at, count);
        m_Interface::SetNumberofColumns(c + count);
        if (count > 0)
            ClearToDefault(
                Cells(ws, Layout::kNumberHeadingRow, at, Layout::kNumberHeadingRow, at + count - 1));
        if (standalone) {
            Layout l;
            l.n = c + count;
            MergeMatrixBand(ws, l, at);
            bracket->finish();
        }
    });
}

// Only the row count changes here. The matching columns come from AddImportanceColumn, so c is
// still the old width and c + 9 the last matrix column before any are added.
void AddImportanceRow(long count, bool& standalone) {
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_Importance.AddImportanceRow", [&] {
        count = std::max(count, 0L);
        const Layout old = ReadLayout();
        const long c = m_Interface::GetNumberofColumns();
        if (standalone) bracket.emplace();
        qelxl::Worksheet& ws = Sheet();
        const long r = old.n;
        UnmergeItemBand(ws, r);
        const long at = NewRowAt(r, standalone);
        InsertCopies(ws, true, Layout::kFirstItemRow, at, count);
        m_Interface::SetNumberofRows(r + count);
        if (count > 0) {
            ClearToDefault(Cells(ws, at, Layout::kNumberColumn, at + count - 1, c + 9));
            // The new items start out judged equal to the old ones, in place of the judgements
            // copied from row 9.
            Cells(ws, at, Layout::kFirstMatrixColumn, at + count - 1, c + 9).SetValue(1.0);
        }
        if (standalone) {
            Layout l;
            l.n = r + count;
            MergeItemBand(ws, l, at);
            Renumber(ws, l);
            bracket->finish();
        }
    });
}

// Either appends through the two Add routines or inserts in place, then both paths share the item
// band's merge, the numbering and finish(). The checks that refuse a selection come before the
// bracket opens, so a refusal changes nothing.
void InsertImportanceRow() {
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_Importance.InsertImportanceRow", [&] {
        Layout l = ReadLayout();
        long c = m_Interface::GetNumberofColumns();
        if (App().Selection().RowsCount() <= 0) return;
        qelxl::Range target = SelectedArea(Sheet());
        const long m = target.RowsCount();
        if (m < 1) return;
        // The insert is refused whole, never cut down to what would fit; reaching kMaxItems
        // exactly is allowed.
        if (m + l.n > kMaxItems) {
            TellLimit(m_Interface::GetWorksheetType());
            return;
        }
        qelxl::Worksheet& ws = Sheet();
        const long R = target.Row();
        // Passed as standalone: false keeps the Add routines from opening a second bracket and
        // from merging or renumbering, which this routine does itself.
        bool inCallersBracket = false;
        long freshRow = Layout::kFirstItemRow;
        if ((R == Layout::kFirstItemRow && l.n == 1) || R == l.LastItemRow() + 1) {
            // Before the only item, or after the last: the items the append routines add.
            bracket.emplace();
            // Both places are worked out before the Add routines run, because those change the
            // counts the places depend on.
            const long rowAt = NewRowAt(l.n, inCallersBracket), columnAt = NewColumnAt(c, inCallersBracket);
            AddImportanceRow(m, inCallersBracket);
            AddImportanceColumn(m, inCallersBracket);
            FormatWhatImportanceMatrix();
            l = ReadLayout();
            MergeMatrixBand(ws, l, columnAt);
            freshRow = rowAt;
        } else if (R >= Layout::kFirstItemRow && R <= l.LastItemRow() && l.n >= 2) {
            // The new items take the places of the selected ones, which move down.
            bracket.emplace();
            UnmergeItemBand(ws, l.n);
            InsertCopies(ws, true, Layout::kFirstItemRow, R, m);
            // Item numbers of the first and last new item: R = 11 with m = 2 gives k = 3 and kLast
            // = 4, so their columns are 12 and 13.
            const long k = R - 8, kLast = k + m - 1;
            // Raised before the columns go in, so that LastItemRow() below takes in the new rows;
            // c stays old until the columns exist.
            l.n += m;
            m_Interface::SetNumberofRows(l.n);
            ClearToDefault(Cells(ws, R, Layout::kNumberColumn, R + m - 1, c + 9));
            FaultPoint("rows");
            UnmergeMatrixBand(ws, c);
            InsertCopies(ws, false, Layout::kFirstMatrixColumn, k + 9, kLast - k + 1);
            // The copied columns carry the first item's judgements. Emptied, their input cells are
            // set to 1 by the formatting pass.
            Cells(ws, Layout::kFirstItemRow, k + 9, l.LastItemRow(), kLast + 9).ClearContents();
            c += m;
            m_Interface::SetNumberofColumns(c);
            FormatWhatImportanceMatrix();
            MergeMatrixBand(ws, l);
        } else {
            return;
        }
        MergeItemBand(ws, l, freshRow);
        // The pass numbered every item; the appended ones again as numbering asks.
        Renumber(ws, l, freshRow);
        bracket->finish();
    });
}

// Deletes the items whose rows are in the first area of the selection; further areas are ignored.
// With no item row selected nothing is deleted, yet the matrix is still formatted, merged and
// numbered again.
void DeleteImportanceRow() {
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_Importance.DeleteImportanceRow", [&] {
        Layout l = ReadLayout();
        long c = m_Interface::GetNumberofColumns();
        // The selection is read before anything changes.
        qelxl::Range selection = App().Selection();
        std::vector<std::int32_t> rows;
        if (!selection.AreaList().empty()) {
            const qelxl::Area first = selection.AreaList().front();
            for (long x = first.row1; x <= first.row2; ++x)
                rows.push_back(static_cast<std::int32_t>(x));
        }
        bracket.emplace();
        qelxl::Worksheet& ws = Sheet();
        if (!rows.empty()) {
            qelcommon::CSortShell sort;
            sort.Init(0);
            sort.Sort(rows, 1, static_cast<long>(rows.size()), 1);
        }
        UnmergeItemBand(ws, l.n);
        long d = 0;
        // Walked from the bottom up, so a deletion never shifts a row still to come.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const long x = *it;
            // The last item row moves up with each deletion. With 5 items and rows 11 to 14
            // selected, 14 is skipped, then 13, 12 and 11 go.
            if (x < Layout::kFirstItemRow || x > l.LastItemRow() - d) continue;
            // One item always stays, since row 9 and column 10 are the template for new ones. With
            // all of 3 items selected, rows 11 and 10 go and row 9 is only cleared.
            if (d < l.n - 1) {
                ws.Rows(x).Delete();
                // Row x holds item x - 8, whose column is x - 8 + 9: row 11 goes together with
                // column 12.
                ws.Columns(x + 1).Delete();
                ++d;
            } else {
                ClearToDefault(Cells(ws, Layout::kFirstItemRow, Layout::kNumberColumn, Layout::kFirstItemRow,
                                     Layout::kTextColumn));
            }
        }
        l.n -= d;
        c -= d;
        // Both counts are stored before the formatting pass, which reads the layout for itself and
        // does not see l.
        m_Interface::SetNumberofRows(l.n);
        m_Interface::SetNumberofColumns(c);
        FormatWhatImportanceMatrix();
        // The deletions may have taken the cells that held the captions.
        ws.Cells(Layout::kCaptionRow, Layout::kFirstMatrixColumn)
            .SetValue(MatrixCaption(m_Interface::GetWorksheetType()));
        MergeMatrixBand(ws, l);
        ws.Cells(Layout::kFirstItemRow, Layout::kCaptionColumn).SetValue("Items");
        MergeItemBand(ws, l);
        Renumber(ws, l);
        bracket->finish();
    });
}

} // namespace qelTavrin3::m_Importance
