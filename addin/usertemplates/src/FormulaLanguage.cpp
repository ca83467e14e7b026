// The column formula language: the check while the user types, and the
// translation into a worksheet formula for the first What row.
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/index.h"

#include <algorithm>
#include <cctype>

namespace qelTavrin3::m_QFDTemplate {

namespace {


// Column absolute, row relative: the formula written into row 9 is copied
// down with the What rows.
std::string RowNineAddress(long column) {
    // Column 9 gives "$I9". Copied to row 10 it reads "$I10", still in the same column.
    return "$" + qelxl::ColumnLetters(column) + "9";
}

// Replaces each occurrence in place, scanning from left to right.
void ReplaceEvery(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty()) return;
    // The search goes on behind the text just put in, so a replacement is never searched again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The check while typing and the translation both call this before Parse, so they accept the same
// function names. The lists from 4 up are emptied, which leaves the parser only the three kinds of
// function named here.
void SetTemplateLists(qelMathParser3::MathParser& p) {
    p.FunctionList(1, kColumnFunctions);
    p.FunctionList(2, kTwoArgumentFunctions);
    p.FunctionList(3, kOneArgumentFunctions);
    for (int list = 4; list <= qelMathParser3::kFunctionLists; ++list)
        p.FunctionList(list, "");
}

// A number as the parser reads one: digits with a point and an exponent, maybe signed.
bool IsNumberText(const std::string& s) {
    // Only a minus is taken as a sign; a leading plus makes the text no number. Traced for
    // "-2.5E+3": the digits and the point bring i to 4, the exponent sign to 6 and its digit to 7,
    // the length of the text.
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "-"
    // fail.
    size_t digits = 0;
    auto digit = [&](size_t at) { return at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])); };
    auto run = [&] {
        while (digit(i)) {
            ++i;
            ++digits;
        }
    };
    run();
    if (i < s.size() && s[i] == '.') {
        ++i;
        run();
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent needs at least one digit: "1E+3" passes, "1E" and "1E+" do not.
        if (!digit(i)) return false;
        while (digit(i))
            ++i;
    }
    // Anything left over, such as the x in "1.5x", makes the whole text no number.
    return i == s.size();
}

// The comparison is exact: "$I9" passes when it is in the list, "I9" or "$I$9" does not.
bool IsGenerated(const std::string& operand, const std::vector<std::string>& addresses) {
    return std::find(addresses.begin(), addresses.end(), operand) != addresses.end();
}

// A template's text must not reach the formula: only numbers and the
// addresses put in for column names pass.
void CheckOperand(const std::string& operand, const std::vector<std::string>& addresses) {
    // BuildExcelFormula catches this error and reports the row it was working on through
    // EvaluationError, so the user sees that text and not this message.
    if (!IsNumberText(operand) && !IsGenerated(operand, addresses))
        qel::Raise(qel::vb::InvalidProcedureCall, "qelTavrin3.m_QFDTemplate.BuildExcelFormula",
                   "Operand is no number and no column: " + operand);
}

// A slot or row number of the table, checked.
size_t TableIndex(long number, size_t size) {
    // The parser's table counts from 1. With three rows, 1 to 3 become the indexes 0 to 2, while 0
    // and 4 raise. Zero has to be stopped here, since subtracting 1 from it would give no valid
    // index.
    if (number < 1 || static_cast<size_t>(number) > size) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return static_cast<size_t>(number - 1);
}

double ValueNumber(const std::string& text) {
    // std::stod alone would read "3 + 4" as 3, so the text must be a number from end to end first.
    // An empty text raises as well.
    if (!IsNumberText(text)) qel::RaiseRuntime(qel::vb::TypeMismatch);
    return std::stod(text);
}

// Rebuilds the failing step as the user would write it: a function with its arguments, or an
// operator between its two operands. For "+" with "$I9" and "x" at position 4 it gives "Evaluation
// error < $I9 + x > at pos: 4". Arguments are parted by a semicolon here, whatever the list
// separator is.
std::string EvaluationError(const TokenRecord& r) {
    const std::string& a1 = r.args[0];
    const std::string& a2 = r.args[1];
    std::string inner;
    if (r.arguments == 1)
        inner = r.name + "(" + a1 + ")";
    else if (r.arguments == 2 && InList(r.name, "MAX MIN"))
        inner = r.name + "(" + a1 + ";" + a2 + ")";
    else if (r.arguments == 2)
        inner = a1 + " " + r.name + " " + a2;
    else {
        inner = r.name + "(";
        // The argument count comes from the parser's table; the clamp keeps the loop on slots 1 to
        // 6.
        for (long s = 0; s < std::clamp(r.arguments, 0L, 6L); ++s)
            inner += (s ? ";" : "") + r.args[static_cast<size_t>(s)];
        inner += ")";
    }
    return "Evaluation error < " + inner + " > at pos: " + std::to_string(r.position);
}

