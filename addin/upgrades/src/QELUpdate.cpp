// Qel scoring matrices of older releases: release 2.x rebuilt in a new
// workbook, releases 3.0 to 3.2 given the current entry rule and range
// formulas in place.
#include "qelTavrin3/m_Update.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/SelectionLayout.h"
#include "qelTavrin3/SelectionTemplates.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "internal.h"
#include "upgrade_internal.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

#include <array>
#include <vector>

namespace qelTavrin3::m_Update {

using namespace detail;
using m_Selection::QELLayout;

namespace {

// Release-2.x columns of a criterion row and where the current layout keeps
// them: the limits swap sides and everything right of column 5 moves one on.
struct Moved {
    long from, to;
};
// The position in this table is also the index into OldQEL::criteria, so reading and writing stay
// in step. For instance, entry 2 is read from old column 7 and written to the LSL column.
constexpr std::array<Moved, 6> kQELColumns = {Moved{3, 3},
                                              Moved{4, 4},
                                              Moved{7, QELLayout::kLSLColumn},
                                              Moved{6, QELLayout::kTargetColumn},
                                              Moved{5, QELLayout::kUSLColumn},
                                              Moved{8, QELLayout::kImportanceColumn}};

struct OldQEL {
    TitleBlock titles;
    std::string name;
    long n = 0, m = 0;
    std::vector<std::array<std::string, 7>> criteria; // the moved columns, then the score method
    std::vector<std::array<std::string, 2>> options;  // number and name
    // By criterion, then option, kept as the text that was read.
    std::vector<std::vector<std::string>> values;
};

// Takes the whole old matrix into memory without changing the sheet. Criteria start at row 9 and
// options at column 9, hence the "+ 8" on both 1-based counters.
OldQEL ReadOldQEL(qelxl::Worksheet& ws) {
    OldQEL old;
    // Both counts are read first, from A1 and A2, because they bound the loops and place the score
    // method column.
    old.n = Count(ws, 1, 1);
    old.m = Count(ws, 2, 1);
    old.titles = ReadTitleBlock(ws);
    old.name = ws.GetName();
    for (long i = 1; i <= old.n; ++i) {
        std::array<std::string, 7>& c = old.criteria.emplace_back();
        for (std::size_t k = 0; k < kQELColumns.size(); ++k)
            c[k] = Text(ws, i + 8, kQELColumns[k].from);
        // The score method stands just right of the last option: with 4 options in columns 9 to 12
        // it is in column 13. As this depends on m, it cannot be part of the fixed column table.
        c[6] = Text(ws, i + 8, old.m + 9);
    }
    for (long j = 1; j <= old.m; ++j)
        old.options.push_back({Text(ws, 7, j + 8), Text(ws, 8, j + 8)});
    for (long i = 1; i <= old.n; ++i) {
        std::vector<std::string>& row = old.values.emplace_back();
        for (long j = 1; j <= old.m; ++j)
            row.push_back(Text(ws, i + 8, j + 8));
    }
    return old;
}

} // namespace

// Reads the old matrix, has a new workbook made, grows its matrix to the old size and only then
// fills it in. The old worksheet is only read.
void UpdateQELWorksheet() {
    Guarded("UpdateQELWorksheet", [] {
        const OldQEL old = ReadOldQEL(qelTavrin3::detail::Sheet());
        // When no new worksheet was made, the update ends before any setting or cell is touched.
        if (!CreateInNewWorkbook(qelQELMatrix, old.name)) return;
        // Stays off while the matrix is grown and filled cell by cell, and goes back on after the
        // last value.
        m_Interface::SetAutoCalculate(false);
        // The new matrix already has one criterion and one option, so 5 criteria need 4 more rows.
        // The layout below holds only once both calls have run.
        m_Interface::AddRowToWorksheet(old.n - 1);
        m_Interface::AddColumnToWorksheet(old.m - 1);
        SetScreenUpdating(false);
        qelxl::Worksheet& ws = qelTavrin3::detail::Sheet();
        const QELLayout l{{old.n, old.m}};
        WriteTitleBlock(ws, old.titles);
        for (long i = 1; i <= old.n; ++i) {
            const std::array<std::string, 7>& c = old.criteria[static_cast<std::size_t>(i - 1)];
            for (std::size_t k = 0; k < kQELColumns.size(); ++k)
                ws.Cells(l.CriterionRow(i), kQELColumns[k].to).SetValue(c[k]);
            // Written apart from the table's columns, since its place moves with the number of
            // options.
            ws.Cells(l.CriterionRow(i), l.ScoreMethodColumn()).SetValue(c[6]);
        }
        for (long j = 1; j <= old.m; ++j) {
            const std::array<std::string, 2>& o = old.options[static_cast<std::size_t>(j - 1)];
            ws.Cells(QELLayout::kOptionNumberRow, l.OptionColumn(j)).SetValue(o[0]);
            ws.Cells(QELLayout::kOptionNameRow, l.OptionColumn(j)).SetValue(o[1]);
        }
        for (long i = 1; i <= old.n; ++i)
            for (long j = 1; j <= old.m; ++j)
                ws.Cells(l.CriterionRow(i), l.OptionColumn(j))
                    .SetValue(old.values[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)]);
        m_Interface::SetAutoCalculate(true);
        SetScreenUpdating(true);
    });
}

