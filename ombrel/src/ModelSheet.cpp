/*
 * Lays out a blank model sheet and answers questions about the words and defaults that sheet
 * offers. The column tables and the option rows near the top are the shared data: BuildTemplate
 * writes them to a worksheet through Table and ListRule, while ColumnList, OptionList and
 * TemplateOptions look up the same data without touching a sheet. The hidden name that
 * BuildTemplate adds at the end is what IsModelSheet later looks for. Match does the word
 * comparison behind both ListWord and IsListWord.
 */
#include "ModelSheet.h"

#include "qel/sheet/rangeformat.h"
#include "qel/variant.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrel {

namespace {

// ---------------------------------------------------------------- the layout

struct Column {
    const char* header;
    // Read only for the parameters' table, which is why the other tables carry 0 here.
    double width;
    // One string serves both the cell's dropdown and Match, which splits it at commas, so a word
    // in it cannot itself contain a comma or a space beside one.
    const char* list; // the validation list of its cells, or nullptr
};

const char* const kTypes = "Continuous,Integer,Discrete,Noise,Constant";
const char* const kFamilies =
    "Normal,Uniform,Triangular,Lognormal,Exponential,Weibull,Beta,Gamma,Johnson,Histogram";
const char* const kAspects = "Mean,StDev,pnc";
// Match compares whole words, so "=" finds the third entry and not the tail of "<=".
const char* const kOperators = "<=,>=,=";
const char* const kBooleans = "TRUE,FALSE";

// The parameters' columns set the sheet's widths: the option names fall in
// column A, their values in B, the responses' DesiredRespStDev in G.
const std::vector<Column> kParameterColumns = {{"id", 14, nullptr},
                                               {"DefName", 24, nullptr},
                                               {"Name", 14, nullptr},
                                               {"xType", 11, kTypes},
                                               {"mean", 10, nullptr},
                                               {"stdev", 10, nullptr},
                                               {"SearchMin", 16, nullptr},
                                               {"SearchMax", 11, nullptr},
                                               {"FeasVals", 12, nullptr},
                                               {"DistType", 11, kFamilies},
                                               {"DistParam1", 11, nullptr},
                                               {"DistParam2", 11, nullptr},
                                               {"DistParam3", 11, nullptr},
                                               {"DistParam4", 11, nullptr},
                                               {"LTL", 9, nullptr},
                                               {"UTL", 9, nullptr},
                                               {"Weight", 9, nullptr},
                                               {"Recalc before", 13, kBooleans},
                                               {"xKeeps", 11, "Keep,Dont Keep"},
                                               {"Drivers", 9, nullptr}};
const std::vector<Column> kResponseColumns = {{"id", 0, nullptr},
                                              {"DefName", 0, nullptr},
                                              {"Name", 0, nullptr},
                                              {"lsl", 0, nullptr},
                                              {"Formula", 0, nullptr},
                                              {"usl", 0, nullptr},
                                              {"DesiredRespStDev", 0, nullptr}};
const std::vector<Column> kConstraintColumns = {
    {"id", 0, nullptr},      {"DefName", 0, nullptr}, {"Name", 0, nullptr}, {"y", 0, nullptr},
    {"Aspect", 0, kAspects}, {"Oper", 0, kOperators}, {"Reqt", 0, nullptr}};
const std::vector<Column> kGoalColumns = {
    {"id", 0, nullptr},     {"DefName", 0, nullptr},  {"Name", 0, nullptr},
    {"y", 0, nullptr},      {"Aspect", 0, kAspects},  {"Oper", 0, kOperators},
    {"Target", 0, nullptr}, {"Priority", 0, "1,2,3"}, {"Weight", 0, nullptr}};
// The Value column has no list of its own because the words differ from option to option;
// BuildTemplate sets a rule per cell from OptionRow instead.
const std::vector<Column> kOptionColumns = {{"Option", 0, nullptr}, {"Value", 0, nullptr}};
const std::vector<Column> kCorrelationColumns = {
    {"X1", 0, nullptr}, {"X2", 0, nullptr}, {"Coefficient", 0, nullptr}};

// One line of the options' table: the name for column A, the default for column B and the words
// that cell offers, or nullptr for free entry. An empty value leaves the cell blank.
struct OptionRow {
    const char* name;
    qel::Variant value;
    const char* list;
};

// The rows are built at the first call and shared by reference afterwards. Their order is the
// order on the sheet, and their number sets the height of the options' table, so a new row here
// needs no change in BuildTemplate.
const std::vector<OptionRow>& Options() {
    static const std::vector<OptionRow> options = {
        {"StopRule", "Stop after fixed #", "Stop after fixed #,Stop after no change"},
        {"MaxGens", 50.0, nullptr},
        {"GenSize", 20.0, nullptr},
        {"Precision", 0.01, nullptr},
        {"Derivs", "Quick", "Quick,Accurate"},
        {"Stats", "No Statistics",
         "No Statistics,1st Order Sensitivity Analysis,2nd Order Sensitivity Analysis,Monte Carlo Analysis"},
        // Stored, so that each generation's report carries its best member's responses.
        {"StoreYs", "Yes", "Yes,No"},
        {"OptTrials", 100.0, nullptr},
        {"beforeMacro", qel::Variant(), nullptr},
        {"afterMacro", qel::Variant(), nullptr},
        {"dbg", qel::Variant(), nullptr},
        {"numTrials", 1000.0, nullptr},
        {"sampleSize", 100.0, nullptr},
        {"randSeed", 0.0, nullptr},
        {"useLHS", true, kBooleans},
        {"Disparity", 0.5, nullptr},
        {"useCostDrivers", false, kBooleans},
    };
    return options;
}


// The length test comes first because std::equal reads as many characters from b as a has. The
// casts to unsigned char are needed since std::tolower is undefined for negative values other than
// EOF. Case is folded byte by byte, and blanks count: "Yes " is not "Yes".
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr long kCaptionFill = 37; // pale blue
constexpr long kHeaderFill = 15;  // grey

// Puts a dropdown on the cells and refuses other entries with a stop message. The rule has to be
// added before Rule() is asked for, as the settings below belong to it. Blanks stay allowed, so
// unused item rows raise no complaint.
void ListRule(const qelxl::Range& cells, const char* list) {
    cells.Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, list);
    qelxl::Validation& rule = cells.Validation().Rule();
    rule.IgnoreBlank = true;
    rule.InCellDropdown = true;
    rule.ErrorTitle = "Ombrel";
    rule.ErrorMessage = "Please choose one of the listed words.";
    rule.ShowError = true;
}

