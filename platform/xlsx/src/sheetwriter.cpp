// A worksheet part: properties, view, column and row attributes, the cells
// (streamed row by row), protection, merged areas, conditional formats (kept
// ones here, those made here in condwriter.cpp), validation, hyperlinks and
// the links to its drawing and notes.
#include "anchors.h"
#include "colors.h"
#include "following.h"
#include "kept.h"
#include "keptwriter.h"
#include "package.h"
#include "refs.h"
#include "writer.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

// What the sheet part declares on its root.
const OpaqueWriter::Scope kSheetScope = {{"", ns::kMain}, {"r", ns::kRel}};

// Style indexes by the format object the engine hands out (one object per
// distinct own format, row format, column format or the default) and the
// Locked flag, so that a million cells cost a million lookups, not a million
// comparisons of whole formats.
class CellStyles {
public:
    CellStyles(StyleWriter& styles) : styles_(styles) {}
    long Of(const CellFormat& f, bool locked) {
        auto key = std::make_pair(&f, locked);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        long index = styles_.Index(XfRecord{f, locked});
        cache_.emplace(key, index);
        return index;
    }

private:
    StyleWriter& styles_;
    std::map<std::pair<const CellFormat*, bool>, long> cache_;
};

const char* ValidationType(long t) {
    switch (t) {
    case xlValidateWholeNumber:
        return "whole";
    case xlValidateDecimal:
        return "decimal";
    case xlValidateList:
        return "list";
    case xlValidateDate:
        return "date";
    case xlValidateTime:
        return "time";
    case xlValidateTextLength:
        return "textLength";
    case xlValidateCustom:
        return "custom";
    default:
        return nullptr;
    }
}

const char* ValidationOperator(long op) {
    switch (op) {
    case xlNotBetween:
        return "notBetween";
    case xlEqual:
        return "equal";
    case xlNotEqual:
        return "notEqual";
    case xlGreater:
        return "greaterThan";
    case xlLess:
        return "lessThan";
    case xlGreaterEqual:
        return "greaterThanOrEqual";
    case xlLessEqual:
        return "lessThanOrEqual";
    default:
        return nullptr;
    }
}

