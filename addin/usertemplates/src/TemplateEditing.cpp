// The template editor's operations on a template, without its window.
#include "qelTavrin3/TemplateEditing.h"

#include "qelTavrin3/m_QFDTemplate.h"

#include "qel/xml.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace qelTavrin3::template_editing {

using namespace qelTavrinObjects3;

namespace {

// Each search resumes after the text just put in, so a replacement that itself holds the old text
// is not replaced again. The text sought must not be empty, or find would match at every position
// and the loop would not end; RenameUserColumn passes at least "[]".
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// An importance column's two ratings: decimals between limits, or a list.
struct ImportanceRating {
    bool left;
    // Counts from 1 among the left or the right default columns, whichever `left` selects.
    long index;
    const char* minimum;
    const char* maximum;
    const char* decimalSuffix;
    const char* list;
    const char* listSuffix;
};

constexpr const char* kRatingSuffix = " must be 1, 2, 3, 4, 5.  Select from in-cell drop-down.";
// These are the same columns that InitializeQFDTemplate gives a rating list: left 1 and right 2,
// 3, 8, 9 and 10. A change to the default columns' order has to be followed here.
constexpr std::array<ImportanceRating, 6> kImportanceColumns{{
    {true, 1, "0", "5", " must be between 0 and 5.", "5,4,3,2,1,0",
     " must be 5, 4, 3, 2, 1, or 0.  Select from in-cell drop-down."},
    {false, 2, "1", "5", " must be between 1 and 5.", "1,2,3,4,5", kRatingSuffix},
    {false, 3, "1", "5", " must be between 1 and 5.", "1,2,3,4,5", kRatingSuffix},
    {false, 8, "1", "5", " must be between 1 and 5", "1,2,3,4,5", kRatingSuffix},
    {false, 9, "1", "5", " must be between 1 and 5.", "1,2,3,4,5", kRatingSuffix},
    {false, 10, "1", "5", " must be between 1 and  5.", "1,2,3,4,5", kRatingSuffix},
}};

std::shared_ptr<cDefaultColumn> ImportanceColumn(const cQFDTemplate& tmpl, const ImportanceRating& r) {
    return (r.left ? tmpl.LeftDefaultColumns() : tmpl.RightDefaultColumns())->Item(r.index);
}

// Keeps the trailing slash, so that folder and file joined give the path again: "/a/b.xml" splits
// into "/a/" and "b.xml". A path without a slash has an empty folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Returns the message to show, or an empty string when the label will do. Twenty characters pass
// and twenty-one do not. Continuation bytes of UTF-8 have the form 10xxxxxx, so leaving them out
// of the count counts characters.
std::string LabelRefusal(const std::string& label) {
    // Characters, not bytes: "Ä" is one character and two bytes of UTF-8.
    const auto characters = std::count_if(label.begin(), label.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (characters >= 21) return "Name must be less than 21 characters.";
    static constexpr std::array<std::pair<char, const char*>, 12> kRefused{{
        {'{', "Name must not contain '{'"},
        {'}', "Name must not contain '}'"},
        {'(', "Name must not contain '(' "},
        {')', "Name must not contain ')'"},
        {'[', "Name must not contain '['"},
        {']', "Name must not contain ']'"},
        {'+', "Name must not contain '+'"},
        {'-', "Name must not contain '-'"},
        {'*', "Name must not contain '*'"},
        {'/', "Name must not contain '/'"},
        {'^', "Name must not contain '^'"},
        {'.', "Name must not contain '.'"},
    }};
    // The table's order decides the message, not the place in the label: "a.b(" is refused for '('
    // because that stands before '.' in the table.
    for (const auto& [c, message] : kRefused)
        if (label.find(c) != std::string::npos) return message;
    return {};
}

// Formulas name a column by its label in square brackets, so a new label has to be carried into
// the cell and heading formulas of the user columns. The old label is read before it is
// overwritten. The new one is not tested here; LabelRefusal does that.
void RenameUserColumn(cQFDTemplate& tmpl, const std::string& key, const std::string& label) {
    auto column = tmpl.UserColumns()->Item(key);
    const std::string from = "[" + column->Label() + "]";
    const std::string to = "[" + label + "]";
    column->Label(label);
    if (from == to) return;
    for (long i = 1; i <= tmpl.UserColumns()->Count(); ++i) {
        // A number column may compute its heading, so every column is looked at.
        auto c = tmpl.UserColumns()->Item(i);
        std::string cell = c->Formula();
        ReplaceAll(cell, from, to);
        c->Formula(cell);
        std::string heading = c->Heading()->Formula();
        ReplaceAll(heading, from, to);
        c->Heading()->Formula(heading);
    }
}

// Switches the rating columns between decimals within limits and a drop-down list. For a list
// `places` is ignored and the format shows whole numbers. The messages are built from each
// column's present label, so a label changed later does not appear in them until this runs again.
void SetImportanceFormat(cQFDTemplate& tmpl, bool decimal, int places) {
    for (const ImportanceRating& r : kImportanceColumns) {
        auto column = ImportanceColumn(tmpl, r);
        cValidation& v = *column->Validation();
        v.Condition(qelIsBetween);
        v.DisplayErrorMessage(true);
        if (decimal) {
            v.ValidationType(qelValidationDecimal);
            v.MinimumOrValueorList(r.minimum);
            v.Maximum(r.maximum);
            v.ErrorMessage(column->Label() + r.decimalSuffix);
        } else {
            v.ValidationType(qelValidationList);
            v.MinimumOrValueorList(r.list);
            v.ErrorMessage(column->Label() + r.listSuffix);
        }
        column->Format()->NumberFormat(qelNumberDecimal);
        column->Format()->DecimalPlaces(std::to_string(decimal ? places : 0));
    }
}

void SetImportanceDecimalPlaces(cQFDTemplate& tmpl, int places) {
    for (const ImportanceRating& r : kImportanceColumns)
        ImportanceColumn(tmpl, r)->Format()->DecimalPlaces(std::to_string(places));
}

// Any type but a list starts again from "between", for which FieldsFor offers both limits. A list
// keeps its condition, which FieldsFor does not look at.
void ChooseAllow(cValidation& validation, long type) {
    validation.ValidationType(type);
    if (type != qelValidationList) validation.Condition(qelIsBetween);
}

void ChooseCondition(cValidation& validation, long condition) {
    validation.Condition(condition);
}

// The type is decided first, since for any value or a list the condition plays no part. Otherwise
// the condition picks the limits: "greater than" offers the minimum alone, "less than" the maximum
// alone, and "between" falls to the default with both.
ValidationFields FieldsFor(const cValidation& validation) {
    switch (validation.ValidationType()) {
    case qelValidationAnyValue:
        return {};
    case qelValidationList:
        return {false, true, false, "List:"};
    default:
        break;
    }
    switch (validation.Condition()) {
    case qelIsEqualTo:
    case qelIsNotEqualTo:
        return {true, true, false, "Value:"};
    case qelIsGreaterThan:
    case qelIsGreaterThanOrEqualTo:
        return {true, true, false, "Minimum:"};
    case qelIsLessThan:
    case qelIsLessThanOrEqualTo:
        return {true, false, true, "Minimum:"};
    default:
        return {true, true, true, "Minimum:"};
    }
}

// The position counts bytes from the start. "X" put into "abcd" at 2 gives "abXcd"; a position
// below 1 or past the end gives "abcdX".
std::string InsertText(const std::string& text, long position, const std::string& target) {
    if (position < 1) return target + text;
    const size_t at = std::min(static_cast<size_t>(position), target.size());
    return target.substr(0, at) + text + target.substr(at);
}

void ReKeyUserColumns(cQFDTemplate& tmpl, const std::vector<std::string>& keysInTabOrder) {
    auto& columns = *tmpl.UserColumns();
    // Through temporary keys, so that no new key meets an old one still in use.
    for (size_t k = 0; k < keysInTabOrder.size(); ++k)
        columns.ChangeKey(keysInTabOrder[k], "Temp " + std::to_string(k + 1));
    // With the tab order "Column 2", "Column 1", the first pass makes them "Temp 1" and "Temp 2",
    // and this one "Column 1" and "Column 2". The list should name every user column, as one left
    // out keeps its key and may meet a new one.
    for (size_t k = 0; k < keysInTabOrder.size(); ++k)
        columns.ChangeKey("Temp " + std::to_string(k + 1), "Column " + std::to_string(k + 1));
}

bool IsReservedTemplatePath(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path catalogue = m_QFDTemplate::CataloguePath();
    // Every spelling of the catalogue's file counts: "//", "./", "..", a link.
    std::error_code error;
    // This comparison needs files that exist. For a path not yet written, the code below resolves
    // as much of each path as exists and compares the results.
    if (fs::equivalent(path, catalogue, error)) return true;
    std::error_code mine, its;
    const fs::path a = fs::weakly_canonical(path, mine), b = fs::weakly_canonical(catalogue, its);
    // When a path cannot be resolved, the plain spelling is all that is left to compare.
    if (mine || its) return path == catalogue.string();
    return a == b;
}

// The path is not tested here; IsReservedTemplatePath is the test that keeps a template off the
// catalogue's own file.
bool WriteTemplateFile(cQFDTemplate& tmpl, const std::string& path) {
    qelXML3::XMLDocument doc;
    doc.WriteObject(tmpl, m_QFDTemplate::kTemplateSection);
    bool ok = false;
    doc.Save(path, ok);
    return ok;
}

// Works on a copy read from disk, not on the shared catalogue, which shows the change after the
// next LoadUserTemplateCatalogue. With no catalogue file it starts from an empty list.
bool RecordInCatalogue(const cQFDTemplate& tmpl, const std::string& path, bool modified) {
    cTavrinTemplates catalogue;
    const std::string cataloguePath = m_QFDTemplate::CataloguePath();
    std::error_code error;
    if (std::filesystem::exists(cataloguePath, error)) {
        qelXML3::XMLDocument doc;
        bool ok = false;
        doc.Load(cataloguePath, ok);
        // Going on with an empty list would overwrite a file that exists but could not be read,
        // and lose its entries.
        if (!ok) return false;
        doc.ReadObject(catalogue, m_QFDTemplate::kCatalogueSection);
        if (!doc.LastReadOK()) return false;
    }
    const std::string folder = FolderOf(path), file = FileOf(path);
    std::shared_ptr<cTavrinTemplate> entry;
    if (modified)
        for (long i = 1; i <= catalogue.Count() && !entry; ++i) {
            auto e = catalogue.Item(i);
            // An entry without a file name must not match through its folder alone.
            if (!e->FileName().empty() && e->FileLocation() + e->FileName() == path) entry = e;
        }
    // Also reached when a modified template is not listed yet. An entry that was found keeps its
    // availability, type and place, and takes just the name and description.
    if (!entry) {
        entry = std::make_shared<cTavrinTemplate>();
        entry->Available(true);
        entry->TemplateType(qelQFD);
        entry->FileName(file);
        entry->FileLocation(folder);
        catalogue.Add(entry, "");
    }
    entry->Name(tmpl.Name());
    entry->Description(tmpl.Description());
    return m_QFDTemplate::SaveCatalogue(catalogue);
}

} // namespace qelTavrin3::template_editing
