// The object model over the engine.
#include "engine.h"

#include "qel/error.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace qelxl {

using namespace detail;

namespace {

// Being noreturn, it can end a branch in a function that must return a value. Callers that stand
// for a named method pass their own message; plain range errors use the default text.
[[noreturn]] void Fail1004(std::string text = "Application-defined or object-defined error") {
    qel::Raise(1004, "Range", std::move(text));
}

const char* kProtectedText =
    "The cell or chart you are trying to change is protected and therefore read-only.";
const char* kPasswordText =
    "The password you supplied is not correct. Verify that the CAPS LOCK key is off and be "
    "sure to use the correct capitalization.";
const char* kSheetNameText =
    "You typed an invalid name for a sheet or chart. Make sure that:\n\n"
    "- The name that you type does not exceed 31 characters.\n"
    "- The name does not contain any of the following characters: : \\ / ? * [ or ]\n"
    "- You did not leave the name blank.";
const char* kSheetNameTakenText =
    "Cannot rename a sheet to the same name as another sheet, a referenced object "
    "library or a workbook referenced by Visual Basic.";

// The whole sheet satisfies this test and WholeColumns as well, so callers must either rule out
// the other test or rely on which one they ask first.
bool WholeRows(const Area& a) {
    return a.col1 == 1 && a.col2 == kMaxColumns;
}
bool WholeColumns(const Area& a) {
    return a.row1 == 1 && a.row2 == kMaxRows;
}

// Both Range constructors that take areas run this check, so methods such as Offset, Cells and
// Resize can compute coordinates freely and leave it to the constructor to refuse a result off the
// sheet. Reversed corners are refused, not swapped, so row1 <= row2 and col1 <= col2 hold
// afterwards.
void CheckArea(const Area& a) {
    if (a.row1 < 1 || a.col1 < 1 || a.row2 > kMaxRows || a.col2 > kMaxColumns || a.row1 > a.row2 ||
        a.col1 > a.col2)
        Fail1004();
}

} // namespace

// ---------------------------------------------------------------- Application

Application::Application() : workbooks_(*this) {}
Application::~Application() = default;

Worksheet& Application::ActiveSheet() {
    return ActiveWorkbook().ActiveSheet();
}

// The active cell is kept per sheet in its store, where Range::Select and Range::Activate write
// it, so each sheet remembers its own when another one becomes active.
Range Application::ActiveCell() {
    Worksheet& ws = ActiveSheet();
    const SheetStore& st = ws.Store();
    return Range(ws, Area{st.activeRow, st.activeCol, st.activeRow, st.activeCol});
}

void Application::SetCalculation(long mode) {
    if (mode != xlCalculationAutomatic && mode != xlCalculationManual && mode != xlCalculationSemiautomatic)
        qel::Raise(1004, "Application", "Unable to set the Calculation property of the Application class");
    // Work left from automatic mode is done before manual mode holds values still.
    if (mode == xlCalculationManual && calculation_ != xlCalculationManual)
        for (auto& b : books_)
            b->GetEngine().Recalc();
    // Set last, so the recalculation above still runs under the old mode. Setting manual mode
    // again while it is already manual skips that recalculation.
    calculation_ = mode;
}

void Application::Calculate() {
    for (auto& b : books_)
        b->GetEngine().Recalc();
}

// Unlike Calculate, this marks the whole book dirty first. The marking has to come before Recalc,
// otherwise the marks would still be pending when the method returns.
void Application::CalculateFull() {
    for (auto& b : books_) {
        b->GetEngine().MarkAllDirty();
        b->GetEngine().Recalc();
    }
}

// Boolean False is kept as a Boolean, which lets a reader tell it from a message. Any other value,
// True included, goes through CStr and is stored as text.
void Application::SetStatusBar(const Variant& v) {
    if (v.IsBool() && !v.AsBool())
        statusBar_ = false;
    else
        statusBar_ = qel::CStr(v);
}

// An item that is not one of the three separators reads as Empty, whereas SetInternational raises
// an error for it.
Variant Application::International(long item) const {
    switch (item) {
    case xlDecimalSeparator:
        return decimalSeparator_;
    case xlThousandsSeparator:
        return thousandsSeparator_;
    case xlListSeparator:
        return listSeparator_;
    default:
        return Variant();
    }
}

void Application::SetInternational(long item, const Variant& value) {
    switch (item) {
    case xlDecimalSeparator:
        decimalSeparator_ = qel::CStr(value);
        break;
    case xlThousandsSeparator:
        thousandsSeparator_ = qel::CStr(value);
        break;
    case xlListSeparator:
        listSeparator_ = qel::CStr(value);
        break;
    default:
        qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    }
}

void Application::SetSheetsInNewWorkbook(long n) {
    if (n < 1 || n > 255) qel::Raise(1004, "Application", "The number must be between 1 and 255.");
    sheetsInNewWorkbook_ = n;
}

// The areas are strung together in argument order, neither merged nor freed of overlap: A1:A3 with
// A2:A4 stays two areas, and Count on the result gives 6. Ranges that are Nothing are skipped, and
// the call fails if no other range is left.
Range Application::Union(const std::vector<Range>& ranges) const {
    Worksheet* ws = nullptr;
    std::vector<Area> areas;
    for (const Range& r : ranges) {
        if (r.IsNothing()) continue;
        if (ws && &r.Parent() != ws)
            qel::Raise(1004, "Application", "Method 'Union' of object '_Application' failed");
        ws = &r.Parent();
        for (const Area& a : r.AreaList())
            areas.push_back(a);
    }
    if (!ws) qel::Raise(5, "Application", "Invalid procedure call or argument");
    return Range(*ws, std::move(areas));
}

// Narrows a running list of areas by one range at a time, pairing each area so far with each area
// of the next range. Unlike in Union, a range that is Nothing is not skipped when it is reached:
// its Parent call raises an error.
Range Application::Intersect(const std::vector<Range>& ranges) const {
    if (ranges.empty()) qel::Raise(5, "Application", "Invalid procedure call or argument");
    Worksheet* ws = &ranges[0].Parent();
    std::vector<Area> cur = ranges[0].AreaList();
    for (size_t k = 1; k < ranges.size(); ++k) {
        if (&ranges[k].Parent() != ws)
            qel::Raise(1004, "Application", "Method 'Intersect' of object '_Application' failed");
        std::vector<Area> next;
        for (const Area& a : cur)
            for (const Area& b : ranges[k].AreaList()) {
                // The overlap takes the larger of the starts and the smaller of the ends. A1:C3
                // with B2:D4 gives rows 2 to 3 and columns 2 to 3, so B2:C3. Areas that do not
                // meet come out with a start beyond the end and are dropped by the next test.
                Area x{std::max(a.row1, b.row1), std::max(a.col1, b.col1), std::min(a.row2, b.row2),
                       std::min(a.col2, b.col2)};
                if (x.row1 <= x.row2 && x.col1 <= x.col2) next.push_back(x);
            }
        cur.swap(next);
        // No overlap is an ordinary answer, returned as Nothing. It has to be caught here because
        // the Range constructor refuses an empty list. Ranges after this point are not looked at,
        // so their sheets are not compared either.
        if (cur.empty()) return Range();
    }
    return Range(*ws, std::move(cur));
}

// ---------------------------------------------------------------- Workbooks

// ---------------------------------------------------------------- Workbook

