/*
 * Writes the results of the commands to worksheets: the optimisation's progress and final
 * population, Monte Carlo statistics and sensitivities, and blocks for sensitivity analysis and
 * tolerance allocation. Line is the common tool, putting values side by side in one row. Report
 * keeps the sheet and the next free row between calls, and its Generation and Final both start
 * through Begin, so either may come first. The block writers keep no state; each takes a start row
 * and returns the one for the next block.
 */
#include "Results.h"

#include "qel/error.h"
#include "qel/sheet/rangeformat.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

namespace {

void Bold(const qelxl::Range& r) {
    r.Font().SetBold(true);
}

// Writes a row from a column on, a value at a time.
class Line {
public:
    Line(qelxl::Worksheet& sheet, long row, long column = 1) : sheet_(sheet), row_(row), column_(column) {}
    // The other overloads end up here, so the column advances in one place. An empty value writes
    // nothing but still takes its column, which keeps the values after it under their headings.
    Line& operator<<(const qel::Variant& v) {
        if (!v.IsEmpty()) sheet_.Cells(row_, column_).SetValue(v);
        ++column_;
        return *this;
    }
    Line& operator<<(const std::string& s) { return *this << qel::Variant(s); }
    Line& operator<<(const char* s) { return *this << qel::Variant(s); }
    Line& operator<<(double d) { return *this << qel::Variant(d); }
    // Every element of a macro's array argument; the 16-bit 0 of an argument
    // without elements gives no columns.
    Line& operator<<(const qel::MacroArg& a) {
        // An array takes as many columns as it has elements, so the caller's arrays must agree in
        // length and order with the headings from MemberHeader.
        if (a.IsArray())
            for (double d : a.Array().Data())
                *this << d;
        else if (!a.IsInt16())
            *this << a.Value();
        return *this;
    }
    // The column the next value would go to; the last one used is one less.
    long Column() const { return column_; }

private:
    qelxl::Worksheet& sheet_;
    long row_;
    long column_;
};

// The names of the columns of a member: its inputs, its response statistics
// (means, standard deviations, PNCs) and, for the per-generation rows, the
// constraints and goals; then the four levels.
void MemberHeader(Line& line, const qelopt3::c_Formulation& f, bool withCriteria) {
    // The order here is a contract with Generation and Final, which write bare values beneath.
    // With 2 inputs, 3 responses, 1 constraint and 1 goal there are 2 + 9 + 2 + 1 + 4 = 18 columns
    // with the criteria and 15 without.
    for (long i = 1; i <= f.CountX(); ++i)
        line << f.Xs.Item(i)->Name;
    // Grouped by statistic, not by response: all means, then all standard deviations, then all
    // PNCs.
    for (const char* stat : {"Mean ", "StDev ", "PNC "})
        for (long j = 1; j <= f.CountY(); ++j)
            line << stat + f.Ys.Item(j)->Name;
    if (withCriteria) {
        for (long c = 1; c <= f.CountC(); ++c)
            line << f.Cs.Item(c)->Name;
        for (long c = 1; c <= f.CountC(); ++c)
            line << "Deviation " + f.Cs.Item(c)->Name;
        for (long g = 1; g <= f.CountG(); ++g)
            line << f.Gs.Item(g)->Name;
    }
    line << "Constraint Violation"
         << "Priority 1 Goals"
         << "Priority 2 Goals"
         << "Priority 3 Goals";
}

} // namespace

// Finds the sheet by name or adds it behind the last one. An existing sheet comes back untouched,
// with its contents and column widths; the widths are set only on a new one.
qelxl::Worksheet& ResultSheet(qelxl::Workbook& book, const std::string& name) {
    if (qelxl::Worksheet* ws = book.Worksheets().Find(name)) return *ws;
    // Remembered before the sheet is added, because adding one makes it the active sheet; the user
    // is taken back to this one below.
    qelxl::Worksheet* active = &book.ActiveSheet();
    qelxl::Worksheets& sheets = book.Worksheets();
    qelxl::Worksheet& added = sheets.Add(nullptr, &sheets.Item(sheets.Count()));
    added.SetName(name);
    for (long c = 1; c <= 12; ++c)
        added.Columns(c).SetColumnWidth(c == 1 ? 14 : 18);
    active->Activate();
    return added;
}

