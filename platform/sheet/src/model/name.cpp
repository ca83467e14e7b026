// Name: one defined name.
#include "model/model.h"
#include "store/record.h"

namespace qelxl {

using namespace detail;

// Ties a defined name's text and scope to its entry in the engine, where what it refers to is kept
// and read through id_. A null scope_ marks a workbook name, which is given to the engine as scope
// 0. Only the visible flag is held here, so its setter does its own recording and counting.
Name::Name(Workbook& book, Worksheet* scope, std::string name)
    : book_(&book), scope_(scope), name_(std::move(name)) {}

std::string Name::GetName() const {
    if (!scope_) return name_;
    return QuoteSheet(scope_->GetName()) + "!" + name_;
}

std::string Name::RefersTo() const {
    return book_->GetEngine().NameText(id_);
}

void Name::SetRefersTo(std::string_view formula) {
    book_->GetEngine().DefineName(name_, scope_ ? scope_->Id() : 0, formula);
}

Range Name::RefersToRange() const {
    Engine& e = book_->GetEngine();
    const NameRec& nr = e.names[id_];
    // Only code that is a single reference names cells; a constant or a calculation gives an empty
    // Range, not an error.
    if (!nr.code || nr.code->ins.size() != 1 || nr.code->ins[0].op != OpRef) return Range();
    const RefSpec& r = nr.code->refs[nr.code->ins[0].a];
    if (r.sheet2) return Range(); // cells of several sheets are no range
    // Relative parts are resolved as seen from row 1, column 1, as there is no calling cell here.
    AbsRef a = Resolve(r, 1, 1);
    // A reference that names no sheet of its own falls back to the name's scope.
    int sheet = r.sheet ? r.sheet : nr.scope;
    Worksheet* ws = e.SheetOf(sheet);
    if (a.kind == RefSpec::Bad || !ws || ws->Deleted()) return Range();
    return Range(*ws, Area{a.r1, a.c1, a.r2, a.c2});
}

void Name::SetVisible(bool v) {
    if (v == visible_) return;
    // The old value is captured before the change, so undoing calls SetVisible with it. The early
    // return above keeps unchanged writes out of both the record and the count.
    if (Record* record = Record::Open()) record->Add([this, was = visible_] { SetVisible(was); });
    ++book_->GetEngine().nameWrites;
    visible_ = v;
}

void Name::Delete() {
    book_->GetEngine().DeleteName(id_);
}

} // namespace qelxl
