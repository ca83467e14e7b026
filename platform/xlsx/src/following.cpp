#include "following.h"

#include "package.h"
#include "refs.h"

#include <algorithm>
#include <optional>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

bool Named(const FollowingAreas& f, std::string_view local) {
    return std::find(f.names.begin(), f.names.end(), local) != f.names.end();
}

// Whether the text of `n` is a list of areas `f` follows.
bool TextNamed(const FollowingAreas& f, const pugi::xml_node& n) {
    for (const auto& [element, parent] : f.texts)
        if (Local(n) == element && Local(n.parent()) == parent) return true;
    return false;
}

std::string_view LocalName(std::string_view qualified) {
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

template <class Visit> void DepthFirst(pugi::xml_node n, Visit&& visit) {
    visit(n);
    for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling())
        if (k.type() == pugi::node_element) DepthFirst(k, visit);
}

size_t ElementCount(const pugi::xml_node& n) {
    size_t count = 0;
    for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling())
        count += k.type() == pugi::node_element;
    return count;
}

} // namespace

bool FollowingAreas::Moved() const {
    for (const auto& anchors : refs)
        for (const auto& a : anchors)
            if (a->moved || a->cut) return true;
    return false;
}

bool FollowingAreas::Stands() const {
    for (const auto& anchors : refs)
        for (const auto& a : anchors)
            if (!a->cut) return true;
    return false;
}

FollowingAreas FollowAreas(const pugi::xml_node& root, std::vector<std::string> names, const AnchorMaker& make,
                           std::vector<std::pair<std::string, std::string>> texts) {
    FollowingAreas f;
    f.names = std::move(names);
    f.texts = std::move(texts);
    auto read = [&](std::string_view refs, const pugi::xml_node& n, std::string_view local) {
        std::vector<std::shared_ptr<AnchorArea>> anchors;
        for (const Area& area : ParseRefs(refs))
            anchors.push_back(make(area, n, local));
        f.refs.push_back(std::move(anchors));
    };
    DepthFirst(root, [&](pugi::xml_node n) {
        for (pugi::xml_attribute a : n.attributes())
            if (std::string_view local = LocalName(a.name()); Named(f, local)) read(a.value(), n, local);
        if (TextNamed(f, n)) read(n.text().get(), n, Local(n));
    });
    return f;
}

bool WriteFollowed(pugi::xml_node root, const FollowingAreas& f) {
    std::vector<pugi::xml_node> gone;
    size_t next = 0;
    DepthFirst(root, [&](pugi::xml_node n) {
        const AnchorArea* single = nullptr;
        for (pugi::xml_attribute a : n.attributes()) {
            if (!Named(f, LocalName(a.name())) || next >= f.refs.size()) continue;
            const auto& anchors = f.refs[next++];
            if (anchors.empty()) continue; // it did not read: as it was
            std::vector<Area> now;
            for (const auto& anchor : anchors)
                if (!anchor->cut) now.push_back(anchor->area);
            if (now.empty()) {
                gone.push_back(n);
                return;
            }
            a.set_value(AreasRef(now).c_str());
            if (anchors.size() == 1) single = anchors.front().get();
        }
        if (TextNamed(f, n) && next < f.refs.size()) {
            const auto& anchors = f.refs[next++];
            std::vector<Area> now;
            for (const auto& anchor : anchors)
                if (!anchor->cut) now.push_back(anchor->area);
            if (anchors.empty()) return;
            if (now.empty()) {
                // The element it stands in, and the lists that hold nothing more.
                pugi::xml_node g = n.parent();
                while (g != root && g.parent() && ElementCount(g.parent()) == 1)
                    g = g.parent();
                gone.push_back(g);
                return;
            }
            n.text().set(AreasRef(now).c_str());
        }
        // A filter's columns are counted from its first: they follow theirs.
        if (!single || single->columns.empty()) return;
        for (pugi::xml_node k : Children(n, "filterColumn")) {
            pugi::xml_attribute id = AttrLocal(k, "colId");
            const long was = id.as_int(-1);
            auto at = std::find(single->columns.begin(), single->columns.end(), was);
            if (at == single->columns.end())
                gone.push_back(k);
            else
                id.set_value(static_cast<long long>(at - single->columns.begin()));
        }
    });
    for (pugi::xml_node n : gone) {
        if (n == root) return false;
        // An element inside one already gone is gone with it.
        for (pugi::xml_node p = n.parent(); p; p = p.parent())
            if (p == root) {
                n.parent().remove_child(n);
                break;
            }
    }
    return true;
}

std::optional<std::string> Rewritten(const std::string& xml, const std::function<bool(pugi::xml_node)>& rewrite) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single |
                                                     pugi::parse_declaration))
        return xml;
    pugi::xml_node root = doc.document_element();
    if (!root || !rewrite(root)) return std::nullopt;
    if (doc.first_child().type() == pugi::node_declaration) {
        std::string out;
        struct Sink : pugi::xml_writer {
            std::string* s;
            void write(const void* data, size_t size) override { s->append(static_cast<const char*>(data), size); }
        } sink;
        sink.s = &out;
        doc.save(sink, "", pugi::format_raw);
        return out;
    }
    return NodeXml(root);
}

} // namespace qel::xlsx::detail
