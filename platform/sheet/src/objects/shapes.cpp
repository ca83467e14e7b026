/*
 * Holds a sheet's drawn shapes: their place, text, fonts, pictures and stacking. Shapes owns the
 * Shape objects in list_, whose order is the z-order from back to front, and the Add methods set
 * up a shape before Append names it and links it to the list. A shape points back through owner_,
 * so ordering and deleting go through the list that holds it. Changes to the list call KeepList
 * first, while the old state is still there, and raise revision_ afterwards; a shape's own writes
 * are reported through its sink_.
 */
#include "qel/sheet/shapes.h"

#include "engine.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/sheet/editrecord.h"

#include <algorithm>
#include <cmath>

namespace qelxl {

void ColorFormat::SetSchemeColor(long index, const Palette& p) {
    // Scheme colours count from 0 over the palette's entries (8 is black, 9
    // white).
    long entry = index + 1 <= 56 && index >= 0 ? index + 1 : 1;
    RGB = p.Colors(entry);
    // The index is stored as given even outside 0 to 55, where the colour falls back to entry 1:
    // 55 reads entry 56, while 56 and -1 read entry 1.
    SchemeColor = index;
}

// Copies content only: shape_ and sink_ stay the target's own. Text is assigned directly and not
// through SetText, so no refit happens here even with autoSize_ on.
TextFrame& TextFrame::operator=(const TextFrame& o) {
    if (this == &o) return *this;
    Text = o.Text;
    MarginLeft = o.MarginLeft, MarginRight = o.MarginRight, MarginTop = o.MarginTop,
    MarginBottom = o.MarginBottom;
    HorizontalAlignment = o.HorizontalAlignment;
    VerticalAlignment = o.VerticalAlignment;
    Orientation = o.Orientation;
    if (font_ != o.font_ || runs_ != o.runs_ || autoSize_ != o.autoSize_) Count();
    font_ = o.font_;
    runs_ = o.runs_;
    autoSize_ = o.autoSize_;
    return *this;
}

// font_, runs_ and autoSize_ are not bound here, so methods that change them must call Count()
// themselves.
void TextFrame::Bind(WriteSink* sink) {
    sink_ = sink;
    for (Counted<float>* margin : {&MarginLeft, &MarginRight, &MarginTop, &MarginBottom})
        margin->Bind(sink);
    for (Counted<long>* alignment : {&HorizontalAlignment, &VerticalAlignment, &Orientation})
        alignment->Bind(sink);
    Text.Bind(sink);
}

void TextFrame::SetText(std::string_view text) {
    Text = std::string(text);
    // Comes after the text is stored, because FitToText measures it.
    if (autoSize_ && shape_) shape_->FitToText();
}

void TextFrame::SetAutoSize(bool on) {
    if (on != autoSize_) Count();
    autoSize_ = on;
    if (on && shape_) shape_->FitToText();
}

// A range that covers the whole text drops the runs and hands out the base font. Count() comes
// first because the caller changes the font through the returned reference, after this method has
// ended. That reference may point into runs_, so a later call that adds or clears runs can
// invalidate it.
FontFormat& TextFrame::Characters(long start, long length) {
    Count();
    if (start <= 1 && (length < 0 || length >= static_cast<long>(Text->size()))) {
        runs_.clear();
        return font_;
    }
    for (Run& r : runs_)
        if (r.start == start && r.length == length) return r.font;
    // The new run begins with the font in force at its first character, so setting one attribute
    // keeps the others.
    runs_.push_back(Run{start, length, FontAt(start)});
    return runs_.back().font;
}

// The loop has no early exit, so the last run covering pos wins. A run with start 2 and length 3
// covers positions 2, 3 and 4.
FontFormat TextFrame::FontAt(long pos) const {
    FontFormat f = font_;
    for (const Run& r : runs_)
        if (pos >= r.start && pos < r.start + r.length) f = r.font;
    return f;
}

Shape::Shape() {
    TextFrame.shape_ = this;
    for (Counted<float>* place : {&Left, &Top, &Width, &Height})
        place->Bind(&sink_);
    for (Counted<bool>* flag : {&HorizontalFlip, &VerticalFlip, &Visible, &LockText})
        flag->Bind(&sink_);
    Fill.Bind(&sink_);
    Line.Bind(&sink_);
    Shadow.Bind(&sink_);
    TextFrame.Bind(&sink_);
    OnAction.Bind(&sink_);
    Adjustments.Bind(&sink_);
    Placement.Bind(&sink_);
    Anchored.Bind(&sink_);
}

// Estimates the size from the longest line and the line count, using the base font and ignoring
// runs. "ab\ncdef" at size 10 gives 4 * 0.55 * 10 = 22 wide and 2 * 1.25 * 10 = 25 high, plus
// margins. Empty text still gets the height of one line.
void Shape::FitToText() {
    // An average character of the proportional fonts is a little over half the size wide.
    size_t longest = 0, lines = 1, run = 0;
    for (char c : TextFrame.Text.get()) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else if (c != '\r') {
            longest = std::max(longest, ++run);
        }
    }
    double size = TextFrame.Font().Size;
    Width = static_cast<float>(static_cast<double>(longest) * 0.55 * size + TextFrame.MarginLeft +
                               TextFrame.MarginRight);
    Height = static_cast<float>(static_cast<double>(lines) * 1.25 * size + TextFrame.MarginTop +
                                TextFrame.MarginBottom);
}

