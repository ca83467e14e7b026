/*
 * Keeps a sheet's notes, hyperlinks and validation rules, and tests entries against those rules.
 * Each of the three collections keeps its state for undo before a change and counts up its
 * revision; a restore does the same, so it can be reversed in turn. Notes lie in a map ordered by
 * row and then column, which area searches use to skip cells, while links and rules are searched
 * from the front. Structural edits reach the rules in two steps: Part splits off what the edit
 * would cut, then OnStructuralEdit shifts the areas and rejoins pieces that still read alike.
 */
#include "qel/sheet/annotations.h"

#include "engine.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/numfmt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qelxl {

namespace {

// Trims spaces around each item and keeps empty ones: "a, b,,c" gives "a", "b", "" and "c", and an
// empty text gives one empty item. The separator must not be empty, or the search would not move
// on.
std::vector<std::string> SplitList(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        std::string item = s.substr(start, p == std::string::npos ? std::string::npos : p - start);
        size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
        out.push_back(b == std::string::npos ? std::string() : item.substr(b, e - b + 1));
        if (p == std::string::npos) break;
        start = p + sep.size();
    }
    return out;
}

} // namespace

// Errors match nothing. A numeric item is compared by value first, so the text "5" matches 5;
// everything else is compared as text without case, so "yes" matches "Yes".
bool IsListItem(const qel::Variant& entry, const qel::Variant& item) {
    if (entry.IsError() || item.IsError()) return false;
    if (item.IsDouble() && qel::IsNumeric(entry) && qel::CDbl(entry) == item.AsDouble()) return true;
    return detail::EqualsNoCase(qel::CStr(item), qel::CStr(entry));
}

// ------------------------------------------------------------ comments

Comment::Comment(const std::string& text) {
    // A new note: hidden, pale yellow, in small Tahoma.
    shape_.Visible = false;
    shape_.Width = 96;
    shape_.Height = 55.5f;
    shape_.Fill.ForeColor.SetRGB(RGB(255, 255, 225));
    shape_.TextFrame.Characters() = FontFormat{"Tahoma", 8};
    shape_.TextFrame.SetText(text);
}

// A start of 0 or less replaces the whole text. Otherwise it counts from 1, and one past the end
// appends. Writing "XY" at 3 into "Hello" gives "HeXY" with overwrite, which drops all that
// followed, and "HeXYllo" without. The full new text is returned.
std::string Comment::Text(std::string_view text, long start, bool overwrite) {
    std::string t = shape_.TextFrame.Text;
    if (start <= 0) {
        t = std::string(text);
        if (t != shape_.TextFrame.Text) shape_.TextFrame.Characters(); // a new text drops the runs
    } else {
        size_t at = std::min(static_cast<size_t>(start - 1), t.size());
        if (overwrite)
            t = t.substr(0, at) + std::string(text);
        else
            t.insert(at, text);
    }
    shape_.TextFrame.SetText(t);
    return t;
}

// The owner is not copied: the note stays in its own collection and takes over the author and
// shape. The author goes through SetAuthor so that the owner keeps its state first.
Comment& Comment::operator=(const Comment& o) {
    if (this == &o) return *this;
    SetAuthor(o.author_);
    shape_ = o.shape_;
    return *this;
}

void Comment::SetVisible(bool visible) {
    shape_.Visible = visible;
}

void Comment::SetAuthor(std::string_view author) {
    if (author == author_) return;
    // The old author must be kept before it is overwritten. A note not yet placed in a collection
    // has no owner to tell.
    if (owner_) owner_->KeepForUndo();
    author_ = std::string(author);
    if (owner_) ++owner_->revision_;
}

