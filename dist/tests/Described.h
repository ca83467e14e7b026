// A distribution described as its callers do it: a type, the parameters in the
// type's order, the two limits (open by default).
#pragma once

#include "qeldist/c_Distribution.h"

#include <string>
#include <utility>
#include <vector>

namespace qeldist::testing {

// An empty type is left unset (setting it would show the unknown-type message).
inline c_Distribution Described(const std::string& type, const std::vector<ParamValue>& params,
                                ParamValue ltl = "-Infinity", ParamValue utl = "+Infinity") {
    c_Distribution d;
    if (!type.empty()) d.distType(type);
    if (params.size() > 0) d.param1(params[0]);
    if (params.size() > 1) d.param2(params[1]);
    if (params.size() > 2) d.param3(params[2]);
    if (params.size() > 3) d.param4(params[3]);
    d.ltl(std::move(ltl));
    d.utl(std::move(utl));
    return d;
}

} // namespace qeldist::testing
