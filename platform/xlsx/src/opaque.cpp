#include "opaque.h"

#include "zipio.h"

#include <cstring>
#include <functional>

namespace qel::xlsx::detail {

namespace {

// Parts pointing to parts pointing to parts: a damaged or hostile package
// could go round in circles.
constexpr int kMaxDepth = 16;

std::string_view Prefix(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

// The namespace URI bound to `prefix` where `node` stands.
std::string NamespaceOf(pugi::xml_node node, std::string_view prefix) {
    std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (; node; node = node.parent())
        if (auto a = node.attribute(attr.c_str())) return a.value();
    return {};
}

// Calls f for every attribute in the relationships namespace under `node`.
template <class F> void ForEachRelAttribute(pugi::xml_node node, F&& f) {
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view p = Prefix(a.name());
        if (!p.empty() && p != "xmlns" && NamespaceOf(node, p) == ns::kRel) f(a);
    }
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) ForEachRelAttribute(c, f);
}

} // namespace

std::string FreeName(const std::string& wanted, std::set<std::string>& used) {
    std::string name = wanted;
    size_t dot = wanted.rfind('.');
    size_t slash = wanted.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = wanted.size();
    for (int n = 2; used.count(name); ++n)
        name = wanted.substr(0, dot) + "_" + std::to_string(n) + wanted.substr(dot);
    used.insert(name);
    return name;
}

OpaqueLoader::OpaqueLoader(ZipReader& zip, const std::map<std::string, std::string>& types)
    : zip_(zip), types_(types) {}

std::string OpaqueLoader::ContentType(const std::string& part) const {
    auto it = types_.find("/" + part);
    if (it != types_.end()) return it->second;
    size_t dot = part.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = part.substr(dot + 1);
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        it = types_.find(ext);
        if (it != types_.end()) return it->second;
    }
    return "application/octet-stream";
}

std::shared_ptr<const OpaquePart> OpaqueLoader::Part(const std::string& name, int depth) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    if (depth > kMaxDepth || !zip_.Has(name)) return nullptr;
    auto part = std::make_shared<OpaquePart>();
    part->name = name;
    part->contentType = ContentType(name);
    part->data = zip_.Read(name);
    loaded_[name] = part; // before its relationships: a circle ends here
    std::string relsName = RelsPartOf(name);
    if (zip_.Has(relsName)) {
        auto doc = ParseXml(zip_.Read(relsName), relsName);
        for (const Relationship& r : ParseRels(*doc, name)) {
            OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
            if (!r.external) {
                o.part = Part(r.target, depth + 1);
                if (!o.part) continue; // a dangling relationship is not kept
            }
            part->rels.push_back(std::move(o));
        }
    }
    return part;
}

OpaqueXml OpaqueLoader::Capture(const pugi::xml_node& node, const std::string& sourcePart,
                                const std::vector<Relationship>& rels) {
    pugi::xml_document copy;
    pugi::xml_node root = copy.append_copy(node);
    // Declarations in scope that the element uses move onto it.
    std::set<std::string> used;
    std::function<void(const pugi::xml_node&)> collect = [&](const pugi::xml_node& n) {
        used.insert(std::string(Prefix(n.name())));
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view p = Prefix(a.name());
            if (!p.empty() && p != "xmlns") used.insert(std::string(p));
        }
        for (pugi::xml_node c : n.children())
            if (c.type() == pugi::node_element) collect(c);
    };
    collect(node);
    for (pugi::xml_node up = node.parent(); up; up = up.parent())
        for (pugi::xml_attribute a : up.attributes()) {
            std::string_view n = a.name();
            bool declaration = n == "xmlns" || n.substr(0, 6) == "xmlns:";
            std::string prefix(n == "xmlns" ? std::string_view() : n.substr(std::min<size_t>(6, n.size())));
            if (declaration && used.count(prefix) && !root.attribute(a.name()))
                root.append_attribute(a.name()) = a.value();
        }
    OpaqueXml out;
    std::set<std::string> seen;
    ForEachRelAttribute(root, [&](pugi::xml_attribute a) {
        std::string id = a.value();
        if (!seen.insert(id).second) return;
        for (const Relationship& r : rels)
            if (r.id == id) {
                OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
                if (!r.external) o.part = Part(r.target);
                if (r.external || o.part) out.rels.push_back(std::move(o));
            }
    });
    (void)sourcePart;
    out.xml = NodeXml(root);
    return out;
}

OpaqueWriter::OpaqueWriter(ZipWriter& zip, ContentTypes& types, std::set<std::string>& used)
    : zip_(zip), types_(types), used_(used) {}

std::string OpaqueWriter::Write(const std::shared_ptr<const OpaquePart>& part) {
    if (auto it = written_.find(part.get()); it != written_.end()) return it->second;
    std::string name = FreeName(part->name, used_);
    written_[part.get()] = name;
    RelsBuilder rels;
    std::map<std::string, std::string> ids;
    for (const OpaqueRel& r : part->rels) {
        std::string id = r.part ? rels.AddType(r.type, RelativeTarget(name, Write(r.part)))
                                : rels.AddType(r.type, r.externalTarget, true);
        ids[r.id] = id;
    }
    std::string data = part->data;
    if (!rels.Empty()) {
        // The part's own references follow its new relationship ids.
        pugi::xml_document doc;
        if (doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
            ForEachRelAttribute(doc.document_element(), [&](pugi::xml_attribute a) {
                if (auto it = ids.find(a.value()); it != ids.end()) a.set_value(it->second.c_str());
            });
            StringSink s;
            struct W : pugi::xml_writer {
                std::string* out;
                void write(const void* d, size_t n) override { out->append(static_cast<const char*>(d), n); }
            } w;
            w.out = &s.text;
            doc.save(w, "", pugi::format_raw);
            data = s.text;
        }
        std::string relsName = RelsPartOf(name);
        zip_.BeginPart(relsName);
        zip_.Write(rels.Xml());
        zip_.EndPart();
    }
    zip_.BeginPart(name);
    zip_.Write(data);
    zip_.EndPart();
    types_.Override(name, part->contentType);
    return name;
}

std::string OpaqueWriter::Place(const OpaqueXml& x, const std::string& sourcePart, RelsBuilder& rels) {
    if (x.rels.empty()) return x.xml;
    std::map<std::string, std::string> ids;
    for (const OpaqueRel& r : x.rels)
        ids[r.id] = r.part ? rels.AddType(r.type, RelativeTarget(sourcePart, Write(r.part)))
                           : rels.AddType(r.type, r.externalTarget, true);
    pugi::xml_document doc;
    if (!doc.load_buffer(x.xml.data(), x.xml.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return x.xml;
    ForEachRelAttribute(doc.document_element(), [&](pugi::xml_attribute a) {
        if (auto it = ids.find(a.value()); it != ids.end()) a.set_value(it->second.c_str());
    });
    return NodeXml(doc.document_element());
}

} // namespace qel::xlsx::detail
