// A chart part into a chart object, for the kinds the engine models: one
// group of clustered or stacked columns, clustered bars, lines or scatter
// points. Anything else (another kind, two groups, a series without a
// reference) is left to the caller, which keeps the chart as it is.
#include "asread.h"
#include "chartmaps.h"
#include "reader.h"

#include "qel/error.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

// Turns a chart part's XML into a Chart on a worksheet. ReadChart tests the XML first (one group,
// two axes, a kind it knows, a value reference in each series) and adds the chart object only
// then, so a refusal up to that point leaves the sheet untouched; a qel::Error after it deletes
// the object again. Each series becomes a SERIES formula built from SeriesParts, and its formats
// are laid over it afterwards. References outside the series' own go into the chart's References
// in document order, and ReadCellLabels points into that list by index. ChartKind stands apart and
// only puts a chart's kind into words.
std::string ValOf(const pugi::xml_node& parent, std::string_view child) {
    return Child(parent, child).attribute("val").value();
}

// Whether a series' labels show the texts of its range of label cells.
bool ShowsLabelRange(const pugi::xml_node& dLbls) {
    // The first showDataLabelsRange found in any extension decides, whatever that extension's uri;
    // without a val attribute it counts as false.
    for (pugi::xml_node ext : Children(Child(dLbls, "extLst"), "ext"))
        for (pugi::xml_node n : ext.children())
            if (Local(n) == "showDataLabelsRange") return n.attribute("val").as_bool();
    return false;
}

// The labels the series' points take from cells, among the chart's other
// references: a point's label whose text is a reference (unless deleted),
// and the series' range of label cells where its labels show it.
void ReadCellLabels(Chart& c, const std::vector<pugi::xml_node>& series, const std::vector<pugi::xml_node>& others) {
    // The index i is stored in CellLabels and must match the place in Chart::References, so
    // ReadChart fills that list from the same vector in the same order.
    for (size_t i = 0; i < others.size(); ++i) {
        pugi::xml_node label, range;
        // Climbs from the reference towards the root, noting a dLbl or datalabelsRange on the way,
        // until it meets the series. A reference outside a series, such as an axis title's, runs
        // out of parents and adds nothing.
        for (pugi::xml_node n = others[i].parent(); n; n = n.parent()) {
            const std::string_view kind = Local(n);
            if (kind == "dLbl") label = n;
            if (kind == "datalabelsRange") range = n;
            if (kind != "ser") continue;
            const auto at = std::find(series.begin(), series.end(), n);
            if (at == series.end()) break;
            Series& s = c.SeriesCollection(static_cast<long>(at - series.begin()) + 1);
            // A label of its own is stored as its point's zero-based idx, the series' whole range
            // as -1. A deleted label adds no entry for its point.
            if (label && !Child(label, "delete").attribute("val").as_bool())
                s.CellLabels.push_back({Child(label, "idx").attribute("val").as_int(), i});
            else if (range && ShowsLabelRange(Child(n, "dLbls")))
                s.CellLabels.push_back({-1, i});
            break;
        }
    }
}

// Joins the text runs of each paragraph and puts a line break between paragraphs; run formatting
// is dropped, and children other than runs are skipped. A title without rich text gives an empty
// string.
std::string RichText(const pugi::xml_node& title) {
    std::string out;
    // A flag rather than a test for empty output, so that an empty first paragraph still yields
    // its line break.
    bool first = true;
    for (pugi::xml_node p : Child(Child(title, "tx"), "rich").children()) {
        if (Local(p) != "p") continue;
        if (!first) out += "\n";
        first = false;
        for (pugi::xml_node r : p.children())
            if (Local(r) == "r") out += Child(r, "t").text().get();
    }
    return out;
}

// An empty member means the file says nothing and the target keeps what it has. That differs from
// an interior of xlNone or a border of xlLineStyleNone, which switch the fill or line off.
struct Fill {
    std::optional<InteriorFormat> interior;
    std::optional<BorderFormat> border;
};

