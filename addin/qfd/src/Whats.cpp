// What rows: inserted at the selection, appended after the last What, deleted.
// A new What is a copy of row 9 with the entries that belong to one What reset.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "common/EntryTrap.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qelTavrin3::m_QFD {

using namespace detail;
using m_Interface::EditBracket;

namespace {

// The entries of `count` new What rows from `first` on (the rows are copies of
// row 9): numbers, texts, relationships and ratings emptied, the default
// ratings written; user columns only where no new cell holds a formula.
void ResetWhats(qelxl::Worksheet& ws, const Layout& l, long first, long count) {
    const long last = first + count - 1;
    auto columns = [&](long c1, long c2) { return Cells(ws, first, c1, last, c2); };
    ClearToDefault(columns(Layout::kWhatNumberColumn, l.LastHowColumn()));
    columns(Layout::kImportanceColumn, Layout::kImportanceColumn).SetValue(1.0);
    qelxl::Range internal = columns(l.CurrentImportanceColumn(), l.PlannedImportanceColumn());
    ClearToDefault(internal);
    internal.SetValue(1.0);
    ClearToDefault(columns(l.CompletenessParetoColumn(), l.CompetitorImportanceColumn(3)));
    for (long n = 1; n <= 5; ++n) {
        qelxl::Range user = columns(l.UserColumn(n), l.UserColumn(n));
        qel::Variant formulas = user.HasFormula();
        if (formulas.IsBool() && !formulas.AsBool()) ClearToDefault(user);
    }
}

} // namespace

void InsertWhat(qelxl::Worksheet& ws, Layout l) {
    OnSheet current(ws);
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_QFD.InsertWhat", [&] {
        if (App().Selection().RowsCount() <= 0) return;
        qelxl::Range target = SelectedArea(ws);
        const long n = target.RowsCount();
        if (n < 1) return;
        if (l.W + n > kMaxItems) {
            qel::MsgBox("Maximum number of Whats exceeded (" + std::to_string(kMaxItems) + ")",
                        qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
            return;
        }
        const long r = target.Row();
        bool inCallersBracket = false;
        if ((l.W == 1 && r == Layout::kFirstWhatRow) || r == l.LastWhatRow() + 1) {
            // Before the only What, or after the last: the rows AddWhat appends.
            bracket.emplace();
            AddWhat(ws, l, n, inCallersBracket);
            l = ReadLayout(ws);
        } else if (l.W > 1 && r >= Layout::kFirstWhatRow && r <= l.LastWhatRow()) {
            bracket.emplace();
            Cells(ws, Layout::kFirstWhatRow, Layout::kWhatsColumn, l.LastWhatRow(), Layout::kWhatsColumn).UnMerge();
            InsertCopies(ws, true, Layout::kFirstWhatRow, r, n);
            l.W += n;
            m_Interface::SetNumberofRows(l.W);
            if (m_Interface::GetWorksheetType() == qelQFD) ResetWhats(ws, l, r, n);
        } else {
            return;
        }
        RemergeWhats(ws, l);
        RenumberWhats(ws, l);
        bracket->finish();
    });
}

void AddWhat(qelxl::Worksheet& ws, Layout l, long n, bool& openBracket) {
    OnSheet current(ws);
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_QFD.AddWhat", [&] {
        // A negative count would shrink the count without removing a row.
        n = std::max(n, 0L);
        if (openBracket) bracket.emplace();
        Cells(ws, Layout::kFirstWhatRow, Layout::kWhatsColumn, l.LastWhatRow(), Layout::kWhatsColumn).UnMerge();
        long first = 0;
        if (l.W == 1 && !openBracket && App().Selection().Row() == Layout::kFirstWhatRow)
            first = Layout::kFirstWhatRow; // before the only What, which moves down
        else if (n > 0)
            first = l.LastWhatRow() + 1;
        if (first > 0) InsertCopies(ws, true, Layout::kFirstWhatRow, first, n);
        l.W += n;
        m_Interface::SetNumberofRows(l.W);
        if (m_Interface::GetWorksheetType() == qelQFD && n > 0) ResetWhats(ws, l, first, n);
        if (openBracket) {
            RemergeWhats(ws, l);
            RenumberWhats(ws, l);
            bracket->finish();
        }
    });
}

void DeleteWhat(qelxl::Worksheet& ws, Layout l) {
    OnSheet current(ws);
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_QFD.DeleteWhat", [&] {
        // The selection is read before anything changes: one that is no range
        // of cells leaves the sheet as it was, charts included.
        qelxl::Range selection = App().Selection();
        std::vector<long> rows;
        const qelxl::Area first = selection.AreaList().front();
        for (long r = first.row1; r <= first.row2; ++r)
            rows.push_back(r);
        bracket.emplace();
        std::sort(rows.begin(), rows.end());
        Cells(ws, Layout::kFirstWhatRow, Layout::kWhatsColumn, l.LastWhatRow(), Layout::kWhatsColumn).UnMerge();
        long k = 0;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const long x = *it;
            if (x > l.LastWhatRow() - k || x < Layout::kFirstWhatRow) continue;
            if (k < l.W - 1) {
                ws.Rows(x).Delete();
                ++k;
            } else if (m_Interface::GetWorksheetType() == qelQFD) {
                // The only What left is cleared; its user columns keep their entries.
                const long r = Layout::kFirstWhatRow;
                ClearToDefault(Cells(ws, r, Layout::kWhatNumberColumn, r, l.LastHowColumn()));
                ws.Cells(r, Layout::kImportanceColumn).SetValue(1.0);
                qelxl::Range internal = Cells(ws, r, l.CurrentImportanceColumn(), r, l.PlannedImportanceColumn());
                ClearToDefault(internal);
                internal.SetValue(1.0);
                ClearToDefault(Cells(ws, r, l.CompletenessParetoColumn(), r, l.CompetitorImportanceColumn(3)));
            }
        }
        l.W -= k;
        m_Interface::SetNumberofRows(l.W);
        ws.Cells(Layout::kFirstWhatRow, Layout::kWhatsColumn).SetValue("Whats");
        RemergeWhats(ws, l);
        RenumberWhats(ws, l);
        bracket->finish();
    });
}

void InsertWhat() {
    OnCurrent("m_QFD.InsertWhat", [](qelxl::Worksheet& ws) { InsertWhat(ws, ReadLayout(ws)); });
}

void AddWhat(long n, bool& openBracket) {
    OnCurrent("m_QFD.AddWhat", [&](qelxl::Worksheet& ws) { AddWhat(ws, ReadLayout(ws), n, openBracket); });
}

void DeleteWhat() {
    OnCurrent("m_QFD.DeleteWhat", [](qelxl::Worksheet& ws) { DeleteWhat(ws, ReadLayout(ws)); });
}

} // namespace qelTavrin3::m_QFD