Workbook::Workbook(Application& app, std::string name)
    : app_(&app), name_(std::move(name)), worksheets_(*this), names_(*this, nullptr),
      engine_(std::make_unique<Engine>(*this)), palette_(std::make_unique<qelxl::Palette>()) {
    // The null entry goes in first so that id 0 belongs to no sheet. Zero can then mean "not
    // found" in the lookup below and "no sheet given" in a reference.
    engine_->sheetById.push_back(nullptr);
    // Both callbacks capture this workbook by pointer, so it must stay at the same address while
    // the engine lives. They look names up at the time of the call, so a renamed sheet is found
    // under its new name without any update here.
    engine_->pctx.sheetId = [this](std::string_view n) -> int {
        for (auto& s : sheets_)
            if (EqualsNoCase(s->GetName(), n)) return s->Id();
        return 0;
    };
    engine_->pctx.sheetName = [this](int id) -> std::string {
        Worksheet* ws = engine_->SheetOf(id);
        return ws ? ws->GetName() : std::string("#REF");
    };
}

// Defined here, where Engine is a complete type, because the unique_ptr that owns it needs the
// full type to delete it. The Worksheet destructor does the same for its store and objects.
Workbook::~Workbook() = default;

void Workbook::Calculate() {
    engine_->Recalc();
}

// The list holds plain pointers and does not own them, so a follower must be removed before it is
// destroyed. Adding one twice stores it twice; RemoveEditFollower takes out all its entries, and
// does nothing for one that is absent.
void Workbook::AddEditFollower(EditFollower* follower) {
    followers_.push_back(follower);
}

void Workbook::RemoveEditFollower(EditFollower* follower) {
    followers_.erase(std::remove(followers_.begin(), followers_.end(), follower), followers_.end());
}

// Rewrites a formula text for a structural edit without touching a cell. The text is compiled at
// its old position, its references are adjusted, and the result is written out again from the new
// position. With two rows inserted at row 3, =A5 held in B10 becomes =A7, now read from B12.
std::string Workbook::AdjustFormula(std::string_view formula, Worksheet& host, long row, long column,
                                    const StructuralEdit& edit) {
    CodePtr code = Compile(formula, row, column, engine_->pctx, false);
    long nr = row, nc = column;
    // The host position moves when the edit is on its own sheet. If the edit removes that position
    // there is nowhere left to read the formula from, so the whole text becomes a reference error.
    if (&host == edit.sheet && !MovePoint(nr, nc, edit)) return "=#REF!";
    // A reference without a sheet belongs to the host, hence the fallback to own below. An edit
    // without a sheet gets -1, which matches no sheet id, so the references pass through
    // unchanged.
    int own = host.Id(), sid = edit.sheet ? edit.sheet->Id() : -1;
    CodePtr moved = MapRefs(code, row, column, nr, nc, [&](const AbsRef& a) {
        return (a.sheet ? a.sheet : own) == sid ? AdjustRef(a, edit) : a;
    });
    return Unparse(*moved, nr, nc, engine_->pctx);
}

// Computes a formula as if it stood at the given cell, but stores nothing there. Relative
// references and the reduction of a range to one value are taken from that row and column.
Variant Workbook::Evaluate(std::string_view formula, Worksheet& host, long row, long column) {
    // Must come first, since the run below reads the values of other cells and would otherwise see
    // results that are still waiting for recalculation.
    engine_->EnsureCalculated();
    CodePtr code = Compile(formula, row, column, engine_->pctx, false);
    Ctx c(*engine_);
    c.sheet = host.Id();
    c.row = row;
    c.col = column;
    Val v = c.Scalar(c.Run(*code, row, column));
    switch (v.k) {
    case K::Num:
        return v.n;
    case K::Bool:
        // Booleans travel in the same numeric field as numbers, so the value is turned back into a
        // real Boolean here instead of being handed out as 1 or 0.
        return v.n != 0;
    case K::Err:
        return qel::CellError{v.ErrCode()};
    case K::Str:
        return c.S(v);
    default:
        // Any other kind of result, such as a blank, comes back as zero.
        return 0.0;
    }
}

// ---------------------------------------------------------------- Worksheets

long Worksheets::Count() const {
    return static_cast<long>(book_->sheets_.size());
}

// Positions count from 1, so Item(1) is the first element of sheets_. The bounds test comes before
// the cast to size_t, which would turn a negative index into a huge one.
Worksheet& Worksheets::Item(long index) const {
    if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *book_->sheets_[static_cast<size_t>(index - 1)];
}

// Ignores case and returns null for an unknown name, so callers can test for a sheet without an
// error. The Item overload below raises an error instead.
Worksheet* Worksheets::Find(std::string_view name) const {
    for (auto& s : book_->sheets_)
        if (EqualsNoCase(s->GetName(), name)) return s.get();
    return nullptr;
}