// Copies the notes themselves, since the map holds pointers to notes that go on changing. A
// restore builds new notes, so pointers and references obtained before it no longer hold.
void Comments::KeepForUndo() {
    KeepPart(this, [this] {
        std::vector<std::pair<std::pair<long, long>, Comment>> notes;
        for (const auto& [cell, note] : notes_)
            notes.push_back({cell, *note});
        // The snapshot is shared, so copying the restoring function does not copy the notes again.
        return [this, was = std::make_shared<const decltype(notes)>(std::move(notes))] {
            KeepForUndo();
            notes_.clear();
            for (const auto& [cell, note] : *was)
                Place(cell, std::make_unique<Comment>(note));
            ++revision_;
        };
    });
}

Comment& Comments::Place(std::pair<long, long> cell, std::unique_ptr<Comment> note) {
    KeepForUndo();
    ++revision_;
    // From here on, changes to the note are reported to this collection: the author through the
    // owner, the shape through the counter it is given.
    note->owner_ = this;
    note->shape_.CountWritesInto(&revision_, this);
    auto& slot = notes_[cell];
    // A note already at the cell is destroyed here. Add rules that out beforehand; CopyArea clears
    // the target first.
    slot = std::move(note);
    return *slot;
}

Comment& Comments::Add(long row, long col, std::string_view text) {
    auto key = std::make_pair(row, col);
    // A cell holds at most one note, and adding a second is an error, not a replacement.
    if (notes_.count(key)) qel::Raise(1004, "Range", "Application-defined or object-defined error");
    return Place(key, std::make_unique<Comment>(std::string(text)));
}

Comment* Comments::Find(long row, long col) {
    auto it = notes_.find({row, col});
    return it == notes_.end() ? nullptr : it->second.get();
}

void Comments::Delete(long row, long col) {
    // Deleting where there is no note leaves neither undo state nor a new revision.
    if (!notes_.count({row, col})) return;
    KeepForUndo();
    notes_.erase({row, col});
    ++revision_;
}

void Comments::Clear(const Area& a) {
    // The walk starts at the first note not before the top-left cell and stops past the last row.
    // Notes between them but outside the columns are stepped over.
    for (auto it = notes_.lower_bound({a.row1, a.col1}); it != notes_.end() && it->first.first <= a.row2;)
        if (Holds(a, it->first.first, it->first.second)) {
            KeepForUndo();
            it = notes_.erase(it);
            ++revision_;
        } else {
            ++it;
        }
}

// Counts from 1 in row and then column order, so adding or deleting a note can change the index of
// those after it. Cell uses the same order, and one index means the same note in both.
Comment& Comments::Item(long index) {
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *std::next(notes_.begin(), index - 1)->second;
}

std::pair<long, long> Comments::Cell(long index) const {
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return std::next(notes_.begin(), index - 1)->first;
}

std::vector<Comments::Placed> Comments::InArea(const Area& a) const {
    std::vector<Placed> found;
    auto it = notes_.lower_bound({a.row1, a.col1});
    while (it != notes_.end() && it->first.first <= a.row2) {
        auto [row, col] = it->first;
        // Jumps over notes beside the area instead of visiting each. For columns 3 to 4, a note at
        // (5, 1) leads on to (5, 3), and one at (5, 9) to (6, 3).
        if (col < a.col1) {
            it = notes_.lower_bound({row, a.col1});
        } else if (col > a.col2) {
            it = notes_.lower_bound({row + 1, a.col1});
        } else {
            found.push_back({row, col, it->second.get()});
            ++it;
        }
    }
    return found;
}

// Gives the last row or column that has a note, or 0 when there are none.
long Comments::LastLine(bool rows) const {
    long last = 0;
    for (const auto& [k, v] : notes_)
        last = std::max(last, rows ? k.first : k.second);
    return last;
}

