#include "common/WorksheetSecurity.h"

#include "qel/settings.h"

namespace qelcommon {

WorksheetSecurity ReadWorksheetSecurity() {
    qel::settings::Store store;
    auto text = [&](const char* name, const char* fallback) {
        auto v = store.QueryValue(qel::settings::HKEY_LOCAL_MACHINE, kSecurityKey, name);
        return v && v->type == qel::settings::REG_SZ ? v->data : std::string(fallback);
    };
    return {text("WorksheetPassword", kDefaultWorksheetPassword), text("AccessCode", kDefaultAccessCode)};
}

} // namespace qelcommon
