// Range: geometry and addresses.
#include "model/model.h"

#include <cctype>

namespace qelxl {

using namespace detail;

// Works out new ranges, counts and address texts from a sheet pointer and a list of areas whose
// rows and columns count from 1, both ends included. Derived ranges go back through these
// constructors, so one that falls off the sheet raises 1004 instead of being clipped. Parent() is
// the gate to call before sheet_ is used, and First() adds the first area to it. Members such as
// Cells, Item and Resize work from that first area alone, while Offset, EntireRow and Count walk
// them all.
Range::Range(Worksheet& sheet, Area area) : sheet_(&sheet), areas_{area} {
    CheckArea(area);
}

Range::Range(Worksheet& sheet, std::vector<Area> areas) : sheet_(&sheet), areas_(std::move(areas)) {
    // Keeps the rule that a range with a sheet has at least one area, which First() relies on when
    // it takes front().
    if (areas_.empty()) Fail1004();
    for (const Area& a : areas_)
        CheckArea(a);
}

Worksheet& Range::Parent() const {
    if (!sheet_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    // The deleted sheet is still asked through a plain pointer, so its object must outlive the
    // deletion for as long as ranges name it.
    if (sheet_->Deleted()) qel::Raise(424, "Range", "Object required");
    return *sheet_;
}

const Area& Range::First() const {
    // Called only for its refusals; without it an empty range would reach front() on an empty
    // list.
    Parent();
    return areas_.front();
}

Range Range::Cells(long row, long column) const {
    const Area& a = First();
    // Positions are relative but not bound to the range: from C3, Cells(1, 1) is C3 and Cells(2,
    // 0) is B4.
    long r = a.row1 + row - 1, c = a.col1 + column - 1;
    return Range(*sheet_, Area{r, c, r, c});
}

Range Range::Item(long index) const {
    const Area& a = First();
    long cols = a.Columns();
    // Counts across, then down, and runs on below the range: in B2:D4, index 5 is C3 and index 10
    // is B5.
    long r = a.row1 + (index - 1) / cols, c = a.col1 + (index - 1) % cols;
    // CheckArea would not catch this: index 0 in B2:D4 works out as A2, a valid cell.
    if (index < 1) Fail1004();
    return Range(*sheet_, Area{r, c, r, c});
}

Range Range::Sub(std::string_view address) const {
    const Area& base = First();
    auto a = ParseAddress(address);
    if (!a) Fail1004("Method 'Range' of object 'Range' failed");
    // The address is read as if this range's top left cell were A1: "B2" taken from C3 is D4.
    return Range(*sheet_, Area{a->row1 + base.row1 - 1, a->col1 + base.col1 - 1, a->row2 + base.row1 - 1,
                               a->col2 + base.col1 - 1});
}

Range Range::Offset(long rows, long columns) const {
    Parent();
    std::vector<Area> out;
    for (const Area& a : areas_)
        out.push_back(Area{a.row1 + rows, a.col1 + columns, a.row2 + rows, a.col2 + columns});
    // One area pushed off the sheet fails the whole call.
    return Range(*sheet_, std::move(out));
}

Range Range::Resize(long rows, long columns) const {
    const Area& a = First();
    if (rows < 1 || columns < 1) Fail1004();
    return Range(*sheet_, Area{a.row1, a.col1, a.row1 + rows - 1, a.col1 + columns - 1});
}

Range Range::Rows(long index) const {
    const Area& a = First();
    // The index may lie outside the range: for B2:D4, Rows(2) is B3:D3 and Rows(0) is B1:D1.
    return Range(*sheet_, Area{a.row1 + index - 1, a.col1, a.row1 + index - 1, a.col2});
}

Range Range::Columns(long index) const {
    const Area& a = First();
    return Range(*sheet_, Area{a.row1, a.col1 + index - 1, a.row2, a.col1 + index - 1});
}

long Range::RowsCount() const {
    return First().Rows();
}
long Range::ColumnsCount() const {
    return First().Columns();
}

Range Range::EntireRow() const {
    Parent();
    std::vector<Area> out;
    for (const Area& a : areas_)
        out.push_back(Area{a.row1, 1, a.row2, kMaxColumns});
    return Range(*sheet_, std::move(out));
}

Range Range::EntireColumn() const {
    Parent();
    std::vector<Area> out;
    for (const Area& a : areas_)
        out.push_back(Area{1, a.col1, kMaxRows, a.col2});
    return Range(*sheet_, std::move(out));
}

std::vector<Range> Range::Areas() const {
    Parent();
    std::vector<Range> out;
    for (const Area& a : areas_)
        out.emplace_back(*sheet_, a);
    return out;
}

long Range::Count() const {
    Parent();
    long n = 0;
    // Overlaps count each time: A1:B2 with B2:C3 gives 8, though only 7 cells differ.
    for (const Area& a : areas_)
        n += a.Rows() * a.Columns();
    return n;
}

long Range::Row() const {
    return First().row1;
}
long Range::Column() const {
    return First().col1;
}

std::string Range::Address(bool rowAbsolute, bool columnAbsolute, long referenceStyle, bool external) const {
    Parent();
    std::string out;
    auto rowText = [&](long r) {
        // R1C1 text is written with plain numbers whatever the absolute flags say; they only place
        // "$" in A1 style.
        std::string t;
        if (referenceStyle == xlR1C1)
            t += 'R';
        else if (rowAbsolute)
            t += '$';
        t += std::to_string(r);
        return t;
    };
    auto colText = [&](long c) {
        std::string t;
        if (referenceStyle == xlR1C1)
            t += 'C';
        else if (columnAbsolute)
            t += '$';
        t += referenceStyle == xlR1C1 ? std::to_string(c) : ColumnLetters(c);
        return t;
    };
    for (const Area& a : areas_) {
        if (!out.empty()) out += ",";
        std::string t;
        // The whole sheet passes both tests, so it falls through to the last branch and is written
        // by its corners.
        if (WholeColumns(a) && !WholeRows(a)) {
            t = colText(a.col1) + ":" + colText(a.col2);
        } else if (WholeRows(a) && !WholeColumns(a)) {
            t = rowText(a.row1) + ":" + rowText(a.row2);
        } else {
            std::string first = referenceStyle == xlR1C1 ? rowText(a.row1) + colText(a.col1)
                                                         : colText(a.col1) + rowText(a.row1);
            t = first;
            if (a.Rows() > 1 || a.Columns() > 1) {
                std::string last = referenceStyle == xlR1C1 ? rowText(a.row2) + colText(a.col2)
                                                            : colText(a.col2) + rowText(a.row2);
                t += ":" + last;
            }
        }
        // The prefix goes on each area, so every part of a comma-separated address stands by
        // itself.
        if (external) {
            std::string sheet(1, '[');
            sheet += sheet_->Parent().GetName();
            sheet += ']';
            sheet += sheet_->GetName();
            bool needQuotes = false;
            // The cast matters: isalnum is undefined for a negative char, which bytes above 127
            // can be.
            for (char ch : sheet_->GetName())
                if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'))
                    needQuotes = true;
            if (needQuotes) {
                // The quotes enclose book and sheet together, as in '[Book1]My Sheet'!$A$1, and an
                // apostrophe inside is doubled so it does not end them.
                std::string q = "'";
                for (char ch : sheet) {
                    if (ch == '\'') q += '\'';
                    q += ch;
                }
                sheet = q + "'";
            }
            t.insert(0, sheet + "!");
        }
        out += t;
    }
    return out;
}

std::vector<Range> Range::EachCell() const {
    Parent();
    std::vector<Range> out;
    // Goes area by area, row by row, building one Range per cell, so whole columns are costly and
    // overlapping cells come up twice.
    for (const Area& a : areas_)
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                out.emplace_back(*sheet_, Area{r, c, r, c});
    return out;
}

void Range::CheckWritable() const {
    Worksheet& ws = Parent();
    if (!ws.protected_ || ws.uiOnly_) return;
    for (const Area& a : areas_) {
        // A block this large holds locked cells in practice; do not visit millions of them.
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > 1e6)
            qel::Raise(1004, "Range", kProtectedText);
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                if (ws.Store().IsLocked(r, c)) qel::Raise(1004, "Range", kProtectedText);
    }
}

} // namespace qelxl