Worksheet& Worksheets::Item(std::string_view name) const {
    if (Worksheet* ws = Find(name)) return *ws;
    qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

// ---------------------------------------------------------------- Worksheet

Worksheet::Worksheet(Workbook& book, std::string name, int id)
    : book_(&book), name_(std::move(name)), id_(id), store_(std::make_unique<SheetStore>()),
      names_(book, this), objects_(std::make_unique<SheetObjects>(*this, false)) {
    // The engine hands structural edits to the sheet's objects itself.
    objects_->UsePalette(book.Palette());
}

Worksheet::~Worksheet() = default;

void Worksheet::SetName(std::string_view name) {
    // An apostrophe is refused at either end because quoted sheet references use it as their
    // delimiter; inside the name it is allowed. All checks come before the assignment, so a
    // refused name leaves the old one in place.
    if (name.empty() || name.size() > 31 || name.find_first_of(":\\/?*[]") != std::string_view::npos ||
        name.front() == '\'' || name.back() == '\'')
        qel::Raise(1004, "Worksheet", kSheetNameText);
    // The sheet itself is left out of the comparison. Without that, changing just the case, as
    // from "data" to "Data", would collide with its own present name, since Find ignores case.
    if (Worksheet* other = book_->worksheets_.Find(name); other && other != this)
        qel::Raise(1004, "Worksheet", kSheetNameTakenText);
    name_ = std::string(name);
    book_->MarkChanged();
}

qelxl::Range Worksheet::Cells(long row, long column) {
    Area a{row, column, row, column};
    CheckArea(a);
    return qelxl::Range(*this, a);
}

qelxl::Range Worksheet::Cells() {
    return qelxl::Range(*this, Area{1, 1, kMaxRows, kMaxColumns});
}

// Splits the text at commas and turns each part into areas, in order. A part is tried as a cell
// address first and as a defined name second, so a name that reads like an address cannot hide the
// cell.
qelxl::Range Worksheet::Range(std::string_view address) {
    std::vector<Area> areas;
    size_t start = 0;
    // The comparison includes the end of the text, so an empty address or the empty piece after a
    // trailing comma is still processed as a part and not silently dropped.
    while (start <= address.size()) {
        size_t comma = address.find(',', start);
        std::string_view part =
            address.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto a = ParseAddress(part);
        if (!a) {
            // A defined name of this sheet or the workbook.
            Engine& e = book_->GetEngine();
            int id = e.LookupName(part, id_, 0);
            if (id >= 0) {
                qelxl::Range r = e.names[id].obj->RefersToRange();
                // A name that does not stand for plain cells, such as a constant, adds no area and
                // raises no error by itself. The call fails at the end if no part gave an area.
                if (!r.IsNothing()) {
                    // All areas of a Range share one sheet, so a name that points to another sheet
                    // cannot be taken into this one.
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
    if (areas.empty()) Fail1004("Method 'Range' of object '_Worksheet' failed");
    return qelxl::Range(*this, std::move(areas));
}

// Gives the smallest block that holds both ranges, whichever order the corners come in: C5 and A2
// give A2:C5. Further areas of either argument play no part.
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
    // Used() answers A1 both for an empty sheet and for one where A1 alone is in use. Looking at
    // the cell itself tells the two apart: it counts if it has a value, a flag or a style.
    const Cell* first = store_->Find(1, 1);
    bool cells =
        used != Area{1, 1, 1, 1} || (first && (first->type != VT::Empty || first->flags || first->style));
    if (auto formatted = objects_->Formats.Extent()) {
        // Without real cells the A1 from Used() must not be merged in. A sheet with nothing but a
        // formatted C3:D4 then reports C3:D4, not A1:D4.
        if (!cells) return qelxl::Range(*this, *formatted);
        used = Area{std::min(used.row1, formatted->row1), std::min(used.col1, formatted->col1),
                    std::max(used.row2, formatted->row2), std::max(used.col2, formatted->col2)};
    }
    return qelxl::Range(*this, used);
}

void Worksheet::Calculate() {
    book_->GetEngine().Recalc(this);
}

// Searches the formulas depth-first along their precedents and returns a cell of the first circle
// that touches this sheet, or Nothing. Circles that run wholly through other sheets are passed
// over. The path is kept on an explicit stack, so a long chain of formulas does not use up the
// call stack.
qelxl::Range Worksheet::CircularReference() {
    Engine& e = book_->GetEngine();
    // Brings the engine up to date before its formulas are walked and its own list of circles is
    // read at the end.
    e.EnsureCalculated();
    // A circle in the static references, found depth-first.
    IdVector<uint8_t> color(e.f.size(), 0);
    for (size_t root = 0; root < e.f.size(); ++root) {
        if (!e.f[root].alive || color[root]) continue;
        struct Frame {
            int fid;
            std::vector<int> pre;
            size_t next = 0;
        };
        // Collects the formula cells inside the areas a formula refers to; for such a cell aux is
        // its index in e.f. Constants and blanks are left out because a circle cannot pass through
        // them.
        auto precedents = [&](int fid) {
            std::vector<int> out;
            e.ForEachDep(e.f[fid], [&](int sheet, const Area& a) {
                SheetStore* st = e.StoreOf(sheet);
                if (!st) return;
                st->ForEachIn(a, [&](long, long, const Cell& cell) {
                    if (cell.type == VT::Formula) out.push_back(static_cast<int>(cell.aux));
                });
            });
            return out;
        };
        std::vector<Frame> st;
        st.push_back(Frame{static_cast<int>(root), precedents(static_cast<int>(root))});
        color[root] = 1;
        while (!st.empty()) {
            Frame& fr = st.back();
            if (fr.next < fr.pre.size()) {
                int k = fr.pre[fr.next++];
                if (color[k] == 1) {
                    // On the current path: the circle runs from k to the top of the stack.
                    for (size_t i = 0; i < st.size(); ++i) {
                        // With A1 reading B1, B1 reading C1 and C1 reading B1, the stack is A1,
                        // B1, C1 and k is B1. The match is at position 1, so B1 and C1 form the
                        // circle, while A1 merely leads into it and is not reported.
                        if (st[i].fid != k) continue;
                        for (size_t j = i; j < st.size(); ++j)
                            if (e.f[st[j].fid].sheet == this)
                                return qelxl::Range(*this, Area{e.f[st[j].fid].row, e.f[st[j].fid].col,
                                                                e.f[st[j].fid].row, e.f[st[j].fid].col});
                    }
                    // The circle has no cell on this sheet. The search goes on with the next
                    // precedent, since a later circle may have one.
                    continue;
                }
                if (color[k] == 0) {
                    color[k] = 1;
                    // Adding a frame can move the whole stack in memory, so fr must not be used
                    // after this call; the loop fetches the top frame afresh.
                    st.push_back(Frame{k, precedents(k)});
                }
            } else {
                // Finished: all precedents have been followed. Meeting this formula again from
                // another path is no circle, so it must lose the mark of being on the path.
                color[fr.fid] = 2;
                st.pop_back();
            }
        }
    }
    // If the static references show no circle here, the circles the engine recorded itself are
    // consulted, as pairs of a sheet id and a row and column.
    for (auto& [sheet, cell] : e.circles)
        if (sheet == id_) return qelxl::Range(*this, Area{cell.first, cell.second, cell.first, cell.second});
    return qelxl::Range();
}

// A sheet that is already protected can be protected again, for example to change the options, but
// the caller must give the current password. The comparison is exact, case included. The two
// unnamed parameters are accepted and have no effect here.
void Worksheet::Protect(std::string_view password, bool drawingObjects, bool, bool, bool userInterfaceOnly) {
    if (protected_ && password != password_) qel::Raise(1004, "Worksheet", kPasswordText);
    protected_ = true;
    password_ = std::string(password);
    uiOnly_ = userInterfaceOnly;
    drawings_ = drawingObjects;
    book_->MarkChanged();
}

// On an unprotected sheet this returns quietly whatever password is given. Otherwise the options
// and the password are reset too, so the next Protect starts afresh.
void Worksheet::Unprotect(std::string_view password) {
    if (!protected_) return;
    if (password != password_) qel::Raise(1004, "Worksheet", kPasswordText);
    protected_ = false;
    uiOnly_ = false;
    drawings_ = false;
    password_.clear();
    book_->MarkChanged();
}

// ---------------------------------------------------------------- Names

std::vector<Name*> Names::List() const {
    std::vector<Name*> out;
    // The workbook's collection, which has no scope, lists the names of its sheets as well; a
    // sheet's collection lists its own. Records that are not alive are skipped, so a position in
    // this list is not the id of the name.
    for (auto& nr : book_->GetEngine().names)
        if (nr.alive && (!scope_ || nr.scope == scope_->Id())) out.push_back(nr.obj.get());
    return out;
}

long Names::Count() const {
    return static_cast<long>(List().size());
}

// The index counts from 1 in a list built anew for each call, so adding or deleting a name can
// change which one an index reaches.
Name& Names::Item(long index) const {
    auto list = List();
    if (index < 1 || index > static_cast<long>(list.size())) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *list[static_cast<size_t>(index - 1)];
}

Name* Names::Find(std::string_view name) const {
    Engine& e = book_->GetEngine();
    // In a sheet's own collection the name is looked up as given within that sheet, with no
    // splitting at an exclamation mark.
    if (scope_) {
        int id = e.FindName(name, scope_->Id());
        return id >= 0 ? e.names[id].obj.get() : nullptr;
    }
    // Workbook names; "Sheet1!name" reaches a worksheet's own.
    auto bang = name.rfind('!');
    // The last exclamation mark is the separator because a sheet name may contain one itself:
    // 'a!b'!Rate splits into the sheet a!b and the name Rate. The outer quotes are then stripped,
    // as sheets are stored without them.
    if (bang != std::string_view::npos) {
        std::string sheet(name.substr(0, bang));
        if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'')
            sheet = sheet.substr(1, sheet.size() - 2);
        Worksheet* ws = book_->GetWorksheets().Find(sheet);
        if (!ws) return nullptr;
        int id = e.FindName(name.substr(bang + 1), ws->Id());
        return id >= 0 ? e.names[id].obj.get() : nullptr;
    }
    int id = e.FindName(name, 0);
    return id >= 0 ? e.names[id].obj.get() : nullptr;
}

Name& Names::Item(std::string_view name) const {
    if (Name* n = Find(name)) return *n;
    qel::Raise(1004, "Names", "Application-defined or object-defined error");
}

// Scope 0 is the workbook. Through the workbook's collection, "Sheet1!Rate" defines Rate for
// Sheet1 and not for the workbook. A sheet that does not exist is an error here, where Find
// returns null.
Name& Names::Add(std::string_view name, std::string_view refersTo, bool visible) {
    Engine& e = book_->GetEngine();
    int scope = scope_ ? scope_->Id() : 0;
    std::string_view bare = name;
    if (!scope_) {
        auto bang = name.rfind('!');
        if (bang != std::string_view::npos) {
            std::string sheet(name.substr(0, bang));
            if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'')
                sheet = sheet.substr(1, sheet.size() - 2);
            Worksheet* ws = book_->GetWorksheets().Find(sheet);
            if (!ws) qel::Raise(1004, "Names", "The name that you entered is not valid.");
            scope = ws->Id();
            bare = name.substr(bang + 1);
        }
    }
    // DefineName takes the bare name, the scope and the text separately. Visibility is set
    // afterwards through the returned id, on the object the engine holds.
    int id = e.DefineName(bare, scope, refersTo);
    e.names[id].obj->SetVisible(visible);
    return *e.names[id].obj;
}

Name::Name(Workbook& book, Worksheet* scope, std::string name)
    : book_(&book), scope_(scope), name_(std::move(name)) {}

// A sheet-level name is shown with its sheet, as in Sheet1!Rate. The prefix is built from the
// sheet's present name on each call, so it follows a rename.
std::string Name::GetName() const {
    if (!scope_) return name_;
    return QuoteSheet(scope_->GetName()) + "!" + name_;
}

std::string Name::RefersTo() const {
    return book_->GetEngine().NameText(id_);
}

// Goes through the same engine call as Names::Add, with the name and scope this object already
// has.
void Name::SetRefersTo(std::string_view formula) {
    book_->GetEngine().DefineName(name_, scope_ ? scope_->Id() : 0, formula);
}

Range Name::RefersToRange() const {
    Engine& e = book_->GetEngine();
    const NameRec& nr = e.names[id_];
    // A name counts as a range if its compiled form is one single reference, as for
    // =Sheet1!$A$1:$B$2. A constant or any calculation, even one that would yield a reference,
    // gives Nothing.
    if (!nr.code || nr.code->ins.size() != 1 || nr.code->ins[0].op != OpRef) return Range();
    const RefSpec& r = nr.code->refs[nr.code->ins[0].a];
    // A name has no cell of its own, so relative parts of the reference are read as seen from A1.
    AbsRef a = Resolve(r, 1, 1);
    // A reference without a sheet falls back to the sheet the name belongs to. For a workbook name
    // that is id 0, which has no sheet, so the result is Nothing.
    int sheet = r.sheet ? r.sheet : nr.scope;
    Worksheet* ws = e.SheetOf(sheet);
    if (a.kind == RefSpec::Bad || !ws || ws->Deleted()) return Range();
    return Range(*ws, Area{a.r1, a.c1, a.r2, a.c2});
}

void Name::Delete() {
    book_->GetEngine().DeleteName(id_);
}

// ---------------------------------------------------------------- Range

Range::Range(Worksheet& sheet, Area area) : sheet_(&sheet), areas_{area} {
    CheckArea(area);
}

Range::Range(Worksheet& sheet, std::vector<Area> areas) : sheet_(&sheet), areas_(std::move(areas)) {
    // Together with the area check this guarantees at least one valid area on a Range built with a
    // sheet, which is what lets First take the front without testing.
    if (areas_.empty()) Fail1004();
    for (const Area& a : areas_)
        CheckArea(a);
}

// Tells two failures apart: a Range that is Nothing, and one whose sheet has since been deleted.
// Other methods call it first and often ignore the result, just for these checks.
Worksheet& Range::Parent() const {
    if (!sheet_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    if (sheet_->Deleted()) qel::Raise(424, "Range", "Object required");
    return *sheet_;
}

const Area& Range::First() const {
    Parent();
    return areas_.front();
}

// Positions are relative to the top left of the first area and may lie outside it. For B5, row 1
// is B5 itself, and row 0 gives 5 + 0 - 1 = 4, so B4. The limit is the sheet, not the range.
Range Range::Cells(long row, long column) const {
    const Area& a = First();
    long r = a.row1 + row - 1, c = a.col1 + column - 1;
    return Range(*sheet_, Area{r, c, r, c});
}

// Counts across each row and then down, and carries on below the area when the index exceeds its
// cells. In A1:B2, Item(5) gives row 1 + 4 / 2 = 3 and column 1 + 4 % 2 = 1, so A3.
Range Range::Item(long index) const {
    const Area& a = First();
    long cols = a.Columns();
    long r = a.row1 + (index - 1) / cols, c = a.col1 + (index - 1) % cols;
    // Needed because integer division rounds toward zero: index 0 would leave the row as it is and
    // step one column to the left, landing on a real but wrong cell.
    if (index < 1) Fail1004();
    return Range(*sheet_, Area{r, c, r, c});
}

// Reads the address as if the top left of the first area were A1. From C3, "B2" gives row 2 + 3 -
// 1 = 4 and column 2 + 3 - 1 = 4, so D4.
Range Range::Sub(std::string_view address) const {
    const Area& base = First();
    auto a = ParseAddress(address);
    if (!a) Fail1004("Method 'Range' of object 'Range' failed");
    return Range(*sheet_, Area{a->row1 + base.row1 - 1, a->col1 + base.col1 - 1, a->row2 + base.row1 - 1,
                               a->col2 + base.col1 - 1});
}

// Moves all areas together. If one of them would leave the sheet, the constructor refuses the
// whole result instead of clipping it.
Range Range::Offset(long rows, long columns) const {
    Parent();
    std::vector<Area> out;
    for (const Area& a : areas_)
        out.push_back(Area{a.row1 + rows, a.col1 + columns, a.row2 + rows, a.col2 + columns});
    return Range(*sheet_, std::move(out));
}

// Keeps the top left of the first area and drops any further areas. A size below 1 is refused, as
// it would put the end before the start.
Range Range::Resize(long rows, long columns) const {
    const Area& a = First();
    if (rows < 1 || columns < 1) Fail1004();
    return Range(*sheet_, Area{a.row1, a.col1, a.row1 + rows - 1, a.col1 + columns - 1});
}

// Like Cells, the index may run past the area: row 4 of a three-row block is the row just beneath
// it, with the same columns.
Range Range::Rows(long index) const {
    const Area& a = First();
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

// Each area is widened by itself, so two areas in the same row, such as A1 and C1, become two
// identical whole rows.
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

// Areas are written one after another, separated by commas. In R1C1 style the row and column come
// out as plain numbers after R and C, and the two absolute flags have no effect.
std::string Range::Address(bool rowAbsolute, bool columnAbsolute, long referenceStyle, bool external) const {
    Parent();
    std::string out;
    auto rowText = [&](long r) {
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
        // Whole columns are written as $A:$C and whole rows as $2:$4. The entire sheet is both, so
        // each test excludes the other and the sheet is written with its two corner cells.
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
        if (external) {
            std::string sheet(1, '[');
            sheet += sheet_->Parent().GetName();
            sheet += ']';
            sheet += sheet_->GetName();
            // A sheet name with a character other than a letter, digit, underscore or dot needs
            // quotes, and these enclose the book as well. Apostrophes inside are doubled: a sheet
            // named It's in Book1 gives '[Book1]It''s'!$A$1.
            bool needQuotes = false;
            for (char ch : sheet_->GetName())
                if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'))
                    needQuotes = true;
            if (needQuotes) {
                std::string q = "'";
                for (char ch : sheet) {
                    if (ch == '\'') q += '\'';
                    q += ch;
                }
                sheet = q + "'";
            }
            t = sheet + "!" + t;
        }
        out += t;
    }
    return out;
}

// Blank cells get a Range too, so time and memory grow with the size of the areas and not with
// what they hold. The order is row by row within each area.
std::vector<Range> Range::EachCell() const {
    Parent();
    std::vector<Range> out;
    for (const Area& a : areas_)
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                out.emplace_back(*sheet_, Area{r, c, r, c});
    return out;
}

// Raises an error if protection forbids a write to any cell of the range. Methods that change
// contents call it before their first write, so a refusal leaves the cells as they were.
// Protection for the user interface only lets changes through the object model pass.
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

namespace {
// A date or time typed into a cell of the General format shows as typed.
void ShowTypedDate(Worksheet& ws, long r, long c, std::string_view text) {
    // Text that is not a typed date or time yields no format, and the cell's format is then left
    // alone.
    auto format = TypedFormat(text);
    if (!format) return;
    const std::string& now = ws.Objects().Formats.At(r, c).NumberFormat;
    // A number format chosen for the cell wins over the typed one; just an empty or General format
    // is replaced.
    if (!now.empty() && !EqualsNoCase(now, "General")) return;
    ws.Objects().Formats.Apply(Area{r, c, r, c}, [&](CellFormat& f) { f.NumberFormat = *format; });
}

// A cell holds at most 32,767 characters; a longer text is refused before anything changes.
void CheckTextLength(const Variant& v) {
    if (v.IsString() && TooLongText(v.AsString()))
        qel::Raise(1004, "Range", "Application-defined or object-defined error");
}

// Writes one value into one cell as the Value property does.
void WriteValue(Engine& e, Worksheet& ws, long r, long c, const Variant& v) {
    CheckTextLength(v);
    // Strings are interpreted as if typed: kept as text in a text cell, compiled as a formula, or
    // converted. Values of any other type are stored as they come.
    if (v.IsString()) {
        const std::string& s = v.AsString();
        // A cell formatted as text keeps what is written as text, formula signs included.
        if (!s.empty() && ws.Objects().Formats.At(r, c).NumberFormat == "@") {
            e.SetConstant(ws, r, c, v);
            return;
        }
        // A lone equals sign is not a formula and falls through to be handled as ordinary input.
        if (!s.empty() && s[0] == '=' && s.size() > 1) {
            e.SetFormula(ws, r, c, s);
            return;
        }
        e.SetConstant(ws, r, c, ConvertInput(s));
        ShowTypedDate(ws, r, c, s);
        return;
    }
    e.SetConstant(ws, r, c, v);
}
} // namespace

// Returns the value of one single cell. A larger range is a type mismatch here and has to be read
// through Values, which returns a grid.
Variant Range::Value() const {
    const Area& a = First();
    if (areas_.size() > 1 || a.Rows() > 1 || a.Columns() > 1) qel::RaiseRuntime(qel::vb::TypeMismatch);
    return sheet_->Parent().GetEngine().GetValue(*sheet_, a.row1, a.col1);
}

// Every cell of every area receives the same value. Text is interpreted anew for each cell,
// because the cell's own format decides whether it stays text.
void Range::SetValue(const Variant& value) const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    for (const Area& a : areas_) {
        // Empty means clearing. The area is wrapped in a Range of its own because ClearContents
        // works through all areas of the object it is called on. This comes before the size limit,
        // so a whole column can be cleared.
        if (value.IsEmpty()) {
            Range(*sheet_, a).ClearContents();
            continue;
        }
        // The product is formed in double because long has 32 bits on some platforms, where a
        // large block could overflow it.
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > 4e6) Fail1004();
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                WriteValue(e, *sheet_, r, c, value);
    }
}

Grid Range::Values() const {
    const Area& a = First();
    if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > 4e6) Fail1004();
    Engine& e = sheet_->Parent().GetEngine();
    // Calculating once up front lets the loop read cached values, without each cell asking for a
    // calculation.
    e.EnsureCalculated();
    Grid g(static_cast<size_t>(a.Rows()), std::vector<Variant>(static_cast<size_t>(a.Columns())));
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c)
            g[static_cast<size_t>(r - a.row1)][static_cast<size_t>(c - a.col1)] =
                e.CachedValue(*sheet_, r, c);
    return g;
}

