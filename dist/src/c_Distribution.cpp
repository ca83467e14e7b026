/*
 * Runs ten distribution families behind one object holding a type name, up to four parameters and
 * two truncation limits, each a plain value or a cell reference. ParamsOK checks these, copies
 * them into the static fields, fits the Johnson curve and builds the histogram arrays; run it
 * after a change of type or input and before evaluating. Evaluation picks the family by TypeIndex
 * and reads the static copies, or the cells themselves while dynamic_ is set. Johnson curves and
 * histograms are evaluated from the stored fit and arrays in both modes.
 */
#include "qeldist/c_Distribution.h"

#include "family_support.h"
#include "qeldist/m_Beta.h"
#include "qeldist/m_Exponential.h"
#include "qeldist/m_Gamma.h"
#include "qeldist/m_Histogram.h"
#include "qeldist/m_Lognormal.h"
#include "qeldist/m_Normal.h"
#include "qeldist/m_Triangular.h"
#include "qeldist/m_Uniform.h"
#include "qeldist/m_Weibull.h"

#include "qel/error.h"
#include "qel/trail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace qeldist {

using namespace detail;

namespace {

// The enumerators double as row numbers of kTypes: TypeIndex returns a position in the table and
// the switches compare it with these names.
enum Type { Normal, Uniform, Triangular, Lognormal, Exponential, Weibull, Beta, Gamma, Johnson, Histogram };

// Names are matched exactly, case included. Slots of params beyond numParams hold empty text.
struct TypeInfo {
    const char* name;
    std::int16_t numParams;
    std::array<const char*, 4> params;
};

// The rows must stay in the order of enum Type. A row moved alone would send its name to another
// family's routines without any error.
constexpr std::array<TypeInfo, 10> kTypes{{
    {"Normal", 2, {"Mean", "Std Dev", "", ""}},
    {"Uniform", 2, {"Minimum", "Maximum", "", ""}},
    {"Triangular", 3, {"Minimum", "Likely", "Maximum", ""}},
    {"Lognormal", 3, {"Location", "Scale", "Minimum", ""}},
    {"Exponential", 2, {"Lambda", "Minimum", "", ""}},
    {"Weibull", 3, {"Shape", "Scale", "Minimum", ""}},
    {"Beta", 4, {"Alpha", "Beta", "Minimum", "Maximum"}},
    {"Gamma", 3, {"Shape", "Scale", "Minimum", ""}},
    {"Johnson", 4, {"Mean", "Std Dev", "Skewness", "Kurtosis"}},
    {"Histogram", 2, {"Data Range", "Data Config", "", ""}},
}};

// Besides numbers, these two spellings are all that BadParam lets through as a limit.
const char* const kNegInfinity = "-Infinity";
const char* const kPosInfinity = "+Infinity";

bool IsText(const qel::Variant& v, const char* text) {
    return v.IsString() && v.AsString() == text;
}

// The value of a one-cell range; a larger range has no single value (an array).
std::optional<qel::Variant> ScalarOf(const CellRange& r) {
    if (r.Count() != 1) return std::nullopt;
    return r.Value();
}

// A parameter or limit with a cell reference replaced by the cell's value.
qel::Variant Resolved(const ParamValue& p) {
    if (!p.IsRange()) return p.Value();
    if (auto v = ScalarOf(*p.Range())) return *v;
    return qel::Variant(std::string{}); // an array: not a number, not a limit text
}

// Guards the CDbl calls on parameters and limits: error values are ruled out before IsNumeric is
// asked.
bool Numeric(const qel::Variant& v) {
    return !v.IsError() && qel::IsNumeric(v);
}

// The limit handed to a family routine: a number when it is numeric, else as it is.
qel::Variant LimitArg(const qel::Variant& v) {
    // LimitValue in Truncation.cpp takes only doubles and texts that read as numbers, so a number
    // held in another Variant type would count as an open side without this conversion. A text
    // such as "-Infinity" passes unchanged.
    return Numeric(v) ? qel::Variant(qel::CDbl(v)) : v;
}

std::string Text(const qel::Variant& v) {
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    return qel::CStr(v);
}

// For use in a catch block: passes the error in flight on with the trail line
// and "\r\n<inputs>" added to its description.
[[noreturn]] void PassOnWithInputs(const qel::Trail& trail, const std::string& inputs) {
    qel::Error e = trail.Caught();
    e.SetDescription(e.Description() + "\r\n" + inputs);
    throw e;
}

} // namespace

// ---------------------------------------------------------------- description

std::vector<std::string> c_Distribution::ValidDistributions() const {
    std::vector<std::string> names;
    names.reserve(std::size(kTypes));
    for (const auto& t : kTypes)
        names.emplace_back(t.name);
    return names;
}

std::vector<std::string> c_Distribution::DataConfigurations() const {
    return {m_Histogram::kRawData, m_Histogram::kDataAndCounts, m_Histogram::kBinsAndCounts};
}

void c_Distribution::ScaleFactor(double v) {
    // pdf multiplies by this factor, so zero or a negative value falls back to 1, which leaves the
    // density as it is.
    scaleFactor_ = v <= 0.0 ? 1.0 : v;
}

bool c_Distribution::IsValidType(const std::string& name) {
    return std::any_of(kTypes.begin(), kTypes.end(), [&](const TypeInfo& t) { return name == t.name; });
}

// An unknown name is reported and the former type stays. A valid one changes only the name: the
// static parameters, Johnson fit and histogram arrays still belong to the old type until ParamsOK
// runs again.
void c_Distribution::distType(const std::string& name) {
    if (IsValidType(name))
        distType_ = name;
    else
        ShowMessage("Unknown distribution type '" + name + "'.");
}

