// A chart part: the chart types the engine models (clustered and stacked
// columns, clustered bars, lines with and without markers, scatter with and
// without lines) with their series (references from the SERIES formulas and
// the values as cached numbers), formats, axes, legend, title, the plot area
// as a manual inner layout and the chart's protection; and a chart part a
// file brought, with its references and cached values as they are now
// (asread.h).
#include "asread.h"
#include "chartmaps.h"
#include "colors.h"
#include "kept.h"
#include "package.h"
#include "writer.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheet.h"
#include "qel/variant.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel::xlsx::detail {

using namespace qelxl;

long WeightOfEmu(long long emu) {
    long best = xlThin;
    long long bestD = -1;
    for (const CodeName& w : kWeights) {
        long long d = std::llabs(std::atoll(w.name) - emu);
        if (bestD < 0 || d < bestD) best = w.code, bestD = d;
    }
    return best;
}

namespace {

void Val(XmlWriter& w, const char* element, const std::string& v) {
    w.Start(element);
    w.Attr("val", v);
    w.End();
}
void Val(XmlWriter& w, const char* element, long v) {
    Val(w, element, std::to_string(v));
}

void Line(XmlWriter& w, const BorderFormat& b) {
    w.Start("a:ln");
    if (b.LineStyle == xlLineStyleNone) {
        w.Start("a:noFill");
        w.End();
    } else {
        w.Attr("w", NameOfCode(kWeights, b.Weight) ? NameOfCode(kWeights, b.Weight) : "9525");
        if (!b.AutomaticColor) WriteSolidFill(w, b.Color);
        if (b.LineStyle == xlDash) Val(w, "a:prstDash", std::string("dash"));
        if (b.LineStyle == xlDot) Val(w, "a:prstDash", std::string("sysDot"));
    }
    w.End();
}

void Frame(XmlWriter& w, const ChartFrame& f) {
    w.Start("c:spPr");
    if (f.Interior.Pattern == xlNone)
        w.Start("a:noFill"), w.End();
    else
        WriteSolidFill(w, f.Interior.Color);
    Line(w, f.Border);
    w.End();
}

// A title of its own `text`, or with `source` one that shows that cell
// (holding `text`).
void Title(XmlWriter& w, const std::string& text, const std::string& source = {}) {
    w.Start("c:title");
    w.Start("c:tx");
    if (source.empty()) {
        w.Start("c:rich");
        w.Raw("<a:bodyPr/><a:lstStyle/>");
        w.Start("a:p");
        w.Start("a:r");
        w.TextElement("a:t", text);
        w.End();
        w.End();
        w.End();
    } else {
        w.Start("c:strRef");
        w.TextElement("c:f", source);
        w.Start("c:strCache");
        Val(w, "c:ptCount", 1L);
        w.Start("c:pt");
        w.Attr("idx", 0L);
        w.TextElement("c:v", text);
        w.End();
        w.End();
        w.End();
    }
    w.End();
    Val(w, "c:overlay", 0L);
    w.End();
}

// A chart's title: of its own text, or (but in a fingerprint) one that shows a cell.
void ChartTitle(XmlWriter& w, const Chart& c, bool fingerprint) {
    if (fingerprint || c.TitleSource.empty())
        Title(w, c.ChartTitle);
    else
        Title(w, c.TitleText(), c.TitleSource);
}

bool AllNumbers(const std::vector<std::string>& v) {
    for (const std::string& s : v) {
        char* end = nullptr;
        std::strtod(s.c_str(), &end);
        if (s.empty() || *end) return false;
    }
    return !v.empty();
}

// A cell's value as a number cache holds it: none for an empty cell, a text
// or an error (readers plot those as the chart's dispBlanksAs says).
std::optional<double> CachedNumber(const qel::Variant& v) {
    if (v.IsDouble()) return v.AsDouble();
    if (v.IsBool()) return v.AsBool() ? 1.0 : 0.0;
    return std::nullopt;
}

// The number format of the first of `cells`: a number cache's format code.
std::string FormatOf(const Range& cells) {
    return cells.Cells(1, 1).NumberFormat().value_or("General");
}

std::string CellsFormat(Workbook& book, const std::string& ref) {
    std::optional<Range> cells = SeriesRange(book, ref);
    return cells ? FormatOf(*cells) : "General";
}

// The cells a reference reads as a number cache holds them; none for a
// reference to nothing.
std::vector<std::optional<double>> CachedNumbers(Workbook& book, const std::string& ref) {
    std::vector<std::optional<double>> out;
    if (std::optional<Range> cells = SeriesRange(book, ref))
        for (const Range& c : cells->EachCell())
            out.push_back(CachedNumber(c.Value()));
    return out;
}

// An empty cell has no point: the count still covers it, and readers plot
// it as the chart's dispBlanksAs says.
void NumCache(XmlWriter& w, const std::vector<std::optional<double>>& values, const std::string& format) {
    w.Start("c:numCache");
    w.Leaf("c:formatCode", format);
    Val(w, "c:ptCount", static_cast<long>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        w.Start("c:pt");
        w.Attr("idx", i);
        w.Leaf("c:v", NumberText(*values[i]));
        w.End();
    }
    w.End();
}

void StrCache(XmlWriter& w, const std::vector<std::string>& values) {
    w.Start("c:strCache");
    Val(w, "c:ptCount", static_cast<long>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        w.Start("c:pt");
        w.Attr("idx", i);
        w.Leaf("c:v", values[i]);
        w.End();
    }
    w.End();
}

// A SERIES argument: a reference, or a literal (quoted text, {array}).
bool IsLiteral(const std::string& arg) {
    return !arg.empty() && (arg[0] == '"' || arg[0] == '{');
}

// A marker colour in force: its RGB, unless the palette entry was set apart
// from it.
long MarkerColor(const Palette& palette, long index, long rgb) {
    if (index < 1 || index > 56 || palette.Colors(index) == rgb || palette.NearestIndex(rgb) == index)
        return rgb;
    return palette.Colors(index);
}

void SeriesXml(XmlWriter& w, Workbook& book, const qelxl::Series& s, long index, bool scatter, bool line,
               const Palette& palette, bool fingerprint) {
    auto parts = SplitSeries(s.Formula());
    SeriesParts p = parts.value_or(SeriesParts{});
    w.Start("c:ser");
    Val(w, "c:idx", index);
    Val(w, "c:order", s.PlotOrder() > 0 ? s.PlotOrder() - 1 : index);
    if (!p.name.empty()) {
        w.Start("c:tx");
        if (p.name[0] == '"') {
            w.Leaf("c:v", s.Name());
        } else if (!fingerprint) {
            w.Start("c:strRef");
            w.Leaf("c:f", p.name);
            // A reference to nothing (#REF!) has no name to cache.
            StrCache(w, SeriesRange(book, p.name) ? std::vector<std::string>{s.Name()}
                                                                  : std::vector<std::string>{});
            w.End();
        }
        w.End();
    }
    w.Start("c:spPr");
    if (s.Interior.Pattern == xlNone)
        w.Start("a:noFill"), w.End();
    else if (s.Interior.Pattern != xlAutomatic)
        WriteSolidFill(w, s.Interior.Color);
    // An automatic thin line is the chart's own: written, it would read as no
    // line elsewhere.
    if (!(s.Border.LineStyle == xlContinuous && s.Border.Weight == xlThin && s.Border.AutomaticColor))
        Line(w, s.Border);
    if (s.Shadow)
        w.Raw("<a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
              "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>");
    w.End();
    if (line || scatter) {
        w.Start("c:marker");
        // A marker with neither fill nor outline shows nothing: other programs
        // draw some symbols in the line's colour regardless, so it is none.
        const bool invisible = s.MarkerBackgroundColorIndex == xlColorIndexNone &&
                               s.MarkerForegroundColorIndex == xlColorIndexNone;
        if (invisible) {
            Val(w, "c:symbol", std::string("none"));
        } else if (s.MarkerStyle != xlMarkerStyleAutomatic) {
            const char* m = NameOfCode(kMarkers, s.MarkerStyle);
            Val(w, "c:symbol", std::string(m ? m : "none"));
        }
        Val(w, "c:size", std::clamp(s.MarkerSize, 2L, 72L));
        bool fill = s.MarkerBackgroundColorIndex != xlColorIndexAutomatic;
        bool edge = s.MarkerForegroundColorIndex != xlColorIndexAutomatic;
        if (fill || edge) {
            w.Start("c:spPr");
            // The colours in force (a colour set by index is the palette's).
            if (s.MarkerBackgroundColorIndex == xlColorIndexNone)
                w.Start("a:noFill"), w.End();
            else if (fill)
                WriteSolidFill(w,
                               MarkerColor(palette, s.MarkerBackgroundColorIndex, s.MarkerBackgroundColor));
            if (edge) {
                w.Start("a:ln");
                if (s.MarkerForegroundColorIndex == xlColorIndexNone)
                    w.Start("a:noFill"), w.End();
                else
                    WriteSolidFill(
                        w, MarkerColor(palette, s.MarkerForegroundColorIndex, s.MarkerForegroundColor));
                w.End();
            }
            w.End();
        }
        w.End();
    }
    std::vector<std::string> cats = fingerprint ? std::vector<std::string>() : s.XValues();
    if (!p.categories.empty() && !IsLiteral(p.categories) && !fingerprint) {
        w.Start(scatter ? "c:xVal" : "c:cat");
        if (AllNumbers(cats)) {
            std::vector<std::optional<double>> nums;
            for (const std::string& c : cats)
                nums.push_back(std::strtod(c.c_str(), nullptr));
            w.Start("c:numRef");
            w.Leaf("c:f", p.categories);
            NumCache(w, nums, CellsFormat(book, p.categories));
        } else {
            w.Start("c:strRef");
            w.Leaf("c:f", p.categories);
            StrCache(w, cats);
        }
        w.End();
        w.End();
    }
    if (!fingerprint) {
        w.Start(scatter ? "c:yVal" : "c:val");
        w.Start("c:numRef");
        w.Leaf("c:f", p.values);
        NumCache(w, CachedNumbers(book, p.values), CellsFormat(book, p.values));
        w.End();
        w.End();
    }
    if (line || scatter) Val(w, "c:smooth", s.Smooth ? 1L : 0L);
    w.End();
}

void AxisXml(XmlWriter& w, const char* element, long id, long cross, const Axis& a, const char* pos,
             bool value) {
    w.Start(element);
    Val(w, "c:axId", id);
    w.Start("c:scaling");
    Val(w, "c:orientation", std::string(a.ReversePlotOrder ? "maxMin" : "minMax"));
    if (!a.MaximumScaleIsAuto) Val(w, "c:max", NumberText(a.MaximumScale));
    if (!a.MinimumScaleIsAuto) Val(w, "c:min", NumberText(a.MinimumScale));
    w.End();
    Val(w, "c:delete", a.Deleted ? 1L : 0L);
    Val(w, "c:axPos", std::string(pos));
    if (a.HasMajorGridlines) w.Start("c:majorGridlines"), w.End();
    if (a.HasMinorGridlines) w.Start("c:minorGridlines"), w.End();
    if (a.HasTitle) Title(w, a.AxisTitle);
    if (value) {
        w.Start("c:numFmt");
        w.Attr("formatCode", "General");
        w.Attr("sourceLinked", "1");
        w.End();
    }
    Val(w, "c:majorTickMark", std::string("out"));
    Val(w, "c:minorTickMark", std::string("none"));
    Val(w, "c:tickLblPos", std::string("nextTo"));
    Val(w, "c:crossAx", cross);
    Val(w, "c:crosses", std::string("autoZero"));
    if (value) {
        Val(w, "c:crossBetween", std::string("between"));
        if (!a.MajorUnitIsAuto) Val(w, "c:majorUnit", NumberText(a.MajorUnit));
        if (!a.MinorUnitIsAuto) Val(w, "c:minorUnit", NumberText(a.MinorUnit));
    } else {
        Val(w, "c:auto", 1L);
        Val(w, "c:lblAlgn", std::string("ctr"));
        Val(w, "c:lblOffset", 100L);
    }
    w.End();
}

// "c:" for an element named "c:numRef", "" for one without a prefix.
std::string PrefixOf(const pugi::xml_node& n) {
    std::string_view name = n.name();
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// A cached number that reads as `v` does to the 15 digits the sheet shows.
bool SameNumber(const std::string& cached, double v) {
    char* end = nullptr;
    const double d = std::strtod(cached.c_str(), &end);
    return !cached.empty() && !*end && qel::CStr(d) == qel::CStr(v);
}

// A cell as a cache holds it: in a number cache its number (none for an
// empty cell, a text or an error; TRUE as 1), in a text cache its text as
// shown.
struct Cached {
    qel::Variant value;
    std::string shown;
    std::optional<std::string> Number() const {
        if (std::optional<double> v = CachedNumber(value)) return NumberText(*v);
        return std::nullopt;
    }
    // A cache holds the cell: numbers as numbers (a cell without a number may
    // have no point, TRUE may be 1), texts as shown or as the value's own text.
    bool HeldBy(const std::optional<std::string>& point, bool numbers) const {
        if (!numbers) {
            const std::string text = point.value_or("");
            return text == shown || (!value.IsError() && text == qel::CStr(value));
        }
        if (value.IsDouble()) return point && SameNumber(*point, value.AsDouble());
        if (!point) return true;
        return !value.IsEmpty() &&
               (SameNumber(*point, 0) || (value.IsBool() && SameNumber(*point, value.AsBool() ? 1.0 : 0.0)));
    }
};

std::vector<Cached> CachedCells(const Range& cells) {
    std::vector<Cached> out;
    for (const Range& c : cells.EachCell())
        out.push_back({c.Value(), c.Text()});
    return out;
}

// Brings the cache `ref` (a numRef or strRef) holds, if any, to `cells`,
// unless it holds them already; true when it was rewritten.
bool Refresh(pugi::xml_node ref, const std::vector<Cached>& cells) {
    pugi::xml_node cache = Child(ref, "numCache");
    const bool numbers = static_cast<bool>(cache);
    if (!numbers) cache = Child(ref, "strCache");
    // A range of data labels (an extension's) caches texts as well.
    if (!cache) cache = Child(ref, "dlblRangeCache");
    if (!cache) return false;
    // Points in the chart's namespace, which an extension's cache may not share.
    const pugi::xml_node first = Child(cache, "ptCount");
    const std::string p = first ? PrefixOf(first) : PrefixOf(ref);
    std::vector<std::optional<std::string>> points(cells.size());
    bool same = Child(cache, "ptCount").attribute("val").as_llong(-1) == static_cast<long long>(cells.size());
    for (pugi::xml_node pt : Children(cache, "pt")) {
        const unsigned long long idx = pt.attribute("idx").as_ullong(cells.size());
        if (idx < cells.size() && !points[idx])
            points[idx] = Child(pt, "v").text().get();
        else
            same = false;
    }
    for (size_t i = 0; same && i < cells.size(); ++i)
        same = cells[i].HeldBy(points[i], numbers);
    if (same) return false;
    for (pugi::xml_node n = cache.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (Local(n) == "pt" || Local(n) == "ptCount") cache.remove_child(n);
        n = next;
    }
    // Points go before an extension list, the cache's last child.
    const pugi::xml_node tail = Child(cache, "extLst");
    auto add = [&](const std::string& name) {
        return tail ? cache.insert_child_before(name.c_str(), tail) : cache.append_child(name.c_str());
    };
    add(p + "ptCount").append_attribute("val") = static_cast<unsigned long long>(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::optional<std::string> v = numbers ? cells[i].Number() : cells[i].shown;
        if (!v) continue;
        pugi::xml_node pt = add(p + "pt");
        pt.append_attribute("idx") = static_cast<unsigned long long>(i);
        pt.append_child((p + "v").c_str()).text().set(v->c_str());
    }
    return true;
}

// A multi-level text cache (categories read from several columns, or rows
// where the points run across) brought to `cells`: one level per column, the
// innermost (last) first, a point for each cell showing a text; no level for
// a reference to nothing. True when it was rewritten.
bool RefreshLevels(pugi::xml_node ref, const std::optional<Range>& cells) {
    pugi::xml_node cache = Child(ref, "multiLvlStrCache");
    if (!cache) return false;
    const long long was = Child(cache, "ptCount").attribute("val").as_llong(-1);
    std::vector<std::vector<std::string>> levels;
    long count = 0;
    if (cells && cells->AreaList().size() == 1) {
        const Area a = cells->AreaList().front();
        const bool down = was == a.Rows() || (was != a.Columns() && a.Rows() >= a.Columns());
        count = down ? a.Rows() : a.Columns();
        for (long l = down ? a.Columns() : a.Rows(); l >= 1; --l) {
            std::vector<std::string>& level = levels.emplace_back();
            for (long i = 1; i <= count; ++i)
                level.push_back((down ? cells->Cells(i, l) : cells->Cells(l, i)).Text());
        }
    }
    std::vector<std::vector<std::string>> read;
    bool same = was == count;
    for (pugi::xml_node lvl : Children(cache, "lvl")) {
        std::vector<std::string>& level = read.emplace_back(static_cast<size_t>(count));
        for (pugi::xml_node pt : Children(lvl, "pt")) {
            const unsigned long long idx = pt.attribute("idx").as_ullong(level.size());
            if (idx < level.size())
                level[idx] = Child(pt, "v").text().get();
            else
                same = false;
        }
    }
    if (same && read == levels) return false;
    for (pugi::xml_node n = cache.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (Local(n) == "lvl" || Local(n) == "ptCount") cache.remove_child(n);
        n = next;
    }
    const std::string p = PrefixOf(ref);
    const pugi::xml_node tail = Child(cache, "extLst");
    auto add = [&](pugi::xml_node in, const std::string& name) {
        return in == cache && tail ? in.insert_child_before(name.c_str(), tail) : in.append_child(name.c_str());
    };
    add(cache, p + "ptCount").append_attribute("val") = static_cast<long long>(count);
    for (const std::vector<std::string>& level : levels) {
        pugi::xml_node lvl = add(cache, p + "lvl");
        for (size_t i = 0; i < level.size(); ++i) {
            if (level[i].empty()) continue;
            pugi::xml_node pt = add(lvl, p + "pt");
            pt.append_attribute("idx") = static_cast<unsigned long long>(i);
            pt.append_child((p + "v").c_str()).text().set(level[i].c_str());
        }
    }
    return true;
}

// Whatever cache `ref` (numRef, strRef, multiLvlStrRef, a range of labels)
// holds brought to `cells`, none for a reference to nothing; true when it was
// rewritten.
bool RefreshFrom(pugi::xml_node ref, const std::optional<Range>& cells) {
    if (Child(ref, "multiLvlStrCache")) return RefreshLevels(ref, cells);
    return Refresh(ref, cells ? CachedCells(*cells) : std::vector<Cached>{});
}

// A number cache's format code brought to its cells' format where that
// changed since the file was opened (`asRead`, null when not known): a file
// may write a code of its own for the cells' format, which stays while they
// keep it. True when it was rewritten.
bool Reformat(pugi::xml_node ref, const std::optional<Range>& cells, const std::string* asRead) {
    pugi::xml_node code = Child(Child(ref, "numCache"), "formatCode");
    if (!code || !cells || !asRead) return false;
    const std::string now = FormatOf(*cells);
    if (now == *asRead || now == code.text().get()) return false;
    code.text().set(now.c_str());
    return true;
}

// The formats as read of a chart part's references (ChartCellFormats), by
// their place in the part; null when not known.
const std::vector<std::string>* FormatsAsRead(Workbook& book, const OpaquePart& part) {
    const KeptWorkbook* kept = KeptWorkbook::Of(book);
    if (!kept) return nullptr;
    auto it = kept->chartFormats.find(&part);
    return it == kept->chartFormats.end() ? nullptr : &it->second;
}

// The references of a chart part's series with a cache, as the series
// gives them: its name, categories and values.
struct SeriesRefs {
    pugi::xml_node name, categories, values;
};

std::vector<SeriesRefs> RefsOf(const pugi::xml_document& doc) {
    std::vector<SeriesRefs> out;
    for (pugi::xml_node g : Child(Child(doc.document_element(), "chart"), "plotArea").children())
        for (pugi::xml_node s : Children(g, "ser")) {
            auto ref = [&](std::initializer_list<const char*> holders,
                           std::initializer_list<const char*> kinds) {
                for (const char* h : holders)
                    for (const char* k : kinds)
                        if (pugi::xml_node r = Child(Child(s, h), k); r && Child(r, "f")) return r;
                return pugi::xml_node();
            };
            out.push_back({ref({"tx"}, {"strRef"}),
                           ref({"cat", "xVal"}, {"numRef", "strRef", "multiLvlStrRef"}),
                           ref({"val", "yVal"}, {"numRef"})});
        }
    return out;
}

// Every reference of a chart part (its series', title's, labels'), in the
// part's order.
std::vector<pugi::xml_node> Formulas(const pugi::xml_document& doc) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xpath_node& f : doc.select_nodes("//*[local-name()='f']"))
        out.push_back(f.node());
    return out;
}

} // namespace

