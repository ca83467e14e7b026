// Built-in colour tables, predefined palettes and the palette file formats.
//
// Binary ("AXCC") layout, little-endian:
//   0  4  "AXCC"
//   4  2  last index n (signed), so the file holds n + 1 entries
//   6  2  version; 257 = length-prefixed names, anything else = zero-terminated
//   8  .. per entry: 4 colour exactly as held, then the name
// RIFF palettes: count (signed 16-bit) at 22, four-byte entries from 24.
// JASC text: "JASC-PAL", "0100", count, one "r g b" line per colour.
// Homesite text: "Palette", "Version 3.0", eleven hyphens, one line per colour.
#include "qelSwatchbox3/Palettes.h"

#include "qel/error.h"
#include "qel/rounding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace qelSwatchbox3 {
namespace {

// Packs red into the lowest byte, so Rgb(255, 128, 0) is 255 + 128 * 256 = 33023, or 0x0080FF.
// Nothing is masked: each component must already lie in 0 to 255, or it spills into its neighbour.
constexpr long Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}
// The tables below are written red-green-blue, as people read colours.
constexpr long Hex(std::uint32_t rrggbb) {
    // Turns the byte order round: 0x993300 comes out as 0x003399. A table value used without this
    // step would show red and blue exchanged.
    return Rgb((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// Six rows of eight. The order reaches callers unchanged as list positions through
// PredefinedPalette, so moving an entry moves a swatch.
constexpr std::array<std::uint32_t, 48> kStandard48 = {
    0xFFFFFF, 0xFFC0C0, 0xFFE0C0, 0xFFFFC0, 0xC0FFC0, 0xC0FFFF, 0xC0C0FF, 0xFFC0FF, //
    0xE0E0E0, 0xFF8080, 0xFFC080, 0xFFFF80, 0x80FF80, 0x80FFFF, 0x8080FF, 0xFF80FF, //
    0xC0C0C0, 0xFF0000, 0xFF8000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, //
    0x808080, 0xC00000, 0xC04000, 0xC0C000, 0x00C000, 0x00C0C0, 0x0000C0, 0xC000C0, //
    0x404040, 0x800000, 0x804000, 0x808000, 0x008000, 0x008080, 0x000080, 0x800080, //
    0x000000, 0x400000, 0x402000, 0x404000, 0x004000, 0x004040, 0x000040, 0x400040};

// Runs parallel to kNames16: entry i here is the colour of name i there, so the two may only be
// changed together.
constexpr std::array<std::uint32_t, 16> kNamed16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr std::array<const char*, 16> kNames16 = {"Black", "Maroon",  "Green", "Olive", "Navy", "Purple",
                                                  "Teal",  "Silver",  "Gray",  "Red",   "Lime", "Yellow",
                                                  "Blue",  "Fuchsia", "Aqua",  "White"};

// Eight colours of cc8, already OLE values.
constexpr std::array<long, 8> kColors8 = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00,
                                          0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF};
// Parallel to kColors8, whose values have red in the low byte: 0x0000FF there is "Red" here, and
// 0xFF0000 is "Blue".
constexpr std::array<const char*, 8> kNames8 = {"Black",   "Red",  "Yellow", "Green",
                                                "Magenta", "Blue", "Aqua",   "White"};

// Carried as a resource and read by nothing; kept for completeness of the set.
constexpr std::array<std::uint32_t, 8> kResource8 = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00,
                                                     0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF};

// The spreadsheet's default workbook colours in the order of its colour
// drop-down (8 to a row); the comment gives each one's colour index.
constexpr std::array<std::uint32_t, 40> kExcel40 = {
    0x000000 /*1*/,  0x993300 /*53*/, 0x333300 /*52*/, 0x003300 /*51*/, 0x003366 /*49*/, 0x000080 /*11*/,
    0x333399 /*55*/, 0x333333 /*56*/, 0x800000 /*9*/,  0xFF6600 /*46*/, 0x808000 /*12*/, 0x008000 /*10*/,
    0x008080 /*14*/, 0x0000FF /*5*/,  0x666699 /*47*/, 0x808080 /*16*/, 0xFF0000 /*3*/,  0xFF9900 /*45*/,
    0x99CC00 /*43*/, 0x339966 /*50*/, 0x33CCCC /*42*/, 0x3366FF /*41*/, 0x800080 /*13*/, 0x969696 /*48*/,
    0xFF00FF /*7*/,  0xFFCC00 /*44*/, 0xFFFF00 /*6*/,  0x00FF00 /*4*/,  0x00FFFF /*8*/,  0x00CCFF /*33*/,
    0x993366 /*18*/, 0xC0C0C0 /*15*/, 0xFF99CC /*38*/, 0xFFCC99 /*40*/, 0xFFFF99 /*36*/, 0xCCFFCC /*35*/,
    0xCCFFFF /*34*/, 0x99CCFF /*37*/, 0xCC99FF /*39*/, 0xFFFFFF /*2*/};

// Anchors of the 14 hue ramps of the 256-colour table: columns 0, 8 and 15.
constexpr std::array<std::array<std::uint32_t, 3>, 14> kRampAnchors = {{
    {0xFFF0FF, 0xE700E7, 0x400040},
    {0xF4EBFF, 0x9100E7, 0x280040},
    {0xE0E0FF, 0x0000E7, 0x000040},
    {0xE0F5FF, 0x0091E7, 0x002840},
    {0xE0FFFF, 0x00E7E7, 0x004040},
    {0xE0FFF0, 0x00E7C9, 0x004028},
    {0xE0FFE0, 0x00E700, 0x004000},
    {0xF0FFE0, 0xC9E700, 0x284000},
    {0xFFFFE0, 0xE7E700, 0x404000},
    {0xFFF8E0, 0xE7CB00, 0x403700},
    {0xFFF0E0, 0xE7AE00, 0x403000},
    {0xFFE8E0, 0xE77400, 0x401C00},
    {0xFFE0E0, 0xE70000, 0x400000},
    {0xFFE8F0, 0xE70091, 0x400028},
}};

// Shift 16 takes red, 8 green and 0 blue, which holds for the red-green-blue tables only; in an
// OLE value the same shifts would give blue first.
int Channel(std::uint32_t rrggbb, int shift) {
    return static_cast<int>((rrggbb >> shift) & 0xFF);
}

// One channel stepped evenly from a to b: step k of `steps`.
int Step(int a, int b, int k, int steps) {
    // The cast to double comes before the division, so fractions survive until lround. From 255 to
    // 231 in 8 steps, step 4 is 255 - 24 * 4 / 8 = 243. Step 0 gives a and the last step gives b
    // exactly; `steps` must not be 0.
    return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(k) / steps));
}