qelxl::Worksheet& EmptyResultSheet(qelxl::Workbook& book, const std::string& name) {
    qelxl::Worksheet& sheet = ResultSheet(book, name);
    // Removes values and formulas only; formats and column widths stay.
    sheet.Cells().ClearContents();
    return sheet;
}

// The model sheet is held by plain pointer, so it must outlive the report. The formulation is
// shared, and Final changes its means.
Report::Report(qelxl::Worksheet& model, std::shared_ptr<qelopt3::c_Formulation> formulation)
    : modelSheet(&model), f(std::move(formulation)) {}

void Report::Begin() {
    // The title and header are written once per report; later calls stop here and go on from next.
    if (sheet) return;
    sheet = &ResultSheet(modelSheet->Parent(), kOptimisationSheet);
    // The one look at the sheet's extent: a run goes below the ones before.
    const qelxl::Range used = sheet->UsedRange();
    // The used range need not start in row 1: if it covers rows 3 to 12, the last row is 3 + 10 -
    // 1 = 12.
    const long last = used.Row() + used.RowsCount() - 1;
    // A blank sheet still reports a used range of one cell, so A1 itself has to be looked at to
    // tell blank from a single filled row.
    const bool empty = last <= 1 && qel::CStr(sheet->Cells(1, 1).Value()).empty();
    // After a run ending in row 20 the title goes to row 22, the header to 23 and the first
    // generation to 24. A blank sheet starts at row 1.
    next = empty ? 1 : last + 2;
    sheet->Cells(next, 1).SetValue("Optimisation of " + modelSheet->GetName());
    Bold(sheet->Cells(next, 1));
    ++next;
    Line header(*sheet, next);
    header << "Generation";
    MemberHeader(header, *f, true);
    Bold(sheet->Range(sheet->Cells(next, 1), sheet->Cells(next, header.Column() - 1)));
    ++next;
}

void Report::Generation(const qel::MacroArgs& a) {
    // Checked before Begin, so a call with the wrong number of arguments leaves the sheet as it
    // was.
    if (a.size() != 7) qel::RaiseRuntime(qel::vb::WrongNumberOfArguments);
    Begin();
    Line line(*sheet, next++);
    // The generation's number arrives last but belongs in the first column; the other six follow
    // in the order of MemberHeader.
    line << a[6] << a[0] << a[1] << a[2] << a[3] << a[4] << a[5];
}

// Adds the final population below the generations, then keeps its first member in best and sets
// the inputs' means to it. The arrays count from 1, with a row per member, and genX needs at least
// one row.
void Report::Final(const qel::MacroArgs& a) {
    if (a.size() != 4) qel::RaiseRuntime(qel::vb::WrongNumberOfArguments);
    Begin();
    const qel::DoubleArray &genX = a[0].Array(), &genY = a[1].Array(), &genP = a[2].Array();
    // Leaves one blank row between the generations and this table.
    ++next;
    sheet->Cells(next, 1).SetValue("Final population, generation " + qel::CStr(a[3].Value()));
    Bold(sheet->Cells(next, 1));
    ++next;
    Line header(*sheet, next);
    header << "Member";
    MemberHeader(header, *f, false);
    Bold(sheet->Range(sheet->Cells(next, 1), sheet->Cells(next, header.Column() - 1)));
    ++next;
    for (long m = 1; m <= genX.Rows(); ++m) {
        Line line(*sheet, next++);
        line << static_cast<double>(m);
        for (long i = 1; i <= genX.Cols(); ++i)
            line << genX(m, i);
        // Without stored responses genY holds the member evaluated last only.
        const bool stored = f->Options->StoreYs == "Yes" && m <= genY.Rows();
        // Members without stored responses get empty values, so the columns are skipped and the
        // genP values still land under their own headings.
        for (long k = 1; k <= genY.Cols(); ++k)
            line << (stored ? qel::Variant(genY(m, k)) : qel::Variant());
        for (long k = 1; k <= genP.Cols(); ++k)
            line << genP(m, k);
    }
    best.clear();
    for (long i = 1; i <= genX.Cols(); ++i) {
        best.push_back(genX(1, i));
        // From here on the shared formulation stands at this member, for everyone who holds it.
        f->Xs.Item(i)->SetMean(genX(1, i));
    }
    // Set last, so an error raised above leaves the flag as it was.
    finalMade = true;
}