void Shape::SetName(std::string_view name) {
    if (name.empty()) qel::Raise(1004, "Shape", "Application-defined or object-defined error");
    if (owner_) {
        // Find ignores case, so "Box" and "BOX" clash, but a shape that finds itself may change
        // the case of its own name.
        Shape* other = owner_->Find(name);
        if (other && other != this)
            qel::Raise(1004, "Shape", "That name is already in use by another object.");
    }
    if (name == name_) return;
    sink_.Writing();
    name_ = std::string(name);
    sink_.Count();
}

// The restoring function first keeps the present state, so that the restore can itself be
// reversed, then assigns the copy back. It holds the shape by plain pointer, so the shape must
// still exist when it runs.
void Shape::KeepForUndo() {
    KeepPart(this, [this] {
        return [this, was = std::make_shared<const Shape>(*this)] {
            KeepForUndo();
            *this = *was;
        };
    });
}

const std::vector<std::uint8_t>& Shape::PictureData() const {
    static const std::vector<std::uint8_t> none;
    return picture_ ? *picture_ : none;
}

long Shape::ZOrderPosition() const {
    return owner_ ? owner_->PositionOf(*this) : 0;
}

void Shape::ZOrder(long command) {
    if (owner_) owner_->Move(*this, command);
}

void Shape::Delete() {
    if (owner_) owner_->Remove(*this); // destroys this shape
}

void Shapes::KeepList() {
    KeepPart(this, [this] {
        // The copied list shares ownership of its shapes, so one removed later lives on while this
        // copy does.
        return [this, was = list_, next = nextId_] {
            KeepList();
            list_ = was;
            nextId_ = next;
            // Raised, not set back, so that a restore also shows as a change.
            ++revision_;
        };
    });
}

// Numbers are shared by all base names and used up even when skipped: with nextId_ at 3 and "Oval
// 3" taken, the shape becomes "Oval 4" and nextId_ ends at 5.
Shape& Shapes::Append(std::unique_ptr<Shape> s, const char* baseName) {
    KeepList();
    s->owner_ = this;
    s->CountWritesInto(&revision_);
    // The default name carries the sheet's running object number; skip any
    // already taken.
    std::string name;
    do
        name = std::string(baseName) + " " + std::to_string(nextId_++);
    while (Find(name));
    s->name_ = name;
    list_.push_back(std::move(s));
    ++revision_;
    return *list_.back();
}

// Types other than the three tested below are named "Rectangle", though autoType_ keeps the type
// asked for.
Shape& Shapes::AddShape(long type, float left, float top, float width, float height) {
    auto s = std::make_unique<Shape>();
    s->type_ = msoAutoShape;
    s->autoType_ = type;
    s->Left = left, s->Top = top, s->Width = width, s->Height = height;
    const char* base = type == msoShapeRoundedRectangle    ? "Rounded Rectangle"
                       : type == msoShapeIsoscelesTriangle ? "Isosceles Triangle"
                       : type == msoShapeOval              ? "Oval"
                                                           : "Rectangle";
    return Append(std::move(s), base);
}

Shape& Shapes::AddTextbox(long orientation, float left, float top, float width, float height) {
    auto s = std::make_unique<Shape>();
    s->type_ = msoTextBox;
    s->autoType_ = msoShapeRectangle;
    s->TextFrame.Orientation = orientation == msoTextOrientationHorizontal ? xlHorizontal : orientation;
    s->Left = left, s->Top = top, s->Width = width, s->Height = height;
    return Append(std::move(s), "TextBox");
}