ChartOtherRefs OtherRefsOf(const pugi::xml_document& doc) {
    ChartOtherRefs out;
    out.title = Child(Child(Child(Child(Child(doc.document_element(), "chart"), "title"), "tx"), "strRef"), "f");
    const std::vector<SeriesRefs> series = RefsOf(doc);
    for (pugi::xml_node f : Formulas(doc)) {
        const pugi::xml_node holder = f.parent();
        bool ofSeries = false;
        for (const SeriesRefs& r : series)
            ofSeries = ofSeries || holder == r.name || holder == r.categories || holder == r.values;
        if (!ofSeries && f != out.title) out.others.push_back(f);
    }
    return out;
}

namespace {

std::shared_ptr<const OpaquePart> PartOf(const OpaquePart& read, const pugi::xml_document& doc) {
    auto part = std::make_shared<OpaquePart>(read);
    part->data =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + NodeXml(doc.document_element());
    return part;
}

bool Load(pugi::xml_document& doc, const OpaquePart& part) {
    return doc.load_buffer(part.data.data(), part.data.size(), pugi::parse_default | pugi::parse_ws_pcdata);
}

} // namespace

std::string AnchorState(const Shape& s) {
    std::string state = s.Locked ? "locked" : "unlocked";
    state += "|" + s.OnAction.get() + "|" + (s.Line.Visible ? "line " : "no line ") +
             NumberText(s.Line.Weight) + " " + std::to_string(s.Line.DashStyle.get()) + " " +
             std::to_string(s.Line.ForeColor.RGB.get());
    return state;
}

