// A worksheet part into a worksheet, read as it inflates: properties and
// view, column and row attributes (sizes, outline), cells with their formats,
// texts in several fonts and formulas (shared formulas expanded, array
// formulas over their blocks, formulas the engine cannot read held as text),
// merged areas, validation, hyperlinks, protection, the drawing and the
// notes; what the engine does not model is kept for the next save.
#include "anchors.h"
#include "reader.h"
#include "refs.h"
#include "textruns.h"
#include "xmlstream.h"

#include "qel/error.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

// Elements kept as they are, by their place in the part.
constexpr const char* kKeptSlots[] = {
    "sheetCalcPr",     "protectedRanges",  "scenarios",  "autoFilter",      "sortState",
    "dataConsolidate", "customSheetViews", "phoneticPr", "printOptions",    "pageMargins",
    "pageSetup",       "headerFooter",     "rowBreaks",  "colBreaks",       "customProperties",
    "cellWatches",     "ignoredErrors",    "smartTags",  "legacyDrawingHF", "drawingHF",
    "picture",         "oleObjects",       "controls",   "webPublishItems", "tableParts",
    "extLst"};

bool IsKeptSlot(std::string_view name) {
    for (const char* s : kKeptSlots)
        if (name == s) return true;
    return false;
}

std::string_view Attr(const std::vector<XmlAttr>& attrs, std::string_view local) {
    for (const XmlAttr& a : attrs)
        if (a.name.uri.empty() && a.name.local == local) return a.value;
    return {};
}

bool HasAttr(const std::vector<XmlAttr>& attrs, std::string_view local) {
    for (const XmlAttr& a : attrs)
        if (a.name.uri.empty() && a.name.local == local) return true;
    return false;
}

// r:id and the like.
std::string_view RelAttr(const std::vector<XmlAttr>& attrs, std::string_view local) {
    for (const XmlAttr& a : attrs)
        if (IsRelationshipNamespace(a.name.uri) && a.name.local == local) return a.value;
    return {};
}

bool Flag(std::string_view v, bool fallback = false) {
    if (v.empty()) return fallback;
    return v == "1" || v == "true" || v == "on";
}

long Integer(std::string_view v, long fallback = 0) {
    long out = fallback;
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() ? out : fallback;
}

double Number(std::string_view s, double fallback = 0) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '+'))
        s.remove_prefix(1);
    double d = fallback;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    return r.ec == std::errc() ? d : fallback;
}

