// The XML document and property bag through which persistent objects are
// stored. A document keeps each object as one element named after its class,
// with an attribute `name` holding its section; inside it one element per
// property, named by the property, holding the value as text. A nested object
// is an element holding its own property elements.
//
// Files: root element "PropertyBag", no declaration, no whitespace between
// elements, CR LF after the last end tag. Values are stored as text: Booleans
// as "True"/"False", numbers in their shortest round-trip decimal form, texts
// unchanged (line breaks and surrounding blanks included). Reading gives back
// text; the objects convert it to their own types.
#pragma once

#include "qel/variant.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace qelXML3 {

class PropertyBag;

// What a persistent object offers the bag.
class IXMLPropertyBag {
public:
    virtual ~IXMLPropertyBag() = default;
    // Element name of the object when a document stores it under a section.
    virtual std::string XMLClassName() const = 0;
    virtual void WriteProperties(PropertyBag& PropertyBag) = 0;
    virtual void ReadProperties(PropertyBag& PropertyBag) = 0;
};

// A view on one stored object: its properties by name.
class PropertyBag {
public:
    // Stores a text, number or Boolean under `name` (replacing an earlier
    // value of that name). The default is accepted for the callers' sake;
    // every value is written. Raises 13 for a worksheet error value, 6 for a
    // number that is not finite, 5 for a name that cannot be an element name.
    void WriteProperty(std::string_view name, const qel::Variant& value,
                       const qel::Variant& defaultValue = {});
    // Stores a nested object through its own WriteProperties.
    void WriteProperty(std::string_view name, IXMLPropertyBag& object);

    // The stored text, or `defaultValue` when the name is absent (empty when
    // none is passed). Raises 13 when the name holds an object.
    qel::Variant ReadProperty(std::string_view name, const qel::Variant& defaultValue = {}) const;
    // Fills `object` in place through its ReadProperties; an absent name
    // leaves it as it is. Raises 13 when the name holds text.
    void ReadProperty(std::string_view name, IXMLPropertyBag& object) const;

    // How many properties the bag holds; lets a reader reject a stored
    // count that no content could back.
    long PropertyCount() const;

private:
    friend class XMLDocument;
    explicit PropertyBag(pugi::xml_node node) : node_(node) {}
    pugi::xml_node node_;
};

class XMLDocument {
public:
    XMLDocument();

    // Writes the object under `section`, replacing what the section held.
    // When WriteProperties fails the document keeps its earlier content.
    void WriteObject(IXMLPropertyBag& object, std::string_view section);
    // Fills the object from `section`. A missing section changes nothing and
    // leaves LastReadOK False; a failing read passes its error on.
    void ReadObject(IXMLPropertyBag& object, std::string_view section);

    // Replaces the document by the file's content. ok is False when the file
    // cannot be read or is not a property-bag document; the document is then
    // empty, so no stale section can be read by mistake.
    void Load(const std::string& path, bool& ok);
    // Writes the document to a temporary file beside `path` and renames it
    // over `path`, so a failed save leaves the old file intact.
    void Save(const std::string& path, bool& ok);

    std::string Version() const;
    bool LastReadOK() const { return lastReadOK_; }

private:
    pugi::xml_node FindSection(std::string_view section) const;
    void Reset();

    pugi::xml_document doc_;
    bool lastReadOK_ = false;
};

} // namespace qelXML3