// Works on the current worksheet itself: lifts the protection, replaces the entry rule and the
// range formulas, stamps the current version and protects the sheet again. Entered values are not
// rewritten.
void UpdateQEL3Worksheet() {
    Guarded("UpdateQEL3Worksheet", [] {
        // The rule and the formulas are built as text, so their arguments have to be parted by the
        // separator in use here.
        const std::string sep = m_Interface::GetListSeparator();
        const QELLayout l{
            {AtLeastOne(m_Interface::GetNumberofRows()), AtLeastOne(m_Interface::GetNumberofColumns())}};
        qelxl::Worksheet& ws = qelTavrin3::detail::Sheet();
        qelxl::Application& app = qelTavrin3::detail::App();
        ws.Unprotect(WorksheetPassword());
        // Keeps the add-in's event handlers from answering the edits below; switched on again as
        // the last step.
        app.SetEnableEvents(false);

        // One rule over the block, written for its first cell: each cell reads
        // it with its own address and its own row's score method.
        const qelxl::Range block =
            ws.Range(ws.Cells(QELLayout::kFirstCriterionRow, QELLayout::kFirstOptionColumn),
                     ws.Cells(l.LastCriterionRow(), l.LastOptionColumn()));
        // The old rule is removed first, as a range in Excel takes no second validation through
        // Add.
        block.Validation().Delete();
        block.Validation().Add(qelxl::xlValidateCustom, qelxl::xlValidAlertStop, qelxl::xlBetween,
                               m_Selection::QELEntryRule(QELLayout::kFirstCriterionRow,
                                                         QELLayout::kFirstOptionColumn, l.ScoreMethodColumn(),
                                                         sep));
        qelxl::Validation& rule = block.Validation().Rule();
        rule.ErrorTitle = m_Selection::kQELEntryTitle;
        rule.ErrorMessage = m_Selection::kQELEntryMessage;
        // "@" is the text format, so later entries are kept as typed and not turned into numbers
        // or dates.
        block.SetNumberFormat("@");

        for (long i = 1; i <= l.n; ++i) {
            const long r = l.CriterionRow(i);
            // The importance cell, row-absolute, anchors the criterion's options.
            const std::string anchor = "I$" + std::to_string(r);
            // Entered as array formulas so that they are worked out over the whole run of options.
            // The first argument picks the end of the range: false for the minimum, true for the
            // maximum. For row 12 the anchor is I$12.
            ws.Cells(r, l.MinimumColumn())
                .SetFormulaArray(m_Selection::QELRangeFormula(false, r, l.ScoreMethodColumn(), sep, anchor));
            ws.Cells(r, l.MaximumColumn())
                .SetFormulaArray(m_Selection::QELRangeFormula(true, r, l.ScoreMethodColumn(), sep, anchor));
        }
        // Stamped after the rule and all formulas are in place, so an exception thrown earlier
        // leaves the old version on the sheet.
        m_Interface::SetCurrentWorksheetVersion();
        ws.Protect(WorksheetPassword(), true, true, true, true);
        app.SetEnableEvents(true);
    });
}

} // namespace qelTavrin3::m_Update
