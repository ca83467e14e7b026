// User QFD templates: the default template, template files and the shared
// template objects, the column formula language and its translation into
// worksheet formulas, the shaping of a new QFD worksheet by a catalogue entry,
// the catalogue's place and its one loader, and the headings of a QFD
// worksheet's What columns. Procedures hand their own errors over and return
// their default value, except where noted.
#pragma once

#include "qelTavrinObjects3/Catalogue.h"
#include "qelTavrinObjects3/Template.h"

#include "qel/mathparser.h"
#include "qel/sheet/sheet.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qelTavrin3 {
struct ServiceTable;
}

namespace qelTavrin3::m_QFDTemplate {

using qelTavrinObjects3::cQFDTemplate;
using qelTavrinObjects3::cTavrinTemplate;
using qelTavrinObjects3::cTavrinTemplates;
using qelTavrinObjects3::cUserColumn;

// Section names of the two file kinds and the catalogue's file name.
inline constexpr const char* kTemplateSection = "myQFD";
inline constexpr const char* kCatalogueSection = "myTemplates";
inline constexpr const char* kCatalogueFileName = "userTemplates.xml";
// The file dialogs' filter for template files.
inline constexpr const char* kTemplateFilter = "Tavrin Template (*.xml)|*.xml";

// The default labels of right columns 1 to 10 (7 is the spare column).
inline constexpr const char* kDefaultRightLabels[10] = {"Completeness",
                                                        "Current Internal Importance",
                                                        "Planned Internal Importance",
                                                        "Improvement Ratio",
                                                        "Absolute Adjusted Completeness",
                                                        "Relative Adjusted Completeness",
                                                        "",
                                                        "Importance to Competitor 1",
                                                        "Importance to Competitor 2",
                                                        "Importance to Competitor 3"};

// ---- shared objects

// The template being created or edited; empty until an opener fills it.
std::shared_ptr<cQFDTemplate>& CurrentQFDTemplate();
// The catalogue the template lists read; created empty on first use.
cTavrinTemplates& UserTemplateCatalogue();
// The parser of the editor's formula checks, created on first use.
qelMathParser3::MathParser& FormulaParser();
// Releases the three (the library's end, and tests).
void ReleaseTemplateObjects();

// ---- the default template and template files

// A new default template in CurrentQFDTemplate: one left column (Importance),
// ten right columns, five number columns "Column 1" to "Column 5".
void InitializeQFDTemplate();
// True when the file loads and a template reads from its "myQFD" section.
bool IsQFDTemplate(const std::string& path);

// ---- the catalogue

// The folder of the catalogue, also the folder the file dialogs open in,
// ending with "/": the setting CatalogueFolder under
// Software\Corvane, LLC\Qel Tools 3\Tavrin\Templates (HKEY_LOCAL_MACHINE),
// else $XDG_DATA_HOME/qeltools/, else ~/.local/share/qeltools/. Not created here.
std::string CatalogueFolder();
// CatalogueFolder() + "userTemplates.xml".
std::string CataloguePath();
inline constexpr const char* kTemplatesKey = "Software\\Corvane, LLC\\Qel Tools 3\\Tavrin\\Templates";

// The one loader of every template list: when the catalogue file loads, the
// shared catalogue is emptied and holds exactly the file's entries; a file
// that does not load keeps the catalogue as it was, silently. Entries keep
// their positions, so "Template_" + n names entry n, gaps included.
cTavrinTemplates& LoadUserTemplateCatalogue();
// Writes `catalogue` under "myTemplates" to the catalogue file, creating its
// folder first. False, with the earlier file intact, when that fails.
bool SaveCatalogue(cTavrinTemplates& catalogue);

// ---- applying a template

// Applies catalogue entry n ("Template_" + n) of UserTemplateCatalogue to the
// current worksheet, a new QFD worksheet. A template file that does not load:
// "Error loading user QFD Template." and the worksheet stays as it was. A
// template whose columns are incomplete is reported before anything changes.
// Formula columns that do not translate get no formula and are named in one
// warning after the layout is finished.
void FormatUserQFD(const std::string& key);
// The column's validation as the range's data validation.
void ApplyValidationData(const cUserColumn& column, const qelxl::Range& range);

// The displayed headings of the current QFD worksheet's What columns in
// exactly twelve entries (the array is resized, keeping what it held; entry n
// below is labels[n - 1]). 1: Importance (row 8, column 9); 2 to 7: the six rating
// columns (row 7, columns H + 10 to H + 15); 8 to 12: the five user columns
// (row 8, columns H + 21 to H + 25), whether the worksheet has them or not.
void GetWhatColumnLabels(std::vector<std::string>& labels);

// ---- the column formula language

// The parser's function lists: column functions, two-argument functions and ABS.
inline constexpr const char* kColumnFunctions = "COLUMN_SUM COLUMN_MIN COLUMN_MAX COLUMN_AVE";
inline constexpr const char* kTwoArgumentFunctions = "MAX MIN";
inline constexpr const char* kOneArgumentFunctions = "ABS";

// "OK" when the formula parses, else the parser's error text; a bracketed
// name that is no column of the current template is reported too.
std::string ParseFormula(const std::string& formula);

// The names by which a formula reaches the seven fixed What columns
// ("Importance", "Completeness", ...), whatever labels the template shows
// for them, in the order of ColumnNametoNumber.
const std::vector<std::string>& FixedColumnNames();

// Writes the translated cell (heading) formula of `column` into `cell`,
// wrapped so that the cell shows an empty text where the formula gives an
// error. True when it was written, or when there is no formula to write;
// false, with the reason in `errorText` and the cell left without formula,
// when the formula does not translate or the spreadsheet refuses it.
bool ApplyFormula(const cUserColumn& column, const qelxl::Range& cell, const cQFDTemplate& tmpl,
                  std::string& errorText);
bool ApplyHeadingFormula(const cUserColumn& column, const qelxl::Range& cell, const cQFDTemplate& tmpl,
                         std::string& errorText);

// "=IF(ISERROR(r)=TRUE,"",r)" for the translation r, joined by the list
// separator: the cell shows an empty text where r gives an error.
std::string ErrorGuardedFormula(const std::string& translation);

// The row-9 address ("$I9") of every name the template's formulas may use:
// the seven fixed What columns, then the user columns in key order.
std::vector<std::string> ColumnAddresses(const cQFDTemplate& tmpl);
// The formula with each "[name]" of a fixed What column or a user column
// replaced by its address, exactly (case-sensitive).
std::string ReplaceNameswithCells(const cQFDTemplate& tmpl, const std::string& formula);

// One row of the translation's table: the parser's row with six argument slots.
struct TokenRecord {
    std::string name;
    long arguments = 0;
    std::array<std::string, 6> args; // slots 1 and 2 start with the parser's arguments
    std::array<bool, 6> written{};   // the slot holds an operand as written in the formula
    long parentRow = 0;
    long parentSlot = 0;
    std::string value;
    long parentheses = 0;
    long position = 0;
    long order = 0;
    long condition = 0;
};
// The table of a parsed formula.
std::vector<TokenRecord> CopyTokens(const qelMathParser3::TokenTable& tokens);

// Translates `formula` (names already replaced). Operands must be numbers or
// among `addresses`; anything else fails the translation. On failure
// `result` is left as it was.
void GetExcelFormula(const std::string& formula, const std::vector<std::string>& addresses,
                     std::string& result, bool& ok, std::string& errorText);
// The translation proper over a copied table.
void BuildExcelFormula(std::vector<TokenRecord>& table, const std::vector<std::string>& addresses,
                       std::string& result, bool& ok, std::string& errorText);

// The worksheet column of What column `index`: 1 gives 9, 2 to 7 give
// H + 10 to H + 15, 8 gives H + 21; others 0.
long ColumnNametoNumber(long index);
// True when the current worksheet resolves `text` as a range.
bool IsRange(const std::string& text);
// True when `item` is a blank-separated word of `list`, letter case ignored.
bool InList(const std::string& item, const std::string& list);

// Fills the service table's entries of user templates and the flow-downs:
// the QFD toolbox, the catalogue loader and the template application.
void RegisterServices(ServiceTable& table);

} // namespace qelTavrin3::m_QFDTemplate
