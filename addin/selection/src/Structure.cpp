// Growing and shrinking a selection matrix: Options appended, inserted at the
// selection or deleted; Criteria likewise. A new Option is a copy of the first
// Option's column, a new Criterion a copy of the first Criterion's row, emptied
// and given the kind's defaults; the per-Criterion blocks below the matrix keep
// one row per Criterion, so the rows under them move but are never taken.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

#include "common/EntryTrap.h"
#include "common/gui/ProgressScope.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"

#include <optional>

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

// Empties the cells of new Options (rows 7 to n + 8 of columns `first` ..
// `last`) and gives them and their result cells the kind's defaults.
void ResetOptions(qelxl::Worksheet& ws, WorksheetType kind, const Matrix& l, long first, long last) {
    qelxl::Range b = Cells(ws, Matrix::kOptionNumberRow, first, l.LastCriterionRow(), last);
    b.ClearContents();
    b.ClearComments();
    // A grey name cell of the first Option marks a former datum; new Options are no such thing.
    if (kind == qelPugh) b.Interior().SetPattern(qelxl::xlNone);
    if (kind == qelTOPSIS || kind == qelQELMatrix) Cells(ws, l.n + 9, first, l.n + 9, last).SetValue("0.0");
    if (kind == qelQELMatrix) {
        const QELLayout q{l};
        Cells(ws, q.FirstDetailRow(), first, q.LastDetailRow(), last).SetValue("0.0");
    }
    m_Interface::SetDefaultFonts(b);
}

// The kind's defaults on the Criterion rows `first` .. `last`, whose cells from
// column 3 to the last Option have just been emptied.
void CriterionDefaults(qelxl::Worksheet& ws, WorksheetType kind, const Matrix& l, long first, long last) {
    for (long r = first; r <= last; ++r) {
        ws.Cells(r, ImportanceColumn(kind)).SetValue(1.0);
        if (kind == qelPugh) ws.Cells(r, PughLayout::kDatumColumn).Interior().SetColorIndex(kDatumFill);
        if (kind == qelTOPSIS) ws.Cells(r, TOPSISLayout{l}.GoalColumn()).SetValue(kDefaultGoal);
        if (kind == qelQELMatrix) ws.Cells(r, QELLayout{l}.ScoreMethodColumn()).SetValue(kDefaultScoreMethod);
    }
}

// The rows of a matrix of l.n Criteria that follow its Criteria: before k
// Criteria come, the TOPSIS block (empty rows formatted like its last) and the
// Qel detail block (copies of its first row, hidden with it) grow by k rows at
// their end, so each keeps one row per Criterion.
void GrowBlock(qelxl::Worksheet& ws, WorksheetType kind, const Matrix& l, long k) {
    if (kind == qelTOPSIS) {
        const TOPSISLayout t{l};
        InsertCopies(ws, true, t.LastBlockRow(), t.LastBlockRow() + 1, k);
        Cells(ws, t.LastBlockRow() + 1, 1, t.LastBlockRow() + k, 1).EntireRow().ClearContents();
    } else if (kind == qelQELMatrix) {
        const QELLayout q{l};
        InsertCopies(ws, true, q.FirstDetailRow(), q.LastDetailRow() + 1, k);
    }
}

// Every row of the Qel detail block a copy of its first row until the next
// calculation; all hidden when the first is.
void RebuildDetails(qelxl::Worksheet& ws, const QELLayout& q) {
    Cells(ws, q.FirstDetailRow(), QELLayout::kDetailFirstColumn, q.LastDetailRow(), q.LastOptionColumn())
        .FillDown();
    if (ws.Rows(q.FirstDetailRow()).Hidden())
        Cells(ws, q.FirstDetailRow(), 1, q.LastDetailRow(), 1).EntireRow().SetHidden(true);
}

// New Criteria on rows `first` .. `first + k - 1` of a matrix now of l.n Criteria.
void NewCriteria(qelxl::Worksheet& ws, WorksheetType kind, const Matrix& l, long first, long k) {
    ClearToDefault(Cells(ws, first, Matrix::kCriterionNumberColumn, first + k - 1, l.LastOptionColumn()));
    CriterionDefaults(ws, kind, l, first, first + k - 1);
    if (kind == qelQELMatrix) RebuildDetails(ws, QELLayout{l});
}

