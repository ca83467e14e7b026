#include "common/WorksheetSecurity.h"

#include "qel/settings.h"

#include <filesystem>
#include <mutex>

namespace qelcommon {

namespace {

WorksheetSecurity Read(const qel::settings::Store& store) {
    auto text = [&](const char* name, const char* fallback) {
        auto v = store.QueryValue(qel::settings::HKEY_LOCAL_MACHINE, kSecurityKey, name);
        return v && v->type == qel::settings::REG_SZ ? v->data : std::string(fallback);
    };
    return {text("WorksheetPassword", kDefaultWorksheetPassword), text("AccessCode", kDefaultAccessCode)};
}

} // namespace

WorksheetSecurity ReadWorksheetSecurity() {
    // Every command asks; the file is read again only when it has changed.
    static std::mutex lock;
    static std::filesystem::path file;
    static qel::settings::Revision revision;
    static WorksheetSecurity kept;
    static bool valid = false;
    const qel::settings::Store store;
    // Taken before the read: a change during it makes the next call read again.
    const qel::settings::Revision now = store.CurrentRevision();
    std::lock_guard<std::mutex> guard(lock);
    if (valid && file == store.File() && revision == now) return kept;
    kept = Read(store);
    file = store.File();
    revision = now;
    valid = true;
    return kept;
}

} // namespace qelcommon
