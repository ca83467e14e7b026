// Parses a formula, writes it back as text and parses that again: both
// compiled forms must be the same, and no input may crash or hang the parser.
#include "formula/code.h"
#include "values/values.h"

#include "qel/error.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace qelxl::detail;

const char* const kSheets[] = {"", "Sheet1", "My Sheet", "O'Neil", "2024"};

const ParseContext& Context() {
    static const ParseContext ctx{
        [](std::string_view name) {
            for (int id = 1; id < 5; ++id)
                if (EqualsNoCase(name, kSheets[id])) return id;
            return 0;
        },
        [](int id) { return std::string(id > 0 && id < 5 ? kSheets[id] : ""); }};
    return ctx;
}

[[noreturn]] void Fail(const char* what, std::string_view in, const std::string& out) {
    std::fprintf(stderr, "%s\ninput:  %.*s\noutput: %s\n", what, static_cast<int>(in.size()), in.data(),
                 out.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks a plain or an array formula and the cell it sits in.
    bool array = size > 0 && (data[0] & 1);
    long row = size > 0 ? 1 + (data[0] >> 1) % 8 : 1, col = 3;
    CodePtr first;
    try {
        first = Compile(text, row, col, Context(), array);
    } catch (const qel::Error& e) {
        if (e.Number() != 1004) Fail("unexpected error number", text, std::to_string(e.Number()));
        return 0;
    }
    std::string written = Unparse(*first, row, col, Context());
    CodePtr second;
    try {
        second = Compile(written, row, col, Context(), array);
    } catch (const qel::Error&) {
        // Written back, numbers may take more characters ("1e9" is "1000000000"):
        // only then may the text pass the length limit.
        if (written.size() > 8192) return 0;
        Fail("written text does not parse", text, written);
    }
    if (first->key != second->key) Fail("compiled forms differ", text, written);
    if (Unparse(*second, row, col, Context()) != written) Fail("text not stable", text, written);
    return 0;
}