// Entries are four bytes wide with a zero at the end; ResourceColors strides by four and skips
// that last byte.
void PushEntry(std::vector<std::uint8_t>& out, int r, int g, int b) {
    out.push_back(static_cast<std::uint8_t>(r));
    out.push_back(static_cast<std::uint8_t>(g));
    out.push_back(static_cast<std::uint8_t>(b));
    out.push_back(0);
}

std::vector<std::uint8_t> EntriesFrom(const std::uint32_t* rrggbb, std::size_t n) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < n; ++i)
        PushEntry(out, Channel(rrggbb[i], 16), Channel(rrggbb[i], 8), Channel(rrggbb[i], 0));
    return out;
}

// Lays out 14 ramps of 16 colours (224), then two grey runs of 16, which makes 256. Each ramp is
// interpolated channel by channel between its three anchors.
std::vector<std::uint8_t> Build256() {
    std::vector<std::uint8_t> out;
    for (const auto& a : kRampAnchors) {
        for (int c = 0; c < 16; ++c) {
            int rgb[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Channels 0, 1, 2 give shifts 16, 8, 0, so rgb[] fills in red, green, blue order.
                const int shift = 16 - 8 * ch;
                // Columns 0 to 8 take eight steps to the middle anchor, columns 9 to 15 seven more
                // to the dark one. In the first ramp red goes 255 to 231 to 64: column 4 is 243,
                // column 8 is 231, and column 9 is 231 - 167 / 7, rounded to 207.
                rgb[ch] = c <= 8 ? Step(Channel(a[0], shift), Channel(a[1], shift), c, 8)
                                 : Step(Channel(a[1], shift), Channel(a[2], shift), c - 8, 7);
            }
            PushEntry(out, rgb[0], rgb[1], rgb[2]);
        }
    }
    for (int c = 0; c < 16; ++c) {
        // White first, then 240 down to 128 in steps of 8; the formula alone would start at 248.
        const int v = c == 0 ? 255 : 248 - 8 * c;
        PushEntry(out, v, v, v);
    }
    for (int c = 0; c < 16; ++c) {
        // 128 once more, then 112 down to 0 in steps of 8, so the ramp of greys ends in black at
        // column 15.
        const int v = c == 0 ? 128 : 120 - 8 * c;
        PushEntry(out, v, v, v);
    }
    PushEntry(out, 0, 0, 0); // a 257th entry that nothing reads
    return out;
}