void Comments::OnStructuralEdit(const StructuralEdit& e) {
    // Notes before the edit's first row stay where they are, unvisited.
    bool rows = e.kind == StructuralEdit::Rows;
    std::vector<decltype(notes_)::node_type> moved;
    // An edit of columns can move notes in any row, so that walk starts at the beginning.
    for (auto it = rows ? notes_.lower_bound({e.first, 0}) : notes_.begin(); it != notes_.end();) {
        Area a{it->first.first, it->first.second, it->first.first, it->first.second};
        // False means that the note's cell goes with the edit, and the note goes with it.
        if (!AdjustArea(a, e)) {
            KeepForUndo();
            it = notes_.erase(it);
            ++revision_;
        } else if (a.row1 != it->first.first || a.col1 != it->first.second) {
            KeepForUndo();
            // The iterator steps on before the node leaves the map, as extracting invalidates it.
            // Moving the node keeps the note at its address, so pointers to it still hold.
            auto node = notes_.extract(it++);
            node.key() = {a.row1, a.col1};
            // Moved notes wait until the walk ends. Put back at once, a note going from row 2 to
            // row 3 could meet the one still in row 3 and be refused by the map.
            moved.push_back(std::move(node));
        } else {
            ++it;
        }
    }
    if (!moved.empty()) ++revision_;
    for (auto& node : moved)
        notes_.insert(std::move(node));
}

void Comments::CopyArea(const Comments& src, const Area& from, long dr, long dc) {
    // The copies are taken before the target is cleared, because source and target may be the same
    // collection with overlapping areas.
    std::vector<std::pair<std::pair<long, long>, Comment>> copies;
    for (auto it = src.notes_.lower_bound({from.row1, from.col1});
         it != src.notes_.end() && it->first.first <= from.row2; ++it)
        if (Holds(from, it->first.first, it->first.second))
            copies.push_back({{it->first.first + dr, it->first.second + dc}, *it->second});
    // Clears the whole target, so cells whose source has no note lose theirs.
    Clear(Area{from.row1 + dr, from.col1 + dc, from.row2 + dr, from.col2 + dc});
    for (auto& [k, v] : copies)
        Place(k, std::make_unique<Comment>(std::move(v)));
}

// ------------------------------------------------------------ hyperlinks

void Hyperlinks::Keep() {
    KeepPart(this, [this] {
        return [this, was = links_] {
            Keep();
            links_ = was;
            ++revision_;
        };
    });
}

// For a change made outside these methods. It must come before that change, so that the state kept
// is the old one.
void Hyperlinks::Touch() {
    Keep();
    ++revision_;
}

const Hyperlink& Hyperlinks::Add(const Area& anchor, std::string_view address, std::string_view subAddress,
                                 std::string_view screenTip, std::string_view textToDisplay) {
    // Delete keeps the state only when it removes something, so Add keeps it for itself.
    Keep();
    // A link that meets the new anchor even in part is removed whole, so the new anchor overlaps
    // no other.
    Delete(anchor);
    Hyperlink h;
    h.Anchor = anchor;
    h.Address = address;
    h.SubAddress = subAddress;
    h.ScreenTip = screenTip;
    h.TextToDisplay = textToDisplay;
    links_.push_back(std::move(h));
    ++revision_;
    // The reference holds until the list next changes.
    return links_.back();
}

void Hyperlinks::Delete(const Area& a) {
    auto meets = [&](const Hyperlink& h) { return Overlaps(h.Anchor, a); };
    // Looks first, so that an area without links causes no undo state or revision.
    if (std::none_of(links_.begin(), links_.end(), meets)) return;
    Keep();
    std::erase_if(links_, meets);
    ++revision_;
}

const Hyperlink& Hyperlinks::Item(long index) const {
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return links_[static_cast<size_t>(index - 1)];
}

const Hyperlink* Hyperlinks::Find(long row, long col) const {
    for (const Hyperlink& h : links_)
        if (Holds(h.Anchor, row, col)) return &h;
    return nullptr;
}

// ------------------------------------------------------------ validation

