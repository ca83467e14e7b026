#include "arrayconst.h"

#include "decimal.h"

#include "qel/error.h"

#include <cctype>

namespace qelxl::detail {

namespace {

[[noreturn]] void Refuse() {
    qel::Raise(1004, "Formula", "Application-defined or object-defined error");
}

void SkipBlanks(std::string_view s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
}

bool StartsNoCase(std::string_view s, size_t i, std::string_view word) {
    if (s.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
    return true;
}

Instr Element(std::string_view s, size_t& i, Code& code) {
    SkipBlanks(s, i);
    if (i >= s.size()) Refuse();
    if (s[i] == '"') {
        std::string v;
        for (++i;; ++i) {
            if (i >= s.size()) Refuse();
            if (s[i] == '"') {
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    v += '"';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            v += s[i];
        }
        code.strs.push_back(std::move(v));
        return Instr{OpStr, 0, 0, static_cast<int32_t>(code.strs.size() - 1)};
    }
    if (s[i] == '#') {
        for (int e : {2007, 2042, 2029, 2000, 2036, 2023, 2015}) {
            std::string t = ErrorText(e);
            if (StartsNoCase(s, i, t)) {
                i += t.size();
                return Instr{OpErr, 0, 0, e};
            }
        }
        Refuse();
    }
    for (std::string_view w : {std::string_view("TRUE"), std::string_view("FALSE")})
        if (StartsNoCase(s, i, w)) {
            size_t j = i + w.size();
            if (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) Refuse();
            i = j;
            return Instr{OpBool, 0, 0, w == "TRUE" ? 1 : 0};
        }
    bool neg = false;
    if (s[i] == '-' || s[i] == '+') neg = s[i++] == '-';
    size_t j = ScanNumber(s, i);
    auto v = j > i ? Literal15(s.substr(i, j - i)) : std::nullopt;
    if (!v) Refuse();
    i = j;
    double x = neg ? -*v : *v;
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
        if (i >= s.size()) Refuse();
        char ch = s[i++];
        if (ch == ',') continue;
        if (ch != ';' && ch != '}') Refuse();
        if (a.rows == 0)
            a.cols = col;
        else if (col != a.cols)
            Refuse();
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
            if (r || k) t += k ? "," : ";";
            const Instr& in = code.arrayElems[static_cast<size_t>(a.first + r * a.cols + k)];
            switch (in.op) {
            case OpNum:
                t += FormatNumber(code.nums[static_cast<size_t>(in.a)]);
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

ArrVal ArrayConstantValue(Ctx& c, const Code& code, int index) {
    const ArrayConst& a = code.arrays[static_cast<size_t>(index)];
    ArrVal v;
    v.rows = a.rows;
    v.cols = a.cols;
    v.v.reserve(static_cast<size_t>(a.rows * a.cols));
    for (int k = 0; k < a.rows * a.cols; ++k) {
        const Instr& in = code.arrayElems[static_cast<size_t>(a.first + k)];
        switch (in.op) {
        case OpNum:
            v.v.push_back(Val::Num(code.nums[static_cast<size_t>(in.a)]));
            break;
        case OpStr:
            v.v.push_back(c.Str(code.strs[static_cast<size_t>(in.a)]));
            break;
        case OpBool:
            v.v.push_back(Val::Bool(in.a != 0));
            break;
        default:
            v.v.push_back(Val::Err(in.a));
        }
    }
    return v;
}

} // namespace qelxl::detail