// Gives -1 when distType_ is not in the table, which takes the switches to their default branch.
int c_Distribution::TypeIndex() const {
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (distType_ == kTypes[i].name) return static_cast<int>(i);
    return -1;
}

// paramNumber counts from 1, while param_ and staticParam_ count from 0. For Uniform, 2 gives
// "Maximum" and 3 gives empty text.
std::string c_Distribution::ParamName(long paramNumber) const {
    const int t = TypeIndex();
    if (t < 0 || paramNumber < 1 || paramNumber > kTypes[static_cast<std::size_t>(t)].numParams) return "";
    return kTypes[static_cast<std::size_t>(t)].params[static_cast<std::size_t>(paramNumber - 1)];
}

std::int16_t c_Distribution::NumParams() const {
    const int t = TypeIndex();
    return t < 0 ? 0 : kTypes[static_cast<std::size_t>(t)].numParams;
}

// ---------------------------------------------------------------- readers

double c_Distribution::ParamValueOf(int i) const {
    // i counts from 0. In dynamic mode the cell is read anew on each call, so the result follows
    // the sheet; text, an error value or a range of several cells counts as 0.
    if (!dynamic_) return staticParam_[i];
    const ParamValue& p = param_[i];
    if (!p.IsRange()) return Numeric(p.Value()) ? qel::CDbl(p.Value()) : 0.0;
    const auto v = ScalarOf(*p.Range());
    return v && Numeric(*v) ? qel::CDbl(*v) : 0.0;
}

qel::Variant c_Distribution::LTLValue() const {
    return dynamic_ ? Resolved(ltl_) : staticLTL_;
}

qel::Variant c_Distribution::UTLValue() const {
    return dynamic_ ? Resolved(utl_) : staticUTL_;
}

// Copies the parameters as numbers, so that evaluation in static mode does not touch the cells. A
// slot is zeroed before it is read, so a parameter that is not numeric leaves 0 and not the number
// of an earlier type.
void c_Distribution::SetStaticParams() {
    const qel::Trail trail("qeldist.c_Distribution.SetStaticParams");
    try {
        // A histogram's parameters are a data range and a configuration text, not numbers; its
        // data live in the arrays that ParamsOK builds.
        if (distType_ == "Histogram") return;
        for (int i = 0; i < 4; ++i) {
            staticParam_[i] = 0.0;
            const ParamValue& p = param_[i];
            if (!p.IsRange()) {
                if (Numeric(p.Value())) staticParam_[i] = qel::CDbl(p.Value());
            } else if (const auto v = ScalarOf(*p.Range()); v && Numeric(*v)) {
                staticParam_[i] = qel::CDbl(*v);
            }
        }
    } catch (...) {
        trail.PassOn();
    }
}

// The limits stay Variants, unlike the parameters, because the infinity texts must survive the
// copy.
void c_Distribution::SetStaticLimits() {
    staticLTL_ = Resolved(ltl_);
    staticUTL_ = Resolved(utl_);
}

// ---------------------------------------------------------------- checks

bool c_Distribution::IsCellRange(const ParamValue& value) {
    // Being a range is not enough: the address and value are read as a trial, and a range that
    // fails either read does not count as a cell range.
    if (!value.IsRange()) return false;
    return qel::Succeeds([&] {
        (void)value.Range()->Address();
        (void)value.Range()->Value();
    });
}

bool c_Distribution::CellHasError(const CellRange& range) {
    try {
        const long n = range.Count();
        for (long i = 1; i <= n; ++i)
            if (range.Cells(i).IsError()) return true;
        return false;
    } catch (...) {
        return true; // cells that cannot be read count as showing an error
    }
}

// Returns true for a bad value and sets errCause to a phrase ending in "for ", which the caller
// completes with a name. A cell holding -2 with notNegative set gives "Negative value in cell
// referenced for ", to which ParamsOK adds "Std Dev" and its suffix. For a good value errCause is
// left alone.
bool c_Distribution::BadParam(const ParamValue& value, std::string& errCause, bool allowText,
                              bool notNegative, bool notZero) {
    const qel::Trail trail("qeldist.c_Distribution.BadParam");
    try {
        const bool inCell = IsCellRange(value);
        qel::Variant v;
        if (inCell) {
            const CellRange& r = *value.Range();
            // Must come before r.Value(), which returns just the first cell and would let a larger
            // selection pass as a single number.
            if (r.Count() > 1) {
                errCause = "More than one cell selected for ";
                return true;
            }
            // Tested ahead of Numeric, which also refuses error values but would lead to the less
            // exact "Non-numeric" message.
            if (CellHasError(r)) {
                errCause = "Error in cell value for ";
                return true;
            }
            v = r.Value();
        } else if (value.IsRange()) {
            // An object that is no readable cell (a range of a closed sheet, Nothing).
            errCause = allowText ? "Improper value for " : "Non-numeric value for ";
            return true;
        } else {
            v = value.Value();
        }
        if (Numeric(v)) {
            bool bad = false;
            const double d = qel::CDbl(v);
            if (notNegative && d < 0.0) {
                errCause = inCell ? "Negative value in cell referenced for " : "Negative value for ";
                bad = true;
            }
            if (notZero && d == 0.0) {
                errCause = inCell ? "Value of zero in cell referenced for " : "Value of zero for ";
                bad = true;
            }
            return bad;
        }
        // Reached only by values that are not numeric. The match is exact, so "-infinity" or
        // "none" is refused as a limit.
        if (allowText) {
            if (IsText(v, kNegInfinity) || IsText(v, kPosInfinity)) return false;
            errCause = inCell ? "Improper value in cell referenced for " : "Improper value for ";
            return true;
        }
        errCause = inCell ? "Non-numeric value in cell referenced for " : "Non-numeric value for ";
        return true;
    } catch (...) {
        trail.PassOn();
    }
}