std::vector<Area> Subtract(const Area& a, const Area& cut) {
    // What remains comes as strips of full width above and below the cut, then the pieces left and
    // right of it, none overlapping. A1:D4 less B2:C3 gives A1:D1, A4:D4, A2:A3 and D2:D3; a cut
    // that covers the area leaves nothing.
    if (!Overlaps(a, cut)) return {a};
    std::vector<Area> out;
    if (a.row1 < cut.row1) out.push_back({a.row1, a.col1, cut.row1 - 1, a.col2});
    if (a.row2 > cut.row2) out.push_back({cut.row2 + 1, a.col1, a.row2, a.col2});
    long r1 = std::max(a.row1, cut.row1), r2 = std::min(a.row2, cut.row2);
    if (a.col1 < cut.col1) out.push_back({r1, a.col1, r2, cut.col1 - 1});
    if (a.col2 > cut.col2) out.push_back({r1, cut.col2 + 1, r2, a.col2});
    return out;
}

void Validations::Keep() {
    // Keeps a copy of the whole rule list, so one restore undoes changes to several rules
    // together.
    KeepPart(this, [this] {
        return [this, was = rules_] {
            Keep();
            rules_ = was;
            ++revision_;
        };
    });
}

void Validations::Touch() {
    Keep();
    ++revision_;
}

// Add refuses an area that meets an existing rule's, so the first rule found is enough.
Validations::Rule* Validations::RuleAt(long row, long col) {
    for (Rule& r : rules_)
        for (const Area& a : r.areas)
            if (Holds(a, row, col)) return &r;
    return nullptr;
}

Validation* Validations::At(long row, long col) {
    Rule* r = RuleAt(row, col);
    return r ? &r->v : nullptr;
}

Validation& Validations::Add(const Area& a, long type, long alertStyle, long op, std::string_view formula1,
                             std::string_view formula2) {
    // Everything is checked before Keep, so a refused rule changes nothing.
    for (const Rule& r : rules_)
        for (const Area& x : r.areas)
            if (Overlaps(x, a)) qel::Raise(1004, "Validation", "Application-defined or object-defined error");
    if (type < xlValidateInputOnly || type > xlValidateCustom || alertStyle < 1 || alertStyle > 3)
        qel::Raise(1004, "Validation", "Application-defined or object-defined error");
    bool needsFormula = type != xlValidateInputOnly;
    if (needsFormula && formula1.empty())
        qel::Raise(1004, "Validation", "Application-defined or object-defined error");
    // A list given as items is kept as one text of at most 255 characters,
    // as the workbook files hold it.
    if (type == xlValidateList && formula1.front() != '=' && formula1.size() > 255)
        qel::Raise(1004, "Validation", "Application-defined or object-defined error");
    Keep();
    Rule r;
    // The top-left cell of the first area is the one the formulas are written for. The methods
    // below read it from there, so whatever reorders the areas must keep it first or move the
    // formulas.
    r.areas = {a};
    r.v.Type = type;
    r.v.AlertStyle = alertStyle;
    r.v.Operator = op;
    r.v.Formula1 = formula1;
    r.v.Formula2 = formula2;
    rules_.push_back(std::move(r));
    ++revision_;
    return rules_.back().v;
}

// Rewrites the formulas, written for the rule's present first cell, to be read from (row, col).
// The areas are not touched, so call it while the old first area is still in front, then put the
// new one there.
void Validations::Reanchor(Rule& rule, long row, long col) {
    const Area& o = rule.areas.front();
    if ((o.row1 == row && o.col1 == col) || !move_) return;
    Keep();
    ++revision_;
    for (std::string* f : {&rule.v.Formula1, &rule.v.Formula2}) {
        // Plain values and written-out lists do not depend on a cell.
        if (f->empty() || (*f)[0] != '=') continue;
        try {
            *f = move_(*f, o.row1, o.col1, row, col);
        } catch (const qel::Error&) {
            // A text the engine cannot read stays as written.
        }
    }
}

