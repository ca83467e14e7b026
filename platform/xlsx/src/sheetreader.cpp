// A worksheet part into a worksheet, read as it inflates: the part's events
// (the grid's go to sheetcells.cpp), properties and view, conditional
// formats, validation, hyperlinks, protection, the drawing and the notes;
// what the engine does not model, and the parts no element names, are kept
// for the next save.
#include "sheetreader.h"

#include "kept.h"
#include "refs.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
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

// A name missing from the list is not lost: Start captures an unknown element of the main
// namespace under "extLst".
bool IsKeptSlot(std::string_view name) {
    for (const char* s : kKeptSlots)
        if (name == s) return true;
    return false;
}

} // namespace

// The stream fills the grid at once but sets aside whatever needs the finished sheet: array
// blocks, rows to fit, views, validations, protection and the ids of the drawings. The steps after
// it work through these in an order that matters.
void SheetReader::Run() {
    // The relationships and the kept record must stand before streaming starts, since a capture
    // that ends in mid-stream already files its XML with both.
    rels_ = ctx_.Rels(part_);
    kept_ = std::make_shared<KeptSheet>();
    kept_->sheet = &ws_;
    StreamPart(ctx_.zip, part_, *this);
    // Start sets the flag at the root element. An empty part has no root to refuse there, so it is
    // caught here.
    if (!sawRoot_) qel::Raise(kDamaged, kErrorSource, "The part \"" + part_ + "\" is no worksheet");
    // Both passes need the whole part: an array block takes its values from cells that may follow
    // its formula, and fitting a row has to know the merged areas, which come after the grid.
    Arrays();
    FitRows();
    // The notes are found by the type of their relationship, because no element of the sheet names
    // them. The legacy drawing is found by the id its element gave.
    std::string comments, vml;
    for (const Relationship& r : rels_)
        if (rel::Kind(r.type) == "comments") comments = r.target;
    if (!legacy_.empty())
        if (const Relationship* r = Rel(legacy_)) vml = r->target;
    // The legacy drawing before the drawing: it tells the controls that the
    // drawing holds twins of.
    ReadNotes(ctx_, ws_, comments, vml, *kept_);
    if (!drawing_.empty())
        if (const Relationship* r = Rel(drawing_))
            ReadDrawing(ctx_, ws_, index_, r->target, kept_->legacy);
    // The views stand before the columns and rows in the part, but a split that is not frozen is
    // measured in points across them, so the view waits until their sizes are set.
    if (!views_.empty()) ReadTree(views_, [&](const pugi::xml_node& n) { View(Child(n, "sheetView")); });
    if (!validations_.empty()) ReadTree(validations_, [&](const pugi::xml_node& n) { Validation(n); });
    if (sawProtection_) Protection();
    // This comes after the steps above for two reasons: it needs the ids that elements, conditions
    // and links have claimed, and threaded comments look up the notes that ReadNotes loaded.
    KeepUnreferencedParts();
    // The sheet shares ownership of the record from here on, so it outlives this reader.
    ws_.Objects().Foreign.push_back(kept_);
}

void SheetReader::Declare(std::string_view prefix, std::string_view uri) {
    // Declarations are gathered whether or not a capture is open, since BeginCapture repeats them
    // all for a new fragment. A prefix declared again takes the newer address.
    scope_.insert_or_assign(std::string(prefix), std::string(uri));
    if (capture_) capture_->Declare(prefix, uri);
    if (inItem_) items_.Declare(prefix, uri);
}

