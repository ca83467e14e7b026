// Defined names: finding them, and the table's records.
#include "names/names.h"

#include <algorithm>
#include <cctype>

namespace qelxl::detail {

namespace {
std::string UpperName(std::string_view name) {
    std::string up(name);
    for (auto& ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return up;
}
} // namespace

int NameTable::Find(std::string_view name, int scope) const {
    auto it = index_.find(UpperName(name));
    if (it == index_.end()) return -1;
    for (int id : it->second)
        if ((*this)[id].alive && (*this)[id].scope == scope) return id;
    return -1;
}

int NameTable::Add(std::string_view name, int scope) {
    const int id = static_cast<int>(size());
    NameRec& nr = emplace_back();
    nr.name = std::string(name);
    nr.upper = UpperName(name);
    nr.scope = scope;
    nr.alive = true;
    index_[nr.upper].push_back(id);
    return id;
}

void NameTable::Remove(int id) {
    NameRec& nr = (*this)[id];
    nr.alive = false;
    nr.code.reset();
    auto& v = index_[nr.upper];
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
}

std::string NameTable::Text(int id, const ParseContext& pctx) const {
    const NameRec& nr = (*this)[id];
    if (!nr.code) return "=#REF!";
    return Unparse(*nr.code, 1, 1, pctx);
}

std::vector<std::string> NamesWritten(const Code& c) {
    std::vector<std::string> out;
    for (const Instr& in : c.ins)
        if (in.op == OpName) {
            std::string up = UpperName(c.strs[in.a]);
            if (std::find(out.begin(), out.end(), up) == out.end()) out.push_back(std::move(up));
        }
    return out;
}

} // namespace qelxl::detail
