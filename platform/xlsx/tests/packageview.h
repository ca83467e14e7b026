// A workbook package as the tests compare two of them: each part under a name
// that says how it is reached from the package's root, its relationships
// walked ("officeDocument/worksheet2/drawing1/chart3"), so that part names and
// relationship ids do not count; each XML part as canonical lines, one an
// element: its path, its attributes sorted, its text. Prefixes give way to
// the namespaces they stand for, true and false to 1 and 0, and attributes
// the schema gives a default are left out at that default. A worksheet's
// cells show their texts instead of string-table numbers and their formats
// instead of style numbers, and a conditional format its differential
// format, so that the two tables count only through what they give the cells.
#pragma once

#include "package.h"
#include "parts.h"
#include "styles.h"
#include "zipio.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xlsxtest {

namespace canon {

namespace xd = qel::xlsx::detail;

// Short names of the namespaces the parts use; others stay as "{uri}".
inline std::string Alias(const std::string& uri) {
    // Built once, on the first call. The main, content-type and package-relationship namespaces
    // share the empty alias, so their elements appear as bare local names, which are what the
    // tests on "row", "c" or "dimension" further down look for.
    static const std::map<std::string, std::string> kAliases = {
        {xd::ns::kMain, ""},
        {xd::ns::kRel, "r"},
        {xd::ns::kDrawing, "xdr"},
        {xd::ns::kA, "a"},
        {xd::ns::kChart, "c"},
        {xd::ns::kMc, "mc"},
        {xd::ns::kContentTypes, ""},
        {xd::ns::kPackageRel, ""},
        {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", "cp"},
        {"http://purl.org/dc/elements/1.1/", "dc"},
        {"http://purl.org/dc/terms/", "dcterms"},
        {"http://purl.org/dc/dcmitype/", "dcmitype"},
        {"http://www.w3.org/2001/XMLSchema-instance", "xsi"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", "ep"},
        {"urn:schemas-microsoft-com:vml", "v"},
        {"urn:schemas-microsoft-com:office:office", "o"},
        {"urn:schemas-microsoft-com:office:excel", "x"},
        {"http://www.w3.org/XML/1998/namespace", "xml"},
    };
    // An unknown URI keeps its full text in braces, so two different unknown namespaces stay apart
    // in the lines. "{urn:a:b}" holds colons of its own, which LocalOf has to allow for.
    auto it = kAliases.find(uri);
    return it != kAliases.end() ? it->second : "{" + uri + "}";
}

// Attributes at the value the schema gives them when they are missing, by
// element and attribute (local names).
inline const std::set<std::string>& Defaults() {
    // An entry must be spelled just as Lines builds its key: local element name, a space, the
    // attribute name, "=", the value after Flag. So "hidden=0" also catches hidden="false", but
    // "scale=100" would not catch "100.0". The element's namespace is not part of the key, so a
    // new entry applies to any element with that local name.
    static const std::set<std::string> kDefaults = {
        // Worksheets.
        "row customFormat=0",
        "row hidden=0",
        "row customHeight=0",
        "row outlineLevel=0",
        "row collapsed=0",
        "row thickTop=0",
        "row thickBot=0",
        "c t=n",
        "c cm=0",
        "c vm=0",
        "c ph=0",
        "col collapsed=0",
        "col hidden=0",
        "col outlineLevel=0",
        "col style=0",
        "col customWidth=0",
        "col bestFit=0",
        "col phonetic=0",
        "sheetView showFormulas=0",
        "sheetView showGridLines=1",
        "sheetView showRowColHeaders=1",
        "sheetView showZeros=1",
        "sheetView rightToLeft=0",
        "sheetView tabSelected=0",
        "sheetView showOutlineSymbols=1",
        "sheetView defaultGridColor=1",
        "sheetView view=normal",
        "sheetView topLeftCell=A1",
        "sheetView colorId=64",
        "sheetView zoomScale=100",
        "sheetView zoomScaleNormal=0",
        "sheetView zoomScalePageLayoutView=0",
        "sheetView zoomScaleSheetLayoutView=0",
        "sheetView windowProtection=0",
        "sheetView showRuler=1",
        "sheetView showWhiteSpace=1",
        "selection pane=topLeft",
        "selection activeCell=A1",
        "selection activeCellId=0",
        "selection sqref=A1",
        "pane xSplit=0",
        "pane ySplit=0",
        "pane state=split",
        "pane activePane=topLeft",
        "sheetFormatPr zeroHeight=0",
        "sheetFormatPr outlineLevelRow=0",
        "sheetFormatPr outlineLevelCol=0",
        "sheetFormatPr customHeight=0",
        "sheetFormatPr thickTop=0",
        "sheetFormatPr thickBottom=0",
        "sheetFormatPr baseColWidth=8",
        "sheetPr filterMode=0",
        "sheetPr published=1",
        "sheetPr syncHorizontal=0",
        "sheetPr syncVertical=0",
        "sheetPr transitionEvaluation=0",
        "sheetPr transitionEntry=0",
        "sheetPr enableFormatConditionsCalculation=1",
        "pageSetUpPr autoPageBreaks=1",
        "pageSetUpPr fitToPage=0",
        "outlinePr summaryBelow=1",
        "outlinePr summaryRight=1",
        "outlinePr applyStyles=0",
        "outlinePr showOutlineSymbols=1",
        "f t=normal",
        "f aca=0",
        "f ca=0",
        "f bx=0",
        "f dt2D=0",
        "f dtr=0",
        "f del1=0",
        "f del2=0",
        "dataValidation type=none",
        "dataValidation errorStyle=stop",
        "dataValidation operator=between",
        "dataValidation allowBlank=0",
        "dataValidation showDropDown=0",
        "dataValidation showInputMessage=0",
        "dataValidation showErrorMessage=0",
        "dataValidation imeMode=noControl",
        "dataValidations disablePrompts=0",
        "cfRule stopIfTrue=0",
        "cfRule aboveAverage=1",
        "cfRule percent=0",
        "cfRule bottom=0",
        "cfRule equalAverage=0",
        "printOptions headings=0",
        "printOptions gridLines=0",
        "printOptions gridLinesSet=1",
        "printOptions horizontalCentered=0",
        "printOptions verticalCentered=0",
        "pageSetup paperSize=1",
        "pageSetup scale=100",
        "pageSetup firstPageNumber=1",
        "pageSetup fitToWidth=1",
        "pageSetup fitToHeight=1",
        "pageSetup pageOrder=downThenOver",
        "pageSetup orientation=default",
        "pageSetup usePrinterDefaults=1",
        "pageSetup blackAndWhite=0",
        "pageSetup draft=0",
        "pageSetup cellComments=none",
        "pageSetup useFirstPageNumber=0",
        "pageSetup errors=displayed",
        "pageSetup horizontalDpi=600",
        "pageSetup verticalDpi=600",
        "pageSetup copies=1",
        "headerFooter differentOddEven=0",
        "headerFooter differentFirst=0",
        "headerFooter scaleWithDoc=1",
        "headerFooter alignWithMargins=1",
        "sheetProtection sheet=0",
        "sheetProtection objects=0",
        "sheetProtection scenarios=0",
        "sheetProtection formatCells=1",
        "sheetProtection formatColumns=1",
        "sheetProtection formatRows=1",
        "sheetProtection insertColumns=1",
        "sheetProtection insertRows=1",
        "sheetProtection insertHyperlinks=1",
        "sheetProtection deleteColumns=1",
        "sheetProtection deleteRows=1",
        "sheetProtection selectLockedCells=0",
        "sheetProtection sort=1",
        "sheetProtection autoFilter=1",
        "sheetProtection pivotTables=1",
        "sheetProtection selectUnlockedCells=0",
        "filterColumn hiddenButton=0",
        "filterColumn showButton=1",
        // The workbook.
        "workbookPr date1904=0",
        "workbookPr showObjects=all",
        "workbookPr backupFile=0",
        "workbookView visibility=visible",
        "workbookView minimized=0",
        "workbookView showHorizontalScroll=1",
        "workbookView showVerticalScroll=1",
        "workbookView showSheetTabs=1",
        "workbookView tabRatio=600",
        "workbookView firstSheet=0",
        "workbookView activeTab=0",
        "workbookView autoFilterDateGrouping=1",
        "sheet state=visible",
        "definedName function=0",
        "definedName hidden=0",
        "definedName vbProcedure=0",
        "definedName xlm=0",
        "definedName publishToServer=0",
        "definedName workbookParameter=0",
        "calcPr calcMode=auto",
        "calcPr fullCalcOnLoad=0",
        "calcPr refMode=A1",
        "calcPr iterate=0",
        "calcPr iterateCount=100",
        "calcPr iterateDelta=0.001",
        "calcPr fullPrecision=1",
        "calcPr calcCompleted=1",
        "calcPr calcOnSave=1",
        "calcPr concurrentCalc=1",
        "calcPr forceFullCalc=0",
        // Cell formats.
        "xf applyNumberFormat=0",
        "xf applyFont=0",
        "xf applyFill=0",
        "xf applyBorder=0",
        "xf applyAlignment=0",
        "xf applyProtection=0",
        "xf quotePrefix=0",
        "xf pivotButton=0",
        "alignment horizontal=general",
        "alignment vertical=bottom",
        "alignment textRotation=0",
        "alignment wrapText=0",
        "alignment indent=0",
        "alignment shrinkToFit=0",
        "alignment justifyLastLine=0",
        "alignment relativeIndent=0",
        "alignment readingOrder=0",
        "protection locked=1",
        "protection hidden=0",
        "border diagonalUp=0",
        "border diagonalDown=0",
        "border outline=1",
        "patternFill patternType=none",
        "b val=1",
        "i val=1",
        "strike val=1",
        "u val=single",
        "condense val=1",
        "extend val=1",
        "outline val=1",
        "shadow val=1",
        // Comments.
        "comment shapeId=0",
        "cellStyle hidden=0",
    };
    return kDefaults;
}

// An attribute's value as the lines show it: quotes and line ends escaped.
inline std::string Quoted(const std::string& value) {
    // The escapes keep an element on one line of output and make the closing quote unambiguous:
    // a"b becomes "a&quot;b" between its quotes.
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += "&quot;";
        else if (c == '\n')
            out += "&#10;";
        else
            out += c;
    }
    return out + "\"";
}

// Lines calls this on each attribute value it keeps or tests, before the lookup in Defaults, whose
// entries know only 1 and 0. The match is exact and in lower case; other text passes through
// unchanged.
inline std::string Flag(std::string value) {
    if (value == "true") return "1";
    if (value == "false") return "0";
    return value;
}

// The prefixes in scope, by prefix ("" for the default namespace).
using Scope = std::map<std::string, std::string>;

// The scope comes in by value: the caller's map is left alone, so what an element declares reaches
// its descendants but not its siblings.
inline Scope Declared(const pugi::xml_node& n, Scope scope) {
    for (pugi::xml_attribute a : n.attributes()) {
        std::string_view name = a.name();
        // The default namespace goes under the empty key, where Qualified looks up an element name
        // without a prefix.
        if (name == "xmlns") scope[""] = a.value();
        if (name.substr(0, 6) == "xmlns:") scope[std::string(name.substr(6))] = a.value();
    }
    return scope;
}

// "prefix:local" with the prefix the namespace's alias; an attribute without
// a prefix has none.
inline std::string Qualified(std::string_view name, const Scope& scope, bool attribute) {
    // With x bound to the main namespace, "x:row" becomes "row", the same as a plain "row" where
    // that namespace is the default. An attribute under any prefix bound to the relationships
    // namespace becomes "r:...", which Lines relies on to find relationship ids.
    size_t colon = name.find(':');
    std::string prefix = colon == std::string_view::npos ? "" : std::string(name.substr(0, colon));
    std::string local(colon == std::string_view::npos ? name : name.substr(colon + 1));
    // By the XML namespace rules the default namespace does not reach attributes, so this must
    // return before the lookup, which would find the element's default under the empty key.
    if (attribute && prefix.empty()) return local;
    // The xml prefix is bound by the standard without a declaration, so the scope may not hold it.
    if (prefix == "xml") return "xml:" + local;
    auto it = scope.find(prefix);
    // An undeclared prefix stays as it was written.
    std::string alias = it == scope.end() ? prefix : Alias(it->second);
    return alias.empty() ? local : alias + ":" + local;
}

inline std::string LocalOf(const std::string& qualified) {
    // The search runs from the end because a "{uri}" alias can hold colons: "{urn:a:b}:row" gives
    // "row", where the first colon would give "a:b}:row".
    size_t colon = qualified.rfind(':');
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

// How an element's attributes and children are written, for the parts that
// resolve numbers of other parts.
struct Rewrite {
    // Relationship ids of the part: the name of what they point to.
    std::map<std::string, std::string> rels;
    // Attribute value (by "element attribute", local names) into its text.
    std::map<std::string, std::function<std::string(const std::string&)>> values;
    // An element whose children are written from another text (a cell's
    // string-table number): its canonical lines instead, given the element.
    std::function<bool(const pugi::xml_node&, const std::string& path, std::vector<std::string>& out)>
        element;
};

// Settings elements that say nothing without attributes or children: the
// same as none.
inline bool SaysNothing(const std::string& local) {
    // Lines asks this after it has dropped the default attributes, so <sheetPr filterMode="0"/>
    // vanishes and equals a missing sheetPr. An element whose mere presence means something must
    // not be listed here.
    static const std::set<std::string> kSettings = {"selection",   "sheetPr",   "sheetFormatPr",
                                                    "pageSetUpPr", "outlinePr", "printOptions",
                                                    "workbookPr",  "calcPr"};
    return kSettings.count(local) > 0;
}

// A number as other programs write one: to 15 significant digits.
inline std::string Number(const std::string& text) {
    char* end = nullptr;
    // "0.30000000000000004" becomes "0.3" and "1.0" becomes "1", so two spellings of one value
    // compare equal. Text that is not a number to its last character is returned as it came; empty
    // text needs its own test, since strtod then stops at the terminator just as after a full
    // number.
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end) return text;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Writes one element and then its descendants, parent first, in document order. The steps depend
// on each other: the hook may take over before anything is written, the text is gathered before
// the attributes because xml:space is judged by it, and defaults are dropped before numbers are
// replaced by texts.
inline void Lines(const pugi::xml_node& n, const Scope& outer, const std::string& parent, const Rewrite& rw,
                  std::vector<std::string>& out) {
    // An element's own declarations hold for its own name too, so they are added before the name
    // is resolved.
    Scope scope = Declared(n, outer);
    std::string name = Qualified(n.name(), scope, false);
    // Taken before a "[...]" is added to the name, so that the tests below can compare with plain
    // "row" or "c".
    const std::string local = LocalOf(name);
    // Rows and cells carry their places in the path, so that what they hold
    // says where it is.
    if ((local == "row" || local == "c") && n.attribute("r"))
        name += std::string("[") + n.attribute("r").value() + "]";
    // A palette's colours by their numbers.
    if (local == "rgbColor") {
        // The number counts the element siblings in front, from 0: the third colour is
        // "rgbColor[2]". Without it a colour that moved would give the same line at its new place.
        long i = 0;
        for (pugi::xml_node p = n.previous_sibling(); p; p = p.previous_sibling())
            i += p.type() == pugi::node_element;
        name += "[" + std::to_string(i) + "]";
    }
    std::string path = parent.empty() ? name : parent + "/" + name;
    // The hook gets the path with this element's step already in it. When it returns true, nothing
    // more is written here for the element or its children; whatever the hook pushed to out,
    // perhaps nothing, stands in for them.
    if (rw.element && rw.element(n, path, out)) return;
    std::vector<std::string> attrs;
    // The element's own text and CDATA pieces are joined, even when child elements lie between
    // them. Text inside children is left to their own lines.
    std::string text;
    bool children = false;
    for (pugi::xml_node c : n.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
        children = children || c.type() == pugi::node_element;
    }
    for (pugi::xml_attribute a : n.attributes()) {
        std::string_view an = a.name();
        // Declarations are already used up in the names; left in, they would make a mere change of
        // prefix a difference.
        if (an == "xmlns" || an.substr(0, 6) == "xmlns:") continue;
        std::string qa = Qualified(an, scope, true);
        std::string value = Flag(a.value());
        // The place is already in the path as "row[3]" or "c[B3]", so it is not repeated as an
        // attribute.
        if ((local == "row" || local == "c") && qa == "r") continue;
        // xml:space only counts where the text has space at an end.
        if (qa == "xml:space" && (text.empty() || (!std::isspace(static_cast<unsigned char>(text.front())) &&
                                                   !std::isspace(static_cast<unsigned char>(text.back())))))
            continue;
        // This lookup must come before the rewriting below. A column's style="0" is dropped here;
        // once turned into a format's text it could no longer match its entry.
        if (Defaults().count(local + " " + qa + "=" + value)) continue;
        // Spreadsheet colours show no transparency: "00C00000" is "FFC00000".
        if (qa == "rgb" && value.size() == 8) value = "FF" + value.substr(2);
        if (local == "dimension" && qa == "ref") {
            // "A1:A1" is "A1".
            size_t colon = value.find(':');
            // Only a range whose two corners are spelled alike shrinks: "B2:B2" becomes "B2",
            // while "A1:C9" stays.
            if (colon != std::string::npos && value.substr(0, colon) == value.substr(colon + 1))
                value.resize(colon);
        }
        // An id such as "rId3" gives way to the name of what it points to, for example
        // "officeDocument/worksheet1/drawing1", so renumbered ids do not show. An id without an
        // entry keeps its own text.
        if (qa.rfind("r:", 0) == 0)
            if (auto it = rw.rels.find(value); it != rw.rels.end()) value = it->second;
        // The key uses the local attribute name, as in "c s" or "cfRule dxfId". This sees only
        // attributes that are present, which is why Cell treats a cell without a style separately.
        if (auto it = rw.values.find(local + " " + LocalOf(qa)); it != rw.values.end())
            value = it->second(value);
        attrs.push_back(qa + "=" + Quoted(value));
    }
    // Indentation between child elements was kept on loading and must not count as text, so the
    // ends are trimmed. Space that matters at an end shows through the xml:space attribute kept
    // above: <t xml:space="preserve"> </t> gives a line with that attribute and no text.
    size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    if (attrs.empty() && !children && text.empty() && SaysNothing(local)) return;
    // The last step of the parent's path must start with "c[", so this reaches the value right
    // inside a cell, as in "worksheet/sheetData/row[3]/c[B3]". A "v" elsewhere, in a chart for
    // example, keeps its digits.
    if (local == "v" && LocalOf(parent.substr(parent.rfind('/') + 1)).rfind("c[", 0) == 0)
        text = Number(text);
    // Attribute order has no meaning in XML; sorted, two orders give the same line.
    std::sort(attrs.begin(), attrs.end());
    std::string line = path;
    for (const std::string& a : attrs)
        line += " " + a;
    if (!text.empty()) line += " = " + text;
    out.push_back(line);
    // Children get this element's scope and path, so each line can be read, and compared, without
    // the lines above it.
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element) Lines(c, scope, path, rw, out);
}

// The prefixes an element's ancestors declare.
inline Scope ScopeOf(const pugi::xml_node& n) {
    // The walk up meets the nearest ancestor first, so the chain is applied in reverse: the
    // outermost goes in first and a nearer declaration of the same prefix replaces it. The
    // element's own declarations are left out, since Lines adds them itself.
    Scope scope;
    std::vector<pugi::xml_node> chain;
    for (pugi::xml_node p = n.parent(); p; p = p.parent())
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        scope = Declared(*it, scope);
    return scope;
}

// Starts at any element, even deep in a document: paths begin at that element's name, while
// prefixes declared further up still resolve.
inline std::vector<std::string> Lines(const pugi::xml_node& root, const Rewrite& rw = {}) {
    std::vector<std::string> out;
    Lines(root, ScopeOf(root), "", rw, out);
    return out;
}

// The last line ends in a line break too, and no lines give an empty string.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

} // namespace canon

// Either lines or bytes is filled, by xml: a part that parses as XML keeps no bytes, and one that
// does not has no lines.
struct CanonicalPart {
    std::string name; // in its package
    std::string contentType;
    bool xml = false;
    std::vector<std::string> lines; // canonical, for XML
    std::string bytes;              // for other parts
};

// Reads a package in two passes. The first walks the relationships, names and loads every part it
// reaches; the second turns the XML parts into lines. They cannot be merged, since a sheet's lines
// need the names of its targets as well as the string table and styles, which may be visited after
// it. Parts that no relationship leads to do not appear.
class PackageView {
public:
    explicit PackageView(const std::string& file) : zip_(FileBytes(file), qel::xlsx::Limits{}) {
        for (const std::string& n : zip_.Names())
            names_.insert(n);
        // Must run before the walk, as Visit looks up each part's content type in types_.
        ContentTypes();
        // Names at the root get no number, so the workbook is plain "officeDocument", the stem
        // that Related builds on.
        for (const auto& r : Rels(""))
            Visit(r.target, std::string(qel::xlsx::detail::rel::Kind(r.type)));
        // Starts only when the walk is complete, so docs_ and relTargets_ are filled for all
        // parts.
        for (auto& [logical, part] : parts_)
            Canonicalise(logical, part);
    }