// A validation formula as the file keeps it: formulas without their "=" and
// with the prefixes of newer functions, a literal list as one quoted text,
// numbers as they are.
std::string ValidationFormula(const std::string& text, bool list) {
    if (!text.empty() && text[0] == '=') return FormulaForFile(std::string_view(text).substr(1));
    if (!list) return text;
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

void WriteView(XmlWriter& w, Worksheet& ws, bool selected) {
    Window& v = ws.View();
    w.Start("sheetViews");
    w.Start("sheetView");
    if (selected) w.Attr("tabSelected", "1");
    if (!v.DisplayGridlines) w.Attr("showGridLines", "0");
    if (!v.DisplayHeadings) w.Attr("showRowColHeaders", "0");
    if (v.ScrollRow != 1 || v.ScrollColumn != 1) w.Attr("topLeftCell", CellRef(v.ScrollRow, v.ScrollColumn));
    if (v.Zoom() != 100) {
        w.Attr("zoomScale", static_cast<long>(std::lround(v.Zoom())));
        w.Attr("zoomScaleNormal", static_cast<long>(std::lround(v.Zoom())));
    }
    w.Attr("workbookViewId", 0L);
    long rows = v.SplitRow(), cols = v.SplitColumn();
    const char* pane = nullptr;
    if (rows || cols) {
        pane = rows && cols ? "bottomRight" : rows ? "bottomLeft" : "topRight";
        w.Start("pane");
        if (v.FreezePanes()) {
            if (cols) w.Attr("xSplit", cols);
            if (rows) w.Attr("ySplit", rows);
        } else {
            // A split that is not frozen is kept in twentieths of a point.
            if (cols) w.Attr("xSplit", std::round(ColumnsWidth(ws, 1, cols) * 20));
            if (rows) w.Attr("ySplit", std::round(RowsHeight(ws, 1, rows) * 20));
        }
        w.Attr("topLeftCell", CellRef(rows + 1, cols + 1));
        w.Attr("activePane", pane);
        w.Attr("state", v.FreezePanes() ? "frozen" : "split");
        w.End();
    }
    SheetSelection sel = SelectionOf(ws);
    if (!(sel.areas.size() == 1 && sel.areas[0] == Area{1, 1, 1, 1} && sel.activeRow == 1 &&
          sel.activeCol == 1) ||
        pane) {
        w.Start("selection");
        if (pane) w.Attr("pane", pane);
        w.Attr("activeCell", CellRef(sel.activeRow, sel.activeCol));
        w.Attr("sqref", AreasRef(sel.areas));
        w.End();
    }
    w.End();
    w.End();
}

void WriteColumns(XmlWriter& w, Worksheet& ws, CellStyles& styles) {
    std::vector<LineAttributes> cols = LinesWithAttributes(ws, false);
    const FormatGrid& fg = ws.Objects().Formats;
    // Columns with a format of their own but no other attribute (a format
    // may run over every column to the sheet's last).
    std::set<long> attributed;
    for (const LineAttributes& l : cols)
        attributed.insert(l.index);
    for (const auto& entry : fg.ColumnFormats())
        if (!attributed.contains(entry.first)) cols.push_back(LineAttributes{entry.first, -1, false, -1});
    std::sort(cols.begin(), cols.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    if (cols.empty()) return;
    struct Run {
        long min, max, style;
        double width;
        bool hidden, custom;
        int outline;
        bool collapsed;
    };
    std::vector<Run> runs;
    for (const LineAttributes& l : cols) {
        bool custom = l.size >= 0;
        double width = custom ? l.size : ws.StandardWidth();
        auto own = fg.ColumnFormats().find(l.index);
        long style = 0;
        if (own != fg.ColumnFormats().end() || l.lock >= 0) {
            bool locked = l.lock >= 0 ? l.lock == 1 : IsLockedByDefault(ws);
            style = styles.Of(own != fg.ColumnFormats().end() ? own->second : fg.Default(), locked);
        }
        Run run{l.index, l.index, style, width, l.hidden, custom, l.outline, l.collapsed};
        if (!runs.empty()) {
            Run& last = runs.back();
            if (last.max == l.index - 1 && last.width == width && last.hidden == l.hidden &&
                last.custom == custom && last.style == style && last.outline == l.outline &&
                last.collapsed == l.collapsed) {
                last.max = l.index;
                continue;
            }
        }
        runs.push_back(run);
    }
    w.Start("cols");
    for (const Run& r : runs) {
        w.Start("col");
        w.Attr("min", r.min);
        w.Attr("max", r.max);
        // The file counts the padding of five pixels into the width; see
        // ColumnWidthFromFile for the way back.
        w.Attr("width", FileColumnWidth(r.width));
        if (r.style) w.Attr("style", r.style);
        if (r.hidden) w.Attr("hidden", "1");
        if (r.custom) w.Attr("customWidth", "1");
        if (r.outline) w.Attr("outlineLevel", static_cast<long>(r.outline));
        if (r.collapsed) w.Attr("collapsed", "1");
        w.End();
    }
    w.End();
}

// The cells, row by row: stored cells and cells that carry only a format of
// their own are merged in order, and rows with attributes of their own are
// written even when they hold no cell.
class CellStream {
public:
    CellStream(XmlWriter& w, WriteContext& ctx, Worksheet& ws, CellStyles& styles)
        : w_(w), ctx_(ctx), ws_(ws), fg_(ws.Objects().Formats), styles_(styles), kept_(KeptSheet::Of(ws)) {
        for (const LineAttributes& l : LinesWithAttributes(ws, true))
            rowAttrs_[l.index] = l;
        for (const auto& [row, f] : fg_.RowFormats()) {
            (void)f;
            rowAttrs_.emplace(row, LineAttributes{row, -1, false, -1});
        }
        // Cells with a format of their own. Where a formatted row meets a
        // formatted column the row's format shows, in the engine as in the
        // file's readers, so no cell is written for the crossing.
        for (const auto& [rc, f] : fg_.OwnCells())
            formatOnly_.insert(rc);
        AddCrossingsUnlikeTheirRow();
        nextRowAttr_ = rowAttrs_.begin();
        nextOwn_ = formatOnly_.begin();
    }

    void Run() {
        w_.Start("sheetData");
        ForEachStoredCell(ws_, [&](const StoredCell& c) {
            FlushBefore(c.row, c.col);
            Cell(c);
        });
        FlushBefore(kMaxRows + 1, 1);
        if (row_) w_.End();
        w_.End();
    }

private:
    // Everything before (row, col) in row order: rows with attributes of
    // their own (at their start) and cells with only a format of their own.
    void FlushBefore(long row, long col) {
        auto before = [&](long r1, long c1) { return r1 < row || (r1 == row && c1 < col); };
        const auto ownEnd = formatOnly_.end();
        for (;;) {
            bool haveAttr = nextRowAttr_ != rowAttrs_.end() && before(nextRowAttr_->first, 0);
            bool haveOwn = nextOwn_ != ownEnd && before(nextOwn_->first, nextOwn_->second);
            if (haveAttr && (!haveOwn || nextRowAttr_->first <= nextOwn_->first)) {
                if (nextRowAttr_->first > row_) OpenRow(nextRowAttr_->first);
                ++nextRowAttr_;
            } else if (haveOwn) {
                StoredCell only;
                only.row = nextOwn_->first;
                only.col = nextOwn_->second;
                ++nextOwn_;
                Cell(only);
            } else {
                break;
            }
        }
        // A stored cell writes its own format.
        if (nextOwn_ != ownEnd && *nextOwn_ == std::make_pair(row, col)) ++nextOwn_;
    }

    void OpenRow(long row) {
        if (row == row_) return;
        if (row_) w_.End();
        row_ = row;
        // Every so many rows the save says how far it got; it cannot stop.
        if (ctx_.progress && ++rowsWritten_ % 256 == 0) ctx_.progress->Step(row);
        w_.Start("row");
        w_.Attr("r", row);
        auto it = rowAttrs_.find(row);
        if (it != rowAttrs_.end()) {
            const LineAttributes& a = it->second;
            auto own = fg_.RowFormats().find(row);
            if (own != fg_.RowFormats().end() || a.lock >= 0) {
                const CellFormat& f = own != fg_.RowFormats().end() ? own->second : fg_.Default();
                w_.Attr("s", styles_.Of(f, RowLocked(a)));
                w_.Attr("customFormat", "1");
            }
            if (a.size >= 0 && !LeftToItsContents(row, a)) {
                w_.Attr("ht", a.size);
                if (!a.fitted) w_.Attr("customHeight", "1");
            }
            if (a.hidden) w_.Attr("hidden", "1");
            if (a.outline) w_.Attr("outlineLevel", static_cast<long>(a.outline));
            if (a.collapsed) w_.Attr("collapsed", "1");
        }
    }

    // The lock a row's style gives its cells: the row's own, or the one a
    // line without its own has.
    bool RowLocked(const LineAttributes& a) const { return a.lock >= 0 ? a.lock == 1 : IsLockedByDefault(ws_); }

    // The file shows a row's style, its format and lock together, wherever
    // the row has no cell; a row with a format but no lock, or a lock but no
    // format, shows the column's other half where it crosses a column that
    // has it. Those crossings are written as cells (what the engine shows
    // there), the others not, so the save opens as it was.
    void AddCrossingsUnlikeTheirRow() {
        std::vector<std::pair<long, bool>> lockedColumns;
        for (const LineAttributes& l : LinesWithAttributes(ws_, false))
            if (l.lock >= 0) lockedColumns.emplace_back(l.index, l.lock == 1);
        for (const auto& [row, a] : rowAttrs_) {
            const bool formatted = fg_.RowFormats().contains(row);
            if (formatted && a.lock < 0) {
                const bool locked = RowLocked(a);
                for (const auto& [col, columnLocked] : lockedColumns)
                    if (columnLocked != locked) formatOnly_.emplace(row, col);
            } else if (!formatted && a.lock >= 0) {
                for (const auto& [col, f] : fg_.ColumnFormats())
                    if (!(f == fg_.Default())) formatOnly_.emplace(row, col);
            }
        }
    }

    // A row the file gave no height that still has the one the reader fitted
    // to its contents: other programs fit it again.
    bool LeftToItsContents(long row, const LineAttributes& a) const {
        if (!a.fitted || !kept_ || &ws_ != kept_->sheet) return false;
        auto it = kept_->fittedRows.find(row);
        return it != kept_->fittedRows.end() && it->second == a.size;
    }

    void Cell(const StoredCell& c) {
        OpenRow(c.row);
        ref_.clear();
        AppendCellRef(ref_, c.row, c.col);
        w_.Start("c");
        w_.Attr("r", ref_);
        bool locked = c.lock >= 0 ? c.lock == 1 : IsCellLocked(ws_, c.row, c.col);
        long s = styles_.Of(fg_.At(c.row, c.col), locked);
        if (s) w_.Attr("s", s);
        if (std::optional<std::string> table = DataTableAt(c.row, c.col); table && c.kind != StoredCell::Formula) {
            // A data table's formula with its first cell's value.
            Variant value = c.kind == StoredCell::Number    ? Variant(c.number)
                            : c.kind == StoredCell::Text    ? Variant(std::string(c.text))
                            : c.kind == StoredCell::Boolean ? Variant(c.number != 0)
                            : c.kind == StoredCell::Error
                                ? Variant(qel::CellError{static_cast<int>(c.number)})
                                : Variant();
            ValueType(value);
            w_.Raw(WithoutRepeatedDeclarations(*table, kSheetScope));
            ValueElement(value);
            w_.End();
            return;
        }
        switch (c.kind) {
        case StoredCell::Empty:
            break;
        case StoredCell::Number:
            w_.Leaf("v", NumberText(c.number));
            break;
        case StoredCell::Text:
            w_.Attr("t", "s");
            w_.Leaf("v",
                    std::to_string(c.runs ? ctx_.strings.AddRich(RichXml(c)) : ctx_.strings.Index(c.text)));
            break;
        case StoredCell::Boolean:
            w_.Attr("t", "b");
            w_.Leaf("v", c.number != 0 ? "1" : "0");
            break;
        case StoredCell::Error:
            w_.Attr("t", "e");
            w_.Leaf("v", qel::CellErrorText(qel::CellError{static_cast<int>(c.number)}));
            break;
        case StoredCell::Formula:
            Formula(c);
            break;
        }
        w_.End();
    }

    // The runs of a text as a string item's runs.
    std::string RichXml(const StoredCell& c) {
        StringSink sink;
        XmlWriter x(sink);
        const std::vector<qelxl::TextRun>& runs = *c.runs;
        for (size_t i = 0; i < runs.size(); ++i) {
            size_t end = i + 1 < runs.size() ? runs[i + 1].start : c.text.size();
            x.Start("r");
            WriteFont(x, runs[i].font, "rPr", true);
            x.TextElement("t", c.text.substr(runs[i].start, end - runs[i].start));
            x.End();
        }
        x.Flush();
        return sink.text;
    }

    // A data table's formula at its block's first cell, naming the block and
    // its input cells where edits left them.
    std::optional<std::string> DataTableAt(long row, long col) const {
        if (!kept_ || kept_->dataTables.empty() || &ws_ != kept_->sheet) return std::nullopt;
        for (const KeptSheet::DataTable& t : kept_->dataTables) {
            if (t.block->cut || t.block->area.row1 != row || t.block->area.col1 != col) continue;
            if (!t.block->moved && !t.areas.Moved()) return t.xml;
            return Rewritten(t.xml, [&](pugi::xml_node f) {
                AttrLocal(f, "ref").set_value(AreaRef(t.block->area).c_str());
                return WriteFollowed(f, t.areas);
            });
        }
        return std::nullopt;
    }

    void Formula(const StoredCell& c) {
        StoredFormula f = FormulaAt(ws_, c.row, c.col);
        std::string_view text = f.text;
        if (!text.empty() && text[0] == '=') text.remove_prefix(1);
        if (f.held && f.moved && (!f.array || (f.block.row1 == c.row && f.block.col1 == c.col)))
            ctx_.moved.push_back(ws_.GetName() + "!" + CellRef(c.row, c.col));
        WriteFormula(text, f.array, f.block, c.row, c.col, f.value);
    }

    void ValueType(const Variant& v) {
        if (v.IsString())
            w_.Attr("t", "str");
        else if (v.IsBool())
            w_.Attr("t", "b");
        else if (v.IsError())
            w_.Attr("t", "e");
    }

    void ValueElement(const Variant& v) {
        if (v.IsDouble())
            w_.Leaf("v", NumberText(v.AsDouble()));
        else if (v.IsString())
            w_.Leaf("v", v.AsString());
        else if (v.IsBool())
            w_.Leaf("v", v.AsBool() ? "1" : "0");
        else if (v.IsError())
            w_.Leaf("v", qel::CellErrorText(v.AsError()));
    }

    void WriteFormula(std::string_view text, bool array, const Area& block, long row, long col,
                      const Variant& v) {
        ValueType(v);
        bool origin = !array || (block.row1 == row && block.col1 == col);
        if (origin) {
            w_.Start("f");
            if (array) {
                w_.Attr("t", "array");
                w_.Attr("ref", AreaRef(block));
            }
            w_.Text(FormulaForFile(text));
            w_.End();
        }
        ValueElement(v);
    }

    XmlWriter& w_;
    WriteContext& ctx_;
    long rowsWritten_ = 0;
    Worksheet& ws_;
    const FormatGrid& fg_;
    CellStyles& styles_;
    const KeptSheet* kept_;
    std::map<long, LineAttributes> rowAttrs_;
    std::map<long, LineAttributes>::const_iterator nextRowAttr_;
    std::set<std::pair<long, long>> formatOnly_;
    std::set<std::pair<long, long>>::const_iterator nextOwn_;
    long row_ = 0;
    std::string ref_;
};

void WriteProtection(XmlWriter& w, Worksheet& ws) {
    if (!ws.ProtectContents()) return;
    w.Start("sheetProtection");
    std::shared_ptr<const PasswordVerifier> kept = ws.PasswordCheck();
    if (auto* file = dynamic_cast<const FilePassword*>(kept.get())) {
        for (const auto& [name, value] : file->attributes)
            w.Attr(name, value);
    } else if (std::string hash = ws.PasswordHash(); !hash.empty()) {
        w.Attr("password", hash);
    }
    w.Attr("sheet", "1");
    if (ws.ProtectDrawingObjects()) w.Attr("objects", "1");
    for (const ProtectionFlag& f : ProtectionFlags()) {
        const bool refused = !(ws.Allowances().*f.allowed);
        if (refused != f.refusedByDefault) w.Attr(f.name, refused ? "1" : "0");
    }
    w.End();
}

void WriteValidation(XmlWriter& w, Worksheet& ws) {
    auto& rules = ws.Objects().Validation.RuleList();
    if (rules.empty()) return;
    w.Start("dataValidations");
    w.Attr("count", rules.size());
    for (const Validations::Rule& r : rules) {
        const Validation& v = r.v;
        w.Start("dataValidation");
        if (const char* t = ValidationType(v.Type)) w.Attr("type", t);
        if (v.AlertStyle == xlValidAlertWarning) w.Attr("errorStyle", "warning");
        if (v.AlertStyle == xlValidAlertInformation) w.Attr("errorStyle", "information");
        if (const char* op = ValidationOperator(v.Operator)) w.Attr("operator", op);
        if (v.IgnoreBlank) w.Attr("allowBlank", "1");
        // The attribute says the list is hidden: the other way round.
        if (!v.InCellDropdown) w.Attr("showDropDown", "1");
        if (v.ShowInput) w.Attr("showInputMessage", "1");
        if (v.ShowError) w.Attr("showErrorMessage", "1");
        if (!v.ErrorTitle.empty()) w.Attr("errorTitle", v.ErrorTitle);
        if (!v.ErrorMessage.empty()) w.Attr("error", v.ErrorMessage);
        if (!v.InputTitle.empty()) w.Attr("promptTitle", v.InputTitle);
        if (!v.InputMessage.empty()) w.Attr("prompt", v.InputMessage);
        w.Attr("sqref", AreasRef(r.areas));
        bool list = v.Type == xlValidateList;
        if (!v.Formula1.empty()) w.Leaf("formula1", ValidationFormula(v.Formula1, list));
        if (!v.Formula2.empty()) w.Leaf("formula2", ValidationFormula(v.Formula2, false));
        w.End();
    }
    w.End();
}

void WriteHyperlinks(XmlWriter& w, Worksheet& ws, RelsBuilder& rels) {
    const auto& links = ws.Objects().Hyperlinks.List();
    if (links.empty()) return;
    w.Start("hyperlinks");
    for (const Hyperlink& h : links) {
        w.Start("hyperlink");
        w.Attr("ref", AreaRef(h.Anchor));
        if (!h.Address.empty()) w.Attr("r:id", rels.Add("hyperlink", h.Address, true));
        if (!h.SubAddress.empty()) w.Attr("location", h.SubAddress);
        if (!h.TextToDisplay.empty()) w.Attr("display", h.TextToDisplay);
        if (!h.ScreenTip.empty()) w.Attr("tooltip", h.ScreenTip);
        w.End();
    }
    w.End();
}

void Attributes(XmlWriter& w, const std::vector<std::pair<std::string, std::string>>& attrs) {
    for (const auto& [name, value] : attrs)
        w.Attr(name, value);
}

} // namespace

void WriteSheet(WriteContext& ctx, Worksheet& ws, long index, const std::string& part) {
    RelsBuilder rels;
    // Parts the sheet points to are written first: the package takes one part
    // at a time, and their ids must be known.
    std::string drawing = WriteDrawing(ctx, ws, index);
    NoteParts notes = WriteNotes(ctx, ws, index);
    const KeptSheet* kept = KeptSheet::Of(ws);
    std::map<std::string, std::string, std::less<>> keptSlots;
    std::string conditions;
    if (kept) {
        for (size_t i = 0; i < kept->elements.size(); ++i)
            if (std::optional<OpaqueXml> x = KeptElement(ws, *kept, i))
                keptSlots[kept->elements[i].first] += ctx.opaque.Place(*x, part, rels, kSheetScope);
        // Kept conditional formats whose cells have not been cleared of them.
        for (const auto& c : kept->conditions)
            if (std::optional<OpaqueXml> x = KeptCondition(ctx, ws, *kept, *c))
                conditions += ctx.opaque.Place(*x, part, rels, kSheetScope);
        for (const KeptSheet::Part& p : kept->parts) {
            std::optional<OpaqueRel> r = KeptPart(ctx, ws, *kept, p);
            if (!r) continue;
            if (r->part)
                rels.AddType(r->type, RelativeTarget(part, ctx.opaque.Write(r->part)));
            else
                rels.AddType(r->type, r->externalTarget, true);
        }
        for (const KeptSheet::DataTable& t : kept->dataTables)
            if (&ws != kept->sheet)
                ctx.warnings.push_back("The save left out the data table in " + ws.GetName() + "!" +
                                       AreaRef(t.block->area) +
                                       " (its values stay): it stays with the sheet it was read for.");
    }
    std::set<long> priorities = KeptPriorities(ws);
    for (const OpaqueXml& x : CopiedConditions(ctx, ws, priorities))
        conditions += ctx.opaque.Place(x, part, rels, kSheetScope);
    conditions += NewConditions(ctx, ws, priorities);
    auto keptElements = [&](std::string_view slot) {
        auto it = keptSlots.find(slot);
        return it == keptSlots.end() ? std::string() : it->second;
    };

    ctx.zip.BeginPart(part);
    XmlWriter w(ctx.zip);
    CellStyles styles(ctx.styles);
    w.Declaration();
    w.Start("worksheet");
    w.Attr("xmlns", ns::kMain);
    w.Attr("xmlns:r", ns::kRel);
    w.Start("sheetPr");
    if (kept) Attributes(w, kept->sheetPrAttributes);
    if (!ws.CodeName().empty()) w.Attr("codeName", ws.CodeName());
    if (std::optional<long> tab = ws.TabColor()) {
        w.Start("tabColor");
        w.Attr("rgb", ArgbText(*tab));
        w.End();
    }
    w.Raw(keptElements("sheetPr"));
    w.End();
    Area used = ws.UsedRange().AreaList().front();
    w.Start("dimension");
    w.Attr("ref", AreaRef(used));
    w.End();
    WriteView(w, ws, &ws.Parent().ActiveSheet() == &ws);
    w.Start("sheetFormatPr");
    if (ws.StandardWidth() != 8.43) w.Attr("defaultColWidth", FileColumnWidth(ws.StandardWidth()));
    w.Attr("defaultRowHeight", ws.StandardHeight());
    if (kept) Attributes(w, kept->sheetFormatAttributes);
    int outlineRows = 0, outlineCols = 0;
    for (const LineAttributes& l : LinesWithAttributes(ws, true))
        outlineRows = std::max(outlineRows, l.outline);
    for (const LineAttributes& l : LinesWithAttributes(ws, false))
        outlineCols = std::max(outlineCols, l.outline);
    if (outlineRows) w.Attr("outlineLevelRow", static_cast<long>(outlineRows));
    if (outlineCols) w.Attr("outlineLevelCol", static_cast<long>(outlineCols));
    w.End();
    WriteColumns(w, ws, styles);
    CellStream(w, ctx, ws, styles).Run();
    w.Raw(keptElements("sheetCalcPr"));
    WriteProtection(w, ws);
    for (const char* slot :
         {"protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews"})
        w.Raw(keptElements(slot));
    const auto& merges = ws.Objects().Formats.MergedAreas();
    if (!merges.empty()) {
        w.Start("mergeCells");
        w.Attr("count", merges.size());
        for (const Area& a : merges) {
            w.Start("mergeCell");
            w.Attr("ref", AreaRef(a));
            w.End();
        }
        w.End();
    }
    w.Raw(keptElements("phoneticPr"));
    w.Raw(conditions);
    WriteValidation(w, ws);
    WriteHyperlinks(w, ws, rels);
    w.Raw(keptElements("printOptions"));
    std::string margins = keptElements("pageMargins");
    if (margins.empty())
        w.Raw("<pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" "
              "footer=\"0.5\"/>");
    else
        w.Raw(margins);
    for (const char* slot : {"pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties",
                             "cellWatches", "ignoredErrors", "smartTags"})
        w.Raw(keptElements(slot));
    if (!drawing.empty()) {
        w.Start("drawing");
        w.Attr("r:id", rels.Add("drawing", RelativeTarget(part, drawing)));
        w.End();
    }
    if (!notes.comments.empty()) rels.Add("comments", RelativeTarget(part, notes.comments));
    if (!notes.vml.empty()) {
        w.Start("legacyDrawing");
        w.Attr("r:id", rels.Add("vmlDrawing", RelativeTarget(part, notes.vml)));
        w.End();
    }
    for (const char* slot : {"legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
                             "webPublishItems", "tableParts", "extLst"})
        w.Raw(keptElements(slot));
    w.End();
    w.Flush();
    ctx.zip.EndPart();
    ctx.types.Override(part, ct::kSheet);
    if (!rels.Empty()) ctx.Part(RelsPartOf(part), rels.Xml(), "");
}

} // namespace qel::xlsx::detail