// A caption row, the header row under it and `rows` rows for the items;
// answers the row after the table.
long Table(qelxl::Worksheet& ws, long row, const char* caption, const std::vector<Column>& columns,
           long rows) {
    // Sheet columns count from 1 and the vector from 0, hence the c - 1 in the loops below.
    const long n = static_cast<long>(columns.size());
    qelxl::Range captionCell = ws.Cells(row, 1);
    captionCell.SetValue(caption);
    captionCell.Font().SetBold(true);
    captionCell.Font().SetSize(11);
    ws.Range(ws.Cells(row, 1), ws.Cells(row, n)).Interior().SetColorIndex(kCaptionFill);
    qelxl::Range header = ws.Range(ws.Cells(row + 1, 1), ws.Cells(row + 1, n));
    for (long c = 1; c <= n; ++c)
        ws.Cells(row + 1, c).SetValue(columns[static_cast<std::size_t>(c - 1)].header);
    header.Font().SetBold(true);
    header.Interior().SetColorIndex(kHeaderFill);
    // With row 4 and 10 item rows the caption is in row 4, the header in row 5 and the items in
    // rows 6 to 15. The number of rows must be at least 1, or the range would end above its start.
    qelxl::Range items = ws.Range(ws.Cells(row + 2, 1), ws.Cells(row + 1 + rows, n));
    items.Borders().SetLineStyle(qelxl::xlContinuous);
    for (long c = 1; c <= n; ++c) {
        const char* list = columns[static_cast<std::size_t>(c - 1)].list;
        // The rule covers the item rows only, so the header cell stays free of it.
        if (list) ListRule(ws.Range(ws.Cells(row + 2, c), ws.Cells(row + 1 + rows, c)), list);
    }
    // Caption, header and one blank row make the 3: from row 4 with 10 items the next caption
    // falls in row 17, with row 16 left empty.
    return row + rows + 3;
}

} // namespace

// Fills the sheet from top to bottom: title, two rows of notes, then the six tables, each starting
// where Table said the one before ended. The sheet is written over, not cleared first.
void BuildTemplate(qelxl::Worksheet& ws) {
    ws.Range("A1").SetValue("Ombrel Model");
    ws.Range("A1").Font().SetBold(true);
    ws.Range("A1").Font().SetSize(14);
    ws.Rows(1).SetRowHeight(21);
    ws.Range("A2").SetValue(
        "Cells are A1 references: B4, or 'Sheet name'!B4 on another sheet. Feasible values are "
        "a ;-list. A noise parameter's further mixture components follow in rows whose id is +.");
    ws.Range("A2").Font().SetItalic(true);
    ws.Range("A3").SetValue(
        "A Histogram's DistParam1 names its data (Data!A2:A200 or a defined name), DistParam2 their layout "
        "(Raw Data). Sensitivity analysis and tolerance allocation take each input at its cell's value, "
        "not at its distribution's mean.");
    ws.Range("A3").Font().SetItalic(true);
    for (std::size_t c = 0; c < kParameterColumns.size(); ++c)
        ws.Columns(static_cast<long>(c) + 1).SetColumnWidth(kParameterColumns[c].width);
    // Rows 1 to 3 hold the title and the notes. The captions then fall in rows 4, 17, 28, 37, 46
    // and, with the 17 options, 66.
    long row = 4;
    row = Table(ws, row, kParameters, kParameterColumns, 10);
    row = Table(ws, row, kResponses, kResponseColumns, 8);
    row = Table(ws, row, kConstraints, kConstraintColumns, 6);
    row = Table(ws, row, kGoals, kGoalColumns, 6);
    // Kept because the next call moves row past the table, while the loop below still has to write
    // into it.
    const long options = row;
    row = Table(ws, row, kOptions, kOptionColumns, static_cast<long>(Options().size()));
    for (std::size_t i = 0; i < Options().size(); ++i) {
        const OptionRow& o = Options()[i];
        // The 2 skips the caption and the header: with the caption in row 46 the first option
        // stands in row 48.
        const long r = options + 2 + static_cast<long>(i);
        ws.Cells(r, 1).SetValue(o.name);
        if (!o.value.IsEmpty()) ws.Cells(r, 2).SetValue(o.value);
        if (o.list) ListRule(ws.Cells(r, 2), o.list);
    }
    Table(ws, row, kCorrelations, kCorrelationColumns, 6);
    // The name belongs to this sheet, not to the workbook, and marks it for IsModelSheet, which
    // also checks the value, so the two have to change together.
    ws.Names().Add(kModelName, "=TRUE", false);
}

