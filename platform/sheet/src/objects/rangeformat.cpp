/*
 * Reads and changes what a range shows: fonts, fills, borders, validation, number formats, merges,
 * notes, links, sizes and conditional formats. Getters compare the cells or borders of the range
 * and give no value when they differ, while setters that refuse bad input do so before changing
 * the range area by area through the sheet's shared objects. Functions that concern a single cell
 * take the top-left cell of the first area. AutoFit turns displayed text into row heights and
 * column widths by estimating its size. ConditionalDisplay lays the rules that hold over a copy of
 * a cell's format, leaving the stored one alone.
 */
#include "qel/sheet/rangeformat.h"

#include "qel/sheet/formulahost.h"

#include "store/line_totals.h"
#include "store/store.h"
#include "values/textutil.h"

#include "qel/error.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/numfmt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace qelxl {

namespace {

// Raises error 1004. Being noreturn, it lets callers use a pointer or value right after the check
// without another branch.
[[noreturn]] void Refuse(const std::string& what) {
    qel::Raise(1004, "Range", what);
}

// Gives the value the cells share, or nothing once two differ. Returning !mixed from the callback
// ends the walk at the first difference, so a mixed range is cheap to detect.
template <class T, class G> std::optional<T> Common(SheetObjects& so, const Range& r, G get) {
    std::optional<T> seen;
    bool mixed = false;
    detail::ForReadCells(so, r, [&](const CellFormat& f) {
        T v = get(f);
        if (!seen)
            seen = v;
        else if (!(*seen == v))
            mixed = true;
        return !mixed;
    });
    if (mixed) return std::nullopt;
    return seen;
}

// Areas are changed one after another, so a callback that throws midway would leave the earlier
// areas changed. Setters whose value can be rejected therefore check it, or try it on a scratch
// format, before coming here.
void ApplyAll(SheetObjects& so, const Range& r, const std::function<void(CellFormat&)>& f) {
    for (const Area& a : r.AreaList())
        so.Formats.Apply(a, f);
}

} // namespace

namespace detail {
void ForReadCells(SheetObjects& so, const Range& r, const std::function<bool(const CellFormat&)>& f) {
    for (const Area& a : r.AreaList()) {
        // An area of more than 65536 cells answers with its top-left cell alone, so 256 by 256 is
        // still walked but 257 by 256 is not. The product is taken in double because it can
        // overflow a 32-bit long.
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > 65536) {
            // A false from the callback ends the whole walk, including the areas still to come.
            if (!f(so.Formats.At(a.row1, a.col1))) return;
            continue;
        }
        for (long row = a.row1; row <= a.row2; ++row)
            for (long c = a.col1; c <= a.col2; ++c)
                if (!f(so.Formats.At(row, c))) return;
    }
}
} // namespace detail

// ------------------------------------------------------------ font

std::optional<std::string> RangeFont::Name() const {
    return Common<std::string>(*so_, r_, [](const CellFormat& f) { return f.Font.Name; });
}
void RangeFont::SetName(std::string_view v) const {
    if (v.empty()) Refuse("Unable to set the Name property of the Font class");
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.Name = std::string(v); });
}
std::optional<double> RangeFont::Size() const {
    return Common<double>(*so_, r_, [](const CellFormat& f) { return f.Font.Size; });
}
void RangeFont::SetSize(double v) const {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(v >= 1 && v <= 409)) Refuse("Unable to set the Size property of the Font class");
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.Size = v; });
}
std::optional<bool> RangeFont::Bold() const {
    return Common<bool>(*so_, r_, [](const CellFormat& f) { return f.Font.Bold; });
}
void RangeFont::SetBold(bool v) const {
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.Bold = v; });
}
std::optional<bool> RangeFont::Italic() const {
    return Common<bool>(*so_, r_, [](const CellFormat& f) { return f.Font.Italic; });
}
void RangeFont::SetItalic(bool v) const {
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.Italic = v; });
}
std::optional<long> RangeFont::Underline() const {
    return Common<long>(*so_, r_, [](const CellFormat& f) { return f.Font.Underline; });
}
void RangeFont::SetUnderline(long v) const {
    if (v != xlUnderlineStyleNone && v != xlUnderlineStyleSingle && v != xlUnderlineStyleDouble && v != 4 &&
        v != 5)
        Refuse("Unable to set the Underline property of the Font class");
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.Underline = v; });
}
std::optional<bool> RangeFont::Strikethrough() const {
    return Common<bool>(*so_, r_, [](const CellFormat& f) { return f.Font.Strikethrough; });
}
void RangeFont::SetStrikethrough(bool v) const {
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.Strikethrough = v; });
}
std::optional<long> RangeFont::Color() const {
    return Common<long>(*so_, r_, [](const CellFormat& f) { return f.Font.Color; });
}
void RangeFont::SetColor(long v) const {
    ApplyAll(*so_, r_, [&](CellFormat& f) {
        // The mask keeps three bytes of colour, and the automatic flag has to go as well, so that
        // the font is marked as having a colour of its own.
        f.Font.Color = v & 0xFFFFFF;
        f.Font.AutomaticColor = false;
    });
}
std::optional<long> RangeFont::ColorIndex() const {
    const Palette& p = so_->Colors();
    return Common<long>(*so_, r_, [&](const CellFormat& f) { return f.Font.ColorIndex(p); });
}
void RangeFont::SetColorIndex(long v) const {
    const Palette& p = so_->Colors();
    FontFormat probe;
    probe.SetColorIndex(v, p); // fails before any cell changes
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.SetColorIndex(v, p); });
}
std::optional<std::string> RangeFont::FontStyle() const {
    return Common<std::string>(*so_, r_, [](const CellFormat& f) { return f.Font.FontStyle(); });
}
void RangeFont::SetFontStyle(std::string_view v) const {
    // Trying the style on a scratch font lets an error come out before the first area is touched.
    FontFormat probe;
    probe.SetFontStyle(v);
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Font.SetFontStyle(v); });
}

