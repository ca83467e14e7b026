// Notes from the comments part (texts with runs, authors) and the sheet's
// legacy drawing: the notes' boxes (place, size, visibility, fill), and the
// shapes that are no notes (form controls, the pictures of embedded objects),
// kept as the file wrote them for the next save.
#include "anchors.h"
#include "asread.h"
#include "kept.h"
#include "package.h"
#include "reader.h"
#include "refs.h"
#include "textruns.h"

#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cctype>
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
            // The desktop spreadsheet breaks the style over lines.
            std::string_view key = item.substr(0, colon);
            while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front())))
                key.remove_prefix(1);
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

// What a message calls a shape of the legacy drawing, by its object type.
std::string KindOf(std::string_view objectType) {
    static const std::map<std::string_view, const char*> kLegacyKinds = {
        {"Button", "button"},      {"Checkbox", "check box"},  {"Radio", "option button"},
        {"Drop", "drop-down box"}, {"List", "list box"},       {"Spin", "spinner"},
        {"Scroll", "scroll bar"},  {"Label", "label"},         {"GBox", "group box"},
        {"Edit", "edit box"},      {"Dialog", "dialog frame"}, {"Pict", "picture"}};
    auto it = kLegacyKinds.find(objectType);
    return it == kLegacyKinds.end() ? "object" : it->second;
}

// The number of a shape id ("_x0000_s1025": 1025); -1 when it has none.
long IdNumber(std::string_view id) {
    const size_t s = id.rfind('s');
    if (s == std::string_view::npos || s + 1 >= id.size()) return -1;
    long n = 0;
    for (char c : id.substr(s + 1)) {
        if (c < '0' || c > '9' || n > 100000000) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Whether a shape moves and sizes with the cells under it.
struct Placement {
    bool moves = true, sizes = true;
};

// The kept elements of the sheet that name shapes of its legacy drawing
// (<controls>, <oleObjects>, also inside mc:AlternateContent) go with them;
// the controls' names by their shape ids, and the placements their entries
// give (the schema's default: neither moves nor sizes).
std::map<long, std::string> NameLegacyElements(KeptSheet& kept, std::map<long, Placement>& placements) {
    std::map<long, std::string> names;
    for (size_t i = 0; i < kept.elements.size(); ++i) {
        const std::string& xml = kept.elements[i].second.xml;
        if (xml.find("shapeId") == std::string::npos) continue;
        pugi::xml_document doc;
        if (!doc.load_buffer(xml.data(), xml.size())) continue;
        std::vector<pugi::xml_node> todo{doc.document_element()};
        while (!todo.empty()) {
            pugi::xml_node n = todo.back();
            todo.pop_back();
            for (pugi::xml_node c : n.children())
                if (c.type() == pugi::node_element) todo.push_back(c);
            const std::string_view local = Local(n);
            if ((local != "control" && local != "oleObject") || !n.attribute("shapeId")) continue;
            kept.legacyElements.insert(i);
            if (local == "control" && n.attribute("name"))
                names.emplace(n.attribute("shapeId").as_int(), n.attribute("name").value());
            if (const pugi::xml_node anchor = Child(Child(n, "controlPr"), "anchor")) {
                const bool moves = anchor.attribute("moveWithCells").as_bool();
                placements[n.attribute("shapeId").as_int()] = {moves, moves && anchor.attribute("sizeWithCells").as_bool()};
            }
        }
    }
    return names;
}

// The legacy drawing as a tree. Legacy drawings often hold HTML's <br> in
// their texts: the tree is made of the text with each closed ("<br/>"),
// `mended` holding where the "/" went in. Null when it is no XML even so.
std::unique_ptr<pugi::xml_document> LegacyTree(const std::string& text, std::vector<size_t>& mended) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (doc->load_buffer(text.data(), text.size())) return doc;
    std::string closed;
    for (size_t i = 0; i < text.size(); ++i) {
        closed += text[i];
        if (text[i] == '<' && i + 3 < text.size() &&
            std::tolower(static_cast<unsigned char>(text[i + 1])) == 'b' &&
            std::tolower(static_cast<unsigned char>(text[i + 2])) == 'r' && text[i + 3] == '>') {
            closed += text.substr(i + 1, 2);
            mended.push_back(closed.size());
            closed += "/>";
            i += 3;
        }
    }
    if (!doc->load_buffer(closed.data(), closed.size())) return nullptr;
    return doc;
}

// Where each top-level element of the drawing begins in its text, and where
// the last one ends: the slices of the text as the file wrote it. Empty when
// the tree's places do not fall on the elements' starts (a text the parser
// converted from another encoding).
std::vector<size_t> ElementStarts(const pugi::xml_node& root, const std::string& text,
                                  const std::vector<size_t>& mended) {
    std::vector<size_t> starts;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const ptrdiff_t offset = c.offset_debug();
        if (offset < 0) return {};
        auto at = static_cast<size_t>(offset);
        at -= static_cast<size_t>(std::lower_bound(mended.begin(), mended.end(), at) - mended.begin());
        const size_t start = text.rfind('<', at);
        if (start == std::string::npos || text.compare(start + 1, std::strlen(c.name()), c.name()) != 0) return {};
        starts.push_back(start);
    }
    starts.push_back(text.rfind("</"));
    return starts;
}