void RegisterTemplate(qel::addinbook::TemplateRegistry& registry) {
    registry.Add(kTemplateName, [](qelxl::Worksheet& sheet) { BuildTemplate(sheet); });
}

// Builds the text from the parts that are known: a row of 0 and an empty id are left out. A full
// stop is added only when the message does not end in one, so callers may pass either form.
std::string Say(const Place& place, const std::string& what) {
    std::string text = place.table;
    if (place.row > 0) text += " row " + std::to_string(place.row);
    if (!place.id.empty()) text += " (" + place.id + ")";
    text += ": " + what;
    if (text.back() != '.') text += '.';
    return text;
}

// The caption must match exactly, the header without regard to case. The nullptr answer covers an
// unknown caption, an unknown header and a column that has no list, so callers cannot tell these
// apart.
const char* ColumnList(std::string_view caption, std::string_view header) {
    const std::pair<const char*, const std::vector<Column>*> tables[] = {
        {kParameters, &kParameterColumns}, {kResponses, &kResponseColumns},     {kConstraints, &kConstraintColumns},
        {kGoals, &kGoalColumns},           {kOptions, &kOptionColumns},         {kCorrelations, &kCorrelationColumns}};
    for (const auto& [name, columns] : tables) {
        if (caption != name) continue;
        for (const Column& c : *columns)
            if (SameWord(c.header, header)) return c.list;
    }
    return nullptr;
}

// As with ColumnList, nullptr means either an unknown option or one without a list.
const char* OptionList(std::string_view option) {
    for (const OptionRow& o : Options())
        if (SameWord(o.name, option)) return o.list;
    return nullptr;
}

namespace {

// Walks the list word by word and returns the list's own spelling, as a view into list that is
// valid no longer than list's characters. For "Yes,No" the words are at 0 to 3 and 4 to 6; then at
// becomes 7, past the size of 6, and the loop ends.
std::optional<std::string_view> Match(std::string_view list, std::string_view text) {
    std::size_t at = 0;
    while (at <= list.size()) {
        // The last word has no comma after it; find then gives npos, which min cuts back to the
        // end of the list.
        const std::size_t end = std::min(list.find(',', at), list.size());
        const std::string_view word = list.substr(at, end - at);
        if (SameWord(word, text)) return word;
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

// Turns what a user typed into the listed spelling, so that "yes" against "Yes,No" gives "Yes" and
// later exact comparisons hold. Unlisted text passes through unchanged; IsListWord tells whether
// it was listed.
std::string ListWord(std::string_view list, const std::string& text) {
    const std::optional<std::string_view> word = Match(list, text);
    return word ? std::string(*word) : text;
}

bool IsListWord(std::string_view list, std::string_view text) {
    return Match(list, text).has_value();
}

// Copies the defaults that have a field in c_Options; the other rows, such as numTrials or
// Disparity, match no test and are passed over. The names are compared exactly, so renaming an
// option in Options() without renaming it here would silently leave its field as it was.
void TemplateOptions(qelopt3::c_Options& o) {
    for (const OptionRow& d : Options()) {
        const std::string_view n = d.name;
        const qel::Variant& v = d.value;
        if (n == "StopRule") o.StopRule = qel::CStr(v);
        if (n == "MaxGens") o.MaxGens = static_cast<long>(qel::CDbl(v));
        if (n == "GenSize") o.GenSize = static_cast<long>(qel::CDbl(v));
        if (n == "Precision") o.Precision = qel::CDbl(v);
        if (n == "Derivs") o.Derivs = qel::CStr(v);
        if (n == "Stats") o.Stats = qel::CStr(v);
        if (n == "StoreYs") o.StoreYs = qel::CStr(v);
        // This count is kept as text, unlike MaxGens and GenSize, so it goes through CStr.
        if (n == "OptTrials") o.OptTrials = qel::CStr(v);
    }
}

// The name alone is not enough: it must also refer to TRUE. The value is put in upper case first,
// so "=True" counts as well, while "=FALSE" turns the mark off.
bool IsModelSheet(qelxl::Worksheet& sheet) {
    const qelxl::Name* name = sheet.Names().Find(kModelName);
    if (!name) return false;
    std::string value = name->RefersTo();
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return value == "=TRUE";
}

} // namespace ombrel