Fill ReadSpPr(const pugi::xml_node& spPr, const Theme& theme) {
    Fill f;
    if (!spPr) return f;
    if (Child(spPr, "noFill")) f.interior = InteriorFormat{0, xlNone};
    // A colour that DrawingColor cannot resolve leaves the interior unset, as does a fill of
    // another sort, such as a gradient.
    if (pugi::xml_node s = Child(spPr, "solidFill"))
        if (auto c = DrawingColor(s, theme)) f.interior = InteriorFormat{*c, xlSolid};
    if (pugi::xml_node ln = Child(spPr, "ln")) {
        // A bare line element means a thin continuous line in the automatic colour; what follows
        // replaces only what the file states.
        BorderFormat b{xlContinuous, xlThin, 0, true};
        if (Child(ln, "noFill")) {
            b.LineStyle = xlLineStyleNone;
        } else {
            // Widths snap to the nearest of the four weights: 12700 lies 3175 from 9525 and 6350
            // from 19050, so it becomes the thin code 2.
            if (auto w = ln.attribute("w")) b.Weight = WeightOfEmu(w.as_llong());
            if (pugi::xml_node s = Child(ln, "solidFill"))
                if (auto c = DrawingColor(s, theme)) {
                    b.Color = *c;
                    b.AutomaticColor = false;
                }
            std::string dash = ValOf(ln, "prstDash");
            // The engine's two broken styles take in several of the file's; other patterns, such
            // as dashDot, stay continuous.
            if (dash == "dash" || dash == "sysDash" || dash == "lgDash") b.LineStyle = xlDash;
            if (dash == "sysDot" || dash == "dot") b.LineStyle = xlDot;
        }
        f.border = b;
    }
    return f;
}

// Lays only what the file states over the frame, so a missing fill or line keeps the frame's
// default.
void ApplyFrame(ChartFrame& frame, const Fill& f) {
    // No fill keeps the colour the frame would take when filled.
    if (f.interior)
        frame.Interior =
            f.interior->Pattern == xlNone ? InteriorFormat{frame.Interior.Color, xlNone} : *f.interior;
    if (f.border) frame.Border = *f.border;
}

// A SERIES argument from a text, as a quoted literal.
std::string Quoted(const std::string& text) {
    // Quotes inside the text are doubled, as formulas need: 5" pipe becomes "5"" pipe".
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// The chart groups' elements, less "Chart".
constexpr std::string_view kKinds[] = {"area",    "area3D",  "line",      "line3D",   "stock", "radar",
                                       "scatter", "pie",     "pie3D",     "doughnut", "bar",   "bar3D",
                                       "ofPie",   "surface", "surface3D", "bubble"};

} // namespace

// Names the chart in words without building anything. A missing part, no chart group or a kind
// outside kKinds gives plain "chart", so an unknown element name never reaches the result.
std::string ChartKind(ReadContext& ctx, const std::string& part) {
    if (!ctx.zip.Has(part)) return "chart";
    auto doc = ctx.Parse(part);
    std::vector<pugi::xml_node> groups;
    for (pugi::xml_node n : Child(Child(doc->document_element(), "chart"), "plotArea").children()) {
        std::string_view l = Local(n);
        // The length test keeps the subtraction from wrapping on short names and leaves out an
        // element called just "Chart".
        if (l.size() > 5 && l.substr(l.size() - 5) == "Chart") groups.push_back(n);
    }
    if (groups.size() > 1) return "combination chart";
    if (groups.empty()) return "chart";
    std::string_view l = Local(groups.front());
    l.remove_suffix(5);
    if (std::find(std::begin(kKinds), std::end(kKinds), l) == std::end(kKinds)) return "chart";
    std::string kind(l);
    if (kind == "scatter") return "XY chart";
    if (kind == "ofPie") return "pie-of-pie chart";
    // The direction is settled while "bar" still leads the name, before the 3D suffix moves to the
    // front: bar3D with barDir "col" becomes "column3D", then "3-D column chart". A missing barDir
    // reads as columns.
    if ((kind == "bar" || kind == "bar3D") && ValOf(groups.front(), "barDir") != "bar")
        kind.replace(0, 3, "column");
    if (kind.size() > 2 && kind.substr(kind.size() - 2) == "3D")
        kind = "3-D " + kind.substr(0, kind.size() - 2);
    return kind + " chart";
}