    // Parts by the name that says how they are reached.
    const std::map<std::string, CanonicalPart>& Parts() const { return parts_; }
    // The document of a part by that name.
    const pugi::xml_document& Document(const std::string& logical) const { return *docs_.at(logical); }

private:
    using Rel = qel::xlsx::detail::Relationship;

    // An empty name stands for the package itself. A part without a relationships part has none,
    // which is the normal case for a leaf such as an image.
    std::vector<Rel> Rels(const std::string& part) {
        std::string relsPart = part.empty() ? "_rels/.rels" : qel::xlsx::detail::RelsPartOf(part);
        if (!names_.count(relsPart)) return {};
        pugi::xml_document d;
        std::string text = zip_.Read(relsPart);
        d.load_buffer(text.data(), text.size());
        return qel::xlsx::detail::ParseRels(d, part);
    }

    void ContentTypes() {
        // Without this part types_ stays empty and the walk still goes on.
        if (!names_.count("[Content_Types].xml")) return;
        std::string text = zip_.Read("[Content_Types].xml");
        pugi::xml_document d;
        d.load_buffer(text.data(), text.size());
        types_ = qel::xlsx::detail::ParseContentTypes(d);
    }

    // Names the part and, in the order the part refers to them (then in the
    // order of its relationships), what it points to.
    void Visit(const std::string& part, const std::string& logical) {
        // The first route to a part gives it its name; later routes stop here, which also ends
        // cycles. A target that is not in the package is passed over.
        if (logicalOf_.count(part) || !names_.count(part)) return;
        // Recorded before the recursion below, so that a part whose relationships lead back to it
        // finds itself already named.
        logicalOf_[part] = logical;
        CanonicalPart& p = parts_[logical];
        p.name = part;
        p.contentType = qel::xlsx::detail::ContentTypeOf(types_, part);
        std::string data = zip_.Read(part);
        auto doc = std::make_unique<pugi::xml_document>();
        // Whether a part counts as XML depends on whether it parses, not on its content type. The
        // extra flag keeps text nodes made of white space alone, which the default mode drops, so
        // a string of a single space is not lost. pugixml works on its own copy, so data need not
        // outlive this call.
        p.xml = doc->load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!p.xml) p.bytes = std::move(data);
        std::vector<Rel> rels = Rels(part);
        // Collects, in document order and without repeats, the values of all attributes with a
        // prefix. These are just candidates: namespace URIs and other values fall away below
        // because no relationship has them as its id.
        std::vector<std::string> order;
        if (p.xml) {
            // A lambda cannot name itself, so it is handed itself as the first argument in order
            // to recurse.
            auto refer = [&](auto& self, const pugi::xml_node& n) -> void {
                for (pugi::xml_attribute a : n.attributes())
                    if (std::string_view(a.name()).find(':') != std::string_view::npos &&
                        std::find(order.begin(), order.end(), a.value()) == order.end())
                        order.push_back(a.value());
                for (pugi::xml_node c : n.children())
                    self(self, c);
            };
            refer(refer, doc->document_element());
        }
        // If the workbook lists its sheets as rId2, rId1, the target of rId2 is "worksheet1"
        // whatever the order in the relationships part. Relationships the XML never mentions
        // follow in their own order, so they still get names.
        std::vector<const Rel*> ordered;
        for (const std::string& id : order)
            for (const Rel& r : rels)
                if (r.id == id) ordered.push_back(&r);
        for (const Rel& r : rels)
            if (std::find(ordered.begin(), ordered.end(), &r) == ordered.end()) ordered.push_back(&r);
        // Numbers run separately for each kind, from 1: drawing1, chart1, chart2. External targets
        // and parts already named by another route use up a number too.
        std::map<std::string, int> counts;
        for (const Rel* r : ordered) {
            std::string kind(qel::xlsx::detail::rel::Kind(r->type));
            std::string sub = logical + "/" + kind + std::to_string(++counts[kind]);
            if (r->external) {
                // Something outside the package has no part to visit, so its id resolves to the
                // target as written.
                relTargets_[logical][r->id] = r->target;
                continue;
            }
            Visit(r->target, sub);
            // Looked up after the visit, because the part may have been named earlier by another
            // route and then keeps that name instead of sub. A target missing from the package is
            // shown by its raw name.
            relTargets_[logical][r->id] = logicalOf_.count(r->target) ? logicalOf_[r->target] : r->target;
        }
        // Stored for parts that failed to parse as well; Canonicalise passes those over.
        docs_[logical] = std::move(doc);
    }