std::string AnchorState(const ChartObject& c) {
    return std::string(c.Locked ? "locked" : "unlocked") + (c.ProtectChartObject ? "|protected" : "");
}

std::shared_ptr<const OpaquePart> PatchedChartPart(const ChartAsRead& read, const ChartObject& object) {
    const Chart& c = object.Chart();
    std::vector<SeriesParts> now;
    for (long i = 1; i <= c.SeriesCount(); ++i)
        now.push_back(SplitSeries(c.SeriesCollection(i).Formula()).value_or(SeriesParts{}));
    if (now.size() != read.series.size()) return nullptr;
    pugi::xml_document doc;
    if (!Load(doc, *read.part)) return nullptr;
    const std::vector<SeriesRefs> refs = RefsOf(doc);
    if (refs.size() != now.size()) return nullptr;
    bool changed = false;
    const std::vector<pugi::xml_node> formulas = Formulas(doc);
    const std::vector<std::string>* formats = FormatsAsRead(c.Book(), *read.part);
    // The format as read of the cells the reference held by `holder` reads.
    auto asRead = [&](pugi::xml_node holder) -> const std::string* {
        for (size_t k = 0; formats && k < formulas.size() && k < formats->size(); ++k)
            if (formulas[k].parent() == holder) return &(*formats)[k];
        return nullptr;
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const Series& s = c.SeriesCollection(static_cast<long>(i) + 1);
        const std::pair<pugi::xml_node, std::string SeriesParts::*> parts[] = {
            {refs[i].name, &SeriesParts::name},
            {refs[i].categories, &SeriesParts::categories},
            {refs[i].values, &SeriesParts::values}};
        for (const auto& [ref, member] : parts) {
            const std::string& is = now[i].*member;
            const bool moved = read.series[i].*member != is;
            if (moved && !ref) return nullptr;
            if (!ref) continue;
            if (moved) Child(ref, "f").text().set(is.c_str());
            std::optional<Range> cells = SeriesRange(c.Book(), is);
            if (cells)
                changed |= RefreshFrom(ref, cells) | Reformat(ref, cells, asRead(ref));
            else if (moved && member == &SeriesParts::name && IsLiteral(is)) // a name given as a text
                changed |= Refresh(ref, std::vector<Cached>{{s.Name(), s.Name()}});
            else if (moved) // a reference to nothing
                changed |= RefreshFrom(ref, std::nullopt);
            changed |= moved;
        }
    }
    // The title's and the others' references as the chart has them now.
    const ChartOtherRefs others = OtherRefsOf(doc);
    if (!c.TitleSource.empty() && !others.title) return nullptr;
    if (others.title && c.TitleSource.empty()) return nullptr;
    std::vector<std::pair<pugi::xml_node, std::string>> sources;
    if (others.title) sources.emplace_back(others.title, c.TitleSource);
    if (others.others.size() == c.References.size())
        for (size_t i = 0; i < c.References.size(); ++i)
            sources.emplace_back(others.others[i], c.References[i]);
    // The title's and the others' (labels'): written as they are now, their
    // caches holding what their cells hold (nothing for no cells).
    for (const auto& [f, is] : sources) {
        const pugi::xml_node holder = f.parent();
        const bool moved = f.text().get() != is;
        if (moved) f.text().set(is.c_str());
        if (std::optional<Range> cells = SeriesRange(c.Book(), is))
            changed |= RefreshFrom(holder, cells) | Reformat(holder, cells, asRead(holder));
        else if (moved)
            changed |= RefreshFrom(holder, std::nullopt);
        changed |= moved;
    }
    return changed ? PartOf(*read.part, doc) : read.part;
}