// ------------------------------------------------------------ interior

std::optional<long> RangeInterior::Color() const {
    return Common<long>(*so_, r_, [](const CellFormat& f) { return f.Interior.Color; });
}
void RangeInterior::SetColor(long v) const {
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Interior.SetColor(v & 0xFFFFFF); });
}
std::optional<long> RangeInterior::ColorIndex() const {
    const Palette& p = so_->Colors();
    return Common<long>(*so_, r_, [&](const CellFormat& f) { return f.Interior.ColorIndex(p); });
}
void RangeInterior::SetColorIndex(long v) const {
    const Palette& p = so_->Colors();
    InteriorFormat probe;
    probe.SetColorIndex(v, p);
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Interior.SetColorIndex(v, p); });
}
std::optional<long> RangeInterior::Pattern() const {
    return Common<long>(*so_, r_, [](const CellFormat& f) { return f.Interior.Pattern; });
}
void RangeInterior::SetPattern(long v) const {
    ApplyAll(*so_, r_, [&](CellFormat& f) { f.Interior.Pattern = v; });
}

// ------------------------------------------------------------ borders

std::vector<long> RangeBorder::Indexes() const {
    // Index 0 stands for the whole collection, which is the four edges and the two inside borders
    // but not the diagonals. Any other index must lie between xlDiagonalDown and
    // xlInsideHorizontal, or both reading and writing raise subscript out of range.
    if (index_ != 0) {
        if (index_ < xlDiagonalDown || index_ > xlInsideHorizontal)
            qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return {index_};
    }
    return {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal};
}

namespace {
// Gives the value shared by the asked borders of all areas. It returns nothing as soon as one
// border has no single format or two values differ, and also when no border was left to look at.
template <class T, class G>
std::optional<T> CommonBorder(SheetObjects& so, const Range& r, const std::vector<long>& idx, G get) {
    std::optional<T> seen;
    for (const Area& a : r.AreaList())
        for (long i : idx) {
            // An area one column wide has no inside vertical border, and one row has no inside
            // horizontal one. Skipping them keeps a single cell's four equal edges from being
            // reported as mixed.
            if (i == xlInsideVertical && a.Columns() < 2) continue;
            if (i == xlInsideHorizontal && a.Rows() < 2) continue;
            std::optional<BorderFormat> b = so.Formats.Border(a, i);
            if (!b) return std::nullopt;
            T v = get(*b);
            if (seen && !(*seen == v)) return std::nullopt;
            seen = v;
        }
    return seen;
}
} // namespace

std::optional<long> RangeBorder::LineStyle() const {
    return CommonBorder<long>(*so_, r_, Indexes(), [](const BorderFormat& b) { return b.LineStyle; });
}
void RangeBorder::SetLineStyle(long v) const {
    for (const Area& a : r_.AreaList())
        for (long i : Indexes())
            so_->Formats.ModifyBorder(a, i, [&](BorderFormat& b) { b.LineStyle = v; });
}
std::optional<long> RangeBorder::Weight() const {
    return CommonBorder<long>(*so_, r_, Indexes(), [](const BorderFormat& b) { return b.Weight; });
}
void RangeBorder::SetWeight(long v) const {
    if (v != xlHairline && v != xlThin && v != xlMedium && v != xlThick)
        Refuse("Unable to set the Weight property of the Border class");
    for (const Area& a : r_.AreaList())
        for (long i : Indexes())
            so_->Formats.ModifyBorder(a, i, [&](BorderFormat& b) {
                b.Weight = v;
                // A weight needs a line to show on, so a border without one becomes continuous. An
                // existing style such as a dashed line is kept.
                if (b.LineStyle == xlLineStyleNone) b.LineStyle = xlContinuous;
            });
}
std::optional<long> RangeBorder::ColorIndex() const {
    const Palette& p = so_->Colors();
    return CommonBorder<long>(*so_, r_, Indexes(), [&](const BorderFormat& b) { return b.ColorIndex(p); });
}
void RangeBorder::SetColorIndex(long v) const {
    const Palette& p = so_->Colors();
    BorderFormat probe;
    probe.SetColorIndex(v, p);
    for (const Area& a : r_.AreaList())
        for (long i : Indexes())
            so_->Formats.ModifyBorder(a, i, [&](BorderFormat& b) { b.SetColorIndex(v, p); });
}
std::optional<long> RangeBorder::Color() const {
    return CommonBorder<long>(*so_, r_, Indexes(), [](const BorderFormat& b) { return b.Color; });
}
void RangeBorder::SetColor(long v) const {
    for (const Area& a : r_.AreaList())
        for (long i : Indexes())
            so_->Formats.ModifyBorder(a, i, [&](BorderFormat& b) {
                b.Color = v & 0xFFFFFF;
                b.AutomaticColor = false;
            });
}

