// The Qel matrix's calculation: every Criterion x Option value scored by its
// Criterion's method into the detail block, each Option's scores summed into
// the total row. Everything is read and converted first; only a run that got
// that far opens the bracket and writes.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/QELCheck.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QELCheck.h"
#include "qelTavrin3/m_QELscore.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/errorhandler.h"
#include "qel/rounding.h"

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

// A limit or range cell as the calculation takes it: a number as the check
// reads it (LimitValue); anything else stays as it is.
qel::Variant Converted(const qel::Variant& v) {
    if (v.IsEmpty()) return v;
    if (std::optional<double> d = LimitValue(v)) return *d;
    return v;
}

// The importance of Criterion i: a blank cell is 0; a word stops the calculation.
double ImportanceValue(const qel::Variant& v, size_t i) {
    if (v.IsEmpty()) return 0;
    if (v.IsDouble()) return v.AsDouble();
    if (v.IsBool()) return v.AsBool() ? -1 : 0;
    if (v.IsString())
        if (std::optional<double> d = LocaleNumber(v.AsString())) return *d;
    qel::Raise(qel::kErrorKindUserInput, "qelTavrin3",
               "The importance of Criterion " + std::to_string(i + 1) + " is no number.");
}

struct Criterion {
    qel::Variant LSL, Target, USL, Minimum, Maximum;
    double importance = 0;
    std::string method;
};

// One value scored against its Criterion; a score that cannot be computed
// raises (the caller names the cell).
double Score(const Criterion& c, const qel::Variant& v) {
    using m_QELscore::ScoreOf;
    const std::string text = qel::CStr(v);
    const bool pnc = c.method == "1-PNC";
    const size_t semi = text.find(';');
    auto present = [](const qel::Variant& x) { return x.IsDouble(); };
    if (text.empty()) return 0;
    if (semi == std::string::npos && !pnc) {
        std::optional<double> x = LocaleNumber(text);
        return ScoreOf(x ? qel::Variant(*x) : v, c.Target, c.LSL, c.USL, x.has_value(), present(c.Target),
                       present(c.LSL), present(c.USL), c.method, c.Minimum, c.Maximum, c.importance,
                       present(c.Maximum), present(c.Minimum), qel::Variant(), false);
    }
    if (semi != std::string::npos && pnc) {
        const std::string meanText = text.substr(0, semi), sdText = text.substr(semi + 1);
        std::optional<double> mean = LocaleNumber(meanText);
        std::optional<double> sd = LocaleNumber(sdText);
        const bool sdValid = sd && *sd > 0;
        return ScoreOf(mean ? qel::Variant(*mean) : qel::Variant(meanText), c.Target, c.LSL, c.USL,
                       mean.has_value(), present(c.Target), present(c.LSL), present(c.USL), c.method, c.Minimum,
                       c.Maximum, c.importance, present(c.Maximum), present(c.Minimum),
                       sdValid ? qel::Variant(*sd) : qel::Variant(1.0), sdValid);
    }
    return 0;
}

} // namespace

bool CheckQELMatrix(qelxl::Worksheet& ws, bool autoCalculate) {
    OnSheet current(ws);
    QELCheckResult result;
    // A check that cannot finish is reported once under its own name; what it
    // found by then stands. The gate refuses what the dialog shows as a Problem.
    qelcommon::Trapped(HandOver, "frm_QELCheck.Check", [&] { RunQELCheck(ws, result); });
    const bool ok = !result.Refused();
    if (!ok && !autoCalculate) {
        frm_QELCheck dialog(std::move(result), HostWindow());
        ShowModal(dialog);
    }
    return ok;
}

bool CheckQELMatrix(bool& autoCalculate) {
    return OnCurrent("m_Selection.CheckQELMatrix", true,
                     [&](qelxl::Worksheet& ws) { return CheckQELMatrix(ws, autoCalculate); });
}