// A formula without operators: the operand alone, without blanks and
// enclosing parentheses.
std::string LoneOperand(std::string f) {
    // Blanks go first, so that the parentheses stand at the very ends. "( ($I9) )" becomes
    // "(($I9))", and each pass of the loop below takes off one pair until "$I9" is left.
    f.erase(std::remove_if(f.begin(), f.end(), [](char c) { return c == ' ' || c == '\t'; }), f.end());
    while (f.size() >= 2 && f.front() == '(' && f.back() == ')')
        f = f.substr(1, f.size() - 2);
    return f;
}

// Writes the translation of `formula` into `cell`; see ApplyFormula.
bool WriteTranslated(const std::string& formula, const qelxl::Range& cell, const cQFDTemplate& tmpl,
                     std::string& errorText) {
    errorText.clear();
    // A blank formula counts as success and leaves the cell as it is.
    if (formula.find_first_not_of(" \t") == std::string::npos) return true;
    try {
        std::string r;
        bool ok = false;
        // Names must become addresses before the parser runs, and both arguments must come from
        // the same template: the second is the list against which the operands of the first are
        // checked.
        GetExcelFormula(ReplaceNameswithCells(tmpl, formula), ColumnAddresses(tmpl), r, ok, errorText);
        if (!ok) return false;
        // The cell is written only after a complete translation, so a formula that fails to
        // translate leaves the old content standing.
        cell.SetFormula(ErrorGuardedFormula(r));
        return true;
    } catch (...) {
        errorText = qel::CurrentError().Description();
        return false;
    }
}

} // namespace

// The order matters: the name at place n belongs to index n of ColumnNametoNumber, counted from 1.
// Moving an entry would point formulas at another column.
const std::vector<std::string>& FixedColumnNames() {
    static const std::vector<std::string> names = {"Importance",
                                                   "Completeness",
                                                   "Current Internal Importance",
                                                   "Planned Internal Importance",
                                                   "Improvement Ratio",
                                                   "Absolute Adjusted Completeness",
                                                   "Relative Adjusted Completeness"};
    return names;
}

bool ApplyFormula(const cUserColumn& column, const qelxl::Range& cell, const cQFDTemplate& tmpl,
                  std::string& errorText) {
    return WriteTranslated(column.Formula(), cell, tmpl, errorText);
}

bool ApplyHeadingFormula(const cUserColumn& column, const qelxl::Range& cell, const cQFDTemplate& tmpl,
                         std::string& errorText) {
    return WriteTranslated(column.Heading()->Formula(), cell, tmpl, errorText);
}

// The translation appears twice, once under ISERROR and once as the result, so a failing formula
// shows an empty text in the cell. With ";" as separator, "$I9 * 2" becomes =IF(ISERROR($I9 *
// 2)=TRUE;"";$I9 * 2).
std::string ErrorGuardedFormula(const std::string& translation) {
    const std::string s = m_Interface::GetListSeparator();
    return "=IF(ISERROR(" + translation + ")=TRUE" + s + "\"\"" + s + translation + ")";
}

// Turns a column index into a sheet column. Index 1 lies left of the Hows and is fixed; the others
// lie to their right and move with the number of Hows. With 5 Hows, 2 to 7 give columns 15 to 20,
// and 8, the first user column, gives 26. Any other index gives 0.
long ColumnNametoNumber(long index) {
    return qelcommon::Trapped(HandOver, "m_QFDTemplate.ColumnNametoNumber", 0, [&]() -> long {
        const long h = m_Interface::GetNumberofColumns();
        if (index == 1) return 9;
        if (index >= 2 && index <= 7) return h + 8 + index;
        if (index == 8) return h + 21;
        return 0;
    });
}

// The sheet itself decides: asking it for the range raises when the text is no reference, and that
// error is the answer.
bool IsRange(const std::string& text) {
    try {
        detail::Sheet().Range(text);
        return true;
    } catch (...) {
        return false;
    }
}

// Matches whole words without regard to case. The blanks put around both texts keep "MA" from
// being found in "MAX MIN".
bool InList(const std::string& item, const std::string& list) {
    auto upper = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return s;
    };
    return upper(" " + list + " ").find(upper(" " + item + " ")) != std::string::npos;
}