// False when either side is not a number, so an order check is failed only by two numbers.
bool c_Distribution::IsLessThan(const ParamValue& a, const ParamValue& b) {
    const qel::Variant va = Resolved(a), vb = Resolved(b);
    return Numeric(va) && Numeric(vb) && qel::CDbl(va) < qel::CDbl(vb);
}

// Two numbers are compared by value however they are stored; any other pair is compared as text,
// so "-Infinity" for both limits counts as the same value.
bool c_Distribution::IsSameValue(const ParamValue& a, const ParamValue& b) {
    const qel::Variant va = Resolved(a), vb = Resolved(b);
    if (Numeric(va) && Numeric(vb)) return qel::CDbl(va) == qel::CDbl(vb);
    return Text(va) == Text(vb);
}

// No distribution has a kurtosis below 1 + skewness^2, and the bound itself is refused too:
// skewness 1 with kurtosis 2 gives 2 - 1 = 1 and is bad, while kurtosis 2.5 gives 1.5 and passes.
bool c_Distribution::BadJohnsonMoments() const {
    const double skew = Param3Value();
    return Param4Value() - skew * skew <= 1.0;
}

// Tries the standard deviation formula of StDevImpl with checked arithmetic and reports whether it
// raised. With Scale 27, s2 is 729 and Exp(729) already exceeds the range of a double, whose limit
// lies near exp(709.78).
bool c_Distribution::LognormalOverflow() const {
    return !qel::Succeeds([&] {
        const double loc = Param1Value(), scale = Param2Value();
        const double s2 = scale * scale;
        (void)Fin(Sqrt(Exp(s2) - 1.0) * Sqrt(Exp(2.0 * loc + s2)));
    });
}

// Checks the parameters by family, then the limits, and leaves the static copies, Johnson fit and
// histogram arrays ready for evaluation. errCause holds one message only, and a later one replaces
// an earlier one. Callers should test the result and not the text: when an error ends the checks,
// false can come back with errCause empty.
bool c_Distribution::ParamsOK(std::string& errCause) {
    errCause.clear();
    try {
        struct Check {
            int param; // 0-based
            bool notNegative, notZero;
            const char* suffix;
        };
        const char* const kPositive = ".  Must be a positive real number.";
        const char* const kPositiveNoA = ".  Must be positive real number.";
        // Runs the parameter checks in order; false (with errCause) at the first failure.
        const auto run = [&](std::initializer_list<Check> checks) {
            // Stops at the first bad parameter, so the message names the leftmost one at fault.
            // BadParam supplies the reason, ParamName the name and the table entry the closing
            // words.
            for (const Check& c : checks) {
                std::string reason;
                if (BadParam(param_[c.param], reason, false, c.notNegative, c.notZero)) {
                    errCause = reason + ParamName(c.param + 1) + c.suffix;
                    return false;
                }
            }
            return true;
        };
        // Returns true when the order is broken, the opposite sense of run. Equal values pass, so
        // a Uniform with Minimum = Maximum is accepted here.
        const auto lessThan = [&](int a, int b) {
            if (!IsLessThan(param_[a], param_[b])) return false;
            errCause = ParamName(a + 1) + " can not be less than " + ParamName(b + 1) + ".";
            return true;
        };

        switch (TypeIndex()) {
        case Normal:
            run({{0, false, false, "."}, {1, true, false, ".  Must be a non-negative real number."}});
            break;
        case Lognormal:
            if (run({{0, false, false, "."}, {1, true, true, kPositive}, {2, false, false, "."}})) {
                // LognormalOverflow reads Param1Value and Param2Value, which in static mode come
                // from this copy; without it the test would judge the previous parameters.
                SetStaticParams();
                if (LognormalOverflow())
                    errCause = "Number overflow.  Please choose a smaller value for " + ParamName(2) +
                               " or " + ParamName(1) + ".";
            }
            break;
        case Gamma:
            run({{0, true, true, kPositive}, {1, true, true, kPositive}, {2, false, false, "."}});
            break;
        case Uniform:
            if (run({{0, false, false, "."}, {1, false, false, "."}})) {
                SetStaticParams();
                lessThan(1, 0);
            }
            break;
        case Triangular:
            if (run({{0, false, false, "."}, {1, false, false, "."}, {2, false, false, "."}})) {
                SetStaticParams();
                // The second comparison runs only if the first passed, so its message cannot
                // overwrite the first. Both passing means Minimum <= Likely <= Maximum.
                if (!lessThan(1, 0)) lessThan(2, 1);
            }
            break;
        case Exponential:
            run({{0, true, true, kPositiveNoA}, {1, false, false, "."}});
            break;
        case Weibull:
            run({{0, true, true, kPositiveNoA},
                 {1, true, true, kPositiveNoA},
                 {2, false, false, ".  Must be a real number."}});
            break;
        case Beta:
            if (run({{0, true, true, kPositiveNoA},
                     {1, true, true, kPositiveNoA},
                     {2, false, false, "."},
                     {3, false, false, "."}})) {
                SetStaticParams();
                lessThan(3, 2);
            }
            break;
        case Johnson:
            if (run({{0, false, false, "."},
                     {1, true, true, kPositive},
                     {2, false, false, "."},
                     {3, true, true, kPositive}})) {
                // The moment test and the fit below both read the static copies, so these have to
                // be current first.
                SetStaticParams();
                if (BadJohnsonMoments())
                    errCause =
                        "Impossible combination of skewness and kurtosis.  Kurtosis must be greater than "
                        "(1 + Skewness^2).";
                if (errCause.empty()) {
                    // The fit is computed once here and kept for pdf, cdf, RandVal, XMin and XMax.
                    // A fault text in it becomes the failure message; empty text means that the
                    // fit passed.
                    m_Johnson::CalcJohnson(Param1Value(), Param2Value(), Param3Value(), Param4Value(),
                                           johnsonFit_);
                    errCause = johnsonFit_.fault;
                }
            }
            break;
        case Histogram:
            // Only the data must be a cell range; the configuration may be typed in or sit in a
            // cell, since Resolved handles both.
            if (!IsCellRange(param_[0])) {
                errCause = "Please select the cells for the " + ParamName(1) + ".";
            } else {
                m_Histogram::CreateHistogramArrays(*param_[0].Range(), Text(Resolved(param_[1])),
                                                   histDensity_, histCumulative_, histCount_, errCause);
            }
            break;
        default:
            errCause = "Incorrect distribution type.";
        }

        // Normal, Gamma, Exponential and Weibull get their static copy only here; the other
        // numeric families took it earlier because their checks needed it or ran beside it.
        if (errCause.empty()) SetStaticParams();

        // The limits are checked whatever the parameters gave; a problem here wins.
        std::string reason;
        if (BadParam(ltl_, reason, true, false, false)) {
            errCause = reason + "LTL.";
        } else if (BadParam(utl_, reason, true, false, false)) {
            errCause = reason + "UTL.";
        } else {
            // Has to precede AllTruncated, which reads the limits through LTLValue and UTLValue
            // and would see the old ones in static mode.
            SetStaticLimits();
            if (IsSameValue(ltl_, utl_))
                errCause = "LTL value can not be equal to UTL value.";
            else if (AllTruncated())
                errCause = "Truncation limits exclude all distribution values.  Please adjust.";
        }
        return errCause.empty();
    } catch (...) {
        return false; // never raises: any error ends the checks unpassed, errCause as it stands
    }
}