// The heading (label) merged again over m Options (n Criteria) and framed
// from `from`, the first column (row) the edit moved; the numbers.
void CloseOptions(qelxl::Worksheet& ws, long m, long from) {
    MergeOptionsHeading(ws, m, from);
    RenumberOptions(ws, m);
}

void CloseCriteria(qelxl::Worksheet& ws, long n, long from) {
    MergeCriteriaLabel(ws, n, from);
    RenumberCriteria(ws, n);
}

bool Confirm(const char* question) {
    return qel::MsgBox(std::string(question) + "\n\nThis command cannot be undone.",
                       qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") == qel::vbYes;
}

// k new Options at column `at` (the Options from there on move right) or k
// new Criteria at row `at` (the rows from there on move down), inside the
// caller's bracket; `l` holds the counts afterwards.
void PlaceOptions(qelxl::Worksheet& ws, WorksheetType kind, Matrix& l, long at, long k) {
    UnmergeOptionsHeading(ws, l.m);
    InsertCopies(ws, false, Matrix::kFirstOptionColumn, at, k);
    l.m += k;
    m_Interface::SetNumberofColumns(l.m);
    ResetOptions(ws, kind, l, at, at + k - 1);
}

void PlaceCriteria(qelxl::Worksheet& ws, WorksheetType kind, Matrix& l, long at, long k) {
    UnmergeCriteriaLabel(ws, l.n);
    GrowBlock(ws, kind, l, k);
    InsertCopies(ws, true, Matrix::kFirstCriterionRow, at, k);
    l.n += k;
    m_Interface::SetNumberofRows(l.n);
    NewCriteria(ws, kind, l, at, k);
}

// Appending Options (`rows` false) or Criteria after the last one.
void Append(qelxl::Worksheet& ws, bool rows, long count, bool openBracket) {
    OnSheet current(ws);
    const WorksheetType kind = MatrixKind(ws);
    Matrix l = ReadMatrix(ws);
    if (count < 1) return;
    std::optional<m_Interface::EditBracket> bracket;
    if (openBracket) bracket.emplace();
    if (rows)
        PlaceCriteria(ws, kind, l, l.n + 9, count);
    else
        PlaceOptions(ws, kind, l, l.m + 10, count);
    if (!bracket) return;
    if (rows)
        CloseCriteria(ws, l.n, l.n - count + 9);
    else
        CloseOptions(ws, l.m, l.m - count + 10);
    bracket->finish();
}

// Inserting as many Options (Criteria) as the selection's first area spans,
// where it starts: before a selected one, after the last one from just right
// of (under) it or from the only one; elsewhere nothing happens.
void Insert(qelxl::Worksheet& ws, bool rows) {
    OnSheet current(ws);
    const WorksheetType kind = MatrixKind(ws);
    Matrix l = ReadMatrix(ws);
    const qelxl::Range s = SelectedArea(ws);
    const long k = rows ? s.RowsCount() : s.ColumnsCount(), at = rows ? s.Row() : s.Column();
    const long count = rows ? l.n : l.m;
    const long first = rows ? Matrix::kFirstCriterionRow : Matrix::kFirstOptionColumn;
    if (count + k >= kMaxItems) {
        Tell(rows ? "Maximum number of Criteria exceeded (" + std::to_string(kMaxItems) + ")"
                  : "Maximum number of Options reached (" + std::to_string(kMaxItems) + ").");
        return;
    }
    const bool append = (count == 1 && at == first) || at == first + count;
    if (!append && (at < first || at >= first + count)) return;
    m_Interface::EditBracket bracket;
    if (append)
        Append(ws, rows, k, false);
    else if (rows)
        PlaceCriteria(ws, kind, l, at, k);
    else
        PlaceOptions(ws, kind, l, at, k);
    l = ReadMatrix(ws);
    const long from = append ? first + count : at;
    if (rows)
        CloseCriteria(ws, l.n, from);
    else
        CloseOptions(ws, l.m, from);
    bracket.finish();
}

} // namespace

void AddOption(qelxl::Worksheet& ws, long count, bool openBracket) {
    qelcommon::Trapped(HandOver, "m_Selection.AddOption", [&] { Append(ws, false, count, openBracket); });
}

void AddCriterion(qelxl::Worksheet& ws, long count, bool openBracket) {
    qelcommon::Trapped(HandOver, "m_Selection.AddCriterion", [&] { Append(ws, true, count, openBracket); });
}

void AddOption(long N, bool& Prepare) {
    OnCurrent("m_Selection.AddOption", [&](qelxl::Worksheet& ws) { AddOption(ws, N, Prepare); });
}