// "2024-02-29T13:30:00" (or a date or a time alone) as a serial of the
// 1900 system; nullopt when it does not read.
std::optional<double> IsoDateTime(std::string_view s) {
    long y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    bool date = false;
    auto num = [&](std::string_view part, long& out) {
        auto r = std::from_chars(part.data(), part.data() + part.size(), out);
        return r.ec == std::errc() && r.ptr == part.data() + part.size();
    };
    size_t t = s.find('T');
    std::string_view dpart = t == std::string_view::npos ? s : s.substr(0, t);
    std::string_view tpart = t == std::string_view::npos ? std::string_view() : s.substr(t + 1);
    if (t == std::string_view::npos && s.find(':') != std::string_view::npos) dpart = {}, tpart = s;
    if (!dpart.empty()) {
        if (dpart.size() != 10 || dpart[4] != '-' || dpart[7] != '-' || !num(dpart.substr(0, 4), y) ||
            !num(dpart.substr(5, 2), mo) || !num(dpart.substr(8, 2), d))
            return std::nullopt;
        date = true;
    }
    if (!tpart.empty()) {
        while (!tpart.empty() && (tpart.back() == 'Z'))
            tpart.remove_suffix(1);
        if (tpart.size() < 5 || tpart[2] != ':' || !num(tpart.substr(0, 2), h) ||
            !num(tpart.substr(3, 2), mi))
            return std::nullopt;
        if (tpart.size() > 5) {
            if (tpart[5] != ':') return std::nullopt;
            std::string_view secs = tpart.substr(6);
            auto r = std::from_chars(secs.data(), secs.data() + secs.size(), sec);
            if (r.ec != std::errc()) return std::nullopt;
        }
    }
    double serial = 0;
    if (date) {
        auto ds = DateSerial(y, mo, d);
        if (!ds || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
        serial = *ds;
    }
    auto ts = TimeSerial(h, mi, sec);
    if (!ts) return std::nullopt;
    return serial + *ts;
}

[[noreturn]] void Beyond(const std::string& part, std::string_view what) {
    qel::Raise(kBeyondSheet, kErrorSource,
               "The part \"" + part + "\" holds " + std::string(what) + " outside the worksheet's " +
                   std::to_string(kMaxRows) + " rows and " + std::to_string(kMaxColumns) + " columns");
}

[[noreturn]] void Malformed(const std::string& part, std::string_view what, std::string_view text) {
    std::string quoted(text.substr(0, 40));
    if (text.size() > 40) quoted += "...";
    qel::Raise(kDamaged, kErrorSource,
               "The part \"" + part + "\" holds the malformed " + std::string(what) + " \"" + quoted + "\"");
}

struct PendingArray {
    Area block;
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
    SheetReader(ReadContext& ctx, Worksheet& ws, long index, const std::string& part)
        : ctx_(ctx), ws_(ws), index_(index), part_(part), formats_(ws.Objects().Formats),
          items_(ctx.theme, ctx.styles->Indexed()) {}

    void Run() {
        rels_ = ctx_.Rels(part_);
        kept_ = std::make_shared<KeptSheet>();
        kept_->sheet = &ws_;
        StreamPart(ctx_.zip, part_, *this);
        if (!sawRoot_) qel::Raise(kDamaged, kErrorSource, "The part \"" + part_ + "\" is no worksheet");
        Arrays();
        FitWrappedRows();
        if (!drawing_.empty())
            if (const Relationship* r = Rel(drawing_)) ReadDrawing(ctx_, ws_, index_, r->target);
        std::string comments, vml;
        for (const Relationship& r : rels_)
            if (rel::Kind(r.type) == "comments") comments = r.target;
        if (!legacy_.empty())
            if (const Relationship* r = Rel(legacy_)) vml = r->target;
        if (!comments.empty()) ReadNotes(ctx_, ws_, comments, vml);
        if (!views_.empty()) ReadTree(views_, [&](const pugi::xml_node& n) { View(Child(n, "sheetView")); });
        if (!validations_.empty()) ReadTree(validations_, [&](const pugi::xml_node& n) { Validation(n); });
        if (sawProtection_) Protection();
        KeepUnreferencedParts();
        ws_.Objects().Foreign.push_back(kept_);
    }

    void Declare(std::string_view prefix, std::string_view uri) override {
        scope_.insert_or_assign(std::string(prefix), std::string(uri));
        if (capture_) capture_->Declare(prefix, uri);
        if (inItem_) items_.Declare(prefix, uri);
    }

    void Start(const XmlName& name, const std::vector<XmlAttr>& attrs, int depth) override {
        if (capture_) {
            capture_->Start(name, attrs);
            for (const XmlAttr& a : attrs)
                if (IsRelationshipNamespace(a.name.uri)) captureIds_.emplace_back(a.value);
            return;
        }
        if (depth == 1) {
            // A part that names no namespace at all is read as if it named the main one.
            unqualified_ = name.uri.empty();
            if (name.local != "worksheet" || !(unqualified_ || IsMainNamespace(name.uri)))
                qel::Raise(kDamaged, kErrorSource, "The part \"" + part_ + "\" is no worksheet");
            sawRoot_ = true;
            return;
        }
        const bool main = IsMainNamespace(name.uri) || (unqualified_ && name.uri.empty());
        std::string_view l = name.local;
        if (depth == 2) {
            top_ = main ? std::string(l) : std::string();
            if (!main) {
                // Another namespace at the top (mc:AlternateContent around
                // controls): kept, before the table parts.
                BeginCapture(name, attrs, "tableParts", false);
            } else if (l == "sheetData") {
            } else if (l == "sheetPr") {
                SheetProperties(attrs);
            } else if (l == "sheetFormatPr") {
                SheetFormat(attrs);
            } else if (l == "sheetProtection") {
                sawProtection_ = true;
                protectionValues_.clear();
                for (const XmlAttr& a : attrs)
                    protectionValues_.emplace_back(std::string(a.name.local), std::string(a.value));
            } else if (l == "drawing") {
                drawing_ = std::string(RelAttr(attrs, "id"));
            } else if (l == "legacyDrawing") {
                legacy_ = std::string(RelAttr(attrs, "id"));
            } else if (l == "sheetViews" || l == "dataValidations") {
                BeginCapture(name, attrs, l == "sheetViews" ? "views" : "validations", true);
            } else if (l == "conditionalFormatting") {
                condition_ = ParseRefs(Attr(attrs, "sqref"));
                BeginCapture(name, attrs, "condition", false);
            } else if (IsKeptSlot(l)) {
                BeginCapture(name, attrs, std::string(l), false);
            } else if (l != "cols" && l != "mergeCells" && l != "hyperlinks" && l != "dimension") {
                BeginCapture(name, attrs, "extLst", false);
            }
            return;
        }
        if (top_ == "sheetPr" && depth == 3) {
            if (main && l == "tabColor") {
                if (auto c = TabColor(attrs)) ws_.SetTabColor(c);
            } else {
                BeginCapture(name, attrs, "sheetPr", false);
            }
            return;
        }
        if (top_ == "cols" && depth == 3 && l == "col") return Column(attrs);
        if (top_ == "mergeCells" && depth == 3 && l == "mergeCell") return Merge(Attr(attrs, "ref"));
        if (top_ == "hyperlinks" && depth == 3 && l == "hyperlink") return Link(attrs);
        if (top_ != "sheetData") return;
        if (depth == 3 && l == "row") return Row(attrs);
        if (depth == 4 && l == "c") return CellStart(attrs);
        if (inItem_) return items_.Start(name, attrs, depth - 5);
        if (depth == 5 && l == "v") {
            text_ = &cell_.value;
            cell_.hasValue = true;
        } else if (depth == 5 && l == "f") {
            cell_.hasFormula = true;
            cell_.formulaType = std::string(Attr(attrs, "t"));
            cell_.formulaRef = std::string(Attr(attrs, "ref"));
            cell_.sharedIndex = Integer(Attr(attrs, "si"), -1);
            if (cell_.formulaType == "dataTable")
                BeginCapture(name, attrs, "dataTable", false);
            else
                text_ = &cell_.formula;
        } else if (depth == 5 && l == "is") {
            inItem_ = true;
            cell_.hasInline = true;
        }
    }

    void End(const XmlName& name, int depth) override {
        if (capture_) {
            capture_->End(name);
            if (capture_->Done()) EndCapture();
            return;
        }
        if (top_ != "sheetData") {
            if (depth == 2) top_.clear();
            return;
        }
        if (inItem_) {
            if (depth == 5) {
                inItem_ = false;
                cell_.inlineText = items_.Take();
            } else {
                items_.End(name, depth - 5);
            }
            return;
        }
        if (depth == 5)
            text_ = nullptr;
        else if (depth == 4)
            CellEnd();
        else if (depth == 2)
            top_.clear();
    }

    void Text(std::string_view text, int) override {
        if (capture_)
            capture_->Text(text);
        else if (inItem_)
            items_.Text(text);
        else if (text_)
            text_->append(text);
    }

private:
    const Relationship* Rel(const std::string& id) const {
        for (const Relationship& r : rels_)
            if (r.id == id) return &r;
        return nullptr;
    }

    // ------------------------------------------------------------ kept elements

    void BeginCapture(const XmlName& name, const std::vector<XmlAttr>& attrs, std::string slot, bool asTree) {
        capture_ = std::make_unique<FragmentWriter>(asTree);
        for (const auto& [prefix, uri] : scope_)
            capture_->Declare(prefix, uri);
        captureSlot_ = std::move(slot);
        captureIds_.clear();
        capture_->Start(name, attrs);
        for (const XmlAttr& a : attrs)
            if (IsRelationshipNamespace(a.name.uri)) captureIds_.emplace_back(a.value);
    }

    void EndCapture() {
        std::string xml = capture_->Take();
        capture_.reset();
        if (captureSlot_ == "views") {
            views_ = std::move(xml);
        } else if (captureSlot_ == "validations") {
            validations_ = std::move(xml);
        } else if (captureSlot_ == "condition") {
            KeptSheet::Condition c;
            c.areas = condition_;
            // The rules the sheet can draw; the element goes back as it came.
            std::vector<std::shared_ptr<const FormatCondition>> rules;
            ReadTree(xml, [&](const pugi::xml_node& n) { rules = Rules(n, c.areas); });
            c.xml = ctx_.opaque->Keep(std::move(xml), captureIds_, part_, rels_);
            for (const Area& a : c.areas) {
                if (rules.empty()) formats_.AddFormatCondition(a);
                for (const auto& rule : rules)
                    formats_.AddFormatCondition(a, rule);
            }
            kept_->conditions.push_back(std::move(c));
        } else if (captureSlot_ == "dataTable") {
            cell_.formulaXml = std::move(xml);
        } else {
            kept_->elements.emplace_back(captureSlot_,
                                         ctx_.opaque->Keep(std::move(xml), captureIds_, part_, rels_));
        }
    }

    template <class F> void ReadTree(const std::string& xml, F&& read) {
        pugi::xml_document doc;
        if (doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single))
            read(doc.document_element());
    }

    // Relationships of the sheet that no element names (pivot tables,
    // threaded comments, parts of other programs) are kept with it.
    void KeepUnreferencedParts() {
        std::set<std::string> named{drawing_, legacy_};
        for (const auto& [slot, x] : kept_->elements)
            for (const OpaqueRel& r : x.rels)
                named.insert(r.id);
        for (const KeptSheet::Condition& c : kept_->conditions)
            for (const OpaqueRel& r : c.xml.rels)
                named.insert(r.id);
        for (const std::string& id : linkIds_)
            named.insert(id);
        for (const Relationship& r : rels_) {
            std::string_view kind = rel::Kind(r.type);
            if (named.count(r.id) || kind == "comments" || kind == "hyperlink" || kind == "vmlDrawing" ||
                kind == "drawing")
                continue;
            OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
            if (!r.external) o.part = ctx_.opaque->Part(r.target);
            if (!r.external && !o.part) continue;
            KeptSheet::Part p{std::move(o), "the part \"" + r.target + "\"", {}, {}};
            if (p.rel.part && kind == "pivotTable") Pivot(p);
            if (p.rel.part && kind == "threadedComment") ThreadedComments(p);
            kept_->parts.push_back(std::move(p));
        }
    }

    std::shared_ptr<AnchorArea> Anchor(const Area& a) {
        auto anchor = std::make_shared<AnchorArea>(AnchorArea{a});
        ws_.Objects().Anchors.push_back(anchor);
        return anchor;
    }

    // A pivot table stands on its location.
    void Pivot(KeptSheet::Part& p) {
        pugi::xml_document doc;
        const std::string& data = p.rel.part->data;
        if (!doc.load_buffer(data.data(), data.size())) return;
        pugi::xml_node root = doc.document_element();
        p.what = "the pivot table \"" + std::string(root.attribute("name").value()) + "\"";
        if (auto a = ParseRef(Child(root, "location").attribute("ref").value()))
            p.anchors.push_back(Anchor(*a));
    }

    // Threaded comments stand on their cells and go with the notes there.
    void ThreadedComments(KeptSheet::Part& p) {
        pugi::xml_document doc;
        const std::string& data = p.rel.part->data;
        if (!doc.load_buffer(data.data(), data.size())) return;
        p.what = "the threaded comments";
        std::set<std::pair<long, long>> seen;
        for (pugi::xml_node c : Children(doc.document_element(), "threadedComment")) {
            auto a = ParseRef(c.attribute("ref").value());
            if (!a || !seen.insert({a->row1, a->col1}).second) continue;
            p.anchors.push_back(Anchor(*a));
            const Comment* note = ws_.Objects().Comments.Find(a->row1, a->col1);
            p.notes.emplace_back(*a, note ? note->Text() : std::string());
        }
    }

    // ------------------------------------------------------------ sheet attributes

    std::optional<long> TabColor(const std::vector<XmlAttr>& attrs) {
        // The element's attributes as a colour element reads them.
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("tabColor");
        for (const XmlAttr& a : attrs)
            if (a.name.uri.empty())
                n.append_attribute(std::string(a.name.local).c_str()) = std::string(a.value).c_str();
        return SheetColor(n, ctx_.theme, ctx_.styles->Indexed());
    }

    void SheetProperties(const std::vector<XmlAttr>& attrs) {
        for (const XmlAttr& a : attrs) {
            if (!a.name.uri.empty()) continue;
            if (a.name.local == "codeName") {
                try {
                    ws_.SetCodeName(a.value);
                } catch (const qel::Error&) {
                    ctx_.Warn("The code name \"" + std::string(a.value) + "\" of the sheet \"" +
                              ws_.GetName() + "\" is taken or not allowed; the sheet keeps \"" +
                              ws_.CodeName() + "\".");
                }
            } else {
                kept_->sheetPrAttributes.emplace_back(std::string(a.name.local), std::string(a.value));
            }
        }
    }

    void SheetFormat(const std::vector<XmlAttr>& attrs) {
        // The default width counts the padding as column widths do.
        if (HasAttr(attrs, "defaultColWidth"))
            ws_.SetStandardWidth(
                std::clamp(ColumnWidthFromFile(Number(Attr(attrs, "defaultColWidth"))), 0.0, 255.0));
        else if (HasAttr(attrs, "baseColWidth"))
            ws_.SetStandardWidth(std::clamp(Number(Attr(attrs, "baseColWidth")) + 0.43, 0.0, 255.0));
        if (HasAttr(attrs, "defaultRowHeight"))
            ws_.SetStandardHeight(std::clamp(Number(Attr(attrs, "defaultRowHeight"), 12.75), 0.0, 409.0));
        for (const char* kept : {"customHeight", "zeroHeight", "thickTop", "thickBottom"})
            if (HasAttr(attrs, kept))
                kept_->sheetFormatAttributes.emplace_back(kept, std::string(Attr(attrs, kept)));
    }

    void ApplyStyle(const Area& a, long index) {
        const XfRecord& x = ctx_.styles->Xf(index);
        formats_.Apply(a, [&](CellFormat& f) { f = x.format; });
        if (!x.locked) Range(ws_, a).SetLocked(false);
    }

    void Column(const std::vector<XmlAttr>& attrs) {
        long min = Integer(Attr(attrs, "min")), max = Integer(Attr(attrs, "max"));
        if (min < 1 || max < min) return;
        if (max > kMaxColumns) {
            if (min > kMaxColumns) Beyond(part_, "columns");
            max = kMaxColumns; // whole-sheet ranges of other programs end at the last column
        }
        Range lines = ws_.Range(Range(ws_, Area{1, min, 1, min}).EntireColumn(),
                                Range(ws_, Area{1, max, 1, max}).EntireColumn());
        // A width without customWidth is still the column's width.
        if (HasAttr(attrs, "width")) {
            double width = std::min(255.0, ColumnWidthFromFile(Number(Attr(attrs, "width"))));
            if (std::fabs(width - ws_.StandardWidth()) > 1e-9 || Flag(Attr(attrs, "customWidth")))
                lines.SetColumnWidth(std::max(0.0, width));
        }
        if (Flag(Attr(attrs, "hidden"))) lines.SetHidden(true);
        long outline = Integer(Attr(attrs, "outlineLevel"));
        bool collapsed = Flag(Attr(attrs, "collapsed"));
        if (outline || collapsed) SetLineOutline(ws_, false, min, max, static_cast<int>(outline), collapsed);
        if (long s = Integer(Attr(attrs, "style")); s != 0) ApplyStyle(lines.AreaList().front(), s);
    }

    void Row(const std::vector<XmlAttr>& attrs) {
        long r = rowNo_ + 1;
        if (HasAttr(attrs, "r")) {
            std::string_view text = Attr(attrs, "r");
            long long rr = 0;
            auto res = std::from_chars(text.data(), text.data() + text.size(), rr);
            if (res.ec == std::errc::result_out_of_range) Beyond(part_, "the row " + std::string(text));
            if (res.ec != std::errc() || res.ptr != text.data() + text.size() || rr < 1)
                Malformed(part_, "row number", text);
            if (rr > kMaxRows) Beyond(part_, "the row " + std::to_string(rr));
            r = static_cast<long>(rr);
        }
        if (r > kMaxRows) Beyond(part_, "the row " + std::to_string(r));
        rowNo_ = r;
        colNo_ = 0;
        Range line(ws_, Area{r, 1, r, kMaxColumns});
        if (HasAttr(attrs, "ht")) {
            // A height no one chose (it fits the row's contents) stays one.
            const double ht = std::clamp(Number(Attr(attrs, "ht")), 0.0, 409.0);
            if (Flag(Attr(attrs, "customHeight")))
                line.SetRowHeight(ht);
            else if (std::fabs(ht - ws_.StandardHeight()) > 0.01)
                SetFittedRowHeight(ws_, r, ht);
            heightGiven_.insert(r);
        }
        if (Flag(Attr(attrs, "hidden"))) line.SetHidden(true);
        long outline = Integer(Attr(attrs, "outlineLevel"));
        bool collapsed = Flag(Attr(attrs, "collapsed"));
        if (outline || collapsed) SetLineOutline(ws_, true, r, r, static_cast<int>(outline), collapsed);
        if (Flag(Attr(attrs, "customFormat"))) ApplyStyle(line.AreaList().front(), Integer(Attr(attrs, "s")));
    }

    // ------------------------------------------------------------ cells

    void CellStart(const std::vector<XmlAttr>& attrs) {
        cell_ = CellInfo{};
        long cr = rowNo_, cc = colNo_ + 1;
        if (HasAttr(attrs, "r")) {
            std::string_view ref = Attr(attrs, "r");
            if (!ParseCellRef(ref, cr, cc)) Malformed(part_, "cell reference", ref);
            if (!InSheet(cr, cc)) Beyond(part_, "the cell " + std::string(ref));
        }
        if (cr < 1) Malformed(part_, "cell reference", "(a cell outside any row)");
        if (cc > kMaxColumns) Beyond(part_, "cells");
        colNo_ = cc;
        cell_.row = cr;
        cell_.col = cc;
        cell_.style = Integer(Attr(attrs, "s"));
        cell_.type = std::string(Attr(attrs, "t"));
    }

    Variant Value() {
        const std::string& type = cell_.type;
        if (type == "inlineStr") return Variant(cell_.inlineText.text);
        // An empty <v> is an empty value, not 0.
        if (!cell_.hasValue || cell_.value.empty()) return Variant();
        const std::string& text = cell_.value;
        if (type == "s") {
            long i = Integer(text, -1);
            if (i < 0 || static_cast<size_t>(i) >= ctx_.strings.size())
                qel::Raise(kDamaged, kErrorSource,
                           "The part \"" + part_ + "\" names a shared string that does not exist");
            return Variant(ctx_.strings[static_cast<size_t>(i)].text);
        }
        if (type == "str") return Variant(DecodeEscapes(text));
        if (type == "b") return Variant(text == "1" || text == "true");
        if (type == "e") return Variant(qel::CellErrorFromText(text).value_or(qel::CellError{xlErrValue}));
        if (type == "d") {
            if (auto serial = IsoDateTime(text)) {
                double s = ctx_.book.Date1904() ? *serial - kDate1904Offset : *serial;
                if (s >= 0) return Variant(s);
            }
            return Variant(text);
        }
        return Variant(Number(text));
    }

    // The runs of a text cell, over the font the cell shows.
    const ItemText* Item() {
        if (cell_.type == "inlineStr") return &cell_.inlineText;
        if (cell_.type != "s" || !cell_.hasValue) return nullptr;
        long i = Integer(cell_.value, -1);
        return i >= 0 && static_cast<size_t>(i) < ctx_.strings.size() ? &ctx_.strings[static_cast<size_t>(i)]
                                                                      : nullptr;
    }

    void CellEnd() {
        const long r = cell_.row, col = cell_.col;
        if (cell_.style != 0) ApplyStyle(Area{r, col, r, col}, cell_.style);
        Variant value = Value();
        std::string text = cell_.formula;
        const std::string& ft = cell_.formulaType;
        if (cell_.hasFormula && ft == "shared") {
            if (!text.empty()) {
                shared_[cell_.sharedIndex] = SharedFormula{r, col, text};
            } else if (auto it = shared_.find(cell_.sharedIndex); it != shared_.end()) {
                try {
                    text =
                        MoveFormula(ctx_.book, "=" + it->second.text, it->second.row, it->second.col, r, col);
                    if (!text.empty() && text[0] == '=') text.erase(0, 1);
                } catch (const qel::Error&) {
                    text.clear();
                }
            }
        }
        if (cell_.hasFormula && ft == "array") {
            if (auto block = ParseRef(cell_.formulaRef)) {
                LoadConstant(ws_, r, col, value);
                arrays_.push_back(PendingArray{*block, text});
                return;
            }
        }
        if (cell_.hasFormula && ft == "dataTable") {
            // The table's formula stays as the file wrote it; its cells hold values.
            if (auto block = ParseRef(cell_.formulaRef))
                kept_->dataTables.push_back(
                    KeptSheet::DataTable{Anchor(*block), std::move(cell_.formulaXml)});
        } else if (!text.empty()) {
            Formula(r, col, text, value);
            return;
        }
        if (value.IsEmpty()) return;
        if (value.IsString() && formats_.At(r, col).WrapText) wrapped_[r].push_back(col);
        const ItemText* item = value.IsString() ? Item() : nullptr;
        if (item && item->runs)
            LoadRichText(ws_, r, col, value.AsString(), item->RunsOver(formats_.At(r, col).Font));
        else
            LoadConstant(ws_, r, col, value);
    }

    void Formula(long r, long col, const std::string& text, const Variant& value) {
        try {
            LoadFormula(ws_, r, col, "=" + text, value);
        } catch (const qel::Error&) {
            LoadHeldFormula(ws_, r, col, "=" + text, value);
            ctx_.unreadable.push_back(ws_.GetName() + "!" + CellRef(r, col));
            return;
        }
        // (Asking for the formula's value here would calculate while loading.)
        if (value.IsEmpty()) return;
        std::vector<std::string> unknown = UnknownFunctionsAt(ws_, r, col);
        if (unknown.empty()) return;
        ctx_.unknownFunctions.insert(unknown.begin(), unknown.end());
        ctx_.keptValues.push_back(ws_.GetName() + "!" + CellRef(r, col));
    }

    void Arrays() {
        for (const PendingArray& a : arrays_) {
            Grid cached;
            for (long r = a.block.row1; r <= a.block.row2; ++r) {
                cached.emplace_back();
                for (long c = a.block.col1; c <= a.block.col2; ++c)
                    cached.back().push_back(HeldValue(ws_, r, c));
            }
            try {
                LoadArrayFormula(ws_, a.block, "=" + a.text, cached);
            } catch (const qel::Error&) {
                LoadHeldArrayFormula(ws_, a.block, "=" + a.text, cached);
                ctx_.unreadable.push_back(ws_.GetName() + "!" + AreaRef(a.block));
            }
        }
    }

    std::vector<std::shared_ptr<const FormatCondition>> Rules(const pugi::xml_node& formatting,
                                                              const std::vector<Area>& areas) {
        std::vector<std::shared_ptr<const FormatCondition>> out;
        if (areas.empty()) return out;
        static constexpr std::pair<const char*, long> kOps[] = {{"between", xlBetween},
                                                                {"notBetween", xlNotBetween},
                                                                {"equal", xlEqual},
                                                                {"notEqual", xlNotEqual},
                                                                {"greaterThan", xlGreater},
                                                                {"lessThan", xlLess},
                                                                {"greaterThanOrEqual", xlGreaterEqual},
                                                                {"lessThanOrEqual", xlLessEqual}};
        static constexpr std::pair<const char*, FormatCondition::ScalePoint::Kind> kPoints[] = {
            {"min", FormatCondition::ScalePoint::Lowest},
            {"max", FormatCondition::ScalePoint::Highest},
            {"num", FormatCondition::ScalePoint::Number},
            {"percent", FormatCondition::ScalePoint::Percent},
            {"percentile", FormatCondition::ScalePoint::Percentile}};
        for (pugi::xml_node r : Children(formatting, "cfRule")) {
            auto rule = std::make_shared<FormatCondition>();
            rule->OriginRow = areas.front().row1;
            rule->OriginCol = areas.front().col1;
            rule->Priority = r.attribute("priority").as_int();
            rule->StopIfTrue = r.attribute("stopIfTrue").as_bool();
            std::vector<pugi::xml_node> formulas = Children(r, "formula");
            auto formula = [&](size_t k) {
                return k < formulas.size() ? "=" + DecodeEscapes(formulas[k].text().get()) : std::string();
            };
            std::string_view type = r.attribute("type").value();
            if (type == "cellIs") {
                rule->Type = FormatCondition::CellValue;
                for (auto [name, code] : kOps)
                    if (std::strcmp(r.attribute("operator").value(), name) == 0) rule->Operator = code;
                rule->Formula1 = formula(0);
                rule->Formula2 = formula(1);
            } else if (type == "expression") {
                rule->Type = FormatCondition::Expression;
                rule->Formula1 = formula(0);
            } else if (type == "colorScale") {
                rule->Type = FormatCondition::ColorScale;
                pugi::xml_node scale = Child(r, "colorScale");
                std::vector<pugi::xml_node> points = Children(scale, "cfvo"),
                                            colors = Children(scale, "color");
                for (size_t k = 0; k < points.size() && k < colors.size(); ++k) {
                    FormatCondition::ScalePoint p;
                    p.Type = FormatCondition::ScalePoint::Number;
                    for (auto [name, kind] : kPoints)
                        if (std::strcmp(points[k].attribute("type").value(), name) == 0) p.Type = kind;
                    p.Value = points[k].attribute("val").as_double();
                    p.Color = SheetColor(colors[k], ctx_.theme, ctx_.styles->Indexed()).value_or(0);
                    rule->Scale.push_back(p);
                }
            } else {
                continue;
            }
            if (auto dxf = r.attribute("dxfId"); dxf && dxf.as_uint() < ctx_.styles->Looks().size()) {
                const StyleReader::Look& look = ctx_.styles->Looks()[dxf.as_uint()];
                rule->FontColor = look.fontColor;
                rule->FillColor = look.fillColor;
                rule->Bold = look.bold;
                rule->Italic = look.italic;
            }
            out.push_back(std::move(rule));
        }
        return out;
    }

    // Rows with wrapped text and no height in the file grow to show it, as
    // other programs grow them on opening: lines counted at the width of a
    // character of each cell's font.
    void FitWrappedRows() {
        for (const auto& [r, columns] : wrapped_) {
            if (heightGiven_.count(r)) continue;
            double height = ws_.StandardHeight();
            for (long c : columns) {
                const CellFormat& f = formats_.At(r, c);
                Variant v = HeldValue(ws_, r, c);
                if (!v.IsString() || formats_.MergeCells(r, c)) continue;
                const double scale = std::max(f.Font.Size / 10, 0.1);
                const double perLine = std::max(1.0, ws_.Columns(c).ColumnWidth() / scale);
                double lines = 0;
                std::string_view text = v.AsString();
                for (size_t start = 0; start <= text.size();) {
                    size_t nl = text.find('\n', start);
                    std::string_view para = text.substr(
                        start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
                    double chars = 0;
                    for (char ch : para)
                        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
                    lines += std::max(1.0, std::ceil(chars / perLine));
                    if (nl == std::string_view::npos) break;
                    start = nl + 1;
                }
                height = std::max(height, lines * ws_.StandardHeight() * std::max(scale, 1.0));
            }
            if (height > ws_.StandardHeight() + 0.01) SetFittedRowHeight(ws_, r, std::min(height, 409.0));
        }
    }

    // ------------------------------------------------------------ the rest

    void Merge(std::string_view ref) {
        if (auto a = ParseRef(ref); a && (a->Rows() > 1 || a->Columns() > 1)) formats_.Merge(*a);
    }

    static std::string FormulaText(const pugi::xml_node& n, bool list) {
        std::string t = DecodeEscapes(n.text().get());
        if (t.empty()) return t;
        if (list && t.front() == '"' && t.size() >= 2 && t.back() == '"') {
            std::string out;
            for (size_t i = 1; i + 1 < t.size(); ++i) {
                out += t[i];
                if (t[i] == '"' && i + 2 < t.size() && t[i + 1] == '"') ++i;
            }
            return out;
        }
        char* end = nullptr;
        std::strtod(t.c_str(), &end);
        if (!list && end && *end == '\0') return t; // a plain number
        return "=" + t;
    }

    void Validation(const pugi::xml_node& n) {
        static constexpr std::pair<const char*, long> kTypes[] = {
            {"whole", xlValidateWholeNumber}, {"decimal", xlValidateDecimal},
            {"list", xlValidateList},         {"date", xlValidateDate},
            {"time", xlValidateTime},         {"textLength", xlValidateTextLength},
            {"custom", xlValidateCustom}};
        static constexpr std::pair<const char*, long> kOps[] = {
            {"notBetween", xlNotBetween},    {"equal", xlEqual},   {"notEqual", xlNotEqual},
            {"greaterThan", xlGreater},      {"lessThan", xlLess}, {"greaterThanOrEqual", xlGreaterEqual},
            {"lessThanOrEqual", xlLessEqual}};
        for (pugi::xml_node d : Children(n, "dataValidation")) {
            Validations::Rule rule;
            rule.areas = ParseRefs(d.attribute("sqref").value());
            if (rule.areas.empty()) continue;
            qelxl::Validation& v = rule.v;
            for (auto [name, code] : kTypes)
                if (std::strcmp(d.attribute("type").value(), name) == 0) v.Type = code;
            for (auto [name, code] : kOps)
                if (std::strcmp(d.attribute("operator").value(), name) == 0) v.Operator = code;
            std::string_view style = d.attribute("errorStyle").value();
            v.AlertStyle = style == "warning"       ? xlValidAlertWarning
                           : style == "information" ? xlValidAlertInformation
                                                    : xlValidAlertStop;
            v.IgnoreBlank = d.attribute("allowBlank").as_bool();
            // The attribute says the list is hidden: the other way round.
            v.InCellDropdown = !d.attribute("showDropDown").as_bool();
            v.ShowInput = d.attribute("showInputMessage").as_bool();
            v.ShowError = d.attribute("showErrorMessage").as_bool();
            v.ErrorTitle = DecodeEscapes(d.attribute("errorTitle").value());
            v.ErrorMessage = DecodeEscapes(d.attribute("error").value());
            v.InputTitle = DecodeEscapes(d.attribute("promptTitle").value());
            v.InputMessage = DecodeEscapes(d.attribute("prompt").value());
            v.Formula1 = FormulaText(Child(d, "formula1"), v.Type == xlValidateList);
            v.Formula2 = FormulaText(Child(d, "formula2"), false);
            // A cell has one rule: a later rule over the same cells replaces it.
            for (const Area& a : rule.areas)
                ws_.Objects().Validation.Delete(a);
            ws_.Objects().Validation.RuleList().push_back(std::move(rule));
        }
    }

    void Link(const std::vector<XmlAttr>& attrs) {
        auto a = ParseRef(Attr(attrs, "ref"));
        if (!a) return;
        std::string address;
        if (std::string_view id = RelAttr(attrs, "id"); !id.empty()) {
            linkIds_.emplace_back(id);
            if (const Relationship* r = Rel(std::string(id))) address = r->target;
        }
        ws_.Objects().Hyperlinks.Add(*a, address, Attr(attrs, "location"), Attr(attrs, "tooltip"),
                                     Attr(attrs, "display"));
    }

    void View(const pugi::xml_node& v) {
        if (!v) return;
        Window& w = ws_.View();
        if (auto z = v.attribute("zoomScale")) w.SetZoom(std::clamp(z.as_double(100), 10.0, 400.0));
        w.DisplayGridlines = v.attribute("showGridLines").as_bool(true);
        w.DisplayHeadings = v.attribute("showRowColHeaders").as_bool(true);
        long tr = 1, tc = 1;
        if (ParseCellRef(v.attribute("topLeftCell").value(), tr, tc) && InSheet(tr, tc)) {
            w.ScrollRow = tr;
            w.ScrollColumn = tc;
        }
        if (pugi::xml_node p = Child(v, "pane")) {
            std::string_view state = p.attribute("state").value();
            bool frozen = state == "frozen" || state == "frozenSplit";
            double xs = p.attribute("xSplit").as_double(), ys = p.attribute("ySplit").as_double();
            long cols = 0, rows = 0;
            if (frozen) {
                cols = static_cast<long>(std::lround(std::clamp(xs, 0.0, double(kMaxColumns))));
                rows = static_cast<long>(std::lround(std::clamp(ys, 0.0, double(kMaxRows))));
            } else {
                // Twentieths of a point: the lines whose ends lie within.
                while (xs > 0 && cols < kMaxColumns && LineStart(ws_, false, cols + 2) * 20 <= xs + 1)
                    ++cols;
                while (ys > 0 && rows < kMaxRows && LineStart(ws_, true, rows + 2) * 20 <= ys + 1)
                    ++rows;
            }
            w.SetSplitColumn(std::clamp(cols, 0L, kMaxColumns));
            w.SetSplitRow(std::clamp(rows, 0L, kMaxRows));
            w.SetFreezePanes(frozen);
        }
        pugi::xml_node sel = Child(v, "selection");
        for (pugi::xml_node s : Children(v, "selection"))
            if (std::strcmp(s.attribute("pane").value(), Child(v, "pane").attribute("activePane").value()) ==
                0)
                sel = s;
        if (sel) {
            SheetSelection s;
            s.areas = ParseRefs(sel.attribute("sqref").value());
            long r = 1, c = 1;
            if (ParseCellRef(sel.attribute("activeCell").value(), r, c) && InSheet(r, c)) {
                s.activeRow = r;
                s.activeCol = c;
            }
            if (s.areas.empty()) s.areas.push_back(Area{s.activeRow, s.activeCol, s.activeRow, s.activeCol});
            SetSelectionOf(ws_, s);
        }
    }

    void Protection() {
        auto value = [&](std::string_view name) -> std::string {
            for (const auto& [n, v] : protectionValues_)
                if (n == name) return v;
            return {};
        };
        auto has = [&](std::string_view name) {
            return std::any_of(protectionValues_.begin(), protectionValues_.end(),
                               [&](const auto& p) { return p.first == name; });
        };
        if (!Flag(value("sheet"))) return;
        auto check = std::make_shared<FilePassword>();
        for (const char* name : {"password", "algorithmName", "hashValue", "saltValue", "spinCount"})
            if (has(name)) check->attributes.emplace_back(name, value(name));
        check->legacy = value("password");
        check->algorithm = value("algorithmName");
        check->hash = value("hashValue");
        check->salt = value("saltValue");
        // A hostile spin count would keep Unprotect busy for hours.
        long long spins = 0;
        std::string sc = value("spinCount");
        std::from_chars(sc.data(), sc.data() + sc.size(), spins);
        check->spinCount = std::clamp<long long>(spins, 0, 10'000'000);
        ws_.ProtectWithVerifier(check->attributes.empty() ? nullptr : check, Flag(value("objects")));
    }

    ReadContext& ctx_;
    Worksheet& ws_;
    long index_;
    std::string part_;
    FormatGrid& formats_;
    std::vector<Relationship> rels_;
    std::shared_ptr<KeptSheet> kept_;
    std::map<std::string, std::string, std::less<>> scope_;
    bool sawRoot_ = false, unqualified_ = false;
    std::string top_; // the top-level element being read
    std::unique_ptr<FragmentWriter> capture_;
    std::string captureSlot_;
    std::vector<std::string> captureIds_;
    std::vector<Area> condition_;
    std::string views_, validations_, drawing_, legacy_;
    bool sawProtection_ = false;
    std::vector<std::pair<std::string, std::string>> protectionValues_;
    std::vector<std::string> linkIds_;
    long rowNo_ = 0, colNo_ = 0;
    std::set<long> heightGiven_;                // rows with a height in the file
    std::map<long, std::vector<long>> wrapped_; // rows with wrapped texts: their columns
    CellInfo cell_;
    std::string* text_ = nullptr;
    bool inItem_ = false;
    ItemCollector items_;
    std::vector<PendingArray> arrays_;
    std::map<long, SharedFormula> shared_;
};

} // namespace

void ReadSheet(ReadContext& ctx, Worksheet& ws, long index, const std::string& part) {
    SheetReader(ctx, ws, index, part).Run();
}

} // namespace qel::xlsx::detail