// For content whose structure cannot be followed. The [[noreturn]] lets ReadText end on this call
// without returning a value.
[[noreturn]] void RaiseInvalidFile() {
    qel::Raise(kErrInvalidPaletteFile, kErrorSource, kTextInvalidPaletteFile);
}
// For a colour count that is out of range or that the content is too short to hold; used by the
// readers and by the writer alike.
[[noreturn]] void RaiseInvalidCount() {
    qel::Raise(kErrInvalidColorCount, kErrorSource, kTextInvalidColorCount);
}

// Each byte passes through unsigned char first: where plain char is signed, 0xFF would widen to
// 0xFFFFFFFF and overwrite the other three bytes. There is no bounds check, so the caller must
// have made sure that at + 3 is inside s.
std::uint32_t U32(std::string_view s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
// Signed on purpose: the bytes FF FF give -1, which the readers can then refuse as a count. The
// caller checks the bounds here too.
std::int16_t I16(std::string_view s, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                                                static_cast<unsigned char>(s[at + 1]) << 8));
}

// Shifting writes the lowest byte first whatever the machine's own byte order, the exact reverse
// of U32.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Fills a local list and hands it over only at the end, so a refused file leaves the caller's
// colours and names as they were.
short ReadRiff(std::string_view s, std::vector<long>& colors, std::vector<std::string>& names) {
    if (s.size() < 24) RaiseInvalidFile();
    const long c = I16(s, 22);
    // The test for c < 1 comes first so that no negative count reaches the unsigned cast. Sixteen
    // colours need 24 + 64 = 88 bytes; bytes beyond the announced entries are ignored.
    if (c < 1 || 24 + 4 * static_cast<std::size_t>(c) > s.size()) RaiseInvalidCount();
    const auto n = static_cast<std::size_t>(c);
    std::vector<long> cs;
    cs.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        cs.push_back(OleColor(U32(s, 24 + 4 * i)));
    colors = std::move(cs);
    // The format is read without names, so each colour gets an empty one and the two lists stay
    // equally long.
    names.assign(n, std::string());
    return static_cast<short>(c);
}

