// Notes from the comments part (texts with runs, authors) and their boxes
// from the legacy drawing (place, size, visibility, fill).
#include "anchors.h"
#include "asread.h"
#include "package.h"
#include "reader.h"
#include "refs.h"
#include "textruns.h"

#include "qel/sheet/sheetobjects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

struct Box {
    double left = -1, top = -1, width = -1, height = -1;
    bool visible = false;
    std::optional<long> fill;
};

// "position:absolute;margin-left:59.25pt;..." into its parts in points.
void ReadStyle(std::string_view style, Box& b) {
    size_t start = 0;
    while (start < style.size()) {
        size_t semi = style.find(';', start);
        std::string_view item = style.substr(start, semi == std::string_view::npos ? semi : semi - start);
        size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            std::string_view key = item.substr(0, colon);
            std::string value(item.substr(colon + 1));
            char* end = nullptr;
            double v = std::strtod(value.c_str(), &end);
            std::string_view unit = end ? std::string_view(end) : std::string_view();
            if (unit == "px") v *= 0.75;
            if (unit == "in") v *= 72;
            if (key == "margin-left") b.left = v;
            if (key == "margin-top") b.top = v;
            if (key == "width") b.width = v;
            if (key == "height") b.height = v;
            if (key == "visibility") b.visible = value != "hidden";
        }
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
}

std::map<std::pair<long, long>, Box> ReadBoxes(ReadContext& ctx, const std::string& part, const Worksheet& ws) {
    std::map<std::pair<long, long>, Box> boxes;
    if (part.empty() ||
        !ctx.Present(part, "the note boxes of the sheet \"" + ws.GetName() + "\" were left out; the notes get default boxes"))
        return boxes;
    // Legacy drawings of old programs are often not well-formed: then the
    // notes keep the default boxes.
    pugi::xml_document doc;
    std::string text = ctx.zip.Read(part);
    if (!doc.load_buffer(text.data(), text.size())) {
        ctx.Warn("The note boxes of \"" + part + "\" cannot be read; the notes get default boxes.");
        return boxes;
    }
    for (pugi::xml_node shape : doc.document_element().children()) {
        if (Local(shape) != "shape") continue;
        pugi::xml_node data = Child(shape, "ClientData");
        if (std::strcmp(data.attribute("ObjectType").value(), "Note") != 0) continue;
        Box b;
        b.visible = true;
        ReadStyle(shape.attribute("style").value(), b);
        b.visible = b.visible && static_cast<bool>(Child(data, "Visible"));
        if (auto fill = shape.attribute("fillcolor")) {
            std::string_view f = fill.value();
            if (!f.empty() && f[0] == '#') f.remove_prefix(1);
            if (auto rgb = ParseRgb(std::string(f.substr(0, 6)))) b.fill = rgb;
        }
        long row = Child(data, "Row").text().as_int(-1), col = Child(data, "Column").text().as_int(-1);
        if (row >= 0 && col >= 0) boxes[{row + 1, col + 1}] = b;
    }
    return boxes;
}

// Whether an element and all in it are named without a prefix, as the
// comments part the writer makes names them.
bool Unprefixed(const pugi::xml_node& node) {
    if (!node || std::strchr(node.name(), ':')) return false;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && !Unprefixed(c)) return false;
    return true;
}

} // namespace

void ReadNotes(ReadContext& ctx, Worksheet& ws, const std::string& commentsPart, const std::string& vmlPart) {
    if (!ctx.Present(commentsPart, "the notes of the sheet \"" + ws.GetName() + "\" were left out")) return;
    auto doc = ctx.Parse(commentsPart);
    pugi::xml_node root = doc->document_element();
    std::vector<std::string> authors;
    for (pugi::xml_node a : Children(Child(root, "authors"), "author"))
        authors.push_back(a.text().get());
    auto boxes = ReadBoxes(ctx, vmlPart, ws);
    Comments& notes = ws.Objects().Comments;
    for (pugi::xml_node c : Children(Child(root, "commentList"), "comment")) {
        long row = 0, col = 0;
        if (!ParseCellRef(c.attribute("ref").value(), row, col) || !InSheet(row, col)) continue;
        if (notes.Find(row, col)) continue;
        Comment& note = notes.Add(row, col, "");
        size_t author = c.attribute("authorId").as_uint();
        if (author < authors.size()) note.SetAuthor(authors[author]);
        Shape& box = note.Shape();
        pugi::xml_node text = Child(c, "text");
        ApplyRuns(box.TextFrame, ReadRichText(ctx, text, box.TextFrame.Font()));
        if (Unprefixed(text)) {
            auto read = std::make_shared<NoteTextAsRead>();
            read->xml = NodeXml(text);
            read->state = NoteTextXml(box.TextFrame);
            box.SetFileRecord(std::move(read));
        }
        if (auto it = boxes.find({row, col}); it != boxes.end()) {
            const Box& b = it->second;
            if (b.width >= 0) box.Width = static_cast<float>(b.width);
            if (b.height >= 0) box.Height = static_cast<float>(b.height);
            // A box where new notes go keeps no place of its own.
            double dl = 0, dt = 0;
            DefaultNoteBox(ws, row, col, dl, dt);
            bool placed = std::fabs(b.left - dl) > 0.01 || std::fabs(b.top - dt) > 0.01;
            if (placed && b.left >= 0) box.Left = static_cast<float>(b.left);
            if (placed && b.top >= 0) box.Top = static_cast<float>(b.top);
            box.Visible = b.visible;
            if (b.fill) box.Fill.ForeColor.SetRGB(*b.fill);
        }
    }
}

} // namespace qel::xlsx::detail
