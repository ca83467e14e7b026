// Named application settings in sections, kept in the settings store under
// <root>\<MainBranch>\<CompanyName>\<AppName>\<Section>: texts as REG_SZ, numbers
// as REG_DWORD. The worksheet library and the two programs carry the class; they
// differ only in the source text of three errors and in whether SaveSetting
// hands the stored integer back to the caller.
#pragma once

#include "qel/settings.h"
#include "qel/variant.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qelcommon {

inline constexpr long kErrInvalidAppName = 0x8004427D;     // "Invalid AppName value"
inline constexpr long kErrInvalidCompanyName = 0x8004427E; // "Invalid CompanyName value"
inline constexpr long kErrInvalidMainBranch = 0x8004427F;  // "Invalid MainBranch value"
inline constexpr long kErrInvalidRootKey = 0x80044280;     // "Invalid root key value"
inline constexpr long kErrSavingSetting = 0x80044281;      // "Failed saving the application setting"
inline constexpr long kErrDeletingSetting = 0x80044282;    // "Failed deleting the application setting"
inline constexpr long kErrGettingAllKeys = 0x80044283;     // "Failed getting all the application keys"
inline constexpr long kErrAppSettingsFailure = 0x80044284; // "CAppSettings component failure"

class CAppSettings {
public:
    enum class Dialect {
        Library, // the worksheet library's class
        Program, // the programs' class: ".CAppSetting" in three sources, SaveSetting writes back
    };

    // owner: the library or executable name that the errors' source starts with.
    // file: the settings file (default: the user's settings store).
    explicit CAppSettings(std::string owner = "qelTavrin3", Dialect dialect = Dialect::Library,
                          std::optional<std::filesystem::path> file = std::nullopt);

    void Init(const std::string& CompanyName, const std::string& AppName);

    void AppName(const std::string& name);
    const std::string& AppName() const { return appName_; }
    void CompanyName(const std::string& name);
    const std::string& CompanyName() const { return companyName_; }
    void MainBranch(const std::string& branch);
    const std::string& MainBranch() const { return mainBranch_; }
    void RootKey(long root);
    long RootKey() const { return rootKey_; }

    // Deletes the section's key (empty Key) or the key Key one level below it.
    void DeleteSetting(const std::string& Section, const std::string& Key);
    // The names of the section's settings; raises when the section is missing.
    void GetAllKeys(const std::string& Section, std::vector<std::string>& Keys);
    // The stored setting (a text, or a number for a REG_DWORD), or Default when
    // the section or the setting is missing or of another type.
    qel::Variant GetSetting(const std::string& Section, const std::string& Key,
                            const qel::Variant& Default = qel::Variant()) const;
    // Stores a text as REG_SZ, a Boolean as its text "True" or "False", anything
    // else rounded (halves to even) to a 32-bit integer as REG_DWORD. In the
    // programs' dialect a number stored is handed back in Setting as that integer.
    void SaveSetting(const std::string& Section, const std::string& Key, qel::Variant& Setting);
    void SaveSetting(const std::string& Section, const std::string& Key, const qel::Variant& Setting);

    // The key path of a section below the root.
    std::string SectionPath(const std::string& Section) const;

private:
    [[noreturn]] void raise(long number, const char* description, bool shortSource = false) const;

    std::string owner_;
    Dialect dialect_;
    qel::settings::Store store_;
    long rootKey_ = static_cast<long>(qel::settings::HKEY_LOCAL_MACHINE);
    std::string mainBranch_ = "Software";
    std::string companyName_ = "MyCompany";
    std::string appName_ = "MyApplication";
};

} // namespace qelcommon