// Walks the entries with the offset `at`, which never passes the end of s; the subtractions from
// s.size() rely on that, as they would wrap round otherwise. Both output lists are replaced only
// after the last entry has been read.
short ReadBinary(std::string_view s, std::vector<long>& colors, std::vector<std::string>& names) {
    if (s.size() < 8) RaiseInvalidFile();
    // A stored 15 means 16 entries. A stored -1 gives 0 and a stored 32767 gives 32768; both are
    // refused below, the second because the result must fit a short.
    const long count = I16(s, 4) + 1L;
    const bool lengthPrefixed = static_cast<std::uint16_t>(I16(s, 6)) == 257;
    // The smallest entry is a colour and a zero length (or a lone terminator).
    const std::size_t minEntry = lengthPrefixed ? 8 : 5;
    // Testing the smallest possible size before the reserve calls keeps a tiny file with a large
    // count from claiming memory. Sixteen length-prefixed entries need at least 8 + 8 * 16 = 136
    // bytes.
    if (count < 1 || count > 32767 || 8 + minEntry * static_cast<std::size_t>(count) > s.size())
        RaiseInvalidCount();
    std::vector<long> cs;
    std::vector<std::string> ns;
    cs.reserve(static_cast<std::size_t>(count));
    ns.reserve(static_cast<std::size_t>(count));
    std::size_t at = 8;
    for (long i = 0; i < count; ++i) {
        // The size test above assumed empty names; long names earlier in the file may have used up
        // the bytes, so each entry is checked again.
        if (s.size() - at < 4) RaiseInvalidFile();
        cs.push_back(OleColor(U32(s, at)));
        at += 4;
        if (lengthPrefixed) {
            if (s.size() - at < 4) RaiseInvalidFile();
            const std::uint32_t len = U32(s, at);
            at += 4;
            // Compared with what is left instead of adding at + len, a sum that could overflow for
            // a huge length.
            if (len > s.size() - at) RaiseInvalidFile();
            ns.emplace_back(s.substr(at, len));
            at += len;
        } else {
            // A name without its terminator ends the read with an error, also when `at` already
            // stands at the end of the content.
            const std::size_t end = s.find('\0', at);
            if (end == std::string_view::npos) RaiseInvalidFile();
            ns.emplace_back(s.substr(at, end - at));
            // Steps over the terminator to the next entry's colour.
            at = end + 1;
        }
    }
    colors = std::move(cs);
    names = std::move(ns);
    return static_cast<short>(count);
}

// Lines as the text reader sees them: CR LF, LF or CR end a line; the text
// after the last line end is a line only when it is not empty.
std::vector<std::string_view> SplitLines(std::string_view s) {
    // The views point into s and copy nothing, so the content must outlive the returned lines.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            lines.push_back(s.substr(start, i - start));
            // Takes CR LF as one line end; without this the LF would add an empty line after each
            // line and shift the fixed line numbers ReadText uses. "a", CR LF, CR LF, "b" gives
            // "a", "" and "b".
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < s.size()) lines.push_back(s.substr(start));
    return lines;
}

// Compares a prefix only, so further text on the line does no harm. The casts are needed because
// toupper is undefined for negative char values.
bool StartsWithNoCase(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) !=
            std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// The leading number of a text: blanks, a sign, digits with a point, an
// exponent; 0 when the text does not start with one.
double LeadingNumber(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    // The accepted characters are collected in a string of their own: a string_view has no
    // terminator for strtod to stop at, and strtod alone would also take forms such as "inf" or
    // hexadecimal.
    std::string num;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) num.push_back(t[i++]);
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        num.push_back(t[i++]);
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        num.push_back(t[i++]);
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            num.push_back(t[i++]);
            digits = true;
        }
    }
    // A lone sign or point is no number: "-" and "." both give 0.
    if (!digits) return 0.0;
    // D is accepted as an exponent letter beside E and is rewritten as "e", which strtod
    // understands.
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        std::string exp = "e";
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) exp.push_back(t[j++]);
        bool expDigits = false;
        // The length limit stops after at most seven exponent digits, more than enough to leave
        // the range of a double.
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])) && exp.size() < 8) {
            exp.push_back(t[j++]);
            expDigits = true;
        }
        // An exponent letter without digits is dropped, so "5e" reads as 5.
        if (expDigits) num += exp;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    // An overflow such as 1e999 becomes 1e308, so callers only meet finite values and their range
    // tests decide.
    return std::isfinite(v) ? v : (v < 0 ? -1e308 : 1e308);
}

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values above 255 are cut to
// 255, a value still negative after rounding raises an error, and text without a number counts as
// 0.
int Component(std::string_view t) {
    const double v = qel::RoundHalfEven(LeadingNumber(t));
    if (v < 0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall, kErrorSource);
    return v > 255 ? 255 : static_cast<int>(v);
}