// Tells whether the limits leave nothing of the range XMin to XMax. Each limit is placed below,
// inside or above that range and the pair of places decides. For Normal(0, 1) the range is -6 to
// 6: an upper limit of -7 with an open lower side excludes everything, while the same upper limit
// with a lower limit of 1 does not, because limits in reversed order keep the two outer tails and
// the one from 1 upwards remains.
bool c_Distribution::AllTruncated() {
    qel::Trail trail("qeldist.c_Distribution.AllTruncated");
    trail.Step(1);
    try {
        double six = 0.0;
        const double lo = XMin(six);
        const double hi = XMax(six);
        enum Pos { Below, Middle, Above };
        const qel::Variant u = UTLValue(), l = LTLValue();
        // A limit without a number is an open side, so the caller names the place that cuts
        // nothing: Above for the upper limit, Below for the lower.
        const auto place = [&](const qel::Variant& v, Pos notNumeric) {
            if (!Numeric(v)) return notNumeric;
            const double d = qel::CDbl(v);
            return d < lo ? Below : d > hi ? Above : Middle;
        };
        trail.Step(2);
        // "-Infinity" as the upper limit, or "+Infinity" as the lower one, is no open side but
        // cuts everything off, so these are caught before place would treat them as open.
        const Pos upos = IsText(u, kNegInfinity) ? Below : place(u, Above);
        const Pos lpos = IsText(l, kPosInfinity) ? Above : place(l, Below);
        bool all = (upos == Below && lpos != Middle) || (lpos == Above && upos != Middle);

        // A histogram can have empty stretches between its ends, so the places alone do not settle
        // it. The density over the kept part is looked up instead, and its result replaces the one
        // above.
        if (distType_ == "Histogram" && (Numeric(l) || Numeric(u))) {
            trail.Step(3);
            // Largest density over [a, b]: point masses and bins anywhere in it count.
            const auto over = [&](double a, double b) {
                return m_Histogram::HistogramPDF(b, histDensity_, "none", "none", a);
            };
            double m = 0.0;
            // The lookups are skipped when a limit leaves no stretch inside the range; m then
            // stays 0, which means that nothing is left.
            if (Numeric(l) && Numeric(u)) {
                const double L = qel::CDbl(l), U = qel::CDbl(u);
                if (U < L) {
                    // Two tails: what is left lies at or below utl and at or above ltl.
                    if (U > lo) m = over(lo, U);
                    if (m == 0.0 && L < hi) m = over(L, hi);
                } else {
                    m = over(L, U);
                }
            } else if (Numeric(l)) {
                const double L = qel::CDbl(l);
                if (L < hi) m = over(L, hi);
            } else {
                const double U = qel::CDbl(u);
                if (U > lo) m = over(lo, U);
            }
            all = m == 0.0;
        }
        return all;
    } catch (...) {
        trail.PassOn();
    }
}

// ---------------------------------------------------------------- curve data

double c_Distribution::GraphX(std::int16_t i) const {
    // Point numbers run from 1 to numPoints_ for the three curves. A number outside reads as 0
    // here and is ignored by the writers, so neither raises.
    return i >= 1 && i <= numPoints_ ? graphX_[static_cast<std::size_t>(i - 1)] : 0.0;
}
double c_Distribution::GraphPDF(std::int16_t i) const {
    return i >= 1 && i <= numPoints_ ? graphPDF_[static_cast<std::size_t>(i - 1)] : 0.0;
}
double c_Distribution::GraphOL(std::int16_t i) const {
    return i >= 1 && i <= numPoints_ ? graphOL_[static_cast<std::size_t>(i - 1)] : 0.0;
}
void c_Distribution::GraphX(std::int16_t i, double v) {
    if (i >= 1 && i <= numPoints_) graphX_[static_cast<std::size_t>(i - 1)] = v;
}
void c_Distribution::GraphPDF(std::int16_t i, double v) {
    if (i >= 1 && i <= numPoints_) graphPDF_[static_cast<std::size_t>(i - 1)] = v;
}
void c_Distribution::GraphOL(std::int16_t i, double v) {
    if (i >= 1 && i <= numPoints_) graphOL_[static_cast<std::size_t>(i - 1)] = v;
}

