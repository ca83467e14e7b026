// Drawing objects on a worksheet: rectangles, rounded rectangles, triangles,
// text boxes, lines and pictures, kept in z-order (first drawn first, new ones
// on top), named uniquely without regard to case.
#pragma once

#include "qel/sheet/cellformat.h"
#include "qel/sheet/counted.h"
#include "qel/sheet/linespan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qelxl {

inline constexpr long msoShapeTypeMixed = -2;
inline constexpr long msoChart = 3;
inline constexpr long msoGroup = 6;
inline constexpr long msoSmartArt = 24;
inline constexpr long msoTrue = -1;
inline constexpr long msoFalse = 0;
inline constexpr long msoShapeRectangle = 1;
inline constexpr long msoShapeRoundedRectangle = 5;
inline constexpr long msoShapeOval = 9;
inline constexpr long msoShapeIsoscelesTriangle = 7;
inline constexpr long msoAutoShape = 1;
inline constexpr long msoLine = 9;
inline constexpr long msoPicture = 13;
inline constexpr long msoTextBox = 17;
inline constexpr long msoTextOrientationHorizontal = 1;
inline constexpr long msoBringToFront = 0;
inline constexpr long msoSendToBack = 1;
inline constexpr long msoBringForward = 2;
inline constexpr long msoSendBackward = 3;
inline constexpr long msoFillSolid = 1;

// A colour given as RGB or as a scheme colour (an index into the palette).
struct ColorFormat {
    ColorFormat() = default;
    explicit ColorFormat(long rgb) : RGB(rgb) {}
    Counted<long> RGB{0};
    Counted<long> SchemeColor{-1}; // -1: set by RGB
    void SetRGB(long c) {
        RGB = c;
        SchemeColor = -1;
    }
    void SetSchemeColor(long index, const Palette& p);
    void Bind(WriteSink* sink) {
        RGB.Bind(sink);
        SchemeColor.Bind(sink);
    }
};

struct FillFormat {
    Counted<bool> Visible{true};
    Counted<long> Type{msoFillSolid};
    ColorFormat ForeColor{qelxl::RGB(255, 255, 255)};
    ColorFormat BackColor{qelxl::RGB(255, 255, 255)};
    Counted<float> Transparency{0};
    void Solid() {
        Type = msoFillSolid;
        Visible = true;
    }
    void Bind(WriteSink* sink) {
        Visible.Bind(sink);
        Type.Bind(sink);
        ForeColor.Bind(sink);
        BackColor.Bind(sink);
        Transparency.Bind(sink);
    }
};

struct LineFormat {
    Counted<bool> Visible{true};
    Counted<float> Weight{0.75f};
    Counted<long> DashStyle{1};
    ColorFormat ForeColor{0};
    ColorFormat BackColor{qelxl::RGB(255, 255, 255)};
    void Bind(WriteSink* sink) {
        Visible.Bind(sink);
        Weight.Bind(sink);
        DashStyle.Bind(sink);
        ForeColor.Bind(sink);
        BackColor.Bind(sink);
    }
};

struct ShadowFormat {
    Counted<bool> Visible{false};
    void Bind(WriteSink* sink) { Visible.Bind(sink); }
};

class Shape;

// The text of a shape. With AutoSize on, the shape takes the size of its text
// whenever AutoSize is switched on or the text is set through SetText.
class TextFrame {
public:
    TextFrame() = default;
    TextFrame(const TextFrame& o) { *this = o; }
    // Copies the text and its formats; the frame stays with its own shape.
    TextFrame& operator=(const TextFrame& o);

    Counted<std::string> Text;
    void SetText(std::string_view text);
    Counted<float> MarginLeft{7.2f}, MarginRight{7.2f}, MarginTop{3.6f}, MarginBottom{3.6f};
    Counted<long> HorizontalAlignment{xlLeft};
    Counted<long> VerticalAlignment{xlTop};
    Counted<long> Orientation{xlHorizontal};
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    // The font of the text where no run has its own.
    const FontFormat& Font() const { return font_; }
    // The font of characters start..start+length-1 (1-based); all of the text
    // (dropping the runs) by default. Later runs win where they overlap.
    // Handed out to be written: it counts as a write of the shape.
    FontFormat& Characters(long start = 1, long length = -1);
    // The font that applies to character `pos` (1-based).
    FontFormat FontAt(long pos) const;

private:
    friend class Shape;
    struct Run {
        long start, length;
        FontFormat font;
        bool operator==(const Run&) const = default;
    };
    void Bind(WriteSink* sink);
    void Count() const {
        if (!sink_) return;
        sink_->Writing();
        sink_->Count();
    }
    FontFormat font_;
    std::vector<Run> runs_;
    bool autoSize_ = false;
    Shape* shape_ = nullptr;
    WriteSink* sink_ = nullptr;
};

class Shapes;

// Every field a file keeps counts its writes into the store that holds the
// shape (Shapes::Revision, or the notes of a note's box), and the shape (or
// the notes) keeps its value in the open edit record before the first.
class Shape : public WriteKeeper {
public:
    Shape();
    Shape(const Shape& o) : Shape() { *this = o; }
    Shape& operator=(const Shape&) = default;

