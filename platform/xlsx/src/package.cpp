#include "package.h"

#include "xmlstream.h"
#include "zipio.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace qel::xlsx::detail {

std::string_view rel::Kind(std::string_view type) {
    size_t slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

std::string RelsBuilder::Add(std::string_view kind, std::string target, bool external) {
    return AddType(std::string(rel::kBase) + std::string(kind), std::move(target), external);
}

std::string RelsBuilder::AddType(std::string type, std::string target, bool external, std::string id) {
    auto taken = [&](const std::string& candidate) {
        return std::any_of(rels_.begin(), rels_.end(),
                           [&](const Relationship& r) { return r.id == candidate; });
    };
    Relationship r;
    if (!id.empty() && !taken(id)) {
        r.id = std::move(id);
    } else {
        for (size_t n = rels_.size() + 1; r.id.empty() || taken(r.id); ++n)
            r.id = "rId" + std::to_string(n);
    }
    r.type = std::move(type);
    r.target = std::move(target);
    r.external = external;
    rels_.push_back(r);
    return r.id;
}

std::string RelsBuilder::Xml() const {
    StringSink sink;
    XmlWriter w(sink);
    w.Declaration();
    w.Start("Relationships");
    w.Attr("xmlns", ns::kPackageRel);
    for (const Relationship& r : rels_) {
        w.Start("Relationship");
        w.Attr("Id", r.id);
        w.Attr("Type", r.type);
        w.Attr("Target", r.target);
        if (r.external) w.Attr("TargetMode", "External");
        w.End();
    }
    w.End();
    w.Flush();
    return sink.text;
}

std::string RelsPartOf(const std::string& part) {
    size_t slash = part.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

std::string ResolveTarget(const std::string& source, const std::string& target) {
    std::vector<std::string> parts;
    auto push = [&](std::string_view path) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string_view seg =
                path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            if (seg == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!seg.empty() && seg != ".") {
                parts.emplace_back(seg);
            }
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
    };
    if (!target.empty() && target[0] == '/') {
        push(target);
    } else {
        size_t slash = source.rfind('/');
        if (slash != std::string::npos) push(std::string_view(source).substr(0, slash));
        push(target);
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

std::string RelativeTarget(const std::string& from, const std::string& to) {
    size_t slash = from.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : from.substr(0, slash + 1);
    if (to.compare(0, folder.size(), folder) == 0) return to.substr(folder.size());
    // Up from the source's folder to the common root.
    std::string up, rest = to;
    std::string f = folder;
    while (!f.empty() && rest.compare(0, f.size(), f) != 0) {
        f.pop_back();
        size_t s = f.rfind('/');
        f = s == std::string::npos ? std::string() : f.substr(0, s + 1);
        up += "../";
    }
    return up + rest.substr(f.size());
}

void ContentTypes::Default(std::string ext, std::string type) {
    for (auto& d : defaults_)
        if (d.first == ext) return;
    defaults_.emplace_back(std::move(ext), std::move(type));
}

void ContentTypes::Override(std::string part, std::string type) {
    overrides_.emplace_back("/" + std::move(part), std::move(type));
}

std::string ContentTypes::Xml() const {
    StringSink sink;
    XmlWriter w(sink);
    w.Declaration();
    w.Start("Types");
    w.Attr("xmlns", ns::kContentTypes);
    for (const auto& [ext, type] : defaults_) {
        w.Start("Default");
        w.Attr("Extension", ext);
        w.Attr("ContentType", type);
        w.End();
    }
    for (const auto& [part, type] : overrides_) {
        w.Start("Override");
        w.Attr("PartName", part);
        w.Attr("ContentType", type);
        w.End();
    }
    w.End();
    w.Flush();
    return sink.text;
}

std::string NodeXml(const pugi::xml_node& node) {
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } w;
    node.print(w, "", pugi::format_raw);
    return w.out;
}

std::string_view Local(const pugi::xml_node& n) {
    std::string_view name = n.name();
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string NamespaceUri(const pugi::xml_node& node) {
    std::string_view name = node.name();
    size_t colon = name.find(':');
    std::string attr =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node n = node; n; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
    return {};
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
    for (pugi::xml_node c : node.children())
        if (Local(c) == local) return c;
    return {};
}

std::vector<pugi::xml_node> Children(const pugi::xml_node& node, std::string_view local) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && Local(c) == local) out.push_back(c);
    return out;
}

pugi::xml_attribute AttrLocal(const pugi::xml_node& node, std::string_view local) {
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view name = a.name();
        size_t colon = name.find(':');
        if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == local) return a;
    }
    return {};
}

