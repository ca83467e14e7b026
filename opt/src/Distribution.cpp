/*
 * Supplies a MakeDistribution that raises 429 when QELOPT3_HAVE_QELDIST is undefined.
 */
#include "qelopt3/Distribution.h"

#include "qel/error.h"

namespace qelopt3 {

#ifndef QELOPT3_HAVE_QELDIST
DistributionPtr MakeDistribution() {
    qel::Raise(429, "qelopt3", "ActiveX component can't create object");
}
#endif

} // namespace qelopt3
