/*
 * Checks responses, constraints, goals and options before they are used in a run. Each public
 * method passes its tests as a lambda to Validate, which clears the cause, runs them and turns the
 * outcome into a flag. The tests go from basic to dependent and stop at the first problem, so a
 * later test can rely on the earlier ones. Nothing is changed in the objects themselves.
 */
#include "qelopt3/c_Response.h"

#include "validation.h"

#include "qel/variant.h"

#include <cmath>

namespace qelopt3 {

using detail::FieldProblem;
using detail::IsBlank;
using detail::IsCellRange;

namespace {

// Tests 1 to 3 of every item: the three names.
std::string NameProblem(const std::string& id, const std::string& defName, const std::string& name) {
    // The order decides which message is seen: an item with neither an ID nor a name is reported
    // for its ID.
    if (id.empty()) return "ID is missing";
    if (defName.empty()) return "DefName is missing";
    if (name.empty()) return "Name is missing";
    return {};
}

// Tests 4 to 8 of constraints and goals: the source cell, aspect and operator.
std::string SourceProblem(const RangePtr& y, const std::string& aspect, const std::string& oper) {
    // The cell test has to come first, since the next two lines read through y. The value is read
    // only once the range is known to be a single cell.
    if (!IsCellRange(y)) return "Source is not an Excel range";
    if (y->Count() > 1) return "More than one cell selected for source";
    if (!alg_m_Util::IsNumericValue(y->Value())) return "Non-numeric value for formula";
    // Aspect and operator must match exactly, including case; "mean" is refused.
    if (aspect != "StDev" && aspect != "Mean" && aspect != "pnc") return "Aspect is not recognized";
    if (oper != "<=" && oper != ">=" && oper != "=") return "Operator is not recognized";
    return {};
}

// The common frame of the validations: cause cleared first, errors met while
// reading cells trapped, True only with no cause and no trapped error.
template <class F> bool Validate(std::string& problemCause, F tests) {
    problemCause.clear();
    try {
        // The cause is assigned only when the tests return. If they throw, it stays empty, so
        // false with an empty cause means that something could not be read.
        problemCause = tests();
        return problemCause.empty();
    } catch (...) {
        return false;
    }
}

} // namespace

// Requires a single numeric formula cell, while either specification limit may be left blank.
bool c_Response::YisOK(std::string& problemCause) const {
    return Validate(problemCause, [&]() -> std::string {
        std::string p = NameProblem(id, DefName, Name);
        if (!p.empty()) return p;
        if (!IsCellRange(Formula)) return "Formula is not an Excel range";
        if (Formula->Count() > 1) return "More than one cell selected for Formula";
        if (!alg_m_Util::IsNumericValue(Formula->Value())) return "Non-numeric value for Formula";
        // The closing true goes with fields that may be blank, as the message texts show;
        // requirements, targets and weights pass false.
        p = FieldProblem(lsl, "More than one cell selected for LSL",
                         "LSL cell value is neither a number nor empty",
                         "LSL value is neither a number nor empty", true);
        if (!p.empty()) return p;
        p = FieldProblem(usl, "More than one cell selected for USL",
                         "USL cell value is neither a number nor empty",
                         "USL value is neither a number nor empty", true);
        if (!p.empty()) return p;
        // Read only after both fields have passed, so CDbl meets numbers here. The limits are
        // compared only when both are given, and equal limits pass: 5 and 5 is accepted, 5 and 4
        // is not.
        qel::Variant lo = lsl.Get(), hi = usl.Get();
        if (!IsBlank(lo) && !IsBlank(hi) && qel::CDbl(hi) < qel::CDbl(lo)) return "LSL greater than USL";
        return {};
    });
}

// Each stage runs only while p is still empty, so the first message found is the one returned.
bool c_Constraint::ConstraintOK(std::string& problemCause) const {
    return Validate(problemCause, [&]() -> std::string {
        std::string p = NameProblem(id, DefName, Name);
        if (p.empty()) p = SourceProblem(y, Aspect, Oper);
        if (p.empty())
            p = FieldProblem(Reqt, "More than one cell selected for requirement",
                             "Non-numeric requirement cell value", "Non-numeric requirement value", false);
        return p;
    });
}

// Same start as a constraint, followed by priority, target and weight.
bool c_Goal::goalOK(std::string& problemCause) const {
    return Validate(problemCause, [&]() -> std::string {
        std::string p = NameProblem(id, DefName, Name);
        if (p.empty()) p = SourceProblem(y, Aspect, Oper);
        if (!p.empty()) return p;
        // Whole levels 1 to 3 are accepted; 0 and 4 each get a message of their own.
        if (Priority < 1) return "Nonsensical priority level";
        if (Priority > 3) return "Priority level exceeds maximum allowed of " + std::to_string(3);
        p = FieldProblem(Target, "More than one cell selected for target", "Non-numeric target cell value",
                         "Non-numeric target value", false);
        if (!p.empty()) return p;
        p = FieldProblem(Weight, "More than one cell selected for weight", "Non-numeric weight cell value",
                         "Non-numeric weight value", false);
        if (!p.empty()) return p;
        // A weight from a cell is only tested for being numeric.
        if (!alg_m_Util::IsRange(Weight) && qel::CDbl(Weight.AsValue()) < 0) return "Negative weight value";
        return {};
    });
}

// Tests option values without correcting them. The texts are compared in full, so changing the
// wording of a choice elsewhere means changing it here too.
bool c_Options::OptionsOK(std::string& problemCause) const {
    return Validate(problemCause, [&]() -> std::string {
        if (StopRule != "Stop after fixed #" && StopRule != "Stop after no change")
            return "Stopping rule is not recognized";
        if (MaxGens < 1) return "Value for maximum generations is below the minimum of " + std::to_string(1);
        // The same lower bound that InitVars enforces by raising GenSize. Here a smaller value is
        // refused instead.
        if (GenSize < 20) return "Value for generation size is below the minimum of " + std::to_string(20);
        // The final generation is reported a member a row, and its room made at
        // the start: a larger one would fill memory before its first member.
        constexpr long kMostMembers = 1048576;
        if (GenSize > kMostMembers)
            return "Value for generation size is above the maximum of " + std::to_string(kMostMembers);
        // Both ends are allowed. InitVars multiplies the search range of continuous inputs by this
        // value, so it is a fraction of that range.
        if (Precision < 1e-6 || Precision > 0.1)
            return "Value for precision falls outside boundaries of " + qel::NumberToString(1e-6) + " to " +
                   qel::NumberToString(0.1);
        // The number test precedes CDbl, so text that is no number gets a message of its own and
        // not an error with an empty cause.
        qel::Variant trials(OptTrials);
        if (!qel::IsNumeric(trials)) return "Non-numeric value for number of Monte Carlo trials";
        double t = qel::CDbl(trials);
        // A number equals its nearest integer only when it is whole: 100 passes, while 100.5 is
        // compared with 100 and refused.
        if (t != std::nearbyint(t)) return "Non-integer value for number of Monte Carlo trials";
        if (t < 50)
            return "Value for number of Monte Carlo trials is below the minimum of " + std::to_string(50);
        if (Derivs != "Quick" && Derivs != "Accurate")
            return "Derivative calculation method is not recognized";
        if (Stats != "No Statistics" && Stats != "1st Order Sensitivity Analysis" &&
            Stats != "2nd Order Sensitivity Analysis" && Stats != "Monte Carlo Analysis")
            return "Statistical calculation method is not recognized";
        // InitVars compares with "Yes" to decide how many rows to reserve for the responses, so
        // other spellings are stopped here.
        if (StoreYs != "Yes" && StoreYs != "No") return "Y storage option is not recognized";
        return {};
    });
}

} // namespace qelopt3
