// The package around the workbook: part names, relationships, content types,
// and the namespaces and relationship types the parts use.
#pragma once

#include "xmlwriter.h"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

namespace ns {
inline constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kDrawing = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
inline constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kChart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
} // namespace ns

namespace rel {
inline constexpr const char* kBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The last part of a relationship type ("worksheet", "drawing", ...).
std::string_view Kind(std::string_view type);
} // namespace rel

// The project's own part (code-module keys, exact places of drawing objects),
// which other programs ignore.
inline constexpr const char* kProjectRelType = "urn:qeltools:relationships:workbook";
inline constexpr const char* kProjectNamespace = "urn:qeltools:workbook";

// A workbook's macro project, kept unread and never run.
inline constexpr const char* kVbaProjectType = "application/vnd.ms-office.vbaProject";

struct Relationship {
    std::string id;
    std::string type;   // full type URI
    std::string target; // for internal targets: the resolved part name, no leading "/"
    bool external = false;
};

// Writes relationships as a .rels part.
class RelsBuilder {
public:
    // Returns the new id ("rId1", ...). `target` is relative to the source
    // part's folder (or absolute for external ones).
    std::string Add(std::string_view kind, std::string target, bool external = false);
    // With `id` the relationship keeps that id (a kept part's own); the
    // numbered ids go around it.
    std::string AddType(std::string type, std::string target, bool external = false, std::string id = {});
    bool Empty() const { return rels_.empty(); }
    std::string Xml() const;

private:
    std::vector<Relationship> rels_;
};

// "xl/worksheets/_rels/sheet1.xml.rels" for "xl/worksheets/sheet1.xml".
std::string RelsPartOf(const std::string& part);
// A target relative to `sourcePart`'s folder resolved to a part name.
std::string ResolveTarget(const std::string& sourcePart, const std::string& target);
// The relative path from the folder of `fromPart` to `toPart`.
std::string RelativeTarget(const std::string& fromPart, const std::string& toPart);

// Content types: defaults by extension and overrides by part.
class ContentTypes {
public:
    void Default(std::string ext, std::string type);
    void Override(std::string part, std::string type);
    std::string Xml() const;

private:
    std::vector<std::pair<std::string, std::string>> defaults_, overrides_;
};

// A node with its subtree as XML text.
std::string NodeXml(const pugi::xml_node& node);
// The local name of a node, without prefix.
std::string_view Local(const pugi::xml_node& node);
// The namespace URI of an element, from the declarations in scope.
std::string NamespaceUri(const pugi::xml_node& node);
// The first child with this local name.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local);
// Every child with this local name, in order.
std::vector<pugi::xml_node> Children(const pugi::xml_node& node, std::string_view local);
// The value of an attribute by local name (r:id and id alike).
pugi::xml_attribute AttrLocal(const pugi::xml_node& node, std::string_view local);

// Calls f for every element under and including `root`, in document order,
// without recursion (trees are limited in depth, not in breadth).
template <class F> void ForEachElement(pugi::xml_node root, F&& f) {
    for (pugi::xml_node n = root; n;) {
        if (n.type() == pugi::node_element) f(n);
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            continue;
        }
        while (n && n != root && !n.next_sibling())
            n = n.parent();
        if (!n || n == root) break;
        n = n.next_sibling();
    }
}

class ZipReader;

// Parses a part, raising kBadXml with the part's name when it is not
// well-formed, kTooDeep when it nests deeper than the readers allow. The
// document owns the text.
std::unique_ptr<pugi::xml_document> ParseXml(std::string text, const std::string& partName);
// The same straight from the package, inflated into the tree's own buffer.
std::unique_ptr<pugi::xml_document> ParsePart(ZipReader& zip, const std::string& partName);
std::vector<Relationship> ParseRels(const pugi::xml_document& doc, const std::string& sourcePart);
// The content types a package's [Content_Types].xml gives: overrides by
// "/part", defaults by their extension in lower case.
using ContentTypeMap = std::map<std::string, std::string>;
ContentTypeMap ParseContentTypes(const pugi::xml_document& doc);
// A part's content type by those; empty when they give it none.
std::string ContentTypeOf(const ContentTypeMap& types, const std::string& part);

} // namespace qel::xlsx::detail
