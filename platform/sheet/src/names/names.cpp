// Defined names: finding them, and the table's records.
#include "names/names.h"

#include <algorithm>
#include <cctype>

namespace qelxl::detail {

namespace {
// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which bytes from 0x80 up have where char is signed.
std::string UpperName(std::string_view name) {
    std::string up(name);
    for (auto& ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return up;
}
} // namespace

// One spelling may be defined in several scopes, so the index gives a list of ids and the scope
// picks among them.
int NameTable::Find(std::string_view name, int scope) const {
    auto it = index_.find(UpperName(name));
    if (it == index_.end()) return -1;
    for (int id : it->second)
        if ((*this)[id].alive && (*this)[id].scope == scope) return id;
    return -1;
}

int NameTable::Add(std::string_view name, int scope) {
    // The id is the place the new record will take, so the size is read before the record is
    // added.
    const int id = static_cast<int>(size());
    NameRec& nr = emplace_back();
    nr.name = std::string(name);
    nr.upper = UpperName(name);
    nr.scope = scope;
    nr.alive = true;
    index_[nr.upper].push_back(id);
    return id;
}

// The record stays in its slot, since ids are positions and later ones must not shift. The
// definition is dropped, unlike in SetAlive, which leaves it for a name that may come back.
void NameTable::Remove(int id) {
    NameRec& nr = (*this)[id];
    nr.alive = false;
    nr.code.reset();
    auto& v = index_[nr.upper];
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
}

void NameTable::SetAlive(int id, bool alive) {
    NameRec& nr = (*this)[id];
    // Without this return, a name set alive twice would stand twice in the index.
    if (nr.alive == alive) return;
    auto& v = index_[nr.upper];
    if (alive) {
        v.push_back(id);
    } else {
        v.erase(std::remove(v.begin(), v.end(), id), v.end());
    }
    nr.alive = alive;
}

std::string NameTable::Text(int id, const ParseContext& pctx) const {
    const NameRec& nr = (*this)[id];
    if (!nr.code) return "=#REF!";
    // Definitions are compiled relative to A1, so they are written out from row 1, column 1.
    return Unparse(*nr.code, 1, 1, pctx);
}

int NameTable::TableAt(int sheet, long row, long col) const {
    for (size_t id = 0; id < size(); ++id) {
        const NameRec& nr = (*this)[id];
        int s;
        Area a;
        // TableArea must come before the comparisons, since it fills the sheet and area they read.
        if (nr.alive && nr.table && TableArea(nr, s, a) && s == sheet && row >= a.row1 && row <= a.row2 &&
            col >= a.col1 && col <= a.col2)
            return static_cast<int>(id);
    }
    return -1;
}

bool TableArea(const NameRec& t, int& sheet, Area& area) {
    return t.code && TableArea(*t.code, sheet, area);
}

bool TableArea(const Code& code, int& sheet, Area& area) {
    // A table's reference is a single instruction naming a cell or an area. Any longer formula is
    // refused, and the outputs are left untouched.
    if (code.ins.size() != 1 || (code.ins[0].op != OpRef && code.ins[0].op != OpCell)) return false;
    const RefSpec& r = code.refs[code.ins[0].a];
    const AbsRef a = Resolve(r, 1, 1);
    if (a.kind == RefSpec::Bad || !r.sheet) return false;
    sheet = r.sheet;
    area = Area{a.r1, a.c1, a.r2, a.c2};
    return true;
}

namespace {

// Of the table `t`: the rows `items` names (kTable*; none: its data) and the
// columns `first`..`last` by name (empty: all of them).
TablePart PartOfTable(const NameRec& t, uint8_t items, std::string_view first, std::string_view last, long row) {
    TablePart p;
    // Starting from #REF! lets each early return report that error; success clears it at the end.
    p.error = xlErrRef;
    Area a;
    if (!t.table || !TableArea(t, p.sheet, a)) return p;
    const TableShape& shape = *t.table;
    // For a table in rows 1 to 10 with one header and one totals row, the data runs from 2 to 9.
    const long top = a.row1 + shape.headerRows, bottom = a.row2 - shape.totalsRows;
    Area out = a;
    if (!first.empty()) {
        const long c1 = shape.Column(first), c2 = shape.Column(last);
        // Column gives an offset from the table's left edge, negative when the name is unknown.
        // The last test refuses a column that lies beyond the area.
        if (c1 < 0 || c2 < 0 || a.col1 + std::max(c1, c2) > a.col2) return p;
        out.col1 = a.col1 + std::min(c1, c2);
        out.col2 = a.col1 + std::max(c1, c2);
    }
    // In that same table, headers give row 1, totals row 10, and headers with data rows 1 to 9.
    // Combinations not listed stay #REF!.
    switch (items) {
    case 0:
    case kTableData:
        out.row1 = top, out.row2 = bottom;
        break;
    case kTableAll:
    case kTableHeaders | kTableData | kTableTotals:
        break;
    case kTableHeaders:
        out.row2 = top - 1;
        break;
    case kTableTotals:
        out.row1 = bottom + 1;
        break;
    case kTableHeaders | kTableData:
        out.row2 = bottom;
        break;
    case kTableData | kTableTotals:
        out.row1 = top;
        break;
    case kTableThisRow:
        // A formula beside the header or totals row has no data row of its own.
        if (row < top || row > bottom) {
            p.error = xlErrValue;
            return p;
        }
        out.row1 = out.row2 = row;
        break;
    default:
        return p;
    }
    // Catches parts the table lacks: with no header rows, `top - 1` lies above the first row and
    // the part comes out empty.
    if (out.row1 > out.row2) return p;
    p.area = out;
    p.error = 0;
    return p;
}

} // namespace

TablePart PartRead(const NameTable& names, int id, const Code& code, const TableSpec* ref, long row) {
    if (id < 0) return TablePart{0, Area{}, xlErrRef};
    // A negative col1 means no columns were written; the empty names then select all of them.
    const bool columns = ref && ref->col1 >= 0;
    return PartOfTable(names[id], ref ? ref->items : 0, columns ? code.strs[ref->col1] : "",
                       columns ? code.strs[ref->col2] : "", row);
}

std::vector<std::string> NamesWritten(const Code& c) {
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        std::string up = UpperName(name);
        // Keeps the names in the order they first appear.
        if (std::find(out.begin(), out.end(), up) == out.end()) out.push_back(std::move(up));
    };
    for (const Instr& in : c.ins)
        if (in.op == OpName)
            add(c.strs[in.a]);
        else if (in.op == OpTable && c.tableRefs[in.a].table >= 0)
            add(c.strs[c.tableRefs[in.a].table]);
    return out;
}

std::vector<std::string> NamesReading(const NameTable& table, std::vector<std::string> names) {
    // Repeats until a pass adds nothing, since a name may stand in the table before the one it
    // reads. If C reads B and B reads A, with C first, the first pass adds B and the second C.
    // Names already listed are skipped, so circular definitions end too.
    for (bool grew = true; grew;) {
        grew = false;
        for (const NameRec& nr : table) {
            if (!nr.alive || !nr.code || std::find(names.begin(), names.end(), nr.upper) != names.end())
                continue;
            const std::vector<std::string> read = NamesWritten(*nr.code);
            if (std::find_first_of(read.begin(), read.end(), names.begin(), names.end()) == read.end()) continue;
            names.push_back(nr.upper);
            grew = true;
        }
    }
    return names;
}

bool ValidName(std::string_view n) {
    if (n.empty() || n.size() > 255) return false;
    unsigned char c0 = static_cast<unsigned char>(n[0]);
    // Bytes from 0x80 up are let through, so letters outside ASCII written in UTF-8 are accepted.
    // The limit of 255 counts bytes.
    if (!(std::isalpha(c0) || c0 == '_' || c0 == '\\' || c0 >= 0x80)) return false;
    for (char ch : n) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (!(std::isalnum(u) || ch == '_' || ch == '.' || ch == '\\' || ch == '?' || u >= 0x80))
            return false;
    }
    // Names that read as cell references are refused.
    if (ParseAddress(n)) return false;
    std::string up(n);
    for (auto& ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // R and C alone mean a whole row or column in R1C1 notation, and the other two are logical
    // constants.
    if (up == "R" || up == "C" || up == "TRUE" || up == "FALSE") return false;
    // R1C1-style references.
    if (up[0] == 'R' || up[0] == 'C') {
        // Refuses a name made up of nothing but digits, R and C, such as "R1C1" or "RC"; "RATE"
        // passes because of its other letters.
        bool rc = true;
        for (char ch : up)
            if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == 'R' || ch == 'C')) rc = false;
        if (rc) return false;
    }
    return true;
}

} // namespace qelxl::detail
