// The retired What Importance and Criterion Importance worksheets, copied
// into a new AHP/Importance worksheet in a new workbook.
#include "qelTavrin3/m_Update.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/ImportanceLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "internal.h"
#include "upgrade_internal.h"

#include <vector>

namespace qelTavrin3::m_Update {

using namespace detail;
using AHPLayout = m_Importance::Layout;

// Copies an old importance worksheet in two halves: everything is first read into local variables,
// then a new AHP workbook is made and filled from them. The one layout, computed from the old item
// count, addresses both sheets. oldKind decides only where the ends of the scale come from, and
// every step runs inside Guarded.
void UpdateImportanceWorksheet(long& oldKind) {
    Guarded("UpdateImportanceWorksheet", [&] {
        qelxl::Worksheet& old = qelTavrin3::detail::Sheet();
        const AHPLayout l{AtLeastOne(m_Interface::GetNumberofRows())};
        const TitleBlock titles = ReadTitleBlock(old);
        const std::string name = old.GetName();
        // A What Importance sheet had no range of its own: the scale's ends.
        double upper = 0, lower = 0;
        if (oldKind == 0) {
            upper = Number(old, AHPLayout::kUpperRow, l.ScaledImportanceColumn());
            lower = Number(old, AHPLayout::kLowerRow, l.ScaledImportanceColumn());
        } else if (oldKind == 1) {
            upper = 5;
            lower = 1;
        }
        std::vector<std::string> items;
        for (long i = 1; i <= l.n; ++i)
            items.push_back(Text(old, l.ItemRow(i), AHPLayout::kTextColumn));
        // Only the judgements below the diagonal; the new sheet derives the rest.
        std::vector<std::vector<double>> below(static_cast<std::size_t>(l.n));
        // Item 1 has no judgement below the diagonal, so its entry stays empty and index i - 1
        // still fits item i. With three items the lists hold 0, 1 and 2 values.
        for (long i = 2; i <= l.n; ++i)
            for (long j = 1; j < i; ++j)
                below[static_cast<std::size_t>(i - 1)].push_back(
                    Number(old, l.ItemRow(i), l.MatrixColumn(j)));

        // Nothing has been written so far, so stopping here leaves the old worksheet as it was.
        if (!CreateInNewWorkbook(qelAHP, name)) return;
        m_Interface::SetForcedConsistency(false);
        // Adds the rows beyond the first: 4 items need 3 more, a single item none. This comes
        // before any write that uses the layout, whose positions assume all n items.
        m_Interface::AddRowToWorksheet(l.n - 1);
        SetScreenUpdating(false);
        // Fetched again because the current worksheet is now the new one; the reference taken at
        // the top still means the old sheet.
        qelxl::Worksheet& ws = qelTavrin3::detail::Sheet();
        WriteTitleBlock(ws, titles);
        ws.Cells(AHPLayout::kUpperRow, l.ScaledImportanceColumn()).SetValue(upper);
        ws.Cells(AHPLayout::kLowerRow, l.ScaledImportanceColumn()).SetValue(lower);
        for (long i = 1; i <= l.n; ++i)
            ws.Cells(l.ItemRow(i), AHPLayout::kTextColumn).SetValue(items[static_cast<std::size_t>(i - 1)]);
        for (long i = 2; i <= l.n; ++i)
            for (long j = 1; j < i; ++j)
                ws.Cells(l.ItemRow(i), l.MatrixColumn(j))
                    .SetValue(below[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
        m_Interface::SetImportanceScale("10;5;1");
        SetScreenUpdating(true);
    });
}

} // namespace qelTavrin3::m_Update