long ParseColorLine(std::string_view line) {
    const std::size_t p = line.find(' ');
    // With no first space the search is skipped; npos + 1 would wrap to 0 and search from the
    // start again.
    const std::size_t q = p == std::string_view::npos ? p : line.find(' ', p + 1);
    // Two spaces are required, so an empty line among the colours is an error and is not skipped.
    if (q == std::string_view::npos) qel::RaiseRuntime(qel::vb::InvalidProcedureCall, kErrorSource);
    const int r = Component(line.substr(0, p));
    const int g = Component(line.substr(p + 1, q - p - 1));
    // The third part runs to the end of the line, but only its leading number counts: "255 128 0
    // Orange" gives 33023.
    const int b = Component(line.substr(q + 1));
    return Rgb(r, g, b);
}

// The first line decides the format; anything else, empty content included, is an invalid file. In
// both formats the colours start at the fourth line and the caller's lists change only after all
// of them have parsed.
short ReadText(std::string_view s, std::vector<long>& colors, std::vector<std::string>& names) {
    const auto lines = SplitLines(s);
    if (!lines.empty() && StartsWithNoCase(lines[0], "JASC-PAL")) {
        if (lines.size() < 3) RaiseInvalidFile();
        const double c = qel::RoundHalfEven(LeadingNumber(lines[2]));
        // Checked while still a double, before the cast, since casting a value as large as 1e308
        // to an integer is undefined.
        if (c < 1 || c > 256) RaiseInvalidCount();
        const auto count = static_cast<std::size_t>(c);
        if (lines.size() - 3 < count) RaiseInvalidCount(); // the file ends before its announced count
        std::vector<long> cs;
        cs.reserve(count);
        // Stops at the announced count; lines after it are not looked at.
        for (std::size_t i = 0; i < count; ++i)
            cs.push_back(ParseColorLine(lines[3 + i]));
        colors = std::move(cs);
        names.assign(count + 1, std::string());
        return static_cast<short>(count);
    }
    if (!lines.empty() && StartsWithNoCase(lines[0], "Palette")) {
        if (lines.size() < 3) RaiseInvalidFile();
        // This format announces no count, so it is whatever follows the three header lines: 19
        // lines make 16 colours. Header lines alone give 0, which is refused.
        const std::size_t count = lines.size() - 3;
        if (count < 1 || count > 32767) RaiseInvalidCount();
        std::vector<long> cs;
        cs.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            cs.push_back(ParseColorLine(lines[3 + i]));
        colors = std::move(cs);
        names.assign(count, std::string());
        return static_cast<short>(count);
    }
    RaiseInvalidFile();
}

// Resolves the colour first, because a text line can hold only plain components: a system colour
// is written with the value it has at that moment. 33023 becomes "255 128 0".
std::string ColorLine(long color) {
    const long rgb = TranslateOleColor(color);
    return std::to_string(rgb & 0xFF) + ' ' + std::to_string((rgb >> 8) & 0xFF) + ' ' +
           std::to_string((rgb >> 16) & 0xFF) + "\r\n";
}

// A file error as the runtime reports it.
[[noreturn]] void RaiseFileError(const std::string& fileName, bool writing) {
    // The overloads taking an error_code do not throw, so a failing check cannot replace the error
    // being reported. The cause is looked up only after the failure.
    std::error_code ec;
    const std::filesystem::path path(fileName);
    if (!writing && !std::filesystem::exists(path, ec))
        qel::RaiseRuntime(qel::vb::FileNotFound, kErrorSource);
    // A bare file name has no parent path and goes on to the access error.
    if (writing && path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec))
        qel::RaiseRuntime(qel::vb::PathNotFound, kErrorSource);
    qel::RaiseRuntime(qel::vb::PathFileAccessError, kErrorSource);
}