namespace {

// Refuses a tree that nests deeper than the stream reader allows, so that no
// walk over it (ours or the library's) meets a file's nesting unbounded.
void CheckDepth(const pugi::xml_document& doc, const std::string& partName) {
    int depth = 0;
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (n.first_child()) {
            n = n.first_child();
            if (++depth > kMaxXmlDepth)
                qel::Raise(kTooDeep, kErrorSource,
                           "The part \"" + partName + "\" nests elements deeper than the reader allows (" +
                               std::to_string(kMaxXmlDepth) + " levels)");
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n) n = n.next_sibling();
    }
}

// A block of the parser's allocator, freed unless a document takes it over.
struct FreeBlock {
    void operator()(char* p) const { pugi::get_memory_deallocation_function()(p); }
};
using Block = std::unique_ptr<char, FreeBlock>;

std::unique_ptr<pugi::xml_document> ParseBuffer(Block buffer, size_t size, const std::string& partName) {
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result r = doc->load_buffer_inplace_own(
        buffer.release(), size, pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata,
        pugi::encoding_auto);
    if (!r || !doc->document_element())
        qel::Raise(kBadXml, kErrorSource,
                   "The part \"" + partName + "\" is not well-formed XML (" + r.description() + " at byte " +
                       std::to_string(r.offset) + ")");
    CheckDepth(*doc, partName);
    return doc;
}

Block Allocate(size_t size) {
    Block buffer(static_cast<char*>(pugi::get_memory_allocation_function()(size + 1)));
    if (!buffer) qel::RaiseRuntime(qel::vb::OutOfMemory);
    return buffer;
}

} // namespace

std::unique_ptr<pugi::xml_document> ParseXml(std::string text, const std::string& partName) {
    // The document takes the text over and parses it in place.
    Block buffer = Allocate(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer.get()[text.size()] = '\0';
    size_t size = text.size();
    text.clear();
    text.shrink_to_fit();
    return ParseBuffer(std::move(buffer), size, partName);
}

std::unique_ptr<pugi::xml_document> ParsePart(ZipReader& zip, const std::string& partName) {
    const std::uint64_t declared = zip.DeclaredSize(partName);
    const std::uint64_t limit = zip.TreeLimit();
    if (declared > limit)
        qel::Raise(kTooLarge, kErrorSource,
                   "The part \"" + partName + "\" unpacks to " + std::to_string(declared) +
                       " bytes, more than the reader allows");
    size_t size = static_cast<size_t>(declared);
    Block buffer = Allocate(size);
    size_t got = 0;
    zip.Stream(
        partName,
        [&](const char* data, size_t n) {
            std::memcpy(buffer.get() + got, data, n);
            got += n;
        },
        limit);
    buffer.get()[got] = '\0';
    return ParseBuffer(std::move(buffer), got, partName);
}

std::vector<Relationship> ParseRels(const pugi::xml_document& doc, const std::string& source) {
    std::vector<Relationship> out;
    for (pugi::xml_node n : doc.document_element().children()) {
        if (Local(n) != "Relationship") continue;
        Relationship r;
        r.id = n.attribute("Id").value();
        r.type = n.attribute("Type").value();
        r.external = std::strcmp(n.attribute("TargetMode").value(), "External") == 0;
        r.target =
            r.external ? n.attribute("Target").value() : ResolveTarget(source, n.attribute("Target").value());
        out.push_back(r);
    }
    return out;
}

ContentTypeMap ParseContentTypes(const pugi::xml_document& doc) {
    ContentTypeMap out;
    for (pugi::xml_node n : doc.document_element().children()) {
        if (Local(n) == "Default")
            out[Lower(n.attribute("Extension").value())] = n.attribute("ContentType").value();
        else if (Local(n) == "Override")
            out[n.attribute("PartName").value()] = n.attribute("ContentType").value();
    }
    return out;
}

std::string ContentTypeOf(const ContentTypeMap& types, const std::string& part) {
    auto it = types.find("/" + part);
    if (it != types.end()) return it->second;
    const size_t dot = part.rfind('.');
    if (dot == std::string::npos) return {};
    it = types.find(Lower(part.substr(dot + 1)));
    return it != types.end() ? it->second : std::string();
}

} // namespace qel::xlsx::detail