void SheetReader::Start(const XmlName& name, const std::vector<XmlAttr>& attrs, int depth) {
    // While a capture is open, every start goes to it and to nothing else, so names inside a kept
    // element cannot be mistaken for the sheet's own. Relationship ids met on the way are noted,
    // because the parts they name must be kept along with the XML.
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
        // The name of the current top element steers what is done with its children. For an
        // element of another namespace it is empty, so none of the tests on top_ below can match.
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
            // The attributes are copied, for the views into the parser's text may not last until
            // Protection reads them at the end of Run.
            sawProtection_ = true;
            protectionValues_.clear();
            for (const XmlAttr& a : attrs)
                protectionValues_.emplace_back(std::string(a.name.local), std::string(a.value));
        } else if (l == "drawing") {
            // Just the id is stored; Run resolves it once the grid is complete.
            drawing_ = std::string(RelAttr(attrs, "id"));
        } else if (l == "legacyDrawing") {
            legacy_ = std::string(RelAttr(attrs, "id"));
        } else if (l == "sheetViews" || l == "dataValidations") {
            BeginCapture(name, attrs, l == "sheetViews" ? "views" : "validations", true);
        } else if (l == "conditionalFormatting") {
            // The areas are set aside here because EndCapture, which builds the rules, no longer
            // has the attributes at hand.
            condition_ = ParseRefs(Attr(attrs, "sqref"));
            BeginCapture(name, attrs, "condition", false);
        } else if (IsKeptSlot(l)) {
            BeginCapture(name, attrs, std::string(l), false);
        } else if (l == "dimension") {
            // The rows to read, as the file declares them: the bar's length.
            if (std::optional<Area> used = ParseRef(Attr(attrs, "ref")))
                ctx_.Stage(ReadingText(), used->row2);
        } else if (l != "cols" && l != "mergeCells" && l != "hyperlinks") {
            // The three names left out are containers whose children are read one by one below.
            // Anything else unknown goes with the extension list instead of being dropped.
            BeginCapture(name, attrs, "extLst", false);
        }
        return;
    }
    // The tab colour is the one child read into the sheet. The others are captured one at a time,
    // each as a kept element of its own under "sheetPr".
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
    // From here on events belong to the grid, with rows at depth 3, cells at 4 and their contents
    // from 5 down.
    if (top_ != "sheetData") return;
    if (depth == 3 && l == "row") return Row(attrs);
    if (depth == 4 && l == "c") return CellStart(attrs);
    // The depth is counted from <is>, so its direct children, at depth 6 of the part, reach the
    // item reader at depth 1.
    if (inItem_) return items_.Start(name, attrs, depth - 5);
    if (depth == 5 && l == "v") {
        // Text goes to whichever string text_ points at, within cell_ itself. End clears the
        // pointer when the element closes, before the next cell replaces the contents.
        text_ = &cell_.value;
        cell_.hasValue = true;
    } else if (depth == 5 && l == "f") {
        cell_.hasFormula = true;
        cell_.formulaType = std::string(Attr(attrs, "t"));
        cell_.formulaRef = std::string(Attr(attrs, "ref"));
        cell_.sharedIndex = Integer(Attr(attrs, "si"), -1);
        // A data table's formula is kept as an element with its attributes, so it is captured
        // whole. EndCapture stores it in the cell before CellEnd runs, and cell_.formula stays
        // empty.
        if (cell_.formulaType == "dataTable")
            BeginCapture(name, attrs, "dataTable", false);
        else
            text_ = &cell_.formula;
    } else if (depth == 5 && l == "is") {
        inItem_ = true;
        cell_.hasInline = true;
    }
}

void SheetReader::End(const XmlName& name, int depth) {
    if (capture_) {
        capture_->End(name);
        // The capture is done when the element that opened it closes. That end belongs to the
        // fragment, so nothing below sees it.
        if (capture_->Done()) EndCapture();
        return;
    }
    if (top_ != "sheetData") {
        if (depth == 2) top_.clear();
        return;
    }
    if (inItem_) {
        // Depth 5 is the end of <is> itself: the finished text moves to the cell. Deeper ends
        // belong to the item reader.
        if (depth == 5) {
            inItem_ = false;
            cell_.inlineText = items_.Take();
        } else {
            items_.End(name, depth - 5);
        }
        return;
    }
    // The pointer is dropped as soon as <v> or <f> closes, so white space between the elements of
    // a cell is not added to its value. The end of the cell itself, at depth 4, finds value,
    // formula and inline text complete.
    if (depth == 5)
        text_ = nullptr;
    else if (depth == 4)
        CellEnd();
    else if (depth == 2)
        top_.clear();
}

