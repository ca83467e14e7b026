/*
 * Writes a date serial as month/day/year without leading zeros, such as 3/7/2024, and raises the
 * runtime's overflow error when SplitSerial yields no date.
 */
#include "common/ShortDate.h"

#include "qel/error.h"
#include "qel/sheet/datetime.h"

#include <optional>

namespace qelcommon::m_Interface {

std::string ShortDate(double serial) {
    std::optional<qelxl::DateTimeParts> d = qelxl::SplitSerial(serial);
    if (!d) qel::RaiseRuntime(qel::vb::Overflow);
    return std::to_string(d->month) + "/" + std::to_string(d->day) + "/" + std::to_string(d->year);
}

} // namespace qelcommon::m_Interface