// Keeps the three arrays and numPoints_ at one length, which the bounds tests of the accessors
// rely on. Existing points keep their values, added ones start at 0, and a size below 1 is
// ignored.
void c_Distribution::ResizeArrays(std::int16_t size) {
    if (size < 1 || size == numPoints_) return;
    const auto n = static_cast<std::size_t>(size);
    graphX_.resize(n, 0.0);
    graphPDF_.resize(n, 0.0);
    graphOL_.resize(n, 0.0);
    numPoints_ = size;
}

// Mean of the x values weighted by graphOL_: x = 1, 2, 3 with weights 1, 2, 1 gives 8 / 4 = 2.
// Weights that are all zero make Div raise the overflow error (0 / 0).
double c_Distribution::CalcMean() const {
    double sx = 0.0, sw = 0.0;
    for (std::size_t i = 0; i < graphX_.size(); ++i) {
        sx += graphX_[i] * graphOL_[i];
        sw += graphOL_[i];
    }
    return Div(sx, sw);
}

// Divides by the total weight, not by one less. For x = 1, 2, 3 with weights 1, 2, 1 and mean 2
// this is Sqrt(2 / 4), about 0.707. The mean comes from the caller and is not checked against
// CalcMean.
double c_Distribution::CalcStdev(double mean) const {
    double s = 0.0, sw = 0.0;
    for (std::size_t i = 0; i < graphX_.size(); ++i) {
        const double d = graphX_[i] - mean;
        s += d * d * graphOL_[i];
        sw += graphOL_[i];
    }
    return Sqrt(Div(s, sw));
}

// Fills graphX_ with evenly spaced points and graphPDF_ with their densities; graphOL_ is not
// touched. Five points from 0 to 10 lie 2.5 apart. A curve too narrow to meet a point is still
// drawn: Normal(0.5, 0.01) spans 0.44 to 0.56, so with points at 0 and 1 the density at the mean
// is put at 1.
void c_Distribution::CreateGraphData(double graphXmin, double graphXmax, bool noTruncation) {
    qel::Trail trail("qeldist.c_Distribution.CreateGraphData");
    trail.Step(1);
    try {
        // With fewer than three points the arrays are left as they are; this also keeps the
        // division by numPoints_ - 1 away from zero.
        if (numPoints_ < 3) return;
        const double dx = (graphXmax - graphXmin) / (numPoints_ - 1);
        double six = 0.0;
        const double lo = XMin(six);
        // XMin has written its default of 6 back into the variable; 0 asks XMax to choose its own
        // default.
        six = 0.0;
        const double hi = XMax(six);
        const bool histogram = distType_ == "Histogram";
        trail.Step(2);
        for (std::size_t i = 0; i < graphX_.size(); ++i) {
            graphX_[i] = graphXmin + static_cast<double>(i) * dx;
            // Handing over the previous point makes a histogram report the largest density since
            // then, so a narrow bin between two points is not missed. The first point has no
            // predecessor.
            const qel::Variant prior = histogram && i >= 1
                                           ? qel::Variant(graphX_[static_cast<std::size_t>(i - 1)])
                                           : qel::Variant("none");
            graphPDF_[i] = pdf(graphX_[i], noTruncation, prior);
            // A distribution narrower than the spacing shows as one spike at the point on its right.
            if (i >= 1 && lo > graphX_[static_cast<std::size_t>(i - 1)] && hi < graphX_[i])
                graphPDF_[i] = pdf(mean(), true, "none");
        }
    } catch (...) {
        trail.PassOn();
    }
}

// ---------------------------------------------------------------- evaluation

double c_Distribution::FamilyPDF(double x, const qel::Variant& ltl, const qel::Variant& utl,
                                 const qel::Variant& priorX) {
    // All four values are read whatever the family; in dynamic mode a histogram's data range or
    // configuration text simply comes back as 0. The Johnson and histogram branches use the stored
    // fit and arrays instead.
    const double p1 = Param1Value(), p2 = Param2Value(), p3 = Param3Value(), p4 = Param4Value();
    switch (TypeIndex()) {
    case Normal:
        return m_Normal::NormalPDF(x, p1, p2, ltl, utl);
    case Uniform:
        return m_Uniform::UniformPDF(x, p1, p2, ltl, utl);
    case Triangular:
        return m_Triangular::TriangularPDF(x, p1, p2, p3, ltl, utl);
    case Lognormal:
        return m_Lognormal::LognormalPDF(x, p1, p2, p3, ltl, utl);
    case Exponential:
        return m_Exponential::ExponentialPDF(x, p1, p2, ltl, utl);
    case Weibull:
        return m_Weibull::WeibullPDF(x, p1, p2, p3, ltl, utl);
    case Beta:
        return m_Beta::BetaPDF(x, p1, p2, p3, p4, ltl, utl);
    case Gamma:
        return m_Gamma::GammaPDF(x, p1, p2, p3, ltl, utl);
    case Johnson:
        return m_Johnson::JohnsonPDF(x, johnsonFit_, ltl, utl);
    case Histogram:
        return m_Histogram::HistogramPDF(x, histDensity_, ltl, utl, priorX);
    default:
        return 0.0;
    }
}