// Fills the first area from the grid. The lengths of all texts are checked in the first loop,
// before any cell is written, so a text that is too long leaves the block unchanged.
void Range::SetValues(const Grid& values) const {
    CheckWritable();
    const Area& a = First();
    Engine& e = sheet_->Parent().GetEngine();
    size_t rows = values.size(), cols = 0;
    for (auto& row : values) {
        cols = std::max(cols, row.size());
        for (const Variant& v : row)
            CheckTextLength(v);
    }
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c) {
            // A single row or column repeats across the block; beyond the data is #N/A.
            size_t i = rows == 1 ? 0 : static_cast<size_t>(r - a.row1);
            size_t j = cols == 1 ? 0 : static_cast<size_t>(c - a.col1);
            Variant v = i < rows && j < values[i].size() ? values[i][j] : Variant(qel::CellError{xlErrNA});
            WriteValue(e, *sheet_, r, c, v);
        }
}

std::string Range::Formula() const {
    const Area& a = First();
    return sheet_->Parent().GetEngine().GetFormula(*sheet_, a.row1, a.col1);
}

// Empty text clears the cells, and text that is not a formula is entered as a value. A real
// formula is read as written for the first cell, and the other cells get it with relative
// references moved along: =A1 set on B1:B3 gives =A2 in B2.
void Range::SetFormula(std::string_view formula) const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    if (formula.empty()) {
        ClearContents();
        return;
    }
    if (formula[0] != '=' || formula.size() == 1) {
        SetValue(Variant(std::string(formula)));
        return;
    }
    const Area& first = First();
    // Compiled once, ahead of the loop, so a formula that does not compile raises its error before
    // any cell has changed.
    CodePtr code = Compile(formula, first.row1, first.col1, e.pctx, false);
    for (const Area& a : areas_) {
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > 4e6) Fail1004();
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                const Cell* cell = sheet_->Store().Find(r, c);
                // A nonzero arows marks a cell as part of an array block, which can be changed as
                // a whole but not one cell at a time.
                if (cell && cell->type == VT::Formula && e.f[cell->aux].arows)
                    qel::Raise(1004, "Range", "You cannot change part of an array.");
                // Relative references keep their offsets: the same compiled form serves every cell.
                CodePtr mine = code;
                // The first cell uses the compiled code as it is. For the others the references
                // are resolved from the cell's own position and encoded again there; the mapping
                // itself changes nothing.
                if (r != first.row1 || c != first.col1)
                    mine = MapRefs(code, r, c, r, c, [](const AbsRef& x) { return x; });
                e.SetCode(*sheet_, r, c, mine, r, c, 0, 0);
            }
    }
}