    const std::string& Name() const { return name_; }
    // 1004 when another shape of the sheet has the name (case-insensitive).
    void SetName(std::string_view name);
    long Type() const { return type_; }
    long AutoShapeType() const { return autoType_; }
    // Position and size in points, held in single precision as the object model
    // does.
    Counted<float> Left, Top, Width, Height;
    // A line runs from the top-left to the bottom-right corner of its box
    // unless flipped: a line drawn leftwards is flipped horizontally, one drawn
    // upwards vertically.
    Counted<bool> HorizontalFlip{false}, VerticalFlip{false};
    Counted<bool> Visible{true};
    // xlMoveAndSize, xlMove or xlFreeFloating: what inserted, deleted and
    // resized lines do to the object.
    Counted<long> Placement{xlMoveAndSize};
    // The cells its edges were anchored to, kept while lines they fall in are hidden.
    Counted<KeptSpans> Anchored;
    FillFormat Fill;
    LineFormat Line;
    ShadowFormat Shadow;
    qelxl::TextFrame TextFrame;
    Counted<std::string> OnAction;
    // Written by the guards that unlock a sheet's shapes for a command and
    // lock them again: the sheet's protection compares it with the save, as
    // it does the sheet's protection itself, rather than counting writes.
    bool Locked = true;
    Counted<bool> LockText{true};
    // The adjustments of the shape's geometry (a rounded rectangle's corner
    // as a fraction of its shorter side); empty for the defaults.
    Counted<std::vector<float>> Adjustments;
    // For an object the engine does not model: what it is, kept to be
    // written back; its name and place are the shape's.
    const std::shared_ptr<const ForeignObject>& Foreign() const { return foreign_; }
    // The cells such an object reads (a kept chart's series, title and
    // labels), as sheet-qualified references that follow inserted and
    // deleted lines and renamed and deleted sheets as a chart series' do.
    std::vector<std::string> References;
    // 1-based position in the z-order (1 at the back).
    long ZOrderPosition() const;
    void ZOrder(long command);
    void Delete();
    // A protected sheet refuses changes to a locked shape.
    bool Editable(bool sheetProtectsDrawings) const { return !sheetProtectsDrawings || !Locked; }
    // Width and height from the text, its font and the margins.
    void FitToText();
    // A picture's image as PNG bytes; empty for other shapes.
    const std::vector<std::uint8_t>& PictureData() const;
    // The counter the shape's writes go to: its store's; and who keeps its
    // value before them (the shape itself when none is given).
    void CountWritesInto(std::uint64_t* counter, WriteKeeper* keeper = nullptr) {
        sink_.Into(counter);
        sink_.KeptBy(keeper ? keeper : this);
    }
    // The shape as it is goes into the open edit record (once): called by
    // its writes, and by whoever writes what it does not count itself
    // (References).
    void KeepForUndo() override;
    // What a file said of the object (its anchor as written, its place among
    // the drawing's objects), which the file reader keeps for the writer;
    // null for an object made here. Copies share it.
    const std::shared_ptr<const ForeignObject>& FileRecord() const { return fileRecord_; }
    void SetFileRecord(std::shared_ptr<const ForeignObject> record) { fileRecord_ = std::move(record); }

private:
    friend class Shapes;
    WriteSink sink_;
    Shapes* owner_ = nullptr;
    std::string name_;
    long type_ = msoAutoShape;
    long autoType_ = msoShapeRectangle;
    // Copies of a picture share its bytes.
    std::shared_ptr<const std::vector<std::uint8_t>> picture_;
    std::shared_ptr<const ForeignObject> foreign_;
    std::shared_ptr<const ForeignObject> fileRecord_;
};

class Shapes {
public:
    Shape& AddShape(long type, float left, float top, float width, float height);
    Shape& AddTextbox(long orientation, float left, float top, float width, float height);
    Shape& AddLine(float beginX, float beginY, float endX, float endY);
    // A picture from PNG or JPEG bytes ("Picture n"), without fill or outline;
    // 1004 for bytes that are neither.
    Shape& AddPicture(std::vector<std::uint8_t> png, float left, float top, float width, float height);
    // An object of another kind (msoGroup, msoChart, msoSmartArt or
    // msoShapeTypeMixed) that a file brought, kept as `what`.
    Shape& AddForeign(long type, std::shared_ptr<const ForeignObject> what, float left, float top,
                      float width, float height);
    long Count() const { return static_cast<long>(list_.size()); }
    Shape& Item(long index) const;            // in z-order, 1-based
    Shape& Item(std::string_view name) const; // 1004 when missing
    Shape* Find(std::string_view name) const; // case-insensitive
    Shape& operator()(long index) const { return Item(index); }
    Shape& operator()(std::string_view name) const { return Item(name); }
    // The text boxes by name (the TextBoxes collection).
    Shape& TextBoxes(std::string_view name) const;
    std::vector<Shape*> InZOrder() const;
    // Replaces the shapes by copies of `src`'s, names and order kept.
    void CopyFrom(const Shapes& src);
    // Grows with every shape added, removed, renamed or moved in the
    // z-order, and every write to a shape's fields.
    std::uint64_t Revision() const { return revision_; }

private:
    friend class Shape;
    Shape& Append(std::unique_ptr<Shape> s, const char* baseName);
    void Remove(Shape& s);
    void Move(Shape& s, long command);
    long PositionOf(const Shape& s) const;
    // The list as it is goes into the open edit record (once); a shape that
    // leaves it stays alive with the record.
    void KeepList();
    std::vector<std::shared_ptr<Shape>> list_; // back to front
    long nextId_ = 1;
    std::uint64_t revision_ = 0;
};

} // namespace qelxl