void SheetReader::Text(std::string_view text, int) {
    // Text may come in several pieces, so it is appended and not assigned. When no one is
    // collecting, it is the white space between elements and is let go.
    if (capture_)
        capture_->Text(text);
    else if (inItem_)
        items_.Text(text);
    else if (text_)
        text_->append(text);
}

const Relationship* SheetReader::Rel(const std::string& id) const {
    // The result points into rels_ and is good while that list stays unchanged. An id the part
    // does not list gives nullptr, which callers have to test.
    for (const Relationship& r : rels_)
        if (r.id == id) return &r;
    return nullptr;
}

void SheetReader::BeginCapture(const XmlName& name, const std::vector<XmlAttr>& attrs, std::string slot,
                               bool asTree) {
    capture_ = std::make_unique<FragmentWriter>(asTree);
    // The prefixes in scope are declared on the fragment before its first element, so that it can
    // be parsed, and written again, away from the part that declared them.
    for (const auto& [prefix, uri] : scope_)
        capture_->Declare(prefix, uri);
    captureSlot_ = std::move(slot);
    captureIds_.clear();
    capture_->Start(name, attrs);
    // Start did not see this element as part of a capture, so the ids on the element itself are
    // taken here; those further in are added by Start.
    for (const XmlAttr& a : attrs)
        if (IsRelationshipNamespace(a.name.uri)) captureIds_.emplace_back(a.value);
}

void SheetReader::EndCapture() {
    std::string xml = capture_->Take();
    // The writer is released first, so that the events after this element take their ordinary way
    // again.
    capture_.reset();
    if (captureSlot_ == "views") {
        views_ = std::move(xml);
    } else if (captureSlot_ == "validations") {
        validations_ = std::move(xml);
    } else if (captureSlot_ == "condition") {
        auto c = std::make_shared<KeptSheet::Condition>();
        c->areas = condition_;
        // The anchors are registered with the sheet and follow its cells. "grows" marks the areas
        // of a conditional format.
        for (const Area& a : c->areas) {
            c->anchors.push_back(Anchor(a));
            c->anchors.back()->grows = true;
        }
        // The rules the sheet can draw; the element goes back as it came, the
        // formulas of the other rules following the cells on its first anchor.
        std::vector<std::shared_ptr<const FormatCondition>> rules;
        ReadTree(xml, [&](const pugi::xml_node& n) {
            rules = Rules(n, c->areas);
            for (pugi::xml_node r : Children(n, "cfRule"))
                if (auto dxf = r.attribute("dxfId"); dxf && dxf.as_uint() < ctx_.styles->Looks().size())
                    c->dxfs[dxf.as_int()] = ctx_.styles->Looks()[dxf.as_uint()].xml;
            if (c->anchors.empty()) return;
            for (pugi::xml_node f : UndrawnFormulas(n))
                c->anchors.front()->formulas.push_back(
                    "=" + ctx_.Here(FormulaFromFile(DecodeEscapes(f.text().get()))));
        });
        // The text is moved away here, so whatever has to be read from it must be read above this
        // line.
        c->xml = ctx_.opaque->Keep(std::move(xml), captureIds_, part_, rels_);
        c->rules = rules;
        for (const Area& a : c->areas) {
            // A condition with no rule the sheet can draw is still entered on its areas, with a
            // null rule, so the cells keep their tie to the stored element.
            if (rules.empty()) formats_.AddFormatCondition(a, nullptr, c);
            for (const auto& rule : rules)
                formats_.AddFormatCondition(a, rule, c);
        }
        kept_->conditions.push_back(std::move(c));
    } else if (captureSlot_ == "dataTable") {
        // The cell is still open at this point; CellEnd takes the XML up when </c> arrives.
        cell_.formulaXml = std::move(xml);
    } else {
        const bool follows = captureSlot_ == "autoFilter" || captureSlot_ == "sortState" ||
                             captureSlot_ == "protectedRanges" || captureSlot_ == "ignoredErrors";
        if (follows)
            ReadTree(xml, [&](const pugi::xml_node& n) {
                // The areas are filed under the number of elements so far, which is the index this
                // element gets when it is appended below. Appending first would file them under
                // the wrong one.
                kept_->elementAreas[kept_->elements.size()] = FollowAreas(n, {"ref", "sqref"}, Growing());
            });
        // Newer kinds of conditional formats and validation another program
        // keeps in the sheet's extension list stand on the cells their
        // <sqref> names.
        if (captureSlot_ == "extLst")
            ReadTree(xml, [&](const pugi::xml_node& n) {
                // An extension list can hold many things, so the search is narrowed to <sqref> in
                // conditional formats and validations. A list without these gets no entry in
                // elementAreas.
                FollowingAreas f = FollowAreas(n, {}, Growing(),
                                               {{"sqref", "conditionalFormatting"}, {"sqref", "dataValidation"}});
                if (!f.refs.empty()) kept_->elementAreas[kept_->elements.size()] = std::move(f);
            });
        kept_->elements.emplace_back(captureSlot_,
                                     ctx_.opaque->Keep(std::move(xml), captureIds_, part_, rels_));
        // Tables are read after the element is kept, because it is the kept relationships that
        // hold the table parts.
        if (captureSlot_ == "tableParts")
            for (const OpaqueRel& r : kept_->elements.back().second.rels)
                if (r.part && rel::Kind(r.type) == "table") Table(r.part);
    }
}

