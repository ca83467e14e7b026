/*
 * Models one input of the formulation: a decision variable, a noise input or a constant. Its mean
 * lives in a worksheet cell, its spread in a cell or a plain value, and its random behaviour in a
 * list of distribution components. InitDist rebuilds the component of a decision variable from the
 * current mean and standard deviation, after which RandVal draws from it; CalcMoments goes the
 * other way and derives the moments that GetMean and GetStDev return for noise. The feasible
 * values form a separate list, which has to be sorted before MakeFeasible can use it.
 */
#include "qelopt3/c_Parameter.h"

#include "qelopt3/alg_m_Util.h"
#include "validation.h"

#include "qel/error.h"
#include "qel/trail.h"

#include <algorithm>
#include <cmath>

namespace qelopt3 {

namespace {
constexpr std::string_view PARAMETER_CLASS = "qelopt3.c_Parameter.";

// These types have feasible values and a standard deviation of their own; "Noise" and "Constant"
// do not count as decisions.
bool IsDecision(const std::string& t) {
    return t == "Continuous" || t == "Integer" || t == "Discrete";
}

// Turns a missing cell into the object-not-set error, so callers can use the result without a test
// of their own.
RangePtr& Cell(RangePtr& r) {
    if (!r) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return r;
}
} // namespace

// k counts from 1. An empty list raises for any k, which CalcMoments and InitDist rely on to stop
// when there is no distribution.
const DistributionPtr& c_Parameter::Component(long k) const {
    if (k < 1 || k > static_cast<long>(dist.size())) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    return dist[static_cast<std::size_t>(k - 1)];
}

// Noise returns the mean last worked out by CalcMoments, not what its cell holds. For the other
// types a cell that is not numeric counts as 0, but a missing cell raises.
double c_Parameter::GetMean() const {
    if (xType == "Noise") return calcMean_;
    if (!mean) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    qel::Variant v = mean->Value();
    return alg_m_Util::IsNumericValue(v) ? qel::CDbl(v) : 0.0;
}

// Decision variables are read afresh on each call and the value is also kept in calcStDev_. Noise
// returns the stored result of CalcMoments.
double c_Parameter::GetStDev() {
    if (xType == "Constant") return 0.0;
    if (xType == "Noise") return calcStDev_;
    calcStDev_ = qel::CDbl(stdev.Get());
    return calcStDev_;
}

// A write to a constant is ignored without an error. Noise is written to its cell like a decision
// variable, though GetMean does not read it back from there.
void c_Parameter::SetMean(double d) {
    if (xType == "Constant") return;
    Cell(mean)->SetValue(d);
}

// Takes the moments straight from the component when there is just one, it is untruncated and it
// is not "Johnson". Otherwise it sums the densities of the components over an evenly spaced grid
// and has the first component work out mean and standard deviation from that curve. numPoints is
// raised to 50 in the caller's variable when it is smaller and the grid is used.
void c_Parameter::CalcMoments(long& numPoints) {
    qel::Trail trail(PARAMETER_CLASS, "CalcMoments");
    trail.Step(1);
    try {
        for (const auto& c : dist) {
            std::string cause;
            if (!c->ParamsOK(cause)) return; // the moments keep their previous values
        }
        trail.Step(2);
        if (dist.size() == 1) {
            const auto& c = dist.front();
            qel::Variant lo = c->ltl(), hi = c->utl();
            if (lo.IsString() && lo.AsString() == c->NegInfinity() && hi.IsString() &&
                hi.AsString() == c->PosInfinity() && c->distType() != "Johnson") {
                calcMean_ = c->mean();
                calcStDev_ = c->StDev();
                return;
            }
        }
        trail.Step(3);
        if (numPoints < 50) numPoints = 50;
        // The first component doubles as the store for the summed curve, so its graph arrays are
        // overwritten. The number of points must fit a 16-bit integer, which CheckedInt enforces
        // before the cast.
        const auto& first = Component(1);
        first->ResizeArrays(static_cast<std::int16_t>(qel::CheckedInt(static_cast<double>(numPoints))));
        trail.Step(4);
        double xMin = first->XMin(7), xMax = first->XMax(7);
        // Widens the range to hold every component; a grid over the first one alone would cut off
        // the others.
        for (const auto& c : dist) {
            xMin = std::min(xMin, c->XMin(7));
            xMax = std::max(xMax, c->XMax(7));
        }
        trail.Step(5);
        for (long i = 1; i <= numPoints; ++i) {
            auto gi = static_cast<std::int16_t>(i);
            // Both ends are grid points: 50 points from 0 to 49 have a step of 1, with x = 0 at i
            // = 1 and x = 49 at i = 50. The minimum of 50 also keeps the divisor above zero.
            double x = xMin + (xMax - xMin) / static_cast<double>(numPoints - 1) * static_cast<double>(i - 1);
            first->GraphX(gi, x);
            // Set to zero first because the loop below adds to it, and the array may hold an
            // earlier curve.
            first->GraphOL(gi, 0.0);
            // The density call also receives the x of the point before, or the text "none" at the
            // first point, which has none.
            qel::Variant prior = i == 1 ? qel::Variant("none") : qel::Variant(first->GraphX(gi - 1));
            for (const auto& c : dist)
                first->GraphOL(gi, first->GraphOL(gi) + c->pdf(x, false, prior));
        }
        trail.Step(6);
        calcMean_ = first->CalcMean();
        calcStDev_ = first->CalcStdev(calcMean_);
    } catch (...) {
        trail.PassOn();
    }
}

// Noise and constants keep the components they have. A decision variable ends up with exactly one,
// set from its cells, so this has to run again after the mean or standard deviation changes and
// before the next draw.
void c_Parameter::InitDist() {
    qel::Trail trail(PARAMETER_CLASS, "InitDist");
    trail.Step(1);
    try {
        if (IsDecision(xType)) {
            // Drops components from the front, so the last one survives and is reused.
            while (dist.size() >= 2)
                dist.erase(dist.begin());
            if (dist.empty()) dist.push_back(MakeDistribution());
            trail.Step(3);
            double m = qel::CDbl(Cell(mean)->Value());
            double s = qel::CDbl(stdev.Get());
            trail.Step(4);
            const auto& c = dist.front();
            if (DistType == "Uniform") {
                c->distType("Uniform");
                // A uniform distribution has a standard deviation of its width divided by the
                // square root of 12, so each half is sqrt(3) times s. A mean of 10 and an s of 2
                // give limits of about 6.54 and 13.46.
                c->param1(m - std::sqrt(3.0) * s);
                c->param2(m + std::sqrt(3.0) * s);
            } else {
                c->distType("Normal");
                c->param1(m);
                c->param2(s);
            }
            trail.Step(5);
            // With infinite limits CalcMoments can take its direct way, and with Dynamic off
            // RandVal skips the parameter test on each draw.
            c->ScaleFactor(1);
            c->Dynamic(false);
            c->ltl(c->NegInfinity());
            c->utl(c->PosInfinity());
        }
        trail.Step(6);
        std::string ignored;
        // Reached for all types, and raises when a noise input or constant has no component. The
        // verdict is not passed on from here; XisOK is what reports a cause for noise.
        Component(1)->ParamsOK(ignored);
    } catch (...) {
        trail.PassOn();
    }
}

// Maps a probability rndP to a value. A constant returns its cell and needs no distribution. With
// several components the scale factors act as weights, whose sum need not be 1.
double c_Parameter::RandVal(double rndP, std::string& errorString) {
    qel::Trail trail(PARAMETER_CLASS, "RandVal");
    trail.Step(1);
    try {
        if (xType == "Constant") return qel::CDbl(Cell(mean)->Value());
        trail.Step(2);
        DistributionPtr chosen;
        double u = rndP;
        if (dist.size() == 1) {
            chosen = dist.front();
        } else {
            trail.Step(3);
            double total = 0;
            for (const auto& c : dist)
                total += c->ScaleFactor();
            double before = 0, acc = 0;
            for (const auto& c : dist) {
                acc += c->ScaleFactor();
                double ck = acc / total;
                if (rndP <= ck) {
                    chosen = c;
                    // One draw picks the component and places the value within it.
                    u = (rndP - before) / (ck - before);
                    break;
                }
                before = ck;
            }
            // Reached when no share was at least rndP, for example when the weights are all 0 and
            // ck is not a number. The last component is then used with rndP unchanged; an empty
            // list raises here.
            if (!chosen) chosen = Component(static_cast<long>(dist.size()));
        }
        trail.Step(4);
        // Bad parameters give 0.0 with the cause in errorString and no exception, so a caller has
        // to look at errorString to tell this from a drawn 0.
        if (chosen->Dynamic() && !chosen->ParamsOK(errorString)) return 0.0;
        return chosen->RandVal(u);
    } catch (...) {
        qel::Error e = trail.Caught();
        std::string where = "\nParameter " + Name;
        qel::ResumeNext([&] { // the cell's place as far as it can be read
            where += " in " + mean->WorkbookName() + "." + mean->WorksheetName() + "." + mean->Address();
        });
        e.SetDescription(e.Description() + where);
        throw e;
    }
}

double c_Parameter::FeasVals(long i) const {
    if (i < 1 || i > numFVs()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return fv_[static_cast<std::size_t>(i - 1)];
}

// Looks for exact equality, so a value that differs by rounding is not found. The result counts
// from 1, and 0 means absent.
long c_Parameter::FeasValIndex(double d) const {
    for (long i = 1; i <= numFVs(); ++i)
        if (fv_[static_cast<std::size_t>(i - 1)] == d) return i;
    return 0;
}

// An index outside 1 to count + 1 means append, and the place used is written back: with two
// values stored, an index of 9 becomes 3. The list is not kept in order, so SortFV has to follow.
void c_Parameter::AddFV(double fv, long& index) {
    if (index < 1 || index > numFVs() + 1) index = numFVs() + 1;
    fv_.insert(fv_.begin() + (index - 1), fv);
}

// An index out of range is ignored.
void c_Parameter::RemoveFV(long index) {
    if (index >= 1 && index <= numFVs()) fv_.erase(fv_.begin() + (index - 1));
}

// Sorts upwards, then removes duplicates, which the sorting has made neighbours. The index stays
// put after a removal, so a run of three equal values also shrinks to one: 3, 1, 3, 3 becomes 1,
// 3.
void c_Parameter::SortFV() {
    const std::size_t n = fv_.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (fv_[i] > fv_[j]) std::swap(fv_[i], fv_[j]);
    std::size_t i = 0;
    while (i + 1 < fv_.size()) {
        if (fv_[i] == fv_[i + 1])
            fv_.erase(fv_.begin() + static_cast<long>(i + 1));
        else
            ++i;
    }
}

// Moves d to a permitted value. It needs the list sorted and SearchMin not above SearchMax, since
// std::clamp is undefined otherwise. Without feasible values d comes back unchanged, and a single
// one is returned whatever d is.
double c_Parameter::MakeFeasible(double d) const {
    const long n = numFVs();
    if (n == 0) return d;
    if (n == 1) return fv_[0];
    d = std::clamp(d, SearchMin, SearchMax);
    if (xType == "Integer") return std::nearbyint(d); // halves to the even neighbour
    if (xType == "Discrete") {
        // Finds the gap that d lies in. With 1, 2, 5 a d of 3.5 gives 2 and 3.6 gives 5. A d that
        // equals a listed value is strictly inside no gap and falls through unchanged.
        for (long i = 1; i < n; ++i) {
            double lo = FeasVals(i), hi = FeasVals(i + 1);
            if (lo < d && d < hi) return (d - lo <= hi - d) ? lo : hi; // a tie takes the lower
        }
    }
    return d;
}

// Returns false with the first problem found, or with an empty cause when reading a cell raised an
// error. Callers must go by the result, not by the text.
bool c_Parameter::XisOK(std::string& problemCause) {
    problemCause.clear();
    try {
        auto tests = [&]() -> std::string {
            if (id.empty()) return "ID is missing";
            if (DefName.empty()) return "DefName is missing";
            if (Name.empty()) return "Name is missing";
            if (!IsDecision(xType) && xType != "Noise" && xType != "Constant")
                return "Type is not recognized";
            // The tests build on one another: the mean must be known to be a cell before its count
            // and value are read.
            if (!detail::IsCellRange(mean)) return "Mean is not an Excel range";
            if (mean->Count() > 1) return "More than one cell selected for Mean";
            if (!alg_m_Util::IsNumericValue(mean->Value())) return "Non-numeric value for Mean";
            if (SearchMin > SearchMax) return "Minimum value is greater than maximum value";
            if (IsDecision(xType) && numFVs() == 0) return "No feasible values";
            if ((xType == "Continuous" || xType == "Integer") && SearchMin == SearchMax)
                return "Identical minimum value and maximum value";
            if (IsDecision(xType)) {
                // The standard deviation may be a cell or a plain value, and each has its own
                // messages. Zero passes in both.
                if (alg_m_Util::IsRange(stdev)) {
                    if (stdev.AsRange()->Count() > 1)
                        return "More than one cell selected for standard deviation";
                    qel::Variant v = stdev.AsRange()->Value();
                    if (!alg_m_Util::IsNumericValue(v)) return "Non-numeric standard deviation cell value";
                    if (qel::CDbl(v) < 0) return "Negative standard deviation cell value";
                } else {
                    const qel::Variant& v = stdev.AsValue();
                    if (!alg_m_Util::IsNumericValue(v)) return "Non-numeric standard deviation";
                    if (qel::CDbl(v) < 0) return "Negative standard deviation value";
                }
            }
            if (xType == "Noise") {
                for (const auto& c : dist) {
                    std::string cause;
                    // The cause text decides, not the returned flag. The first component with a
                    // cause ends the test.
                    c->ParamsOK(cause);
                    if (!cause.empty()) return cause;
                }
            }
            return {};
        };
        problemCause = tests();
        return problemCause.empty();
    } catch (...) {
        return false;
    }
}

// Lets go of the mean cell and the components; the standard deviation, the bounds and the feasible
// values stay.
void c_Parameter::Clear() {
    mean.reset();
    dist.clear();
}

} // namespace qelopt3
