// What the tests of the user's entry path share: the protection message, a
// recorder of SheetChange and a sheet protected for the user interface with
// B2 left unlocked.
#pragma once

#include "qel/sheet/events.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <vector>

namespace userpathtest {

inline constexpr const char* kProtected =
    "The cell or chart you are trying to change is protected and therefore read-only.";

struct Changes : qelxl::ApplicationEvents {
    std::vector<std::string> seen;
    void SheetChange(qelxl::Worksheet&, const qelxl::Range& target) override {
        seen.push_back(target.Address(false, false));
    }
};

inline void ProtectForUserInterface(qelxl::Worksheet& ws) {
    ws.Range("B2").SetLocked(false);
    ws.Protect("pw", true, true, true, true);
}

} // namespace userpathtest
