/*
 * Checks a Qel matrix before its scores are calculated and gathers what it finds in a
 * QELCheckResult. RunQELCheck goes over the sheet in three passes: names, then each Criterion's
 * limits, then each Criterion and Option value. The later passes look up the names and methods of
 * the earlier ones by index, so their order matters. Numbers are read through LimitValue and
 * LocaleNumber, as the calculation reads them. The result is filled as the passes go, so an
 * exception leaves the caller what was found up to then. SaveCheckNote stands apart and writes a
 * note into a cell of the protected sheet.
 */
#include "qelTavrin3/QELCheck.h"

#include "qelTavrin3/Helpers.h"

#include "qelTavrin3/State.h"

#include "selection_internal.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

// Strips spaces only, at both ends; tabs and line breaks stay. A text of nothing but spaces comes
// back empty, which lets NameOf treat such a name as missing.
std::string Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// A cell's value as the text it shows: an error value as its name.
std::string Shown(const qel::Variant& v) {
    return v.IsError() ? qel::CellErrorText(v.AsError()) : qel::CStr(v);
}

// The name in `cell` after the default-name pass: an empty name becomes
// `kind` and its number ("Criterion 3"); an error value is kept as a finding.
std::string NameOf(qelxl::Range cell, const std::string& kind, const qel::Variant& number,
                   QELCheckResult& result) {
    // The value is kept from before the default is written, so the error test below looks at what
    // the user had in the cell.
    const qel::Variant v = cell.Value();
    // An error value shows as its name, which is not empty, so a failing formula is not
    // overwritten by a default.
    if (Trim(Shown(v)).empty()) cell.SetValue(kind + " " + Shown(number));
    // Read again, so that a default written just above is what the caller gets.
    const std::string name = Shown(cell.Value());
    if (v.IsError()) {
        QELCellCheck n;
        n.address = cell.Address();
        (kind == "Criterion" ? n.criterion : n.option) = name;
        n.dataProblem = "The name of " + kind + " " + Shown(number) + " is the error value " + name +
                        ": type a name, or mend the formula it comes from.";
        result.names.push_back(std::move(n));
    }
    return name;
}

// A limit counts as the calculation reads it, so that the check faults every
// pair of limits the calculation would divide by.
std::optional<double> Limit(const qel::Variant& v) {
    return LimitValue(v);
}

// The specification problem of one Criterion under method `method`, empty
// when its limits agree.
std::string SpecificationProblem(const std::string& method, const QELCriterionCheck& c) {
    // The 1-PNC score uses LSL and USL but not Target, so for that method only the order of those
    // two is tested.
    const bool pnc = method == "1-PNC";
    std::string text;
    if (!pnc && c.LSL && c.Target) {
        if (*c.LSL > *c.Target) text = "LSL is greater than Target.";
        // Equal limits are refused as well as reversed ones, because the inspection score divides
        // by the distance between them: LSL 5 and Target 5 would give a divisor of 0.
        if (*c.LSL == *c.Target)
            text = "LSL and Target cannot both be equal to " + qel::NumberToString(*c.LSL) + ".";
    }
    if (c.LSL && c.USL && *c.LSL > *c.USL) text += " LSL is greater than USL.";
    if (!pnc && c.Target && c.USL) {
        if (*c.Target > *c.USL) text += " Target is greater than USL.";
        if (*c.USL == *c.Target)
            text = "USL and Target cannot both be equal to " + qel::NumberToString(*c.USL) + ".";
    }
    return text;
}

// The complaint about one value as text, empty when the method can read it. A blank cell is no
// problem under either format, and the calculation scores it 0. Under 1-PNC "10;2" passes as mean
// 10 and standard deviation 2, while "10" alone, "10;x" and "10;0" are each refused with their own
// message.
std::string DataProblem(const std::string& method, const std::string& s) {
    if (method != "1-PNC")
        return s.empty() || isStringaNumber(s) ? std::string() : "Cell must contain a number.";
    if (s.empty()) return {};
    const size_t semi = s.find(';');
    if (semi == std::string::npos)
        return "Cell should contain data in the format mean;standard deviation (mean value and standard "
               "deviation "
               "value separated with a semi-colon).";
    const std::string mean = s.substr(0, semi), sd = s.substr(semi + 1);
    if (!isStringaNumber(mean)) return "Mean must be a number.";
    if (!isStringaNumber(sd)) return "Standard deviation must be a number.";
    // The dereference relies on the test just above: isStringaNumber is true only when
    // LocaleNumber gave a value.
    if (*LocaleNumber(sd) <= 0) return "Standard deviation must be greater than zero.";
    return {};
}

// Screen updating off and manual calculation while the default names are
// written; back on, with automatic calculation, on every path.
class Quiet {
public:
    Quiet() : app_(App()) {
        app_.SetScreenUpdating(false);
        app_.SetCalculation(qelxl::xlCalculationManual);
    }
    ~Quiet() {
        app_.SetScreenUpdating(true);
        // A throw that left a destructor during unwinding would end the program, so the switch
        // back to automatic calculation runs under ResumeNext.
        qel::ResumeNext([&] { app_.SetCalculation(qelxl::xlCalculationAutomatic); });
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    qelxl::Application& app_;
};

} // namespace

// Reshapes a wide note to width 200 while keeping its area, plus a fifth more height for the
// changed line breaks. A note of 400 by 50 has area 20000 and becomes 200 by 120. The area must be
// taken before Width is overwritten. Notes up to 300 wide stay as they are.
void NarrowNote(qelxl::Shape& note) {
    if (note.Width <= 300) return;
    const double area = static_cast<double>(note.Width) * static_cast<double>(note.Height);
    note.Width = 200;
    note.Height = static_cast<float>(area / 200 * 1.2);
}