std::vector<std::string> ChartReferences(const OpaquePart& part) {
    pugi::xml_document doc;
    std::vector<std::string> out;
    if (Load(doc, part))
        for (pugi::xml_node f : Formulas(doc))
            out.emplace_back(f.text().get());
    return out;
}

std::shared_ptr<const OpaquePart> RefreshedChartPart(const std::shared_ptr<const OpaquePart>& read,
                                                     Workbook& book,
                                                     const std::vector<std::string>& references) {
    pugi::xml_document doc;
    if (!read || !Load(doc, *read)) return read;
    bool changed = false;
    const std::vector<pugi::xml_node> formulas = Formulas(doc);
    const bool follow = formulas.size() == references.size();
    const std::vector<std::string>* formats = FormatsAsRead(book, *read);
    // Each reference's cache (a series', a title's, a label's) holds what its
    // cells hold; one whose cells went holds nothing.
    for (size_t i = 0; i < formulas.size(); ++i) {
        const bool moved = follow && references[i] != formulas[i].text().get();
        if (moved) formulas[i].text().set(references[i].c_str());
        std::optional<Range> cells = SeriesRange(book, formulas[i].text().get());
        if (cells || moved) changed |= RefreshFrom(formulas[i].parent(), cells);
        if (formats && i < formats->size())
            changed |= Reformat(formulas[i].parent(), cells, &(*formats)[i]);
        changed |= moved;
    }
    return changed ? PartOf(*read, doc) : read;
}

