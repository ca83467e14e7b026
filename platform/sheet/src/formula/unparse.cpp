// Compiled formulas written back as text, references as seen from the
// formula's cell.
#include "formula/code.h"

#include "formula/calls.h"
#include "formula/arrayconst.h"
#include "formula/lexer.h"
#include "formula/structured.h"
#include "values/values.h"

#include "qel/sheet/numfmt.h"

#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace qelxl::detail {

namespace {

std::string PartText(long row, long col, bool rowAbs, bool colAbs, bool wantRow, bool wantCol) {
    std::string t;
    if (wantCol) {
        if (colAbs) t += '$';
        t += ColumnLetters(col);
    }
    if (wantRow) {
        if (rowAbs) t += '$';
        t += std::to_string(row);
    }
    return t;
}

// "Sheet!" for a reference or a name a sheet qualifies; nullopt when that
// sheet is deleted, and what it qualified reads #REF!.
std::optional<std::string> SheetPrefix(int sheet, const ParseContext& ctx) {
    if (!sheet || !ctx.sheetName) return std::string();
    std::string name = ctx.sheetName(sheet);
    if (name.empty()) return std::nullopt;
    return QuoteSheet(name) + "!";
}

// A span's ends as formulas write them: the first in tab order first, in
// quotes together when either needs them ('Jan 1:Mar'!).
std::string SpanText(const RefSpec& spec, const ParseContext& ctx) {
    int a = spec.sheet, b = spec.sheet2;
    for (int id : ctx.order) {
        if (id == b) std::swap(a, b);
        if (id == a || id == b) break;
    }
    const std::string first = ctx.sheetName(a), last = ctx.sheetName(b);
    if (QuoteSheet(first) == first && QuoteSheet(last) == last) return first + ":" + last;
    return QuoteSheet(first + ":" + last);
}

std::string RefText(const RefSpec& spec, long row, long col, const ParseContext& ctx) {
    std::string prefix;
    if (spec.sheet2 && ctx.sheetName) {
        prefix = SpanText(spec, ctx) + "!";
    } else {
        const std::optional<std::string> sheet = SheetPrefix(spec.sheet, ctx);
        if (!sheet) return "#REF!";
        prefix = *sheet;
    }
    AbsRef a = Resolve(spec, row, col);
    if (a.kind == RefSpec::Bad) return prefix + "#REF!";
    bool r1 = a.abs & 1, c1 = a.abs & 2, r2 = a.abs & 4, c2 = a.abs & 8;
    switch (a.kind) {
    case RefSpec::Cell:
        return prefix + PartText(a.r1, a.c1, r1, c1, true, true);
    case RefSpec::Area:
        return prefix + PartText(a.r1, a.c1, r1, c1, true, true) + ":" +
               PartText(a.r2, a.c2, r2, c2, true, true);
    case RefSpec::Cols:
        return prefix + PartText(0, a.c1, false, c1, false, true) + ":" +
               PartText(0, a.c2, false, c2, false, true);
    case RefSpec::Rows:
        return prefix + PartText(a.r1, 0, r1, false, true, false) + ":" +
               PartText(a.r2, 0, r2, false, true, false);
    default:
        return prefix + "#REF!";
    }
}

} // namespace

std::string QuoteSheet(const std::string& name) {
    bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.')) plain = false;
    if (plain) {
        // A name that reads as a cell reference or R1C1 reference needs quotes too.
        RefPart p;
        size_t n = ReadPart(name, 0, true, true, p);
        if (n == name.size()) plain = false;
        std::string up = Upper(name);
        if (up[0] == 'R' || up[0] == 'C') {
            bool digitsOrRC = true;
            for (char ch : up)
                if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == 'R' || ch == 'C'))
                    digitsOrRC = false;
            if (digitsOrRC) plain = false;
        }
    }
    if (plain) return name;
    std::string q = "'";
    for (char ch : name) {
        if (ch == '\'') q += '\'';
        q += ch;
    }
    return q + "'";
}