// Lists every address that may stand in a translated formula. It must give the same addresses as
// ReplaceNameswithCells puts in, or CheckOperand would refuse a valid column. With 5 Hows the
// first user column is "$Z9" and the second "$AA9".
std::vector<std::string> ColumnAddresses(const cQFDTemplate& tmpl) {
    std::vector<std::string> out;
    for (long index = 1; index <= 7; ++index)
        out.push_back(RowNineAddress(ColumnNametoNumber(index)));
    const long first = ColumnNametoNumber(8);
    for (long i = 1; i <= tmpl.UserColumns()->Count(); ++i)
        out.push_back(RowNineAddress(first + i - 1));
    return out;
}

std::string ReplaceNameswithCells(const cQFDTemplate& tmpl, const std::string& formula) {
    std::string f = formula;
    // Fixed names are replaced before user labels, so a user column with the label of a fixed one
    // yields to it. The brackets belong to the search text, which keeps "[Importance]" from
    // matching inside "[Current Internal Importance]".
    for (long index = 1; index <= 7; ++index)
        ReplaceEvery(f, "[" + qel::At(FixedColumnNames(), index - 1) + "]", RowNineAddress(ColumnNametoNumber(index)));
    const long first = ColumnNametoNumber(8);
    for (long i = 1; i <= tmpl.UserColumns()->Count(); ++i) {
        const std::string label = tmpl.UserColumns()->Item("Column " + std::to_string(i))->Label();
        ReplaceEvery(f, "[" + label + "]", RowNineAddress(first + i - 1));
    }
    return f;
}

// Returns "OK" or the text of the first error found. Syntax is checked before names, so an unknown
// column is reported only in a formula that parses.
std::string ParseFormula(const std::string& formula) {
    return qelcommon::Trapped(HandOver, "m_QFDTemplate.ParseFormula", {}, [&]() -> std::string {
        auto& p = FormulaParser();
        SetTemplateLists(p);
        bool ok = false;
        p.Parse(formula, ok);
        if (!ok) return p.ErrorText();
        std::vector<std::string> names = FixedColumnNames();
        // Without a current template only the fixed names are known.
        if (auto& t = CurrentQFDTemplate())
            for (long i = 1; i <= t->UserColumns()->Count(); ++i)
                names.push_back(t->UserColumns()->Item(i)->Label());
        for (size_t open = formula.find('['); open != std::string::npos; open = formula.find('[', open + 1)) {
            size_t close = formula.find(']', open);
            std::string name = formula.substr(open + 1, close - open - 1);
            // Names must match exactly, as they must in ReplaceNameswithCells. The position counts
            // from 1 and is that of the opening bracket: in "2*[Cost]" it is 3.
            if (std::find(names.begin(), names.end(), name) == names.end())
                return "No column named [" + name + "] at pos: " + std::to_string(open + 1);
        }
        return "OK";
    });
}

// Copies the parser's rows in their order. The row numbers kept in order, parentRow and condition
// still count from 1, so they have to go through TableIndex before use.
std::vector<TokenRecord> CopyTokens(const qelMathParser3::TokenTable& tokens) {
    using namespace qelMathParser3;
    std::vector<TokenRecord> table;
    auto number = [&](long k, int a) { return static_cast<long>(qel::CDbl(tokens.At(k, a))); };
    for (long k = 1; k <= tokens.Rows(); ++k) {
        TokenRecord r;
        r.name = qel::CStr(tokens.At(k, attName));
        r.arguments = number(k, attArgumentCount);
        r.args[0] = qel::CStr(tokens.At(k, attArgument1));
        r.args[1] = qel::CStr(tokens.At(k, attArgument2));
        // Marks the operands that stand in the formula itself. A slot still empty here waits for
        // the result of another row and is not checked as an operand.
        r.written[0] = !r.args[0].empty();
        r.written[1] = !r.args[1].empty();
        r.parentRow = number(k, attParentRow);
        r.parentSlot = number(k, attParentArgument);
        r.value = qel::CStr(tokens.At(k, attValue));
        r.parentheses = number(k, attParentheses);
        r.position = number(k, attPosition);
        r.order = number(k, attOrder);
        r.condition = number(k, attCondition);
        table.push_back(std::move(r));
    }
    return table;
}

