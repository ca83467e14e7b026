// What an opened file brought that the engine does not model, kept with the
// workbook and its sheets (as their foreign objects) until the next save, and
// the protection password a file keeps only as hashes.
#pragma once

#include "opaque.h"

#include "qel/sheet/sheet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qel::xlsx::detail {

struct KeptSheet : qelxl::ForeignObject {
    // Elements of the sheet part by their slot in the part's order
    // ("autoFilter", "pageSetup", "extLst", ...).
    std::vector<std::pair<std::string, OpaqueXml>> elements;
    // Conditional formats: written back while any of their cells still has
    // one (FormatConditions.Delete clears them).
    struct Condition {
        std::vector<qelxl::Area> areas;
        OpaqueXml xml;
    };
    std::vector<Condition> conditions;
    // Formulas the engine cannot read, with the value the file kept: written
    // back while the cell still holds that value.
    struct Formula {
        long row, col;
        std::string text;
        qel::Variant value;
    };
    std::vector<Formula> formulas;
    static const KeptSheet* Of(qelxl::Worksheet& ws);
};

struct KeptWorkbook : qelxl::ForeignObject {
    // Defined names the engine cannot hold (built-in print names, links to
    // other files), as written.
    std::vector<std::string> definedNames;
    // Parts the workbook pointed to that nothing here reads (a theme, custom
    // XML, links to other files), with their relationship types.
    std::vector<OpaqueRel> parts;
    // The styles of kept conditional formats.
    std::string dxfs;
    static const KeptWorkbook* Of(qelxl::Workbook& book);
};

// Sheet protection read from a file: the password is known only by its
// hashes, which Unprotect checks and the next save writes back as they were.
struct FilePassword : qelxl::PasswordVerifier {
    std::vector<std::pair<std::string, std::string>> attributes; // password, algorithmName, ...
    std::string legacy;                                          // "CC3D", may be empty
    std::string algorithm, hash, salt;
    long spinCount = 0;
    bool Matches(std::string_view password) const override;
    std::string LegacyHash() const override { return legacy; }
};

} // namespace qel::xlsx::detail