std::vector<std::string> ChartCellFormats(const OpaquePart& part, Workbook& book) {
    pugi::xml_document doc;
    std::vector<std::string> out;
    if (Load(doc, part))
        for (pugi::xml_node f : Formulas(doc)) {
            std::optional<Range> cells = SeriesRange(book, f.text().get());
            out.push_back(cells ? FormatOf(*cells) : std::string());
        }
    return out;
}

std::string ChartXml(const ChartObject& object, const Palette& palette, bool fingerprint) {
    const Chart& c = object.Chart();
    StringSink sink;
    XmlWriter w(sink);
    w.SetDrawingText(true);
    w.Declaration();
    w.Start("c:chartSpace");
    w.Attr("xmlns:c", ns::kChart);
    w.Attr("xmlns:a", ns::kA);
    w.Attr("xmlns:r", ns::kRel);
    Val(w, "c:roundedCorners", 0L);
    if (object.ProtectChartObject || c.ProtectData || c.ProtectFormatting || c.ProtectSelection) {
        w.Start("c:protection");
        if (object.ProtectChartObject) Val(w, "c:chartObject", 1L);
        if (c.ProtectData) Val(w, "c:data", 1L);
        if (c.ProtectFormatting) Val(w, "c:formatting", 1L);
        if (c.ProtectSelection) Val(w, "c:selection", 1L);
        w.End();
    }
    w.Start("c:chart");
    if (c.HasTitle) ChartTitle(w, c, fingerprint);
    Val(w, "c:autoTitleDeleted", c.HasTitle ? 0L : 1L);
    w.Start("c:plotArea");
    double cw = c.ChartArea.Width > 0 ? c.ChartArea.Width : 1,
           chh = c.ChartArea.Height > 0 ? c.ChartArea.Height : 1;
    if (!fingerprint) {
        w.Start("c:layout");
        w.Start("c:manualLayout");
        Val(w, "c:layoutTarget", std::string("inner"));
        Val(w, "c:xMode", std::string("edge"));
        Val(w, "c:yMode", std::string("edge"));
        Val(w, "c:x", NumberText(c.PlotArea.InsideLeft() / cw));
        Val(w, "c:y", NumberText(c.PlotArea.InsideTop() / chh));
        Val(w, "c:w", NumberText(c.PlotArea.InsideWidth() / cw));
        Val(w, "c:h", NumberText(c.PlotArea.InsideHeight() / chh));
        w.End();
        w.End();
    }
    long type = c.ChartType;
    bool scatter = type == xlXYScatterLines || type == xlXYScatter;
    bool line = type == xlLineMarkers || type == xlLine;
    bool bar = !scatter && !line;
    const char* group = scatter ? "c:scatterChart" : line ? "c:lineChart" : "c:barChart";
    w.Start(group);
    if (bar) {
        Val(w, "c:barDir", std::string(type == xlBarClustered ? "bar" : "col"));
        Val(w, "c:grouping", std::string(type == xlColumnStacked ? "stacked" : "clustered"));
    } else if (line) {
        Val(w, "c:grouping", std::string("standard"));
    } else {
        Val(w, "c:scatterStyle", std::string("lineMarker"));
    }
    Val(w, "c:varyColors", 0L);
    for (long i = 1; i <= c.SeriesCount(); ++i)
        SeriesXml(w, c.Book(), c.SeriesCollection(i), i - 1, scatter, line, palette, fingerprint);
    const ChartGroup& g = c.ChartGroups(1);
    if (bar) {
        Val(w, "c:gapWidth", g.GapWidth);
        if (g.Overlap) Val(w, "c:overlap", g.Overlap);
        if (g.HasSeriesLines) w.Start("c:serLines"), w.End();
    }
    if (line) Val(w, "c:marker", 1L);
    Val(w, "c:axId", 1001L);
    Val(w, "c:axId", 1002L);
    w.End();
    const Axis& cat = c.Axes(xlCategory);
    const Axis& val = c.Axes(xlValue);
    bool horizontal = type == xlBarClustered;
    AxisXml(w, scatter ? "c:valAx" : "c:catAx", 1001, 1002, cat, horizontal ? "l" : "b", scatter);
    AxisXml(w, "c:valAx", 1002, 1001, val, horizontal ? "b" : "l", true);
    Frame(w, c.PlotArea);
    w.End();
    if (c.HasLegend) {
        w.Start("c:legend");
        Val(w, "c:legendPos", std::string("r"));
        Val(w, "c:overlay", 0L);
        w.End();
    }
    Val(w, "c:plotVisOnly", 1L);
    const char* blanks = NameOfCode(kBlanks, c.DisplayBlanksAs);
    Val(w, "c:dispBlanksAs", std::string(blanks ? blanks : "gap"));
    w.End();
    Frame(w, c.ChartArea);
    w.End();
    w.Flush();
    return sink.text;
}

} // namespace qel::xlsx::detail
