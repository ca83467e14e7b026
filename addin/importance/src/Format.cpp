// The formatting pass of the comparison matrix. What all cells share is set
// once on the whole matrix; the cells of one role are gathered column by
// column into one range per role, and each column's formulas go in with one
// write, so a pass costs what its cells cost and nothing per call.
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"

#include "importance_internal.h"

#include "common/CStringSplitter.h"
#include "common/EntryTrap.h"
#include "common/gui/ProgressScope.h"

#include "qel/index.h"
#include "qel/sheet/rangeformat.h"

#include <QString>

#include <chrono>
#include <vector>

namespace qelTavrin3::m_Importance {

using namespace detail;

namespace {

constexpr long kFormulaFill = 34; // light turquoise: cells the worksheet computes
constexpr long kBlack = 1, kWhite = 2;

std::string Absolute(long row, long column) {
    return "$" + qelxl::ColumnLetters(column) + "$" + std::to_string(row);
}

// 1 / a(j, i), or the empty text when it cannot be computed.
std::string ReciprocalFormula(long i, long j, const std::string& own, const std::string& sep) {
    const std::string r = "1/offset(" + own + sep + std::to_string(j - i) + sep + std::to_string(i - j) + ")";
    return "=if(iserror(" + r + ")=false" + sep + r + sep + "\"\")";
}

// a(i, j + 1) × a(j + 1, j): the judgement to the right times the one below
// the diagonal in this column.
std::string DerivedFormula(long i, long j, const std::string& own, const std::string& sep) {
    return "=offset(" + own + sep + "0" + sep + "1" + ")*offset(" + own + sep + std::to_string(j - i + 1) +
           sep + "0" + ")";
}

QString ProgressMessage(WorksheetType kind) {
    switch (kind) {
    case qelWhatImportance:
        return "Formatting Whats...";
    case qelCriterionImportance:
        return "Formatting Criteria...";
    default:
        return "Formatting Items...";
    }
}

PassCounters& Counters() {
    static PassCounters c;
    return c;
}

// Adds the pass's time to the counters however it ends.
class PassClock {
public:
    ~PassClock() {
        ++Counters().passes;
        Counters().seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

bool IsBlank(const qel::Variant& v) {
    return v.IsEmpty() || (v.IsString() && v.AsString().empty());
}

} // namespace

ScaleLists BuildScaleLists(std::string_view scale, std::string_view sep) {
    qelcommon::CStringSplitter split;
    split.Init(std::string(scale), ";");
    const long k = split.Count();
    ScaleLists out;
    if (k < 1) return out;
    for (long m = 1; m <= k; ++m) {
        out.list += split.Fields(m) + std::string(sep);
        out.message += split.Fields(m) + " ,";
    }
    for (long m = k - 1; m >= 1; --m) {
        out.list += "0 1/" + split.Fields(m) + (m == 1 ? "" : std::string(sep));
        out.message += "0 1/" + split.Fields(m) + (m == 1 ? "" : " ,");
    }
    return out;
}

PassCounters FormattingPasses() {
    return Counters();
}

void ResetFormattingPasses() {
    Counters() = {};
}

void FormatWhatImportanceMatrix() {
    PassClock clock;
    qelcommon::Trapped(HandOver, "m_Importance.FormatWhatImportanceMatrix", [&] {
        std::string scale = m_Interface::GetImportanceScale();
        if (scale.empty()) scale = "10;5;1";
        const std::string sep = m_Interface::GetListSeparator();
        const ScaleLists lists = BuildScaleLists(scale, sep);
        const Layout l = ReadLayout();
        const long n = l.n;
        const bool forced = m_Interface::GetForcedConsistency();
        qelxl::Worksheet& ws = Sheet();

        // A caller's window (a flow-down, a creation) shows this pass and stays
        // for the caller to close.
        qelcommon::ProgressScope window(ProgressMessage(m_Interface::GetWorksheetType()), HostWindow());
        // A pass of 200 items counts 80,200 steps.
        const long steps = n + 2 * n * n;
        long done = 0;
        window.Step(done, steps);

        // What every matrix cell shares.
        const long top = Layout::kFirstItemRow, left = Layout::kFirstMatrixColumn;
        qelxl::Range matrix = Cells(ws, top, left, l.LastItemRow(), l.LastMatrixColumn());
        m_QFD::MatrixBorders(matrix, false);
        matrix.Validation().Delete();
        matrix.Interior().SetColorIndex(0);
        matrix.SetLocked(false);
        matrix.SetFormulaHidden(false);
        matrix.SetNumberFormat("# ?/??");
        matrix.DeleteFormatConditions();
        matrix.Font().SetColorIndex(kBlack);
        FaultPoint("matrix");

        // The roles, column by column: the input cells get the list; the
        // reciprocal and derived cells their formulas.
        std::vector<qelxl::Area> inputs, computed;
        for (long j = 1; j <= n; ++j) {
            const long column = l.MatrixColumn(j);
            if (j > 1) computed.push_back({top, column, l.ItemRow(j - 1), column});
            const long lastInput = forced ? std::min(j + 1, n) : n;
            if (j < n) inputs.push_back({l.ItemRow(j + 1), column, l.ItemRow(lastInput), column});
            if (forced && j + 2 <= n) computed.push_back({l.ItemRow(j + 2), column, l.LastItemRow(), column});
        }
        if (!inputs.empty()) {
            qelxl::Range entries(ws, inputs);
            entries.Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween,
                                     lists.list);
            qelxl::Validation& rule = entries.Validation().Rule();
            rule.ErrorTitle = "Tavrin Warning";
            rule.ErrorMessage =
                "Cell values are restricted to " + lists.message + ".  Use the in-cell dropdown.";
        }
        if (!computed.empty()) {
            qelxl::Range formulas(ws, computed);
            formulas.Interior().SetColorIndex(kFormulaFill);
            formulas.SetLocked(true);
            formulas.SetFormulaHidden(true);
            formulas.SetNumberFormat("General");
        }
        for (long j = 1; j <= n; ++j) {
            const long column = l.MatrixColumn(j);
            if (j > 1) {
                qelxl::Grid above(qel::ToSize(j - 1), std::vector<qel::Variant>(1));
                for (long i = 1; i < j; ++i)
                    qel::At(above, i - 1)[0] = ReciprocalFormula(i, j, Absolute(l.ItemRow(i), column), sep);
                Cells(ws, top, column, l.ItemRow(j - 1), column).SetFormulas(above);
            }
            if (forced && j + 2 <= n) {
                qelxl::Grid derived(qel::ToSize(n - j - 1), std::vector<qel::Variant>(1));
                for (long i = j + 2; i <= n; ++i)
                    qel::At(derived, i - j - 2)[0] =
                        DerivedFormula(i, j, Absolute(l.ItemRow(i), column), sep);
                Cells(ws, l.ItemRow(j + 2), column, l.LastItemRow(), column).SetFormulas(derived);
            }
            window.Step(done += n, steps);
        }

        // Numbers.
        qelxl::Grid numbers(qel::ToSize(n), std::vector<qel::Variant>(1));
        for (long i = 1; i <= n; ++i)
            qel::At(numbers, i - 1)[0] = static_cast<double>(i);
        Cells(ws, top, Layout::kNumberColumn, l.LastItemRow(), Layout::kNumberColumn).SetValues(numbers);
        window.Step(done += n, steps);

        // The diagonal.
        std::vector<qelxl::Area> diagonal;
        for (long i = 1; i <= n; ++i)
            diagonal.push_back({l.ItemRow(i), l.MatrixColumn(i), l.ItemRow(i), l.MatrixColumn(i)});
        qelxl::Range cross(ws, diagonal);
        cross.Validation().Delete();
        cross.Interior().SetColor(0);
        cross.SetLocked(true);
        cross.SetValue(1.0);
        cross.Font().SetColorIndex(kWhite);

        // Empty input cells judge the items equal.
        // Runs of them down a column go in with one write.
        const qelxl::Grid values = matrix.Values();
        std::vector<qelxl::Area> blanks;
        for (const qelxl::Area& a : inputs)
            for (long r = a.row1; r <= a.row2; ++r) {
                if (!IsBlank(qel::At(qel::At(values, r - top), a.col1 - left))) continue;
                if (!blanks.empty() && blanks.back().col1 == a.col1 && blanks.back().row2 == r - 1)
                    blanks.back().row2 = r;
                else
                    blanks.push_back({r, a.col1, r, a.col1});
            }
        if (!blanks.empty()) qelxl::Range(ws, blanks).SetValue(1.0);
        window.Step(done += n * n, steps);

        // Each matrix column's heading from the pattern in column 10.
        if (n > 1)
            Cells(ws, Layout::kNumberHeadingRow, left, Layout::kTextHeadingRow, l.LastMatrixColumn())
                .FillRight();
    });
}

} // namespace qelTavrin3::m_Importance