void CalculateQELScores(qelxl::Worksheet& ws, bool asked) {
    qelcommon::Trapped(HandOver, "m_Selection.CalculateQELScores", [&] {
        OnSheet current(ws);
        // The counts first: a matrix without them is reported once, here.
        const QELLayout l = ReadQEL(ws);
        // Scores the check refuses to bring up to date no longer follow the
        // entries: they are marked out of date, as a refused TOPSIS is.
        if (!CheckQELMatrix(ws, !asked && m_Interface::GetAutoCalculate())) {
            MarkOutOfDate(ws);
            return;
        }
        const size_t n = static_cast<size_t>(l.n), m = static_cast<size_t>(l.m);
        const qelxl::Grid specs = Cells(ws, Matrix::kFirstCriterionRow, QELLayout::kLSLColumn,
                                        l.LastCriterionRow(), QELLayout::kImportanceColumn)
                                      .Values();
        const qelxl::Grid right = Cells(ws, Matrix::kFirstCriterionRow, l.ScoreMethodColumn(),
                                        l.LastCriterionRow(), l.MaximumColumn())
                                      .Values();
        const qelxl::Grid values = Cells(ws, Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn,
                                         l.LastCriterionRow(), l.LastOptionColumn())
                                       .Values();
        std::vector<Criterion> criteria(n);
        for (size_t i = 0; i < n; ++i) {
            Criterion& c = criteria[i];
            c.USL = Converted(specs[i][2]);
            c.LSL = Converted(specs[i][0]);
            c.Target = Converted(specs[i][1]);
            c.importance = ImportanceValue(specs[i][4], i);
            c.Minimum = Converted(right[i][1]);
            c.Maximum = Converted(right[i][2]);
            c.method = ScoreMethodOf(right[i][0]);
        }
        qelxl::Grid scores(n, std::vector<qel::Variant>(m));
        qelxl::Grid totals(1, std::vector<qel::Variant>(m));
        for (size_t j = 0; j < m; ++j) {
            double total = 0;
            for (size_t i = 0; i < n; ++i) {
                double s = 0;
                try {
                    s = Score(criteria[i], values[i][j]);
                } catch (const qel::Error& e) {
                    // The first cell that cannot be scored stops the whole run,
                    // with one message that says where; nothing is written.
                    const long row = l.CriterionRow(static_cast<long>(i) + 1);
                    const long column = l.OptionColumn(static_cast<long>(j) + 1);
                    qel::Raise(qel::kErrorKindUserInput, "qelTavrin3",
                               "Criterion " + std::to_string(i + 1) + ", Option " + std::to_string(j + 1) +
                                   " (cell $" + qelxl::ColumnLetters(column) + "$" + std::to_string(row) +
                                   ") cannot be scored (" + e.Description() +
                                   "). Check the Criterion's LSL, Target and USL.");
                }
                scores[i][j] = s;
                total += s;
            }
            totals[0][j] = total;
        }

        m_Interface::EditBracket bracket;
        Cells(ws, l.FirstDetailRow(), Matrix::kFirstOptionColumn, l.LastDetailRow(), l.LastOptionColumn())
            .SetValues(scores);
        Cells(ws, l.TotalRow(), Matrix::kFirstOptionColumn, l.TotalRow(), l.LastOptionColumn())
            .SetValues(totals);
        m_Interface::SetCalculated(true);
        bracket.finish();
    });
}

void CalculateQELScores() {
    OnCurrent("m_Selection.CalculateQELScores", [](qelxl::Worksheet& ws) { CalculateQELScores(ws, true); });
}

void SetSelectionImportanceNumberFormat(qelxl::Worksheet& ws, long mode, long decimals) {
    qelcommon::Trapped(HandOver, "m_Selection.SetSelectionImportanceNumberFormat", [&] {
        OnSheet current(ws);
        const Matrix l = ReadMatrix(ws);
        const long column = ImportanceColumn(m_Interface::GetWorksheetType());
        qelxl::Range importances =
            Cells(ws, Matrix::kFirstCriterionRow, column, l.LastCriterionRow(), column);
        if (mode == 1) {
            importances.SetNumberFormat(DecimalFormat(decimals));
        } else if (mode == 0) {
            for (long r = Matrix::kFirstCriterionRow; r <= l.LastCriterionRow(); ++r) {
                qelxl::Range cell = ws.Cells(r, column);
                const qel::Variant v = cell.Value();
                if (v.IsEmpty() || (v.IsString() && v.AsString().empty())) continue;
                // A whole number of 16 bits, halves to the even neighbour.
                cell.SetValue(static_cast<double>(qel::CheckedInt(qel::CDbl(v))));
            }
            importances.SetNumberFormat(DecimalFormat(0));
        }
    });
}

void SetSelectionImportanceNumberFormat(long& mode, long& decimals) {
    OnCurrent("m_Selection.SetSelectionImportanceNumberFormat",
              [&](qelxl::Worksheet& ws) { SetSelectionImportanceNumberFormat(ws, mode, decimals); });
}

} // namespace qelTavrin3::m_Selection
