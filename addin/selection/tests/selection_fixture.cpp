/*
 * Drives a selection matrix the way a user does and then judges the worksheet that results. The
 * fixture's methods create a matrix, type values into it and answer a dialog that a command opens;
 * they work on the current worksheet, which NewMatrix sets. Invariants takes a worksheet instead,
 * reads the counts stored in it, derives from them where everything must stand, and compares that
 * with the cells, formats, formulas and entry rules found there. It collects sentences rather than
 * failing by itself, so a test can call it after any edit and expect an empty list.
 */
#include "selection_fixture.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/SelectionTemplates.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "common/ErrorReporting.h"
#include "common/WorksheetSettings.h"

#include "qel/errorhandler.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <cctype>

namespace seltest {

namespace {

// Takes the row first but writes the column first, as an address does: Where(9, 10) is "J9".
std::string Where(long r, long c) {
    return qelxl::ColumnLetters(c) + std::to_string(r);
}

// The formula is put in upper case before the search, so `part` must be given in upper case or it
// is not found. A plain text that merely contains `part` fails, because the first character must
// be "=".
bool FormulaHas(qelxl::Worksheet& ws, long r, long c, const std::string& part) {
    std::string f = ws.Cells(r, c).Formula();
    // The character goes through unsigned char because toupper is undefined for the negative
    // values a plain char can have.
    std::transform(f.begin(), f.end(), f.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return !f.empty() && f[0] == '=' && f.find(part) != std::string::npos;
}

// A formula text as the engine writes it back once it has moved it: upper
// case, no blanks.
std::string Canonical(std::string f) {
    // Blanks inside quoted texts go too. That does no harm, since both formulas of a comparison
    // pass through here.
    f.erase(std::remove(f.begin(), f.end(), ' '), f.end());
    std::transform(f.begin(), f.end(), f.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return f;
}

} // namespace

void SelectionTest::AddTemplates(qel::addinbook::TemplateRegistry& registry) {
    qelTavrin3::m_Selection::RegisterTemplates(registry);
}

void SelectionTest::AddServices() {
    qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
}

// The worksheet starts with one Criterion and one Option, and the last two arguments say how many
// to add: n = 3, m = 2 passes 2 and 1. Both n and m must therefore be at least 1.
qelxl::Worksheet& SelectionTest::NewMatrix(WorksheetType kind, long n, long m, const std::string& name) {
    tavrin->CreateWorksheet(kind, name, false, false, "Title", "Project", "Owner", n - 1, m - 1);
    qelxl::Worksheet& ws = Sheet();
    // EXPECT and not ASSERT, which gtest allows only in functions that return void.
    EXPECT_EQ(ws.GetName(), name);
    user->ActivateSheet(ws);
    return ws;
}

// Takes no worksheet and so answers for the current one; after a second NewMatrix the counts are
// those of the new matrix.
Matrix SelectionTest::Counts() const {
    return {qelTavrin3::m_Interface::GetNumberofRows(), qelTavrin3::m_Interface::GetNumberofColumns()};
}

// Criterion 1, Option 1 is the cell J9, hence the offsets 9 and 10. Rows may differ in length;
// cells without a value are left as they are. A value that the entry rules refuse fails the test
// and names its cell.
void SelectionTest::Fill(const std::vector<std::vector<std::string>>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < values[i].size(); ++j)
            EXPECT_EQ(Type(static_cast<long>(i) + 9, static_cast<long>(j) + 10, values[i][j]),
                      qelxl::EntryResult::Accepted)
                << "typing " << values[i][j] << " into "
                << Where(static_cast<long>(i) + 9, static_cast<long>(j) + 10);
}

// A modal dialog keeps `command` from returning, so the answer has to come from inside the
// dialog's own event loop, where the timer goes on firing.
std::string SelectionTest::WithModal(const std::function<void()>& command,
                                     const std::function<void(QDialog&)>& act) {
    std::string shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The timer keeps ticking while the dialog is open and while `act` runs events; a name
        // already stored means the dialog has been dealt with.
        if (!modal || !shown.empty()) return;
        // Stored before `act` runs, both to stop a further tick from acting again and because
        // `act` may close the dialog.
        shown = modal->objectName().toStdString();
        if (act)
            act(*modal);
        else
            modal->close();
    });
    // Must start before the command, which may not return until the dialog has been closed.
    watch.start(5);
    command();
    watch.stop();
    return shown;
}

// Comparing as text lets a check treat a number and the same number typed as text alike; an error
// value takes a conversion of its own.
std::string Text(qelxl::Worksheet& ws, long row, long column) {
    const qel::Variant v = ws.Cells(row, column).Value();
    return v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v);
}

