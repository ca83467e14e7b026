#include "styles.h"

#include "codenames.h"
#include "package.h"

#include "qel/sheet/numfmt.h"

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

// Built-in number formats as a US-English installation shows them.
const std::map<long, std::string>& Builtins() {
    static const std::map<long, std::string> m = {
        {0, "General"},
        {1, "0"},
        {2, "0.00"},
        {3, "#,##0"},
        {4, "#,##0.00"},
        {5, "$#,##0_);($#,##0)"},
        {6, "$#,##0_);[Red]($#,##0)"},
        {7, "$#,##0.00_);($#,##0.00)"},
        {8, "$#,##0.00_);[Red]($#,##0.00)"},
        {9, "0%"},
        {10, "0.00%"},
        {11, "0.00E+00"},
        {12, "# ?/?"},
        {13, "# ?"
             "?/??"}, // split: "??/" would be a trigraph
        {14, "m/d/yyyy"},
        {15, "d-mmm-yy"},
        {16, "d-mmm"},
        {17, "mmm-yy"},
        {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"},
        {20, "h:mm"},
        {21, "h:mm:ss"},
        {22, "m/d/yyyy h:mm"},
        {37, "#,##0 ;(#,##0)"},
        {38, "#,##0 ;[Red](#,##0)"},
        {39, "#,##0.00;(#,##0.00)"},
        {40, "#,##0.00;[Red](#,##0.00)"},
        {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
        {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
        {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
        {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mm:ss.0"},
        {48, "##0.0E+0"},
        {49, "@"},
    };
    return m;
}

struct BorderName {
    long style, weight;
    const char* name;
};
// The file's border styles against LineStyle and Weight; the first match of a
// style and weight is the one written.
constexpr BorderName kBorders[] = {
    {xlContinuous, xlHairline, "hair"}, {xlContinuous, xlThin, "thin"}, {xlContinuous, xlMedium, "medium"},
    {xlContinuous, xlThick, "thick"},   {xlDash, xlThin, "dashed"},     {xlDash, xlMedium, "mediumDashed"},
    {xlDot, xlThin, "dotted"},          {xlDouble, xlThick, "double"},  {4, xlThin, "dashDot"},
    {4, xlMedium, "mediumDashDot"},     {5, xlThin, "dashDotDot"},      {5, xlMedium, "mediumDashDotDot"},
    {13, xlMedium, "slantDashDot"},
};

const char* BorderStyleName(const BorderFormat& b) {
    if (b.LineStyle == xlLineStyleNone) return nullptr;
    for (const BorderName& n : kBorders)
        if (n.style == b.LineStyle && n.weight == b.Weight) return n.name;
    for (const BorderName& n : kBorders) // a weight the style lacks: its nearest
        if (n.style == b.LineStyle) return n.name;
    return "thin";
}

constexpr CodeName kHorizontal[] = {{xlLeft, "left"},
                                    {xlCenter, "center"},
                                    {xlRight, "right"},
                                    {xlFill, "fill"},
                                    {xlJustify, "justify"},
                                    {xlCenterAcrossSelection, "centerContinuous"},
                                    {xlDistributed, "distributed"}};
constexpr CodeName kVertical[] = {
    {xlTop, "top"}, {xlCenter, "center"}, {xlJustify, "justify"}, {xlDistributed, "distributed"}};
constexpr CodeName kUnderline[] = {{xlUnderlineStyleSingle, "single"},
                                   {xlUnderlineStyleDouble, "double"},
                                   {4, "singleAccounting"},
                                   {5, "doubleAccounting"}};
constexpr CodeName kPatterns[] = {{xlSolid, "solid"},      {-4126, "darkGray"},      {-4125, "mediumGray"},
                                  {-4124, "lightGray"},    {17, "gray125"},          {18, "gray0625"},
                                  {-4166, "darkVertical"}, {-4128, "darkHorizontal"}};

long TextRotation(long orientation) {
    if (orientation == xlHorizontal) return 0;
    if (orientation == xlUpward) return 90;
    if (orientation == xlDownward) return 180;
    if (orientation == xlVertical) return 255;
    return orientation >= 0 ? orientation : 90 - orientation;
}

long OrientationOf(long rotation) {
    if (rotation == 0) return xlHorizontal;
    if (rotation == 255) return xlVertical;
    if (rotation == 90) return xlUpward;
    if (rotation == 180) return xlDownward;
    if (rotation > 90 && rotation <= 180) return 90 - rotation;
    return rotation;
}

// A fill's own key: its pattern and colour, or its gradient.
std::string FillKey(const InteriorFormat& in) {
    if (in.Pattern == xlNone) return "n";
    std::string k =
        NumberText(static_cast<double>(in.Pattern)) + "/" + NumberText(static_cast<double>(in.Color));
    if (const GradientFormat* g = in.Gradient.get()) {
        for (double v : {g->Degree, g->RectangleLeft, g->RectangleRight, g->RectangleTop, g->RectangleBottom})
            k += "/" + NumberText(v);
        for (const GradientFormat::Stop& s : g->ColorStops)
            k += "/" + NumberText(s.Position) + ":" + NumberText(static_cast<double>(s.Color));
    }
    return k;
}

// A key that tells records apart, for the deduplication.
std::string Key(const XfRecord& r) {
    const CellFormat& f = r.format;
    std::string k = f.NumberFormat;
    k += '\x1f';
    k += f.Font.Name;
    auto num = [&](double v) {
        k += '\x1f';
        k += NumberText(v);
    };
    num(f.Font.Size);
    num(f.Font.Bold + 2 * f.Font.Italic + 4 * f.Font.Strikethrough + 8 * f.Font.Superscript +
        16 * f.Font.Subscript + 32 * f.Font.AutomaticColor + 64 * f.WrapText + 128 * f.ShrinkToFit +
        256 * f.FormulaHidden + 512 * r.locked);
    num(static_cast<double>(f.Font.Underline));
    num(static_cast<double>(f.Font.Color));
    num(static_cast<double>(f.Interior.Color));
    num(static_cast<double>(f.Interior.Pattern));
    k += FillKey(f.Interior);
    for (const BorderFormat& b : f.Borders) {
        num(static_cast<double>(b.LineStyle));
        num(static_cast<double>(b.Weight));
        num(static_cast<double>(b.Color));
        num(b.AutomaticColor);
    }
    num(static_cast<double>(f.HorizontalAlignment));
    num(static_cast<double>(f.VerticalAlignment));
    num(static_cast<double>(f.Orientation));
    num(static_cast<double>(f.IndentLevel));
    return k;
}

// The keys of a font's and a set of borders' looks: a save writes each look
// once, as the file wrote it where the file had it.
std::string FontKey(const FontFormat& f) {
    XfRecord r;
    r.format.Font = f;
    return "font" + Key(r);
}
std::string BorderKey(const std::array<BorderFormat, 6>& b) {
    XfRecord r;
    r.format.Borders = b;
    return "border" + Key(r);
}

// An element that names its namespace by no prefix, nor do its children:
// written as it is, it means in the writer's part what it meant in the file's.
bool Unprefixed(const pugi::xml_node& n) {
    if (std::strchr(n.name(), ':')) return false;
    for (pugi::xml_attribute a : n.attributes())
        if (std::strncmp(a.name(), "xmlns", 5) == 0) return false;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && !Unprefixed(c)) return false;
    return true;
}

void WriteColorElement(XmlWriter& w, const char* name, long rgb) {
    w.Start(name);
    w.Attr("rgb", ArgbText(rgb));
    w.End();
}

} // namespace

std::string BuiltinNumberFormat(long id) {
    auto it = Builtins().find(id);
    return it == Builtins().end() ? std::string() : it->second;
}

long BuiltinNumberFormatId(const std::string& format) {
    for (const auto& [id, text] : Builtins())
        if (text == format) return id;
    if (format.empty()) return 0;
    return -1;
}

void WriteFont(XmlWriter& w, const FontFormat& f, const char* element, bool run) {
    w.Start(element);
    if (f.Bold) w.Start("b"), w.End();
    if (f.Italic) w.Start("i"), w.End();
    if (f.Strikethrough) w.Start("strike"), w.End();
    if (f.Underline != xlUnderlineStyleNone) {
        w.Start("u");
        if (const char* u = NameOfCode(kUnderline, f.Underline); u && std::strcmp(u, "single") != 0)
            w.Attr("val", u);
        w.End();
    }
    if (f.Superscript || f.Subscript) {
        w.Start("vertAlign");
        w.Attr("val", f.Superscript ? "superscript" : "subscript");
        w.End();
    }
    w.Start("sz");
    w.Attr("val", f.Size);
    w.End();
    if (!f.AutomaticColor) WriteColorElement(w, "color", f.Color);
    w.Start(run ? "rFont" : "name");
    w.Attr("val", f.Name);
    w.End();
    w.Start("family");
    w.Attr("val", 2L);
    w.End();
    w.End();
}

FontDelta ReadFontDelta(const pugi::xml_node& font, const Theme& theme, const IndexedColors& indexed) {
    FontDelta d;
    auto flag = [](const pugi::xml_node& n) { return n.attribute("val").as_bool(true); };
    if (auto n = Child(font, "b")) d.bold = flag(n);
    if (auto n = Child(font, "i")) d.italic = flag(n);
    if (auto n = Child(font, "strike")) d.strikethrough = flag(n);
    if (auto n = Child(font, "u")) {
        std::string_view v = n.attribute("val").as_string("single");
        d.underline =
            v == "none" ? xlUnderlineStyleNone : CodeOfName(kUnderline, v).value_or(xlUnderlineStyleSingle);
    }
    if (auto n = Child(font, "vertAlign")) {
        std::string_view v = n.attribute("val").value();
        d.superscript = v == "superscript";
        d.subscript = v == "subscript";
    }
    if (auto n = Child(font, "sz"); n && n.attribute("val")) d.size = n.attribute("val").as_double();
    if (auto n = Child(font, "name")) d.name = n.attribute("val").value();
    if (auto n = Child(font, "rFont")) d.name = n.attribute("val").value();
    if (auto n = Child(font, "color")) d.color = SheetColor(n, theme, indexed);
    return d;
}

FontFormat FontDelta::Over(const FontFormat& base) const {
    FontFormat f = base;
    if (bold) f.Bold = *bold;
    if (italic) f.Italic = *italic;
    if (strikethrough) f.Strikethrough = *strikethrough;
    if (underline) f.Underline = *underline;
    if (superscript) f.Superscript = *superscript;
    if (subscript) f.Subscript = *subscript;
    if (size) f.Size = *size;
    if (name) f.Name = *name;
    if (color) {
        f.AutomaticColor = !color->has_value();
        f.Color = color->value_or(0);
    }
    return f;
}

FontFormat ReadFont(const pugi::xml_node& font, const Theme& theme, const IndexedColors& indexed,
                    const FontFormat& base) {
    return ReadFontDelta(font, theme, indexed).Over(base);
}

// ---------------------------------------------------------------- writing

StyleWriter::StyleWriter(const CellFormat& standard) {
    Index(XfRecord{standard, true});
}

long StyleWriter::Index(const XfRecord& r) {
    std::string k = Key(r);
    auto [it, fresh] = index_.emplace(std::move(k), static_cast<long>(xfs_.size()));
    if (fresh) xfs_.push_back(r);
    return it->second;
}

void StyleWriter::Write(XmlWriter& w, const Palette& palette, const std::string& dxfs,
                        const KeptPieces& kept) const {
    auto asRead = [&](const std::string& key) {
        auto it = kept.find(key);
        return it == kept.end() ? nullptr : &it->second;
    };
    // Pieces, each deduplicated by its own key.
    std::vector<std::string> numFmts;     // custom formats from id 164
    std::vector<const FontFormat*> fonts; // by position
    std::map<std::string, long> fontIndex, fillIndex, borderIndex;
    std::vector<InteriorFormat> fills;
    std::vector<const std::array<BorderFormat, 6>*> borders;
    struct Xf {
        long numFmt, font, fill, border;
    };
    std::vector<Xf> xfs;
    fills.push_back(InteriorFormat{0, xlNone});
    fills.push_back(InteriorFormat{0, 17}); // the format's second fill is always gray125
    fillIndex["n"] = 0;
    for (const XfRecord& r : xfs_) {
        const CellFormat& f = r.format;
        Xf x{};
        x.numFmt = BuiltinNumberFormatId(f.NumberFormat);
        if (x.numFmt < 0) {
            auto it = std::find(numFmts.begin(), numFmts.end(), f.NumberFormat);
            x.numFmt = 164 + (it - numFmts.begin());
            if (it == numFmts.end()) numFmts.push_back(f.NumberFormat);
        }
        auto fi = fontIndex.emplace(FontKey(f.Font), static_cast<long>(fonts.size()));
        if (fi.second) fonts.push_back(&f.Font);
        x.font = fi.first->second;
        auto li = fillIndex.emplace(FillKey(f.Interior), static_cast<long>(fills.size()));
        if (li.second) fills.push_back(f.Interior);
        x.fill = li.first->second;
        auto bi = borderIndex.emplace(BorderKey(f.Borders), static_cast<long>(borders.size()));
        if (bi.second) borders.push_back(&f.Borders);
        x.border = bi.first->second;
        xfs.push_back(x);
    }

    w.Declaration();
    w.Start("styleSheet");
    w.Attr("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    if (!numFmts.empty()) {
        w.Start("numFmts");
        w.Attr("count", numFmts.size());
        for (size_t i = 0; i < numFmts.size(); ++i) {
            w.Start("numFmt");
            w.Attr("numFmtId", static_cast<long>(164 + i));
            w.Attr("formatCode", numFmts[i]);
            w.End();
        }
        w.End();
    }
    w.Start("fonts");
    w.Attr("count", fonts.size());
    for (const FontFormat* f : fonts) {
        if (const std::string* xml = asRead(FontKey(*f)))
            w.Raw(*xml);
        else
            WriteFont(w, *f, "font", false);
    }
    w.End();
    w.Start("fills");
    w.Attr("count", fills.size());
    for (const InteriorFormat& in : fills) {
        const long pattern = in.Pattern, color = in.Color;
        if (const std::string* xml = asRead("fill" + FillKey(in))) {
            w.Raw(*xml);
            continue;
        }
        w.Start("fill");
        if (const GradientFormat* g = in.Gradient.get();
            g && (pattern == xlPatternLinearGradient || pattern == xlPatternRectangularGradient)) {
            w.Start("gradientFill");
            if (pattern == xlPatternRectangularGradient) {
                w.Attr("type", "path");
                w.Attr("left", g->RectangleLeft);
                w.Attr("right", g->RectangleRight);
                w.Attr("top", g->RectangleTop);
                w.Attr("bottom", g->RectangleBottom);
            } else if (g->Degree != 0) {
                w.Attr("degree", g->Degree);
            }
            for (const GradientFormat::Stop& s : g->ColorStops) {
                w.Start("stop");
                w.Attr("position", s.Position);
                WriteColorElement(w, "color", s.Color);
                w.End();
            }
            w.End();
            w.End();
            continue;
        }
        w.Start("patternFill");
        const char* name = pattern == xlNone ? "none" : NameOfCode(kPatterns, pattern);
        w.Attr("patternType", name ? name : "solid");
        if (pattern != xlNone && pattern != 17) {
            WriteColorElement(w, "fgColor", color);
            w.Start("bgColor");
            w.Attr("indexed", 64L);
            w.End();
        }
        w.End();
        w.End();
    }
    w.End();
    w.Start("borders");
    w.Attr("count", borders.size());
    for (const auto* b : borders) {
        if (const std::string* xml = asRead(BorderKey(*b))) {
            w.Raw(*xml);
            continue;
        }
        const BorderFormat& down = (*b)[0];
        const BorderFormat& up = (*b)[1];
        w.Start("border");
        if (up.LineStyle != xlLineStyleNone) w.Attr("diagonalUp", "1");
        if (down.LineStyle != xlLineStyleNone) w.Attr("diagonalDown", "1");
        auto edge = [&](const char* name, const BorderFormat& e) {
            w.Start(name);
            if (const char* style = BorderStyleName(e)) {
                w.Attr("style", style);
                if (e.AutomaticColor) {
                    w.Start("color");
                    w.Attr("indexed", 64L);
                    w.End();
                } else {
                    WriteColorElement(w, "color", e.Color);
                }
            }
            w.End();
        };
        edge("left", (*b)[xlEdgeLeft - 5]);
        edge("right", (*b)[xlEdgeRight - 5]);
        edge("top", (*b)[xlEdgeTop - 5]);
        edge("bottom", (*b)[xlEdgeBottom - 5]);
        edge("diagonal", up.LineStyle != xlLineStyleNone ? up : down);
        w.End();
    }
    w.End();
    w.Start("cellStyleXfs");
    w.Attr("count", 1L);
    w.Start("xf");
    w.Attr("numFmtId", 0L);
    w.Attr("fontId", 0L);
    w.Attr("fillId", 0L);
    w.Attr("borderId", 0L);
    w.End();
    w.End();
    w.Start("cellXfs");
    w.Attr("count", xfs.size());
    for (size_t i = 0; i < xfs.size(); ++i) {
        const CellFormat& f = xfs_[i].format;
        const Xf& x = xfs[i];
        w.Start("xf");
        w.Attr("numFmtId", x.numFmt);
        w.Attr("fontId", x.font);
        w.Attr("fillId", x.fill);
        w.Attr("borderId", x.border);
        w.Attr("xfId", 0L);
        if (x.numFmt) w.Attr("applyNumberFormat", "1");
        if (x.font) w.Attr("applyFont", "1");
        if (x.fill) w.Attr("applyFill", "1");
        if (x.border) w.Attr("applyBorder", "1");
        const char* h = NameOfCode(kHorizontal, f.HorizontalAlignment);
        const char* v = NameOfCode(kVertical, f.VerticalAlignment);
        long rotation = TextRotation(f.Orientation);
        bool aligned = h || v || rotation || f.WrapText || f.ShrinkToFit || f.IndentLevel;
        bool protectedAsDefault = xfs_[i].locked && !f.FormulaHidden;
        if (aligned) w.Attr("applyAlignment", "1");
        if (!protectedAsDefault) w.Attr("applyProtection", "1");
        if (aligned) {
            w.Start("alignment");
            if (h) w.Attr("horizontal", h);
            if (v) w.Attr("vertical", v);
            if (rotation) w.Attr("textRotation", rotation);
            if (f.WrapText) w.Attr("wrapText", "1");
            if (f.IndentLevel) w.Attr("indent", f.IndentLevel);
            if (f.ShrinkToFit) w.Attr("shrinkToFit", "1");
            w.End();
        }
        if (!protectedAsDefault) {
            w.Start("protection");
            if (!xfs_[i].locked) w.Attr("locked", "0");
            if (f.FormulaHidden) w.Attr("hidden", "1");
            w.End();
        }
        w.End();
    }
    w.End();
    w.Start("cellStyles");
    w.Attr("count", 1L);
    w.Start("cellStyle");
    w.Attr("name", "Normal");
    w.Attr("xfId", 0L);
    w.Attr("builtinId", 0L);
    w.End();
    w.End();
    if (!dxfs.empty()) w.Raw(dxfs);
    w.Start("colors");
    w.Start("indexedColors");
    IndexedColors indexed(palette);
    for (long c : indexed.colors) {
        w.Start("rgbColor");
        w.Attr("rgb", ArgbText(c));
        w.End();
    }
    w.End();
    w.End();
    w.End();
    w.Flush();
}

// ---------------------------------------------------------------- reading

StyleReader::StyleReader() {
    xfs_.push_back(XfRecord{});
}

StyleReader::StyleReader(const pugi::xml_node& sheet, const Theme& theme) {
    if (auto ic = Child(Child(sheet, "colors"), "indexedColors")) {
        const std::vector<pugi::xml_node> list = Children(ic, "rgbColor");
        // The whole table (64) starts at index 0. A list of 56 is the
        // palette alone, whose first entry is index 8: the eight before it
        // are fixed, as the older binary format's palette of 56 begins at 8,
        // and LibreOffice writes its palette so. Another shorter list
        // changes the first colours only.
        size_t i = list.size() == 56 ? 8 : 0;
        for (pugi::xml_node c : list) {
            if (i >= indexed_.colors.size()) break;
            if (auto rgb = ParseRgb(c.attribute("rgb").value())) indexed_.colors[i] = *rgb;
            ++i;
        }
        hasPalette_ = i > 8;
    }
    std::map<long, std::string> numFmts;
    for (pugi::xml_node n : Children(Child(sheet, "numFmts"), "numFmt"))
        numFmts[n.attribute("numFmtId").as_int()] = n.attribute("formatCode").value();
    // What the file writes of an element, by the look it reads as.
    auto keep = [&](const std::string& key, const pugi::xml_node& n) {
        if (Unprefixed(n)) pieces_.emplace(key, NodeXml(n));
    };
    // A font that names no face or size has the standard font's (the first).
    std::vector<FontFormat> fonts;
    for (pugi::xml_node n : Children(Child(sheet, "fonts"), "font")) {
        FontFormat base;
        if (!fonts.empty()) base.Name = fonts.front().Name, base.Size = fonts.front().Size;
        fonts.push_back(ReadFont(n, theme, indexed_, base));
        keep(FontKey(fonts.back()), n);
    }
    std::vector<InteriorFormat> fills;
    for (pugi::xml_node n : Children(Child(sheet, "fills"), "fill")) {
        InteriorFormat in;
        if (pugi::xml_node g = Child(n, "gradientFill")) {
            auto gradient = std::make_shared<GradientFormat>();
            bool path = std::string_view(g.attribute("type").value()) == "path";
            in.Pattern = path ? xlPatternRectangularGradient : xlPatternLinearGradient;
            gradient->Degree = g.attribute("degree").as_double();
            gradient->RectangleLeft = g.attribute("left").as_double();
            gradient->RectangleRight = g.attribute("right").as_double();
            gradient->RectangleTop = g.attribute("top").as_double();
            gradient->RectangleBottom = g.attribute("bottom").as_double();
            for (pugi::xml_node stop : Children(g, "stop"))
                gradient->ColorStops.push_back(
                    {std::clamp(stop.attribute("position").as_double(), 0.0, 1.0),
                     SheetColor(Child(stop, "color"), theme, indexed_).value_or(0)});
            if (!gradient->ColorStops.empty()) in.Color = gradient->ColorStops.front().Color;
            in.Gradient = std::move(gradient);
            fills.push_back(in);
            keep("fill" + FillKey(in), n);
            continue;
        }
        pugi::xml_node p = Child(n, "patternFill");
        std::string_view type = p.attribute("patternType").as_string(Child(p, "fgColor") ? "solid" : "none");
        if (type != "none") {
            in.Pattern = CodeOfName(kPatterns, type).value_or(xlSolid);
            auto c = SheetColor(Child(p, "fgColor"), theme, indexed_);
            if (!c && in.Pattern == xlSolid) c = SheetColor(Child(p, "bgColor"), theme, indexed_);
            in.Color = c.value_or(0);
        }
        fills.push_back(in);
        keep("fill" + FillKey(in), n);
    }
    std::vector<std::array<BorderFormat, 6>> borders;
    for (pugi::xml_node n : Children(Child(sheet, "borders"), "border")) {
        std::array<BorderFormat, 6> b{};
        auto edge = [&](const pugi::xml_node& e) {
            BorderFormat f;
            if (!e) return f;
            std::string_view style = e.attribute("style").value();
            for (const BorderName& bn : kBorders)
                if (style == bn.name) f.LineStyle = bn.style, f.Weight = bn.weight;
            if (auto c = SheetColor(Child(e, "color"), theme, indexed_)) {
                f.Color = *c;
                f.AutomaticColor = false;
            }
            return f;
        };
        b[xlEdgeLeft - 5] = edge(Child(n, "left") ? Child(n, "left") : Child(n, "start"));
        b[xlEdgeRight - 5] = edge(Child(n, "right") ? Child(n, "right") : Child(n, "end"));
        b[xlEdgeTop - 5] = edge(Child(n, "top"));
        b[xlEdgeBottom - 5] = edge(Child(n, "bottom"));
        BorderFormat diag = edge(Child(n, "diagonal"));
        if (n.attribute("diagonalDown").as_bool()) b[0] = diag;
        if (n.attribute("diagonalUp").as_bool()) b[1] = diag;
        borders.push_back(b);
        keep(BorderKey(b), n);
    }
    for (pugi::xml_node x : Children(Child(sheet, "cellXfs"), "xf")) {
        XfRecord r;
        CellFormat& f = r.format;
        long id = x.attribute("numFmtId").as_int();
        auto custom = numFmts.find(id);
        std::string text = custom != numFmts.end() ? custom->second : BuiltinNumberFormat(id);
        if (text.empty()) text = "General";
        if (!IsValidNumberFormat(text)) {
            refused_.push_back(text);
            text = "General";
        }
        f.NumberFormat = text;
        size_t fi = x.attribute("fontId").as_uint();
        if (fi < fonts.size()) f.Font = fonts[fi];
        size_t li = x.attribute("fillId").as_uint();
        if (li < fills.size()) f.Interior = fills[li];
        size_t bi = x.attribute("borderId").as_uint();
        if (bi < borders.size()) f.Borders = borders[bi];
        if (auto a = Child(x, "alignment")) {
            if (auto h = CodeOfName(kHorizontal, a.attribute("horizontal").value()))
                f.HorizontalAlignment = *h;
            if (auto v = CodeOfName(kVertical, a.attribute("vertical").value())) f.VerticalAlignment = *v;
            f.Orientation = OrientationOf(a.attribute("textRotation").as_int());
            f.WrapText = a.attribute("wrapText").as_bool();
            f.ShrinkToFit = a.attribute("shrinkToFit").as_bool();
            f.IndentLevel = a.attribute("indent").as_int();
        }
        if (auto p = Child(x, "protection")) {
            r.locked = p.attribute("locked").as_bool(true);
            f.FormulaHidden = p.attribute("hidden").as_bool();
        }
        xfs_.push_back(r);
    }
    if (xfs_.empty()) xfs_.push_back(XfRecord{});
    for (pugi::xml_node dxf : Children(Child(sheet, "dxfs"), "dxf")) {
        Look look;
        look.xml = NodeXml(dxf);
        if (pugi::xml_node font = Child(dxf, "font")) {
            FontDelta delta = ReadFontDelta(font, theme, indexed_);
            look.bold = delta.bold;
            look.italic = delta.italic;
            if (delta.color && delta.color->has_value()) look.fontColor = **delta.color;
        }
        // A solid fill of a differential format names its colour as the background.
        if (pugi::xml_node p = Child(Child(dxf, "fill"), "patternFill")) {
            auto c = SheetColor(Child(p, "bgColor"), theme, indexed_);
            if (!c) c = SheetColor(Child(p, "fgColor"), theme, indexed_);
            if (c && std::string_view(p.attribute("patternType").as_string("solid")) != "none")
                look.fillColor = c;
        }
        looks_.push_back(look);
    }
    if (auto d = Child(sheet, "dxfs"); d && d.first_child()) {
        StringSink s;
        struct Writer : pugi::xml_writer {
            std::string* out;
            void write(const void* data, size_t size) override {
                out->append(static_cast<const char*>(data), size);
            }
        } writer;
        writer.out = &dxfs_;
        d.print(writer, "", pugi::format_raw);
    }
}

const XfRecord& StyleReader::Xf(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= xfs_.size()) return xfs_.front();
    return xfs_[static_cast<size_t>(index)];
}

} // namespace qel::xlsx::detail
