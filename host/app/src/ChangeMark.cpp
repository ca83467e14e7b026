#include "ChangeMark.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/cellformat.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace qelWorkbench::app {

namespace {

// FNV-1a over what is fed in, field by field.
class Digest {
public:
    Digest& operator<<(std::string_view s) {
        *this << static_cast<std::uint64_t>(s.size());
        for (char c : s)
            Byte(static_cast<unsigned char>(c));
        return *this;
    }
    Digest& operator<<(const std::string& s) { return *this << std::string_view(s); }
    Digest& operator<<(const char* s) { return *this << std::string_view(s); }
    Digest& operator<<(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Digest& operator<<(long v) { return *this << static_cast<std::uint64_t>(v); }
    Digest& operator<<(int v) { return *this << static_cast<std::uint64_t>(static_cast<long>(v)); }
    Digest& operator<<(bool v) { return *this << static_cast<std::uint64_t>(v ? 1 : 0); }
    Digest& operator<<(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return *this << bits;
    }
    Digest& operator<<(float v) { return *this << static_cast<double>(v); }
    Digest& operator<<(const qelxl::Area& a) { return *this << a.row1 << a.col1 << a.row2 << a.col2; }
    std::uint64_t Value() const { return hash_; }

private:
    void Byte(unsigned char c) {
        hash_ ^= c;
        hash_ *= 1099511628211ULL;
    }
    std::uint64_t hash_ = 14695981039346656037ULL;
};

void AddFont(Digest& d, const qelxl::FontFormat& f) {
    d << f.Name << f.Size << f.Bold << f.Italic << f.Underline << f.Strikethrough << f.Superscript << f.Subscript
      << f.Color << f.AutomaticColor;
}

// A shape's text with everything its undo puts back with it: the fonts of its
// characters, alignment, margins, orientation.
void AddFrame(Digest& d, const qelxl::TextFrame& t) {
    d << t.Text << t.MarginLeft << t.MarginRight << t.MarginTop << t.MarginBottom << t.HorizontalAlignment
      << t.VerticalAlignment << t.Orientation << t.AutoSize();
    AddFont(d, t.Font);
    // The characters in a font of their own, where it changes.
    std::optional<qelxl::FontFormat> last;
    for (long pos = 1; pos <= static_cast<long>(t.Text.size()); ++pos)
        if (qelxl::FontFormat f = t.FontAt(pos); !last || !(f == *last)) {
            d << pos;
            AddFont(d, f);
            last = std::move(f);
        }
    d << "end of frame";
}

void AddLines(Digest& d, qelxl::Worksheet& ws, bool rows) {
    for (const qelxl::LineAttributes& line : qelxl::LinesWithAttributes(ws, rows))
        d << line.index << line.size << line.hidden;
    d << "end of lines";
}

// What an undo step puts back besides the cells' contents and formats (which
// the workbook's write counters follow): the names, each sheet's state, its
// line sizes and hidden lines, merged areas and cleared formats, notes, links,
// validation and shapes with the look of their text.
std::uint64_t ContentDigest(qelxl::Workbook& book) {
    Digest d;
    for (long i = 1; i <= book.Names().Count(); ++i) {
        const qelxl::Name& n = book.Names().Item(i);
        d << n.GetName() << n.RefersTo() << n.Visible();
    }
    for (long j = 1; j <= book.Worksheets().Count(); ++j) {
        qelxl::Worksheet& ws = book.Worksheets().Item(j);
        d << "sheet" << ws.Visible() << ws.TabColor().value_or(-1) << ws.TabColor().has_value()
          << ws.StandardHeight() << ws.StandardWidth();
        AddLines(d, ws, true);
        AddLines(d, ws, false);
        qelxl::SheetObjects& objects = ws.Objects();
        // Merges and cleared formats, which the format writes do not count
        // (by the number of records: reading them all would cost a walk).
        const qelxl::FormatGrid& formats = objects.Formats;
        for (const qelxl::Area& m : formats.MergedAreas())
            d << m;
        d << "end of merges" << static_cast<std::uint64_t>(formats.OwnCount())
          << static_cast<std::uint64_t>(formats.ColumnFormats().size());
        // All at once: a note by its index walks the notes before it.
        if (const long last = objects.Comments.LastLine(true); last > 0)
            for (const qelxl::Comments::Placed& p : objects.Comments.InArea({1, 1, last, qelxl::kMaxColumns}))
                d << p.row << p.col << p.note->Text() << p.note->Visible();
        d << "end of notes";
        for (const qelxl::Hyperlink& link : objects.Hyperlinks.List())
            d << link.Anchor << link.Address << link.SubAddress << link.TextToDisplay << link.ScreenTip;
        d << "end of links";
        for (const qelxl::Validations::Rule& rule : objects.Validation.RuleList()) {
            for (const qelxl::Area& a : rule.areas)
                d << a;
            const qelxl::Validation& v = rule.v;
            d << v.Type << v.AlertStyle << v.Operator << v.Formula1 << v.Formula2 << v.IgnoreBlank
              << v.InCellDropdown << v.ShowInput << v.ShowError << v.InputTitle << v.InputMessage << v.ErrorTitle
              << v.ErrorMessage;
        }
        d << "end of rules";
        for (long k = 1; k <= objects.Shapes.Count(); ++k) {
            const qelxl::Shape& s = objects.Shapes.Item(k);
            d << s.Name() << s.Type() << s.Left << s.Top << s.Width << s.Height << s.Visible;
            AddFrame(d, s.TextFrame);
        }
        d << "end of shapes" << objects.ChartObjects.Count();
    }
    return d.Value();
}

} // namespace

ChangeMark TakeChangeMark(qelxl::Application& app, std::uint64_t structural) {
    ChangeMark mark;
    mark.structural = structural;
    for (long i = 1; i <= app.Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app.Workbooks().Item(i);
        const qelxl::Workbook::WriteCounters w = book.Writes();
        ChangeMark::SheetNames sheets;
        for (long j = 1; j <= book.Worksheets().Count(); ++j) {
            qelxl::Worksheet& ws = book.Worksheets().Item(j);
            sheets.emplace_back(&ws, ws.GetName());
        }
        mark.books.push_back({&book, w.cells, w.formats, std::move(sheets), ContentDigest(book)});
    }
    return mark;
}

bool SameInBoth(const ChangeMark& then, const ChangeMark& now) {
    if (then.structural != now.structural) return false;
    for (const ChangeMark::Book& was : then.books)
        for (const ChangeMark::Book& is : now.books)
            if (is.book == was.book && is != was) return false;
    return true;
}

} // namespace qelWorkbench::app
