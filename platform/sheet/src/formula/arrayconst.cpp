// Array constants in formulas, read and written back.
#include "formula/arrayconst.h"

#include "formula/lexer.h"
#include "formula/parse_error.h"
#include "values/decimal.h"
#include "values/values.h"

#include "qel/sheet/numfmt.h"

#include <cctype>

namespace qelxl::detail {

namespace {

// Array constants are read into the tables of a Code and written back from them. ReadArrayConstant
// takes over at the opening brace and calls Element for the values; Element puts numbers and texts
// in nums and strs and returns an instruction with their index, while logical values and errors
// sit in the instruction itself. The elements lie row by row from ArrayConst::first, and
// ArrayConstantText walks them in that order.
Instr Element(std::string_view s, size_t& i, Code& code) {
    SkipBlanks(s, i);
    if (i >= s.size()) FailAt(i);
    if (s[i] == '"') {
        std::string v;
        if (!ReadQuoted(s, i, '"', v)) FailAt(i);
        code.strs.push_back(std::move(v));
        return Instr{OpStr, 0, 0, static_cast<int32_t>(code.strs.size() - 1)};
    }
    if (s[i] == '#') {
        auto e = ReadErrorLiteral(s, i);
        if (!e) FailAt(i);
        return Instr{OpErr, 0, 0, *e};
    }
    for (std::string_view w : {std::string_view("TRUE"), std::string_view("FALSE")})
        if (StartsNoCase(s, i, w)) {
            size_t j = i + w.size();
            // TRUE1 or TRUE_ is another word, so it is refused. The cast matters because isalnum
            // is undefined for negative char values.
            if (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) FailAt(i);
            i = j;
            return Instr{OpBool, 0, 0, w == "TRUE" ? 1 : 0};
        }
    bool neg = false;
    if (s[i] == '-' || s[i] == '+') neg = s[i++] == '-';
    size_t j = ScanNumber(s, i);
    auto v = j > i ? Literal15(s.substr(i, j - i)) : std::nullopt;
    if (!v) FailAt(i);
    i = j;
    double x = neg ? -*v : *v;
    // -0 would give negative zero; it is stored as plain 0, since BuildKey compares numbers by
    // their bytes and the two zeros differ there.
    code.nums.push_back(x == 0 ? 0.0 : x);
    return Instr{OpNum, 0, 0, static_cast<int32_t>(code.nums.size() - 1)};
}

} // namespace

int ReadArrayConstant(std::string_view s, size_t& i, Code& code) {
    ++i; // '{'
    ArrayConst a;
    a.first = static_cast<int>(code.arrayElems.size());
    int col = 0;
    for (;;) {
        code.arrayElems.push_back(Element(s, i, code));
        ++col;
        SkipBlanks(s, i);
        if (i >= s.size()) FailAt(i);
        char ch = s[i++];
        if (ch == ',') continue;
        if (ch != ';' && ch != '}') FailAt(i);
        // The first row sets the width and later rows must match it: {1,2;3} gets cols 2 at ";"
        // and fails at "}" with col 1.
        if (a.rows == 0)
            a.cols = col;
        else if (col != a.cols)
            FailAt(i);
        ++a.rows;
        col = 0;
        if (ch == '}') break;
    }
    code.arrays.push_back(a);
    return static_cast<int>(code.arrays.size() - 1);
}

std::string ArrayConstantText(const Code& code, int index) {
    const ArrayConst& a = code.arrays[static_cast<size_t>(index)];
    std::string t = "{";
    for (int r = 0; r < a.rows; ++r)
        for (int k = 0; k < a.cols; ++k) {
            // A new row (k is 0, r is not) starts with ";", other elements after the first with
            // ",".
            if (r || k) t += k ? "," : ";";
            const Instr& in = code.arrayElems[a.first + r * a.cols + k];
            switch (in.op) {
            case OpNum:
                t += GeneralText(code.nums[static_cast<size_t>(in.a)]);
                break;
            case OpStr:
                t += '"';
                for (char ch : code.strs[static_cast<size_t>(in.a)]) {
                    if (ch == '"') t += '"';
                    t += ch;
                }
                t += '"';
                break;
            case OpBool:
                t += in.a ? "TRUE" : "FALSE";
                break;
            default:
                t += ErrorText(in.a);
            }
        }
    return t + "}";
}

} // namespace qelxl::detail
