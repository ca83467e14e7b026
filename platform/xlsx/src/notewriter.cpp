// Notes: their texts with runs in the comments part, and the legacy drawing
// that gives each note its box (size, place, visibility, fill) and holds, as
// the file wrote them, the shapes a file brought there that are no notes.
#include "anchors.h"
#include "asread.h"
#include "colors.h"
#include "kept.h"
#include "keptwriter.h"
#include "package.h"
#include "refs.h"
#include "styles.h"
#include "textruns.h"
#include "writer.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

#include <cmath>
#include <map>
#include <set>

namespace qel::xlsx::detail {

using namespace qelxl;

std::string NoteTextXml(const TextFrame& text) {
    StringSink sink;
    XmlWriter w(sink);
    w.Start("text");
    for (const TextRun& r : RunsOf(text)) {
        w.Start("r");
        WriteFont(w, r.font, "rPr", true);
        w.TextElement("t", r.text);
        w.End();
    }
    w.End();
    w.Flush();
    return sink.text;
}

namespace {

// The first block of shape ids no legacy drawing of the save takes, now taken.
long FreeIdBlock(WriteContext& ctx) {
    long block = 1;
    while (ctx.vmlBlocks.count(block))
        ++block;
    ctx.vmlBlocks.insert(block);
    return block;
}

// The comments part: the notes' authors and texts.
void WriteComments(WriteContext& ctx, Comments& notes, const std::string& part) {
    std::vector<std::string> authors;
    std::map<std::string, long> authorIndex;
    for (long i = 1; i <= notes.Count(); ++i) {
        const std::string& a = notes.Item(i).Author();
        if (authorIndex.emplace(a, static_cast<long>(authors.size())).second) authors.push_back(a);
    }
    StringSink sink;
    XmlWriter w(sink);
    w.Declaration();
    w.Start("comments");
    w.Attr("xmlns", ns::kMain);
    w.Start("authors");
    for (const std::string& a : authors)
        w.Leaf("author", a);
    w.End();
    w.Start("commentList");
    for (long i = 1; i <= notes.Count(); ++i) {
        const Comment& note = notes.Item(i);
        auto [row, col] = notes.Cell(i);
        w.Start("comment");
        w.Attr("ref", CellRef(row, col));
        w.Attr("authorId", authorIndex[note.Author()]);
        std::string text = NoteTextXml(note.Shape().TextFrame);
        if (const auto* read = dynamic_cast<const NoteTextAsRead*>(note.Shape().FileRecord().get());
            read && read->state == text)
            text = read->xml;
        w.Raw(text);
        w.End();
    }
    w.End();
    w.End();
    w.Flush();
    ctx.Part(part, sink.text, ct::kComments);
}

// A note's box: its place, size, visibility and fill, the cell it belongs to.
void WriteNoteBox(XmlWriter& v, Worksheet& ws, const Comment& note, long row, long col, long id, long z) {
    const Shape& box = note.Shape();
    double left = box.Left, top = box.Top;
    if (left <= 0 && top <= 0) DefaultNoteBox(ws, row, col, left, top);
    std::string style = "position:absolute;margin-left:" + NumberText(left) +
                        "pt;margin-top:" + NumberText(top) + "pt;width:" + NumberText(box.Width) +
                        "pt;height:" + NumberText(box.Height) + "pt;z-index:" + std::to_string(z) +
                        (box.Visible ? "" : ";visibility:hidden");
    v.Start("v:shape");
    v.Attr("id", "_x0000_s" + std::to_string(id));
    v.Attr("type", "#_x0000_t202");
    v.Attr("style", style);
    v.Attr("fillcolor", "#" + RgbText(box.Fill.ForeColor.RGB));
    v.Attr("o:insetmode", "auto");
    v.Start("v:fill");
    v.Attr("color2", "#" + RgbText(box.Fill.ForeColor.RGB));
    v.End();
    v.Raw("<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
          "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>");
    v.Start("x:ClientData");
    v.Attr("ObjectType", "Note");
    v.Raw("<x:MoveWithCells/><x:SizeWithCells/>");
    // Columns, rows and offsets in pixels at 96 dots per inch.
    CellAnchor a = AnchorOf(ws, left, top), b = AnchorOf(ws, left + box.Width, top + box.Height);
    auto px = [](long long emu) { return std::llround(static_cast<double>(emu) / kEmuPerPoint * 4 / 3); };
    v.Leaf("x:Anchor", std::to_string(a.col) + ", " + std::to_string(px(a.colOff)) + ", " +
                           std::to_string(a.row) + ", " + std::to_string(px(a.rowOff)) + ", " +
                           std::to_string(b.col) + ", " + std::to_string(px(b.colOff)) + ", " +
                           std::to_string(b.row) + ", " + std::to_string(px(b.rowOff)));
    v.Leaf("x:AutoFill", "False");
    v.Leaf("x:Row", std::to_string(row - 1));
    v.Leaf("x:Column", std::to_string(col - 1));
    if (box.Visible) v.Start("x:Visible"), v.End();
    v.End();
    v.End();
}

} // namespace

NoteParts WriteNotes(WriteContext& ctx, Worksheet& ws, long index) {
    (void)index;
    Comments& notes = ws.Comments();
    const KeptSheet::Legacy* legacy = KeptLegacy(ctx, ws);
    if (notes.Count() == 0 && !legacy) return {};
    NoteParts parts;
    if (notes.Count() > 0) {
        parts.comments = ctx.Name("xl/comments" + std::to_string(++ctx.comments) + ".xml");
        WriteComments(ctx, notes, parts.comments);
    }
    parts.vml = ctx.Name("xl/drawings/vmlDrawing" + std::to_string(++ctx.vml) + ".vml");

    // The notes' ids in blocks of their own, 1,023 a block, after the blocks
    // the kept shapes take.
    std::set<long> blocks = legacy ? legacy->blocks : std::set<long>();
    std::vector<long> noteBlocks;
    for (long i = 0; i < notes.Count(); i += 1023)
        noteBlocks.push_back(FreeIdBlock(ctx));
    blocks.insert(noteBlocks.begin(), noteBlocks.end());
    std::string data;
    for (long b : blocks) {
        if (!data.empty()) data += ',';
        data += std::to_string(b);
    }

    // The kept shapes' parts under the ids they had, which the shapes name.
    RelsBuilder rels;
    if (legacy)
        for (const OpaqueRel& r : legacy->rels) {
            if (r.part)
                rels.AddType(r.type, RelativeTarget(parts.vml, ctx.opaque.Write(r.part)), false, r.id);
            else
                rels.AddType(r.type, r.externalTarget, true, r.id);
        }
    StringSink vsink;
    XmlWriter v(vsink);
    v.SetDrawingText(true);
    v.Start("xml");
    v.Attr("xmlns:v", "urn:schemas-microsoft-com:vml");
    v.Attr("xmlns:o", "urn:schemas-microsoft-com:office:office");
    v.Attr("xmlns:x", "urn:schemas-microsoft-com:office:excel");
    if (legacy)
        for (const auto& [name, uri] : legacy->declarations)
            v.Attr(name, uri);
    v.Raw("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + data + "\"/></o:shapelayout>");
    if (legacy) v.Raw(legacy->ShapesNow());
    if (notes.Count() > 0 && !(legacy && legacy->types.count("_x0000_t202")))
        v.Raw("<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
              "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
              "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>");
    for (long i = 1; i <= notes.Count(); ++i) {
        auto [row, col] = notes.Cell(i);
        const long id = noteBlocks[static_cast<size_t>((i - 1) / 1023)] * 1024 + (i - 1) % 1023 + 1;
        WriteNoteBox(v, ws, notes.Item(i), row, col, id, i);
    }
    v.End();
    v.Flush();
    ctx.Part(parts.vml, vsink.text, "");
    ctx.types.Default("vml", ct::kVml);
    if (!rels.Empty()) ctx.Part(RelsPartOf(parts.vml), rels.Xml(), "");
    return parts;
}

} // namespace qel::xlsx::detail
