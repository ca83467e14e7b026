// The TOPSIS matrix: the relative closeness of every complete Option to the
// ideal solution, from vector-normalised values weighted by the Criteria's
// importances, and the two checks that must pass first. Every closeness is
// computed before anything is written.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/errorhandler.h"
#include "qel/sheet/annotations.h"

#include <cmath>
#include <string>
#include <vector>

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

// Which Options hold a number in every Criterion, from the current
// worksheet's counts (none when a count is missing).
std::vector<bool> CompleteOptions(qelxl::Worksheet& ws, long n, long m) {
    std::vector<bool> complete(static_cast<size_t>(std::max(0L, m)), false);
    if (n < 1 || m < 1) return complete;
    const qelxl::Grid values =
        Cells(ws, Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn, n + 8, m + 9).Values();
    for (size_t j = 0; j < complete.size(); ++j) {
        bool all = true;
        for (const auto& row : values)
            all = all && m_Interface::IsNumber(row[j]);
        complete[j] = all;
    }
    return complete;
}

// The cells of the matrix that hold no number, row by row, as the user reads
// them ("J11, K11 and L11"); past a dozen, how many more.
std::string CellsWithoutNumbers(qelxl::Worksheet& ws, long n, long m) {
    constexpr size_t kNamed = 12;
    std::vector<std::string> cells;
    size_t more = 0;
    const qelxl::Grid values =
        Cells(ws, Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn, n + 8, m + 9).Values();
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < values[i].size(); ++j) {
            if (m_Interface::IsNumber(values[i][j])) continue;
            if (cells.size() == kNamed) {
                ++more;
                continue;
            }
            cells.push_back(qelxl::ColumnLetters(Matrix::kFirstOptionColumn + static_cast<long>(j)) +
                            std::to_string(Matrix::kFirstCriterionRow + static_cast<long>(i)));
        }
    std::string text;
    for (size_t k = 0; k < cells.size(); ++k)
        text += (k == 0 ? "" : k + 1 == cells.size() && !more ? " and " : ", ") + cells[k];
    if (more) text += " and " + std::to_string(more) + " more";
    return text;
}

// An ideal as the check reads it: an empty cell is 0, a numeric text its number.
double IdealValue(const qel::Variant& v) {
    if (v.IsEmpty()) return 0;
    if (v.IsDouble()) return v.AsDouble();
    if (v.IsString())
        if (std::optional<double> d = LocaleNumber(v.AsString())) return *d;
    qel::Raise(qel::vb::TypeMismatch, "qelTavrin3", "An ideal of the TOPSIS matrix is no number.");
}

// The importance of Criterion i through its text form: a number keeps 15
// significant digits; an empty cell or a word stops the calculation.
double Weight(const qel::Variant& v, size_t i) {
    if (!v.IsError())
        if (std::optional<double> d = ValueAsNumber(v)) return *d;
    qel::Raise(qel::kErrorKindUserInput, "qelTavrin3",
               "The importance of Criterion " + std::to_string(i + 1) + " is no number.");
}

// The closeness of each Option, nothing for an incomplete one.
std::vector<std::optional<double>> Closeness(qelxl::Worksheet& ws) {
    const TOPSISLayout l = ReadTOPSIS(ws);
    const size_t n = static_cast<size_t>(l.n), m = static_cast<size_t>(l.m);
    const std::vector<bool> complete = CompleteOptions(ws, l.n, l.m);
    const qelxl::Grid x = Cells(ws, Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn,
                                l.LastCriterionRow(), l.LastOptionColumn())
                              .Values();
    const qelxl::Grid imp = Cells(ws, Matrix::kFirstCriterionRow, TOPSISLayout::kImportanceColumn,
                                  l.LastCriterionRow(), TOPSISLayout::kImportanceColumn)
                                .Values();
    const qelxl::Grid goals =
        Cells(ws, Matrix::kFirstCriterionRow, l.GoalColumn(), l.LastCriterionRow(), l.GoalColumn()).Values();

    std::vector<double> w(n);
    std::vector<int> goal(n);
    double W = 0;
    for (size_t i = 0; i < n; ++i) {
        w[i] = Weight(imp[i][0], i);
        const qel::Variant& g = goals[i][0];
        // The Goal as its list takes it: "Minimize" is the goal "minimize".
        goal[i] = qelxl::IsListItem(g, "maximize") ? 1 : qelxl::IsListItem(g, "minimize") ? 2 : 0;
        W += w[i];
    }
    if (W == 0)
        qel::Raise(qel::kErrorKindUserInput, "qelTavrin3",
                   "The importances of the Criteria add up to 0. Change them so that their sum is not 0, "
                   "for instance by giving a Criterion an importance above 0.");
    for (double& wi : w)
        wi /= W;

    // Weighted normalised values, then the ideals, Criterion by Criterion.
    std::vector<std::vector<double>> v(n, std::vector<double>(m, 0));
    std::vector<double> best(n, 0), worst(n, 0);
    for (size_t i = 0; i < n; ++i) {
        double s = 0;
        for (size_t j = 0; j < m; ++j)
            if (complete[j]) s += x[i][j].AsDouble() * x[i][j].AsDouble();
        if (s == 0) s = 1E-299;
        double max = -1E+299, min = 1E+299;
        for (size_t j = 0; j < m; ++j) {
            if (!complete[j]) continue;
            v[i][j] = w[i] * (x[i][j].AsDouble() / std::sqrt(s));
            if (v[i][j] >= max) max = v[i][j];
            if (v[i][j] <= min) min = v[i][j];
        }
        if (goal[i] == 1) best[i] = max, worst[i] = min;
        if (goal[i] == 2) best[i] = min, worst[i] = max;
    }

    std::vector<std::optional<double>> c(m);
    for (size_t j = 0; j < m; ++j) {
        if (!complete[j]) continue;
        double plus = 0, minus = 0;
        for (size_t i = 0; i < n; ++i) {
            plus += (v[i][j] - best[i]) * (v[i][j] - best[i]);
            minus += (v[i][j] - worst[i]) * (v[i][j] - worst[i]);
        }
        const double sPlus = std::sqrt(plus), sMinus = std::sqrt(minus);
        c[j] = qel::CheckedDivide(sMinus, sMinus + sPlus);
    }
    return c;
}

} // namespace