    // The logical name of the part a part of this kind points to (the
    // workbook's string table or styles).
    std::string Related(const std::string& kind) const {
        // Refers to the first part of the kind under the workbook, such as
        // "officeDocument/styles1". An empty result means there is none, and the callers then
        // leave their tables empty.
        const std::string logical = "officeDocument/" + kind + "1";
        return parts_.count(logical) ? logical : std::string();
    }

    void Canonicalise(const std::string& logical, CanonicalPart& p) {
        if (!p.xml) return;
        canon::Rewrite rw;
        // A copy of the ids found by Visit; a part without relationships gets an empty map here.
        rw.rels = relTargets_[logical];
        const std::string& type = p.contentType;
        const bool sheet = type.find("worksheet+xml") != std::string::npos;
        if (sheet) {
            // Both tables are read on the first worksheet and kept for the rest. They must be
            // ready before the lines are built below, as the callbacks read them.
            Strings();
            Styles();
            rw.values["c s"] = [this](const std::string& v) { return Xf(v); };
            // Rows and columns take their numbers from the same format table as cells, so they
            // share the lookup; a column only names the attribute differently.
            rw.values["row s"] = rw.values["c s"];
            rw.values["col style"] = rw.values["c s"];
            rw.values["cfRule dxfId"] = [this](const std::string& v) { return Dxf(v); };
            rw.element = [this](const pugi::xml_node& n, const std::string& path,
                                std::vector<std::string>& out) { return Cell(n, path, out); };
        }
        if (type.find("styles+xml") != std::string::npos) {
            // What the styles give the cells is compared on the cells.
            rw.element = [](const pugi::xml_node& n, const std::string&, std::vector<std::string>&) {
                static const std::set<std::string_view> kOnCells = {
                    "numFmts", "fonts", "fills", "borders", "cellXfs", "cellStyleXfs", "dxfs"};
                return kOnCells.count(qel::xlsx::detail::Local(n)) > 0;
            };
        }
        if (type.find("sharedStrings+xml") != std::string::npos) {
            // The strings are shown on the cells that use them. The table's root element is not an
            // "si", so its own line, with its attributes, remains.
            rw.element = [](const pugi::xml_node& n, const std::string&, std::vector<std::string>&) {
                return qel::xlsx::detail::Local(n) == "si";
            };
        }
        p.lines = canon::Lines(docs_.at(logical)->document_element(), rw);
    }