void BorderAround(SheetObjects& so, const Range& r, long lineStyle, long weight, long colorIndex) {
    for (const Area& a : r.AreaList())
        so.Formats.BorderAround(a, lineStyle, weight, colorIndex, so.Colors());
}

// ------------------------------------------------------------ validation

void RangeValidation::Add(long type, long alertStyle, long op, std::string_view formula1,
                          std::string_view formula2) const {
    // Every area is checked against every existing rule before anything is added, so an overlap
    // raises the error with the validations unchanged.
    const auto& areas = r_.AreaList();
    for (const Area& a : areas)
        for (const auto& rule : so_->Validation.RuleList())
            for (const Area& x : rule.areas)
                if (Overlaps(x, a)) Refuse("Application-defined or object-defined error");
    so_->Validation.Add(areas.front(), type, alertStyle, op, formula1, formula2);
    // The rule is created on the first area alone and then looked up by that area's top-left cell,
    // so the other areas join the same rule instead of getting copies. The first area must stay at
    // the front, as ReadAt takes its corner as the formulas' origin.
    Validations::Rule* rule = so_->Validation.RuleAt(areas.front().row1, areas.front().col1);
    for (size_t i = 1; i < areas.size(); ++i)
        rule->areas.push_back(areas[i]);
}

void RangeValidation::Delete() const {
    for (const Area& a : r_.AreaList())
        so_->Validation.Delete(a);
}

namespace {
// The top-left cell of the first area speaks for the range. Without a rule there the call raises
// 1004, so callers get a reference that needs no null check.
Validation& RuleOf(SheetObjects& so, const Range& r) {
    const Area& a = r.AreaList().front();
    Validation* v = so.Validation.At(a.row1, a.col1);
    if (!v) Refuse("Application-defined or object-defined error");
    return *v;
}
} // namespace

const Validation& RangeValidation::Read() const {
    return RuleOf(*so_, r_);
}

// Touch is called up front because nothing here sees what the caller later writes through the
// reference. Use Read for plain reading, which leaves the validations untouched.
Validation& RangeValidation::Rule() const {
    Validation& v = RuleOf(*so_, r_);
    // Handed out to be written.
    so_->Validation.Touch();
    return v;
}

namespace {
// Formulas are stored as seen from the top-left cell of the rule's first area, and a reader
// elsewhere gets them moved to its own cell. For a rule on A1:A10 holding =B1, reading from A3
// gives =B3. Plain constants and lists, which lack the equals sign, come back as stored.
std::string ReadAt(SheetObjects& so, const Range& r, std::string Validation::*which) {
    const Area& a = r.AreaList().front();
    Validations::Rule* rule = so.Validation.RuleAt(a.row1, a.col1);
    if (!rule) Refuse("Application-defined or object-defined error");
    const std::string& f = rule->v.*which;
    const Area& o = rule->areas.front();
    if (f.empty() || f[0] != '=' || (o.row1 == a.row1 && o.col1 == a.col1)) return f;
    return MoveFormula(r.Parent().Parent(), f, o.row1, o.col1, a.row1, a.col1);
}
} // namespace

std::string RangeValidation::Formula1() const {
    return ReadAt(*so_, r_, &Validation::Formula1);
}
std::string RangeValidation::Formula2() const {
    return ReadAt(*so_, r_, &Validation::Formula2);
}

// ------------------------------------------------------------ number format

std::optional<std::string> NumberFormat(SheetObjects& so, const Range& r) {
    return FormatMember(so, r, &CellFormat::NumberFormat);
}

// The format is checked before it is stored, so a refused one leaves all cells as they were.
void SetNumberFormat(SheetObjects& so, const Range& r, std::string_view format) {
    if (!IsValidNumberFormat(format)) Refuse("Unable to set the NumberFormat property of the Range class");
    SetFormatMember(so, r, &CellFormat::NumberFormat, std::string(format));
}

// Formats the value of the first area's top-left cell. The workbook's date system goes along
// because the same serial number means a different day in the 1900 and 1904 systems.
std::string Text(SheetObjects& so, const Range& r) {
    const Area& a = r.AreaList().front();
    Range cell = r.Parent().Cells(a.row1, a.col1);
    return FormatText(cell.Value(), so.Formats.At(a.row1, a.col1).NumberFormat,
                      r.Parent().Parent().Date1904());
}