bool CheckTOPSIS1(qelxl::Worksheet& ws, bool quiet) {
    return qelcommon::Trapped(HandOver, "m_Selection.CheckTOPSIS1", true, [&] {
        OnSheet current(ws);
        const long n = m_Interface::GetNumberofRows(), m = m_Interface::GetNumberofColumns();
        long complete = 0;
        for (bool c : CompleteOptions(ws, n, m))
            complete += c ? 1 : 0;
        if (complete >= 2) return true;
        if (quiet) return false;
        std::string text = "Problem: At least two Options must have all the Criteria filled out before the TOPSIS "
                           "matrix can be analyzed.";
        if (n >= 1 && m >= 1)
            if (const std::string cells = CellsWithoutNumbers(ws, n, m); !cells.empty())
                text += "\n\nCells without a number: " + cells + ".";
        Tell(text);
        return false;
    });
}

bool CheckTOPSIS2(qelxl::Worksheet& ws, bool quiet) {
    return qelcommon::Trapped(HandOver, "m_Selection.CheckTOPSIS2", true, [&] {
        OnSheet current(ws);
        const long n = m_Interface::GetNumberofRows(), m = m_Interface::GetNumberofColumns();
        double D = 0;
        if (n >= 1 && m >= 1) {
            const TOPSISLayout l{{n, m}};
            const qelxl::Grid ideals = Cells(ws, Matrix::kFirstCriterionRow, l.NegativeIdealColumn(),
                                             l.LastCriterionRow(), l.PositiveIdealColumn())
                                           .Values();
            for (const auto& row : ideals)
                D += std::abs(IdealValue(row[1]) - IdealValue(row[0]));
        }
        if (D != 0) return true;
        if (!quiet)
            Tell("Problem: The positive and negative ideal solutions are identical.  Change at least one "
                 "value in the "
                 "matrix.");
        return false;
    });
}

bool CheckTOPSIS1(bool quiet) {
    return OnCurrent("m_Selection.CheckTOPSIS1", true,
                     [&](qelxl::Worksheet& ws) { return CheckTOPSIS1(ws, quiet); });
}

bool CheckTOPSIS2(bool quiet) {
    return OnCurrent("m_Selection.CheckTOPSIS2", true,
                     [&](qelxl::Worksheet& ws) { return CheckTOPSIS2(ws, quiet); });
}

void CalculateTOPSISScores(qelxl::Worksheet& ws, bool asked) {
    qelcommon::Trapped(HandOver, "m_Selection.CalculateTOPSISScores", [&] {
        OnSheet current(ws);
        bool ok = true;
        if (!asked && m_Interface::GetAutoCalculate()) {
            // Both checks run, quietly.
            const bool ideals = CheckTOPSIS2(ws, true);
            const bool complete = CheckTOPSIS1(ws, true);
            ok = ideals && complete;
        } else {
            ok = CheckTOPSIS1(ws, false) && CheckTOPSIS2(ws, false);
        }
        // Results the checks refuse to bring up to date are out of date: the
        // inputs changed since they were calculated.
        if (!ok) {
            MarkOutOfDate(ws);
            return;
        }
        const std::vector<std::optional<double>> c = Closeness(ws);
        const TOPSISLayout l = ReadTOPSIS(ws);
        // An incomplete Option's total is blank, as the spreadsheet leaves a cell
        // given the empty text: the chart's data row (ISBLANK) then draws it as
        // a sliver, and other programs, which read an empty text as blank, agree.
        qelxl::Grid totals(1);
        for (const std::optional<double>& cj : c)
            totals[0].push_back(cj ? qel::Variant(*cj) : qel::Variant());

        m_Interface::EditBracket bracket;
        Cells(ws, l.TotalRow(), Matrix::kFirstOptionColumn, l.TotalRow(), l.LastOptionColumn())
            .SetValues(totals);
        m_Interface::SetCalculated(true);
        bracket.finish();
    });
}

void CalculateTOPSISScores() {
    OnCurrent("m_Selection.CalculateTOPSISScores", [](qelxl::Worksheet& ws) { CalculateTOPSISScores(ws, true); });
}

} // namespace qelTavrin3::m_Selection