// Density times the scale factor, which no other evaluation applies. noTruncation passes "none"
// for both limits, so the family routine sees two open sides.
double c_Distribution::pdf(double x, bool noTruncation, const qel::Variant& priorX) {
    qel::Trail trail("qeldist.c_Distribution.pdf");
    trail.Step(1);
    // Declared outside the try block so that the handler can list the limits as far as they were
    // read.
    qel::Variant lo("none"), hi("none");
    try {
        if (!noTruncation) {
            lo = LimitArg(LTLValue());
            hi = LimitArg(UTLValue());
        }
        trail.Step(2);
        return FamilyPDF(x, lo, hi, priorX) * scaleFactor_;
    } catch (...) {
        std::string list = "pdf: (" + distType_;
        qel::ResumeNext([&] { // the parameters as far as they can be read
            for (int i = 0; i < 4; ++i)
                list += "," + qel::NumberToString(ParamValueOf(i));
        });
        list += "," + Text(lo) + "," + Text(hi) + "," + Text(priorX) + ")";
        PassOnWithInputs(trail, list);
    }
}

// Distribution function of the untruncated family: neither the limits nor the scale factor enter.
// RandVal, by contrast, hands the limits on.
double c_Distribution::cdf(double x) {
    qel::Trail trail("qeldist.c_Distribution.cdf");
    trail.Step(1);
    try {
        const double p1 = Param1Value(), p2 = Param2Value(), p3 = Param3Value(), p4 = Param4Value();
        trail.Step(2);
        switch (TypeIndex()) {
        case Normal:
            // Zero spread is the spike at the mean that the density draws.
            if (p2 == 0.0) return x >= p1 ? 1.0 : 0.0;
            // The normal routine knows only the standard curve, so x is turned into its distance
            // from the mean in standard deviations.
            return m_Normal::NormalCDF(Div(x - p1, p2), false);
        case Uniform:
            return m_Uniform::UniformCDF(x, p1, p2);
        case Triangular:
            return m_Triangular::TriangularCDF(x, p1, p2, p3);
        case Lognormal:
            return m_Lognormal::LognormalCDF(x, p1, p2, p3, false);
        case Exponential:
            return m_Exponential::ExponentialCDF(x, p1, p2);
        case Weibull:
            return m_Weibull::WeibullCDF(x, p1, p2, p3);
        case Beta:
            // Moves x from [Minimum, Maximum] to the unit interval: with bounds 2 and 6, x = 3
            // becomes 0.25. Equal bounds make Div raise an error.
            return qel::CDbl(m_Beta::BetaCDF(Div(x - p3, p4 - p3), p1, p2, false));
        case Gamma:
            // The scale is divided out beforehand, which is why the routine gets a scale of 1.
            return qel::CDbl(m_Gamma::GammaCDF(Div(x - p3, p2), p1, 1.0, false));
        case Johnson:
            return m_Johnson::JohnsonCDF(x, johnsonFit_);
        case Histogram:
            return m_Histogram::HistogramCDF(x, histCumulative_);
        default:
            return 0.0;
        }
    } catch (...) {
        std::string list = "cdf: (" + distType_;
        qel::ResumeNext([&] { // the parameters as far as they can be read
            for (int i = 0; i < 4; ++i)
                list += "," + qel::NumberToString(ParamValueOf(i));
        });
        PassOnWithInputs(trail, list + ")");
    }
}

// Turns the probability rndP into a value of the distribution within the limits, by the inverse
// routine of the family. The same rndP and inputs give the same value; drawing the random number
// is the caller's part.
double c_Distribution::RandVal(double rndP) {
    qel::Trail trail("qeldist.c_Distribution.RandVal");
    trail.Step(1);
    qel::Variant lo, hi;
    try {
        lo = LimitArg(LTLValue());
        hi = LimitArg(UTLValue());
        const double p1 = Param1Value(), p2 = Param2Value(), p3 = Param3Value(), p4 = Param4Value();
        trail.Step(2);
        switch (TypeIndex()) {
        case Normal:
            return m_Normal::NormalVAL(rndP, p1, p2, lo, hi);
        case Uniform:
            return m_Uniform::UniformVAL(rndP, p1, p2, lo, hi);
        case Triangular:
            return m_Triangular::TriangularVAL(rndP, p1, p2, p3, lo, hi);
        case Lognormal:
            return m_Lognormal::LognormalVAL(rndP, p1, p2, p3, lo, hi);
        case Exponential:
            return m_Exponential::ExponentialVAL(rndP, p1, p2, lo, hi);
        case Weibull:
            return m_Weibull::WeibullVAL(rndP, p1, p2, p3, lo, hi);
        case Beta:
            return m_Beta::BetaVAL(rndP, p1, p2, p3, p4, lo, hi);
        case Gamma:
            return m_Gamma::GammaVAL(rndP, p1, p2, p3, lo, hi);
        case Johnson:
            return m_Johnson::JohnsonVal(rndP, johnsonFit_, lo, hi);
        case Histogram:
            return m_Histogram::HistogramVAL(rndP, histCumulative_, lo, hi);
        default:
            return 0.0;
        }
    } catch (...) {
        std::string list = "RandVal: (" + qel::NumberToString(rndP);
        qel::ResumeNext([&] { // the parameters as far as they can be read
            for (int i = 0; i < 3; ++i)
                list += "," + qel::NumberToString(ParamValueOf(i));
        });
        PassOnWithInputs(trail, list + "," + Text(lo) + "," + Text(hi) + ")");
    }
}

