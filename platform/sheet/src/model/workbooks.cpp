// Open workbooks and their sheets: the active workbook and sheet, add-in
// workbooks, closing with the save question, the Saved flag, adding, deleting
// (with its question), copying and moving sheets, code names.
#include "engine.h"
#include "store/record.h"
#include "values/textutil.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <algorithm>
#include <cctype>

namespace qelxl {

using namespace detail;

namespace {

const char* kDeleteSheetPrompt = "The selected sheet(s) will be permanently deleted.\n\n"
                                 "- To delete the selected sheets, click OK.\n"
                                 "- To cancel the deletion, click Cancel.";
const char* kCopyFailedText = "Copy method of Worksheet class failed";
const char* kActivateFailedText = "Activate method of Worksheet class failed";
constexpr size_t kMaxSheetName = 31;

// Gives a place counted from 0, although Item counts from 1. A sheet that is not in the book
// raises an error, and Worksheet::Move relies on that to refuse a target in another workbook.
long PositionOf(Workbook& book, Worksheet* ws) {
    for (long i = 1; i <= book.GetWorksheets().Count(); ++i)
        if (&book.GetWorksheets().Item(i) == ws) return i - 1;
    qel::Raise(1004, "Worksheets", "Application-defined or object-defined error");
}

// Code names are compared as macros compare names: without regard to case,
// in any script.
bool SameCodeName(std::string_view a, std::string_view b) {
    return UpperText(a) == UpperText(b);
}

// The first "SheetN" that no sheet of `book` other than `except` has as its code name.
std::string FreeCodeName(Workbook& book, const Worksheet* except) {
    // The loop ends because a book of k sheets can take at most k of these names. Gaps are filled:
    // with Sheet1 and Sheet3 taken, the result is "Sheet2".
    for (long n = 1;; ++n) {
        std::string name = "Sheet" + std::to_string(n);
        bool taken = false;
        for (long i = 1; i <= book.Worksheets().Count(); ++i) {
            Worksheet& ws = book.Worksheets().Item(i);
            taken = taken || (&ws != except && SameCodeName(ws.CodeName(), name));
        }
        if (!taken) return name;
    }
}

// "QFD" when the workbook has no sheet of that name, else "QFD (2)", "QFD (3)",
// ..., the base shortened so that the name stays within 31 characters.
std::string CopyName(Workbook& book, const std::string& name) {
    if (!book.Worksheets().Find(name)) return name;
    for (int n = 2;; ++n) {
        std::string suffix = " (" + std::to_string(n) + ")";
        // The suffix is made first because its length decides the cut: " (2)" takes 4 characters
        // and leaves 27 for the base, " (10)" takes 5 and leaves 26.
        std::string base = name.substr(0, std::min(name.size(), kMaxSheetName - suffix.size()));
        if (!book.Worksheets().Find(base + suffix)) return base + suffix;
    }
}

// A click macro of the source sheet's own module ("Sheet1.Macro", also with
// the source workbook before it) as the copy's: "Sheet4.Macro". Others stay.
std::string RepointOwnMacro(const std::string& action, const Workbook& source, const std::string& from,
                            const std::string& to) {
    std::string_view rest = action;
    // The last "!" parts the workbook from the macro, so a "!" within the workbook's name does no
    // harm.
    size_t bang = rest.rfind('!');
    if (bang != std::string_view::npos) {
        std::string book(rest.substr(0, bang));
        // Quotes around the workbook's name are taken off before it is compared. A macro of any
        // other workbook is returned unchanged.
        if (book.size() >= 2 && book.front() == '\'' && book.back() == '\'')
            book = book.substr(1, book.size() - 2);
        if (!EqualsNoCase(book, source.GetName())) return action;
        rest = rest.substr(bang + 1);
    }
    // A macro without a dot names no module and stays as it is. For "Sheet1.Macro" the dot is at
    // 6, and what follows from there is put behind the new code name. A workbook prefix is dropped
    // on the way.
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !EqualsNoCase(rest.substr(0, dot), from)) return action;
    return to + std::string(rest.substr(dot));
}

} // namespace