namespace {

// The text as a formula shows it, or with `ownTable` as a file writes it (FileText).
std::string Text(const Code& code, long row, long col, const ParseContext& ctx, const std::string* ownTable) {
    std::vector<std::string> st;
    auto pop = [&] {
        std::string v = std::move(st.back());
        st.pop_back();
        return v;
    };
    auto bin = [&](const char* op) {
        std::string b = pop(), a = pop();
        st.push_back(a + op + b);
    };
    for (const auto& in : code.ins) {
        switch (in.op) {
        case OpNum:
            st.push_back(GeneralText(code.nums[in.a]));
            break;
        case OpStr: {
            std::string q = "\"";
            for (char ch : code.strs[in.a]) {
                if (ch == '"') q += '"';
                q += ch;
            }
            st.push_back(q + "\"");
            break;
        }
        case OpBool:
            st.push_back(in.a ? "TRUE" : "FALSE");
            break;
        case OpErr:
            st.push_back(ErrorText(in.a));
            break;
        case OpRef:
        case OpCell:
            st.push_back(RefText(code.refs[in.a], row, col, ctx));
            break;
        case OpTable: {
            const TableSpec& t = code.tableRefs[in.a];
            TableBrackets b;
            b.items = t.items;
            b.columns = t.col1 >= 0;
            if (b.columns) b.first = code.strs[t.col1], b.last = code.strs[t.col2];
            const std::string table = t.table >= 0 ? code.strs[t.table] : ownTable ? *ownTable : std::string();
            st.push_back(table + TableBracketsText(b, ownTable != nullptr));
            break;
        }
        case OpName: {
            const std::optional<std::string> prefix = SheetPrefix(code.nameSheets[in.n], ctx);
            st.push_back(prefix ? *prefix + code.strs[in.a] : "#REF!");
            break;
        }
        case OpMissing:
            st.emplace_back();
            break;
        case OpArray:
            st.push_back(ArrayConstantText(code, in.a));
            break;
        case OpUnion: {
            std::vector<std::string> parts(in.n);
            for (int k = in.n - 1; k >= 0; --k)
                parts[static_cast<size_t>(k)] = pop();
            std::string t = "(";
            for (size_t k = 0; k < parts.size(); ++k)
                t += (k ? "," : "") + parts[k];
            st.push_back(t + ")");
            break;
        }
        case OpIsect:
            bin(" ");
            break;
        case OpNeg:
            st.back() = "-" + st.back();
            break;
        case OpPlus:
            st.back() = "+" + st.back();
            break;
        case OpPct:
            st.back() += "%";
            break;
        case OpAdd:
            bin("+");
            break;
        case OpSub:
            bin("-");
            break;
        case OpMul:
            bin("*");
            break;
        case OpDiv:
            bin("/");
            break;
        case OpPow:
            bin("^");
            break;
        case OpCat:
            bin("&");
            break;
        case OpEq:
            bin("=");
            break;
        case OpNe:
            bin("<>");
            break;
        case OpLt:
            bin("<");
            break;
        case OpGt:
            bin(">");
            break;
        case OpLe:
            bin("<=");
            break;
        case OpGe:
            bin(">=");
            break;
        case OpRange:
            bin(":");
            break;
        case OpParen:
            st.back() = "(" + st.back() + ")";
            break;
        case OpCall: {
            std::string name = in.a >= 0 ? std::string(CallName(in.a)) : code.strs[-1 - in.a];
            // The prefixes files give functions newer than the classic set
            // are written as files spell them.
            for (std::string_view prefix : {"_XLFN.", "_XLWS.", "_XLUDF."})
                if (in.a < 0 && name.compare(0, prefix.size(), prefix) == 0)
                    for (size_t k = 0; k + 1 < prefix.size(); ++k)
                        name[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[k])));
            std::vector<std::string> args(in.n);
            for (size_t k = in.n; k-- > 0;)
                args[k] = pop();
            std::string t = name + "(";
            for (size_t k = 0; k < args.size(); ++k)
                t += (k ? "," : "") + args[k];
            st.push_back(t + ")");
            break;
        }
        }
    }
    std::string out(1, '=');
    if (!st.empty()) out += st.back();
    return out;
}

} // namespace

std::string Unparse(const Code& code, long row, long col, const ParseContext& ctx) {
    if (code.held) return "=" + code.heldText;
    return Text(code, row, col, ctx, nullptr);
}

std::string FileText(const Code& code, long row, long col, const ParseContext& ctx, const std::string& ownTable) {
    if (code.held) return "=" + code.heldText;
    return Text(code, row, col, ctx, &ownTable);
}

} // namespace qelxl::detail
