// The interface module's reports: the generation reports through the add-in's
// macros and the formulation listing.
#include "qelopt3/alg_m_GeneticAlgorithm.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/forms.h"

#include "qel/error.h"
#include "qel/macroargs.h"
#include "qel/msgbox.h"

#include <cstdint>
#include <vector>

namespace qelopt3::alg_m_XLinterface {

namespace {

// Turns a missing application into a raised ObjectNotSet error, so the callers can use the
// reference without a test of their own.
Application& App(GAData& d) {
    if (!d.xl) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *d.xl;
}

qel::DoubleArray RowOf(const Matrix& m, long row) {
    // Rows are numbered from 1, and a row's values lie next to each other in memory, so a pointer
    // and the column count are enough to copy it.
    const double* p = m.RowData(row);
    return qel::DoubleArray::Vector(std::vector<double>(p, p + m.Cols()));
}

qel::DoubleArray Whole(const Matrix& m) {
    std::vector<double> all;
    all.reserve(static_cast<std::size_t>(m.Rows() * m.Cols()));
    // Rows are appended one after another: a matrix of 2 rows and 3 columns gives the three values
    // of row 1, then the three of row 2.
    for (long r = 1; r <= m.Rows(); ++r) {
        const double* p = m.RowData(r);
        all.insert(all.end(), p, p + m.Cols());
    }
    return qel::DoubleArray::Matrix(m.Rows(), m.Cols(), std::move(all));
}

// The element of the best row of responses that an aspect of response j selects.
double AspectValue(const std::vector<double>& ys, const std::string& aspect, long j, long ny) {
    // The row holds three blocks of ny values: means, standard deviations, and the values for all
    // other aspects. With ny = 3 and j = 2, "Mean" picks element 2, "StDev" element 5 and any
    // other text element 8. A wrong j that still lands inside the row is not noticed by the range
    // check below.
    const long index = aspect == "Mean" ? j : aspect == "StDev" ? ny + j : 2 * ny + j;
    if (index < 1 || index > static_cast<long>(ys.size())) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return ys[static_cast<std::size_t>(index - 1)];
}

} // namespace

// Reports row 1 of the genX, genY and genP matrices as the best member of the generation. It
// records that member in xBest, works out what each constraint and goal sees, updates the status
// graph and then hands everything to the add-in's macro. A cancel surfaces as an error from
// StatusMsg, before xBest is touched.
void PrintGen(GAData& d) {
    const c_Formulation& f = *d.f;
    const c_Options& o = *f.Options;
    if (!o.dbg.empty()) qel::MsgBox("PrintGen");
    StatusMsg(App(d), o.dbg, "Printing Generation " + std::to_string(d.genCount), "");
    const long nx = f.CountX(), ny = f.CountY();
    for (long i = 1; i <= nx; ++i) {
        // The old best must be saved before the next line overwrites it. Generation 0 has no
        // predecessor, so nothing is saved then.
        if (d.genCount > 0) d.xBestPrev(i) = d.xBest(i);
        d.xBest(i) = d.genX(1, i);
    }
    const qel::DoubleArray ys = RowOf(d.genY, 1);
    const std::vector<double>& y = ys.Data();
    // A plain 0 goes to the macro in place of an array when the formulation has no constraints.
    qel::MacroArg values = qel::MacroArg::Int16(0), deviations = qel::MacroArg::Int16(0);
    if (f.CountC() > 0) {
        std::vector<double> v, dev;
        for (long c = 1; c <= f.CountC(); ++c) {
            const c_Constraint& con = *f.Cs.Item(c);
            // cSource gives the number of the response that constraint c looks at; the aspect then
            // picks the block within the row.
            v.push_back(AspectValue(y, con.Aspect, d.cSource(c), ny));
            // The deviation is computed from the value just appended, so the two vectors stay in
            // step, one entry per constraint.
            dev.push_back(
                alg_m_GeneticAlgorithm::computeDeviation(v.back(), con.Oper, qel::CDbl(con.Reqt.Get())));
        }
        values = qel::DoubleArray::Vector(std::move(v));
        deviations = qel::DoubleArray::Vector(std::move(dev));
    }
    // Goals follow the same pattern as constraints, but only their values are passed on, without
    // deviations.
    qel::MacroArg goals = qel::MacroArg::Int16(0);
    if (f.CountG() > 0) {
        std::vector<double> v;
        for (long g = 1; g <= f.CountG(); ++g)
            v.push_back(AspectValue(y, f.Gs.Item(g)->Aspect, d.gSource(g), ny));
        goals = qel::DoubleArray::Vector(std::move(v));
    }
    // The graph gets the first four columns of the best member's row in genP, while the macro
    // further down gets the whole row.
    Array1<double> levels(4);
    for (long k = 1; k <= 4; ++k)
        levels(k) = d.genP(1, k);
    // The last argument is the number of generations since the best one was found: generation 12
    // with genOfBest 9 gives 3.
    CurrentWindows().alg_f_Status().UpdateStatusGraph(levels, d.genCount, d.genCount - d.genOfBest);
    std::vector<double> best;
    for (long i = 1; i <= nx; ++i)
        best.push_back(d.xBest(i));
    const std::string macro = Library().OmbrelFileName + "!" + Library().PrintGenMacro;
    if (o.dbg == "PrintGen") qel::MsgBox("Calling " + macro);
    // The arguments are matched by position, so their order and number must agree with the macro's
    // parameters.
    App(d).Run(macro, {qel::DoubleArray::Vector(std::move(best)), ys, values, deviations, goals,
                       RowOf(d.genP, 1), d.genCount});
}

// Passes the complete matrices, one row per member, where PrintGen passes only the first row. It
// leaves xBest and the graph alone.
void PrintFinalGen(GAData& d) {
    const c_Options& o = *d.f->Options;
    if (!o.dbg.empty()) qel::MsgBox("PrintFinalGen");
    StatusMsg(App(d), o.dbg, "Printing Members of Final Generation", "");
    const std::string macro = Library().OmbrelFileName + "!" + Library().PrintFinalMacro;
    if (o.dbg == "PrintFinalGen") qel::MsgBox("Calling " + macro);
    App(d).Run(macro, {Whole(d.genX), Whole(d.genY), Whole(d.genP), d.genCount});
}

namespace {

// What a field holds, as the listing writes it: a cell's value for a cell.
qel::Variant Held(const Field& field) {
    if (field.AsRange()) return field.AsRange()->Value();
    return field.AsValue();
}

std::string Reference(const RangePtr& cell) {
    // A missing cell gives an empty string, which RowWriter then leaves blank in the sheet.
    if (!cell) return {};
    return cell->WorksheetName() + "!" + cell->Address();
}

// Writes a row from column 1 on; an empty field leaves its cell empty.
class RowWriter {
public:
    RowWriter(Worksheet& sheet, long row) : sheet_(sheet), row_(row) {}
    RowWriter& operator<<(const qel::Variant& v) {
        if (!v.IsEmpty() && !(v.IsString() && v.AsString().empty())) sheet_.SetCellValue(row_, column_, v);
        // The column moves on even when nothing was written, so later values stay under their own
        // headings.
        ++column_;
        return *this;
    }
    RowWriter& operator<<(const std::string& text) { return *this << qel::Variant(text); }
    RowWriter& operator<<(const char* text) { return *this << qel::Variant(text); }
    RowWriter& operator<<(double v) { return *this << qel::Variant(v); }

private:
    Worksheet& sheet_;
    long row_;
    long column_ = 1;
};

} // namespace

// Writes four blocks below each other: parameters, responses, constraints and goals, each with a
// heading row. The row variable runs through all of them, so a block starts wherever the one
// before it ended. Cells that the formulation refers to are listed as sheet and address, while
// limits, requirements, targets and weights are listed by value.
void WriteFormulation(const c_Formulation& f, Worksheet& sheet) {
    long row = 1;
    RowWriter(sheet, row) << "id"
                          << "DefName"
                          << "Name"
                          << "xType"
                          << "Mean"
                          << "StDev"
                          << "searchMin"
                          << "searchMax"
                          << "numFVs"
                          << "FeasVals";
    for (long i = 1; i <= f.CountX(); ++i) {
        const c_Parameter& x = *f.Xs.Item(i);
        RowWriter w(sheet, ++row);
        w << x.id << x.DefName << x.Name << x.xType << Reference(x.mean);
        // An input whose spread is a number (or nothing) shows that value.
        if (x.stdev.AsRange())
            w << Reference(x.stdev.AsRange());
        else
            w << x.stdev.AsValue();
        // The casts to double select the writer's number overload. The feasible values that follow
        // start in column 10 under the last heading and run on to the right, one column each.
        w << x.SearchMin << x.SearchMax << static_cast<double>(x.numFVs());
        for (long j = 1; j <= x.numFVs(); ++j)
            w << x.FeasVals(j);
    }
    // Leaves one blank row between blocks. With two parameters the heading is in row 1, the items
    // are in rows 2 and 3, and the next heading goes to row 5.
    row += 2;
    RowWriter(sheet, row) << "id"
                          << "DefName"
                          << "Name"
                          << "LSL"
                          << "Formula"
                          << "USL";
    for (long i = 1; i <= f.CountY(); ++i) {
        const c_Response& y = *f.Ys.Item(i);
        RowWriter(sheet, ++row) << y.id << y.DefName << y.Name << Held(y.lsl) << Reference(y.Formula)
                                << Held(y.usl);
    }
    row += 2;
    RowWriter(sheet, row) << "id"
                          << "DefName"
                          << "Name"
                          << "y"
                          << "Aspect"
                          << "Oper"
                          << "Reqt";
    for (long i = 1; i <= f.CountC(); ++i) {
        const c_Constraint& c = *f.Cs.Item(i);
        RowWriter(sheet, ++row) << c.id << c.DefName << c.Name << Reference(c.y) << c.Aspect << c.Oper
                                << Held(c.Reqt);
    }
    row += 2;
    RowWriter(sheet, row) << "id"
                          << "DefName"
                          << "Name"
                          << "y"
                          << "Aspect"
                          << "Oper"
                          << "Target"
                          << "Priority"
                          << "Weight";
    for (long i = 1; i <= f.CountG(); ++i) {
        const c_Goal& g = *f.Gs.Item(i);
        RowWriter(sheet, ++row) << g.id << g.DefName << g.Name << Reference(g.y) << g.Aspect << g.Oper
                                << Held(g.Target) << static_cast<double>(g.Priority) << Held(g.Weight);
    }
}

void PrintFormulation(GAData& d) {
    qel::MsgBox("PrintFormulation");
    // The application comes from Library() here, not from d, which supplies only the formulation.
    if (!Library().xl) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    Application& app = *Library().xl;
    app.AddWorkbook();
    WorksheetPtr sheet = app.ActiveWorkbook()->Sheet("Sheet1");
    WriteFormulation(*d.f, *sheet);
    // The sheet reference is released before its workbook is closed, so it does not outlive the
    // workbook.
    sheet.reset();
    app.ActiveWorkbook()->Close();
}

} // namespace qelopt3::alg_m_XLinterface
