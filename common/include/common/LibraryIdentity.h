// Who a worksheet library is, for its error reports and its version stamp:
// its name, the folder it runs from and its release numbers.
#pragma once

#include "qel/errorhandler.h"

#include <string>

namespace qelcommon {

// The identity of the library `name` at a release, in the running program's folder.
qel::AppIdentity LibraryIdentity(const std::string& name, int major, int minor, int revision);

// "3.10.59": the release numbers joined by points.
std::string VersionText(int major, int minor, int revision);

} // namespace qelcommon
