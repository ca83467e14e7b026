// A worksheet part into a worksheet: properties and view, column and row
// attributes, cells with their formats and formulas (shared formulas
// expanded, array formulas over their blocks), merged areas, validation,
// hyperlinks, protection, the drawing and the notes; what the engine does not
// model is kept for the next save.
#include "anchors.h"
#include "reader.h"
#include "refs.h"
#include "textruns.h"

#include "qel/error.h"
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
    "sheetCalcPr", "protectedRanges", "scenarios",  "autoFilter",      "sortState",   "dataConsolidate",
    "customSheetViews", "phoneticPr", "printOptions", "pageMargins",   "pageSetup",   "headerFooter",
    "rowBreaks",   "colBreaks",       "customProperties", "cellWatches", "ignoredErrors", "smartTags",
    "legacyDrawingHF", "picture",     "oleObjects", "controls",        "webPublishItems", "tableParts",
    "extLst"};

bool IsKeptSlot(std::string_view name) {
    for (const char* s : kKeptSlots)
        if (name == s) return true;
    return false;
}

std::optional<int> ErrorCode(std::string_view text) {
    static constexpr std::pair<const char*, int> kErrors[] = {
        {"#NULL!", xlErrNull}, {"#DIV/0!", xlErrDiv0}, {"#VALUE!", xlErrValue}, {"#REF!", xlErrRef},
        {"#NAME?", xlErrName}, {"#NUM!", xlErrNum},    {"#N/A", xlErrNA}};
    for (auto [t, code] : kErrors)
        if (text == t) return code;
    return std::nullopt;
}

