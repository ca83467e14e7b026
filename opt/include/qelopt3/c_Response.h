// What a formulation asks of the model: responses with specification limits,
// constraints and goals on an aspect of a response, and the run options. Each
// class validates itself and writes the cause of the first problem found.
#pragma once

#include "qelopt3/host.h"

#include <string>

namespace qelopt3 {

class c_Response {
public:
    std::string id;
    std::string DefName;
    std::string Name;
    Field lsl;
    RangePtr Formula;
    Field usl;
    bool YisOK(std::string& problemCause) const;
    void Clear() { Formula.reset(); }
};

class c_Constraint {
public:
    std::string id;
    std::string DefName;
    std::string Name;
    RangePtr y;
    std::string Aspect; // "Mean", "StDev" or "pnc"
    std::string Oper;   // "<=", ">=" or "="
    Field Reqt;
    bool ConstraintOK(std::string& problemCause) const;
    void Clear() { y.reset(); }
};

class c_Goal {
public:
    std::string id;
    std::string DefName;
    std::string Name;
    RangePtr y;
    std::string Aspect;
    std::string Oper;
    Field Target;
    long Priority = 0; // 1 (highest) to 3
    Field Weight;
    bool goalOK(std::string& problemCause) const;
    void Clear() { y.reset(); }
};

class c_Options {
public:
    std::string StopRule; // "Stop after fixed #" or "Stop after no change"
    long MaxGens = 0;
    long GenSize = 0;
    double Precision = 0;
    std::string Derivs;    // "Quick" or "Accurate"
    std::string Stats;     // "No Statistics", "1st Order Sensitivity Analysis", ...
    std::string StoreYs;   // "Yes" or "No"
    std::string OptTrials; // a whole number, at least 50
    std::string beforeMacro;
    std::string afterMacro;
    std::string dbg;
    bool OptionsOK(std::string& problemCause) const;
};

} // namespace qelopt3