void AddCriterion(long N, bool& Prepare) {
    OnCurrent("m_Selection.AddCriterion", [&](qelxl::Worksheet& ws) { AddCriterion(ws, N, Prepare); });
}

void InsertOption(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Selection.InsertOption", [&] { Insert(ws, false); });
}

void InsertCriterion(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Selection.InsertCriterion", [&] { Insert(ws, true); });
}

void InsertOption() {
    OnCurrent("m_Selection.InsertOption", [](qelxl::Worksheet& ws) { InsertOption(ws); });
}

void InsertCriterion() {
    OnCurrent("m_Selection.InsertCriterion", [](qelxl::Worksheet& ws) { InsertCriterion(ws); });
}

void DeleteOption(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Selection.DeleteOption", [&] {
        OnSheet current(ws);
        const WorksheetType kind = MatrixKind(ws);
        Matrix l = ReadMatrix(ws);
        if (!Confirm("Delete selected Options?")) return;
        m_Interface::EditBracket bracket;
        const qelxl::Range s = SelectedArea(ws);
        qelcommon::ProgressScope window("Deleting Options...", HostWindow());
        const long steps = s.ColumnsCount();
        // Right to left, so the columns still to come keep their places; the
        // Options end where the deletions so far have moved them.
        long d = 0;
        for (long c = s.Column() + s.ColumnsCount() - 1; c >= s.Column(); --c) {
            if (c < Matrix::kFirstOptionColumn || c > l.LastOptionColumn() - d) continue;
            if (d < l.m - 1) {
                ws.Columns(c).Delete();
                ++d;
                window.Step(d, steps);
            } else {
                // The last Option stays, emptied.
                ClearToDefault(Cells(ws, Matrix::kOptionNumberRow, c, l.LastCriterionRow(), c));
                if (kind == qelPugh)
                    Cells(ws, Matrix::kOptionNumberRow, c, l.LastCriterionRow(), c)
                        .Interior()
                        .SetPattern(qelxl::xlNone);
            }
        }
        l.m -= d;
        m_Interface::SetNumberofColumns(l.m);
        ws.Cells(Matrix::kOptionsHeadingRow, Matrix::kFirstOptionColumn).SetValue("Options");
        MergeOptionsHeading(ws, l.m, s.Column(), true);
        RenumberOptions(ws, l.m);
        bracket.finish();
    });
}

void DeleteCriterion(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Selection.DeleteCriterion", [&] {
        OnSheet current(ws);
        const WorksheetType kind = MatrixKind(ws);
        Matrix l = ReadMatrix(ws);
        if (!Confirm("Delete selected Criteria?")) return;
        m_Interface::EditBracket bracket;
        const qelxl::Range s = SelectedArea(ws);
        UnmergeCriteriaLabel(ws, l.n);
        long d = 0;
        for (long r = s.Row() + s.RowsCount() - 1; r >= s.Row(); --r) {
            if (r < Matrix::kFirstCriterionRow || r > l.LastCriterionRow() - d) continue;
            if (d < l.n - 1) {
                const long now = l.n - d;
                ws.Rows(r).Delete();
                // Its row of the block below the matrix goes with it.
                if (kind != qelPugh) ws.Rows(r + now + 1).Delete();
                ++d;
            } else {
                // The last Criterion stays, emptied, with the kind's defaults;
                // a TOPSIS Goal keeps its value.
                ClearToDefault(Cells(ws, r, Matrix::kCriterionNumberColumn, r, l.LastOptionColumn()));
                if (kind == qelTOPSIS)
                    ws.Cells(r, ImportanceColumn(kind)).SetValue(1.0);
                else
                    CriterionDefaults(ws, kind, l, r, r);
            }
        }
        l.n -= d;
        m_Interface::SetNumberofRows(l.n);
        ws.Cells(Matrix::kFirstCriterionRow, Matrix::kCriteriaColumn).SetValue("Criteria");
        CloseCriteria(ws, l.n, s.Row());
        bracket.finish();
    });
}

void DeleteOption() {
    OnCurrent("m_Selection.DeleteOption", [](qelxl::Worksheet& ws) { DeleteOption(ws); });
}

void DeleteCriterion() {
    OnCurrent("m_Selection.DeleteCriterion", [](qelxl::Worksheet& ws) { DeleteCriterion(ws); });
}

} // namespace qelTavrin3::m_Selection
