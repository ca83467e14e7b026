// A sheet's drawing part: shapes, text boxes, lines, pictures and kept
// objects in z-order (first written is at the back), then the charts, each in
// a two-cell anchor computed from its position in points.
#include "anchors.h"
#include "colors.h"
#include "drawingmaps.h"
#include "kept.h"
#include "textruns.h"
#include "writer.h"

#include "qel/sheet/sheetobjects.h"

#include <cmath>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

long long Emu(double points) {
    return std::llround(points * kEmuPerPoint);
}

void Anchor(XmlWriter& w, const char* element, const CellAnchor& a) {
    w.Start(element);
    w.Leaf("xdr:col", std::to_string(a.col));
    w.Leaf("xdr:colOff", std::to_string(a.colOff));
    w.Leaf("xdr:row", std::to_string(a.row));
    w.Leaf("xdr:rowOff", std::to_string(a.rowOff));
    w.End();
}

void Xfrm(XmlWriter& w, const char* element, const Shape* s, double left, double top, double width,
          double height) {
    w.Start(element);
    if (s && s->HorizontalFlip) w.Attr("flipH", "1");
    if (s && s->VerticalFlip) w.Attr("flipV", "1");
    w.Start("a:off");
    w.Attr("x", std::to_string(Emu(left)));
    w.Attr("y", std::to_string(Emu(top)));
    w.End();
    w.Start("a:ext");
    w.Attr("cx", std::to_string(Emu(width)));
    w.Attr("cy", std::to_string(Emu(height)));
    w.End();
    w.End();
}

void Geometry(XmlWriter& w, const char* preset, const std::vector<float>& adjustments) {
    w.Start("a:prstGeom");
    w.Attr("prst", preset);
    w.Start("a:avLst");
    for (size_t i = 0; i < adjustments.size(); ++i) {
        w.Start("a:gd");
        w.Attr("name", i == 0 ? std::string("adj") : "adj" + std::to_string(i + 1));
        w.Attr("fmla", "val " + std::to_string(std::lround(adjustments[i] * 100000)));
        w.End();
    }
    w.End();
    w.End();
}

void Outline(XmlWriter& w, const LineFormat& l) {
    w.Start("a:ln");
    if (!l.Visible) {
        w.Start("a:noFill");
        w.End();
    } else {
        w.Attr("w", std::to_string(Emu(l.Weight)));
        WriteSolidFill(w, l.ForeColor.RGB);
        if (const char* d = NameOfCode(kDash, l.DashStyle)) {
            w.Start("a:prstDash");
            w.Attr("val", d);
            w.End();
        }
    }
    w.End();
}

void Shadow(XmlWriter& w, const ShadowFormat& s) {
    if (!s.Visible) return;
    w.Raw("<a:effectLst><a:outerShdw dist=\"38100\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"0\">"
          "<a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/></a:srgbClr></a:outerShdw></a:effectLst>");
}

// A kept object's anchor for the place its shape has now (rows or columns
// were inserted or deleted, or it was moved).
std::string MovedAnchor(Worksheet& ws, const std::string& xml, const Shape& s) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return xml;
    pugi::xml_node anchor = doc.document_element();
    auto setCell = [](pugi::xml_node n, const CellAnchor& a) {
        const std::pair<const char*, long long> parts[] = {
            {"col", a.col}, {"colOff", a.colOff}, {"row", a.row}, {"rowOff", a.rowOff}};
        for (auto [name, value] : parts)
            if (pugi::xml_node c = Child(n, name)) c.text().set(std::to_string(value).c_str());
    };
    if (pugi::xml_node from = Child(anchor, "from")) setCell(from, AnchorOf(ws, s.Left, s.Top));
    if (pugi::xml_node to = Child(anchor, "to"))
        setCell(to, AnchorOf(ws, s.Left + s.Width, s.Top + s.Height));
    if (pugi::xml_node pos = Child(anchor, "pos")) {
        pos.attribute("x").set_value(std::to_string(Emu(s.Left)).c_str());
        pos.attribute("y").set_value(std::to_string(Emu(s.Top)).c_str());
    }
    return NodeXml(anchor);
}

} // namespace

void WriteSolidFill(XmlWriter& w, long rgb, float transparency) {
    w.Start("a:solidFill");
    w.Start("a:srgbClr");
    w.Attr("val", RgbText(rgb));
    if (transparency > 0) {
        w.Start("a:alpha");
        w.Attr("val", static_cast<long>(std::lround((1 - transparency) * 100000)));
        w.End();
    }
    w.End();
    w.End();
}