std::vector<std::string> Invariants(qelxl::Worksheet& ws) {
    std::vector<std::string> broken;
    auto fail = [&](const std::string& s) { broken.push_back(s); };
    using qelcommon::m_Interface::ReadBooleanSetting;
    using qelcommon::m_Interface::ReadNumberSetting;
    const long kind = ReadNumberSetting(ws, "qelWorksheetType").value_or(0);
    // A missing count turns into -1 and is reported just below, instead of sending the loops over
    // wrong cells.
    const Matrix l{ReadNumberSetting(ws, "qelNumberofRows").value_or(-1),
                   ReadNumberSetting(ws, "qelNumberofColumns").value_or(-1)};
    // All positions that follow are computed from the counts, so nothing further can be checked
    // without them.
    if (l.n < 1 || l.m < 1) {
        fail("the counts are below 1");
        return broken;
    }
    qelxl::SheetObjects& so = ws.Objects();
    const qelxl::Palette& palette = ws.Parent().Palette();
    // First row, first column, last row, last column: with 3 Options this is J6:L6. The merged
    // area must match exactly, so one left too wide after a deletion is reported as well.
    const qelxl::Area heading{6, 10, 6, l.LastOptionColumn()};
    if (!(so.Formats.MergeArea(6, 10) == heading)) fail("\"Options\" is not merged over the Options");
    if (Text(ws, 6, 10) != "Options") fail("the Options heading does not read \"Options\"");
    // With 3 Criteria this is B9:B11.
    const qelxl::Area label{9, 2, l.LastCriterionRow(), 2};
    if (!(so.Formats.MergeArea(9, 2) == label)) fail("\"Criteria\" is not merged over the Criteria");
    if (Text(ws, 9, 2) != "Criteria") fail("the Criteria label does not read \"Criteria\"");
    // Both framed all round: the edges of their outer cells.
    auto edge = [&](long row, long column, long which) {
        return ws.Cells(row, column).Borders(which).LineStyle() == qelxl::xlContinuous;
    };
    // Top and bottom are checked cell by cell, because a column added at the end could lack its
    // piece of the frame; left and right matter at the two outer cells alone.
    for (long c = 10; c <= l.LastOptionColumn(); ++c)
        if (!edge(6, c, qelxl::xlEdgeTop) || !edge(6, c, qelxl::xlEdgeBottom))
            fail("the Options heading is not framed above and below " + Where(6, c));
    if (!edge(6, 10, qelxl::xlEdgeLeft) || !edge(6, l.LastOptionColumn(), qelxl::xlEdgeRight))
        fail("the Options heading is not framed at its ends");
    for (long r = 9; r <= l.LastCriterionRow(); ++r)
        if (!edge(r, 2, qelxl::xlEdgeLeft) || !edge(r, 2, qelxl::xlEdgeRight))
            fail("the Criteria label is not framed left and right of " + Where(r, 2));
    if (!edge(9, 2, qelxl::xlEdgeTop) || !edge(l.LastCriterionRow(), 2, qelxl::xlEdgeBottom))
        fail("the Criteria label is not framed at its ends");
    // A missing setting counts as on. When it is off the numbers are not checked, since new items
    // then stay without one and the old ones keep theirs.
    if (ReadBooleanSetting(ws, "qelAutoNumber").value_or(true)) {
        for (long j = 1; j <= l.m; ++j)
            if (Text(ws, 7, l.OptionColumn(j)) != std::to_string(j))
                fail("Option " + std::to_string(j) + " is not numbered");
        for (long i = 1; i <= l.n; ++i)
            if (Text(ws, l.CriterionRow(i), 3) != std::to_string(i))
                fail("Criterion " + std::to_string(i) + " is not numbered");
    }
    const bool chart = ReadBooleanSetting(ws, "qelPareto").value_or(false);
    if (kind == qelTavrin3::qelPugh) {
        const PughLayout p{l};
        for (long i = 1; i <= l.n; ++i)
            if (so.Formats.At(p.CriterionRow(i), 9).Interior.ColorIndex(palette) != 15)
                fail("the datum cell " + Where(p.CriterionRow(i), 9) + " is not grey");
        // In the order of the three count rows, starting at BetterRow: k = 0 looks for "B", k = 1
        // for "S", k = 2 for "W".
        const char* marks[] = {"=\"B\"", "=\"S\"", "=\"W\""};
        for (long j = 1; j <= l.m; ++j)
            for (long k = 0; k < 3; ++k)
                if (!FormulaHas(ws, p.BetterRow() + k, p.OptionColumn(j), "SUMPRODUCT") ||
                    !FormulaHas(ws, p.BetterRow() + k, p.OptionColumn(j), marks[k]))
                    fail("no count of " + std::string(marks[k]) + " in " +
                         Where(p.BetterRow() + k, p.OptionColumn(j)));
        if (Text(ws, p.BetterRow(), 4) != "Sum of Better")
            fail("\"Sum of Better\" is not right under the Criteria");
        if (!chart && !ws.Rows(p.ChartRow()).Hidden()) fail("the chart row is shown without a chart");
    } else if (kind == qelTavrin3::qelTOPSIS) {
        const TOPSISLayout t{l};
        for (long i = 1; i <= l.n; ++i) {
            // Both ideals depend on the Goal, so each formula must compare with "maximize". With 2
            // Options the Goal is in column 12 and the ideals are in 13 and 14.
            if (!FormulaHas(ws, t.CriterionRow(i), t.NegativeIdealColumn(), "=\"MAXIMIZE\"") ||
                !FormulaHas(ws, t.CriterionRow(i), t.PositiveIdealColumn(), "=\"MAXIMIZE\""))
                fail("Criterion " + std::to_string(i) + " has no ideals in columns m + 11 and m + 12");
            if (Text(ws, t.CriterionRow(i), t.GoalColumn()).empty())
                fail("Criterion " + std::to_string(i) + " has no Goal in column m + 10");
        }
        if (Text(ws, t.TotalRow(), 4) != "Score") fail("\"Score\" is not right under the Criteria");
        if (!chart && !ws.Rows(t.ChartRow()).Hidden()) fail("the chart row is shown without a chart");
        if (!FormulaHas(ws, t.ChartDataRow(), 10, "ISBLANK"))
            fail("the chart data row is not two rows under the total");
    } else if (kind == qelTavrin3::qelQELMatrix) {
        const QELLayout q{l};
        for (long i = 1; i <= l.n; ++i) {
            // FormulaHas sees only the text, so whether Minimum is an array formula is asked
            // separately.
            if (!ws.Cells(q.CriterionRow(i), q.MinimumColumn()).HasArray() ||
                !FormulaHas(ws, q.CriterionRow(i), q.MinimumColumn(), "MIN(") ||
                !FormulaHas(ws, q.CriterionRow(i), q.MaximumColumn(), "MAX("))
                fail("Criterion " + std::to_string(i) +
                     " has no Minimum and Maximum in columns m + 11 and m + 12");
            if (Text(ws, q.CriterionRow(i), q.ScoreMethodColumn()).empty())
                fail("Criterion " + std::to_string(i) + " has no Score Method in column m + 10");
            for (long j = 1; j <= l.m; ++j) {
                // Null when the cell has no rule, which is why the pointer is tested before the
                // title and the formula.
                const qelxl::Validation* rule = so.Validation.At(q.CriterionRow(i), q.OptionColumn(j));
                // The expected formula is built for the cell's own position, so a rule that still
                // reads its former row after an insertion or deletion is caught. With 2 Options,
                // the rule of J9 must read its method from L9.
                if (!rule || rule->ErrorTitle != "Qel Data Entry Error")
                    fail("the value cell " + Where(q.CriterionRow(i), q.OptionColumn(j)) +
                         " has no entry rule");
                else if (Canonical(ws.Cells(q.CriterionRow(i), q.OptionColumn(j)).Validation().Formula1()) !=
                         Canonical(qelTavrin3::m_Selection::QELEntryRule(q.CriterionRow(i), q.OptionColumn(j),
                                                                         q.ScoreMethodColumn(), ",")))
                    fail("the entry rule of " + Where(q.CriterionRow(i), q.OptionColumn(j)) +
                         " reads another cell: " +
                         ws.Cells(q.CriterionRow(i), q.OptionColumn(j)).Validation().Formula1());
            }
        }
        if (Text(ws, q.TotalRow(), 4) != "Total Score")
            fail("\"Total Score\" is not right under the Criteria");
        // With 3 Criteria the total is on row 12, the caption on 13 and the details on 14 to 16,
        // which is 2n + 10.
        if (Text(ws, q.DetailCaptionRow(), 4) != "Score Details")
            fail("the detail caption is not on row n + 10");
        // A score of 0 passes; an empty cell, a text or an error value does not.
        for (long i = 1; i <= l.n; ++i)
            for (long j = 1; j <= l.m; ++j)
                if (!ws.Cells(q.DetailRow(i), q.OptionColumn(j)).Value().IsDouble())
                    fail("no score in the detail cell " + Where(q.DetailRow(i), q.OptionColumn(j)));
        // Checked without a chart only, as the row may be in use when there is one.
        if (!chart && !ws.Cells(q.ChartRow(), 10).Value().IsEmpty())
            fail("the detail block runs past row 2n + 10 into " + Where(q.ChartRow(), 10));
    }
    // Both are needed: the first keeps the user out, the second lets the program go on writing to
    // the protected cells.
    if (!ws.ProtectContents() || !ws.ProtectionMode())
        fail("the worksheet is not protected for the user interface only");
    return broken;
}

} // namespace seltest
