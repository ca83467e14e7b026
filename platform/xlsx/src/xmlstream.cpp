#include "xmlstream.h"

#include "xmlwriter.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <expat.h>

#include <cstring>
#include <exception>

namespace qel::xlsx::detail {

namespace {

// Expat hands names as "uri local prefix" (separated by this character) when
// they have a namespace, the bare local name otherwise.
constexpr char kSep = '\x01';

XmlName Split(const char* qname) {
    std::string_view s(qname);
    size_t a = s.find(kSep);
    if (a == std::string_view::npos) return XmlName{{}, s, {}};
    size_t b = s.find(kSep, a + 1);
    XmlName n;
    n.uri = s.substr(0, a);
    n.local = b == std::string_view::npos ? s.substr(a + 1) : s.substr(a + 1, b - a - 1);
    if (b != std::string_view::npos) n.prefix = s.substr(b + 1);
    return n;
}

struct Parse {
    Parse(XmlHandler& h, const std::string& p) : handler(h), part(p) {}
    XML_Parser parser = nullptr;
    XmlHandler& handler;
    const std::string& part;
    int depth = 0;
    bool tooDeep = false;
    // A handler's error, held while expat unwinds: an exception thrown through
    // its frames would skip its own clean-up (the namespace bindings of an
    // empty element leak).
    std::exception_ptr failure;
    std::vector<XmlAttr> attrs;
    std::string text; // character data gathered until the next tag
    int textDepth = 0;

    void Flush() {
        if (text.empty()) return;
        handler.Text(text, textDepth);
        text.clear();
    }