void WriteMcHeader(qelxl::Worksheet& sheet) {
    Line(sheet, 1) << "Response"
                   << "Name"
                   << "Mean"
                   << "StDev"
                   << "Skewness"
                   << "Kurtosis"
                   << "PNC lower bound"
                   << "PNC"
                   << "PNC upper bound";
    Bold(sheet.Range("A1:I1"));
    // Narrow enough that the sensitivity beside them is in view too; wide
    // enough that a seed's ten digits show in B.
    const double widths[] = {11, 12, 11, 11, 11, 11, 16, 11, 15};
    // Fits the nine headings in A to I; widths has to keep one entry for each.
    for (long c = 1; c <= 9; ++c)
        sheet.Columns(c).SetColumnWidth(widths[c - 1]);
}

void WriteMcStatistics(qelxl::Worksheet& sheet, const qelopt3::c_MonteCarlo& mc) {
    for (long j = 1; j <= mc.CountY(); ++j) {
        // A response that is not found gives blank texts, while its statistics still start in
        // column C under Mean.
        const std::shared_ptr<qelopt3::c_Response> y = mc.Ys(static_cast<double>(j));
        Line line(sheet, j + 1);
        line << (y ? y->id : std::string()) << (y ? y->Name : std::string());
        // The seven statistics fall under the headings from Mean to PNC upper bound, so their
        // order in yStats must be the order of WriteMcHeader.
        for (long s = 1; s <= 7; ++s)
            line << mc.yStats(j, s);
    }
    // Responses fill the rows from 2 to CountY + 1, then one row stays blank: with 2 responses the
    // summary starts in row 5 and ends with the correlations in row 9.
    const long row = mc.CountY() + 3;
    Line(sheet, row) << "Trials" << static_cast<double>(mc.LastTrial());
    Line(sheet, row + 1) << "Seed" << static_cast<double>(mc.randSeed);
    // Shows the seed as a plain whole number, without an exponent, so it can be copied to repeat
    // the run.
    sheet.Cells(row + 1, 2).SetNumberFormat("0");
    Line(sheet, row + 2) << "Sample size" << static_cast<double>(mc.sampleSize);
    Line(sheet, row + 3) << "Sampling" << (mc.useLHS ? "Latin hypercube" : "Simple random");
    using Outcome = qelopt3::c_MonteCarlo::CorrelationOutcome;
    // The starting text also serves NoneListed, whose case only breaks.
    const char* correlations = "None listed";
    switch (mc.Correlations()) {
    case Outcome::NoneListed:
        break;
    case Outcome::AsListed:
        correlations = "Applied as listed";
        break;
    case Outcome::Corrected:
        correlations = "Corrected, then applied: the listed coefficients cannot hold together";
        break;
    case Outcome::Dropped:
        correlations = "Not applied: the listed coefficients cannot hold together and could not be corrected";
        break;
    }
    Line(sheet, row + 4) << "Correlations" << correlations;
}

// Writes one row per pair of response and input beside the statistics, starting in row 1 at
// kMcSensitivityColumn. That column must be at least 2, since the one before it is narrowed as a
// gap.
void WriteMcSensitivity(qelxl::Worksheet& sheet, const qelopt3::c_MonteCarlo& mc) {
    const long first = kMcSensitivityColumn;
    Line(sheet, 1, first) << "Response"
                          << "Input"
                          << "Name"
                          << "Rank correlation"
                          << "Variance share";
    Bold(sheet.Range(sheet.Cells(1, first), sheet.Cells(1, first + 4)));
    // A narrow gap, then the five columns.
    sheet.Columns(first - 1).SetColumnWidth(2);
    const double widths[] = {9, 8, 10, 15, 13};
    for (long c = 0; c < 5; ++c)
        sheet.Columns(first + c).SetColumnWidth(widths[c]);
    long row = 1;
    for (long j = 1; j <= mc.CountY(); ++j) {
        const std::shared_ptr<qelopt3::c_Response> y = mc.Ys(static_cast<double>(j));
        // Built anew for each response, because the ranking differs between them. Shares of 0.2,
        // 0.5 and 0.2 give the order 2, 1, 3.
        std::vector<long> inputs;
        for (long i = 1; i <= mc.CountX(); ++i)
            inputs.push_back(i);
        // The largest share first; equal shares keep the inputs' order.
        std::stable_sort(inputs.begin(), inputs.end(),
                         [&](long a, long b) { return mc.VarContribs(a, j) > mc.VarContribs(b, j); });
        for (long i : inputs) {
            const std::shared_ptr<qelopt3::c_Parameter> x = mc.Xs(static_cast<double>(i));
            // Here row is the last row written, so it is raised before use: 2 responses with 3
            // inputs fill rows 2 to 7.
            Line(sheet, ++row, first) << (y ? y->id : std::string()) << (x ? x->id : std::string())
                                      << (x ? x->Name : std::string()) << mc.RankCorrelations(i, j)
                                      << mc.VarContribs(i, j);
        }
    }
    // Without any pair the ranges would run from row 2 back to row 1 and take in the headings.
    if (row > 1) {
        sheet.Range(sheet.Cells(2, first + 3), sheet.Cells(row, first + 3)).SetNumberFormat("0.000");
        sheet.Range(sheet.Cells(2, first + 4), sheet.Cells(row, first + 4)).SetNumberFormat("0.0%");
    }
}

