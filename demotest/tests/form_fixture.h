// A planner form labelled for a mode and find choice, as the window labels it.
#pragma once

#include "qelProofwell/planner.h"

namespace qelProofwellTest {

inline qelProofwell::PlannerForm FormFor(bool dontKnow, qelProofwell::Find find) {
    qelProofwell::PlannerForm f;
    f.cb_DontKnow = dontKnow;
    f.find = find;
    const qelProofwell::FindCaptions caps = qelProofwell::CaptionsFor(dontKnow, find);
    f.lb_Calculate1 = caps.calculate1;
    f.lb_Calculate2 = caps.calculate2;
    f.lb_Calculate3 = caps.calculate3;
    return f;
}

} // namespace qelProofwellTest
