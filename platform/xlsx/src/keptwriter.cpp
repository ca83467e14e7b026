// What a file brought for a sheet that the engine does not model, written
// for where the cells it stands on are now: kept elements (a filter, sorts,
// protected areas), tables, conditional formats, the parts a sheet points to
// (pivot tables, threaded comments) and the pivot caches made from its cells.
#include "following.h"
#include "kept.h"
#include "keptwriter.h"
#include "package.h"
#include "refs.h"
#include "writer.h"
#include "xmlwriter.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

// A table's part for where its cells stand: its area, filter and sorts, and
// its columns, those inserted since named by their header cells (or, with no
// header row, as a header would be named: "Column" and its place in the table,
// or the next free number); nullopt once all its cells went.
std::optional<std::shared_ptr<const OpaquePart>> KeptTable(Worksheet& ws, const KeptSheet::Table& t) {
    if (!t.areas.Moved() && t.area->calculated == t.calculated) return t.part;
    if (t.area->cut) return std::nullopt;
    std::optional<std::string> data = Rewritten(t.part->data, [&](pugi::xml_node root) {
        if (!WriteFollowed(root, t.areas)) return false;
        pugi::xml_node list = Child(root, "tableColumns");
        std::vector<pugi::xml_node> read = Children(list, "tableColumn");
        long id = 0;
        std::set<std::string> names; // of the columns that stay
        for (pugi::xml_node c : read)
            id = std::max<long>(id, c.attribute("id").as_int());
        for (long was : t.area->columns)
            if (was >= 0 && static_cast<size_t>(was) < read.size())
                names.insert(read[static_cast<size_t>(was)].attribute("name").value());
        pugi::xml_document held; // the columns read, while the list is made again
        for (pugi::xml_node c : read)
            held.append_copy(c);
        std::vector<pugi::xml_node> old = Children(held, "tableColumn");
        for (pugi::xml_node c : read)
            list.remove_child(c);
        const Area& a = t.area->area;
        for (size_t i = 0; i < t.area->columns.size(); ++i) {
            const long was = t.area->columns[i];
            if (was >= 0 && static_cast<size_t>(was) < old.size()) {
                pugi::xml_node c = list.append_copy(old[static_cast<size_t>(was)]);
                // Its formula says what its cells say.
                if (pugi::xml_node f = Child(c, "calculatedColumnFormula");
                    f && static_cast<size_t>(was) < t.area->calculated.size())
                    f.text().set(t.area->calculated[static_cast<size_t>(was)].c_str());
                continue;
            }
            std::string name;
            if (t.area->headerRows > 0) {
                Variant v = ws.Cells(a.row1, a.col1 + static_cast<long>(i)).Value();
                if (v.IsString()) name = v.AsString();
            }
            for (long n = static_cast<long>(i) + 1; name.empty() || names.count(name); ++n)
                name = "Column" + std::to_string(n);
            names.insert(name);
            pugi::xml_node c = list.append_child(read.empty() ? "tableColumn" : read.front().name());
            c.append_attribute("id") = static_cast<long long>(++id);
            c.append_attribute("name") = name.c_str();
        }
        AttrLocal(list, "count").set_value(static_cast<unsigned long long>(t.area->columns.size()));
        return true;
    });
    if (!data) return std::nullopt;
    auto part = std::make_shared<OpaquePart>(*t.part);
    part->data = std::move(*data);
    return part;
}

} // namespace

// A kept part that stands on cells goes back for where they stand now, on
// the sheet it was read for, and goes with them when all of them went; else
// (the notes of threaded comments changed) the save says it left it out.
std::optional<OpaqueRel> KeptPart(WriteContext& ctx, Worksheet& ws, const KeptSheet& kept, const KeptSheet::Part& p) {
    std::string why;
    if (&ws != kept.sheet) why = "it stays with the sheet it was read for, not with this copy";
    for (const auto& [anchor, text] : p.notes) {
        if (anchor->cut) continue; // the cell went, and its note with it
        const Comment* note = ws.Objects().Comments.Find(anchor->area.row1, anchor->area.col1);
        if (why.empty() && (!note || note->Text() != text)) why = "the notes they belong to were changed";
    }
    if (!why.empty()) {
        ctx.warnings.push_back("The save left out " + p.what + " of the sheet \"" + ws.GetName() + "\": " + why +
                               ".");
        return std::nullopt;
    }
    if (!p.areas.Moved() || !p.rel.part) return p.rel;
    if (!p.areas.Stands()) return std::nullopt;
    std::optional<std::string> data =
        Rewritten(p.rel.part->data, [&](pugi::xml_node root) { return WriteFollowed(root, p.areas); });
    if (!data) return std::nullopt;
    OpaqueRel moved = p.rel;
    auto part = std::make_shared<OpaquePart>(*p.rel.part);
    part->data = std::move(*data);
    moved.part = std::move(part);
    return moved;
}