Grid Range::Formulas() const {
    const Area& a = First();
    Engine& e = sheet_->Parent().GetEngine();
    Grid g(static_cast<size_t>(a.Rows()), std::vector<Variant>(static_cast<size_t>(a.Columns())));
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c)
            g[static_cast<size_t>(r - a.row1)][static_cast<size_t>(c - a.col1)] = e.GetFormula(*sheet_, r, c);
    return g;
}

// Each grid entry goes to one cell and is read relative to that cell. Unlike in SetValues, a
// single row is not repeated and cells beyond the grid keep their contents; entries beyond the
// area are ignored. The whole range is checked for protection first, before the first cell
// changes.
void Range::SetFormulas(const Grid& formulas) const {
    CheckWritable();
    const Area& a = First();
    for (size_t i = 0; i < formulas.size() && static_cast<long>(i) < a.Rows(); ++i)
        for (size_t j = 0; j < formulas[i].size() && static_cast<long>(j) < a.Columns(); ++j) {
            Range cell(*sheet_, Area{a.row1 + static_cast<long>(i), a.col1 + static_cast<long>(j),
                                     a.row1 + static_cast<long>(i), a.col1 + static_cast<long>(j)});
            const Variant& v = formulas[i][j];
            if (v.IsString())
                cell.SetFormula(v.AsString());
            else
                cell.SetValue(v);
        }
}

std::string Range::FormulaArray() const {
    const Area& a = First();
    Engine& e = sheet_->Parent().GetEngine();
    const Cell* cell = sheet_->Store().Find(a.row1, a.col1);
    if (cell && cell->type == VT::Formula) {
        const FormulaRec& rec = e.f[cell->aux];
        // Written out from the origin of the formula and not from this cell, so each cell of an
        // array block shows the same text as its top left.
        return Unparse(*rec.code, rec.orow, rec.ocol, e.pctx);
    }
    return e.GetFormula(*sheet_, a.row1, a.col1);
}