// ---------------------------------------------------------------- Application

Workbook* Application::FirstShownBook() const {
    // Goes from the end of the list, where Workbooks::Add puts new books, so the latest one that
    // is not an add-in is chosen. Null when there is none.
    for (auto it = books_.rbegin(); it != books_.rend(); ++it)
        if (!(*it)->IsAddin()) return it->get();
    return nullptr;
}

Workbook& Application::ActiveWorkbook() {
    // The pointer is mended on use: CloseNow may leave it null, and an add-in is not accepted as
    // the active workbook.
    if (!activeBook_ || activeBook_->IsAddin()) activeBook_ = FirstShownBook();
    if (!activeBook_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *activeBook_;
}

// ---------------------------------------------------------------- Workbooks

long Workbooks::Count() const {
    // Add-ins are left out here as in Item by number, so 1 to Count are exactly the valid numbers.
    return static_cast<long>(
        std::count_if(app_->books_.begin(), app_->books_.end(), [](const auto& b) { return !b->IsAddin(); }));
}

Workbook& Workbooks::Item(long index) const {
    long n = 0;
    for (auto& b : app_->books_)
        if (!b->IsAddin() && ++n == index) return *b;
    qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

Workbook* Workbooks::Find(std::string_view name) const {
    // Unlike the lookup by number, a name also finds add-ins.
    for (auto& b : app_->books_)
        if (EqualsNoCase(b->GetName(), name)) return b.get();
    return nullptr;
}

Workbook& Workbooks::Item(std::string_view name) const {
    if (Workbook* b = Find(name)) return *b;
    qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

Workbook& Workbooks::Add() {
    auto& books = app_->books_;
    books.push_back(std::unique_ptr<Workbook>(new Workbook(*app_, "Book" + std::to_string(app_->nextBook_))));
    Workbook& b = *books.back();
    try {
        // Each sheet is added behind the last one. The first has no neighbour to name and no
        // active sheet yet, so it lands at place 0.
        for (long i = 0; i < app_->sheetsInNewWorkbook_; ++i)
            b.worksheets_.Add(nullptr, b.sheets_.empty() ? nullptr : b.sheets_.back().get());
        // Must follow the sheets, since each of them counts as a write and SetSaved takes the
        // revision reached so far as the saved one.
        b.SetSaved(true); // a new workbook has nothing to save yet
    } catch (...) {
        // A workbook made in part is none: the workbooks stay as they were.
        books.pop_back();
        throw;
    }
    // Counted only after success, so a failed attempt does not use up a book number.
    ++app_->nextBook_;
    // Worksheets::Add makes each new sheet the active one, which leaves the last one active; the
    // first is chosen here instead.
    b.active_ = b.sheets_.front().get();
    app_->activeBook_ = &b;
    return b;
}

// ---------------------------------------------------------------- Workbook

Worksheet& Workbook::ActiveSheet() {
    // A missing or deleted active sheet is replaced by the first one, and the choice is kept for
    // later calls.
    if (!active_ || active_->Deleted()) {
        if (sheets_.empty()) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        active_ = sheets_.front().get();
    }
    return *active_;
}

void Workbook::Activate() {
    if (closed_ || addin_) qel::Raise(1004, "Workbook", "Activate method of Workbook class failed");
    app_->activeBook_ = this;
}

void Workbook::SetFullName(std::string_view fullName) {
    // Only the last slash counts: "a/b/c" gives the path "a/b" and the name "c". Without a slash
    // the old path is cleared, not kept.
    size_t slash = fullName.find_last_of('/');
    if (slash == std::string_view::npos) {
        path_.clear();
        name_ = std::string(fullName);
    } else {
        path_ = std::string(fullName.substr(0, slash));
        name_ = std::string(fullName.substr(slash + 1));
    }
}

void Workbook::SetIsAddin(bool addin) {
    addin_ = addin;
    // The flag is set before this line, so FirstShownBook already passes over this workbook. The
    // result may be null.
    if (addin && app_->activeBook_ == this) app_->activeBook_ = app_->FirstShownBook();
}

void Workbook::Save() {
    if (!app_->writer_)
        qel::Raise(1004, "Workbook", "Workbooks cannot be saved: no workbook writer is installed.");
    app_->writer_(*this);
    // Comes after the writer, so that a writer that throws leaves the workbook marked as unsaved.
    SetSaved(true);
}

// False means the workbook is still open, because a handler or the user cancelled. Closing a
// closed workbook is a success and fires no event.
bool Workbook::Close() {
    if (closed_) return true;
    if (app_->FireWorkbookBeforeClose(*this)) return false;
    // Tested after the event, so changes made by a handler are asked about as well. Add-ins, and
    // any workbook while alerts are off, close without a question and without being saved.
    if (!Saved() && !addin_ && app_->DisplayAlerts()) {
        int answer = qel::MsgBox("Do you want to save the changes you made to '" + name_ + "'?",
                                 qel::vbYesNoCancel | qel::vbExclamation, app_->Name());
        if (answer == qel::vbCancel) return false;
        // If saving throws, CloseNow is not reached and the workbook stays open. The answer No
        // goes straight on to closing.
        if (answer == qel::vbYes) Save();
    }
    CloseNow();
    return true;
}

// The caller has decided, so no question is asked: with false, unsaved changes are dropped. A
// handler can still cancel.
bool Workbook::Close(bool saveChanges) {
    if (closed_) return true;
    if (app_->FireWorkbookBeforeClose(*this)) return false;
    if (saveChanges) Save();
    CloseNow();
    return true;
}

void Workbook::CloseNow() {
    auto& books = app_->books_;
    for (size_t i = 0; i < books.size(); ++i)
        if (books[i].get() == this) {
            closed_ = true;
            // A copied range of this workbook is forgotten, so that nothing can be pasted from a
            // closed one.
            if (!app_->clipboard_.IsNothing() && &app_->clipboard_.Parent().Parent() == this)
                app_->clipboard_ = Range();
            // Cleared first and chosen again only after the erase, when FirstShownBook can no
            // longer find this workbook.
            if (app_->activeBook_ == this) app_->activeBook_ = nullptr;
            // The workbook is moved and not destroyed, so pointers to it stay valid and can still
            // read closed_.
            app_->closedBooks_.push_back(std::move(books[i]));
            // The move left an empty slot, which goes here. The function must then return, since
            // the indexes have shifted.
            books.erase(books.begin() + static_cast<long>(i));
            if (!app_->activeBook_) app_->activeBook_ = app_->FirstShownBook();
            return;
        }
}

// Takes the sheet out of the order but keeps it in retired_, so the reference held by the undo
// entry stays valid. PutSheetBack is its counterpart, and each records the other.
void Workbook::RemoveSheet(Worksheet& ws) {
    engine_->SheetDeleted(ws);
    const auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == &ws; });
    // The place is noted before the erase, so that undo can put the sheet back where it was.
    const size_t at = it == sheets_.end() ? 0 : static_cast<size_t>(it - sheets_.begin());
    // The room and the record's entry first (it puts back only a sheet that
    // went): the sheet goes whole or not at all.
    retired_.reserve(retired_.size() + 1);
    if (Record* record = Record::Open()) {
        // The record holds the sheet and what it holds.
        long cells = 0;
        ws.Store().ForEach([&](long, long, const Cell&) { ++cells; });
        record->Add([this, &ws, at] { PutSheetBack(ws, at); }, cells);
    }
    if (it != sheets_.end()) {
        retired_.push_back(std::move(*it));
        sheets_.erase(it);
    }
    // The store and the sheet each carry a flag of their own; PutSheetBack clears both.
    ws.Store().deleted = true;
    ws.deleted_ = true;
    FollowOrder();
    // The active pointer must not stay on a retired sheet, so the first remaining one takes over.
    if (active_ == &ws) active_ = sheets_.empty() ? nullptr : sheets_.front().get();
    if (!app_->clipboard_.IsNothing() && &app_->clipboard_.Parent() == &ws) app_->clipboard_ = Range();
    ++engine_->bookWrites;
}

void Workbook::PutSheetBack(Worksheet& ws, size_t at) {
    auto it = std::find_if(retired_.begin(), retired_.end(), [&](const auto& s) { return s.get() == &ws; });
    // A sheet that is not retired is left alone, so a second call does nothing.
    if (it == retired_.end()) return;
    // As RemoveSheet: the room and the entry first.
    sheets_.reserve(sheets_.size() + 1);
    engine_->pctx.order.reserve(sheets_.size() + 1);
    if (Record* record = Record::Open()) record->Add([this, &ws] { RemoveSheet(ws); });
    // The place is held to the end of the list, in case fewer sheets are there now than when the
    // sheet was removed.
    sheets_.insert(sheets_.begin() + static_cast<long>(std::min(at, sheets_.size())), std::move(*it));
    retired_.erase(it);
    ws.Store().deleted = false;
    ws.deleted_ = false;
    FollowOrder();
    ++engine_->bookWrites;
}

// The place is the one the sheet has afterwards, counted without the sheet itself. With A, B, C,
// putting A at 2 gives B, C, A; the recorded undo puts it back at 0.
void Workbook::PutSheetAt(Worksheet& ws, size_t at) {
    const size_t from = static_cast<size_t>(PositionOf(*this, &ws));
    if (from == at) return;
    auto self = std::move(sheets_[from]);
    sheets_.erase(sheets_.begin() + static_cast<long>(from));
    sheets_.insert(sheets_.begin() + static_cast<long>(at), std::move(self));
    FollowOrder();
    ++engine_->bookWrites;
    if (Record* record = Record::Open()) record->Add([this, &ws, from] { PutSheetAt(ws, from); });
}

// Rebuilds the engine's list of sheet ids from sheets_. Adding, removing, restoring and moving a
// sheet each end with this call, or the engine would go on using the old order.
void Workbook::FollowOrder() {
    engine_->ReorderSheets([this](std::vector<int>& order) {
        order.clear();
        for (const auto& s : sheets_)
            order.push_back(s->Id());
    });
}

// ---------------------------------------------------------------- Worksheets

Worksheet& Worksheets::Add(Worksheet* before, Worksheet* after) {
    Workbook& b = *book_;
    std::string name;
    for (long n = 1;; ++n) {
        name = "Sheet" + std::to_string(n);
        if (!Find(name)) break;
    }
    // With both given, "before" wins. With neither, the new sheet takes the place of the active
    // one, which moves up by one.
    long pos;
    if (before)
        pos = PositionOf(b, before);
    else if (after)
        pos = PositionOf(b, after) + 1;
    else
        pos = b.active_ ? PositionOf(b, b.active_) : 0;
    // The id is the sheet's index in the engine's stores and is independent of its place in the
    // workbook. It is counted up only once the sheet has been inserted.
    const int id = b.nextSheetId_;
    auto ws = std::unique_ptr<Worksheet>(new Worksheet(b, name, id));
    Worksheet& ref = *ws;
    // The sheet is not in the workbook yet, so there is none to leave out of the search. The
    // number may differ from the one in its name, as the two are searched separately.
    ref.codeName_ = FreeCodeName(b, nullptr);
    // The room first: the sheet joins the workbook whole or not at all.
    if (b.engine_->stores.size() <= static_cast<size_t>(id))
        b.engine_->stores.resize(static_cast<size_t>(id) + 1);
    b.sheets_.reserve(b.sheets_.size() + 1);
    b.engine_->pctx.order.reserve(b.sheets_.size() + 1);
    b.engine_->stores[id] = &ref.Store();
    b.sheets_.insert(b.sheets_.begin() + pos, std::move(ws));
    b.FollowOrder();
    ++b.nextSheetId_;
    b.active_ = &ref;
    ++b.engine_->bookWrites;
    if (Record* record = Record::Open()) record->Add([&b, &ref] { b.RemoveSheet(ref); });
    return ref;
}

// ---------------------------------------------------------------- Worksheet

long Worksheet::Index() const {
    // PositionOf counts from 0 and the sheet's index from 1.
    return PositionOf(*book_, const_cast<Worksheet*>(this)) + 1;
}

void Worksheet::SetCodeName(std::string_view name) {
    // Letters of any script: the desktop spreadsheet writes code names in its
    // user's language ("Лист1").
    if (!IsWordName(name) || Utf16Length(name) > kMaxSheetName)
        qel::Raise(1004, "Worksheet", "Application-defined or object-defined error");
    for (auto& s : book_->sheets_)
        if (s.get() != this && SameCodeName(s->codeName_, name))
            qel::Raise(1004, "Worksheet", "Application-defined or object-defined error");
    // Compared exactly, after the uniqueness test has passed over the sheet itself, so a change of
    // letter case alone is still carried out.
    if (name == codeName_) return;
    // The old state is kept before the change, and ownWrites_ is raised after it. SetCodeModule
    // and SetVisible follow the same order.
    KeepOwn();
    codeName_ = std::string(name);
    ++ownWrites_;
}

void Worksheet::SetCodeModule(std::string_view key) {
    if (key == codeModule_) return;
    KeepOwn();
    codeModule_ = std::string(key);
    ++ownWrites_;
}

void Worksheet::SetVisible(long visible) {
    if (visible != xlSheetVisible && visible != xlSheetHidden && visible != xlSheetVeryHidden)
        qel::Raise(1004, "Worksheet", "Unable to set the Visible property of the Worksheet class");
    // Hiding needs another visible sheet, so this one is left out of the count. Each comparison
    // adds 0 or 1.
    if (visible != xlSheetVisible) {
        long shown = 0;
        for (auto& s : book_->sheets_)
            shown += s->visible_ == xlSheetVisible && s.get() != this;
        if (!shown)
            qel::Raise(1004, "Worksheet", "Unable to set the Visible property of the Worksheet class");
    }
    if (visible == visible_) return;
    KeepOwn();
    visible_ = visible;
    ++ownWrites_;
}

void Worksheet::Activate() {
    if (deleted_ || book_->closed_ || book_->addin_) qel::Raise(1004, "Worksheet", kActivateFailedText);
    Application& app = *book_->app_;
    // Read before the pointers change. The event is fired only on a real change of sheet or
    // workbook, and by then a handler already sees this sheet as the active one.
    bool already = book_->active_ == this && app.activeBook_ == book_;
    book_->active_ = this;
    app.activeBook_ = book_;
    if (!already) app.FireSheetActivate(*this);
}

// False only when the user declines; a sheet already deleted gives true.
bool Worksheet::Delete() {
    if (deleted_) return true;
    // Only the other visible sheets count, so a workbook with nothing but hidden ones left is
    // refused. This is settled before the user is asked.
    long shown = 0;
    for (auto& s : book_->sheets_)
        shown += s->visible_ == xlSheetVisible && s.get() != this;
    if (!shown) qel::Raise(1004, "Worksheet", "A workbook must contain at least one visible worksheet.");
    Application& app = *book_->app_;
    // With alerts off the question is skipped and the sheet is deleted at once.
    if (app.DisplayAlerts() &&
        qel::MsgBox(kDeleteSheetPrompt, qel::vbOKCancel | qel::vbExclamation | qel::vbDefaultButton1,
                    app.Name()) != qel::vbOK)
        return false;
    book_->RemoveSheet(*this);
    return true;
}

void Worksheet::Copy(Worksheet* before, Worksheet* after) {
    // With both given, "before" wins, as in Worksheets::Add. With neither, the copy goes to a new
    // workbook.
    Worksheet* anchor = before ? before : after;
    if (deleted_ || book_->closed_ || (anchor && (anchor->deleted_ || anchor->book_->closed_)))
        qel::Raise(1004, "Worksheet", kCopyFailedText);
    Application& app = *book_->app_;
    Workbook& target = anchor ? *anchor->book_ : app.GetWorkbooks().Add();
    Worksheet* first = target.sheets_.front().get();
    // Without an anchor the copy is put in front of the new workbook's first sheet, so that the
    // loop below can remove the others from the back.
    Worksheet& copy = target.worksheets_.Add(anchor ? before : first, anchor ? after : nullptr);
    if (!anchor) // a workbook of its own: the copy is its only sheet
        while (target.sheets_.size() > 1)
            target.RemoveSheet(*target.sheets_.back());
    copy.name_.clear(); // its default name must not make the source's look taken
    copy.name_ = CopyName(target, name_);
    // The code name travels when it is free there; the code module always does.
    bool taken = false;
    // The copy is left out, since the code name it got from Worksheets::Add is about to be
    // replaced.
    for (auto& s : target.sheets_)
        taken = taken || (s.get() != &copy && SameCodeName(s->codeName_, codeName_));
    copy.codeName_ = taken ? FreeCodeName(target, &copy) : codeName_;
    copy.codeModule_ = codeModule_;

    copy.Parent().GetEngine().edits.CopySheet(Parent().GetEngine().edits, Store(), copy.Store());
    copy.SetTabColor(TabColor());
    SheetObjects::FormulaMover mover = FormulaMoverFor(target);
    if (&target != book_) {
        // A formula text that reads another sheet of the source workbook does not
        // read in the target: it stays as written.
        mover = [mover](const std::string& f, long fr, long fc, long tr, long tc) {
            try {
                return mover(f, fr, fc, tr, tc);
            } catch (const qel::Error&) {
                return f;
            }
        };
    }
    // The shapes come with the objects, so their click macros can be changed only after this. By
    // then the copy's code name is settled too.
    copy.Objects().CopyFrom(Objects(), mover);
    // A click on the copy acts on the copy.
    for (Shape* s : copy.Shapes().InZOrder())
        s->OnAction = RepointOwnMacro(s->OnAction, *book_, codeName_, copy.codeName_);
    copy.CopyProtection(*this);
    if (view_) copy.View() = *view_;
    copy.visible_ = visible_;
    // The pointers are set directly, so no activate event is fired here. An add-in gets a new
    // active sheet but does not become the active workbook.
    target.active_ = &copy;
    if (!target.addin_) app.activeBook_ = &target;
}

void Worksheet::Move(Worksheet* before, Worksheet* after) {
    if (!before && !after) qel::Raise(1004, "Worksheet", "Application-defined or object-defined error");
    // The place is checked before the sheet leaves its own.
    PositionOf(*book_, before ? before : after);
    // A sheet placed next to itself stays where it is, with nothing recorded.
    if (before == this || after == this) return;
    const long from = PositionOf(*book_, this);
    // With A, B, C, moving A behind C first gives 3; A stands before that place, so it becomes 2,
    // the last one. Moving C before A gives 0 and needs no correction.
    long pos = before ? PositionOf(*book_, before) : PositionOf(*book_, after) + 1;
    // Counted without the sheet itself, as it leaves its place first.
    if (pos > from) --pos;
    book_->PutSheetAt(*this, static_cast<size_t>(pos));
}

} // namespace qelxl