// Puts `text` in front of the note the cell already has; nothing is inserted between the two, so a
// separator has to be part of `text`.
void SaveCheckNote(qelxl::Worksheet& ws, const std::string& address, const std::string& text) {
    qelxl::Range cell = ws.Range(address);
    // Built before the sheet is unprotected, so a bad address or a failed read leaves the
    // protection untouched.
    const std::string note = text + cell.NoteText();
    ws.Unprotect(WorksheetPassword());
    try {
        cell.SetNoteText(note);
        qelxl::Shape& shape = cell.Comment()->Shape();
        // Sizing to the text comes first, since NarrowNote works from the resulting width and
        // height.
        shape.TextFrame.SetAutoSize(true);
        NarrowNote(shape);
    } catch (...) {
        // The sheet is protected again before the exception goes on. ResumeNext keeps a failure
        // here from replacing the original one.
        qel::ResumeNext([&] { ws.Protect(WorksheetPassword(), true, true, true, true); });
        throw;
    }
    ws.Protect(WorksheetPassword(), true, true, true, true);
}

// Empty text is not a number here, so callers that allow blanks test for them first. An exception
// while reading counts as no number.
bool isStringaNumber(std::string_view text) {
    try {
        return !text.empty() && LocaleNumber(text).has_value();
    } catch (...) {
        return false;
    }
}

void RunQELCheck(qelxl::Worksheet& ws, QELCheckResult& result) {
    // The layout is read before the result is cleared, so when it cannot be read the caller's
    // result stays as it was.
    const QELLayout l = ReadQEL(ws);
    result = {};
    {
        // Limited to the name pass, the part of the check that writes to the sheet; the block
        // reads below run after the settings are back.
        Quiet quiet;
        for (long i = 1; i <= l.n; ++i) {
            qelxl::Range name = ws.Cells(l.CriterionRow(i), Matrix::kCriterionTextColumn);
            QELCriterionCheck c;
            c.name = NameOf(name, "Criterion", ws.Cells(l.CriterionRow(i), Matrix::kCriterionNumberColumn).Value(),
                            result);
            c.address = name.Address();
            // Pushed in Criterion order, so Criterion i sits at index i - 1; both later passes
            // rely on that.
            result.criteria.push_back(std::move(c));
        }
        // The returned name is dropped: the call is made for the default it writes and the error
        // finding it may add. The Option names are read back as a block further down.
        for (long j = 1; j <= l.m; ++j)
            NameOf(ws.Cells(Matrix::kOptionNameRow, l.OptionColumn(j)), "Option",
                   ws.Cells(Matrix::kOptionNumberRow, l.OptionColumn(j)).Value(), result);
    }

    // The limits, read a block at a time: LSL, Target, USL of every Criterion.
    const qelxl::Grid limits = Cells(ws, Matrix::kFirstCriterionRow, QELLayout::kLSLColumn,
                                     l.LastCriterionRow(), QELLayout::kUSLColumn)
                                   .Values();
    const qelxl::Grid methods = Cells(ws, Matrix::kFirstCriterionRow, l.ScoreMethodColumn(),
                                      l.LastCriterionRow(), l.ScoreMethodColumn())
                                    .Values();
    std::vector<std::string> method(static_cast<size_t>(l.n));
    for (long i = 1; i <= l.n; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        method[k] = ScoreMethodOf(methods[k][0]);
        // These two methods score between Minimum and Maximum, so the order of LSL, Target and USL
        // does not matter to them, and the Criterion's limits stay unset in the result.
        if (method[k] == "maximize" || method[k] == "minimize") continue;
        QELCriterionCheck& c = result.criteria[k];
        c.LSL = Limit(limits[k][0]);
        c.Target = Limit(limits[k][1]);
        c.USL = Limit(limits[k][2]);
        c.specProblem = SpecificationProblem(method[k], c);
        // Marks both the Criterion and the whole result; the message itself tells which limits
        // disagree.
        if (!c.specProblem.empty()) c.problem = result.specificationFailed = true;
    }

    const qelxl::Grid values = Cells(ws, Matrix::kFirstCriterionRow, Matrix::kFirstOptionColumn,
                                     l.LastCriterionRow(), l.LastOptionColumn())
                                   .Values();
    // Read after the name pass, so the defaults written there are included.
    const qelxl::Grid names = Cells(ws, Matrix::kOptionNameRow, Matrix::kFirstOptionColumn,
                                    Matrix::kOptionNameRow, l.LastOptionColumn())
                                  .Values();
    for (long i = 1; i <= l.n; ++i)
        for (long j = 1; j <= l.m; ++j) {
            const size_t ki = static_cast<size_t>(i - 1), kj = static_cast<size_t>(j - 1);
            QELCellCheck cell;
            cell.address =
                "$" + qelxl::ColumnLetters(l.OptionColumn(j)) + "$" + std::to_string(l.CriterionRow(i));
            cell.criterion = result.criteria[ki].name;
            cell.option = Shown(names[0][kj]);
            cell.dataProblem = DataProblem(method[ki], Shown(values[ki][kj]));
            if (!cell.dataProblem.empty()) result.dataFailed = true;
            // Each pair gets an entry, with or without a problem, Criterion by Criterion: with 3
            // Options, Criterion 2 and Option 1 are at index 3.
            result.cells.push_back(std::move(cell));
        }
}

} // namespace qelTavrin3::m_Selection
