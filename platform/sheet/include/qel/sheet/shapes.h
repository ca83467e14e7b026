// Drawing objects on a worksheet: rectangles, rounded rectangles, triangles,
// text boxes, lines and pictures, kept in z-order (first drawn first, new ones
// on top), named uniquely without regard to case.
#pragma once

#include "qel/sheet/cellformat.h"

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
    long RGB = 0;
    long SchemeColor = -1; // -1: set by RGB
    void SetRGB(long c) {
        RGB = c;
        SchemeColor = -1;
    }
    void SetSchemeColor(long index, const Palette& p);
};

struct FillFormat {
    bool Visible = true;
    long Type = msoFillSolid;
    ColorFormat ForeColor{qelxl::RGB(255, 255, 255)};
    ColorFormat BackColor{qelxl::RGB(255, 255, 255)};
    float Transparency = 0;
    void Solid() {
        Type = msoFillSolid;
        Visible = true;
    }
};

struct LineFormat {
    bool Visible = true;
    float Weight = 0.75f;
    long DashStyle = 1;
    ColorFormat ForeColor{0};
    ColorFormat BackColor{qelxl::RGB(255, 255, 255)};
};

struct ShadowFormat {
    bool Visible = false;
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

    std::string Text;
    void SetText(std::string_view text);
    float MarginLeft = 7.2f, MarginRight = 7.2f, MarginTop = 3.6f, MarginBottom = 3.6f;
    long HorizontalAlignment = xlLeft;
    long VerticalAlignment = xlTop;
    long Orientation = xlHorizontal;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    FontFormat Font;
    // The font of characters start..start+length-1 (1-based); all of the text
    // (dropping the runs) by default. Later runs win where they overlap.
    FontFormat& Characters(long start = 1, long length = -1);
    // The font that applies to character `pos` (1-based).
    FontFormat FontAt(long pos) const;

private:
    friend class Shape;
    struct Run {
        long start, length;
        FontFormat font;
    };
    std::vector<Run> runs_;
    bool autoSize_ = false;
    Shape* shape_ = nullptr;
};

class Shapes;

class Shape {
public:
    Shape() { TextFrame.shape_ = this; }
    Shape(const Shape& o) : Shape() { *this = o; }
    Shape& operator=(const Shape&) = default;

    const std::string& Name() const { return name_; }
    // 1004 when another shape of the sheet has the name (case-insensitive).
    void SetName(std::string_view name);
    long Type() const { return type_; }
    long AutoShapeType() const { return autoType_; }
    // Position and size in points, held in single precision as the object model
    // does.
    float Left = 0, Top = 0, Width = 0, Height = 0;
    // A line runs from the top-left to the bottom-right corner of its box
    // unless flipped: a line drawn leftwards is flipped horizontally, one drawn
    // upwards vertically.
    bool HorizontalFlip = false, VerticalFlip = false;
    bool Visible = true;
    FillFormat Fill;
    LineFormat Line;
    ShadowFormat Shadow;
    qelxl::TextFrame TextFrame;
    std::string OnAction;
    bool Locked = true;
    bool LockText = true;
    // The adjustments of the shape's geometry (a rounded rectangle's corner
    // as a fraction of its shorter side); empty for the defaults.
    std::vector<float> Adjustments;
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
    // What a file said of the object (its anchor as written, its place among
    // the drawing's objects), which the file reader keeps for the writer;
    // null for an object made here. Copies share it.
    const std::shared_ptr<const ForeignObject>& FileRecord() const { return fileRecord_; }
    void SetFileRecord(std::shared_ptr<const ForeignObject> record) { fileRecord_ = std::move(record); }

private:
    friend class Shapes;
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
    // The workbook told of added, deleted, renamed and reordered shapes.
    void SetWorkbook(Workbook* book) { book_ = book; }

private:
    friend class Shape;
    Shape& Append(std::unique_ptr<Shape> s, const char* baseName);
    void Remove(Shape& s);
    void Move(Shape& s, long command);
    long PositionOf(const Shape& s) const;
    void Changed() const;
    std::vector<std::unique_ptr<Shape>> list_; // back to front
    long nextId_ = 1;
    Workbook* book_ = nullptr;
};

} // namespace qelxl