void SetHorizontalAlignment(SheetObjects& so, const Range& r, long v) {
    const long ok[] = {xlGeneral,    xlLeft, xlCenter, xlRight, xlFill, xlJustify, xlCenterAcrossSelection,
                       xlDistributed};
    if (std::find(std::begin(ok), std::end(ok), v) == std::end(ok))
        Refuse("Unable to set the HorizontalAlignment property of the Range class");
    SetFormatMember(so, r, &CellFormat::HorizontalAlignment, v);
}

void SetVerticalAlignment(SheetObjects& so, const Range& r, long v) {
    const long ok[] = {xlTop, xlCenter, xlBottom, xlJustify, xlDistributed};
    if (std::find(std::begin(ok), std::end(ok), v) == std::end(ok))
        Refuse("Unable to set the VerticalAlignment property of the Range class");
    SetFormatMember(so, r, &CellFormat::VerticalAlignment, v);
}

// Takes either one of four named constants or an angle from -90 to 90 degrees. The constants are
// recognised first, as the angle check would refuse them. Zero is stored as xlHorizontal, which
// AutoFit relies on to tell turned text from level text.
void SetOrientation(SheetObjects& so, const Range& r, long v) {
    bool code = v == xlHorizontal || v == xlVertical || v == xlUpward || v == xlDownward;
    if (!code && (v < -90 || v > 90)) Refuse("Unable to set the Orientation property of the Range class");
    // A quarter turn is the named turn, as files know only the angle.
    v = v == 0 ? xlHorizontal : v == 90 ? xlUpward : v == -90 ? xlDownward : v;
    SetFormatMember(so, r, &CellFormat::Orientation, v);
}

// ------------------------------------------------------------ merging

void Merge(SheetObjects& so, const Range& r, bool across) {
    Worksheet& ws = r.Parent();
    for (const Area& a : r.AreaList()) {
        // Only the top-left value of each merged area stays. The store names
        // the cells it holds there, so a long merge costs what it holds.
        std::vector<std::pair<long, long>> dropped;
        ws.Store().ForEachIn(a, [&](long row, long c, const detail::Cell&) {
            // Merging B2:C3 drops B3, C2 and C3. With across each row is merged on its own, so
            // column B keeps both values and only C2 and C3 are dropped.
            if (c != a.col1 || (!across && row != a.row1)) dropped.push_back({row, c});
        });
        // The cells are collected first and cleared afterwards, so the store is not changed while
        // it is being walked. Sorting makes the clearing run row by row, whatever order the store
        // visits its cells in.
        std::sort(dropped.begin(), dropped.end());
        for (auto [row, c] : dropped)
            ws.Cells(row, c).ClearContents();
        so.Formats.Merge(a, across);
    }
}

void UnMerge(SheetObjects& so, const Range& r) {
    for (const Area& a : r.AreaList())
        so.Formats.UnMerge(a);
}

// Gives no value when merged and unmerged cells mix. At most the first 1001 rows and 1001 columns
// of each area are looked at, which bounds the cost for whole rows and columns.
std::optional<bool> MergeCells(SheetObjects& so, const Range& r) {
    std::optional<bool> seen;
    for (const Area& a : r.AreaList())
        for (long row = a.row1; row <= std::min(a.row2, a.row1 + 1000); ++row)
            for (long c = a.col1; c <= std::min(a.col2, a.col1 + 1000); ++c) {
                bool m = so.Formats.MergeCells(row, c);
                if (seen && *seen != m) return std::nullopt;
                seen = m;
            }
    return seen;
}

Range MergeArea(SheetObjects& so, const Range& r) {
    const Area& a = r.AreaList().front();
    return Range(r.Parent(), so.Formats.MergeArea(a.row1, a.col1));
}

// ------------------------------------------------------------ notes

Comment& AddComment(SheetObjects& so, const Range& r, std::string_view text) {
    const Area& a = r.AreaList().front();
    return so.Comments.Add(a.row1, a.col1, text);
}

Comment* CommentOf(SheetObjects& so, const Range& r) {
    const Area& a = r.AreaList().front();
    return so.Comments.Find(a.row1, a.col1);
}

std::string NoteText(SheetObjects& so, const Range& r) {
    Comment* c = CommentOf(so, r);
    return c ? c->Text() : std::string();
}

// Start counts from 1, and zero or less replaces the whole text. Otherwise length characters from
// start on give way to the new text: on "abcdef", start 3 and length 2 with "X" leave "abXef". A
// negative length drops everything after the insertion.
void SetNoteText(SheetObjects& so, const Range& r, std::string_view text, long start, long length) {
    Comment* c = CommentOf(so, r);
    // A cell without a note gets an empty one first, so the rest can treat both cases alike.
    if (!c) c = &AddComment(so, r, {});
    if (start <= 0) {
        c->Text(text);
        return;
    }
    std::string old = c->Text();
    // A start past the end is pulled back to it, which appends the text and keeps substr within
    // its bounds.
    size_t at = std::min(static_cast<size_t>(start - 1), old.size());
    std::string rest;
    if (length >= 0 && at + static_cast<size_t>(length) < old.size())
        rest = old.substr(at + static_cast<size_t>(length));
    c->Text(old.substr(0, at) + std::string(text) + rest);
}

void ClearComments(SheetObjects& so, const Range& r) {
    for (const Area& a : r.AreaList())
        so.Comments.Clear(a);
}

