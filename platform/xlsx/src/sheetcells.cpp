// The grid of a worksheet part, read as it inflates: the default column
// width and row height, column and row attributes (sizes, outline, styles),
// cells with their formats, texts in several fonts and formulas (shared
// formulas expanded, array formulas over their blocks, formulas the engine
// cannot read held as text), rows of wrapped text grown to show it, merged
// areas.
#include "sheetreader.h"

#include "anchors.h"
#include "refs.h"

#include "qel/error.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/numfmt.h"
#include "qel/sheet/rangeformat.h"

#include <charconv>
#include <cmath>

namespace qel::xlsx::detail {

using namespace qelxl;

namespace {

// "2024-02-29T13:30:00" (or a date or a time alone), its serial in the
// 1900 system; nullopt when it does not read.
std::optional<ParsedDateTime> IsoDateTime(std::string_view s) {
    long y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    bool date = false;
    // A part counts as a number when it is read to its last character, so "2x" fails where a
    // looser parse would take the 2.
    auto num = [&](std::string_view part, long& out) {
        auto r = std::from_chars(part.data(), part.data() + part.size(), out);
        return r.ec == std::errc() && r.ptr == part.data() + part.size();
    };
    size_t t = s.find('T');
    std::string_view dpart = t == std::string_view::npos ? s : s.substr(0, t);
    std::string_view tpart = t == std::string_view::npos ? std::string_view() : s.substr(t + 1);
    // Without a "T", a colon tells a time alone from a date alone: "13:30" moves whole into the
    // time part and leaves the date part empty, while "2024-02-29" stays a date.
    if (t == std::string_view::npos && s.find(':') != std::string_view::npos) dpart = {}, tpart = s;
    if (!dpart.empty()) {
        if (dpart.size() != 10 || dpart[4] != '-' || dpart[7] != '-' || !num(dpart.substr(0, 4), y) ||
            !num(dpart.substr(5, 2), mo) || !num(dpart.substr(8, 2), d))
            return std::nullopt;
        date = true;
    }
    if (!tpart.empty()) {
        // The "Z" is dropped with no shift of the hours, so "13:30Z" gives the same serial as
        // "13:30".
        while (!tpart.empty() && (tpart.back() == 'Z'))
            tpart.remove_suffix(1);
        if (tpart.size() < 5 || tpart[2] != ':' || !num(tpart.substr(0, 2), h) ||
            !num(tpart.substr(3, 2), mi))
            return std::nullopt;
        if (tpart.size() > 5) {
            if (tpart[5] != ':') return std::nullopt;
            // The seconds are read as a double, so a fraction such as "30.5" goes on into the
            // serial.
            std::string_view secs = tpart.substr(6);
            auto r = std::from_chars(secs.data(), secs.data() + secs.size(), sec);
            if (r.ec != std::errc()) return std::nullopt;
        }
    }
    double serial = 0;
    if (date) {
        auto ds = DateSerial(y, mo, d);
        // Month and day are held to 1..12 and 1..31 here whatever DateSerial makes of them, so
        // "2024-13-01" is refused and not carried into the next year.
        if (!ds || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
        serial = *ds;
    }
    // Hours, minutes and seconds start at zero, so a date alone adds midnight. A time alone leaves
    // the date's part at zero: "13:30:00" gives 0.5625.
    auto ts = TimeSerial(h, mi, sec);
    if (!ts) return std::nullopt;
    ParsedDateTime out;
    out.serial = serial + *ts;
    out.hasDate = date;
    out.hasTime = !tpart.empty();
    return out;
}

// Cells, rows or columns past the grid raise kBeyondSheet, apart from the kDamaged of Malformed,
// so a caller can tell a sheet that is too large from a broken one.
[[noreturn]] void Beyond(const std::string& part, std::string_view what) {
    qel::Raise(kBeyondSheet, kErrorSource,
               "The part \"" + part + "\" holds " + std::string(what) + " outside the worksheet's " +
                   std::to_string(kMaxRows) + " rows and " + std::to_string(kMaxColumns) + " columns");
}

[[noreturn]] void Malformed(const std::string& part, std::string_view what, std::string_view text) {
    // The message quotes at most 40 bytes of the text, since an attribute from the file may be of
    // any length.
    std::string quoted(text.substr(0, 40));
    if (text.size() > 40) quoted += "...";
    qel::Raise(kDamaged, kErrorSource,
               "The part \"" + part + "\" holds the malformed " + std::string(what) + " \"" + quoted + "\"");
}

} // namespace

// The standard width and height set here are what Column and Row compare against to tell a size of
// its own from the default. This must therefore run before the columns and rows are read.
// defaultColWidth wins over baseColWidth; a baseColWidth of 8 gives 8.43.
void SheetReader::SheetFormat(const std::vector<XmlAttr>& attrs) {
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

void SheetReader::ApplyStyle(const Area& a, long index) {
    // The style record replaces the whole CellFormat of the area and merges nothing, so the order
    // of calls decides what shows: columns, then rows, then single cells.
    const XfRecord& x = ctx_.styles->Xf(index);
    formats_.Apply(a, [&](CellFormat& f) { f = x.format; });
    // A row's style gives its cells its lock over their columns' styles
    // (the columns come first).
    if (!x.locked)
        Range(ws_, a).SetLocked(false);
    else if (unlockedColumns_ && a.col1 == 1 && a.col2 == kMaxColumns)
        Range(ws_, a).SetLocked(true);
    // An unlocked style on whole columns is remembered for the rest of the sheet. From then on a
    // locked style on a whole row has to set the lock explicitly, or the row's cells would keep
    // the columns' unlocked state.
    if (!x.locked && a.row1 == 1 && a.row2 == kMaxRows) unlockedColumns_ = true;
}

void SheetReader::Column(const std::vector<XmlAttr>& attrs) {
    // Both ends are 1-based and inclusive. An element whose range starts below 1 or runs backwards
    // is passed over without an error.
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
        // A width within 1e-9 of the standard one is set just when customWidth asks for it, so
        // columns that merely repeat the default do not get a width of their own.
        double width = std::min(255.0, ColumnWidthFromFile(Number(Attr(attrs, "width"))));
        if (std::fabs(width - ws_.StandardWidth()) > 1e-9 || Flag(Attr(attrs, "customWidth")))
            lines.SetColumnWidth(std::max(0.0, width));
    }
    if (Flag(Attr(attrs, "hidden"))) lines.SetHidden(true);
    long outline = Integer(Attr(attrs, "outlineLevel"));
    bool collapsed = Flag(Attr(attrs, "collapsed"));
    if (outline || collapsed) SetLineOutline(ws_, false, min, max, static_cast<int>(outline), collapsed);
    // Style 0 is skipped here. The area handed on spans every row, which is how ApplyStyle
    // recognises a column style.
    if (long s = Integer(Attr(attrs, "style")); s != 0) ApplyStyle(lines.AreaList().front(), s);
}

void SheetReader::Row(const std::vector<XmlAttr>& attrs) {
    // A row without "r" follows the last one read: after row 7 it is row 8.
    long r = rowNo_ + 1;
    if (HasAttr(attrs, "r")) {
        std::string_view text = Attr(attrs, "r");
        long long rr = 0;
        auto res = std::from_chars(text.data(), text.data() + text.size(), rr);
        // A number too large even for long long is still a number, so it is reported as beyond the
        // sheet. Text such as "12a", or a row below 1, is malformed.
        if (res.ec == std::errc::result_out_of_range) Beyond(part_, "the row " + std::string(text));
        if (res.ec != std::errc() || res.ptr != text.data() + text.size() || rr < 1)
            Malformed(part_, "row number", text);
        if (rr > kMaxRows) Beyond(part_, "the row " + std::to_string(rr));
        r = static_cast<long>(rr);
    }
    if (r > kMaxRows) Beyond(part_, "the row " + std::to_string(r));
    // Every so many rows the open says how far it got.
    if (++rowsRead_ % 256 == 0) ctx_.Tick(r);
    // CellStart counts on from these two, so they are set before any cell of the row arrives;
    // column 0 makes the first cell without a reference column 1.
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
        // Noted even when the height equals the standard one and nothing was set, because FitRows
        // must leave alone any row whose height the file gives.
        heightGiven_.insert(r);
    }
    if (Flag(Attr(attrs, "hidden"))) line.SetHidden(true);
    long outline = Integer(Attr(attrs, "outlineLevel"));
    bool collapsed = Flag(Attr(attrs, "collapsed"));
    if (outline || collapsed) SetLineOutline(ws_, true, r, r, static_cast<int>(outline), collapsed);
    if (Flag(Attr(attrs, "customFormat"))) ApplyStyle(line.AreaList().front(), Integer(Attr(attrs, "s")));
}

void SheetReader::CellStart(const std::vector<XmlAttr>& attrs) {
    // A fresh record, so that no value, formula or type of the previous cell shows through in one
    // that lacks them.
    cell_ = CellInfo{};
    long cr = rowNo_, cc = colNo_ + 1;
    if (HasAttr(attrs, "r")) {
        std::string_view ref = Attr(attrs, "r");
        if (!ParseCellRef(ref, cr, cc)) Malformed(part_, "cell reference", ref);
        if (!InSheet(cr, cc)) Beyond(part_, "the cell " + std::string(ref));
    }
    if (cr < 1) Malformed(part_, "cell reference", "(a cell outside any row)");
    if (cc > kMaxColumns) Beyond(part_, "cells");
    // The next cell without a reference goes to the right of this one: after "D5" it takes column
    // 5.
    colNo_ = cc;
    cell_.row = cr;
    cell_.col = cc;
    cell_.style = Integer(Attr(attrs, "s"));
    cell_.type = std::string(Attr(attrs, "t"));
}

Variant SheetReader::Value() {
    const std::string& type = cell_.type;
    // Inline text is collected from <is> and not from <v>, so this case has to come before the
    // test for a missing value.
    if (type == "inlineStr") return Variant(cell_.inlineText.text);
    // An empty <v> is an empty value, not 0.
    if (!cell_.hasValue || cell_.value.empty()) return Variant();
    const std::string& text = cell_.value;
    if (type == "s") {
        // When the shared strings could not be had, the cell loads empty and textLost records it.
        // With the strings present, an index outside them means a damaged part and stops the load.
        if (!ctx_.stringsMissing.empty()) {
            ctx_.textLost = true;
            return Variant();
        }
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
        if (auto d = IsoDateTime(text)) {
            // The serial is brought to the workbook's own date system. A date that falls before
            // that system's start would be negative, so the cell keeps its text.
            double s = WorkbookSerial(*d, ctx_.book.Date1904());
            if (s >= 0) return Variant(s);
        }
        return Variant(text);
    }
    return Variant(Number(text));
}

// The runs of a text cell, over the font the cell shows.
const ItemText* SheetReader::Item() {
    if (cell_.type == "inlineStr") return &cell_.inlineText;
    // The same index was checked in Value, which raises on a bad one; here a bad index just means
    // there are no runs.
    if (cell_.type != "s" || !cell_.hasValue) return nullptr;
    long i = Integer(cell_.value, -1);
    return i >= 0 && static_cast<size_t>(i) < ctx_.strings.size() ? &ctx_.strings[static_cast<size_t>(i)]
                                                                  : nullptr;
}

void SheetReader::CellEnd() {
    const long r = cell_.row, col = cell_.col;
    // The style goes on before the value is looked at, since the orientation, the wrapping and the
    // font under the text runs are all asked of the cell's format below.
    if (cell_.style != 0) ApplyStyle(Area{r, col, r, col}, cell_.style);
    Variant value = Value();
    const bool turned = !value.IsEmpty() && formats_.At(r, col).Orientation != xlHorizontal;
    if (turned) toFit_[r].push_back(col);
    std::string text = ctx_.Here(cell_.formula);
    const std::string& ft = cell_.formulaType;
    if (cell_.hasFormula && ft == "shared") {
        // The cell that carries the text defines the shared formula. Later cells name its index,
        // and the text is moved by their distance from the defining cell: "A1*2" defined in B1
        // becomes "A3*2" in B3.
        if (!text.empty()) {
            shared_[cell_.sharedIndex] = SharedFormula{r, col, text};
        } else if (auto it = shared_.find(cell_.sharedIndex); it != shared_.end()) {
            try {
                text = MoveFormula(ctx_.book, "=" + it->second.text, it->second.row, it->second.col, r, col);
                if (!text.empty() && text[0] == '=') text.erase(0, 1);
            } catch (const qel::Error&) {
                // With no text the cell falls through to the constants below and keeps the value
                // the file stored.
                text.clear();
            }
        }
    }
    if (cell_.hasFormula && ft == "array") {
        if (auto block = ParseRef(cell_.formulaRef)) {
            ArrayCells(*block);
            // The value goes in as a constant for now. The other cells of the block may come later
            // in the part, so the formula waits in arrays_ until Arrays can collect their values.
            LoadConstant(ws_, r, col, value);
            arrays_.push_back(PendingArray{*block, text});
            return;
        }
    }
    if (cell_.hasFormula && ft == "dataTable") {
        // The table's formula stays as the file wrote it; its cells hold values.
        if (auto block = ParseRef(cell_.formulaRef)) {
            // The anchor on the block carries the message that refuses cutting into it; the row
            // and column input cells named by r1 and r2 get anchors of their own with "keep" set.
            KeptSheet::DataTable t{Anchor(*block), std::move(cell_.formulaXml), {}};
            t.block->uncut = "Cannot change part of a data table.";
            ReadTree(t.xml, [&](const pugi::xml_node& n) {
                t.areas = FollowAreas(n, {"r1", "r2"}, [&](const Area& a, const pugi::xml_node&, std::string_view) {
                    auto input = Anchor(a);
                    input->uncut = "Cannot delete the input cell of a data table.";
                    input->keep = true;
                    return input;
                });
            });
            kept_->dataTables.push_back(std::move(t));
        }
    } else if (!text.empty()) {
        Formula(r, col, text, value);
        return;
    }
    if (value.IsEmpty()) return;
    // A turned cell was already listed above. Testing for it keeps the column from being listed
    // twice.
    if (!turned && value.IsString() && formats_.At(r, col).WrapText) toFit_[r].push_back(col);
    const ItemText* item = value.IsString() ? Item() : nullptr;
    if (item && item->runs)
        LoadRichText(ws_, r, col, value.AsString(), item->RunsOver(formats_.At(r, col).Font));
    else
        LoadConstant(ws_, r, col, value);
}

void SheetReader::Formula(long r, long col, const std::string& text, const Variant& value) {
    try {
        LoadFormula(ws_, r, col, "=" + text, value);
    } catch (const qel::Error&) {
        // The engine refused the formula, so it is held as text with its stored value, and the
        // cell's address goes to the list of unreadable ones. The load goes on.
        LoadHeldFormula(ws_, r, col, "=" + text, value);
        ctx_.unreadable.push_back(ws_.GetName() + "!" + CellRef(r, col));
        return;
    }
    // (Asking for the formula's value here would calculate while loading.)
    if (value.IsEmpty()) return;
    if (ctx_.iteration) ctx_.stored.push_back({&ws_, r, col, value});
    // For a formula that does parse but calls functions the engine lacks, both the names and the
    // cell are noted.
    std::vector<std::string> unknown = UnknownFunctionsAt(ws_, r, col);
    if (unknown.empty()) return;
    ctx_.unknownFunctions.insert(unknown.begin(), unknown.end());
    ctx_.keptValues.push_back(ws_.GetName() + "!" + CellRef(r, col));
}

// A block's size comes from its ref alone, and the array pass builds a grid
// of it: a hundred bytes could ask for the whole sheet. A file with array
// formulas over 4M cells would be hundreds of megabytes of cached values, so
// more than that (over all blocks of the sheet) is a hostile file.
void SheetReader::ArrayCells(const Area& block) {
    constexpr double kMaxArrayCells = 1 << 22;
    // Summed as doubles, so the product of rows and columns cannot overflow a long. Two blocks of
    // 1024 by 2048 cells reach the limit exactly and pass; one cell more raises.
    arrayCells_ += static_cast<double>(block.Rows()) * static_cast<double>(block.Columns());
    if (arrayCells_ > kMaxArrayCells)
        qel::Raise(kTooLarge, kErrorSource,
                   "The part \"" + part_ + "\" holds array formulas over more than " +
                       std::to_string(static_cast<long>(kMaxArrayCells)) +
                       " cells, more than the reader allows");
}

void SheetReader::Arrays() {
    for (const PendingArray& a : arrays_) {
        // The values CellEnd loaded as constants are gathered first, because they become the
        // cached results of the array formula laid over the same cells.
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

// Rows with wrapped or turned text and no height in the file grow to show
// it, as other programs fit such rows to their contents: wrapped lines
// counted at the width of a character of each cell's font, a turned text's
// upright extent as the application measures it.
void SheetReader::FitRows() {
    const TextWidth& measure = ctx_.book.Parent().GetTextWidth();
    for (const auto& [r, columns] : toFit_) {
        if (heightGiven_.count(r)) continue;
        double height = ws_.StandardHeight();
        for (long c : columns) {
            const CellFormat& f = formats_.At(r, c);
            Variant v = HeldValue(ws_, r, c);
            // A merged cell does not make its row grow. The merged areas come after the grid in
            // the part, so this answer holds once the whole part has been read.
            if (formats_.MergeCells(r, c)) continue;
            if (f.Orientation != xlHorizontal) {
                const std::string shown = FormatText(v, f.NumberFormat, ctx_.book.Date1904());
                height = std::max(height, TurnedTextHeight(shown, f.Font, f.Orientation, measure));
                continue;
            }
            if (!v.IsString()) continue;
            // Widths count characters at size 10. With size 20 in a column 10 wide, the scale is 2
            // and 5 characters fit a line, so 12 characters take 3 lines, each twice the standard
            // height.
            const double scale = std::max(f.Font.Size / 10, 0.1);
            const double perLine = std::max(1.0, ws_.Columns(c).ColumnWidth() / scale);
            double lines = 0;
            std::string_view text = v.AsString();
            // The test is "<=" so that a text ending in a line break counts its empty last line:
            // "a\n" gives two lines.
            for (size_t start = 0; start <= text.size();) {
                size_t nl = text.find('\n', start);
                std::string_view para =
                    text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
                double chars = 0;
                // Bytes that continue a UTF-8 sequence are skipped, so characters are counted and
                // not bytes.
                for (char ch : para)
                    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
                lines += std::max(1.0, std::ceil(chars / perLine));
                if (nl == std::string_view::npos) break;
                start = nl + 1;
            }
            height = std::max(height, lines * ws_.StandardHeight() * std::max(scale, 1.0));
        }
        if (height > ws_.StandardHeight() + 0.01) {
            SetFittedRowHeight(ws_, r, std::min(height, 409.0));
            // The height is read back from the sheet, so what is kept is the height the row really
            // has.
            kept_->fittedRows[r] = ws_.Rows(r).RowHeight();
        }
    }
}

void SheetReader::Merge(std::string_view ref) {
    // An area of a single cell, such as "B2:B2", is no merge and is dropped.
    if (auto a = ParseRef(ref); a && (a->Rows() > 1 || a->Columns() > 1)) formats_.Merge(*a);
}

} // namespace qel::xlsx::detail
