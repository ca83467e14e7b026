// Tables of the engine's codes against the file's names for them (a dash
// style, an alignment, a marker), looked up both ways. Where a code has two
// names, the first is the one written.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qel::xlsx::detail {

struct CodeName {
    long code;
    const char* name;
};

template <std::size_t N> const char* NameOfCode(const CodeName (&t)[N], long code) {
    for (const CodeName& n : t)
        if (n.code == code) return n.name;
    return nullptr;
}
template <std::size_t N> std::optional<long> CodeOfName(const CodeName (&t)[N], std::string_view name) {
    for (const CodeName& n : t)
        if (name == n.name) return n.code;
    return std::nullopt;
}

} // namespace qel::xlsx::detail