long ClassicTable(int index) {
    // The classic desktop scheme, red in the lowest byte.
    static constexpr std::array<std::uint32_t, 31> table = {
        0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
        0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0,
        0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
        0xFFFFE1, 0xB5B5B5, 0x0000FF, 0x1084D0, 0xB5B5B5, 0x000080, 0xC0C0C0};
    // -1 cannot be mistaken for a colour, as Hex yields 0 to 0xFFFFFF. Valid indexes run from 0 to
    // 30.
    if (index < 0 || index >= static_cast<int>(table.size())) return -1;
    return Hex(table[static_cast<std::size_t>(index)]);
}

// Never null: it starts at the classic table and SetSystemColorSource puts that table back for a
// null, so TranslateOleColor calls it untested.
SystemColorSource g_systemColors = &ClassicTable;

} // namespace

long ClassicSystemColor(int index) {
    return ClassicTable(index);
}

// Returns the source in use until now, so a caller can put it back later; null selects the classic
// table.
SystemColorSource SetSystemColorSource(SystemColorSource source) {
    SystemColorSource previous = g_systemColors;
    g_systemColors = source ? source : &ClassicTable;
    return previous;
}

long TranslateOleColor(long oleColor) {
    // Cut to 32 bits because long may be wider: a negative value and its unsigned form then give
    // the same high byte.
    const auto bits = static_cast<std::uint32_t>(oleColor);
    const std::uint32_t high = bits >> 24;
    // High bytes 0 and 2 both carry a plain colour below: 0x02FF8000 gives 0xFF8000.
    if (high == 0 || high == 2) return static_cast<long>(bits & 0xFFFFFF);
    // A system colour: the low byte is the index and the two bytes between must be 0. 0x8000000F
    // asks for index 15, which is 0xC0C0C0 in the classic table.
    if (high == 0x80 && (bits & 0xFFFF00) == 0) {
        const long c = g_systemColors(static_cast<int>(bits & 0xFF));
        // A negative answer means the source does not know the index; it becomes black.
        return c < 0 ? 0 : c & 0xFFFFFF;
    }
    return 0;
}

// The tables are built on the first call and live until the program ends, so the references may be
// kept. An unknown id gives an empty table, not an error.
const std::vector<std::uint8_t>& PaletteResource(int id) {
    static const std::vector<std::uint8_t> r8 = EntriesFrom(kResource8.data(), kResource8.size());
    static const std::vector<std::uint8_t> r16 = EntriesFrom(kNamed16.data(), kNamed16.size());
    static const std::vector<std::uint8_t> r48 = EntriesFrom(kStandard48.data(), kStandard48.size());
    static const std::vector<std::uint8_t> r256 = Build256();
    static const std::vector<std::uint8_t> none;
    switch (id) {
    case 8:
        return r8;
    case 16:
        return r16;
    case 48:
        return r48;
    case 256:
        return r256;
    default:
        return none;
    }
}

std::vector<long> ResourceColors(int id, int count) {
    const auto& bytes = PaletteResource(id);
    std::vector<long> out;
    // A negative count is raised to 0 before the unsigned cast, which would make it huge. The
    // second test stops at the last whole entry, so asking for too many colours gives a shorter
    // list.
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(count, 0)) && 4 * i + 3 < bytes.size(); ++i)
        out.push_back(Rgb(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2]));
    return out;
}