std::array<long, 8> KeptSheet::Legacy::Placed::Now() const {
    std::array<long, 8> a = anchor;
    if (!moves || !from || from->cut) return a;
    const long col = from->area.col1 - 1, row = from->area.row1 - 1;
    if (sizes && to && !to->cut) {
        a[4] = to->area.col1 - 1;
        a[6] = to->area.row1 - 1;
    } else {
        a[4] = std::min(col + anchor[4] - anchor[0], kMaxColumns - 1);
        a[6] = std::min(row + anchor[6] - anchor[2], kMaxRows - 1);
    }
    a[0] = col;
    a[2] = row;
    // A shape whose lines all went keeps no size, never less.
    if (a[4] == a[0]) a[5] = std::max(a[5], a[1]);
    if (a[6] == a[2]) a[7] = std::max(a[7], a[3]);
    return a;
}

std::vector<std::pair<std::string, std::string>> KeptSheet::Legacy::Placed::LinksNow() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!from) return out;
    for (size_t i = 0; i < links.size() && i < from->formulas.size(); ++i)
        if (std::string_view now = from->formulas[i]; now.substr(1) != links[i].second)
            out.emplace_back(links[i].first, std::string(now.substr(1)));
    return out;
}

std::string KeptSheet::Legacy::ShapesNow() const {
    // The texts of the moved shapes' elements, by where they stand in
    // `shapes`: the anchor's numbers, the links' references.
    std::map<size_t, std::pair<size_t, std::string>> texts;
    for (const Placed& p : placed) {
        const std::string_view shape = std::string_view(shapes).substr(p.start, p.size);
        auto put = [&](const std::string& local, std::string text) {
            size_t open = shape.find(":" + local + ">");
            if (open == std::string_view::npos) open = shape.find("<" + local + ">");
            if (open == std::string_view::npos) return;
            const size_t first = open + local.size() + 2, end = shape.find("</", first);
            if (end != std::string_view::npos) texts[p.start + first] = {p.start + end, std::move(text)};
        };
        if (const std::array<long, 8> now = p.Now(); now != p.anchor) {
            std::string numbers;
            for (size_t i = 0; i < now.size(); ++i)
                numbers += (i ? ", " : "") + std::to_string(now[i]);
            put("Anchor", std::move(numbers));
        }
        for (const auto& [local, text] : p.LinksNow()) {
            std::string escaped;
            AppendEscaped(escaped, text, false);
            put(local, std::move(escaped));
        }
    }
    if (texts.empty()) return shapes;
    std::string out;
    size_t at = 0;
    for (const auto& [first, replaced] : texts) {
        out.append(shapes, at, first - at);
        out += replaced.second;
        at = replaced.first;
    }
    out.append(shapes, at);
    return out;
}

const KeptSheet::Legacy* KeptLegacy(WriteContext& ctx, Worksheet& ws) {
    const KeptSheet* kept = KeptSheet::Of(ws);
    if (!kept || kept->legacy.shapes.empty()) return nullptr;
    if (&ws == kept->sheet) return &kept->legacy;
    ctx.warnings.push_back("The save left out the " + kept->legacy.what + " of the sheet \"" + ws.GetName() +
                           "\": they stay with the sheet they were read for, not with this copy.");
    return nullptr;
}

