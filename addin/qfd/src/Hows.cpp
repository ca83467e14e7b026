// How columns: inserted at the selection, appended after the last How,
// deleted; with them their rows under the matrix, their row of the
// How-versus-How block, the How heading, the numbers and the roof.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "common/EntryTrap.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"

#include <optional>

namespace qelTavrin3::m_QFD {

using namespace detail;
using m_Interface::EditBracket;

namespace {

// The entries of the new How columns first..last (copies of column 10) reset,
// and their rows of the How-versus-How block inserted. `l` holds the count
// after the change; `cleared` is the number of block rows whose cells in the
// new columns are emptied (besides the one below them).
void ResetHows(qelxl::Worksheet& ws, const Layout& l, long first, long last, long cleared) {
    auto rows = [&](long r1, long r2) { return Cells(ws, r1, first, r2, last); };
    ClearToDefault(rows(Layout::kHowNumberRow, l.LastWhatRow()));
    ClearToDefault(rows(l.ImportanceParetoRow(), l.FlowRow()));
    DirectionFont(Cells(ws, l.DirectionRow(), Layout::kFirstHowColumn, l.DirectionRow(), l.LastHowColumn() + 1));
    rows(l.FlowRow(), l.FlowRow()).SetValue("flow");
    rows(l.FirstBlockRow(), l.FirstBlockRow() + cleared).ClearContents();
    const long k = first - Layout::kFirstHowColumn + 1;
    const long n = last - first + 1;
    Cells(ws, l.BlockRow(k), 1, l.BlockRow(k) + n - 1, 1).EntireRow().Insert();
}

// The How heading merged and framed again, then (on QFD worksheets) the numbers,
// the roof and the How-versus-How block.
void CloseHowChange(qelxl::Worksheet& ws, const Layout& l, bool qfd) {
    qelxl::Range heading =
        Cells(ws, Layout::kHowHeadingRow, Layout::kFirstHowColumn, Layout::kHowHeadingRow, l.LastHowColumn());
    MergeQuietly(heading);
    heading.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
    if (!qfd) return;
    if (m_Interface::GetAutoNumber())
        for (long k = 1; k <= l.H; ++k)
            ws.Cells(Layout::kHowNumberRow, l.HowColumn(k)).SetValue(static_cast<double>(k));
    DrawRoof(ws, l);
    FormatHowvsHowMatrix(ws, l);
}

} // namespace

void AddHow(qelxl::Worksheet& ws, Layout l, long n, bool& openBracket) {
    OnSheet current(ws);
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_QFD.AddHow", [&] {
        // Resizing to no columns fails in the spreadsheet; nothing is changed.
        if (n < 1) return;
        const bool qfd = m_Interface::GetWorksheetType() == qelQFD;
        if (openBracket) {
            bracket.emplace();
            if (qfd) DeleteRoof(ws);
        }
        Cells(ws, Layout::kHowHeadingRow, Layout::kFirstHowColumn, Layout::kHowHeadingRow, l.LastHowColumn()).UnMerge();
        if (qfd) {
            ws.Cells(l.HowsHeadingRow(), Layout::kFirstHowColumn).UnMerge();
            ws.Cells(l.HowLabelRow(), Layout::kBandColumn).UnMerge();
        }
        long first = l.LastHowColumn() + 1;
        if (l.H == 1 && !openBracket && App().Selection().Column() == Layout::kFirstHowColumn)
            first = Layout::kFirstHowColumn; // before the only How, which moves right
        InsertCopies(ws, false, Layout::kFirstHowColumn, first, n);
        const long before = l.H;
        l.H += n;
        m_Interface::SetNumberofColumns(l.H);
        if (qfd) ResetHows(ws, l, first, first + n - 1, before);
        if (openBracket) {
            CloseHowChange(ws, l, qfd);
            bracket->finish();
        }
    });
}

