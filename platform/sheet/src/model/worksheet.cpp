// Worksheet: name, ranges by address or name, used range, calculation, the circular reference, protection.
#include "model/model.h"
#include "store/record.h"
#include "values/textutil.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/keptreferences.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <utility>

namespace qelxl {

using namespace detail;

// The names table and the objects are given this sheet while it is still being built; the members
// here and the lines below then complete the store.
Worksheet::Worksheet(Workbook& book, std::string name, int id)
    : book_(&book), name_(std::move(name)), id_(id), store_(std::make_unique<SheetStore>()),
      names_(book, this), objects_(std::make_unique<SheetObjects>(*this, false)) {
    store_->id = id;
    store_->sheet = this;
    // The callback holds this sheet's address and asks the book for the engine each time it runs,
    // so the sheet must stay where it was built for as long as the store lives.
    store_->rowsShown = [this](long first, long last) { book_->GetEngine().RowsShown(id_, first, last); };
    // The engine hands structural edits to the sheet's objects itself.
    objects_->UsePalette(book.Palette());
    objects_->Formats.SetDefault(book.StandardFormat());
}

Worksheet::~Worksheet() = default;

// A sheet name holds at most 31 characters as the file formats count them.
void Worksheet::SetName(std::string_view name) {
    // All checks come before the first change, so a refused name leaves the sheet as it was. An
    // apostrophe is refused at either end but may stand inside, as in "Bob's".
    if (name.empty() || Utf16Length(name) > 31 || name.find_first_of(":\\/?*[]") != std::string_view::npos ||
        std::any_of(name.begin(), name.end(), IsControlCharacter) || name.front() == '\'' ||
        name.back() == '\'')
        qel::Raise(1004, "Worksheet", kSheetNameText);
    // The search ignores case and can find this very sheet, which is no clash: "data" may become
    // "Data".
    if (Worksheet* other = book_->worksheets_.Find(name); other && other != this)
        qel::Raise(1004, "Worksheet", kSheetNameTakenText);
    // Compared exactly, so a change of case alone still goes on as a rename.
    if (name == name_) return;
    KeepOwn();
    // The new name is in place before the edit is sent round, since the edit is given the sheet
    // itself for the new name and the old name as text.
    std::string was = std::exchange(name_, std::string(name));
    // Compiled formulas keep the sheet itself; every other text names it anew.
    FollowEverywhere(*book_, FormulaEdit::Renamed(*this, std::move(was)));
    ++ownWrites_;
}

double Worksheet::StandardHeight() const {
    return store_->standardHeight;
}

// Sums counters, so a change in any one part shows without comparing contents. The sheet's own
// fields, shapes, charts and view are left to FileRevision.
uint64_t Worksheet::Revision() const {
    const SheetObjects& o = *objects_;
    return store_->LineRevision() + o.Formats.Revision() + o.Comments.Revision() + o.Hyperlinks.Revision() +
           o.Validation.Revision();
}

// Covers what Revision leaves out. A sheet without a view adds 0 for it.
uint64_t Worksheet::FileRevision() const {
    const SheetObjects& o = *objects_;
    return Revision() + ownWrites_ + o.Shapes.Revision() + o.ChartObjects.Revision() +
           (view_ ? view_->Revision() : 0);
}

void Worksheet::SetStandardHeight(double points) {
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too. Both 0 and 409 are accepted.
    if (!(points >= 0 && points <= 409))
        qel::Raise(1004, "Worksheet", "Unable to set the StandardHeight property of the Worksheet class");
    // Setting the same height again leaves no undo state and no new revision.
    if (points == store_->standardHeight) return;
    KeepOwn();
    store_->standardHeight = points;
    ++ownWrites_;
}

double Worksheet::StandardWidth() const {
    return store_->standardWidth;
}

void Worksheet::SetStandardWidth(double width) {
    // Refuses NaN as the height does; 0 and 255 are both accepted.
    if (!(width >= 0 && width <= 255))
        qel::Raise(1004, "Worksheet", "Unable to set the StandardWidth property of the Worksheet class");
    if (width == store_->standardWidth) return;
    KeepOwn();
    store_->standardWidth = width;
    ++ownWrites_;
}

void Worksheet::SetTabColor(std::optional<long> color) {
    if (color == tabColor_) return;
    KeepOwn();
    tabColor_ = color;
    ++ownWrites_;
}

// With the protection, which Workbook::Saved compares beside the revision:
// a command that protects a sheet is undone with the sheet.
struct Worksheet::Own {
    // KeepOwn fills these fields by position, so their order must match the list there. Two
    // neighbours of one type, such as codeName and codeModule, could be swapped without the
    // compiler noticing.
    std::string name, codeName, codeModule;
    long visible;
    std::optional<long> tabColor;
    double standardHeight, standardWidth;
    bool lockedDefault;
    bool protection, uiOnly, drawings;
    SheetAllowances allows;
    std::string password;
    std::shared_ptr<const PasswordVerifier> check;
};

// Call this before changing any field in Own, so that the snapshot holds the old values. The outer
// function takes the snapshot and returns the one that restores it; with no record open, nothing
// is kept.
void Worksheet::KeepOwn() {
    if (Record* record = Record::Open())
        record->Keep(&ownWrites_, [this] {
            Own was{name_,          codeName_,
                    codeModule_,    visible_,
                    tabColor_,      store_->standardHeight,
                    store_->standardWidth, store_->lockedDefault,
                    protected_,     uiOnly_,
                    drawings_,      allows_,
                    password_,      check_};
            return [this, was] { PutOwn(was); };
        });
}

// Keeps the present state before restoring the earlier one, so a restore made under an open record
// can itself be reversed.
void Worksheet::PutOwn(const Own& was) {
    // As they were, without telling anyone: what a rename rewrote elsewhere
    // goes back through its own record.
    KeepOwn();
    name_ = was.name;
    codeName_ = was.codeName;
    codeModule_ = was.codeModule;
    visible_ = was.visible;
    tabColor_ = was.tabColor;
    store_->standardHeight = was.standardHeight;
    store_->standardWidth = was.standardWidth;
    store_->lockedDefault = was.lockedDefault;
    protected_ = was.protection;
    uiOnly_ = was.uiOnly;
    drawings_ = was.drawings;
    allows_ = was.allows;
    password_ = was.password;
    check_ = was.check;
    // Counts up instead of going back to the earlier number, so whoever compares revisions sees
    // the restore as a change.
    ++ownWrites_;
}

qelxl::Range Worksheet::Cells(long row, long column) {
    Area a{row, column, row, column};
    CheckArea(a);
    return qelxl::Range(*this, a);
}

qelxl::Range Worksheet::Cells() {
    return qelxl::Range(*this, Area{1, 1, kMaxRows, kMaxColumns});
}

// Splits the text at commas and reads each part as an address or else as a name, keeping the order
// written: "A1:B2,Total" gives A1:B2 first and then the areas Total refers to.
qelxl::Range Worksheet::Range(std::string_view address) {
    std::vector<Area> areas;
    size_t start = 0;
    // With "<=" an empty address, or the end after a trailing comma, still gives one empty part,
    // which is looked up like the others.
    while (start <= address.size()) {
        size_t comma = address.find(',', start);
        std::string_view part =
            address.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto a = ParseAddress(part);
        if (!a) {
            // A defined name of this sheet or the workbook.
            Engine& e = book_->GetEngine();
            int id = e.LookupName(part, id_, 0);
            // An unknown name and the name of a table both end in the error below.
            if (id >= 0 && !e.names[id].table) {
                qelxl::Range r = e.names[id].obj->RefersToRange();
                if (!r.IsNothing()) {
                    // A range lies on one sheet, so a name that refers to another sheet cannot add
                    // its areas here.
                    if (&r.Parent() != this) Fail1004("Method 'Range' of object '_Worksheet' failed");
                    for (const Area& x : r.AreaList())
                        areas.push_back(x);
                }
            } else {
                Fail1004("Method 'Range' of object '_Worksheet' failed");
            }
        } else {
            areas.push_back(*a);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Reached with no areas when the names written refer to no range.
    if (areas.empty()) Fail1004("Method 'Range' of object '_Worksheet' failed");
    return qelxl::Range(*this, std::move(areas));
}

// Gives the smallest rectangle around the first area of both ranges, in either order: C5 and A9
// give A5:C9. Further areas of either range play no part.
qelxl::Range Worksheet::Range(const qelxl::Range& first, const qelxl::Range& last) {
    if (&first.Parent() != this || &last.Parent() != this)
        Fail1004("Method 'Range' of object '_Worksheet' failed");
    const Area& a = first.AreaList().front();
    const Area& b = last.AreaList().front();
    return qelxl::Range(*this, Area{std::min(a.row1, b.row1), std::min(a.col1, b.col1),
                                    std::max(a.row2, b.row2), std::max(a.col2, b.col2)});
}

qelxl::Range Worksheet::Rows(long index) {
    Area a{index, 1, index, kMaxColumns};
    CheckArea(a);
    return qelxl::Range(*this, a);
}

qelxl::Range Worksheet::Columns(long index) {
    Area a{1, index, kMaxRows, index};
    CheckArea(a);
    return qelxl::Range(*this, a);
}

qelxl::Range Worksheet::UsedRange() {
    // Cells with contents or attributes, and cells with formats of their own.
    Area used = store_->Used();
    // A used area of A1 alone does not tell whether A1 holds anything, so the cell itself is
    // looked at for a value, flags or a style.
    const Cell* first = store_->Find(1, 1);
    bool cells =
        used != Area{1, 1, 1, 1} || (first && (first->type != VT::Empty || first->flags || first->style));
    if (auto formatted = objects_->Formats.Extent()) {
        // With no used cells the formatted extent stands alone. Joining it to A1 would turn
        // formats on D4:E5 into A1:E5.
        if (!cells) return qelxl::Range(*this, *formatted);
        used = Area{std::min(used.row1, formatted->row1), std::min(used.col1, formatted->col1),
                    std::max(used.row2, formatted->row2), std::max(used.col2, formatted->col2)};
    }
    return qelxl::Range(*this, used);
}

void Worksheet::Calculate() {
    book_->GetEngine().Recalc(this);
}

std::string QuotedSheetName(const std::string& name) {
    return QuoteSheet(name);
}

// Calculates first, because the circles are found from the current formulas. A circle in the graph
// goes before those the engine has listed, and a sheet without one gives an empty Range.
qelxl::Range Worksheet::CircularReference() {
    Engine& e = book_->GetEngine();
    e.EnsureCalculated();
    if (auto at = e.graph.FindCircle(id_))
        return qelxl::Range(*this, Area{at->row, at->col, at->row, at->col});
    for (auto& [sheet, cell] : e.circles)
        if (sheet == id_) return qelxl::Range(*this, Area{cell.first, cell.second, cell.first, cell.second});
    return qelxl::Range();
}

void Worksheet::Protect(std::string_view password, bool drawingObjects, bool, bool, bool userInterfaceOnly) {
    // Protecting again needs the password now in force. A verifier, when there is one, decides in
    // place of the plain text.
    if (protected_ && (check_ ? !check_->Matches(password) : password != password_))
        qel::Raise(1004, "Worksheet", kPasswordText);
    KeepOwn();
    protected_ = true;
    password_ = std::string(password);
    // The new password is held as text. An old verifier left here would go on deciding which
    // password matches.
    check_.reset();
    uiOnly_ = userInterfaceOnly;
    drawings_ = drawingObjects;
}

// Takes over the password or verifier without asking for either; the two sheets then share one
// constant verifier.
void Worksheet::CopyProtection(const Worksheet& from) {
    KeepOwn();
    protected_ = from.protected_;
    uiOnly_ = from.uiOnly_;
    drawings_ = from.drawings_;
    allows_ = from.allows_;
    password_ = from.password_;
    check_ = from.check_;
}

// On an unprotected sheet the password is not looked at and nothing is recorded.
void Worksheet::Unprotect(std::string_view password) {
    if (!protected_) return;
    if (check_ ? !check_->Matches(password) : password != password_)
        qel::Raise(1004, "Worksheet", kPasswordText);
    KeepOwn();
    protected_ = false;
    uiOnly_ = false;
    drawings_ = false;
    password_.clear();
    check_.reset();
}

Worksheet::Protection Worksheet::ProtectionNow() const {
    Protection now;
    // The empty last member is the list of shape locks, filled below whether or not the sheet is
    // protected. An unprotected sheet otherwise keeps the defaults.
    if (protected_) now = {true, drawings_, allows_, password_, check_, {}};
    for (const Shape* s : objects_->Shapes.InZOrder())
        now.shapeLocks.push_back(s->Locked);
    return now;
}

// Shape locks are compared by position, so a new stacking order can count as a difference too.
bool Worksheet::Protection::SameAs(const Protection& was) const {
    if (on != was.on || drawings != was.drawings || allows != was.allows || shapeLocks != was.shapeLocks)
        return false;
    if (password == was.password && check == was.check) return true;
    // The verifiers above are compared as pointers. This covers a sheet that had a verifier and
    // was protected again with a text that the verifier accepts. The test runs one way, so `was`
    // must be the earlier state.
    return was.check && !check && was.check->Matches(password);
}

} // namespace qelxl
