#include "qel/xml.h"

#include "qel/error.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qelXML3 {

namespace {

constexpr const char* kSource = "qelXML3.PropertyBag";
constexpr const char* kRoot = "PropertyBag";

// Texts keep line breaks exactly (no end-of-line normalisation) and blank-only
// values survive; entities beyond the predefined ones are never expanded.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata;
constexpr unsigned kFormatFlags = pugi::format_raw | pugi::format_no_declaration;

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A property name becomes an element name; anything else would write a file
// that no longer parses.
void checkName(std::string_view name) {
    bool ok = !name.empty() && isNameStart(static_cast<unsigned char>(name[0]));
    for (size_t i = 1; ok && i < name.size(); ++i)
        ok = isNameChar(static_cast<unsigned char>(name[i]));
    if (!ok)
        qel::Raise(qel::vb::InvalidProcedureCall, kSource, "Invalid property name: " + std::string(name));
}

std::string valueText(const qel::Variant& v) {
    if (v.IsEmpty()) return {};
    if (v.IsString()) return v.AsString();
    if (v.IsBool()) return v.AsBool() ? "True" : "False";
    if (v.IsDouble()) {
        double d = qel::CheckedFinite(v.AsDouble());
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    qel::RaiseRuntime(qel::vb::TypeMismatch, kSource);
}

bool hasElementChild(pugi::xml_node node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return true;
    return false;
}

std::string nodeText(pugi::xml_node node) {
    std::string s;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    return s;
}

bool isBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

pugi::xml_node freshChild(pugi::xml_node parent, std::string_view name) {
    std::string n(name);
    if (pugi::xml_node old = parent.child(n.c_str())) parent.remove_child(old);
    return parent.append_child(n.c_str());
}

} // namespace

void PropertyBag::WriteProperty(std::string_view name, const qel::Variant& value, const qel::Variant&) {
    checkName(name);
    std::string text = valueText(value);
    pugi::xml_node e = freshChild(node_, name);
    if (!text.empty()) e.append_child(pugi::node_pcdata).set_value(text.c_str());
}

void PropertyBag::WriteProperty(std::string_view name, IXMLPropertyBag& object) {
    checkName(name);
    pugi::xml_node e = freshChild(node_, name);
    PropertyBag nested(e);
    object.WriteProperties(nested);
}

qel::Variant PropertyBag::ReadProperty(std::string_view name, const qel::Variant& defaultValue) const {
    pugi::xml_node e = node_.child(std::string(name).c_str());
    if (!e) return defaultValue;
    if (hasElementChild(e)) qel::RaiseRuntime(qel::vb::TypeMismatch, kSource);
    return qel::Variant(nodeText(e));
}

void PropertyBag::ReadProperty(std::string_view name, IXMLPropertyBag& object) const {
    pugi::xml_node e = node_.child(std::string(name).c_str());
    if (!e) return;
    // An object holds only property elements; text in it means a damaged file.
    if (!isBlank(nodeText(e))) qel::RaiseRuntime(qel::vb::TypeMismatch, kSource);
    PropertyBag nested(e);
    object.ReadProperties(nested);
}

long PropertyBag::PropertyCount() const {
    long n = 0;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++n;
    return n;
}

XMLDocument::XMLDocument() {
    Reset();
}

void XMLDocument::Reset() {
    doc_.reset();
    doc_.append_child(kRoot);
}

pugi::xml_node XMLDocument::FindSection(std::string_view section) const {
    std::string s(section);
    for (pugi::xml_node e = doc_.document_element().first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element && s == e.attribute("name").value()) return e;
    return {};
}

void XMLDocument::WriteObject(IXMLPropertyBag& object, std::string_view section) {
    std::string cls = object.XMLClassName();
    checkName(cls);
    // Build aside so that a failing WriteProperties leaves the document whole.
    pugi::xml_document scratch;
    pugi::xml_node e = scratch.append_child(cls.c_str());
    e.append_attribute("name").set_value(std::string(section).c_str());
    PropertyBag bag(e);
    object.WriteProperties(bag);

    pugi::xml_node root = doc_.document_element();
    pugi::xml_node old = FindSection(section);
    if (old) {
        root.insert_copy_before(e, old);
        root.remove_child(old);
    } else {
        root.append_copy(e);
    }
}

void XMLDocument::ReadObject(IXMLPropertyBag& object, std::string_view section) {
    lastReadOK_ = false;
    pugi::xml_node e = FindSection(section);
    if (!e) return;
    PropertyBag bag(e);
    object.ReadProperties(bag);
    lastReadOK_ = true;
}

void XMLDocument::Load(const std::string& path, bool& ok) {
    ok = false;
    lastReadOK_ = false;
    // The encoding is detected (a byte-order mark or UTF-16 is accepted); UTF-8 otherwise.
    pugi::xml_parse_result r = doc_.load_file(path.c_str(), kParseFlags, pugi::encoding_auto);
    if (r) {
        // Exactly one element at the top, the bag's root; blank text around it is allowed.
        int elements = 0;
        bool stray = false;
        for (pugi::xml_node c = doc_.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element)
                ++elements;
            else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                stray = stray || !isBlank(c.value());
        }
        ok = elements == 1 && !stray && std::string_view(doc_.document_element().name()) == kRoot;
    }
    if (!ok) Reset();
}

void XMLDocument::Save(const std::string& path, bool& ok) {
    ok = false;
    std::ostringstream out;
    doc_.save(out, "", kFormatFlags, pugi::encoding_utf8);
    std::string data = out.str();
    data += "\r\n";

    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return;
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool good = ::fchmod(fd, mode) == 0;
    size_t done = 0;
    while (good && done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            good = false;
        else
            done += static_cast<size_t>(n);
    }
    good = good && ::fsync(fd) == 0;
    good = (::close(fd) == 0) && good;
    if (good) good = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!good) {
        ::unlink(tmp.c_str());
        return;
    }
    ok = true;
}

std::string XMLDocument::Version() const {
    return QEL_XML_VERSION;
}

} // namespace qelXML3