    // A cell as its texts and formats read: a string-table number as its text.
    bool Cell(const pugi::xml_node& n, const std::string& path, std::vector<std::string>& out) {
        // False hands the element back to Lines for the ordinary treatment, as for rows, columns
        // and everything else that is not a cell.
        if (qel::xlsx::detail::Local(n) != "c") return false;
        std::string_view t = n.attribute("t").value();
        // Numbers, booleans, errors and formula results keep their value as it stands, so they
        // take the ordinary way; just a missing style needs help.
        if (t != "s" && t != "inlineStr") {
            // Without a style the cell has the first format.
            if (!n.attribute("s")) {
                // Lines rewrites attributes that exist, so the cell is copied and given s="0".
                // Without this, a missing s and an explicit 0 would read as different. The copy
                // has no ancestors, so the scope comes from the original.
                pugi::xml_document copy;
                pugi::xml_node c = copy.append_copy(n);
                c.append_attribute("s") = "0";
                canon::Rewrite rw;
                rw.values["c s"] = [this](const std::string& v) { return Xf(v); };
                canon::Scope scope = canon::ScopeOf(n);
                // Lines adds the cell's own step again, so it is cut off here: ".../row[3]/c[B3]"
                // is passed as ".../row[3]".
                canon::Lines(c, scope, path.substr(0, path.rfind('/')), rw, out);
                return true;
            }
            return false;
        }
        // Shared and inline strings get the same line, with t="text", so it does not matter which
        // way a program stored the string.
        std::string line = path + " s=" + canon::Quoted(Xf(n.attribute("s").as_string("0"))) + " t=\"text\"";
        out.push_back(line);
        pugi::xml_node text;
        if (t == "s") {
            // A missing value reads as -1. That, or a number past the table's end, leaves the cell
            // with its first line and no text.
            long i = qel::xlsx::detail::Child(n, "v").text().as_int(-1);
            if (i >= 0 && static_cast<size_t>(i) < strings_.size()) text = strings_[static_cast<size_t>(i)];
        } else {
            text = qel::xlsx::detail::Child(n, "is");
        }
        // The pieces are written under "/is" for both kinds of string: a cell B3 with v=4, where
        // entry 4 is "Total", gives ".../c[B3]/is/t = Total", the same as an inline "Total". Runs
        // and their fonts follow in the same way.
        if (text)
            for (pugi::xml_node c : text.children())
                if (c.type() == pugi::node_element) canon::Lines(c, canon::ScopeOf(c), path + "/is", {}, out);
        return true;
    }