void Validations::Delete(const Area& a) {
    // In place: most rules lie outside `a`, and a sheet may hold thousands.
    for (Rule& r : rules_) {
        // Rules that do not meet the area are passed over before anything is kept or counted.
        if (std::none_of(r.areas.begin(), r.areas.end(), [&](const Area& x) { return Overlaps(x, a); }))
            continue;
        Keep();
        ++revision_;
        std::vector<Area> left;
        for (const Area& x : r.areas)
            for (const Area& y : Subtract(x, a))
                left.push_back(y);
        // The cell that reads the formulas as written stays first while it
        // stays at all; otherwise the formulas follow the new first cell.
        const Area& o = r.areas.front();
        // Subtract may not put that piece first: A1:B3 less B1:B2 gives A3:B3 and then A1:A2,
        // which is brought to the front. If the first cell goes, as when A1:A3 is cut from A1:A10,
        // the formulas are moved from A1 to A4.
        auto origin =
            std::find_if(left.begin(), left.end(), [&](const Area& y) { return Holds(y, o.row1, o.col1); });
        // (A piece of the first area holding its top-left cell starts there.)
        if (origin != left.end())
            std::rotate(left.begin(), origin, origin + 1);
        else if (!left.empty())
            Reanchor(r, left.front().row1, left.front().col1);
        // Assigned last, because Reanchor and the search above still read the old first area.
        r.areas = std::move(left);
    }
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(), [](const Rule& r) { return r.areas.empty(); }),
                 rules_.end());
}

bool Validations::Check(long row, long col, const qel::Variant& value, FormulaHost& host,
                        const std::string& listSeparator) {
    Rule* rule = RuleAt(row, col);
    if (!rule) return true;
    const Validation& v = rule->v;
    // Formulas are evaluated as written for this cell and read from the cell being checked.
    long orow = rule->areas.front().row1, ocol = rule->areas.front().col1;
    bool blank = value.IsEmpty() || (value.IsString() && value.AsString().empty());
    // Blank entries are settled here for all types, so the tests below see a value.
    if (blank) return v.IgnoreBlank || v.Type == xlValidateInputOnly;
    // A bound is tried as a formula, then as a number, then as a date, which becomes a serial
    // number in the workbook's own date system. What is left stays text.
    auto operand = [&](const std::string& f) -> qel::Variant {
        if (!f.empty() && f[0] == '=') return host.Evaluate(f, orow, ocol, row, col, value);
        if (auto d = qel::ParseNumber(f)) return *d;
        if (auto d = ParseDateTime(f)) return WorkbookSerial(*d, host.Date1904());
        return f;
    };
    switch (v.Type) {
    case xlValidateInputOnly:
        return true;
    case xlValidateCustom: {
        // A custom condition may be written without "=". It holds for TRUE or a number other than
        // 0; a text or an error refuses the entry.
        qel::Variant r =
            host.Evaluate(v.Formula1[0] == '=' ? v.Formula1 : "=" + v.Formula1, orow, ocol, row, col, value);
        if (r.IsBool()) return r.AsBool();
        if (r.IsDouble()) return r.AsDouble() != 0;
        return false;
    }
    case xlValidateList: {
        std::vector<qel::Variant> items;
        if (!v.Formula1.empty() && v.Formula1[0] == '=')
            items = host.ListValues(v.Formula1, orow, ocol);
        else
            // Items written out read as typed entries do, so "0 1/5" is 0.2.
            for (const std::string& s : SplitList(v.Formula1, listSeparator))
                items.push_back(detail::ConvertInput(s, host.Date1904()));
        return std::any_of(items.begin(), items.end(),
                           [&](const qel::Variant& it) { return IsListItem(value, it); });
    }
    default:
        break;
    }
    // The types left compare one number with the bounds: the length for a text length rule, the
    // value itself for the others.
    double x;
    // A number is measured by its text in General format, so 12.5 has length 4.
    if (v.Type == xlValidateTextLength) {
        x = static_cast<double>(value.IsDouble() ? GeneralText(value.AsDouble()).size()
                                                 : qel::CStr(value).size());
    } else {
        // TRUE and FALSE count as numeric to IsNumeric, so they are refused separately.
        if (!qel::IsNumeric(value) || value.IsBool()) return false;
        x = qel::CDbl(value);
        if (v.Type == xlValidateWholeNumber && x != std::floor(x)) return false;
    }
    qel::Variant a1 = operand(v.Formula1), a2 = operand(v.Formula2);
    // A first bound that is no number refuses every entry that gets this far.
    if (!qel::IsNumeric(a1)) return false;
    double lo = qel::CDbl(a1);
    // Operators with a single bound leave the second empty. It then equals the first, so "between"
    // with one bound accepts that value alone.
    double hi = qel::IsNumeric(a2) ? qel::CDbl(a2) : lo;
    switch (v.Operator) {
    case xlBetween:
        return x >= lo && x <= hi;
    case xlNotBetween:
        return x < lo || x > hi;
    case xlEqual:
        return x == lo;
    case xlNotEqual:
        return x != lo;
    case xlGreater:
        return x > lo;
    case xlLess:
        return x < lo;
    case xlGreaterEqual:
        return x >= lo;
    case xlLessEqual:
        return x <= lo;
    default:
        return false;
    }
}