AnchorMaker SheetReader::Growing() {
    // The function holds on to this reader, so it must not be used after the reader is gone. The
    // calls here all use it up at once.
    return [this](const Area& a, const pugi::xml_node& n, std::string_view) {
        auto anchor = Anchor(a);
        anchor->grows = true;
        // A filter counts its columns from its first.
        if (Local(n) == "autoFilter" || Local(n) == "table")
            anchor->columns.resize(static_cast<size_t>(a.Columns()));
        for (size_t i = 0; i < anchor->columns.size(); ++i)
            anchor->columns[i] = static_cast<long>(i);
        return anchor;
    };
}

// A table follows its cells: its area, its filter and sorts, and its columns,
// whose header cells name them.
void SheetReader::Table(const std::shared_ptr<const OpaquePart>& part) {
    pugi::xml_document doc;
    if (!doc.load_buffer(part->data.data(), part->data.size())) return;
    pugi::xml_node root = doc.document_element();
    KeptSheet::Table t{part, FollowAreas(root, {"ref", "sqref"}, Growing()), nullptr, {}};
    // A table must be a <table> whose first reference is one single area. Anything else gets no
    // Table entry, though its part stays among the kept elements.
    if (t.areas.refs.empty() || t.areas.refs.front().size() != 1 || Local(root) != "table") return;
    t.area = t.areas.refs.front().front();
    t.area->table = true;
    // A missing headerRowCount means one header row, and a missing displayName falls back to the
    // name.
    t.area->headerRows = root.attribute("headerRowCount").as_int(1);
    t.area->name = root.attribute("displayName").as_string(root.attribute("name").value());
    // Names and formulas are appended in step, so one index serves both. A column without a
    // calculated formula adds an empty text to hold its place.
    for (pugi::xml_node c : Children(Child(root, "tableColumns"), "tableColumn")) {
        t.area->columnNames.emplace_back(c.attribute("name").value());
        t.area->calculated.emplace_back(Child(c, "calculatedColumnFormula").text().as_string());
    }
    t.calculated = t.area->calculated;
    kept_->tables.push_back(std::move(t));
}

// Relationships of the sheet that no element names (pivot tables,
// threaded comments, parts of other programs) are kept with it.
void SheetReader::KeepUnreferencedParts() {
    // The set gathers the ids already spoken for: the two drawings, the kept elements, the
    // conditions and the links.
    std::set<std::string> named{drawing_, legacy_};
    for (const auto& [slot, x] : kept_->elements)
        for (const OpaqueRel& r : x.rels)
            named.insert(r.id);
    for (const auto& c : kept_->conditions)
        for (const OpaqueRel& r : c->xml.rels)
            named.insert(r.id);
    for (const std::string& id : linkIds_)
        named.insert(id);
    for (const Relationship& r : rels_) {
        std::string_view kind = rel::Kind(r.type);
        // The kinds listed here have their own readers or go with the sheet's links, so they are
        // left out even when no element names them.
        if (named.count(r.id) || kind == "comments" || kind == "hyperlink" || kind == "vmlDrawing" ||
            kind == "drawing")
            continue;
        // An external relationship keeps its target as text and has no part. An internal one needs
        // its part, and is dropped when the store gives none.
        OpaqueRel o{r.id, r.type, r.external ? r.target : std::string(), nullptr};
        if (!r.external) o.part = ctx_.opaque->Part(r.target);
        if (!r.external && !o.part) continue;
        KeptSheet::Part p{std::move(o), "the part \"" + r.target + "\"", {}, {}, nullptr, {}, nullptr};
        if (p.rel.part && kind == "pivotTable") Pivot(p);
        if (p.rel.part && kind == "threadedComment") ThreadedComments(p);
        kept_->parts.push_back(std::move(p));
    }
}

