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

std::string_view LocalName(std::string_view qualified) {
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

template <class Visit> void DepthFirst(pugi::xml_node n, Visit&& visit) {
    visit(n);
    for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling())
        if (k.type() == pugi::node_element) DepthFirst(k, visit);
}

} // namespace

bool FollowingAreas::Moved() const {
    for (const auto& anchors : refs)
        for (const auto& a : anchors)
            if (a->moved || a->cut) return true;
    return false;
}

FollowingAreas FollowAreas(const pugi::xml_node& root, std::vector<std::string> names, const AnchorMaker& make) {
    FollowingAreas f;
    f.names = std::move(names);
    DepthFirst(root, [&](pugi::xml_node n) {
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view local = LocalName(a.name());
            if (!Named(f, local)) continue;
            std::vector<std::shared_ptr<AnchorArea>> anchors;
            for (const Area& area : ParseRefs(a.value()))
                anchors.push_back(make(area, n, local));
            f.refs.push_back(std::move(anchors));
        }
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