// A formula goes to the first area as one array block. Text that does not start with an equals
// sign is no array formula and is written as a plain value into all areas.
void Range::SetFormulaArray(std::string_view formula) const {
    CheckWritable();
    const Area& a = First();
    if (formula.empty() || formula[0] != '=') {
        SetValue(Variant(std::string(formula)));
        return;
    }
    sheet_->Parent().GetEngine().SetArrayFormula(*sheet_, a, formula);
}

// Has three answers: True, False, or Empty when some cells have formulas and others do not. One
// formula in A1:A3 counts 1 against 3 and gives Empty. The total comes from the area sizes, so
// blank cells count without being visited.
Variant Range::HasFormula() const {
    Parent();
    double total = 0, formulas = 0;
    for (const Area& a : areas_) {
        total += static_cast<double>(a.Rows()) * static_cast<double>(a.Columns());
        sheet_->Store().ForEachIn(
            a, [&](long, long, const Cell& cell) { formulas += cell.type == VT::Formula; });
    }
    if (formulas == 0) return Variant(false);
    if (formulas == total) return Variant(true);
    return Variant();
}

bool Range::HasArray() const {
    const Area& a = First();
    const Cell* cell = sheet_->Store().Find(a.row1, a.col1);
    return cell && cell->type == VT::Formula && sheet_->Parent().GetEngine().f[cell->aux].arows > 0;
}

void Range::ClearContents() const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    SheetStore& st = sheet_->Store();
    for (const Area& a : areas_) {
        // Whole array blocks only.
        std::vector<std::pair<long, long>> cells;
        // The first pass changes nothing: it looks for array blocks that the area would cut and
        // notes the cells. With an array in C1:C3, clearing just C2 fails because the block starts
        // at row 1, above the area. Clearing while walking would alter the store under the walk.
        st.ForEachIn(a, [&](long r, long c, const Cell& cell) {
            if (cell.type == VT::Formula) {
                const FormulaRec& rec = e.f[cell.aux];
                if (rec.arows && (rec.orow < a.row1 || rec.ocol < a.col1 ||
                                  rec.orow + rec.arows - 1 > a.row2 || rec.ocol + rec.acols - 1 > a.col2))
                    qel::Raise(1004, "Range", "You cannot change part of an array.");
            }
            cells.push_back({r, c});
        });
        for (auto [r, c] : cells) {
            // Fetched again by position, and its type tested as it is now, since removing an
            // earlier formula may have changed the store after the cell was noted.
            Cell& cell = st.At(r, c);
            if (cell.type == VT::Formula) {
                e.RemoveFormula(static_cast<int>(cell.aux));
            } else {
                st.ClearValue(cell);
            }
            // The engine has to learn of each emptied cell, or formulas that read it would keep
            // their old results.
            e.Changed(sheet_->Id(), r, c);
        }
    }
}

void Range::Clear() const {
    // Runs first because it makes the protection and array checks; if it raises an error, the
    // styles and formats are still untouched.
    ClearContents();
    SheetStore& st = sheet_->Store();
    // Walks the stored cells and filters by position, so clearing a whole column does not visit
    // all its blank rows.
    for (const Area& a : areas_)
        st.ForEach([&](long r, long c, Cell& cell) {
            if (r >= a.row1 && r <= a.row2 && c >= a.col1 && c <= a.col2) cell.style = 0;
        });
    ClearFormats();
}

// In each area the top row is copied to the rows beneath it, one by one: for A1:B3, row 1 goes to
// rows 2 and 3. An area of one row has nothing to fill. FillRight does the same from the first
// column.
void Range::FillDown() const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    for (const Area& a : areas_)
        for (long r = a.row1 + 1; r <= a.row2; ++r)
            e.CopyCells(*sheet_, Area{a.row1, a.col1, a.row1, a.col2}, *sheet_, r, a.col1);
}

void Range::FillRight() const {
    CheckWritable();
    Engine& e = sheet_->Parent().GetEngine();
    for (const Area& a : areas_)
        for (long c = a.col1 + 1; c <= a.col2; ++c)
            e.CopyCells(*sheet_, Area{a.row1, a.col1, a.row2, a.col1}, *sheet_, a.row1, c);
}

void Range::Calculate() const {
    Engine& e = sheet_->Parent().GetEngine();
    Parent();
    for (const Area& a : areas_)
        sheet_->Store().ForEach([&](long r, long c, Cell& cell) {
            if (cell.type == VT::Formula && r >= a.row1 && r <= a.row2 && c >= a.col1 && c <= a.col2) {
                // Marking the formula and queueing it go together, so it is computed again even if
                // none of its inputs changed.
                e.f[cell.aux].state = 1;
                e.dirty.push_back(static_cast<int>(cell.aux));
            }
        });
    e.Recalc(sheet_);
}

namespace {
// Moving cells affects more than the range itself, so on a protected sheet it is refused outright,
// whatever the locks of the cells, unless ProtectionMode is on.
void CheckStructure(Worksheet& ws) {
    if (ws.ProtectContents() && !ws.ProtectionMode())
        qel::Raise(1004, "Range", "Insert method of Range class failed");
}
} // namespace

// Makes room at the first area by shifting cells down or to the right. If whole lines of the same
// direction are on the clipboard, it then copies them into the gap with their sizes; otherwise the
// gap stays blank.
void Range::Insert(long shift) const {
    Worksheet& ws = Parent();
    CheckStructure(ws);
    Engine& e = ws.Parent().GetEngine();
    Application& app = ws.Parent().Parent();
    const Area a = First();
    Range clip = app.clipboard_;
    StructuralEdit ed;
    ed.sheet = &ws;
    // Whole rows and whole columns leave no choice of direction, so shift matters just for a
    // partial block, where anything but xlShiftToRight moves cells down. The whole sheet counts as
    // rows, being tested as rows first.
    bool rows = WholeRows(a) ? true : WholeColumns(a) ? false : shift != xlShiftToRight;
    bool copied = false;
    Area src{};
    Worksheet* srcSheet = nullptr;
    // A copy whose sheet has been deleted is ignored, so the insert still goes ahead with blank
    // lines. Asking for its Parent here would raise an error instead.
    if (!clip.IsNothing() && !clip.sheet_->Deleted()) {
        src = clip.areas_.front();
        srcSheet = clip.sheet_;
        copied = rows ? WholeRows(src) && WholeRows(a) : WholeColumns(src) && WholeColumns(a);
    }
    if (rows) {
        ed.kind = StructuralEdit::Rows;
        ed.first = a.row1;
        // The copied lines decide how many are inserted: with rows 2:4 copied, inserting at row 10
        // opens three rows, although the target is a single one.
        ed.count = copied ? src.Rows() : a.Rows();
        // The band limits the shift to the columns of the area: inserting at B2:C3 with a downward
        // shift moves cells in columns B and C and leaves the rest. For whole rows it spans the
        // full width.
        ed.bandFirst = a.col1;
        ed.bandLast = a.col2;
    } else {
        ed.kind = StructuralEdit::Columns;
        ed.first = a.col1;
        ed.count = copied ? src.Columns() : a.Columns();
        ed.bandFirst = a.row1;
        ed.bandLast = a.row2;
    }
    e.ShiftCells(ws, ed);
    if (copied) {
        // The copied lines may have moved with the insert.
        if (srcSheet == &ws) {
            // With rows 5:6 copied and two rows inserted at row 3, the source now lies in rows 7:8
            // and must be read from there.
            if (rows && src.row1 >= ed.first) src.row1 += ed.count, src.row2 += ed.count;
            if (!rows && src.col1 >= ed.first) src.col1 += ed.count, src.col2 += ed.count;
        }
        e.CopyCells(*srcSheet, src, ws, rows ? ed.first : 1, rows ? 1 : ed.first);
        SheetStore& ss = srcSheet->Store();
        SheetStore& ds = ws.Store();
        // The shift moved drawing objects by default-sized lines; the copied
        // sizes may differ.
        double assumed = LineStart(ws, rows, ed.first + ed.count);
        if (rows) {
            for (long k = 0; k < src.Rows(); ++k) {
                // A line without an entry has standard settings, so an entry left at the target is
                // erased. Otherwise the new line would keep a size that its source does not have.
                auto it = ss.rowInfo.find(src.row1 + k);
                if (it != ss.rowInfo.end())
                    ds.rowInfo[ed.first + k] = it->second;
                else
                    ds.rowInfo.erase(ed.first + k);
            }
        } else {
            for (long k = 0; k < src.Columns(); ++k) {
                auto it = ss.colInfo.find(src.col1 + k);
                if (it != ss.colInfo.end())
                    ds.colInfo[ed.first + k] = it->second;
                else
                    ds.colInfo.erase(ed.first + k);
            }
        }
        // If two inserted rows were taken as 12.75 each and the copies are 20 each, the edge moves
        // from 25.5 to 40 below the insert, so objects under it go 14.5 further. The smaller of
        // the two edges is where the following starts.
        double actual = LineStart(ws, rows, ed.first + ed.count);
        ws.Objects().FollowLines(rows, std::min(assumed, actual), actual - assumed);
        // The copy is used up, so a second Insert opens blank lines.
        app.clipboard_ = Range();
    }
}