void InsertHow(qelxl::Worksheet& ws, Layout l) {
    OnSheet current(ws);
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_QFD.InsertHow", [&] {
        if (App().Selection().ColumnsCount() <= 0) return;
        qelxl::Range target = SelectedArea(ws);
        const long n = target.ColumnsCount();
        const long c = target.Column();
        if (n < 1) return;
        if (l.H + n > kMaxItems) {
            qel::MsgBox("Maximum number of Hows reached (" + std::to_string(kMaxItems) + ").",
                        qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
            return;
        }
        bool inCallersBracket = false;
        if ((l.H == 1 && c == Layout::kFirstHowColumn) || c == l.LastHowColumn() + 1) {
            // Before the only How, or after the last: the columns AddHow appends.
            bracket.emplace();
            DeleteRoof(ws);
            AddHow(ws, l, n, inCallersBracket);
            l = ReadLayout(ws);
        } else if (c >= Layout::kFirstHowColumn && c <= l.LastHowColumn()) {
            bracket.emplace();
            DeleteRoof(ws);
            Cells(ws, Layout::kHowHeadingRow, Layout::kFirstHowColumn, Layout::kHowHeadingRow, l.LastHowColumn())
                .UnMerge();
            ws.Cells(l.FirstBlockRow(), Layout::kBandColumn).UnMerge();
            ws.Cells(l.HowsHeadingRow(), Layout::kFirstHowColumn).UnMerge();
            InsertCopies(ws, false, Layout::kFirstHowColumn, c, n);
            FaultPoint("InsertHow: columns inserted");
            l.H += n;
            m_Interface::SetNumberofColumns(l.H);
            ResetHows(ws, l, c, c + n - 1, l.H);
        } else {
            return;
        }
        CloseHowChange(ws, l, true);
        bracket->finish();
    });
}

void DeleteHow(qelxl::Worksheet& ws, Layout l) {
    OnSheet current(ws);
    std::optional<EditBracket> bracket;
    qelcommon::Trapped(HandOver, "m_QFD.DeleteHow", [&] {
        // The selection is read before anything changes (see DeleteWhat). Only
        // the first area's columns count, as the spreadsheet's Columns
        // collection of the selection holds them.
        const qelxl::Area first = App().Selection().AreaList().front();
        bracket.emplace();
        long d = 0;
        for (long c = first.col2; c >= first.col1; --c) {
            if (c < Layout::kFirstHowColumn || c > l.LastHowColumn() - d) continue;
            if (d < l.H - 1) {
                ws.Rows(l.BlockRow(c - Layout::kFirstHowColumn + 1)).Delete();
                ws.Columns(c).Delete();
                ++d;
            } else {
                const long only = Layout::kFirstHowColumn;
                ClearToDefault(Cells(ws, Layout::kHowNumberRow, only, l.LastWhatRow(), only));
                ClearToDefault(Cells(ws, l.ImportanceParetoRow(), only, l.FlowRow(), only));
                // Like a new How's: the direction symbols need their font.
                DirectionFont(ws.Cells(l.DirectionRow(), only));
                ws.Cells(l.FlowRow(), only).SetValue("flow");
            }
        }
        l.H -= d;
        m_Interface::SetNumberofColumns(l.H);
        ws.Cells(Layout::kHowHeadingRow, Layout::kFirstHowColumn).SetValue("How");
        qelxl::Range heading =
            Cells(ws, Layout::kHowHeadingRow, Layout::kFirstHowColumn, Layout::kHowHeadingRow, l.LastHowColumn());
        MergeQuietly(heading);
        heading.Borders().SetLineStyle(qelxl::xlContinuous);
        if (m_Interface::GetAutoNumber())
            for (long k = 1; k <= l.H; ++k)
                ws.Cells(Layout::kHowNumberRow, l.HowColumn(k)).SetValue(static_cast<double>(k));
        FormatHowvsHowMatrix(ws, l);
        bracket->finish();
    });
}

void AddHow(long n, bool& openBracket) {
    OnCurrent("m_QFD.AddHow", [&](qelxl::Worksheet& ws) { AddHow(ws, ReadLayout(ws), n, openBracket); });
}

void InsertHow() {
    OnCurrent("m_QFD.InsertHow", [](qelxl::Worksheet& ws) { InsertHow(ws, ReadLayout(ws)); });
}

void DeleteHow() {
    OnCurrent("m_QFD.DeleteHow", [](qelxl::Worksheet& ws) { DeleteHow(ws, ReadLayout(ws)); });
}

} // namespace qelTavrin3::m_QFD
