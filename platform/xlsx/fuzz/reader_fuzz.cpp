// libFuzzer target for the workbook reader. An input that starts like a zip
// archive is opened as it is; any other input is a list of parts,
//   "@@name\n" followed by the part's bytes, up to the next "@@" line,
// packed into a stored zip (with right checksums) before it is opened, so
// that mutations reach the XML and the reader's logic rather than the
// archive's checksums. Opening may refuse with a qel::Error; anything else
// (a crash, a sanitizer report, another exception) is a finding. What opens
// is saved again, which runs the writer over kept parts too.
#include "qel/error.h"
#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <zlib.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, unsigned long v) {
    Put16(out, static_cast<unsigned>(v & 0xFFFF));
    Put16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// A zip archive of stored (uncompressed) entries.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out, central;
    for (const auto& part : parts) {
        const std::string& name = part.first;
        const std::string& data = part.second;
        unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        unsigned long offset = out.size();
        auto header = [&](std::string& h, bool centralEntry) {
            Put32(h, centralEntry ? 0x02014b50 : 0x04034b50);
            if (centralEntry) Put16(h, 20);
            Put16(h, 20);
            Put16(h, 0);
            Put16(h, 0); // stored
            Put16(h, 0);
            Put16(h, 0);
            Put32(h, crc);
            Put32(h, data.size());
            Put32(h, data.size());
            Put16(h, static_cast<unsigned>(name.size()));
            Put16(h, 0);
            if (centralEntry) {
                Put16(h, 0);
                Put16(h, 0);
                Put16(h, 0);
                Put32(h, 0);
                Put32(h, offset);
            }
            h += name;
        };
        header(out, false);
        out += data;
        header(central, true);
    }
    unsigned long start = out.size();
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(parts.size()));
    Put16(out, static_cast<unsigned>(parts.size()));
    Put32(out, central.size());
    Put32(out, start);
    Put16(out, 0);
    return out;
}

std::string Package(std::string_view input) {
    if (input.substr(0, 2) == "PK") return std::string(input);
    std::vector<std::pair<std::string, std::string>> parts;
    size_t at = 0;
    while ((at = input.find("@@", at)) != std::string_view::npos) {
        size_t nl = input.find('\n', at);
        if (nl == std::string_view::npos) break;
        size_t next = input.find("\n@@", nl);
        size_t end = next == std::string_view::npos ? input.size() : next;
        parts.emplace_back(std::string(input.substr(at + 2, nl - at - 2)), std::string(input.substr(nl + 1, end - nl - 1)));
        at = end;
    }
    return StoredZip(parts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string out = "/tmp/qel-reader-fuzz-" + std::to_string(::getpid()) + ".xlsx";
    qelxl::Application app;
    app.SetDisplayAlerts(false);
    qel::xlsx::Limits limits;
    limits.maxEntries = 200;
    limits.maxPartBytes = 8u << 20;
    limits.maxTotalBytes = 32u << 20;
    try {
        qelxl::Workbook& book = qel::xlsx::openWorkbookFromBytes(
            app, Package(std::string_view(reinterpret_cast<const char*>(data), size)), "fuzz.xlsx", nullptr, limits);
        qel::xlsx::saveWorkbook(book, out);
    } catch (const qel::Error&) {
        // A refused file is a right answer; only a crash or a leak is a finding.
    }
    return 0;
}