// In each case colours and names come out equally long, with empty strings where a palette has no
// names. An unknown value raises an error.
PaletteLists PredefinedPalette(long which) {
    PaletteLists p;
    switch (which) {
    case cc2:
        p.colors = {0x000000, 0xFFFFFF};
        p.names = {"Black", "White"};
        break;
    case cc8:
        p.colors.assign(kColors8.begin(), kColors8.end());
        p.names.assign(kNames8.begin(), kNames8.end());
        break;
    case cc16:
        p.colors = ResourceColors(16, 16);
        p.names.assign(kNames16.begin(), kNames16.end());
        break;
    case ccStandard:
        p.colors = ResourceColors(48, 48);
        p.names.assign(48, std::string());
        break;
    case cc256:
        // The limit of 256 leaves out the extra entry at the end of the table.
        p.colors = ResourceColors(256, 256);
        p.names.assign(256, std::string());
        break;
    case ccExcel:
        for (auto c : kExcel40)
            p.colors.push_back(Hex(c));
        p.names.assign(40, std::string());
        break;
    default:
        qel::Raise(kErrInvalidPalette, kErrorSource, kTextInvalidPalette);
    }
    return p;
}

// The first four bytes choose the reader, in exact case. Shorter content matches neither mark and
// falls to ReadText, which refuses it. The result is the number of colours read.
short ReadPaletteBytes(std::string_view content, std::vector<long>& colors, std::vector<std::string>& names) {
    const std::string_view kind = content.substr(0, std::min<std::size_t>(4, content.size()));
    if (kind == "RIFF") return ReadRiff(content, colors, names);
    if (kind == "AXCC") return ReadBinary(content, colors, names);
    return ReadText(content, colors, names);
}

short LoadPaletteFile(const std::string& fileName, std::vector<long>& colors,
                      std::vector<std::string>& names) {
    // Binary mode keeps the platform from translating line ends, which would shift the offsets in
    // the binary formats; SplitLines handles the text ones.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) RaiseFileError(fileName, false);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) RaiseFileError(fileName, false);
    return ReadPaletteBytes(content, colors, names);
}

std::string PaletteFileBytes(long format, const std::vector<long>& colors,
                             const std::vector<std::string>& names) {
    std::string out;
    const std::size_t count = colors.size();
    switch (format) {
    case ccColorPalette: {
        // The same range ReadBinary accepts, so a palette written here is not refused for its
        // count on reading.
        if (count < 1 || count > 32767) RaiseInvalidCount();
        out = "AXCC";
        PutU16(out, static_cast<std::uint16_t>(count - 1));
        PutU16(out, 257);
        for (std::size_t i = 0; i < count; ++i) {
            PutU32(out, static_cast<std::uint32_t>(colors[i]));
            // The length counts the bytes written, so a name that needs more
            // than one byte per character still reads back whole.
            const std::string& name = i < names.size() ? names[i] : std::string();
            PutU32(out, static_cast<std::uint32_t>(name.size()));
            out += name;
        }
        break;
    }
    case ccJASC: {
        if (count > 256) RaiseInvalidCount();
        // Short palettes are padded with black to 16 or 256 lines: 17 colours give 256 lines, 239
        // of them black, and read back as 256 colours.
        const std::size_t lines = count <= 16 ? 16 : 256;
        out = "JASC-PAL\r\n0100\r\n" + std::to_string(lines) + "\r\n";
        for (std::size_t i = 0; i < lines; ++i)
            out += i < count ? ColorLine(colors[i]) : std::string("0 0 0\r\n");
        break;
    }
    case ccHomesite:
        out = "Palette\r\nVersion 3.0\r\n-----------\r\n";
        for (long c : colors)
            out += ColorLine(c);
        break;
    default:
        break;
    }
    return out;
}

void SavePaletteFile(const std::string& fileName, long format, const std::vector<long>& colors,
                     const std::vector<std::string>& names) {
    // Build first, so that a refused palette leaves an existing file alone.
    const std::string bytes = PaletteFileBytes(format, colors, names);
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) RaiseFileError(fileName, true);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed by hand before the test: buffered bytes may fail only when flushed here, and the
    // destructor would hide that error.
    out.close();
    if (!out) RaiseFileError(fileName, true);
}

} // namespace qelSwatchbox3
