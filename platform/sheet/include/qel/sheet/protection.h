// What a sheet's protection is made of, apart from the sheet: the check of
// a password, the edits a protected sheet still allows, and the short hash
// workbook files keep of a password.
#pragma once

#include <string>
#include <string_view>

namespace qelxl {

// A check of a protection password that is not known itself (protection read
// from a file keeps only hashes of it).
class PasswordVerifier {
public:
    virtual ~PasswordVerifier() = default;
    virtual bool Matches(std::string_view password) const = 0;
    // The 16-bit hash of older files ("CC3D"), empty when not known.
    virtual std::string LegacyHash() const = 0;
};

// What a protected sheet still lets its user do (the edits a file's sheet
// protection allows). They stay with the sheet while it is unprotected, so a
// command that lifts the protection and sets it again keeps them. A new
// sheet allows none but the selection of cells, and protects its scenarios.
struct SheetAllowances {
    bool formatCells = false, formatColumns = false, formatRows = false;
    bool insertColumns = false, insertRows = false, insertHyperlinks = false;
    bool deleteColumns = false, deleteRows = false;
    bool sort = false, autoFilter = false, pivotTables = false;
    bool selectLockedCells = true, selectUnlockedCells = true;
    bool editScenarios = false;
    bool operator==(const SheetAllowances&) const = default;
};

// The 16-bit hash that workbook files keep of a sheet's protection password,
// as four hexadecimal digits ("CBEB" for "test"); empty for no password.
std::string LegacyPasswordHash(std::string_view password);

} // namespace qelxl