namespace {

// A control's properties part with the links an edit changed: each
// attribute named as the drawing's element but for its first letter.
std::shared_ptr<const OpaquePart> PropertiesNow(const std::shared_ptr<const OpaquePart>& part,
                                                const std::vector<std::pair<std::string, std::string>>& links) {
    std::optional<std::string> data = Rewritten(part->data, [&](pugi::xml_node root) {
        for (const auto& [local, text] : links) {
            std::string name = local;
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
            if (pugi::xml_attribute a = root.attribute(name.c_str())) a.set_value(text.c_str());
        }
        return true;
    });
    if (!data) return part;
    auto out = std::make_shared<OpaquePart>(*part);
    out->data = std::move(*data);
    return out;
}

// The entries of <controls> (in an mc:AlternateContent or not) for where
// their shapes stand: each corner moved by as many columns and rows as its
// shape's, its offsets (in units of their own) as they were; their
// properties parts with the links an edit changed.
OpaqueXml ControlsNow(const KeptSheet::Legacy& legacy, const OpaqueXml& x) {
    std::map<long, std::pair<std::array<long, 8>, std::array<long, 8>>> moved; // by shape id: was, now
    std::map<long, std::vector<std::pair<std::string, std::string>>> linked;  // by shape id
    for (const KeptSheet::Legacy::Placed& p : legacy.placed) {
        if (std::array<long, 8> now = p.Now(); now != p.anchor) moved[p.number] = {p.anchor, now};
        if (auto links = p.LinksNow(); !links.empty()) linked[p.number] = std::move(links);
    }
    if (moved.empty() && linked.empty()) return x;
    OpaqueXml out = x;
    std::set<std::string> rewritten; // the properties parts' relationships done
    std::optional<std::string> xml = Rewritten(x.xml, [&](pugi::xml_node root) {
        ForEachElement(root, [&](pugi::xml_node n) {
            if (Local(n) != "control") return;
            const long number = n.attribute("shapeId").as_int(-1);
            const std::string rel = AttrLocal(n, "id").value();
            if (auto links = linked.find(number); links != linked.end() && rewritten.insert(rel).second)
                for (OpaqueRel& r : out.rels)
                    if (r.id == rel && r.part) r.part = PropertiesNow(r.part, links->second);
            auto it = moved.find(number);
            const pugi::xml_node anchor = Child(Child(n, "controlPr"), "anchor");
            if (it == moved.end() || !anchor) return;
            const auto& [was, now] = it->second;
            const std::pair<const char*, size_t> corners[] = {{"from", 0}, {"to", 4}};
            for (const auto& [corner, i] : corners) {
                const pugi::xml_node at = Child(anchor, corner);
                for (const auto& [line, k] : {std::pair<const char*, size_t>{"col", i}, {"row", i + 2}}) {
                    pugi::xml_node place = Child(at, line);
                    if (place) place.text().set(place.text().as_llong() + now[k] - was[k]);
                }
            }
        });
        return true;
    });
    if (xml) out.xml = std::move(*xml);
    return out;
}

} // namespace

// A kept element of the sheet for where the areas it names stand; nullopt
// when it went with them.
std::optional<OpaqueXml> KeptElement(Worksheet& ws, const KeptSheet& kept, size_t index) {
    const OpaqueXml& x = kept.elements[index].second;
    // What names shapes of the legacy drawing goes where they go.
    if (kept.legacyElements.count(index) && (&ws != kept.sheet || kept.legacy.lost)) return std::nullopt;
    if (&ws != kept.sheet) return x;
    if (kept.legacyElements.count(index)) return ControlsNow(kept.legacy, x);
    if (kept.elements[index].first == "tableParts" && !kept.tables.empty()) {
        // Each table for where its cells stand; one whose cells all went goes.
        OpaqueXml out = x;
        std::vector<std::string> gone;
        for (OpaqueRel& r : out.rels)
            for (const KeptSheet::Table& t : kept.tables)
                if (r.part == t.part) {
                    if (auto part = KeptTable(ws, t))
                        r.part = *part;
                    else
                        gone.push_back(r.id);
                }
        if (gone.empty()) return out;
        std::erase_if(out.rels, [&](const OpaqueRel& r) {
            return std::find(gone.begin(), gone.end(), r.id) != gone.end();
        });
        if (out.rels.empty()) return std::nullopt;
        std::optional<std::string> xml = Rewritten(out.xml, [&](pugi::xml_node root) {
            for (pugi::xml_node p : Children(root, "tablePart"))
                if (std::find(gone.begin(), gone.end(), AttrLocal(p, "id").value()) != gone.end())
                    root.remove_child(p);
            AttrLocal(root, "count").set_value(static_cast<unsigned long long>(out.rels.size()));
            return true;
        });
        if (!xml) return std::nullopt;
        out.xml = std::move(*xml);
        return out;
    }
    auto areas = kept.elementAreas.find(index);
    if (areas == kept.elementAreas.end() || !areas->second.Moved()) return x;
    std::optional<std::string> xml =
        Rewritten(x.xml, [&](pugi::xml_node root) { return WriteFollowed(root, areas->second); });
    if (!xml) return std::nullopt;
    return OpaqueXml{std::move(*xml), x.rels};
}

