// Whatever the reader accepts, the binary writer stores and the reader gives
// back unchanged (colours and names).
#include "qelSwatchbox3/Palettes.h"

#include "qel/error.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<long> colors;
    std::vector<std::string> names;
    try {
        qelSwatchbox3::ReadPaletteBytes(bytes, colors, names);
    } catch (const qel::Error&) {
        return 0;
    }
    names.resize(colors.size());
    const std::string stored = qelSwatchbox3::PaletteFileBytes(qelSwatchbox3::ccColorPalette, colors, names);
    std::vector<long> colors2;
    std::vector<std::string> names2;
    qelSwatchbox3::ReadPaletteBytes(stored, colors2, names2);
    if (colors2 != colors || names2 != names) std::abort();
    return 0;
}