double Number(const char* text) {
    double d = 0;
    std::string_view s(text);
    while (!s.empty() && (s.front() == ' ' || s.front() == '+')) s.remove_prefix(1);
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

[[noreturn]] void Beyond(const std::string& part, std::string_view what) {
    qel::Raise(kBeyondSheet, kErrorSource,
               "The part \"" + part + "\" holds " + std::string(what) + " outside the worksheet's " +
                   std::to_string(kMaxRows) + " rows and " + std::to_string(kMaxColumns) + " columns");
}

struct PendingArray {
    Area block;
    std::string text;
};
struct SharedFormula {
    long row, col;
    std::string text;
};

class SheetReader {
public:
    SheetReader(ReadContext& ctx, Worksheet& ws, long index, const std::string& part)
        : ctx_(ctx), ws_(ws), index_(index), part_(part), formats_(ws.Objects().Formats) {}

    void Run() {
        auto doc = ctx_.Parse(part_);
        pugi::xml_node root = doc->document_element();
        rels_ = ctx_.Rels(part_);
        kept_ = std::make_shared<KeptSheet>();
        if (auto code = root.child("sheetPr").attribute("codeName")) {
            try {
                ws_.SetCodeName(code.value());
            } catch (const qel::Error&) {
                ctx_.Warn("The code name \"" + std::string(code.value()) + "\" of the sheet \"" + ws_.GetName() +
                          "\" is taken or not allowed; the sheet keeps \"" + ws_.CodeName() + "\".");
            }
        }
        Columns(root.child("cols"));
        Cells(root.child("sheetData"));
        pugi::xml_node protection, drawing, legacy;
        for (pugi::xml_node n : root.children()) {
            std::string_view name = n.name();
            if (name == "mergeCells")
                Merges(n);
            else if (name == "conditionalFormatting")
                Condition(n);
            else if (name == "dataValidations")
                Validation(n);
            else if (name == "hyperlinks")
                Links(n);
            else if (name == "sheetProtection")
                protection = n;
            else if (name == "drawing")
                drawing = n;
            else if (name == "legacyDrawing")
                legacy = n;
            else if (IsKeptSlot(name))
                kept_->elements.emplace_back(std::string(name), ctx_.opaque->Capture(n, part_, rels_));
        }
        if (drawing)
            if (const Relationship* r = Rel(AttrLocal(drawing, "id").value())) ReadDrawing(ctx_, ws_, index_, r->target);
        std::string comments, vml;
        for (const Relationship& r : rels_)
            if (rel::Kind(r.type) == "comments") comments = r.target;
        if (legacy)
            if (const Relationship* r = Rel(AttrLocal(legacy, "id").value())) vml = r->target;
        if (!comments.empty()) ReadNotes(ctx_, ws_, comments, vml);
        View(root.child("sheetViews").child("sheetView"));
        if (protection) Protection(protection);
        if (!kept_->elements.empty() || !kept_->conditions.empty()) ws_.Objects().Foreign.push_back(kept_);
    }

private:
    const Relationship* Rel(const std::string& id) const {
        for (const Relationship& r : rels_)
            if (r.id == id) return &r;
        return nullptr;
    }

    void ApplyStyle(const Area& a, long index) {
        const XfRecord& x = ctx_.styles->Xf(index);
        formats_.Apply(a, [&](CellFormat& f) { f = x.format; });
        if (!x.locked) Range(ws_, a).SetLocked(false);
    }

    void Columns(const pugi::xml_node& cols) {
        for (pugi::xml_node c : cols.children("col")) {
            long min = c.attribute("min").as_int(0), max = c.attribute("max").as_int(0);
            if (min < 1 || max < min) continue;
            if (max > kMaxColumns) {
                if (min > kMaxColumns) Beyond(part_, "columns");
                max = kMaxColumns; // whole-sheet ranges of other programs end at the last column
            }
            Range lines = ws_.Range(Range(ws_, Area{1, min, 1, min}).EntireColumn(),
                                    Range(ws_, Area{1, max, 1, max}).EntireColumn());
            if (auto w = c.attribute("width"); w && c.attribute("customWidth").as_bool())
                lines.SetColumnWidth(std::min(255.0, ColumnWidthFromFile(w.as_double())));
            if (c.attribute("hidden").as_bool()) lines.SetHidden(true);
            if (auto s = c.attribute("style"); s && s.as_int() != 0) ApplyStyle(lines.AreaList().front(), s.as_int());
        }
    }

    void Cells(const pugi::xml_node& data) {
        std::vector<PendingArray> arrays;
        std::map<long, SharedFormula> shared;
        long rowNo = 0;
        for (pugi::xml_node row : data.children("row")) {
            long long rr = row.attribute("r").as_llong(rowNo + 1);
            if (rr < 1 || rr > kMaxRows) Beyond(part_, "the row " + std::to_string(rr));
            long r = static_cast<long>(rr);
            rowNo = r;
            Range line(ws_, Area{r, 1, r, kMaxColumns});
            if (auto ht = row.attribute("ht"); ht && row.attribute("customHeight").as_bool())
                line.SetRowHeight(std::clamp(ht.as_double(), 0.0, 409.0));
            if (row.attribute("hidden").as_bool()) line.SetHidden(true);
            if (row.attribute("customFormat").as_bool()) ApplyStyle(line.AreaList().front(), row.attribute("s").as_int());
            long colNo = 0;
            for (pugi::xml_node c : row.children("c")) {
                long cr = r, cc = colNo + 1;
                if (auto ref = c.attribute("r")) {
                    if (!ParseCellRef(ref.value(), cr, cc) || !InSheet(cr, cc))
                        Beyond(part_, "the cell " + std::string(ref.value()));
                }
                if (cc > kMaxColumns) Beyond(part_, "cells");
                colNo = cc;
                Cell(c, cr, cc, arrays, shared);
            }
        }
        for (const PendingArray& a : arrays) {
            Grid cached;
            for (long r = a.block.row1; r <= a.block.row2; ++r) {
                cached.emplace_back();
                for (long c = a.block.col1; c <= a.block.col2; ++c)
                    cached.back().push_back(Range(ws_, Area{r, c, r, c}).Value());
            }
            try {
                LoadArrayFormula(ws_, a.block, "=" + a.text, cached);
            } catch (const qel::Error&) {
                ctx_.Warn("The array formula {=" + a.text + "} in " + ws_.GetName() + "!" + AreaRef(a.block) +
                          " cannot be read here; its cells keep their values.");
            }
        }
    }

    Variant Value(const pugi::xml_node& c, std::string_view type) {
        pugi::xml_node v = c.child("v");
        if (type == "inlineStr") return Variant(PlainText(c.child("is")));
        if (!v) return Variant();
        const char* text = v.text().get();
        if (type == "s") {
            long i = v.text().as_int(-1);
            if (i < 0 || static_cast<size_t>(i) >= ctx_.strings.size())
                qel::Raise(kDamaged, kErrorSource, "The part \"" + part_ + "\" names a shared string that does not exist");
            return Variant(ctx_.strings[static_cast<size_t>(i)]);
        }
        if (type == "str") return Variant(DecodeEscapes(text));
        if (type == "b") return Variant(std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0);
        if (type == "e") return Variant(qel::CellError{ErrorCode(text).value_or(xlErrValue)});
        return Variant(Number(text));
    }

    void Cell(const pugi::xml_node& c, long r, long col, std::vector<PendingArray>& arrays,
              std::map<long, SharedFormula>& shared) {
        if (auto s = c.attribute("s"); s && s.as_int() != 0)
            ApplyStyle(Area{r, col, r, col}, s.as_int());
        std::string_view type = c.attribute("t").value();
        Variant value = Value(c, type);
        pugi::xml_node f = c.child("f");
        std::string text = f ? f.text().get() : "";
        std::string_view ft = f.attribute("t").value();
        if (f && ft == "shared") {
            long si = f.attribute("si").as_int(-1);
            if (!text.empty()) {
                shared[si] = SharedFormula{r, col, text};
            } else if (auto it = shared.find(si); it != shared.end()) {
                try {
                    text = MoveFormula(ctx_.book, "=" + it->second.text, it->second.row, it->second.col, r, col);
                    if (!text.empty() && text[0] == '=') text.erase(0, 1);
                } catch (const qel::Error&) {
                    text.clear();
                }
            }
        }
        if (f && ft == "array") {
            if (auto block = ParseRef(f.attribute("ref").value())) {
                LoadConstant(ws_, r, col, value);
                arrays.push_back(PendingArray{*block, text});
                return;
            }
        }
        if (!text.empty() && ft != "dataTable") {
            try {
                LoadFormula(ws_, r, col, "=" + text, value);
                return;
            } catch (const qel::Error&) {
                ctx_.Warn("The formula =" + text + " in " + ws_.GetName() + "!" + CellRef(r, col) +
                          " cannot be read here; the cell keeps its value and the formula is written back as it was.");
                kept_->formulas.push_back(KeptSheet::Formula{r, col, text, value});
            }
        }
        if (!value.IsEmpty()) LoadConstant(ws_, r, col, value);
    }

    void Merges(const pugi::xml_node& n) {
        for (pugi::xml_node m : n.children("mergeCell"))
            if (auto a = ParseRef(m.attribute("ref").value()); a && (a->Rows() > 1 || a->Columns() > 1))
                formats_.Merge(*a);
    }

    void Condition(const pugi::xml_node& n) {
        KeptSheet::Condition c;
        c.areas = ParseRefs(n.attribute("sqref").value());
        c.xml = ctx_.opaque->Capture(n, part_, rels_);
        for (const Area& a : c.areas)
            formats_.AddFormatCondition(a);
        kept_->conditions.push_back(std::move(c));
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
            {"whole", xlValidateWholeNumber}, {"decimal", xlValidateDecimal}, {"list", xlValidateList},
            {"date", xlValidateDate},         {"time", xlValidateTime},       {"textLength", xlValidateTextLength},
            {"custom", xlValidateCustom}};
        static constexpr std::pair<const char*, long> kOps[] = {
            {"notBetween", xlNotBetween}, {"equal", xlEqual},  {"notEqual", xlNotEqual},
            {"greaterThan", xlGreater},   {"lessThan", xlLess}, {"greaterThanOrEqual", xlGreaterEqual},
            {"lessThanOrEqual", xlLessEqual}};
        for (pugi::xml_node d : n.children("dataValidation")) {
            Validations::Rule rule;
            rule.areas = ParseRefs(d.attribute("sqref").value());
            if (rule.areas.empty()) continue;
            qelxl::Validation& v = rule.v;
            for (auto [name, code] : kTypes)
                if (std::strcmp(d.attribute("type").value(), name) == 0) v.Type = code;
            for (auto [name, code] : kOps)
                if (std::strcmp(d.attribute("operator").value(), name) == 0) v.Operator = code;
            std::string_view style = d.attribute("errorStyle").value();
            v.AlertStyle = style == "warning" ? xlValidAlertWarning : style == "information" ? xlValidAlertInformation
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
            v.Formula1 = FormulaText(d.child("formula1"), v.Type == xlValidateList);
            v.Formula2 = FormulaText(d.child("formula2"), false);
            // A cell has one rule: a later rule over the same cells replaces it.
            for (const Area& a : rule.areas)
                ws_.Objects().Validation.Delete(a);
            ws_.Objects().Validation.RuleList().push_back(std::move(rule));
        }
    }

    void Links(const pugi::xml_node& n) {
        for (pugi::xml_node h : n.children("hyperlink")) {
            auto a = ParseRef(h.attribute("ref").value());
            if (!a) continue;
            std::string address;
            if (auto id = AttrLocal(h, "id"))
                if (const Relationship* r = Rel(id.value())) address = r->target;
            ws_.Objects().Hyperlinks.Add(*a, address, h.attribute("location").value(), h.attribute("tooltip").value(),
                                        h.attribute("display").value());
        }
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
        if (pugi::xml_node p = v.child("pane")) {
            std::string_view state = p.attribute("state").value();
            bool frozen = state == "frozen" || state == "frozenSplit";
            double xs = p.attribute("xSplit").as_double(), ys = p.attribute("ySplit").as_double();
            long cols = 0, rows = 0;
            if (frozen) {
                cols = static_cast<long>(std::lround(xs));
                rows = static_cast<long>(std::lround(ys));
            } else {
                // Twentieths of a point: the lines whose ends lie within.
                while (xs > 0 && cols < kMaxColumns && LineStart(ws_, false, cols + 2) * 20 <= xs + 1) ++cols;
                while (ys > 0 && rows < kMaxRows && LineStart(ws_, true, rows + 2) * 20 <= ys + 1) ++rows;
            }
            w.SetSplitColumn(std::clamp(cols, 0L, kMaxColumns));
            w.SetSplitRow(std::clamp(rows, 0L, kMaxRows));
            w.SetFreezePanes(frozen);
        }
        pugi::xml_node sel = v.child("selection");
        for (pugi::xml_node s : v.children("selection"))
            if (std::strcmp(s.attribute("pane").value(), v.child("pane").attribute("activePane").value()) == 0) sel = s;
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

    void Protection(const pugi::xml_node& p) {
        if (!p.attribute("sheet").as_bool()) return;
        auto check = std::make_shared<FilePassword>();
        for (const char* name : {"password", "algorithmName", "hashValue", "saltValue", "spinCount"})
            if (auto a = p.attribute(name)) check->attributes.emplace_back(name, a.value());
        check->legacy = p.attribute("password").value();
        check->algorithm = p.attribute("algorithmName").value();
        check->hash = p.attribute("hashValue").value();
        check->salt = p.attribute("saltValue").value();
        // A hostile spin count would keep Unprotect busy for hours.
        check->spinCount = std::clamp<long long>(p.attribute("spinCount").as_llong(0), 0, 10'000'000);
        bool objects = p.attribute("objects").as_bool();
        ws_.ProtectWithVerifier(check->attributes.empty() ? nullptr : check, objects);
    }

    ReadContext& ctx_;
    Worksheet& ws_;
    long index_;
    std::string part_;
    FormatGrid& formats_;
    std::vector<Relationship> rels_;
    std::shared_ptr<KeptSheet> kept_;
};

} // namespace

void ReadSheet(ReadContext& ctx, Worksheet& ws, long index, const std::string& part) {
    SheetReader(ctx, ws, index, part).Run();
}

} // namespace qel::xlsx::detail
