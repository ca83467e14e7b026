/*
 * Keeps application settings in a registry-like store, under a path made of main branch, company,
 * application and section. The path is built anew for each access, so a changed name or root takes
 * effect at the next call. Strings are stored as text, booleans as words and other values as
 * 32-bit numbers. Failures are raised through one helper, which forms the error source from the
 * owner and the dialect.
 */
#include "common/CAppSettings.h"

#include "qel/error.h"

#include <cmath>
#include <limits>

namespace qelcommon {

namespace reg = qel::settings;

CAppSettings::CAppSettings(std::string owner, Dialect dialect, std::optional<std::filesystem::path> file)
    : owner_(std::move(owner)), dialect_(dialect), store_(file ? reg::Store(*file) : reg::Store()) {}

void CAppSettings::raise(long number, const char* description, bool shortSource) const {
    // The programs' class names itself ".CAppSetting" in its saving, deleting and listing errors.
    const bool cut = shortSource && dialect_ == Dialect::Program;
    qel::Raise(number, owner_ + (cut ? ".CAppSetting" : ".CAppSettings"), description);
}

// Goes through the two setters so that their checks apply. The company is stored first, so a
// refused application name leaves the new company in place.
void CAppSettings::Init(const std::string& CompanyName, const std::string& AppName) {
    this->CompanyName(CompanyName);
    this->AppName(AppName);
}

void CAppSettings::AppName(const std::string& name) {
    if (name.empty()) raise(kErrInvalidAppName, "Invalid AppName value");
    appName_ = name;
}

void CAppSettings::CompanyName(const std::string& name) {
    if (name.empty()) raise(kErrInvalidCompanyName, "Invalid CompanyName value");
    companyName_ = name;
}

void CAppSettings::MainBranch(const std::string& branch) {
    if (branch.empty()) raise(kErrInvalidMainBranch, "Invalid MainBranch value");
    mainBranch_ = branch;
}

void CAppSettings::RootKey(long root) {
    if (root != static_cast<long>(reg::HKEY_CURRENT_USER) &&
        root != static_cast<long>(reg::HKEY_LOCAL_MACHINE))
        raise(kErrInvalidRootKey, "Invalid root key value");
    rootKey_ = root;
}

std::string CAppSettings::SectionPath(const std::string& Section) const {
    return mainBranch_ + "\\" + companyName_ + "\\" + appName_ + "\\" + Section;
}

// Gives back Default when the value is missing, is of another type, or is a number not exactly
// four bytes long. An exception on the way becomes the one component error.
qel::Variant CAppSettings::GetSetting(const std::string& Section, const std::string& Key,
                                      const qel::Variant& Default) const {
    try {
        const auto root = static_cast<std::uint32_t>(rootKey_);
        const auto value = store_.QueryValue(root, SectionPath(Section), Key);
        if (!value) return Default;
        if (value->type == reg::REG_SZ) return qel::Variant(value->data);
        // The stored bits are read as signed, so 0xFFFFFFFF comes back as -1.
        if (value->type == reg::REG_DWORD && value->data.size() == 4)
            return qel::Variant(static_cast<long>(static_cast<std::int32_t>(value->AsDword())));
        return Default;
    } catch (...) {
        raise(kErrAppSettingsFailure, "CAppSettings component failure");
    }
}

// Setting is taken by reference because the program dialect writes the converted number back into
// it. That happens before the store is written, so the caller's variable has changed even when
// saving then fails.
void CAppSettings::SaveSetting(const std::string& Section, const std::string& Key, qel::Variant& Setting) {
    reg::Value value;
    try {
        if (Setting.IsString()) {
            value = reg::Value::Text(Setting.AsString());
        } else if (Setting.IsBool()) {
            value = reg::Value::Text(Setting.AsBool() ? "True" : "False");
        } else {
            // A worksheet error value or a number beyond 32 bits cannot be stored.
            const long n = qel::CheckedLong(qel::CDbl(Setting));
            // The step through the signed type keeps the bit pattern of a negative number: -1 is
            // stored as 0xFFFFFFFF.
            value = reg::Value::Dword(static_cast<std::uint32_t>(static_cast<std::int32_t>(n)));
            if (dialect_ == Dialect::Program) Setting = qel::Variant(n);
        }
    } catch (...) {
        raise(kErrAppSettingsFailure, "CAppSettings component failure");
    }
    // Stands outside the try block so that a refused write keeps its own error number.
    if (!store_.SetValue(static_cast<std::uint32_t>(rootKey_), SectionPath(Section), Key, value))
        raise(kErrSavingSetting, "Failed saving the application setting", true);
}

void CAppSettings::SaveSetting(const std::string& Section, const std::string& Key,
                               const qel::Variant& Setting) {
    // The copy takes the write-back, so the caller's constant stays as it was.
    qel::Variant copy = Setting;
    SaveSetting(Section, Key, copy);
}

void CAppSettings::GetAllKeys(const std::string& Section, std::vector<std::string>& Keys) {
    // Emptied first, so that a failed listing does not leave an earlier result behind.
    Keys.clear();
    auto names = store_.ValueNames(static_cast<std::uint32_t>(rootKey_), SectionPath(Section));
    if (!names) raise(kErrGettingAllKeys, "Failed getting all the application keys", true);
    Keys = std::move(*names);
}

void CAppSettings::DeleteSetting(const std::string& Section, const std::string& Key) {
    const std::string path = Key.empty() ? SectionPath(Section) : SectionPath(Section) + "\\" + Key;
    if (!store_.DeleteKey(static_cast<std::uint32_t>(rootKey_), path))
        raise(kErrDeletingSetting, "Failed deleting the application setting", true);
}

} // namespace qelcommon