std::shared_ptr<AnchorArea> SheetReader::Anchor(const Area& a) {
    auto anchor = std::make_shared<AnchorArea>();
    // The same object goes to the sheet's list and to the caller, so a change the sheet makes to
    // the area is seen by the kept record too.
    anchor->area = a;
    ws_.Objects().Anchors.push_back(anchor);
    return anchor;
}

// A pivot table stands on its location.
void SheetReader::Pivot(KeptSheet::Part& p) {
    pugi::xml_document doc;
    const std::string& data = p.rel.part->data;
    if (!doc.load_buffer(data.data(), data.size())) return;
    pugi::xml_node root = doc.document_element();
    // This replaces the general wording with the table's own name. When the part does not load,
    // the part's name stays and no area is guarded.
    p.what = "the pivot table \"" + std::string(root.attribute("name").value()) + "\"";
    p.areas = FollowAreas(Child(root, "location"), {"ref"}, [&](const Area& a, const pugi::xml_node&, std::string_view) {
        auto anchor = Anchor(a);
        anchor->uncut = "Cannot change part of a pivot table.";
        return anchor;
    });
    // The area its cache is made from follows the cells of its sheet.
    for (const OpaqueRel& r : p.rel.part->rels) {
        if (!r.part || rel::Kind(r.type) != "pivotCacheDefinition") continue;
        pugi::xml_document cache;
        if (!cache.load_buffer(r.part->data.data(), r.part->data.size())) continue;
        pugi::xml_node source = Child(Child(cache.document_element(), "cacheSource"), "worksheetSource");
        Worksheets& sheets = ws_.Parent().Worksheets();
        // The cache may draw on another sheet than the one being read, so its sheet is looked up
        // by name. When none matches, the pivot table has no source area.
        for (long i = 1; i <= sheets.Count(); ++i) {
            Worksheet& from = sheets.Item(i);
            if (!source || from.GetName() != source.attribute("sheet").value()) continue;
            p.cache = r.part;
            p.sourceSheet = &from;
            p.source = FollowAreas(source, {"ref"}, [&](const Area& a, const pugi::xml_node&, std::string_view) {
                // Anchor would register this with the sheet being read. The source has to follow
                // the cells of the sheet it lies on, so the anchor is made by hand and goes there.
                auto anchor = std::make_shared<AnchorArea>();
                anchor->area = a;
                anchor->grows = true;
                from.Objects().Anchors.push_back(anchor);
                return anchor;
            });
        }
    }
}

// Threaded comments stand on their cells and go with the notes there.
void SheetReader::ThreadedComments(KeptSheet::Part& p) {
    pugi::xml_document doc;
    const std::string& data = p.rel.part->data;
    if (!doc.load_buffer(data.data(), data.size())) return;
    p.what = "the threaded comments";
    std::set<std::pair<long, long>> seen;
    p.areas = FollowAreas(doc.document_element(), {"ref"}, [&](const Area& a, const pugi::xml_node&, std::string_view) {
        auto anchor = Anchor(a);
        // Replies share the cell of the comment they answer. Three entries on B2 give three
        // anchors but one entry in notes, holding the text of the note there, or an empty text if
        // there is none.
        if (seen.insert({a.row1, a.col1}).second) {
            const Comment* note = ws_.Objects().Comments.Find(a.row1, a.col1);
            p.notes.emplace_back(anchor, note ? note->Text() : std::string());
        }
        return anchor;
    });
}

