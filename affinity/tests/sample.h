// Example diagrams, drawn through the class as a user's commands would: for
// the pictures the tests keep, the dialog screenshots and the benchmark.
#pragma once

#include "qelAffinity3/Affinity.h"

namespace afftest {

// On the current sheet (an affinity diagram): a problem statement, three
// groups with their ideas and three ungrouped ideas, the first one active.
void SampleDiagram(qelAffinity3::Affinity& a);
// On the current sheet (a morphological chart): a problem statement, three
// segments with their solutions and one solution of no segment.
void SampleChart(qelAffinity3::Affinity& a);

} // namespace afftest