void Range::Delete(long shift) const {
    Worksheet& ws = Parent();
    CheckStructure(ws);
    Engine& e = ws.Parent().GetEngine();
    // Areas from the bottom (or right) so earlier deletes do not move later ones.
    std::vector<Area> areas = areas_;
    // Rows are compared first and columns break the tie. Whole columns all start at row 1, so for
    // them the column decides and the rightmost is deleted first.
    std::sort(areas.begin(), areas.end(), [](const Area& x, const Area& y) {
        return x.row1 != y.row1 ? x.row1 > y.row1 : x.col1 > y.col1;
    });
    for (const Area& a : areas) {
        StructuralEdit ed;
        ed.sheet = &ws;
        bool rows = WholeRows(a) ? true : WholeColumns(a) ? false : shift != xlShiftToLeft;
        if (rows) {
            ed.kind = StructuralEdit::Rows;
            ed.first = a.row1;
            // A negative count tells the engine to remove lines; Insert passes a positive one in
            // the same structure.
            ed.count = -a.Rows();
            ed.bandFirst = a.col1;
            ed.bandLast = a.col2;
        } else {
            ed.kind = StructuralEdit::Columns;
            ed.first = a.col1;
            ed.count = -a.Columns();
            ed.bandFirst = a.row1;
            ed.bandLast = a.row2;
        }
        e.ShiftCells(ws, ed);
    }
}

// The clipboard keeps the range and not its contents, so a later Insert copies what the cells hold
// at that time.
void Range::Copy() const {
    Worksheet& ws = Parent();
    ws.Parent().Parent().clipboard_ = *this;
}

// Copies the first area to a block of the same size that starts at the top left of the
// destination; the destination's own size does not limit it.
void Range::Copy(const Range& destination) const {
    Worksheet& ws = Parent();
    Worksheet& dst = destination.Parent();
    destination.CheckWritable();
    const Area& a = First();
    const Area& d = destination.areas_.front();
    // Sheet ids belong to one workbook's engine, so compiled code cannot be handed to another.
    // Formulas therefore cross as text and are compiled again there, while other cells cross as
    // values.
    if (&ws.Parent() != &dst.Parent()) {
        // Another workbook: contents travel by their formula texts.
        Engine& se = ws.Parent().GetEngine();
        Engine& de = dst.Parent().GetEngine();
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                const Cell* cell = ws.Store().Find(r, c);
                long tr = d.row1 + r - a.row1, tc = d.col1 + c - a.col1;
                if (cell && cell->type == VT::Formula) {
                    const FormulaRec& rec = se.f[cell->aux];
                    // Encodes the references again at the target cell, so relative ones move with
                    // the copy: =A1 in B1 copied to B3 arrives as =A3.
                    CodePtr moved = MapRefs(rec.code, tr, tc, tr, tc, [](const AbsRef& x) { return x; });
                    // A formula the other workbook does not accept leaves a reference error in its
                    // cell, and the copy goes on with the remaining cells.
                    try {
                        de.SetFormula(dst, tr, tc, Unparse(*moved, tr, tc, se.pctx));
                    } catch (const qel::Error&) {
                        de.SetConstant(dst, tr, tc, qel::CellError{xlErrRef});
                    }
                } else {
                    de.SetConstant(dst, tr, tc, se.CachedValue(ws, r, c));
                }
            }
    } else {
        ws.Parent().GetEngine().CopyCells(ws, a, dst, d.row1, d.col1);
    }
    // Line settings travel when whole rows are copied. A source row without an entry leaves the
    // target row's settings as they are, unlike in Insert, where they are erased.
    if (WholeRows(a)) {
        for (long k = 0; k < a.Rows(); ++k) {
            auto it = ws.Store().rowInfo.find(a.row1 + k);
            if (it != ws.Store().rowInfo.end()) dst.Store().rowInfo[d.row1 + k] = it->second;
        }
    }
    if (WholeColumns(a)) {
        for (long k = 0; k < a.Columns(); ++k) {
            auto it = ws.Store().colInfo.find(a.col1 + k);
            if (it != ws.Store().colInfo.end()) dst.Store().colInfo[d.col1 + k] = it->second;
        }
    }
}

namespace {
// An entry may exist just for its hidden or locked setting, so finding one does not mean it has a
// size. A negative size stands for the standard, which leaves 0 as a real size.
double LineSize(const std::unordered_map<long, LineInfo>& info, long line, double standard) {
    auto it = info.find(line);
    return it == info.end() || it->second.size < 0 ? standard : it->second.size;
}
// Drawing objects and charts over lines first..last follow the new sizes that
// `change` gives those lines. Only lines up to the farthest object matter.
void FollowResize(Worksheet& ws, bool rows, long first, long last, const std::function<void()>& change) {
    SheetObjects& so = ws.Objects();
    // The farthest lower or right edge of any shape or chart. It stays at -1 when there are none;
    // nothing is then measured, but the change itself is still made.
    double reach = -1;
    for (Shape* s : so.Shapes.InZOrder())
        reach = std::max(reach, static_cast<double>(rows ? s->Top + s->Height : s->Left + s->Width));
    for (long i = 1; i <= so.ChartObjects.Count(); ++i) {
        const ChartObject& c = so.ChartObjects.Item(i);
        reach = std::max(reach, rows ? c.Top + c.Height : c.Left + c.Width);
    }
    auto size = [&](long k) { return rows ? Height(ws.Rows(k)) : Width(ws.Columns(k)); };
    const double start = reach < 0 ? 0 : LineStart(ws, rows, first);
    std::vector<double> before;
    // The old sizes must be read before the change, and no farther than objects reach. With the
    // last object ending at 100 points and rows of 12.75 from the top, eight rows are measured,
    // even if the change covers a whole column of rows.
    for (double at = start; reach >= 0 && first + static_cast<long>(before.size()) <= last && at <= reach;) {
        before.push_back(size(first + static_cast<long>(before.size())));
        at += before.back();
    }
    change();
    double at = start;
    // The position advances by the new sizes, since earlier lines have already been followed. Two
    // rows growing from 12.75 to 20 give a move of 7.25 at 12.75, then another 7.25 at 20 + 12.75
    // = 32.75. For a shrinking line the point is its new edge.
    for (size_t i = 0; i < before.size(); ++i) {
        double now = size(first + static_cast<long>(i)), old = before[i];
        if (now != old) so.FollowLines(rows, at + std::min(now, old), now - old);
        at += now;
    }
}

// Creates missing entries and changes just the size, so a line keeps its hidden and locked
// settings.
void SetLineSize(std::unordered_map<long, LineInfo>& info, long first, long last, double size) {
    for (long line = first; line <= last; ++line)
        info[line].size = size;
}
} // namespace