    void Strings() {
        // The flag is set even when no string table is found, so the search is not repeated for
        // each sheet.
        if (stringsRead_) return;
        stringsRead_ = true;
        std::string logical = Related("sharedStrings");
        if (logical.empty()) return;
        // Kept in table order, since a cell's number is the position. The nodes are handles into
        // the document that docs_ owns and need it to stay alive.
        for (pugi::xml_node si : qel::xlsx::detail::Children(docs_.at(logical)->document_element(), "si"))
            strings_.push_back(si);
    }

    // A format's canonical text: the number format's code, the font, fill and
    // border elements, alignment and protection.
    void Styles() {
        if (stylesRead_) return;
        stylesRead_ = true;
        std::string logical = Related("styles");
        if (logical.empty()) return;
        namespace xd = qel::xlsx::detail;
        pugi::xml_node sheet = docs_.at(logical)->document_element();
        // The formats the workbook defines itself, by their id rather than by position.
        std::map<long, std::string> numFmts;
        for (pugi::xml_node n : xd::Children(xd::Child(sheet, "numFmts"), "numFmt"))
            numFmts[n.attribute("numFmtId").as_int()] = n.attribute("formatCode").value();
        // Gives a table's entries as one text each, in order, so that the index in the vector is
        // the number an xf refers to.
        auto pieces = [&](const char* list, const char* item) {
            std::vector<std::string> out;
            for (pugi::xml_node n : xd::Children(xd::Child(sheet, list), item))
                out.push_back(OneLine(n));
            return out;
        };
        std::vector<std::string> fonts = pieces("fonts", "font"), fills = pieces("fills", "fill"),
                                 borders = pieces("borders", "border");
        // A number outside its table shows as "?" instead of stopping the comparison.
        auto at = [](const std::vector<std::string>& v, long i) {
            return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : std::string("?");
        };
        // The position in cellXfs is the style number cells carry, so each xf must add exactly one
        // text, in order.
        for (pugi::xml_node x : xd::Children(xd::Child(sheet, "cellXfs"), "xf")) {
            long id = x.attribute("numFmtId").as_int();
            // The workbook's own code wins over a built-in one with the same id. An id that yields
            // an empty code reads as General.
            std::string code = numFmts.count(id) ? numFmts[id] : xd::BuiltinNumberFormat(id);
            if (code.empty()) code = "General";
            // For id 164 defined as "0.000" this starts: numFmt[0.000] font[font; font/sz
            // val="11"]. The ids themselves, the apply flags and the link to a cell style are left
            // out, so a change in those alone does not show on cells.
            std::string text = "numFmt[" + code + "] font[" + at(fonts, x.attribute("fontId").as_int()) +
                               "] fill[" + at(fills, x.attribute("fillId").as_int()) + "] border[" +
                               at(borders, x.attribute("borderId").as_int()) + "]";
            // An alignment or protection at the defaults says nothing.
            for (const char* part : {"alignment", "protection"})
                if (pugi::xml_node a = xd::Child(x, part); a && OneLine(a) != part) text += " " + OneLine(a);
            xfs_.push_back(text);
        }
        // Read in table order as well, as a rule's dxfId is a position here.
        dxfs_ = pieces("dxfs", "dxf");
    }