std::optional<long> SheetReader::TabColor(const std::vector<XmlAttr>& attrs) {
    // The element's attributes as a colour element reads them.
    pugi::xml_document doc;
    // SheetColor reads an XML element, and streaming gives loose attributes, so a small element is
    // built to hold them. Attributes with a namespace of their own are left out.
    pugi::xml_node n = doc.append_child("tabColor");
    for (const XmlAttr& a : attrs)
        if (a.name.uri.empty())
            n.append_attribute(std::string(a.name.local).c_str()) = std::string(a.value).c_str();
    return SheetColor(n, ctx_.theme, ctx_.styles->Indexed());
}

void SheetReader::SheetProperties(const std::vector<XmlAttr>& attrs) {
    for (const XmlAttr& a : attrs) {
        if (!a.name.uri.empty()) continue;
        if (a.name.local == "codeName") {
            // A code name the sheet refuses does not stop the load; it is remembered for this
            // sheet in refusedCodeNames. The remaining attributes are kept as text.
            try {
                ws_.SetCodeName(a.value);
            } catch (const qel::Error&) {
                ctx_.refusedCodeNames[&ws_] = std::string(a.value);
            }
        } else {
            kept_->sheetPrAttributes.emplace_back(std::string(a.name.local), std::string(a.value));
        }
    }
}

std::vector<std::shared_ptr<const FormatCondition>> SheetReader::Rules(const pugi::xml_node& formatting,
                                                                       const std::vector<Area>& areas) {
    std::vector<std::shared_ptr<const FormatCondition>> out;
    // The first area supplies the origin of every rule, so there must be one.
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
        // The formulas are written for the top left cell of the first area. For "B2:B9 D2:D9" the
        // origin is B2, from which relative references are counted.
        rule->OriginRow = areas.front().row1;
        rule->OriginCol = areas.front().col1;
        rule->Priority = r.attribute("priority").as_int();
        rule->StopIfTrue = r.attribute("stopIfTrue").as_bool();
        std::vector<pugi::xml_node> formulas = Children(r, "formula");
        // A formula that is missing gives an empty text, so "greaterThan" with one operand leaves
        // Formula2 empty while "between" fills both.
        auto formula = [&](size_t k) {
            return k < formulas.size() ? "=" + ctx_.Here(FormulaFromFile(DecodeEscapes(formulas[k].text().get())))
                                       : std::string();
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
            std::vector<pugi::xml_node> points = Children(scale, "cfvo"), colors = Children(scale, "color");
            // Points and colours are paired by position. The loop ends with the shorter list, so a
            // point without a colour is not added.
            for (size_t k = 0; k < points.size() && k < colors.size(); ++k) {
                FormatCondition::ScalePoint p;
                // A point of a kind missing from the table is taken as a plain number.
                p.Type = FormatCondition::ScalePoint::Number;
                for (auto [name, kind] : kPoints)
                    if (std::strcmp(points[k].attribute("type").value(), name) == 0) p.Type = kind;
                p.Value = points[k].attribute("val").as_double();
                p.Color = SheetColor(colors[k], ctx_.theme, ctx_.styles->Indexed()).value_or(0);
                rule->Scale.push_back(p);
            }
        } else {
            // Other kinds of rule are left out of the result, but their XML is kept whole by
            // EndCapture.
            continue;
        }
        // The index comes from the file, so it is checked before use. A rule without a valid one
        // has no font or fill of its own.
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

std::string SheetReader::FormulaText(const pugi::xml_node& n, bool list) const {
    std::string t = DecodeEscapes(n.text().get());
    // An absent formula, as formula2 often is, gives an empty text and must not turn into a bare
    // "=".
    if (t.empty()) return t;
    // Some writers keep the formula's "=" (openpyxl as it was given): what
    // follows is a formula, whatever it holds.
    const bool formula = t.front() == '=';
    if (formula) t.erase(0, 1);
    if (t.empty()) return t;
    // A list may be written out in quotes: "Yes,No" with its quotes gives Yes,No without them. A
    // doubled quote inside stands for one, and the second is skipped. The result has no "=", which
    // sets it apart from a reference such as "=A1:A5".
    if (!formula && list && t.front() == '"' && t.size() >= 2 && t.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            out += t[i];
            if (t[i] == '"' && i + 2 < t.size() && t[i + 1] == '"') ++i;
        }
        return out;
    }
    char* end = nullptr;
    // The whole text must read as a number: "10" stays "10", while "10+A1" stops early and becomes
    // "=10+A1". A list is not tested this way, nor is a text that came with its own "=".
    std::strtod(t.c_str(), &end);
    if (!formula && !list && end && *end == '\0') return t; // a plain number
    return "=" + ctx_.Here(FormulaFromFile(t));
}