// Mean from the parameters alone, ignoring the truncation limits. Lambda is a rate, so Lambda 4
// with Minimum 1 gives 1/4 + 1 = 1.25; Beta(2, 2) on 0 to 10 gives 0.5 * 10 = 5. Johnson shares
// the Normal branch because its first parameter is the mean itself.
double c_Distribution::MeanImpl() {
    const double p1 = Param1Value(), p2 = Param2Value(), p3 = Param3Value(), p4 = Param4Value();
    switch (TypeIndex()) {
    case Normal:
    case Johnson:
        return p1;
    case Uniform:
        return (p1 + p2) / 2.0;
    case Triangular:
        return (p1 + p2 + p3) / 3.0;
    case Exponential:
        return Div(1.0, p1) + p2;
    case Lognormal:
        return Exp(p1 + p2 * p2 / 2.0) + p3;
    case Weibull:
        return m_Gamma::gamma(1.0 + Div(1.0, p1)) * p2 + p3;
    case Beta:
        return Div(p1, p1 + p2) * (p4 - p3) + p3;
    case Gamma:
        return p1 * p2 + p3;
    case Histogram:
        return m_Histogram::HistogramMean(histDensity_);
    default:
        return 0.0;
    }
}

double c_Distribution::mean() {
    const qel::Trail trail("qeldist.c_Distribution.mean");
    try {
        return MeanImpl();
    } catch (...) {
        trail.PassOn();
    }
}

// Like the mean, ignores truncation. Minimum is a mere shift in the Lognormal, Exponential,
// Weibull and Gamma families and so does not appear. Triangular(1, 2, 3) gives Sqrt(3 / 18), about
// 0.408, and Gamma with Shape 4 and Scale 3 gives 6. xMean matters only to the histogram.
double c_Distribution::StDevImpl(qel::Variant& xMean) {
    const double p1 = Param1Value(), p2 = Param2Value(), p3 = Param3Value(), p4 = Param4Value();
    switch (TypeIndex()) {
    case Normal:
    case Johnson:
        return p2;
    case Uniform:
        return Div(p2 - p1, 2.0 * std::sqrt(3.0));
    case Triangular:
        return Sqrt((p1 * p1 + p2 * p2 + p3 * p3 - p1 * p2 - p1 * p3 - p2 * p3) / 18.0);
    case Exponential:
        return Div(1.0, p1);
    case Lognormal:
        return Sqrt(Exp(p2 * p2) - 1.0) * Sqrt(Exp(2.0 * p1 + p2 * p2));
    case Weibull: {
        const double g1 = m_Gamma::gamma(1.0 + Div(1.0, p1));
        // Variance as mean square less squared mean, both for Scale 1 and Minimum 0; the scale
        // multiplies the root afterwards.
        return p2 * Sqrt(m_Gamma::gamma(1.0 + Div(2.0, p1)) - g1 * g1);
    }
    case Beta:
        return (p4 - p3) * Sqrt(Div(p1 * p2, (p1 + p2) * (p1 + p2) * (p1 + p2 + 1.0)));
    case Gamma:
        return Sqrt(p1) * p2;
    case Histogram:
        return m_Histogram::HistogramStDev(histDensity_, histCount_, xMean);
    default:
        return 0.0;
    }
}

double c_Distribution::StDev(qel::Variant& xMean) {
    const qel::Trail trail("qeldist.c_Distribution.StDev");
    try {
        return StDevImpl(xMean);
    } catch (...) {
        trail.PassOn();
    }
}

double c_Distribution::StDev() {
    qel::Variant none(std::string{});
    return StDev(none);
}

// Finds a practical upper end for a curve without one by stepping right from m + 2s, a tenth of s
// at a time, until the density is below 1/500 of that at m. For an Exponential with Lambda 1 and
// Minimum 0 this needs x > 1 + ln 500, about 7.21, so it stops near 7.3. Limits are left out,
// since a cut-off density of 0 would end the search early.
double c_Distribution::DensitySearch(double m, double s) {
    const auto density = [&](double x) {
        if (distType_ == "Johnson") return m_Johnson::jPDF(x, johnsonFit_);
        return FamilyPDF(x, "none", "none", "none");
    };
    const double r = density(m);
    const double step = s / 10.0;
    double x = m + 2.0 * s;
    // The density falls below r / 500 within a few dozen standard deviations for
    // every family searched; the bound only stops a search on a flat or zero density.
    for (int n = 0; n < 100000; ++n) {
        x += step;
        if (density(x) < r / 500.0) break;
    }
    return x;
}

// Lower end of the range used for graphs and for judging the limits. numSD goes both ways: zero or
// less is replaced by 6 and the caller sees the 6. Only Normal and the Johnson curves without a
// lower bound use it.
double c_Distribution::XMinImpl(double& numSD) {
    if (numSD <= 0.0) numSD = 6.0;
    const double p1 = Param1Value(), p2 = Param2Value(), p3 = Param3Value();
    switch (TypeIndex()) {
    case Normal:
        return p1 - p2 * numSD;
    case Uniform:
    case Triangular:
        return p1;
    case Exponential:
        return p2;
    case Lognormal:
        // The density can be negligible far above Minimum, so the range starts at most 6 standard
        // deviations below the mean. Location 5, Scale 0.1 and Minimum 0 give a mean near 149 and
        // a deviation near 15, hence a start near 59 and not 0.
        return std::max(p3, MeanImpl() - 6.0 * StDev());
    case Weibull:
    case Gamma:
    case Beta:
        return p3;
    case Johnson: {
        const auto& f = johnsonFit_;
        // An SL curve with negative skewness lies below xi, so xi is its upper end.
        if (f.typeName == "SB" || (f.typeName == "SL" && f.lambda > 0.0)) return f.xi;
        return p1 - p2 * numSD;
    }
    case Histogram:
        // The first row of the density table runs from the lower to the upper end of the data;
        // at() throws if no histogram has been built.
        return histDensity_.at(0).at(0);
    default:
        return 0.0;
    }
}

