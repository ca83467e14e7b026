#include "opaque.h"

#include "xmlstream.h"
#include "zipio.h"

#include <cstring>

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
    ForEachElement(node, [&](pugi::xml_node n) {
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view p = Prefix(a.name());
            if (!p.empty() && p != "xmlns" && IsRelationshipNamespace(NamespaceOf(n, p))) f(a);
        }
    });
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
    std::string type = ContentTypeOf(types_, part);
    return type.empty() ? "application/octet-stream" : type;
}

std::shared_ptr<const OpaquePart> OpaqueLoader::Part(const std::string& name, int depth) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    if (depth > kMaxDepth) return nullptr;
    if (!zip_.Has(name)) {
        missing_.push_back(name);
        return nullptr;
    }
    auto part = std::make_shared<OpaquePart>();
    part->name = name;
    part->contentType = ContentType(name);
    part->data = zip_.Read(name);
    loaded_[name] = part; // before its relationships: a circle ends here
    std::string relsName = RelsPartOf(name);
    if (zip_.Has(relsName)) {
        auto doc = ParsePart(zip_, relsName);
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
    ForEachElement(node, [&](pugi::xml_node n) {
        used.insert(std::string(Prefix(n.name())));
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view p = Prefix(a.name());
            if (!p.empty() && p != "xmlns") used.insert(std::string(p));
        }
    });
    for (pugi::xml_node up = node.parent(); up; up = up.parent())
        for (pugi::xml_attribute a : up.attributes()) {
            std::string_view n = a.name();
            bool declaration = n == "xmlns" || n.substr(0, 6) == "xmlns:";
            std::string prefix(n == "xmlns" ? std::string_view() : n.substr(std::min<size_t>(6, n.size())));
            if (declaration && used.count(prefix) && !root.attribute(a.name()))
                root.append_attribute(a.name()) = a.value();
        }
    std::vector<std::string> ids;
    ForEachRelAttribute(root, [&](pugi::xml_attribute a) { ids.emplace_back(a.value()); });
    return Keep(NodeXml(root), ids, sourcePart, rels);
}

OpaqueXml OpaqueLoader::Keep(std::string xml, const std::vector<std::string>& relIds,
                             const std::string& sourcePart, const std::vector<Relationship>& rels) {
    OpaqueXml out;
    std::set<std::string> seen;
    for (const std::string& id : relIds) {
        if (!seen.insert(id).second) continue;
        for (const Relationship& r : rels)
            if (r.id == id) {
                OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
                if (!r.external) o.part = Part(r.target);
                if (r.external || o.part) out.rels.push_back(std::move(o));
            }
    }
    (void)sourcePart;
    out.xml = std::move(xml);
    return out;
}

OpaqueWriter::OpaqueWriter(ZipWriter& zip, ContentTypes& types, std::set<std::string>& used)
    : zip_(zip), types_(types), used_(used) {}

void OpaqueWriter::Instead(const std::shared_ptr<const OpaquePart>& part, std::shared_ptr<const OpaquePart> with) {
    instead_[part] = std::move(with);
}

std::string OpaqueWriter::Write(const std::shared_ptr<const OpaquePart>& part) {
    if (auto it = instead_.find(part); it != instead_.end()) return Write(it->second);
    if (auto it = written_.find(part); it != written_.end()) return it->second;
    std::string name = FreeName(part->name, used_);
    written_[part] = name;
    // The part keeps its relationship ids, so its bytes go out as they came.
    RelsBuilder rels;
    for (const OpaqueRel& r : part->rels) {
        if (r.part)
            rels.AddType(r.type, RelativeTarget(name, Write(r.part)), false, r.id);
        else
            rels.AddType(r.type, r.externalTarget, true, r.id);
    }
    if (!rels.Empty()) {
        std::string relsName = RelsPartOf(name);
        used_.insert(relsName);
        zip_.BeginPart(relsName);
        zip_.Write(rels.Xml());
        zip_.EndPart();
    }
    zip_.BeginPart(name);
    zip_.Write(part->data);
    zip_.EndPart();
    types_.Override(name, part->contentType);
    return name;
}

namespace {

std::shared_ptr<const OpaquePart> CopyOf(const std::shared_ptr<const OpaquePart>& part, int depth) {
    auto copy = std::make_shared<OpaquePart>(*part);
    if (depth < kMaxDepth)
        for (OpaqueRel& r : copy->rels)
            if (r.part) r.part = CopyOf(r.part, depth + 1);
    return copy;
}

} // namespace

std::shared_ptr<const OpaquePart> OpaqueWriter::Unwritten(const std::shared_ptr<const OpaquePart>& part) const {
    return !part || !written_.count(part) ? part : CopyOf(part, 0);
}

std::string WithoutRepeatedDeclarations(std::string xml, const OpaqueWriter::Scope& host) {
    size_t end = 0;
    char quote = 0;
    for (; end < xml.size(); ++end) {
        char c = xml[end];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    for (const auto& [prefix, uri] : host) {
        std::string decl = (prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"") + uri + "\"";
        size_t at = xml.find(decl);
        if (at != std::string::npos && at < end) {
            xml.erase(at, decl.size());
            end -= decl.size();
        }
    }
    return xml;
}

std::string OpaqueWriter::Place(const OpaqueXml& x, const std::string& sourcePart, RelsBuilder& rels,
                                const Scope& host) {
    if (x.rels.empty()) return WithoutRepeatedDeclarations(x.xml, host);
    std::map<std::string, std::string> ids;
    for (const OpaqueRel& r : x.rels)
        ids[r.id] = r.part ? rels.AddType(r.type, RelativeTarget(sourcePart, Write(r.part)))
                           : rels.AddType(r.type, r.externalTarget, true);
    pugi::xml_document doc;
    if (!doc.load_buffer(x.xml.data(), x.xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return WithoutRepeatedDeclarations(x.xml, host);
    ForEachRelAttribute(doc.document_element(), [&](pugi::xml_attribute a) {
        if (auto it = ids.find(a.value()); it != ids.end()) a.set_value(it->second.c_str());
    });
    return WithoutRepeatedDeclarations(NodeXml(doc.document_element()), host);
}

} // namespace qel::xlsx::detail