void SheetReader::Validation(const pugi::xml_node& n) {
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
        // A rule that stands on no cells has nothing to apply to and is skipped.
        if (rule.areas.empty()) continue;
        qelxl::Validation& v = rule.v;
        // A name missing from the table leaves the rule's type as it was constructed; the
        // operators below work the same way.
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
        // The type must be set by now, since it decides whether quoted text in formula1 is a list
        // of entries.
        v.Formula1 = FormulaText(Child(d, "formula1"), v.Type == xlValidateList);
        v.Formula2 = FormulaText(Child(d, "formula2"), false);
        // A cell has one rule: a later rule over the same cells replaces it.
        for (const Area& a : rule.areas)
            ws_.Objects().Validation.Delete(a);
        ws_.Objects().Validation.RuleList().push_back(std::move(rule));
        // The rule was added straight to the list, so the collection is told of the change by
        // hand.
        ws_.Objects().Validation.Touch();
    }
}

void SheetReader::Link(const std::vector<XmlAttr>& attrs) {
    // Without a readable area there is no cell for the link to stand on, and it is passed over.
    auto a = ParseRef(Attr(attrs, "ref"));
    if (!a) return;
    std::string address;
    if (std::string_view id = RelAttr(attrs, "id"); !id.empty()) {
        // The id is noted even if it cannot be resolved, so that KeepUnreferencedParts counts it
        // as named. An unresolved id leaves the address empty, as it is for a link that has just a
        // location.
        linkIds_.emplace_back(id);
        if (const Relationship* r = Rel(std::string(id))) address = r->target;
    }
    ws_.Objects().Hyperlinks.Add(*a, address, ctx_.Here(Attr(attrs, "location")), Attr(attrs, "tooltip"),
                                 Attr(attrs, "display"));
}