// Counterpart of XMinImpl. Bounded curves return their bound, Normal and unbounded Johnson curves
// use numSD, and the families with an open right tail go through DensitySearch, which takes no
// account of numSD.
double c_Distribution::XMaxImpl(double& numSD) {
    if (numSD <= 0.0) numSD = 6.0;
    const double p1 = Param1Value(), p2 = Param2Value(), p3 = Param3Value(), p4 = Param4Value();
    switch (TypeIndex()) {
    case Normal:
        return p1 + p2 * numSD;
    case Uniform:
        return p2;
    case Triangular:
        return p3;
    case Exponential:
    case Lognormal:
    case Weibull:
    case Gamma:
        return DensitySearch(MeanImpl(), StDev());
    case Beta:
        return p4;
    case Johnson: {
        const auto& f = johnsonFit_;
        // Positive lambda leaves the right side open and needs the search; otherwise xi is the
        // upper bound.
        if (f.typeName == "SL") return f.lambda > 0.0 ? DensitySearch(p1, p2) : f.xi;
        // An SB curve lies between xi and xi + lambda, so XMinImpl returns the one end and this
        // the other.
        if (f.typeName == "SB") return f.xi + f.lambda;
        return p1 + p2 * numSD;
    }
    case Histogram:
        return histDensity_.at(0).back();
    default:
        return 0.0;
    }
}

double c_Distribution::XMin(double& numSD) {
    const qel::Trail trail("qeldist.c_Distribution.XMin");
    try {
        return XMinImpl(numSD);
    } catch (...) {
        trail.PassOn();
    }
}

double c_Distribution::XMin() {
    double numSD = 0.0;
    return XMin(numSD);
}

double c_Distribution::XMax(double& numSD) {
    const qel::Trail trail("qeldist.c_Distribution.XMax");
    try {
        return XMaxImpl(numSD);
    } catch (...) {
        trail.PassOn();
    }
}

double c_Distribution::XMax() {
    double numSD = 0.0;
    return XMax(numSD);
}

// ---------------------------------------------------------------- proposals

double c_Distribution::GuessParamValue(std::int16_t paramIndex, double v) const {
    // Proposes start values, with paramIndex counted from 1, that place the distribution around v;
    // an index the family lacks gives 0.
    const double k = 0.886226925452761; // Gamma(3/2): the mean of Weibull(2, 1)
    // Keeps a proposal from collapsing at v = 0, where scaling by 0.9 or 1.1 gives 0 again:
    // Triangular then gets -0.1, 0 and 0.1.
    const auto orIf0 = [](double r, double alt) { return r == 0.0 ? alt : r; };
    // The factor depends on the sign, so that the result lies below v on both sides of zero: 10
    // gives 9 and -10 gives -11.
    const auto below = [&](double x) { return x >= 0.0 ? 0.9 * x : 1.1 * x; }; // Uniform 1
    const auto above = [&](double x) { return x >= 0.0 ? 1.1 * x : 0.9 * x; };
    switch (TypeIndex()) {
    case Normal:
    case Johnson:
        if (paramIndex == 1) return v;
        if (paramIndex == 2) return orIf0(std::fabs(v / 10.0), 0.1);
        if (paramIndex == 4 && distType_ == "Johnson") return 3.0;
        return 0.0;
    case Uniform:
        if (paramIndex == 1) return below(v);
        if (paramIndex == 2) return orIf0(above(v), 0.1);
        return 0.0;
    case Triangular:
        if (paramIndex == 1) return orIf0(below(v), -0.1);
        if (paramIndex == 2) return v;
        if (paramIndex == 3) return orIf0(above(v), 0.1);
        return 0.0;
    case Exponential:
        // Together with the Minimum below this makes the mean v: for v = 20, Lambda is 0.5 and
        // Minimum 18, so 1 / 0.5 + 18 = 20.
        if (paramIndex == 1) return v == 0.0 ? 1.0 : std::fabs(10.0 / v);
        if (paramIndex == 2) return v - std::fabs(v / 10.0);
        return 0.0;
    case Lognormal:
        // With Scale^2 = ln 2 the mean is exp(Location + ln 2 / 2), so subtracting that half
        // brings it to v: for v = 10, Location is about 1.956. A negative v keeps Location 0,
        // whose mean is the root of 2, and shifts Minimum down by as much.
        if (paramIndex == 1) return v > 0.0 ? std::log(v) - std::log(2.0) / 2.0 : 0.0;
        if (paramIndex == 2) return std::sqrt(std::log(2.0));
        if (paramIndex == 3) return v < 0.0 ? v - std::sqrt(2.0) : 0.0;
        return 0.0;
    case Weibull:
        if (paramIndex == 1) return 2.0;
        // Shape 2 has mean k * Scale, so v / k gives mean v. For v of 0 or less the scale is 1 and
        // Minimum becomes v - k, which again puts the mean at v.
        if (paramIndex == 2) return v > 0.0 ? v / k : 1.0;
        if (paramIndex == 3) return v <= 0.0 ? v - k : 0.0;
        return 0.0;
    case Beta:
        // Equal shapes make the curve symmetric, with its mean midway between the bounds: v = 10
        // gives 9 to 11.
        if (paramIndex == 1 || paramIndex == 2) return 2.0;
        if (paramIndex == 3) return below(v);
        if (paramIndex == 4) return orIf0(above(v), 1.0);
        return 0.0;
    case Gamma:
        if (paramIndex == 1) return 2.0;
        // Shape 2 times v / 2 gives mean v; a negative v uses scale 1 and a Minimum of v - 2 to
        // the same end.
        if (paramIndex == 2) return v > 0.0 ? v / 2.0 : 1.0;
        if (paramIndex == 3) return v < 0.0 ? v - 2.0 : 0.0;
        return 0.0;
    default:
        return 0.0;
    }
}

} // namespace qeldist
