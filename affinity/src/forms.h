// What the dialogs' sources share.
#pragma once

#include <QString>

#include <string>

namespace qelAffinity3::detail {

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace qelAffinity3::detail