    // Runs a handler's work unless the parse has stopped; an error stops it.
    template <class Work> static void Guarded(void* data, Work work) {
        auto* p = static_cast<Parse*>(data);
        if (p->failure || p->tooDeep) return;
        try {
            work(*p);
        } catch (...) {
            p->failure = std::current_exception();
            XML_StopParser(p->parser, XML_FALSE);
        }
    }
    static void OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
        Guarded(data, [&](Parse& p) {
            p.Flush();
            if (++p.depth > kMaxXmlDepth) {
                p.tooDeep = true;
                XML_StopParser(p.parser, XML_FALSE);
                return;
            }
            p.attrs.clear();
            for (const XML_Char** a = atts; *a; a += 2)
                p.attrs.push_back(XmlAttr{Split(a[0]), a[1]});
            p.handler.Start(Split(name), p.attrs, p.depth);
        });
    }
    static void OnEnd(void* data, const XML_Char* name) {
        Guarded(data, [&](Parse& p) {
            p.Flush();
            p.handler.End(Split(name), p.depth);
            --p.depth;
        });
    }
    static void OnText(void* data, const XML_Char* s, int len) {
        Guarded(data, [&](Parse& p) {
            p.textDepth = p.depth;
            p.text.append(s, static_cast<size_t>(len));
        });
    }
    static void OnDeclare(void* data, const XML_Char* prefix, const XML_Char* uri) {
        Guarded(data, [&](Parse& p) { p.handler.Declare(prefix ? prefix : "", uri ? uri : ""); });
    }
};

class Parser {
public:
    Parser(XmlHandler& handler, const std::string& part) : state_(handler, part) {
        parser_ = XML_ParserCreateNS(nullptr, kSep);
        if (!parser_) qel::RaiseRuntime(qel::vb::OutOfMemory);
        state_.parser = parser_;
        XML_SetReturnNSTriplet(parser_, 1);
        XML_SetUserData(parser_, &state_);
        XML_SetElementHandler(parser_, &Parse::OnStart, &Parse::OnEnd);
        XML_SetCharacterDataHandler(parser_, &Parse::OnText);
        XML_SetStartNamespaceDeclHandler(parser_, &Parse::OnDeclare);
    }
    ~Parser() { XML_ParserFree(parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void Feed(const char* data, size_t size, bool last) {
        // Expat takes int lengths: a huge chunk goes in pieces.
        do {
            int n = static_cast<int>(std::min<size_t>(size, 1 << 30));
            bool final = last && static_cast<size_t>(n) == size;
            if (XML_Parse(parser_, data, n, final ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) Fail();
            data += n;
            size -= static_cast<size_t>(n);
        } while (size > 0);
    }

private:
    [[noreturn]] void Fail() {
        if (state_.failure) std::rethrow_exception(state_.failure);
        if (state_.tooDeep)
            qel::Raise(kTooDeep, kErrorSource,
                       "The part \"" + state_.part + "\" nests elements deeper than the reader allows (" +
                           std::to_string(kMaxXmlDepth) + " levels)");
        qel::Raise(kBadXml, kErrorSource,
                   "The part \"" + state_.part + "\" is not well-formed XML (" +
                       XML_ErrorString(XML_GetErrorCode(parser_)) + " at line " +
                       std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                       std::to_string(XML_GetCurrentColumnNumber(parser_)) + ")");
    }
    XML_Parser parser_;
    Parse state_;
};

} // namespace

void StreamPart(ZipReader& zip, const std::string& part, XmlHandler& handler) {
    Parser p(handler, part);
    zip.Stream(part, [&](const char* data, size_t size) { p.Feed(data, size, false); });
    p.Feed("", 0, true);
}

void StreamText(std::string_view text, const std::string& partName, XmlHandler& handler) {
    Parser p(handler, partName);
    p.Feed(text.data(), text.size(), true);
}

bool IsMainNamespace(std::string_view uri) {
    return uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

bool IsRelationshipNamespace(std::string_view uri) {
    return uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
           uri == "http://purl.oclc.org/ooxml/officeDocument/relationships";
}

// ---------------------------------------------------------------- fragments

namespace {
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kMarkup = "http://schemas.openxmlformats.org/markup-compatibility/2006";
} // namespace

void FragmentWriter::Declare(std::string_view prefix, std::string_view uri) {
    scope_.insert_or_assign(std::string(prefix), std::string(uri));
}

void FragmentWriter::Use(std::string_view prefix, std::string_view uri) {
    if (uri == kXmlNamespace) return;
    used_.emplace(std::string(prefix), std::string(uri));
}

std::string FragmentWriter::QName(const XmlName& n, bool element) {
    if (n.uri.empty()) return std::string(n.local);
    if (element && unprefixed_ && IsMainNamespace(n.uri)) {
        Use("", n.uri);
        return std::string(n.local);
    }
    Use(n.prefix, n.uri);
    if (n.prefix.empty()) return std::string(n.local);
    return std::string(n.prefix) + ":" + std::string(n.local);
}

void FragmentWriter::Start(const XmlName& name, const std::vector<XmlAttr>& attrs) {
    if (openTag_) body_ += '>';
    body_ += '<';
    body_ += QName(name, true);
    for (const XmlAttr& a : attrs) {
        body_ += ' ';
        body_ += QName(a.name, false);
        body_ += "=\"";
        AppendEscaped(body_, a.value, true, false);
        body_ += '"';
        // Prefixes named in an mc:Ignorable list must be declared too.
        if (a.name.uri == kMarkup && (a.name.local == "Ignorable" || a.name.local == "ProcessContent")) {
            std::string_view list = a.value;
            while (!list.empty()) {
                size_t sp = list.find(' ');
                std::string_view p = list.substr(0, sp);
                if (auto it = scope_.find(p); !p.empty() && it != scope_.end()) Use(p, it->second);
                if (sp == std::string_view::npos) break;
                list.remove_prefix(sp + 1);
            }
        }
    }
    if (depth_ == 0) rootEnd_ = body_.size();
    openTag_ = true;
    ++depth_;
}

void FragmentWriter::End(const XmlName& name) {
    --depth_;
    if (openTag_) {
        body_ += "/>";
        openTag_ = false;
    } else {
        body_ += "</";
        body_ += QName(name, true);
        body_ += '>';
    }
}

void FragmentWriter::Text(std::string_view text) {
    if (openTag_) {
        body_ += '>';
        openTag_ = false;
    }
    AppendEscaped(body_, text, false, false);
}

std::string FragmentWriter::Take() {
    std::string decls;
    for (const auto& [prefix, uri] : used_) {
        decls += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
        AppendEscaped(decls, uri, true, false);
        decls += '"';
    }
    std::string out = std::move(body_);
    out.insert(rootEnd_, decls);
    body_.clear();
    used_.clear();
    rootEnd_ = 0;
    return out;
}

} // namespace qel::xlsx::detail
