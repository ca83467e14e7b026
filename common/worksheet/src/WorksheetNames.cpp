/*
 * Checks names for new worksheets and finds free ones. IsGoodWorksheetName tests the form of a
 * name and tells the user what is wrong, while IsUniqueWorksheetName silently compares it with the
 * sheets of the active workbook. GetUniqueWorksheetName builds on the latter alone, so it does not
 * test the form of what it returns.
 */
#include "common/WorksheetNames.h"

#include "qel/msgbox.h"
#include "qel/sheet/types.h"

#include <algorithm>
#include <cctype>

namespace qelcommon::m_Interface {

namespace {

// Characters, not bytes: a name is UTF-8.
std::size_t Characters(std::string_view text) {
    // UTF-8 continuation bytes have the top bits 10 and are not counted: "é" is the bytes C3 A9
    // and counts as one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Compares byte by byte without regard to case, so "Sheet1" equals "SHEET1".
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool IsGoodWorksheetName(std::string_view name) {
    // Holds the first rule broken; later checks run only while it is null, so the user sees one
    // message at most.
    const char* message = nullptr;
    if (Characters(name) > 31) {
        message = "Worksheet name must be less than 31 characters.";
    } else {
        static const char* const kForbidden[][2] = {
            {"?", "Worksheet name must not contain '?'"},  {"/", "Worksheet name must not contain '/'"},
            {"\\", "Worksheet name must not contain '\\'"}, {":", "Worksheet name must not contain ':'"},
            {"*", "Worksheet name must not contain '*'"},  {"[", "Worksheet name must not contain '['"},
            {"]", "Worksheet name must not contain ']'"},
        };
        for (const auto& rule : kForbidden)
            if (name.find(rule[0]) != std::string_view::npos) {
                message = rule[1];
                break;
            }
        // A line break pasted with a name would stand in every reference to the sheet.
        if (!message && std::any_of(name.begin(), name.end(), qelxl::IsControlCharacter))
            message = "Worksheet name must not contain a line break, a tab or another control character.";
        // The sheet would refuse it too, under a title that speaks of an error.
        if (!message && !name.empty() && (name.front() == '\'' || name.back() == '\''))
            message = "Worksheet name must not begin or end with an apostrophe.";
    }
    if (!message) return true;
    qel::MsgBox(message, qel::vbOKOnly | qel::vbInformation, "Excel Worksheet Name Error");
    return false;
}

// A null application, or an error while looking, counts as unique.
bool IsUniqueWorksheetName(qelxl::Application* app, std::string_view name) {
    try {
        if (!app) return true;
        qelxl::Worksheets& sheets = app->ActiveWorkbook().Worksheets();
        for (long i = 1; i <= sheets.Count(); ++i)
            if (SameName(sheets.Item(i).GetName(), name)) return false;
    } catch (...) {
        // No workbook to look in: nothing bears the name.
    }
    return true;
}

// The number is always added to `base`, not to the last candidate: with "Pugh" and "Pugh (1)"
// taken, the result is "Pugh (2)". The loop stops at " (99)", which is returned without another
// lookup.
std::string GetUniqueWorksheetName(qelxl::Application* app, std::string_view base) {
    std::string candidate(base);
    for (int i = 1; !IsUniqueWorksheetName(app, candidate); ++i) {
        candidate = std::string(base) + " (" + std::to_string(i) + ")";
        if (i == 99) break;
    }
    return candidate;
}

} // namespace qelcommon::m_Interface