// Whether a legacy drawing's text holds a shape that is no note.
bool HoldsOtherThanNotes(std::string_view text) {
    constexpr std::string_view kType = "ObjectType=\"";
    for (size_t at = text.find(kType); at != std::string_view::npos; at = text.find(kType, at + 1))
        if (text.substr(at + kType.size(), 5) != "Note\"") return true;
    return false;
}

// The notes' boxes of a legacy drawing by their cells; the other shapes go
// into `kept.legacy`, each told once, at its place.
std::map<std::pair<long, long>, Box> ReadLegacy(ReadContext& ctx, const std::string& part, Worksheet& ws,
                                                bool withNotes, KeptSheet& kept) {
    std::map<std::pair<long, long>, Box> boxes;
    const std::string leftOut = withNotes
                                    ? "the note boxes of the sheet \"" + ws.GetName() +
                                          "\" were left out; the notes get default boxes"
                                    : "the form controls of the sheet \"" + ws.GetName() + "\" were left out";
    if (part.empty()) return boxes;
    std::map<long, Placement> placements;
    const std::map<long, std::string> names = NameLegacyElements(kept, placements);
    if (!ctx.Present(part, leftOut)) {
        kept.legacy.lost = true;
        return boxes;
    }
    const std::string text = ctx.zip.Read(part);
    std::vector<size_t> mended;
    auto doc = LegacyTree(text, mended);
    pugi::xml_node root = doc ? doc->document_element() : pugi::xml_node();
    const std::vector<size_t> starts = root ? ElementStarts(root, text, mended) : std::vector<size_t>();
    if (starts.empty()) {
        // Legacy drawings of old programs are often not well-formed: then the
        // notes keep the default boxes.
        kept.legacy.lost = true;
        const bool controls = HoldsOtherThanNotes(text);
        if (withNotes && !controls)
            ctx.Warn("The note boxes of \"" + part + "\" cannot be read; the notes get default boxes.");
        else if (controls)
            ctx.Warn("The legacy drawing \"" + part + "\" of the sheet \"" + ws.GetName() + "\" cannot be read: " +
                     (withNotes ? "the notes get default boxes, and " : "") + "its form controls are left out.");
        return boxes;
    }
    KeptSheet::Legacy& legacy = kept.legacy;
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view name = a.name();
        if (name.substr(0, 6) == "xmlns:" && name != "xmlns:v" && name != "xmlns:o" && name != "xmlns:x")
            legacy.declarations.emplace_back(a.name(), a.value());
    }
    std::map<std::string, std::string> types; // the file's shape types by id
    std::vector<std::string> used;            // those the kept shapes use
    std::string shapes;
    bool controlsOnly = true;
    size_t k = 0;
    for (pugi::xml_node shape = root.first_child(); shape; shape = shape.next_sibling()) {
        if (shape.type() != pugi::node_element) continue;
        const std::string slice = text.substr(starts[k], starts[k + 1] - starts[k]);
        ++k;
        const std::string_view local = Local(shape);
        if (local == "shapelayout") continue; // written anew
        if (local == "shapetype") {
            types[shape.attribute("id").value()] = slice;
            continue;
        }
        pugi::xml_node data = Child(shape, "ClientData");
        const std::string_view objectType = data.attribute("ObjectType").value();
        if (local == "shape" && objectType == "Note") {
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
            continue;
        }
        const size_t start = shapes.size();
        shapes += slice;
        const std::string type = shape.attribute("type").value();
        if (!type.empty() && type[0] == '#' &&
            std::find(used.begin(), used.end(), type.substr(1)) == used.end())
            used.push_back(type.substr(1));
        // A control's id may stand in o:spid, its name in id.
        const std::string id =
            shape.attribute("o:spid") ? shape.attribute("o:spid").value() : shape.attribute("id").value();
        const long number = IdNumber(id);
        if (number >= 0) {
            legacy.ids.insert(id);
            legacy.blocks.insert(number / 1024);
        }
        const std::string kind = KindOf(objectType);
        controlsOnly = controlsOnly && kind != "object" && kind != "picture";
        // Its top left cell: the anchor's columns and rows count from 0.
        long col = 0, row = 0;
        if (pugi::xml_node anchor = Child(data, "Anchor")) {
            std::vector<long> numbers;
            for (const char* c = anchor.text().get(); *c;) {
                char* end = nullptr;
                numbers.push_back(std::strtol(c, &end, 10));
                if (end == c) break;
                c = end;
                while (*c == ',' || *c == ' ' || *c == '\r' || *c == '\n' || *c == '\t')
                    ++c;
            }
            if (numbers.size() >= 4) col = numbers[0], row = numbers[2];
            if (numbers.size() == 8 && std::all_of(numbers.begin(), numbers.end(), [](long n) { return n >= 0; }) &&
                numbers[4] < kMaxColumns && numbers[6] < kMaxRows) {
                KeptSheet::Legacy::Placed p;
                p.number = number;
                p.start = start;
                p.size = slice.size();
                std::copy(numbers.begin(), numbers.end(), p.anchor.begin());
                // The drawing names what a shape does not do (as the
                // desktop spreadsheet writes it); an entry in <controls>
                // says what it does.
                auto set = [&](const char* name) {
                    const pugi::xml_node flag = Child(data, name);
                    const std::string_view v = flag.text().get();
                    return flag && v != "False" && v != "f";
                };
                Placement placement{!set("MoveWithCells"), !set("MoveWithCells") && !set("SizeWithCells")};
                if (auto entry = placements.find(number); entry != placements.end()) placement = entry->second;
                p.moves = placement.moves;
                p.sizes = placement.sizes;
                for (const char* link : {"FmlaLink", "FmlaRange", "FmlaTxbx", "FmlaGroup", "FmlaPict"})
                    if (const std::string cells = Child(data, link).text().get(); !cells.empty())
                        p.links.emplace_back(link, cells);
                legacy.placed.push_back(std::move(p));
            }
        } else {
            Box b;
            ReadStyle(shape.attribute("style").value(), b);
            const CellAnchor at = AnchorOf(ws, std::max(0.0, b.left), std::max(0.0, b.top));
            col = at.col, row = at.row;
        }
        auto name = names.find(number);
        ctx.Warn("The " + kind + (name != names.end() ? " \"" + name->second + "\"" : std::string()) +
                 " at " + CellRef(row + 1, col + 1) + " on the sheet \"" + ws.GetName() +
                 "\" is kept as it is and written back unchanged, but cannot be shown or edited here.");
    }
    if (shapes.empty()) return boxes;
    for (const std::string& type : used)
        if (auto it = types.find(type); it != types.end()) {
            legacy.shapes += it->second;
            legacy.types.insert(type);
        }
    // The shapes' corners follow the sheet from here on.
    for (KeptSheet::Legacy::Placed& p : legacy.placed) {
        p.start += legacy.shapes.size();
        if (!p.moves && p.links.empty()) continue;
        auto corner = [&](long col, long row) {
            auto anchor = std::make_shared<AnchorArea>();
            anchor->area = Area{row + 1, col + 1, kMaxRows, kMaxColumns};
            anchor->grows = true;
            ws.Objects().Anchors.push_back(anchor);
            return anchor;
        };
        p.from = corner(p.anchor[0], p.anchor[2]);
        for (const auto& link : p.links)
            p.from->formulas.push_back("=" + link.second);
        if (p.sizes) p.to = corner(p.anchor[4], p.anchor[6]);
    }
    legacy.shapes += shapes;
    legacy.what = controlsOnly ? "form controls" : "form controls and objects";
    for (const Relationship& r : ctx.Rels(part)) {
        OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
        if (!r.external) o.part = ctx.opaque->Part(r.target);
        if (r.external || o.part) legacy.rels.push_back(std::move(o));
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

void ReadNotes(ReadContext& ctx, Worksheet& ws, const std::string& commentsPart, const std::string& vmlPart,
               KeptSheet& kept) {
    const bool withNotes =
        !commentsPart.empty() &&
        ctx.Present(commentsPart, "the notes of the sheet \"" + ws.GetName() + "\" were left out");
    auto boxes = ReadLegacy(ctx, vmlPart, ws, withNotes, kept);
    if (!withNotes) return;
    auto doc = ctx.Parse(commentsPart);
    pugi::xml_node root = doc->document_element();
    std::vector<std::string> authors;
    for (pugi::xml_node a : Children(Child(root, "authors"), "author"))
        authors.push_back(a.text().get());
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