namespace {

// The areas the conditions of `source` stand on in the sheet, each once, in
// the order the sheet holds them.
std::vector<Area> StandingAreas(Worksheet& ws, const ForeignObject* source) {
    std::vector<Area> out;
    for (const auto& [area, from] : ws.Objects().Formats.ConditionAreas())
        if (from == source && std::find(out.begin(), out.end(), area) == out.end()) out.push_back(area);
    return out;
}

// A kept conditional format over `areas`, where the sheet's conditions made
// of it stand: its formulas read from the first area's first cell as the
// sheet draws them; nullopt when its formulas could not follow (the save
// says so).
std::optional<OpaqueXml> ConditionOver(WriteContext& ctx, Worksheet& ws, const KeptSheet::Condition& c,
                                       const std::vector<Area>& areas) {
    bool moved = areas != c.areas;
    for (const auto& anchor : c.anchors)
        moved = moved || anchor->moved;
    std::string why;
    // The rules the sheet draws of it, as its edits left their formulas.
    std::map<const FormatCondition*, FormatGrid::PlacedCondition> now;
    bool changed = false;
    for (const FormatGrid::PlacedCondition& p : ws.Objects().Formats.FormatConditions())
        for (const auto& rule : c.rules)
            if (p.source == &c && p.added == rule.get() && now.emplace(p.added, p).second)
                changed = changed || p.rule != p.added;
    std::string xml = c.xml.xml;
    if (moved || changed) {
        pugi::xml_document doc;
        pugi::xml_node root;
        if (doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
            root = doc.document_element();
        if (!root) why = "its element could not be written for its new place";
        AttrLocal(root, "sqref").set_value(AreasRef(areas).c_str());
        const Area& from = c.areas.front();
        const Area& to = areas.front();
        // A rule the sheet draws takes its formulas from there: they followed
        // each edit as cell formulas do, where moving the file's text from the
        // old first cell would leave absolute references behind. The rules
        // were read one per cfRule of the kinds the sheet draws, in order.
        // The other rules' formulas followed the cells on the first anchor,
        // unless all of its cells went.
        std::map<pugi::xml_node, std::string> followed;
        if (const auto& first = c.anchors.empty() ? nullptr : c.anchors.front(); first && !first->cut) {
            std::vector<pugi::xml_node> undrawn = UndrawnFormulas(root);
            if (undrawn.size() == first->formulas.size())
                for (size_t i = 0; i < undrawn.size(); ++i)
                    followed[undrawn[i]] = first->formulas[i];
        }
        std::map<pugi::xml_node, const FormatGrid::PlacedCondition*> drawn;
        size_t read = 0;
        for (pugi::xml_node r : Children(root, "cfRule")) {
            std::string_view type = r.attribute("type").value();
            if (type != "cellIs" && type != "expression" && type != "colorScale") continue;
            if (read < c.rules.size())
                if (auto at = now.find(c.rules[read].get()); at != now.end()) drawn[r] = &at->second;
            ++read;
        }
        const char* unfollowed =
            "rows or columns were inserted or deleted before it and its formulas could not follow";
        std::vector<pugi::xml_node> todo{root};
        while (!todo.empty() && why.empty()) {
            pugi::xml_node n = todo.back();
            todo.pop_back();
            if (auto at = drawn.find(n); at != drawn.end()) {
                const FormatGrid::PlacedCondition& p = *at->second;
                std::vector<pugi::xml_node> formulas = Children(n, "formula");
                const std::string* texts[] = {&p.rule->Formula1, &p.rule->Formula2};
                try {
                    for (size_t i = 0; i < formulas.size() && i < 2; ++i)
                        if (!texts[i]->empty())
                            formulas[i].text().set(FileFormula(ws.Parent(), *texts[i], p.originRow,
                                                               p.originCol, to.row1, to.col1)
                                                       .c_str());
                } catch (const qel::Error&) {
                    why = unfollowed;
                }
                continue;
            }
            for (pugi::xml_node k : n.children())
                if (k.type() == pugi::node_element) todo.push_back(k);
            if (Local(n) != "formula") continue;
            try {
                if (auto at = followed.find(n); at != followed.end()) {
                    const Area& a = c.anchors.front()->area;
                    n.text().set(FileFormula(ws.Parent(), at->second, a.row1, a.col1, to.row1, to.col1).c_str());
                    continue;
                }
                std::string text = MoveFormula(ws.Parent(), std::string("=") + n.text().get(), from.row1,
                                               from.col1, to.row1, to.col1);
                n.text().set(
                    FormulaForFile(std::string_view(text).substr(text.empty() || text[0] != '=' ? 0 : 1))
                        .c_str());
            } catch (const qel::Error&) {
                why = unfollowed;
            }
        }
        if (root) xml = NodeXml(root);
    }
    if (!why.empty()) {
        ctx.warnings.push_back("The save left out the conditional format on " + ws.GetName() + "!" +
                               AreasRef(c.areas) + " (as the file had it): " + why + ".");
        return std::nullopt;
    }
    return OpaqueXml{std::move(xml), c.xml.rels};
}

} // namespace

// A kept conditional format as it goes back: at the areas the sheet's
// conditions made of it stand on (edits, pastes and cuts moved them), its
// formulas read from its new first cell as the sheet draws them; nullopt when
// its cells were cleared of it or all went, or when an edit cut through it
// (the save says so). A copy of the sheet writes it where it was read, while
// any of those cells still has a conditional format.
std::optional<OpaqueXml> KeptCondition(WriteContext& ctx, Worksheet& ws, const KeptSheet& kept,
                                       const KeptSheet::Condition& c) {
    if (&ws != kept.sheet) {
        const bool alive = std::any_of(c.areas.begin(), c.areas.end(), [&](const Area& a) {
            return ws.Objects().Formats.FormatConditionCount(a) > 0;
        });
        if (!alive) return std::nullopt;
        return c.xml;
    }
    const std::vector<Area> areas = StandingAreas(ws, &c);
    if (areas.empty()) return std::nullopt;
    return ConditionOver(ctx, ws, c, areas);
}

std::vector<OpaqueXml> CopiedConditions(WriteContext& ctx, Worksheet& ws, std::set<long>& priorities) {
    std::set<const ForeignObject*> own;
    if (const KeptSheet* kept = KeptSheet::Of(ws))
        for (const auto& c : kept->conditions)
            own.insert(c.get());
    std::vector<const KeptSheet::Condition*> copied;
    for (const auto& [area, source] : ws.Objects().Formats.ConditionAreas())
        if (source && !own.count(source))
            if (auto* c = dynamic_cast<const KeptSheet::Condition*>(source);
                c && std::find(copied.begin(), copied.end(), c) == copied.end())
                copied.push_back(c);
    std::vector<OpaqueXml> out;
    for (const KeptSheet::Condition* c : copied) {
        std::optional<OpaqueXml> x = ConditionOver(ctx, ws, *c, StandingAreas(ws, c));
        if (!x) continue;
        // Its rules come after the sheet's own, and show formats of this
        // workbook's list.
        std::optional<std::string> xml = Rewritten(x->xml, [&](pugi::xml_node root) {
            for (pugi::xml_node r : Children(root, "cfRule")) {
                pugi::xml_attribute given = AttrLocal(r, "priority");
                if (!given) given = r.append_attribute("priority");
                long priority = given.as_int();
                if (priority < 1 || priorities.count(priority))
                    priority = priorities.empty() ? 1 : *priorities.rbegin() + 1;
                priorities.insert(priority);
                given.set_value(priority);
                if (pugi::xml_attribute dxf = AttrLocal(r, "dxfId")) {
                    auto it = c->dxfs.find(dxf.as_int());
                    if (it == c->dxfs.end())
                        r.remove_attribute(dxf);
                    else
                        dxf.set_value(DxfId(ctx, it->second));
                }
            }
            return true;
        });
        if (xml) out.push_back(OpaqueXml{std::move(*xml), x->rels});
    }
    return out;
}

void FollowPivotSources(WriteContext& ctx, Workbook& book) {
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        const KeptSheet* kept = KeptSheet::Of(ws);
        if (!kept || &ws != kept->sheet) continue;
        for (const KeptSheet::Part& p : kept->parts) {
            if (!p.cache) continue;
            // The sheet it summarises, under its name now; none once deleted.
            const Worksheet* from = nullptr;
            for (long k = 1; k <= book.Worksheets().Count(); ++k)
                if (&book.Worksheets().Item(k) == p.sourceSheet) from = p.sourceSheet;
            // Its cells all went, or its sheet: it reads what it read.
            if (!from || !p.source.Stands()) continue;
            std::optional<std::string> data = Rewritten(p.cache->data, [&](pugi::xml_node root) {
                pugi::xml_node source = Child(Child(root, "cacheSource"), "worksheetSource");
                AttrLocal(source, "sheet").set_value(from->GetName().c_str());
                return WriteFollowed(source, p.source) || true;
            });
            if (!data || *data == p.cache->data) continue;
            auto cache = std::make_shared<OpaquePart>(*p.cache);
            cache->data = std::move(*data);
            ctx.opaque.Instead(p.cache, std::move(cache));
        }
    }
}

} // namespace qel::xlsx::detail