// Stores a box with a non-negative size and keeps the direction in the flips: from (10, 50) to
// (30, 20) gives Left 10, Top 20, Width 20, Height 30 and only VerticalFlip set.
Shape& Shapes::AddLine(float beginX, float beginY, float endX, float endY) {
    auto s = std::make_unique<Shape>();
    s->type_ = msoLine;
    s->autoType_ = -2; // mixed: lines have no autoshape type
    s->Left = std::min(beginX, endX);
    s->Top = std::min(beginY, endY);
    s->Width = std::fabs(endX - beginX);
    s->Height = std::fabs(endY - beginY);
    s->HorizontalFlip = endX < beginX;
    s->VerticalFlip = endY < beginY;
    s->Fill.Visible = false;
    return Append(std::move(s), "Line");
}

Shape& Shapes::AddPicture(std::vector<std::uint8_t> png, float left, float top, float width, float height) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    auto starts = [&](const auto& signature) {
        // The length test comes first, so a short buffer is refused before the comparison could
        // read past its end.
        return png.size() >= std::size(signature) &&
               std::equal(std::begin(signature), std::end(signature), png.begin());
    };
    if (!(starts(kPng) || starts(kJpeg)) || width < 0 || height < 0)
        qel::Raise(1004, "Shapes", "AddPicture method of Shapes class failed");
    auto s = std::make_unique<Shape>();
    s->type_ = msoPicture;
    s->autoType_ = -2; // mixed: pictures have no autoshape type
    s->Left = left, s->Top = top, s->Width = width, s->Height = height;
    s->Fill.Visible = false;
    s->Line.Visible = false;
    s->picture_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(png));
    return Append(std::move(s), "Picture");
}

Shape& Shapes::Item(long index) const {
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *list_[static_cast<size_t>(index - 1)];
}

Shape* Shapes::Find(std::string_view name) const {
    for (const auto& s : list_)
        if (detail::EqualsNoCase(s->name_, name)) return s.get();
    return nullptr;
}

Shape& Shapes::Item(std::string_view name) const {
    Shape* s = Find(name);
    if (!s) qel::Raise(1004, "Shapes", "The item with the specified name wasn't found.");
    return *s;
}

Shape& Shapes::TextBoxes(std::string_view name) const {
    Shape* s = Find(name);
    if (!s || s->type_ != msoTextBox) qel::Raise(1004, "TextBoxes", "Unable to get the TextBoxes property");
    return *s;
}

std::vector<Shape*> Shapes::InZOrder() const {
    std::vector<Shape*> out;
    for (const auto& s : list_)
        out.push_back(s.get());
    return out;
}

// Copying onto itself must stop here, since clearing list_ would empty the source too. The shapes
// are new objects tied to this list, with their names and the running number carried over.
void Shapes::CopyFrom(const Shapes& src) {
    if (&src == this) return;
    KeepList();
    list_.clear();
    for (const auto& s : src.list_) {
        auto c = std::make_shared<Shape>(*s);
        c->owner_ = this;
        c->CountWritesInto(&revision_);
        list_.push_back(std::move(c));
    }
    nextId_ = src.nextId_;
    ++revision_;
}

// Matches by address and counts from 1; Move and Remove take 0 to mean the shape is not in this
// list.
long Shapes::PositionOf(const Shape& s) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].get() == &s) return static_cast<long>(i + 1);
    return 0;
}

void Shapes::Move(Shape& s, long command) {
    long pos = PositionOf(s);
    if (pos == 0) return;
    size_t i = static_cast<size_t>(pos - 1);
    const bool back = command == msoSendToBack || command == msoSendBackward;
    const bool front = command == msoBringToFront || command == msoBringForward;
    // Must precede the std::move below, which leaves an empty pointer in list_ that a kept copy
    // would pick up. A move that changes nothing keeps nothing.
    if ((back && i > 0) || (front && i + 1 < list_.size())) KeepList();
    std::shared_ptr<Shape> held = std::move(list_[i]);
    list_.erase(list_.begin() + static_cast<long>(i));
    // Target places count in the list without the shape. With four shapes and i = 1, bringing
    // forward gives min(2, 3) = 2; for the front one, i = 3 gives min(4, 3) = 3, so it stays.
    size_t to = i;
    switch (command) {
    case msoBringToFront:
        to = list_.size();
        break;
    case msoSendToBack:
        to = 0;
        break;
    case msoBringForward:
        to = std::min(i + 1, list_.size());
        break;
    case msoSendBackward:
        to = i > 0 ? i - 1 : 0;
        break;
    default:
        // Put back before raising, so that an unknown command leaves the list as it was.
        list_.insert(list_.begin() + static_cast<long>(i), std::move(held));
        qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    }
    list_.insert(list_.begin() + static_cast<long>(to), std::move(held));
    if (to != i) ++revision_;
}

void Shapes::Remove(Shape& s) {
    long pos = PositionOf(s);
    if (pos == 0) return;
    KeepList();
    list_.erase(list_.begin() + (pos - 1));
    ++revision_;
}

} // namespace qelxl