// The index and name together are the key into ctx.places for details kept beside the chart part;
// without an entry that step is skipped. Parsing happens before the try block, so an error from it
// goes to the caller rather than coming back as false.
bool ReadChart(ReadContext& ctx, Worksheet& ws, long index, const std::string& part, const std::string& name,
               double left, double top, double width, double height, bool visible, bool locked) {
    auto doc = ctx.Parse(part);
    pugi::xml_node space = doc->document_element();
    pugi::xml_node chart = Child(space, "chart");
    pugi::xml_node plot = Child(chart, "plotArea");
    std::vector<pugi::xml_node> groups, axes;
    for (pugi::xml_node n : plot.children()) {
        std::string_view l = Local(n);
        if (l.size() > 5 && l.substr(l.size() - 5) == "Chart") groups.push_back(n);
        if (l == "catAx" || l == "valAx" || l == "dateAx" || l == "serAx") axes.push_back(n);
    }
    // Two axes exactly: a pie has none, and a chart with secondary axes has more.
    if (groups.size() != 1 || axes.size() != 2) return false;
    pugi::xml_node g = groups.front();
    std::string_view kind = Local(g);
    // Stays 0 for combinations without a counterpart, such as stacked horizontal bars or
    // percentStacked columns, and 0 is refused below.
    long type = 0;
    if (kind == "barChart") {
        std::string dir = ValOf(g, "barDir"), grouping = ValOf(g, "grouping");
        // A missing grouping reads as an empty string and means clustered. A missing barDir has no
        // such default and leaves the type at 0.
        if (grouping.empty()) grouping = "clustered";
        if (dir == "col" && grouping == "clustered") type = xlColumnClustered;
        if (dir == "col" && grouping == "stacked") type = xlColumnStacked;
        if (dir == "bar" && grouping == "clustered") type = xlBarClustered;
    } else if (kind == "lineChart") {
        std::string grouping = ValOf(g, "grouping");
        // Provisional, as is the scatter type below: whether markers or lines show is known only
        // once all the series are read.
        if (grouping.empty() || grouping == "standard") type = xlLineMarkers;
    } else if (kind == "scatterChart") {
        type = xlXYScatterLines;
    }
    if (!type) return false;
    std::vector<pugi::xml_node> series;
    for (pugi::xml_node s : g.children())
        if (Local(s) == "ser") series.push_back(s);
    // Every series must read from cells.
    for (pugi::xml_node s : series) {
        // Values written into the chart as literals have no numRef and are refused. The loop that
        // builds the series relies on this and takes the formula without testing it again.
        pugi::xml_node values = Child(s, kind == "scatterChart" ? "yVal" : "val");
        if (!Child(Child(values, "numRef"), "f")) return false;
    }

    // From here on the sheet is changed, so a refusal must go through the catch block, which
    // removes the object; a plain return of false would leave a half-built chart behind.
    ChartObject& object = ws.ChartObjects().Add(left, top, width, height);
    try {
        Chart& c = object.Chart();
        c.ChartType = type;
        bool anyMarker = false, anyLine = false;
        for (pugi::xml_node s : series) {
            SeriesParts p;
            pugi::xml_node tx = Child(s, "tx");
            // A cell reference goes into the formula as it stands, a literal name as quoted text;
            // with neither, the name argument stays empty.
            if (pugi::xml_node f = Child(Child(tx, "strRef"), "f"))
                p.name = f.text().get();
            else if (pugi::xml_node v = Child(tx, "v"))
                p.name = Quoted(v.text().get());
            pugi::xml_node cat = Child(s, kind == "scatterChart" ? "xVal" : "cat");
            // Literal categories match none of these holders and leave the argument empty.
            for (const char* ref : {"numRef", "strRef", "multiLvlStrRef"})
                if (pugi::xml_node f = Child(Child(cat, ref), "f")) p.categories = f.text().get();
            p.values =
                Child(Child(Child(s, kind == "scatterChart" ? "yVal" : "val"), "numRef"), "f").text().get();
            // The file counts plot order from 0, the SERIES formula from 1: order 2 becomes "3",
            // and a missing order becomes "1".
            p.order = std::to_string(Child(s, "order").attribute("val").as_int() + 1);
            Series& out = c.NewSeries();
            out.SetFormula(ctx.Here(JoinSeries(p)));
            Fill f = ReadSpPr(Child(s, "spPr"), ctx.theme);
            if (f.interior) out.Interior = *f.interior;
            if (f.border) out.Border = *f.border;
            // A series that says nothing about its line has the automatic one, so it counts as
            // having a line.
            anyLine = anyLine || !f.border || f.border->LineStyle != xlLineStyleNone;
            // Without a marker element the new series keeps its default style. A missing or
            // unknown symbol means automatic, not none.
            if (pugi::xml_node m = Child(s, "marker")) {
                std::string symbol = ValOf(m, "symbol");
                out.MarkerStyle = symbol.empty()
                                      ? xlMarkerStyleAutomatic
                                      : CodeOfName(kMarkers, symbol).value_or(xlMarkerStyleAutomatic);
                out.MarkerSize = Child(m, "size").attribute("val").as_int(5);
                Fill mf = ReadSpPr(Child(m, "spPr"), ctx.theme);
                if (mf.interior) {
                    if (mf.interior->Pattern == xlNone)
                        out.MarkerBackgroundColorIndex = xlColorIndexNone;
                    else
                        out.SetMarkerBackgroundColor(mf.interior->Color);
                }
                // Three outcomes: no outline, an outline without a readable colour (automatic), or
                // an explicit colour.
                if (mf.border) {
                    if (mf.border->LineStyle == xlLineStyleNone)
                        out.MarkerForegroundColorIndex = xlColorIndexNone;
                    else if (mf.border->AutomaticColor)
                        out.MarkerForegroundColorIndex = xlColorIndexAutomatic;
                    else
                        out.SetMarkerForegroundColor(mf.border->Color);
                }
            }
            // Tested outside the marker block so that a series without the element counts by its
            // default style; an automatic marker counts as shown.
            anyMarker = anyMarker || out.MarkerStyle != xlMarkerStyleNone;
            out.Smooth = Child(s, "smooth").attribute("val").as_bool();
            out.Shadow = static_cast<bool>(Child(Child(Child(s, "spPr"), "effectLst"), "outerShdw"));
        }
        // Only when every series has its markers off does the type become plain lines; one
        // automatic marker among three series keeps xlLineMarkers. A chart without series keeps
        // the type chosen first.
        if (kind == "lineChart" && !anyMarker && !series.empty()) c.ChartType = xlLine;
        if (kind == "scatterChart" && !anyLine && !series.empty()) c.ChartType = xlXYScatter;
        ChartGroup& group = c.ChartGroups(1);
        // A missing element leaves the group's own default; an element without a value takes the
        // fallback given here.
        if (auto gw = Child(g, "gapWidth")) group.GapWidth = gw.attribute("val").as_int(150);
        if (auto ov = Child(g, "overlap")) group.Overlap = ov.attribute("val").as_int(0);
        group.HasSeriesLines = static_cast<bool>(Child(g, "serLines"));
        // The first axis of the group is the category (or x) axis.
        for (size_t i = 0; i < axes.size(); ++i) {
            pugi::xml_node a = axes[i];
            // Position decides, not the element's name, since both axes of a scatter chart are
            // valAx.
            Axis& axis = c.Axes(i == 0 ? xlCategory : xlValue);
            axis.Deleted = Child(a, "delete").attribute("val").as_bool();
            axis.HasMajorGridlines = static_cast<bool>(Child(a, "majorGridlines"));
            axis.HasMinorGridlines = static_cast<bool>(Child(a, "minorGridlines"));
            pugi::xml_node scaling = Child(a, "scaling");
            axis.ReversePlotOrder = ValOf(scaling, "orientation") == "maxMin";
            if (auto mx = Child(scaling, "max")) axis.SetMaximumScale(mx.attribute("val").as_double());
            if (auto mn = Child(scaling, "min")) axis.SetMinimumScale(mn.attribute("val").as_double());
            // A unit of zero or less is ignored and stays automatic. The flag is cleared by hand
            // because the writer puts out a unit only when it is not automatic.
            if (auto mu = Child(a, "majorUnit"); mu && mu.attribute("val").as_double() > 0) {
                axis.MajorUnit = mu.attribute("val").as_double();
                axis.MajorUnitIsAuto = false;
            }
            if (auto mu = Child(a, "minorUnit"); mu && mu.attribute("val").as_double() > 0) {
                axis.MinorUnit = mu.attribute("val").as_double();
                axis.MinorUnitIsAuto = false;
            }
            if (pugi::xml_node t = Child(a, "title")) {
                axis.HasTitle = true;
                axis.AxisTitle = RichText(t);
            }
        }
        c.HasLegend = static_cast<bool>(Child(chart, "legend"));
        // Without the element the chart keeps its default (gaps); the element
        // without a value means zero.
        if (pugi::xml_node blanks = Child(chart, "dispBlanksAs"))
            c.DisplayBlanksAs =
                CodeOfName(kBlanks, blanks.attribute("val").as_string("zero")).value_or(xlNotPlotted);
        // A title that shows a cell has no rich text, so its ChartTitle is empty here and the
        // reference is taken from OtherRefsOf below.
        if (pugi::xml_node t = Child(chart, "title")) {
            c.HasTitle = true;
            c.ChartTitle = RichText(t);
        }
        // The title and the others that read cells follow them from here on.
        const ChartOtherRefs others = OtherRefsOf(*doc);
        if (others.title) c.TitleSource = ctx.Here(others.title.text().get());
        // The order must stay the document's: PatchedChartPart later pairs these entries with the
        // part's references by index.
        for (pugi::xml_node f : others.others)
            c.References.push_back(ctx.Here(f.text().get()));
        ReadCellLabels(c, series, others.others);
        ApplyFrame(c.ChartArea, ReadSpPr(Child(space, "spPr"), ctx.theme));
        ApplyFrame(c.PlotArea, ReadSpPr(Child(plot, "spPr"), ctx.theme));
        if (pugi::xml_node m = Child(Child(plot, "layout"), "manualLayout")) {
            // The layout gives fractions of the chart area, and a missing value counts as 0.
            double x = Child(m, "x").attribute("val").as_double(),
                   y = Child(m, "y").attribute("val").as_double();
            double w = Child(m, "w").attribute("val").as_double(),
                   h = Child(m, "h").attribute("val").as_double();
            double cw = c.ChartArea.Width, chh = c.ChartArea.Height;
            // The padding depends on the axes' Deleted flags, so the axes must be read before
            // this. In a chart 400 wide with the value axis shown, x 0.1 and w 0.8 give a left of
            // 40 - 34 = 6 and a width of 320 + 34 + 3 = 357, which leaves the inner area from 40
            // to 360.
            if (ValOf(m, "layoutTarget") == "inner") {
                // The plot area around the inner one, so that InsideLeft and
                // InsideTop come back where the file puts them.
                double padLeft = c.Axes(xlValue).Deleted ? 3 : 34,
                       padBottom = c.Axes(xlCategory).Deleted ? 3 : 16;
                c.PlotArea.Width = 0;
                c.PlotArea.Height = 0;
                c.PlotArea.SetLeft(x * cw - padLeft);
                c.PlotArea.SetTop(y * chh - 3);
                c.PlotArea.SetWidth(w * cw + padLeft + 3);
                c.PlotArea.SetHeight(h * chh + 3 + padBottom);
            } else {
                // An outer or unstated target already describes the whole plot area, so nothing is
                // added around it.
                c.PlotArea.Width = 0;
                c.PlotArea.Height = 0;
                c.PlotArea.SetLeft(x * cw);
                c.PlotArea.SetTop(y * chh);
                c.PlotArea.SetWidth(w * cw);
                c.PlotArea.SetHeight(h * chh);
            }
        }
        if (pugi::xml_node pr = Child(space, "protection")) {
            // An element without a val attribute counts as on and a missing element as off, which
            // is why the fallback is the element's own presence; the three flags below work the
            // same way.
            object.ProtectChartObject = Child(pr, "chartObject")
                                            .attribute("val")
                                            .as_bool(static_cast<bool>(Child(pr, "chartObject")));
            c.ProtectData = Child(pr, "data").attribute("val").as_bool(static_cast<bool>(Child(pr, "data")));
            c.ProtectFormatting =
                Child(pr, "formatting").attribute("val").as_bool(static_cast<bool>(Child(pr, "formatting")));
            c.ProtectSelection =
                Child(pr, "selection").attribute("val").as_bool(static_cast<bool>(Child(pr, "selection")));
        }
        if (auto exact = ctx.places.find({index, name}); exact != ctx.places.end()) {
            c.ChartArea.AutoScaleFont = exact->second.autoScaleFont;
            // Marker colours of the file set by palette entry: the entry, its
            // colour as read.
            std::string_view list = exact->second.markerColorIndexes;
            // The list holds one "back:fore" or "back:fore:style" item per series, separated by
            // semicolons: "3:5;7:7" gives the first series entries 3 and 5, the second 7 and 7. An
            // item with fewer than two numbers ends the reading, and series past the list's end
            // keep what they have.
            for (long i = 1; i <= c.SeriesCount() && !list.empty(); ++i) {
                size_t semi = list.find(';');
                std::string item(list.substr(0, semi));
                list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
                long back = 0, fore = 0, style = 0;
                int got = std::sscanf(item.c_str(), "%ld:%ld:%ld", &back, &fore, &style);
                if (got < 2) break;
                Series& s = c.SeriesCollection(i);
                // The writer puts out a marker with neither fill nor outline as "none", which
                // loses its style; the third number brings it back. The chart type chosen above is
                // not revisited.
                if (got == 3 && s.MarkerStyle == xlMarkerStyleNone && back == xlColorIndexNone &&
                    fore == xlColorIndexNone) {
                    s.MarkerStyle = style;
                    s.MarkerBackgroundColorIndex = s.MarkerForegroundColorIndex = xlColorIndexNone;
                }
                const Palette& pal = ctx.book.Palette();
                // An entry is restored only while the palette still gives the colour read from the
                // chart; otherwise the plain RGB stays. The range test comes first and keeps codes
                // such as xlColorIndexNone from being looked up.
                auto same = [&](long entry, long rgb) {
                    return entry >= 1 && entry <= 56 && pal.Colors(entry) == rgb;
                };
                if (same(back, s.MarkerBackgroundColor)) s.MarkerBackgroundColorIndex = back;
                if (same(fore, s.MarkerForegroundColor)) s.MarkerForegroundColorIndex = fore;
            }
        }
        // An empty name keeps the one the object got when it was added.
        object.Name = name.empty() ? object.Name : name;
        object.Visible = visible;
        object.Locked = locked;
    } catch (const qel::Error&) {
        // A series the engine cannot hold: the chart is kept as it is instead.
        ws.ChartObjects().Delete(object);
        return false;
    }
    return true;
}

} // namespace qel::xlsx::detail