// ------------------------------------------------------------ hyperlinks

const Hyperlink& AddHyperlink(SheetObjects& so, const Range& anchor, std::string_view address,
                              std::string_view subAddress, std::string_view screenTip,
                              std::string_view textToDisplay) {
    const Area& a = anchor.AreaList().front();
    Range cell = anchor.Parent().Cells(a.row1, a.col1);
    std::string shown(textToDisplay);
    // The shown text is the caller's if given, else what the cell already holds, else the address
    // or, without one, the subaddress. The cell is written in the first and last cases, so an
    // existing value survives a link added without text.
    if (!shown.empty()) {
        cell.SetValue(shown);
    } else if (cell.Value().IsEmpty()) {
        shown = address.empty() ? subAddress : address;
        cell.SetValue(shown);
    } else {
        shown = qel::CStr(cell.Value());
    }
    return so.Hyperlinks.Add(a, address, subAddress, screenTip, shown);
}

// ------------------------------------------------------------ geometry

double ColumnWidthPoints(double characters) {
    return detail::WidthPoints(characters);
}

namespace {

// A text's width on one line in thousandths of an em, from the advance
// widths of Arial's printable ASCII characters (which the painter's
// Liberation Sans shares).
double TextThousandths(std::string_view text) {
    // Thousandths of an em, from the space to the tilde; a digit is 556.
    static constexpr short kAdvance[95] = {
        278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // space to /
        556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0 to ?
        1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @ to O
        667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // P to _
        333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // ` to o
        556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};     // p to ~
    double width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The byte is made unsigned because a plain char may be negative from 0x80 on, which would
        // spoil both the comparisons and the table index.
        const auto ch = static_cast<unsigned char>(text[i]);
        // A character beyond ASCII counts once, as wide as a digit.
        if (ch >= 0x80 && (ch & 0xC0) == 0x80) continue;
        // "Hi" adds 722 and 222 to give 944. Control characters, and the first byte of a longer
        // UTF-8 sequence, have no entry in the table and count as a digit.
        width += ch >= 0x20 && ch < 0x7F ? kAdvance[ch - 0x20] : 556;
    }
    return width;
}

} // namespace

double TextColumnWidth(std::string_view text, double fontSize) {
    // Digits, a column width's unit. The painter's digit is a little wider
    // than the seven pixels a unit counts, and the cell keeps a few pixels of
    // padding.
    const double digits = TextThousandths(text) / 556;
    constexpr double kDrawnDigit = 1.06, kPadding = 0.5;
    // The unit is a digit at size 10, so the font size scales the text but not the padding. Ten
    // digits at size 10 need about 10 * 1.06 + 0.5 = 11.1, and rounding up to hundredths keeps the
    // column from falling short of the text.
    return std::ceil((digits * kDrawnDigit * fontSize / 10 + kPadding) * 100) / 100;
}

// Gives the row height in points for one line of turned or stacked text, at most 409. Two stacked
// letters at size 10 take 2 * 12.5 + 4 = 29 points, which rounds up to 39 pixels or 29.25 points.
double TurnedTextHeight(std::string_view text, const FontFormat& font, long orientation,
                        const TextWidth& measure) {
    // A line of the painter's fonts is a little over their size; the cell
    // keeps a point and a half of padding above and below, and its gridline.
    const double line = 1.25 * font.Size, padding = 4;
    double upright;
    if (const std::optional<int> turn = TextTurn(orientation)) {
        // The caller's measure may be empty, in which case the built-in advance widths stand in
        // for it.
        const double width = measure ? measure(text, font) : TextThousandths(text) / 1000 * font.Size;
        const double angle = std::abs(*turn) * std::numbers::pi / 180;
        // This is the height of the box around a turned line. At 90 degrees the text's width alone
        // counts, and at 45 both the width and the line height add about 0.71 of themselves.
        // Turning up or down takes the same room, hence the absolute angle.
        upright = width * std::sin(angle) + line * std::cos(angle);
    } else {
        // Without an angle the letters stand one below another, a line each. UTF-8 continuation
        // bytes are left out, so an accented letter counts once.
        double letters = 0;
        for (char ch : text)
            if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++letters;
        upright = line * letters;
    }
    // Heights go in whole pixels of three quarters of a point.
    return std::min(409.0, std::ceil((upright + padding) / 0.75) * 0.75);
}

// Position and size describe the first area of the range and leave any further ones out.
double Left(const Range& r) {
    return LineStart(r.Parent(), false, r.AreaList().front().col1);
}

double Top(const Range& r) {
    return LineStart(r.Parent(), true, r.AreaList().front().row1);
}

double LineStart(Worksheet& ws, bool rows, long line) {
    const long before = std::min(line, (rows ? kMaxRows : kMaxColumns) + 1) - 1;
    if (before < 1) return 0;
    return rows ? RowsHeight(ws, 1, before) : ColumnsWidth(ws, 1, before);
}

double Width(const Range& r) {
    const Area& a = r.AreaList().front();
    return ColumnsWidth(r.Parent(), a.col1, a.col2);
}