double Range::RowHeight() const {
    return LineSize(sheet_->Store().rowInfo, First().row1, 12.75);
}

// Heights from 0 to 409 are accepted. A height out of range and a protected sheet raise the same
// error, before any area is changed.
void Range::SetRowHeight(double points) const {
    Worksheet& ws = Parent();
    if (points < 0 || points > 409 || (ws.ProtectContents() && !ws.ProtectionMode()))
        qel::Raise(1004, "Range", "Unable to set the RowHeight property of the Range class");
    ws.Parent().MarkChanged();
    for (const Area& a : areas_)
        FollowResize(ws, true, a.row1, a.row2,
                     [&] { SetLineSize(sheet_->Store().rowInfo, a.row1, a.row2, points); });
}

double Range::ColumnWidth() const {
    return LineSize(sheet_->Store().colInfo, First().col1, 8.43);
}

// Works like SetRowHeight, but the value is a column width and not points, with a limit of 255.
// FollowResize measures the columns itself, so objects still move by true distances.
void Range::SetColumnWidth(double width) const {
    Worksheet& ws = Parent();
    if (width < 0 || width > 255 || (ws.ProtectContents() && !ws.ProtectionMode()))
        qel::Raise(1004, "Range", "Unable to set the ColumnWidth property of the Range class");
    ws.Parent().MarkChanged();
    for (const Area& a : areas_)
        FollowResize(ws, false, a.col1, a.col2,
                     [&] { SetLineSize(sheet_->Store().colInfo, a.col1, a.col2, width); });
}

// Answers for whole rows or columns and raises an error for a partial block. The first line of the
// first area speaks for the rest, and the whole sheet is judged by its first row.
bool Range::Hidden() const {
    const Area& a = First();
    SheetStore& st = sheet_->Store();
    if (WholeColumns(a) && !WholeRows(a)) {
        auto it = st.colInfo.find(a.col1);
        return it != st.colInfo.end() && it->second.hidden;
    }
    if (WholeRows(a)) {
        auto it = st.rowInfo.find(a.row1);
        return it != st.rowInfo.end() && it->second.hidden;
    }
    qel::Raise(1004, "Range", "Unable to get the Hidden property of the Range class");
}

// Hiding sets a flag and leaves the stored size alone, so a line shown again has the size it had
// before. The change runs inside FollowResize, which lets drawing objects close up over the hidden
// lines.
void Range::SetHidden(bool hidden) const {
    Worksheet& ws = Parent();
    if (ws.ProtectContents() && !ws.ProtectionMode())
        qel::Raise(1004, "Range", "Unable to set the Hidden property of the Range class");
    ws.Parent().MarkChanged();
    SheetStore& st = sheet_->Store();
    for (const Area& a : areas_) {
        if (WholeColumns(a) && !WholeRows(a)) {
            FollowResize(ws, false, a.col1, a.col2, [&] {
                for (long c = a.col1; c <= a.col2; ++c)
                    st.colInfo[c].hidden = hidden;
            });
        } else if (WholeRows(a)) {
            FollowResize(ws, true, a.row1, a.row2, [&] {
                for (long r = a.row1; r <= a.row2; ++r)
                    st.rowInfo[r].hidden = hidden;
            });
        } else {
            qel::Raise(1004, "Range", "Unable to set the Hidden property of the Range class");
        }
    }
}

// Returns True, False, or Empty when locked and unlocked cells are mixed. For a first area of more
// than a million cells, its top left cell answers for all, since visiting each would take too
// long.
Variant Range::Locked() const {
    Parent();
    SheetStore& st = sheet_->Store();
    const Area& a = First();
    if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > 1e6)
        return Variant(st.IsLocked(a.row1, a.col1));
    bool any = false, all = true;
    for (const Area& x : areas_)
        for (long r = x.row1; r <= x.row2; ++r)
            for (long c = x.col1; c <= x.col2; ++c) {
                bool l = st.IsLocked(r, c);
                any |= l;
                all &= l;
            }
    if (any && !all) return Variant();
    return Variant(all);
}

// Refused on any protected sheet, even where protection is for the user interface only, because
// the locks are what the protection rests on.
void Range::SetLocked(bool locked) const {
    Worksheet& ws = Parent();
    if (ws.ProtectContents())
        qel::Raise(1004, "Range", "Unable to set the Locked property of the Range class");
    ws.Parent().MarkChanged();
    SheetStore& st = ws.Store();
    for (const Area& a : areas_) {
        bool rows = WholeRows(a), cols = WholeColumns(a);
        if (rows || cols) {
            // Whole lines keep the setting on the line; cells inside give up their own.
            if (rows && cols) {
                // For the whole sheet the default itself changes. Lines go back to -1, meaning no
                // setting of their own, as an old line setting would otherwise override the new
                // default.
                st.lockedDefault = locked;
                for (auto& [k, li] : st.rowInfo)
                    li.locked = -1;
                for (auto& [k, li] : st.colInfo)
                    li.locked = -1;
            } else if (rows) {
                for (long r = a.row1; r <= a.row2; ++r)
                    st.rowInfo[r].locked = locked;
            } else {
                for (long c = a.col1; c <= a.col2; ++c)
                    st.colInfo[c].locked = locked;
            }
            // Without this, a cell with its own lock flag would keep it against the new setting of
            // its line. With neither flag set, a cell follows its line or the sheet.
            st.ForEach([&](long r, long c, Cell& cell) {
                if (r >= a.row1 && r <= a.row2 && c >= a.col1 && c <= a.col2)
                    cell.flags &= static_cast<uint8_t>(~(kUnlocked | kLocked));
            });
            continue;
        }
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                // At gives even a blank cell an entry, so that its lock has a place to be kept.
                // Both flags are removed before one is set, so a cell cannot carry both.
                Cell& cell = st.At(r, c);
                cell.flags = static_cast<uint8_t>((cell.flags & ~(kUnlocked | kLocked)) |
                                                  (locked ? kLocked : kUnlocked));
            }
    }
}

// The sheet is activated and its selection stored before the event fires, so a handler already
// sees the new state. The first area supplies the active cell, and a selected drawing object is
// dropped. The event fires even if the selection is the same as before.
void Range::Select() const {
    Worksheet& ws = Parent();
    ws.Activate();
    ws.Store().selection = areas_;
    ws.Store().selectedObject.clear();
    ws.Store().activeRow = areas_.front().row1;
    ws.Store().activeCol = areas_.front().col1;
    ws.Parent().Parent().FireSheetSelectionChange(ws, *this);
}

// Moves the active cell and keeps the selection if the cell lies inside it. With A1:C3 selected,
// activating B2 leaves A1:C3 selected, while activating E5 selects E5 alone.
void Range::Activate() const {
    Worksheet& ws = Parent();
    ws.Activate();
    const Area& a = areas_.front();
    bool inside = false;
    for (const Area& s : ws.Store().selection)
        if (a.row1 >= s.row1 && a.row1 <= s.row2 && a.col1 >= s.col1 && a.col1 <= s.col2) inside = true;
    // The event is for a changed selection. Moving within the selected cells does not fire it, but
    // going from a selected drawing object back to cells does, which is why this is read before
    // selectedObject is cleared.
    bool moved = !inside || !ws.Store().selectedObject.empty();
    if (!inside) ws.Store().selection = {Area{a.row1, a.col1, a.row1, a.col1}};
    ws.Store().selectedObject.clear();
    ws.Store().activeRow = a.row1;
    ws.Store().activeCol = a.col1;
    if (moved) ws.Parent().Parent().FireSheetSelectionChange(ws, Range(ws, ws.Store().selection));
}

} // namespace qelxl