void WriteRunProperties(XmlWriter& w, const FontFormat& f, const char* element) {
    w.Start(element);
    w.Attr("lang", "en-US");
    w.Attr("sz", static_cast<long>(std::lround(f.Size * 100)));
    w.Attr("b", f.Bold ? "1" : "0");
    w.Attr("i", f.Italic ? "1" : "0");
    if (f.Underline != xlUnderlineStyleNone)
        w.Attr("u", f.Underline == xlUnderlineStyleDouble ? "dbl" : "sng");
    if (f.Strikethrough) w.Attr("strike", "sngStrike");
    if (f.Superscript) w.Attr("baseline", "30000");
    if (f.Subscript) w.Attr("baseline", "-25000");
    if (!f.AutomaticColor) WriteSolidFill(w, f.Color);
    w.Start("a:latin");
    w.Attr("typeface", f.Name);
    w.End();
    w.Start("a:cs");
    w.Attr("typeface", f.Name);
    w.End();
    w.End();
}

// The text body of a shape: margins, anchor, one paragraph per line, runs.
void WriteTextBody(XmlWriter& w, const TextFrame& t, const char* element) {
    w.Start(element);
    w.Start("a:bodyPr");
    w.Attr("vertOverflow", "clip");
    w.Attr("wrap", "square");
    w.Attr("lIns", std::to_string(Emu(t.MarginLeft)));
    w.Attr("tIns", std::to_string(Emu(t.MarginTop)));
    w.Attr("rIns", std::to_string(Emu(t.MarginRight)));
    w.Attr("bIns", std::to_string(Emu(t.MarginBottom)));
    w.Attr("anchor",
           NameOfCode(kVAlign, t.VerticalAlignment) ? NameOfCode(kVAlign, t.VerticalAlignment) : "t");
    if (t.Orientation == xlUpward) w.Attr("vert", "vert270");
    if (t.Orientation == xlDownward) w.Attr("vert", "vert");
    if (t.Orientation == xlVertical) w.Attr("vert", "wordArtVert");
    w.End();
    w.Start("a:lstStyle");
    w.End();
    const char* align = NameOfCode(kHAlign, t.HorizontalAlignment);
    // Paragraphs at the line breaks; a run that spans one is cut there.
    std::vector<TextRun> runs = RunsOf(t);
    auto openParagraph = [&] {
        w.Start("a:p");
        w.Start("a:pPr");
        w.Attr("algn", align ? align : "l");
        w.End();
    };
    openParagraph();
    FontFormat last = t.Font();
    for (const TextRun& r : runs) {
        last = r.font;
        size_t start = 0;
        for (;;) {
            size_t nl = r.text.find('\n', start);
            std::string_view piece =
                std::string_view(r.text).substr(start, nl == std::string::npos ? nl : nl - start);
            if (!piece.empty()) {
                w.Start("a:r");
                WriteRunProperties(w, r.font, "a:rPr");
                w.TextElement("a:t", piece);
                w.End();
            }
            if (nl == std::string::npos) break;
            WriteRunProperties(w, r.font, "a:endParaRPr");
            w.End();
            openParagraph();
            start = nl + 1;
        }
    }
    WriteRunProperties(w, last, "a:endParaRPr");
    w.End();
    w.End();
}