void GetExcelFormula(const std::string& formula, const std::vector<std::string>& addresses,
                     std::string& result, bool& ok, std::string& errorText) {
    ok = false;
    try {
        qelMathParser3::MathParser parser;
        SetTemplateLists(parser);
        parser.Parse(formula, ok);
        if (!ok) {
            errorText = parser.ErrorText();
            return;
        }
        // A formula such as "(5)" or a single column has no operation and so no rows. Its operand
        // has to pass the same test as those in BuildExcelFormula.
        if (parser.Tokens().Rows() == 0) {
            const std::string operand = LoneOperand(formula);
            ok = IsNumberText(operand) || IsGenerated(operand, addresses);
            if (ok)
                result = operand;
            else
                errorText = "Evaluation error < " + operand + " > at pos: 1";
            return;
        }
        // A copy is needed because the build overwrites arguments and values as it goes.
        auto table = CopyTokens(parser.Tokens());
        BuildExcelFormula(table, addresses, result, ok, errorText);
    } catch (...) {
        ok = false;
        HandOver("m_QFDTemplate.GetExcelFormula");
    }
}

// Joins the text from the inside out. Each step takes the next row in evaluation order, writes its
// text and puts that into the argument slot of its parent. For $I9 + $O9 * 2 the product row gives
// "$O9 * 2", which fills slot 2 of the sum row. The row without a parent holds the whole formula.
void BuildExcelFormula(std::vector<TokenRecord>& table, const std::vector<std::string>& addresses,
                       std::string& result, bool& ok, std::string& errorText) {
    ok = false;
    const std::string s = m_Interface::GetListSeparator();
    const size_t n = table.size();
    const TokenRecord* evaluating = nullptr;
    try {
        for (size_t k = 0; k < n; ++k) {
            // Set before the order number is resolved, so that an invalid number still has a row
            // to report; the line after next moves it to the row really worked on.
            evaluating = &table[k];
            TokenRecord& row = table[TableIndex(table[k].order, n)];
            evaluating = &row;
            std::string text;
            const bool skipped =
                row.condition != 0 && ValueNumber(table[TableIndex(row.condition, n)].value) == 0;
            if (!skipped) {
                for (size_t slot = 0; slot < 2; ++slot)
                    if (row.written[slot]) CheckOperand(row.args[slot], addresses);
                // A copy, because the column functions replace it with another address.
                std::string a1 = row.args[0];
                const std::string& a2 = row.args[1];
                const std::string& name = row.name;
                if (name == "COLUMN_MAX" || name == "COLUMN_MIN" || name == "COLUMN_SUM" ||
                    name == "COLUMN_AVE") {
                    // Only a column's cell names the column to sum over.
                    if (!IsGenerated(a1, addresses) || !IsRange(a1)) qel::RaiseRuntime(qel::vb::TypeMismatch);
                    // The reference goes one row up and becomes absolute, and OFFSET steps down
                    // again. "$I9" becomes "$I$8", and COLUMN_SUM gives
                    // SUM(OFFSET($I$8;1;0;qelNumberofRows;1)), a range that starts in row 9. Being
                    // absolute, it stays the same in each row the formula is copied to.
                    a1 = detail::Sheet().Range(a1).Offset(-1, 0).Address(true, true);
                    const char* f = name == "COLUMN_MAX"   ? "MAX"
                                    : name == "COLUMN_MIN" ? "MIN"
                                    : name == "COLUMN_SUM" ? "SUM"
                                                           : "AVERAGE";
                    text = std::string(f) + "(OFFSET(" + a1 + s + "1" + s + "0" + s + "qelNumberofRows" + s +
                           "1))";
                } else if (name == "MIN" || name == "MAX") {
                    text = name + "(" + a1 + s + a2 + ")";
                } else if (name == "ABS") {
                    text = name + "(" + a1 + ")";
                } else if (name == "+" || name == "-" || name == "*" || name == "/" || name == "^") {
                    text = a1 + " " + name + " " + a2;
                } else {
                    errorText = "Function <" + name + "> missing?";
                    ok = false;
                    return;
                }
                if (table[k].parentheses >= 10) text = "(" + text + ")";
            }
            // Kept for later rows that have this one as their condition, and for the final result.
            // A skipped row leaves an empty text.
            row.value = text;
            // A row without a parent is the outermost operation, so the formula is complete.
            if (row.parentRow == 0 || row.parentSlot == 0) break;
            if (row.parentSlot < 1 || row.parentSlot > 6) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
            table[TableIndex(row.parentRow, n)].args[static_cast<size_t>(row.parentSlot - 1)] = text;
            // A slot filled by another row's result is no operand as written.
            table[TableIndex(row.parentRow, n)].written[static_cast<size_t>(row.parentSlot - 1)] = false;
        }
        // The last row worked on holds the whole formula; an empty table gives an empty one.
        result = evaluating ? evaluating->value : std::string();
        ok = true;
    } catch (...) {
        result.clear();
        ok = false;
        errorText = evaluating ? EvaluationError(*evaluating) : "Evaluation error <  > at pos: 0";
    }
}

} // namespace qelTavrin3::m_QFDTemplate