// Writes one response's block and returns the start of the next, with a blank row between. From
// row 1 with 3 inputs: the results are in rows 2 to 8, Nonlinear in 9, the headings in 10, the
// inputs in 11 to 13, and the answer is 15.
long WriteSaBlock(qelxl::Worksheet& sheet, long row, const qelopt3::c_Response& y,
                  const qelopt3::c_sa_Output& out, const std::vector<InputLine>& inputs,
                  const std::string& note) {
    Line(sheet, row) << "Response" << y.id << y.Name;
    Bold(sheet.Cells(row, 1));
    const std::pair<const char*, double> results[] = {
        {"Equation value", out.eqnVal}, {"Mean", out.responseMean},     {"Mean shift", out.meanShift},
        {"StDev", out.responseStDev},   {"PNC below LSL", out.PNC_lsl}, {"PNC above USL", out.PNC_usl},
        {"PNC total", out.PNC_total}};
    for (const auto& [label, value] : results) {
        Line(sheet, ++row) << label << value;
        // The label is wrapped in a string_view so that the text is compared and not the pointers.
        // The note goes in column C, beside the value.
        if (std::string_view(label) == "StDev" && !note.empty()) sheet.Cells(row, 3).SetValue(note);
    }
    // A nonlinear response shows what triggered the finding in place of a plain yes.
    Line(sheet, ++row) << "Nonlinear" << (out.NonlinearResponse ? out.NonlinearTrigger : std::string("No"));
    ++row;
    Line(sheet, row) << "Input"
                     << "Name"
                     << "StDev"
                     << "Derivative"
                     << "Second derivative"
                     << "Variance share"
                     << "Mean shift share";
    Bold(sheet.Range(sheet.Cells(row, 1), sheet.Cells(row, 7)));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const InputLine& x = inputs[i];
        // The contributions count from 1, and inputs must be in the same order as the inputs
        // behind out, since only the position links them.
        const long k = static_cast<long>(i) + 1;
        Line(sheet, ++row) << x.id << x.name << x.stdev << x.deriv1 << x.deriv2 << out.VarianceContribs(k)
                           << out.MeanShiftContribs(k);
    }
    return row + 2;
}

// Only prints: the allocated deviations come ready in inputs. From row 1 with 2 inputs the
// headings are in row 3, the inputs in rows 4 and 5, and the next block starts at 7.
long WriteAllocationBlock(qelxl::Worksheet& sheet, long row, const qelopt3::c_Response& y, double desired,
                          const std::vector<InputLine>& inputs) {
    Line(sheet, row) << "Response" << y.id << y.Name;
    Bold(sheet.Cells(row, 1));
    Line(sheet, ++row) << "Desired StDev" << desired;
    ++row;
    Line(sheet, row) << "Input"
                     << "Name"
                     << "StDev"
                     << "Keep"
                     << "Driver"
                     << "Derivative"
                     << "Allocated StDev";
    Bold(sheet.Range(sheet.Cells(row, 1), sheet.Cells(row, 7)));
    for (const InputLine& x : inputs)
        Line(sheet, ++row) << x.id << x.name << x.stdev << x.keep << x.driver << x.deriv1 << x.allocated;
    return row + 2;
}

} // namespace ombrel
