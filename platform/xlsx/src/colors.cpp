/*
 * Turns the colours a workbook's XML can spell (hex digits, theme slots, palette indexes, drawing
 * colour elements) into the engine's packed long, and writes colours and a whole theme part back
 * as text. The packed form keeps red in the low byte, while hex text puts red first, so each
 * crossing reorders the bytes. SheetColor and DrawingColor are the two readers: each finds a base
 * colour through ParseRgb or a Theme, then adjusts it, by way of Hsl where lightness changes. An
 * empty optional means no explicit colour was found, which callers must keep apart from black,
 * whose value is 0.
 */
#include "colors.h"

#include "package.h"
#include "xmlwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qel::xlsx::detail {

namespace {

int Red(long c) { return static_cast<int>(c & 0xFF); }
int Green(long c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(long c) { return static_cast<int>((c >> 16) & 0xFF); }

// All three run from 0 to 1; hue is a fraction of a full turn, not degrees.
struct Hsl {
    double h, s, l;
};

Hsl ToHsl(long c) {
    double r = Red(c) / 255.0, g = Green(c) / 255.0, b = Blue(c) / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out{0, 0, (mx + mn) / 2};
    // Greys leave here with hue and saturation 0, before d would be a zero divisor below.
    if (mx == mn) return out;
    double d = mx - mn;
    out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // Hue is counted in sixths of the turn from the largest channel. Adding 6 keeps it from going
    // negative: red 1, green 0, blue 0.5 gives -0.5 + 6 = 5.5, then 5.5 / 6 = 0.917.
    if (mx == r)
        out.h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        out.h = (b - r) / d + 2;
    else
        out.h = (r - g) / d + 4;
    out.h /= 6;
    return out;
}

// Gives one channel from the low level p, the high level q and a hue shifted by a third of a turn
// for red or blue. The shift leaves 0 to 1 by less than one turn, so a single wrap each way is
// enough.
double HueToRgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

long FromHsl(Hsl x) {
    double r, g, b;
    if (x.s == 0) {
        r = g = b = x.l;
    } else {
        double q = x.l < 0.5 ? x.l * (1 + x.s) : x.l + x.s - x.l * x.s;
        double p = 2 * x.l - q;
        r = HueToRgb(p, q, x.h + 1.0 / 3);
        g = HueToRgb(p, q, x.h);
        b = HueToRgb(p, q, x.h - 1.0 / 3);
    }
    // The clamp matters because ApplyTint doesn't limit lightness, and a channel above 1 would
    // spill past its byte. Rounding, rather than cutting, lets unchanged colours survive the trip
    // through Hsl.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return qelxl::RGB(byte(r), byte(g), byte(b));
}

// Moves each channel the fraction f of the way to the other colour: 0 keeps c, 1 gives toward. A
// channel of 100 going 0.6 of the way to 255 becomes 193.
long Mix(long c, double f, long toward) {
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
    return qelxl::RGB(mix(Red(c), Red(toward)), mix(Green(c), Green(toward)), mix(Blue(c), Blue(toward)));
}

struct PresetColor {
    const char* name;
    long rgb;
};

// A name not listed here leaves DrawingColor without a colour for that element, so it goes on to
// the next sibling.
constexpr PresetColor kPresetColors[] = {
    {"black", qelxl::RGB(0, 0, 0)},       {"white", qelxl::RGB(255, 255, 255)},
    {"red", qelxl::RGB(255, 0, 0)},       {"green", qelxl::RGB(0, 128, 0)},
    {"blue", qelxl::RGB(0, 0, 255)},      {"yellow", qelxl::RGB(255, 255, 0)},
    {"gray", qelxl::RGB(128, 128, 128)},  {"cyan", qelxl::RGB(0, 255, 255)},
    {"magenta", qelxl::RGB(255, 0, 255)}, {"navy", qelxl::RGB(0, 0, 128)},
    {"silver", qelxl::RGB(192, 192, 192)}};

} // namespace

// Alpha is always written as FF, opaque. The channel helpers mask to a byte, so the text is
// exactly eight digits.
std::string ArgbText(long rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF%02X%02X%02X", Red(rgb), Green(rgb), Blue(rgb));
    return buf;
}

std::string RgbText(long rgb) {
    return ArgbText(rgb).substr(2);
}

// Takes RRGGBB or AARRGGBB in either case; the alpha digits are dropped without being checked. Any
// other length or a non-hex digit gives nullopt.
std::optional<long> ParseRgb(std::string_view t) {
    if (t.size() == 8) t.remove_prefix(2);
    if (t.size() != 6) return std::nullopt;
    long v = 0;
    for (char ch : t) {
        int d = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                         : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + d;
    }
    // Here red is the top byte of v, the reverse of the packed form: "1F497D" reads as red 1F,
    // green 49, blue 7D.
    return qelxl::RGB(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>(v & 0xFF));
}

Theme::Theme() {
    colors = {qelxl::RGB(0, 0, 0),       qelxl::RGB(255, 255, 255), qelxl::RGB(0x1F, 0x49, 0x7D),
              qelxl::RGB(0xEE, 0xEC, 0xE1), qelxl::RGB(0x4F, 0x81, 0xBD), qelxl::RGB(0xC0, 0x50, 0x4D),
              qelxl::RGB(0x9B, 0xBB, 0x59), qelxl::RGB(0x80, 0x64, 0xA2), qelxl::RGB(0x4B, 0xAC, 0xC6),
              qelxl::RGB(0xF7, 0x96, 0x46), qelxl::RGB(0, 0, 255),      qelxl::RGB(0x80, 0, 0x80)};
}

namespace {
// Slot order shared with Theme::colors: the same index must mean the same slot in both, since
// ParseTheme, ThemeXml and SchemeColor pair them by position.
constexpr const char* kSchemeNames[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                                        "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};

} // namespace

// Starts from the default theme and overwrites only the slots that resolve, so a missing scheme or
// an unreadable entry keeps its default. Entries are resolved against a fresh Theme, not the
// half-filled t, so the result doesn't depend on their order.
Theme ParseTheme(const pugi::xml_node& root) {
    Theme t;
    // themeElements/clrScheme, found by local names.
    pugi::xml_node scheme;
    for (pugi::xml_node c : root.children())
        if (Local(c) == "themeElements")
            for (pugi::xml_node s : c.children())
                if (Local(s) == "clrScheme") scheme = s;
    if (!scheme) return t;
    for (pugi::xml_node c : scheme.children()) {
        for (size_t i = 0; i < 12; ++i)
            if (Local(c) == kSchemeNames[i])
                if (auto rgb = DrawingColor(c, Theme())) t.colors[i] = *rgb;
    }
    return t;
}

std::string ThemeXml(const Theme& theme, const std::string& font) {
    std::string colors;
    for (size_t i = 0; i < 12; ++i) {
        const std::string name = std::string("a:") + kSchemeNames[i];
        colors += "<" + name + "><a:srgbClr val=\"" + RgbText(theme.colors[i]) + "\"/></" + name + ">";
    }
    std::string face;
    // The font name comes from the caller and lands inside an attribute, so it is escaped first.
    AppendEscaped(face, font, true, false);
    const std::string fonts = "<a:latin typeface=\"" + face + "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
    // The scheme's fills, lines and effects, three of each as the format
    // asks (subtle, moderate, intense): plain ones in the colour of the
    // object using them (phClr).
    const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    std::string lines;
    for (const char* width : {"9525", "25400", "38100"})
        lines += std::string("<a:ln w=\"") + width + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" + solid +
                 "<a:prstDash val=\"solid\"/></a:ln>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
           "<a:themeElements><a:clrScheme name=\"Office\">" +
           colors + "</a:clrScheme><a:fontScheme name=\"Office\"><a:majorFont>" + fonts +
           "</a:majorFont><a:minorFont>" + fonts + "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Office\">" +
           "<a:fillStyleLst>" + solid + solid + solid + "</a:fillStyleLst><a:lnStyleLst>" + lines +
           "</a:lnStyleLst><a:effectStyleLst>" +
           "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
           "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>" +
           solid + solid + solid + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements>"
           "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
}

// The text and background names are aliases of the dark and light slots; an unknown name gives
// nullopt.
std::optional<long> SchemeColor(const Theme& theme, std::string_view name) {
    if (name == "tx1") name = "dk1";
    if (name == "bg1") name = "lt1";
    if (name == "tx2") name = "dk2";
    if (name == "bg2") name = "lt2";
    for (size_t i = 0; i < 12; ++i)
        if (name == kSchemeNames[i]) return theme.colors[i];
    return std::nullopt;
}

// Slots 0 to 7 are fixed, and palette entries 1 to 56 follow in slots 8 to 63. Entry 1 thus lands
// in slot 8.
IndexedColors::IndexedColors(const qelxl::Palette& palette) {
    static constexpr long kFixed[] = {qelxl::RGB(0, 0, 0),     qelxl::RGB(255, 255, 255), qelxl::RGB(255, 0, 0),
                                      qelxl::RGB(0, 255, 0),   qelxl::RGB(0, 0, 255),     qelxl::RGB(255, 255, 0),
                                      qelxl::RGB(255, 0, 255), qelxl::RGB(0, 255, 255)};
    for (size_t i = 0; i < 8; ++i)
        colors[i] = kFixed[i];
    for (long i = 1; i <= 56; ++i)
        colors[static_cast<size_t>(i + 7)] = palette.Colors(i);
}

IndexedColors::IndexedColors() : IndexedColors(qelxl::Palette()) {}

// A negative tint scales lightness towards black, a positive one moves it towards white: lightness
// 0.5 with tint 0.4 gives 0.5 * 0.6 + 0.4 = 0.7. Zero returns early, sparing the colour a round
// trip through Hsl.
long ApplyTint(long rgb, double tint) {
    if (tint == 0) return rgb;
    Hsl h = ToHsl(rgb);
    h.l = tint < 0 ? h.l * (1 + tint) : h.l * (1 - tint) + tint;
    return FromHsl(h);
}

// The first attribute present decides, in the order rgb, theme, indexed; if its value is bad there
// is no fallback to the others. A missing node, an automatic colour or an index out of range gives
// nullopt.
std::optional<long> SheetColor(const pugi::xml_node& n, const Theme& theme, const IndexedColors& indexed) {
    if (!n) return std::nullopt;
    if (n.attribute("auto").as_bool()) return std::nullopt;
    std::optional<long> c;
    if (auto a = n.attribute("rgb")) {
        c = ParseRgb(a.value());
    } else if (auto t = n.attribute("theme")) {
        unsigned i = t.as_uint();
        // The format counts the first two pairs the other way round.
        static constexpr unsigned kOrder[] = {1, 0, 3, 2};
        // Theme 0 therefore reads slot 1 (lt1) and theme 1 reads slot 0 (dk1); from 4 on the
        // numbers match the slots.
        if (i < 4) i = kOrder[i];
        if (i < 12) c = theme.colors[i];
    } else if (auto x = n.attribute("indexed")) {
        unsigned i = x.as_uint();
        if (i < 64) c = indexed.colors[i];
        // 64 and 65 are the system's foreground and background: automatic.
    }
    if (c)
        if (auto tint = n.attribute("tint")) c = ApplyTint(*c, tint.as_double());
    return c;
}

// Returns the first child that resolves to a colour, with its modifiers applied; children of other
// kinds are passed over. For a system colour without a readable lastClr, "window" becomes white
// and anything else black.
std::optional<long> DrawingColor(const pugi::xml_node& parent, const Theme& theme) {
    for (pugi::xml_node c : parent.children()) {
        std::string_view kind = Local(c);
        std::optional<long> rgb;
        if (kind == "srgbClr")
            rgb = ParseRgb(c.attribute("val").value());
        else if (kind == "schemeClr")
            rgb = SchemeColor(theme, c.attribute("val").value());
        else if (kind == "sysClr")
            rgb = ParseRgb(c.attribute("lastClr").value()).value_or(
                std::strcmp(c.attribute("val").value(), "window") == 0 ? qelxl::RGB(255, 255, 255) : 0);
        else if (kind == "prstClr")
            for (const PresetColor& p : kPresetColors)
                if (std::strcmp(p.name, c.attribute("val").value()) == 0) rgb = p.rgb;
        if (!rgb) continue;
        // Modifiers act in document order, each on the result of the one before, with values in
        // 100000ths. Lightness 0.5 under lumMod 75000 then lumOff 25000 goes to 0.375, then 0.625;
        // swapped, it would end at 0.5625. Unknown modifiers are ignored.
        for (pugi::xml_node m : c.children()) {
            double v = m.attribute("val").as_double() / 100000.0;
            std::string_view mod = Local(m);
            if (mod == "lumMod" || mod == "lumOff") {
                Hsl h = ToHsl(*rgb);
                h.l = mod == "lumMod" ? h.l * v : h.l + v;
                h.l = std::clamp(h.l, 0.0, 1.0);
                rgb = FromHsl(h);
            } else if (mod == "tint") {
                // The value is the share of the original colour that stays, hence 1 - v: a tint of
                // 40000 goes 0.6 of the way to white.
                rgb = Mix(*rgb, 1 - v, qelxl::RGB(255, 255, 255));
            } else if (mod == "shade") {
                rgb = Mix(*rgb, 1 - v, 0);
            }
        }
        return rgb;
    }
    return std::nullopt;
}

} // namespace qel::xlsx::detail