std::string WriteDrawing(WriteContext& ctx, Worksheet& ws, long index) {
    std::vector<Shape*> shapes = ws.Shapes().InZOrder();
    ChartObjects& charts = ws.ChartObjects();
    if (shapes.empty() && charts.Count() == 0) return {};
    std::string part = ctx.Name("xl/drawings/drawing" + std::to_string(++ctx.drawings) + ".xml");
    RelsBuilder rels;
    StringSink sink;
    XmlWriter w(sink);
    w.SetDrawingText(true);
    w.Declaration();
    w.Start("xdr:wsDr");
    w.Attr("xmlns:xdr", ns::kDrawing);
    w.Attr("xmlns:a", ns::kA);
    w.Attr("xmlns:r", ns::kRel);
    w.Attr("xmlns:c", ns::kChart);
    long id = 1;
    auto place = [&](const std::string& name, double l, double t, double wd, double ht) {
        ctx.places.push_back(ExactPlace{index, name, l, t, wd, ht});
        w.Start("xdr:twoCellAnchor");
        Anchor(w, "xdr:from", AnchorOf(ws, l, t));
        Anchor(w, "xdr:to", AnchorOf(ws, l + wd, t + ht));
    };
    auto clientData = [&](bool locked) {
        w.Start("xdr:clientData");
        if (!locked) w.Attr("fLocksWithSheet", "0");
        w.End();
        w.End(); // the anchor
    };
    auto cNvPr = [&](const std::string& name, bool visible) {
        w.Start("xdr:cNvPr");
        w.Attr("id", ++id);
        w.Attr("name", name);
        if (!visible) w.Attr("hidden", "1");
        w.End();
    };
    for (Shape* s : shapes) {
        if (s->Foreign()) {
            if (auto* kept = dynamic_cast<const OpaqueDrawingObject*>(s->Foreign().get())) {
                ctx.places.push_back(ExactPlace{index, s->Name(), s->Left, s->Top, s->Width, s->Height});
                std::string xml = ctx.opaque.Place(
                    kept->anchor, part, rels,
                    {{"xdr", ns::kDrawing}, {"a", ns::kA}, {"r", ns::kRel}, {"c", ns::kChart}});
                bool moved = s->Left != kept->left || s->Top != kept->top || s->Width != kept->width ||
                             s->Height != kept->height;
                w.Raw(moved ? MovedAnchor(ws, xml, *s) : xml);
            }
            continue;
        }
        place(s->Name(), s->Left, s->Top, s->Width, s->Height);
        if (s->Type() == msoPicture) {
            std::string media = ctx.Media(s->PictureData());
            w.Start("xdr:pic");
            w.Attr("macro", s->OnAction);
            w.Start("xdr:nvPicPr");
            cNvPr(s->Name(), s->Visible);
            w.Raw("<xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr>");
            w.End();
            w.Start("xdr:blipFill");
            w.Start("a:blip");
            w.Attr("r:embed", rels.Add("image", RelativeTarget(part, media)));
            w.End();
            w.Raw("<a:stretch><a:fillRect/></a:stretch>");
            w.End();
            w.Start("xdr:spPr");
            Xfrm(w, "a:xfrm", s, s->Left, s->Top, s->Width, s->Height);
            Geometry(w, "rect", {});
            if (s->Line.Visible) Outline(w, s->Line);
            w.End();
            w.End();
            clientData(s->Locked);
            continue;
        }
        bool line = s->Type() == msoLine;
        bool textBox = s->Type() == msoTextBox;
        w.Start(line ? "xdr:cxnSp" : "xdr:sp");
        w.Attr("macro", s->OnAction);
        if (!line) {
            w.Attr("textlink", "");
            if (!s->LockText) w.Attr("fLocksText", "0");
        }
        w.Start(line ? "xdr:nvCxnSpPr" : "xdr:nvSpPr");
        cNvPr(s->Name(), s->Visible);
        w.Start(line ? "xdr:cNvCxnSpPr" : "xdr:cNvSpPr");
        if (textBox) w.Attr("txBox", "1");
        w.End();
        w.End();
        w.Start("xdr:spPr");
        Xfrm(w, "a:xfrm", s, s->Left, s->Top, s->Width, s->Height);
        const char* preset = line                                              ? "line"
                             : s->AutoShapeType() == msoShapeRoundedRectangle  ? "roundRect"
                             : s->AutoShapeType() == msoShapeIsoscelesTriangle ? "triangle"
                             : s->AutoShapeType() == msoShapeOval              ? "ellipse"
                                                                               : "rect";
        Geometry(w, preset, s->Adjustments);
        if (!line) {
            if (s->Fill.Visible)
                WriteSolidFill(w, s->Fill.ForeColor.RGB, s->Fill.Transparency);
            else
                w.Start("a:noFill"), w.End();
        }
        Outline(w, s->Line);
        Shadow(w, s->Shadow);
        w.End();
        if (!line) WriteTextBody(w, s->TextFrame, "xdr:txBody");
        w.End();
        clientData(s->Locked);
    }
    for (long i = 1; i <= charts.Count(); ++i) {
        const ChartObject& c = charts.Item(i);
        std::string chartPart = WriteChart(ctx, ws, c);
        place(c.Name, c.Left, c.Top, c.Width, c.Height);
        w.Start("xdr:graphicFrame");
        w.Attr("macro", "");
        w.Start("xdr:nvGraphicFramePr");
        cNvPr(c.Name, c.Visible);
        w.Start("xdr:cNvGraphicFramePr");
        if (c.ProtectChartObject)
            w.Raw("<a:graphicFrameLocks noGrp=\"1\" noDrilldown=\"1\" noSelect=\"1\" noMove=\"1\" "
                  "noResize=\"1\"/>");
        w.End();
        w.End();
        Xfrm(w, "xdr:xfrm", nullptr, 0, 0, 0, 0);
        w.Start("a:graphic");
        w.Start("a:graphicData");
        w.Attr("uri", ns::kChart);
        w.Start("c:chart");
        w.Attr("r:id", rels.Add("chart", RelativeTarget(part, chartPart)));
        w.End();
        w.End();
        w.End();
        w.End();
        clientData(c.Locked);
    }
    w.End();
    w.Flush();
    ctx.Part(part, sink.text, ct::kDrawing);
    if (!rels.Empty()) ctx.Part(RelsPartOf(part), rels.Xml(), "");
    return part;
}

} // namespace qel::xlsx::detail