void SheetReader::View(const pugi::xml_node& v) {
    if (!v) return;
    Window& w = ws_.View();
    // The zoom is set when the file gives one and is held between 10 and 400 percent.
    if (auto z = v.attribute("zoomScale")) w.SetZoom(std::clamp(z.as_double(100), 10.0, 400.0));
    w.DisplayGridlines = v.attribute("showGridLines").as_bool(true);
    w.DisplayHeadings = v.attribute("showRowColHeaders").as_bool(true);
    long tr = 1, tc = 1;
    // The scroll position changes just when the reference reads and lies within the sheet;
    // otherwise the window keeps its own.
    if (ParseCellRef(v.attribute("topLeftCell").value(), tr, tc) && InSheet(tr, tc)) {
        w.ScrollRow = tr;
        w.ScrollColumn = tc;
    }
    if (pugi::xml_node p = Child(v, "pane")) {
        std::string_view state = p.attribute("state").value();
        bool frozen = state == "frozen" || state == "frozenSplit";
        double xs = p.attribute("xSplit").as_double(), ys = p.attribute("ySplit").as_double();
        long cols = 0, rows = 0;
        // For a frozen pane the splits are counts of columns and rows; otherwise they are
        // distances. With columns 48 points wide, an xSplit of 1920 is 96 points: the second
        // column ends exactly there and the third beyond it, so two columns are taken. The 1 added
        // in the comparison allows for rounding.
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
    // A sheet with panes has a selection for each. The first is the fallback, and the one whose
    // pane is the view's active pane takes its place.
    pugi::xml_node sel = Child(v, "selection");
    for (pugi::xml_node s : Children(v, "selection"))
        if (std::strcmp(s.attribute("pane").value(), Child(v, "pane").attribute("activePane").value()) == 0)
            sel = s;
    if (sel) {
        SheetSelection s;
        s.areas = ParseRefs(sel.attribute("sqref").value());
        long r = 1, c = 1;
        if (ParseCellRef(sel.attribute("activeCell").value(), r, c) && InSheet(r, c)) {
            s.activeRow = r;
            s.activeCol = c;
        }
        // When sqref gives no area, the active cell alone is selected, so the selection is not
        // left empty.
        if (s.areas.empty()) s.areas.push_back(Area{s.activeRow, s.activeCol, s.activeRow, s.activeCol});
        SetSelectionOf(ws_, s);
    }
}

void SheetReader::Protection() {
    auto value = [&](std::string_view name) -> std::string {
        for (const auto& [n, v] : protectionValues_)
            if (n == name) return v;
        return {};
    };
    auto has = [&](std::string_view name) {
        return std::any_of(protectionValues_.begin(), protectionValues_.end(),
                           [&](const auto& p) { return p.first == name; });
    };
    // The element may be there with its protection switched off. Then nothing is set, neither the
    // password nor the allowances.
    if (!Flag(value("sheet"))) return;
    auto check = std::make_shared<FilePassword>();
    // Attributes are copied just when the file has them, so the list shows which of them were
    // given, and an empty list means protection without a password.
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
    // The count is held to 0 through 10,000,000, so 20,000,000 is cut to 10,000,000.
    check->spinCount = std::clamp<long long>(spins, 0, 10'000'000);
    // A null verifier stands for a sheet protected with no password at all.
    ws_.ProtectWithVerifier(check->attributes.empty() ? nullptr : check, Flag(value("objects")));
    // Each flag says what the protection refuses; missing, the schema's default.
    qelxl::SheetAllowances allows;
    // The file's flags name what is locked, while the allowances name what is permitted, hence the
    // negation: a flag of "0" means not refused, so the action is allowed.
    for (const ProtectionFlag& f : ProtectionFlags())
        allows.*f.allowed = !(has(f.name) ? Flag(value(f.name)) : f.refusedByDefault);
    ws_.SetAllowances(allows);
}

std::string SheetReader::ReadingText() const {
    return "Reading the sheet \u201c" + ws_.GetName() + "\u201d\u2026";
}

void ReadTables(ReadContext& ctx, Worksheet& ws, const std::string& part) {
    for (const Relationship& r : ctx.Rels(part)) {
        // External targets, and tables the package does not hold, are passed over before anything
        // is parsed.
        if (r.external || rel::Kind(r.type) != "table" || !ctx.zip.Has(r.target)) continue;
        const std::unique_ptr<pugi::xml_document> doc = ctx.Parse(r.target);
        // A part that did not parse gives a null node. Its attributes read as empty, so no area is
        // found and the loop moves on.
        const pugi::xml_node root = doc ? doc->document_element() : pugi::xml_node();
        const std::optional<Area> area = ParseRef(root.attribute("ref").value());
        if (Local(root) != "table" || !area) continue;
        std::vector<std::string> columns;
        for (pugi::xml_node c : Children(Child(root, "tableColumns"), "tableColumn"))
            columns.emplace_back(DecodeEscapes(c.attribute("name").value()));
        // One the engine cannot take is kept as it is; formulas naming it stay as written.
        LoadTable(ws, root.attribute("displayName").as_string(root.attribute("name").value()), *area,
                  std::move(columns), root.attribute("headerRowCount").as_int(1),
                  root.attribute("totalsRowCount").as_int(0));
    }
}

void ReadSheet(ReadContext& ctx, Worksheet& ws, long index, const std::string& part) {
    // One reader serves one sheet. Row and column counters, shared formulas and captures start
    // afresh with it, so none of them carry over to the next sheet.
    SheetReader reader(ctx, ws, index, part);
    // The stage starts with a length of 0, as the number of rows is not known yet; the <dimension>
    // element supplies it while the part is read.
    ctx.Stage(reader.ReadingText(), 0);
    reader.Run();
}

} // namespace qel::xlsx::detail