double Height(const Range& r) {
    const Area& a = r.AreaList().front();
    return RowsHeight(r.Parent(), a.row1, a.row2);
}

// Estimates the lines a text takes in a cell. Line breaks in the text always count, and a width of
// zero or less turns word wrap off. Empty text is one line, and a trailing break adds an empty
// one.
long WrappedLines(std::string_view text, double widthPoints, double fontSize) {
    // The engine measures no glyphs: an average character of the proportional
    // fonts is taken as a little over half the font size wide (as shapes fit
    // their text), and the cell keeps a point and a half of padding each side.
    const double charWidth = 0.55 * fontSize;
    // At 60 points and size 10 a line holds (60 - 3) / 5.5, cut to 10 characters. The lower limits
    // keep a very small font from dividing by zero and give a narrow cell at least one character,
    // without which the breaking of long words would not end.
    const long perLine =
        widthPoints > 0 ? std::max(1L, static_cast<long>((widthPoints - 3) / std::max(charWidth, 0.1))) : 0;
    long lines = 0;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        ++lines;
        if (perLine > 0) {
            // Greedy word wrap; a word longer than a line is broken.
            long used = 0;
            size_t i = 0;
            while (i < paragraph.size()) {
                size_t end = paragraph.find(' ', i);
                if (end == std::string_view::npos) end = paragraph.size();
                long word = static_cast<long>(end - i);
                // The 1 is the space between the words. With 10 to a line, "hello world" needs 5 +
                // 1 + 5 = 11, so the second word starts a new line.
                if (used > 0 && used + 1 + word > perLine) {
                    ++lines;
                    used = 0;
                }
                if (used > 0) ++used;
                // A word this long has already been moved to a fresh line by the check above, so
                // used is 0 here. With 10 to a line, 25 letters add two lines and leave 5 on the
                // last.
                while (word > perLine) {
                    ++lines;
                    word -= perLine;
                }
                used += word;
                i = end + 1;
            }
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Areas of whole rows get their heights fitted, and all others their column widths, including the
// whole sheet, which is both whole rows and whole columns.
void AutoFit(SheetObjects& so, const Range& r) {
    Worksheet& ws = r.Parent();
    std::optional<Area> usedArea;
    for (const Area& a : r.AreaList()) {
        if (a.WholeRows() && !a.WholeColumns()) {
            // A row looks at its own cells only, up to the last column holding
            // a cell or a format of its own, not at the whole sheet. Merged
            // cells do not count, as the spreadsheet leaves them out.
            const TextWidth& measure = ws.Parent().Parent().GetTextWidth();
            for (long row = a.row1; row <= a.row2; ++row) {
                // Starting from the standard height means a row with small or no text does not go
                // below it.
                double h = ws.Store().standardHeight;
                // Formatted cells count even without a value, since WrappedLines gives one line
                // for empty text and a large font there still raises the row.
                long lastCol = std::max(ws.Store().UsedCols(), so.Formats.LastColumnIn(row));
                for (long c = 1; c <= lastCol; ++c) {
                    if (so.Formats.MergeCells(row, c)) continue;
                    const CellFormat& f = so.Formats.At(row, c);
                    std::string t =
                        FormatText(ws.Cells(row, c).Value(), f.NumberFormat, ws.Parent().Date1904());
                    // Turned text is measured as a single turned line and skips word wrap. An
                    // empty turned cell adds nothing.
                    if (f.Orientation != xlHorizontal) {
                        if (!t.empty()) h = std::max(h, TurnedTextHeight(t, f.Font, f.Orientation, measure));
                        continue;
                    }
                    // A width of 0 tells WrappedLines not to wrap, so a cell without wrapping
                    // grows by its own line breaks alone.
                    const double width = f.WrapText ? ColumnsWidth(ws, c, c) : 0;
                    // A line takes 12.75 points at size 10 and grows with the font: two lines at
                    // size 20 take 2 * 12.75 * 2 = 51 points.
                    h = std::max(h, static_cast<double>(WrappedLines(t, width, f.Font.Size)) * 12.75 *
                                        f.Font.Size / 10);
                }
                ws.Rows(row).SetRowHeight(std::min(409.0, h));
            }
            continue;
        }
        // The used area is fetched once, on the first area that needs it, and then serves the
        // remaining ones.
        if (!usedArea) usedArea = ws.UsedRange().AreaList().front();
        const Area& used = *usedArea;
        long r1 = std::max(a.row1, used.row1), r2 = std::min(a.row2, used.row2);
        long c1 = std::max(a.col1, used.col1), c2 = std::min(a.col2, used.col2);
        // Columns to the right of the used area are left alone, except that the area's first
        // column is always set. With C1:D9 in use, fitting B:Z sets B to D, and B, which lies
        // before the used cells, gets the standard width.
        for (long c = a.col1; c <= std::min(a.col2, std::max(c2, a.col1)); ++c) {
            double chars = 0;
            for (long row = r1; row <= r2 && c >= c1; ++row) {
                const CellFormat& f = so.Formats.At(row, c);
                std::string t = FormatText(ws.Cells(row, c).Value(), f.NumberFormat, ws.Parent().Date1904());
                // The longest stretch between line breaks decides the width, as each break starts
                // a new line in the cell.
                size_t longest = 0, start = 0;
                while (start <= t.size()) {
                    size_t nl = t.find('\n', start);
                    size_t end = nl == std::string::npos ? t.size() : nl;
                    longest = std::max(longest, end - start);
                    if (nl == std::string::npos) break;
                    start = nl + 1;
                }
                // Length is counted in characters of size 10, so 8 characters at size 15 count as
                // 12 and give a width of 12.71 after the margin below. No glyphs are measured on
                // this path.
                chars = std::max(chars, static_cast<double>(longest) * f.Font.Size / 10);
            }
            ws.Columns(c).SetColumnWidth(chars > 0 ? std::min(255.0, chars + 0.71)
                                                   : ws.Store().standardWidth);
        }
    }
}

// ------------------------------------------------------------ conditional formats

namespace {

// Blends two colours byte by byte, with t 0 giving a and t 1 giving b. Each channel is worked out
// apart so that none carries into the next: halfway between 0 and 255 is 127.5, rounded to 128.
long Mix(long a, long b, double t) {
    auto channel = [&](int shift) {
        double x = static_cast<double>((a >> shift) & 0xFF), y = static_cast<double>((b >> shift) & 0xFF);
        return static_cast<long>(std::lround(x + (y - x) * t)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

} // namespace

// Tells whether a formula or cell value rule applies to one cell. Operands are evaluated as seen
// from that cell, and whatever cannot be compared makes the rule not hold, even for xlNotEqual.
bool ConditionalDisplay::Holds(const FormatGrid::PlacedCondition& c, long row, long col,
                               const qel::Variant& value) {
    Workbook& book = ws_.Parent();
    auto eval = [&](const std::string& formula) -> qel::Variant {
        if (formula.empty()) return qel::Variant();
        try {
            // The formula is written for the condition's origin and has to be moved to this cell,
            // so =A1 with origin B1 reads A5 when tested for B5. The equals sign is added for
            // operands stored without one.
            std::string moved = MoveFormula(book, formula[0] == '=' ? formula : "=" + formula, c.originRow,
                                            c.originCol, row, col);
            return book.Evaluate(moved, ws_, row, col);
        } catch (const qel::Error&) {
            // A formula that fails becomes an error value, which makes the rule not hold instead
            // of stopping the display of the sheet.
            return qel::Variant(qel::CellError{xlErrValue});
        }
    };
    const FormatCondition& rule = *c.rule;
    if (rule.Type == FormatCondition::Expression) {
        qel::Variant v = eval(rule.Formula1);
        // An expression holds on True or a number other than zero. Texts, errors and empty results
        // do not count.
        return (v.IsBool() && v.AsBool()) || (v.IsDouble() && v.AsDouble() != 0);
    }
    if (rule.Type != FormatCondition::CellValue || value.IsError()) return false;
    // -1, 0, 1, or 2 when the two cannot be compared.
    auto compare = [&](const qel::Variant& x) {
        if (x.IsError()) return 2;
        if (value.IsDouble() || value.IsEmpty()) {
            double a = value.IsEmpty() ? 0 : value.AsDouble();
            // A number sorts before any text, so a cell with 5 is less than "a". An empty cell
            // counts as 0 against numbers but cannot be compared with a text.
            if (!x.IsDouble() && !x.IsEmpty()) return value.IsEmpty() ? 2 : -1; // numbers before texts
            double b = x.IsEmpty() ? 0 : x.AsDouble();
            return a < b ? -1 : a > b ? 1 : 0;
        }
        if (value.IsString()) {
            // A text is greater than any number, so a cell with "a" meets a rule for more than
            // 100.
            if (!x.IsString()) return 1;
            int k = detail::CollateNoCase(value.AsString(), x.AsString());
            return k < 0 ? -1 : k > 0 ? 1 : 0;
        }
        return 2;
    };
    int a = compare(eval(rule.Formula1));
    if (a == 2) return false;
    switch (rule.Operator) {
    case xlBetween:
    case xlNotBetween: {
        int b = compare(eval(rule.Formula2));
        if (b == 2) return false;
        // The bounds may come in either order. For a cell with 5 and the bounds 10 and 1, a is -1
        // and b is 1, which the second half accepts as inside.
        bool inside = (a >= 0 && b <= 0) || (a <= 0 && b >= 0);
        return rule.Operator == xlBetween ? inside : !inside;
    }
    case xlEqual:
        return a == 0;
    case xlNotEqual:
        return a != 0;
    case xlGreater:
        return a > 0;
    case xlLess:
        return a < 0;
    case xlGreaterEqual:
        return a >= 0;
    case xlLessEqual:
        return a <= 0;
    default:
        return false;
    }
}

// Gives the colour for a number on a colour scale, or nothing if the scale has fewer than two
// points or its area holds no numbers. The sorted numbers are kept in values_ under the rule, so
// the area is read once and later changes to its cells are not seen by this object.
std::optional<long> ConditionalDisplay::ScaleColor(const FormatGrid::PlacedCondition& c, double value) {
    const FormatCondition& rule = *c.rule;
    if (rule.Scale.size() < 2) return std::nullopt;
    auto it = values_.find(c.rule);
    if (it == values_.end()) {
        std::vector<double> nums;
        // Walking the cells the store holds keeps a scale over whole columns cheap. Texts, errors
        // and empty cells take no part in the scale.
        ws_.Store().ForEachIn(c.area, [&](long r, long col, const detail::Cell&) {
            qel::Variant v = ws_.Cells(r, col).Value();
            if (v.IsDouble()) nums.push_back(v.AsDouble());
        });
        std::sort(nums.begin(), nums.end());
        it = values_.emplace(c.rule, std::move(nums)).first;
    }
    const std::vector<double>& nums = it->second;
    if (nums.empty()) return std::nullopt;
    // Turns a scale point into a number. For 10, 20 and 40, 50 percent is halfway from lowest to
    // highest, 25, while the 50th percentile is the middle value, 20. The 25th percentile falls at
    // position 0.5 and gives 15.
    auto threshold = [&](const FormatCondition::ScalePoint& p) {
        const double lo = nums.front(), hi = nums.back();
        switch (p.Type) {
        case FormatCondition::ScalePoint::Lowest:
            return lo;
        case FormatCondition::ScalePoint::Highest:
            return hi;
        case FormatCondition::ScalePoint::Percent:
            return lo + (hi - lo) * p.Value / 100;
        case FormatCondition::ScalePoint::Percentile: {
            double at = std::clamp(p.Value, 0.0, 100.0) / 100 * static_cast<double>(nums.size() - 1);
            size_t k = static_cast<size_t>(at);
            double f = at - static_cast<double>(k);
            // The last position has no right neighbour to blend with, so it is taken as it is.
            return k + 1 < nums.size() ? nums[k] + (nums[k + 1] - nums[k]) * f : nums[k];
        }
        default:
            return p.Value;
        }
    };
    std::vector<double> at;
    for (const auto& p : rule.Scale)
        at.push_back(threshold(p));
    // Values at or below the first threshold take its colour, and values above all thresholds take
    // the last one.
    if (value <= at.front()) return rule.Scale.front().Color;
    for (size_t k = 1; k < at.size(); ++k)
        if (value <= at[k]) {
            // The first threshold not below the value closes the stretch to blend over. Between 0
            // and 10, a value of 4 mixes in 0.4 of the upper colour.
            double span = at[k] - at[k - 1];
            return Mix(rule.Scale[k - 1].Color, rule.Scale[k].Color,
                       span > 0 ? (value - at[k - 1]) / span : 1);
        }
    return rule.Scale.back().Color;
}

// Builds the format to show for a cell from its stored one. Font colour, bold, italic and fill are
// each claimed by the first rule that sets them, so one rule's bold can stand together with a
// later rule's fill.
CellFormat ConditionalDisplay::At(long row, long col, const CellFormat& base) {
    CellFormat shown = base;
    std::vector<FormatGrid::PlacedCondition> rules = ws_.Objects().Formats.FormatConditionsAt(row, col);
    if (rules.empty()) return shown;
    const qel::Variant value = ws_.Cells(row, col).Value();
    // Rules earlier in priority win where two say the same thing.
    bool font = false, bold = false, italic = false, fill = false;
    for (const auto& c : rules) {
        const FormatCondition& rule = *c.rule;
        if (rule.Type == FormatCondition::ColorScale) {
            // A colour scale claims just the fill, and for numbers alone. It goes straight on to
            // the next rule, so its StopIfTrue is not looked at.
            if (!fill && value.IsDouble())
                if (auto color = ScaleColor(c, value.AsDouble())) {
                    shown.Interior.Color = *color;
                    shown.Interior.Pattern = xlSolid;
                    // The gradient is cleared together with setting a solid pattern, so that the
                    // rule's plain colour replaces any gradient of the base format.
                    shown.Interior.Gradient = nullptr;
                    fill = true;
                }
            continue;
        }
        if (!Holds(c, row, col, value)) continue;
        if (rule.FontColor && !font) {
            shown.Font.Color = *rule.FontColor;
            shown.Font.AutomaticColor = false;
            font = true;
        }
        // The flag is set even when the rule turns bold off, so a later rule cannot turn it on
        // again.
        if (rule.Bold && !bold) shown.Font.Bold = *rule.Bold, bold = true;
        if (rule.Italic && !italic) shown.Font.Italic = *rule.Italic, italic = true;
        if (rule.FillColor && !fill) {
            shown.Interior.Color = *rule.FillColor;
            shown.Interior.Pattern = xlSolid;
            shown.Interior.Gradient = nullptr;
            fill = true;
        }
        // Reached only by a rule that holds, after its own settings are in, so stopping shuts out
        // just the rules of lower priority.
        if (rule.StopIfTrue) break;
    }
    return shown;
}

void DeleteFormatConditions(SheetObjects& so, const Range& r) {
    for (const Area& a : r.AreaList())
        so.Formats.DeleteFormatConditions(a);
}

} // namespace qelxl
