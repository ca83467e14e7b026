// Parts read as a stream of events (expat) instead of a tree: a worksheet of a
// million cells costs the cells, not a tree of them. Names come with their
// namespace URI, so a part is read the same whatever prefixes it uses.
// Elements nested deeper than kMaxXmlDepth are refused (kTooDeep): nothing
// here or in the readers recurses on a file's nesting, and nothing real
// nests that deep.
//
// FragmentWriter turns the events of one element back into XML text, with
// the namespace declarations it needs on its root, to keep what is not
// understood or to read a small element as a tree.
#pragma once

#include "zipio.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

inline constexpr int kMaxXmlDepth = 1000;

struct XmlName {
    std::string_view uri, local, prefix;
};

struct XmlAttr {
    XmlName name;
    std::string_view value;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // `depth` counts from 1 for the root element.
    virtual void Start(const XmlName& name, const std::vector<XmlAttr>& attrs, int depth) = 0;
    virtual void End(const XmlName& name, int depth) = 0;
    virtual void Text(std::string_view text, int depth) = 0;
    // A namespace declared on the next element (an empty prefix for the
    // default namespace).
    virtual void Declare(std::string_view prefix, std::string_view uri) {
        (void)prefix;
        (void)uri;
    }
};

// Streams `part` of the package through `handler`: raises kBadXml with the
// part's name and place when it is not well-formed, kTooDeep beyond
// kMaxXmlDepth, and what ZipReader::Stream raises.
void StreamPart(ZipReader& zip, const std::string& part, XmlHandler& handler);
// The same over text in memory.
void StreamText(std::string_view text, const std::string& partName, XmlHandler& handler);

// Namespaces the readers know.
bool IsMainNamespace(std::string_view uri);         // SpreadsheetML, transitional or strict
bool IsRelationshipNamespace(std::string_view uri); // r:id and the like, transitional or strict

// Writes the events of one element (from its Start to its End) as XML text.
// Prefixes in scope are kept by Declare calls made to it (the caller sends
// every declaration of the part); the root gets a declaration for each prefix
// the element uses, names and mc:Ignorable lists alike.
class FragmentWriter {
public:
    // With `mainUnprefixed` elements of the main namespace are written without
    // a prefix, the main namespace the root's default: for reading the
    // fragment as a tree with plain names.
    explicit FragmentWriter(bool mainUnprefixed = false) : unprefixed_(mainUnprefixed) {}
    void Declare(std::string_view prefix, std::string_view uri);
    void Start(const XmlName& name, const std::vector<XmlAttr>& attrs);
    void End(const XmlName& name);
    void Text(std::string_view text);
    // The element's XML; valid after its End.
    std::string Take();
    bool Done() const { return depth_ == 0 && !body_.empty(); }

private:
    std::string QName(const XmlName& n, bool element);
    void Use(std::string_view prefix, std::string_view uri);
    bool unprefixed_;
    int depth_ = 0;
    bool openTag_ = false;
    std::string body_;
    size_t rootEnd_ = 0; // where the root's start tag ends, for its declarations
    // Every prefix of the part in scope, and those the fragment uses.
    std::map<std::string, std::string, std::less<>> scope_;
    std::map<std::string, std::string, std::less<>> used_;
};

} // namespace qel::xlsx::detail