    static std::string OneLine(const pugi::xml_node& n) {
        std::string out;
        // <font><b/><sz val="11"/></font> becomes: font; font/b; font/sz val="11". An element left
        // with just its name has nothing but defaults, which Styles uses to skip an alignment or
        // protection.
        std::vector<std::string> lines = canon::Lines(n);
        for (const std::string& l : lines)
            out += (out.empty() ? "" : "; ") + l;
        return out;
    }

    std::string Xf(const std::string& v) const {
        // A negative number turns into a huge index and fails the range check like any other
        // unknown one. The result is then "?" and the number, so "?7" for style 7 in a table of
        // five; without a styles part all numbers read that way.
        size_t i = static_cast<size_t>(std::atol(v.c_str()));
        return i < xfs_.size() ? xfs_[i] : "?" + v;
    }
    std::string Dxf(const std::string& v) const {
        // The same lookup in the differential formats, which are numbered apart from the cell
        // formats.
        size_t i = static_cast<size_t>(std::atol(v.c_str()));
        return i < dxfs_.size() ? dxfs_[i] : "?" + v;
    }

    qel::xlsx::detail::ZipReader zip_;
    // The names of all entries in the archive, asked before any read.
    std::set<std::string> names_;
    qel::xlsx::detail::ContentTypeMap types_;
    // From a part's name in the package to the name it got from the walk; it doubles as the record
    // of visited parts.
    std::map<std::string, std::string> logicalOf_;
    // By the referring part's walked name, then by relationship id, because ids are unique only
    // within one part.
    std::map<std::string, std::map<std::string, std::string>> relTargets_;
    std::map<std::string, CanonicalPart> parts_;
    // Holds the documents by pointer, so they stay put while the map grows and the nodes in
    // strings_ remain valid.
    std::map<std::string, std::unique_ptr<pugi::xml_document>> docs_;
    bool stringsRead_ = false, stylesRead_ = false;
    std::vector<pugi::xml_node> strings_;
    // The texts by style number and by differential format number, filled by Styles.
    std::vector<std::string> xfs_, dxfs_;
};