// Formulas are compared as text, so both rules must be written for the same cell before they are
// compared; ReadsAs sees to that.
bool SameRule(const Validation& a, const Validation& b) {
    return a.Type == b.Type && a.AlertStyle == b.AlertStyle && a.Operator == b.Operator &&
           a.Formula1 == b.Formula1 && a.Formula2 == b.Formula2 && a.IgnoreBlank == b.IgnoreBlank &&
           a.InCellDropdown == b.InCellDropdown && a.ShowInput == b.ShowInput && a.ShowError == b.ShowError &&
           a.InputTitle == b.InputTitle && a.InputMessage == b.InputMessage && a.ErrorTitle == b.ErrorTitle &&
           a.ErrorMessage == b.ErrorMessage;
}

// Moves the copy's formulas back to the cell that `v` is written for and then compares every
// setting. Without a mover the texts are compared as they stand.
bool Validations::ReadsAs(const Validation& copy, long row, long col, const Validation& v, long originRow,
                          long originCol, const FormulaMover& move) {
    Validation back = copy;
    for (std::string* f : {&back.Formula1, &back.Formula2})
        if (!f->empty() && (*f)[0] == '=' && move) *f = move(*f, row, col, originRow, originCol);
    return SameRule(back, v);
}

namespace {

// Joins areas that make one rectangle, until none do; the first keeps its
// place and its first cell, which the rule's formulas are written for.
void JoinAreas(std::vector<Area>& areas) {
    // Starts over after each join, since the larger area may now fit one passed earlier. Each join
    // removes an area, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < areas.size() && !joined; ++i)
            for (size_t j = i + 1; j < areas.size() && !joined; ++j) {
                const Area &x = areas[i], &y = areas[j];
                // The columns must be the same and the rows must touch: A1:B2 and A3:B5 make
                // A1:B5.
                const bool down =
                    x.col1 == y.col1 && x.col2 == y.col2 && (y.row1 == x.row2 + 1 || x.row1 == y.row2 + 1);
                const bool across =
                    x.row1 == y.row1 && x.row2 == y.row2 && (y.col1 == x.col2 + 1 || x.col1 == y.col2 + 1);
                if (!down && !across) continue;
                // Worked out in full before the write below, because x and y refer into the vector
                // being changed.
                const Area both{std::min(x.row1, y.row1), std::min(x.col1, y.col1), std::max(x.row2, y.row2),
                                std::max(x.col2, y.col2)};
                // The first area may grow down or right, but not up or left, which would change
                // its first cell while the formulas stay. With A3:A4 first, A1:A2 remains a
                // separate area.
                if (i == 0 && (both.row1 != x.row1 || both.col1 != x.col1)) continue;
                areas[i] = both;
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
    }
}

} // namespace

