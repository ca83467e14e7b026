// Any bytes as a palette file: the reader either returns a palette whose
// lists hold at least the count it reports, or raises one of its errors and
// leaves the lists as they were.
#include "qelSwatchbox3/Palettes.h"

#include "qel/error.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<long> colors = {7};
    std::vector<std::string> names = {"before"};
    try {
        const short n = qelSwatchbox3::ReadPaletteBytes(bytes, colors, names);
        if (n < 1 || colors.size() != static_cast<std::size_t>(n) || names.size() < colors.size())
            std::abort();
    } catch (const qel::Error&) {
        if (colors.size() != 1 || colors[0] != 7 || names.size() != 1 || names[0] != "before") std::abort();
    }
    return 0;
}
