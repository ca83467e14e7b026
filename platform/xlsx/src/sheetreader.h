// The reader of one worksheet part, an XML event handler, and the attribute
// helpers its two sources share: sheetreader.cpp takes the events, the kept
// elements and parts, sheet properties and view, conditional formats,
// validation, hyperlinks and protection; sheetcells.cpp the columns, rows,
// cells, merged areas and styles.
#pragma once

#include "following.h"
#include "reader.h"
#include "textruns.h"
#include "xmlstream.h"

#include <pugixml.hpp>

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

inline std::string_view Attr(const std::vector<XmlAttr>& attrs, std::string_view local) {
    for (const XmlAttr& a : attrs)
        if (a.name.uri.empty() && a.name.local == local) return a.value;
    return {};
}

inline bool HasAttr(const std::vector<XmlAttr>& attrs, std::string_view local) {
    for (const XmlAttr& a : attrs)
        if (a.name.uri.empty() && a.name.local == local) return true;
    return false;
}

// r:id and the like.
inline std::string_view RelAttr(const std::vector<XmlAttr>& attrs, std::string_view local) {
    for (const XmlAttr& a : attrs)
        if (IsRelationshipNamespace(a.name.uri) && a.name.local == local) return a.value;
    return {};
}

inline bool Flag(std::string_view v, bool fallback = false) {
    if (v.empty()) return fallback;
    return v == "1" || v == "true" || v == "on";
}

inline long Integer(std::string_view v, long fallback = 0) {
    long out = fallback;
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() ? out : fallback;
}

inline double Number(std::string_view s, double fallback = 0) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '+'))
        s.remove_prefix(1);
    double d = fallback;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    return r.ec == std::errc() ? d : fallback;
}

struct PendingArray {
    qelxl::Area block;
    std::string text;
};
struct SharedFormula {
    long row, col;
    std::string text;
};

// What one <c> element says, gathered as its events come.
struct CellInfo {
    long row = 0, col = 0;
    long style = 0;
    std::string type;
    std::string value;
    bool hasValue = false;
    std::string formula;
    bool hasFormula = false;
    std::string formulaType, formulaRef;
    long sharedIndex = -1;
    std::string formulaXml; // the whole <f> of a data table
    ItemText inlineText;
    bool hasInline = false;
};

class SheetReader : public XmlHandler {
public:
    SheetReader(ReadContext& ctx, qelxl::Worksheet& ws, long index, const std::string& part)
        : ctx_(ctx), ws_(ws), index_(index), part_(part), formats_(ws.Objects().Formats),
          items_(ctx.theme, ctx.styles->Indexed()) {}

    void Run();
    // What the progress window says while the sheet is read.
    std::string ReadingText() const;

    void Declare(std::string_view prefix, std::string_view uri) override;
    void Start(const XmlName& name, const std::vector<XmlAttr>& attrs, int depth) override;
    void End(const XmlName& name, int depth) override;
    void Text(std::string_view text, int) override;

private:
    const Relationship* Rel(const std::string& id) const;

    // ------------------------------------------------------------ kept elements

    void BeginCapture(const XmlName& name, const std::vector<XmlAttr>& attrs, std::string slot, bool asTree);
    void EndCapture();
    template <class F> void ReadTree(const std::string& xml, F&& read) {
        pugi::xml_document doc;
        if (doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
            read(doc.document_element());
    }
    void KeepUnreferencedParts();
    std::shared_ptr<qelxl::AnchorArea> Anchor(const qelxl::Area& a);
    // Anchors that grow and shrink with the lines inserted and deleted inside them.
    AnchorMaker Growing();
    void Table(const std::shared_ptr<const OpaquePart>& part);
    void Pivot(KeptSheet::Part& p);
    void ThreadedComments(KeptSheet::Part& p);
    std::vector<std::shared_ptr<const qelxl::FormatCondition>> Rules(const pugi::xml_node& formatting,
                                                                     const std::vector<qelxl::Area>& areas);

    // ------------------------------------------------------------ sheet properties and objects

    std::optional<long> TabColor(const std::vector<XmlAttr>& attrs);
    void SheetProperties(const std::vector<XmlAttr>& attrs);
    std::string FormulaText(const pugi::xml_node& n, bool list) const;
    void Validation(const pugi::xml_node& n);
    void Link(const std::vector<XmlAttr>& attrs);
    void View(const pugi::xml_node& v);
    void Protection();

    // ------------------------------------------------------------ the grid

    void SheetFormat(const std::vector<XmlAttr>& attrs);
    void ApplyStyle(const qelxl::Area& a, long index);
    void Column(const std::vector<XmlAttr>& attrs);
    void Row(const std::vector<XmlAttr>& attrs);
    void Merge(std::string_view ref);
    void CellStart(const std::vector<XmlAttr>& attrs);
    qelxl::Variant Value();
    const ItemText* Item();
    void CellEnd();
    void Formula(long r, long col, const std::string& text, const qelxl::Variant& value);
    void ArrayCells(const qelxl::Area& block);
    void Arrays();
    void FitRows();

    ReadContext& ctx_;
    qelxl::Worksheet& ws_;
    long index_;
    std::string part_;
    qelxl::FormatGrid& formats_;
    std::vector<Relationship> rels_;
    std::shared_ptr<KeptSheet> kept_;
    std::map<std::string, std::string, std::less<>> scope_;
    bool sawRoot_ = false, unqualified_ = false;
    std::string top_; // the top-level element being read
    std::unique_ptr<FragmentWriter> capture_;
    std::string captureSlot_;
    std::vector<std::string> captureIds_;
    std::vector<qelxl::Area> condition_;
    std::string views_, validations_, drawing_, legacy_;
    bool sawProtection_ = false;
    bool unlockedColumns_ = false; // a column's style unlocks its cells
    std::vector<std::pair<std::string, std::string>> protectionValues_;
    std::vector<std::string> linkIds_;
    long rowNo_ = 0, colNo_ = 0;
    long rowsRead_ = 0;
    std::set<long> heightGiven_;              // rows with a height in the file
    std::map<long, std::vector<long>> toFit_; // rows with wrapped or turned texts: their columns
    CellInfo cell_;
    std::string* text_ = nullptr;
    bool inItem_ = false;
    ItemCollector items_;
    std::vector<PendingArray> arrays_;
    double arrayCells_ = 0; // cells of arrays_'s blocks
    std::map<long, SharedFormula> shared_;
};

} // namespace qel::xlsx::detail