// A line only one of two packages has: '-' for the first, '+' for the
// second; a whole part when `line` is empty; '~' for a part whose content
// type or bytes differ.
struct Difference {
    // '-', '+' or '~', shown first in Text: a changed cell could read "+
    // officeDocument/worksheet1: " and then its line.
    char sign;
    std::string part, line;
    std::string Text() const { return std::string(1, sign) + " " + part + (line.empty() ? "" : ": " + line); }
};

// The lines of `before` and `after` that differ (a longest common
// subsequence of each part's lines kept), the parts found in one package
// only, and the parts whose content types or other bytes differ.
inline std::vector<Difference> PackageDifferences(const PackageView& before, const PackageView& after) {
    // Parts missing from `after` come first, then the added ones, then the changes in shared parts
    // by name. Equal packages give an empty result.
    std::vector<Difference> out;
    const auto& a = before.Parts();
    const auto& b = after.Parts();
    for (const auto& [name, part] : a)
        if (!b.count(name)) out.push_back({'-', name, {}});
    for (const auto& [name, part] : b)
        if (!a.count(name)) out.push_back({'+', name, {}});
    for (const auto& [name, pa] : a) {
        auto it = b.find(name);
        if (it == b.end()) continue;
        const CanonicalPart& pb = it->second;
        // A changed content type does not end the comparison; the contents are still compared
        // below.
        if (pa.contentType != pb.contentType)
            out.push_back({'~', name, "content type " + pa.contentType + " became " + pb.contentType});
        if (!pa.xml || !pb.xml) {
            // Two parts that are not XML are compared byte for byte. If just one of them parsed,
            // that alone makes a difference, as there are no lines on the other side to compare.
            if (pa.bytes != pb.bytes || pa.xml != pb.xml) out.push_back({'~', name, "other bytes"});
            continue;
        }
        const std::vector<std::string>& x = pa.lines;
        const std::vector<std::string>& y = pb.lines;
        const size_t n = x.size(), m = y.size();
        // lcs[i][j] is the length of the longest common subsequence of x from i on and y from j
        // on. The extra row and column of zeros stand for a side that has run out. Time and memory
        // grow with n times m: two parts of 3000 lines need about nine million entries.
        std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
        // Filled from the end, because an entry needs its neighbours below and to the right. The
        // test comes before the decrement, so the unsigned index stops at 0 without wrapping.
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                lcs[i][j] = x[i] == y[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        size_t i = 0, j = 0;
        // Walks both lists forward and skips the line whose loss keeps the longer common rest. For
        // x = A, B and y = B, skipping A keeps 1 and skipping B keeps 0, so the result is "- A"
        // and B is matched.
        while (i < n || j < m) {
            if (i < n && j < m && x[i] == y[j]) {
                ++i, ++j;
            } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
                // On a tie the added line comes first: A, B against A, C gives "+ C" and then "-
                // B". The test for i == n comes first in the condition, so the row after the last
                // is never read.
                out.push_back({'+', name, y[j++]});
            } else {
                // Reached only with i < n: either y has run out while the loop still goes on, or
                // dropping this line keeps more in common.
                out.push_back({'-', name, x[i++]});
            }
        }
    }
    return out;
}

} // namespace xlsxtest