// Run this before the edit and hand the result to OnStructuralEdit. Each pair holds the index of a
// new rule and that of the rule it came from. Without a mover no formula could be rewritten for a
// piece, so nothing is split.
Validations::Parted Validations::Part(const StructuralEdit& e) {
    Parted parted;
    if (!move_) return parted;
    // Indices: new rules move the list.
    for (size_t i = 0, n = rules_.size(); i < n; ++i) {
        std::vector<Area> stay, apart;
        for (size_t k = 0; k < rules_[i].areas.size(); ++k) {
            const std::vector<Area> pieces = PartedBy(rules_[i].areas[k], e);
            // The front piece stays for now; an area the edit does not cut is a single piece and
            // stays whole.
            stay.push_back(pieces.front());
            apart.insert(apart.end(), pieces.begin() + 1, pieces.end());
            // The first cell stays in the rule; the other areas' pieces go
            // apart too, since none of them need move as it does.
            if (k > 0 && pieces.size() > 1) {
                apart.push_back(stay.back());
                stay.pop_back();
            }
        }
        if (apart.empty()) continue;
        Keep();
        ++revision_;
        // A copy, since adding rules below may move the list in memory.
        const Area first = rules_[i].areas.front();
        for (const Area& a : apart) {
            // The piece takes all the settings of its rule, and its formulas are then moved to its
            // own first cell. If either formula cannot be moved, the half-finished piece is
            // dropped.
            Rule piece{{a}, rules_[i].v};
            try {
                for (std::string* f : {&piece.v.Formula1, &piece.v.Formula2})
                    if (!f->empty() && (*f)[0] == '=') *f = move_(*f, first.row1, first.col1, a.row1, a.col1);
            } catch (const qel::Error&) {
                stay.push_back(a); // a text the engine cannot read stays with its rule
                continue;
            }
            rules_.push_back(std::move(piece));
            parted.emplace_back(rules_.size() - 1, i);
        }
        // Set after the loop, when `stay` also holds the pieces that could not be moved. New rules
        // go to the end, so the index i still means the same rule.
        rules_[i].areas = std::move(stay);
    }
    return parted;
}

// The indices in `parted` must still fit the list, so no rule may be removed between Part and this
// call. For the same reason empty rules are erased at the very end.
void Validations::OnStructuralEdit(const StructuralEdit& e, const Parted& parted) {
    // In place, as Delete: an area that goes drops out, a rule left without one goes.
    Keep();
    ++revision_;
    for (Rule& r : rules_) {
        // The test also shifts the area in place, and remove_if applies it once to each. The areas
        // that remain keep their order.
        auto gone =
            std::remove_if(r.areas.begin(), r.areas.end(), [&](Area& a) { return !AdjustArea(a, e); });
        r.areas.erase(gone, r.areas.end());
    }
    // A piece parted before the edit joins the rule it came from, or an
    // earlier piece of it, where it reads as that rule.
    for (size_t k = 0; k < parted.size(); ++k) {
        Rule& piece = rules_[parted[k].first];
        if (piece.areas.empty()) continue;
        // The original rule is tried first, then the pieces split from it earlier, so pieces that
        // read alike can join each other when the original reads differently.
        std::vector<size_t> into{parted[k].second};
        for (size_t j = 0; j < k; ++j)
            if (parted[j].second == parted[k].second) into.push_back(parted[j].first);
        for (size_t to : into) {
            Rule& r = rules_[to];
            // A rule that lost all its areas has no first cell to compare from, so it is skipped.
            if (r.areas.empty() ||
                !ReadsAs(piece.v, piece.areas.front().row1, piece.areas.front().col1, r.v, r.areas.front().row1,
                         r.areas.front().col1, move_))
                continue;
            r.areas.insert(r.areas.end(), piece.areas.begin(), piece.areas.end());
            JoinAreas(r.areas);
            // Empties the piece so that the last step removes it. A piece that matches none stays
            // as a rule of its own.
            piece.areas.clear();
            break;
        }
    }
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(), [](const Rule& r) { return r.areas.empty(); }),
                 rules_.end());
}

} // namespace qelxl
