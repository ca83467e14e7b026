// The object model's formatting, note, validation, geometry and sort members,
// forwarding to the sheet's objects (the spelling members are in spelling.cpp).
#include "qel/error.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"

namespace qelxl {

namespace {
// Passes each member on to a free function or small helper object, giving it the sheet's
// SheetObjects and the range itself. This helper goes through Parent(), which raises for a range
// with no sheet or a deleted one, so such a range is refused before the forwarded call starts. The
// geometry reads need no sheet objects and pass the range alone. Worksheet members read objects_
// directly, Workbook colours go to the palette, and Application makes its own window and command
// bars when first asked for them.
SheetObjects& Of(const Range& r) {
    return r.Parent().Objects();
}
} // namespace

// ---------------------------------------------------------------- Range

std::optional<std::string> Range::NumberFormat() const {
    return qelxl::NumberFormat(Of(*this), *this);
}
void Range::SetNumberFormat(std::string_view format) const {
    qelxl::SetNumberFormat(Of(*this), *this, format);
}
std::string Range::Text() const {
    return qelxl::Text(Of(*this), *this);
}
RangeFont Range::Font() const {
    // Built anew on each call from the sheet's objects and this range, as Interior, Borders and
    // Validation are, so no format object is stored in the Range.
    return RangeFont(Of(*this), *this);
}
RangeInterior Range::Interior() const {
    return RangeInterior(Of(*this), *this);
}
RangeBorder Range::Borders(long index) const {
    return RangeBorder(Of(*this), *this, index);
}
void Range::BorderAround(long lineStyle, long weight, long colorIndex) const {
    qelxl::BorderAround(Of(*this), *this, lineStyle, weight, colorIndex);
}
std::optional<long> Range::HorizontalAlignment() const {
    // The pointer to member tells FormatMember which CellFormat field to read; the getters that
    // use it differ only in that argument.
    return FormatMember(Of(*this), *this, &CellFormat::HorizontalAlignment);
}
void Range::SetHorizontalAlignment(long alignment) const {
    qelxl::SetHorizontalAlignment(Of(*this), *this, alignment);
}
std::optional<long> Range::VerticalAlignment() const {
    return FormatMember(Of(*this), *this, &CellFormat::VerticalAlignment);
}
void Range::SetVerticalAlignment(long alignment) const {
    qelxl::SetVerticalAlignment(Of(*this), *this, alignment);
}
std::optional<long> Range::Orientation() const {
    return FormatMember(Of(*this), *this, &CellFormat::Orientation);
}
void Range::SetOrientation(long orientation) const {
    qelxl::SetOrientation(Of(*this), *this, orientation);
}
std::optional<bool> Range::WrapText() const {
    return FormatMember(Of(*this), *this, &CellFormat::WrapText);
}
void Range::SetWrapText(bool wrap) const {
    // Yes/no settings are written through SetFormatMember with the same member pointer their
    // getter reads, while alignment and orientation go through setters of their own.
    SetFormatMember(Of(*this), *this, &CellFormat::WrapText, wrap);
}
std::optional<bool> Range::ShrinkToFit() const {
    return FormatMember(Of(*this), *this, &CellFormat::ShrinkToFit);
}
void Range::SetShrinkToFit(bool shrink) const {
    SetFormatMember(Of(*this), *this, &CellFormat::ShrinkToFit, shrink);
}
std::optional<bool> Range::FormulaHidden() const {
    return FormatMember(Of(*this), *this, &CellFormat::FormulaHidden);
}
void Range::SetFormulaHidden(bool hidden) const {
    SetFormatMember(Of(*this), *this, &CellFormat::FormulaHidden, hidden);
}
void Range::ClearFormats() const {
    // Formats.ClearFormats takes one Area, so a range of several areas is cleared one area at a
    // time.
    for (const Area& a : AreaList())
        Of(*this).Formats.ClearFormats(a);
}
void Range::DeleteFormatConditions() const {
    qelxl::DeleteFormatConditions(Of(*this), *this);
}

void Range::Merge(bool across) const {
    qelxl::Merge(Of(*this), *this, across);
}
void Range::UnMerge() const {
    qelxl::UnMerge(Of(*this), *this);
}
std::optional<bool> Range::MergeCells() const {
    return qelxl::MergeCells(Of(*this), *this);
}
void Range::SetMergeCells(bool merge) const {
    // True takes Merge's form with across false; a caller who wants the across form has to call
    // Merge itself.
    merge ? Merge(false) : UnMerge();
}
Range Range::MergeArea() const {
    return qelxl::MergeArea(Of(*this), *this);
}

// A pointer, so the caller must allow for null, whereas AddComment hands back a reference.
qelxl::Comment* Range::Comment() const {
    return CommentOf(Of(*this), *this);
}
qelxl::Comment& Range::AddComment(std::string_view text) const {
    return qelxl::AddComment(Of(*this), *this, text);
}
std::string Range::NoteText() const {
    return qelxl::NoteText(Of(*this), *this);
}
void Range::SetNoteText(std::string_view text, long start, long length) const {
    qelxl::SetNoteText(Of(*this), *this, text, start, length);
}
void Range::ClearComments() const {
    qelxl::ClearComments(Of(*this), *this);
}

RangeValidation Range::Validation() const {
    return RangeValidation(Of(*this), *this);
}

double Range::Left() const {
    return qelxl::Left(*this);
}
double Range::Top() const {
    return qelxl::Top(*this);
}
double Range::Width() const {
    return qelxl::Width(*this);
}
double Range::Height() const {
    return qelxl::Height(*this);
}
void Range::AutoFit() const {
    qelxl::AutoFit(Of(*this), *this);
}

// Turns the key ranges into sheet column or row numbers and passes on three keys whether or not
// all were given. The numbers count from the sheet's edge, not the range's: sorting B2:D9 by rows
// on D2 gives key 4, not 3.
void Range::Sort(const Range& key1, long order1, const Range& key2, long order2, const Range& key3,
                 long order3, long header, long orderCustom, bool matchCase, long orientation) const {
    (void)orderCustom; // 1: the normal order; custom lists are not kept
    // Anything other than xlLeftToRight counts as sorting rows, so keys are then columns.
    bool byRows = orientation != xlLeftToRight;
    auto key = [&](const Range& k, long order) {
        // Tested before Parent(), which would raise for a range with no sheet. A key left out
        // becomes number 0, which no real row or column has.
        if (k.IsNothing()) return SortKey{0, order};
        // Sheets are compared by address: a key must lie on the very sheet being sorted.
        if (&k.Parent() != &Parent()) qel::Raise(1004, "Range", "Sort method of Range class failed");
        // Only the first cell of the key's first area matters: C5:F9 gives 3 when rows are sorted
        // and 5 when columns are.
        return SortKey{byRows ? k.Column() : k.Row(), order};
    };
    Of(*this).Sort(*this, {key(key1, order1), key(key2, order2), key(key3, order3)}, header, orientation,
                   matchCase);
}

void Range::Sort(const Range& key1, long order1, long header, long orderCustom, bool matchCase,
                 long orientation) const {
    // The empty ranges become keys numbered 0 in the full Sort, so the xlAscending beside them
    // only fills the argument.
    Sort(key1, order1, Range(), xlAscending, Range(), xlAscending, header, orderCustom, matchCase,
         orientation);
}

// ---------------------------------------------------------------- Worksheet

qelxl::Shapes& Worksheet::Shapes() {
    return objects_->Shapes;
}
qelxl::ChartObjects& Worksheet::ChartObjects() {
    return objects_->ChartObjects;
}
qelxl::Comments& Worksheet::Comments() {
    return objects_->Comments;
}
qelxl::Hyperlinks& Worksheet::Hyperlinks() {
    return objects_->Hyperlinks;
}
const Hyperlink& Worksheet::AddHyperlink(const qelxl::Range& anchor, std::string_view address,
                                         std::string_view subAddress, std::string_view screenTip,
                                         std::string_view textToDisplay) {
    // Checked before the call because AddHyperlink is given this sheet's objects with the anchor,
    // and the two must belong together.
    if (&anchor.Parent() != this)
        qel::Raise(1004, "Hyperlinks", "Application-defined or object-defined error");
    return qelxl::AddHyperlink(*objects_, anchor, address, subAddress, screenTip, textToDisplay);
}

// ---------------------------------------------------------------- Workbook

long Workbook::Colors(long index) const {
    return palette_->Colors(index);
}
void Workbook::SetColors(long index, long color) {
    palette_->SetColors(index, color);
}
void Workbook::ResetColors() {
    palette_->ResetColors();
}

// ---------------------------------------------------------------- Application

// The window shows the active sheet: its zoom, panes and scroll position are
// that sheet's.
Window& Application::ActiveWindow() {
    // The condition covers both tests: an active book that is an add-in is passed over for
    // FirstShownBook(), just as when no book is active. A null result skips the block.
    if (Workbook* book = activeBook_ && !activeBook_->IsAddin() ? activeBook_ : FirstShownBook())
        if (book->GetWorksheets().Count() > 0) return book->ActiveSheet().View();
    // With no sheet to show, callers still get a window, made once and kept by the application.
    // Ask again rather than hold the reference, since a later call may return a sheet's view
    // instead.
    if (!window_) window_ = std::make_unique<Window>();
    return *window_;
}
qelxl::CommandBars& Application::CommandBars() {
    if (!commandBars_) commandBars_ = std::make_unique<qelxl::CommandBars>();
    return *commandBars_;
}

} // namespace qelxl
