// Names: a workbook's or a worksheet's defined names.
#include "model/model.h"

namespace qelxl {

using namespace detail;

// Lists, finds and adds defined names straight from the engine's table, where a name's id is its
// index. With scope_ set only that worksheet's names are listed; without it the list holds
// worksheet names as well as workbook ones. Count and Item by number build this list afresh on
// each call, so a loop over Item walks the whole table each time, and positions shift when a name
// is deleted.
std::vector<Name*> Names::List() const {
    std::vector<Name*> out;
    for (auto& nr : book_->GetEngine().names)
        if (nr.alive && !nr.table && (!scope_ || nr.scope == scope_->Id())) out.push_back(nr.obj.get());
    return out;
}

long Names::Count() const {
    return static_cast<long>(List().size());
}

Name& Names::Item(long index) const {
    auto list = List();
    // Positions count from 1: with three names, 3 reads list[2], while 0 and 4 raise.
    if (index < 1 || index > static_cast<long>(list.size())) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return *list[static_cast<size_t>(index - 1)];
}

Name* Names::Find(std::string_view name) const {
    Engine& e = book_->GetEngine();
    if (scope_) {
        // A worksheet's collection looks the text up as given, with no sheet prefix split off.
        int id = e.FindName(name, scope_->Id());
        return id >= 0 ? e.names[id].obj.get() : nullptr;
    }
    // Workbook names; "Sheet1!name" reaches a worksheet's own.
    auto bang = name.rfind('!');
    // Splitting at the last "!" leaves one inside a quoted sheet name alone: 'A!B'!Rate gives the
    // sheet A!B and the name Rate.
    if (bang != std::string_view::npos) {
        std::string sheet(name.substr(0, bang));
        if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'')
            sheet = sheet.substr(1, sheet.size() - 2);
        Worksheet* ws = book_->GetWorksheets().Find(sheet);
        // An unknown sheet is simply not found here, whereas Add raises for it.
        if (!ws) return nullptr;
        int id = e.FindName(name.substr(bang + 1), ws->Id());
        return id >= 0 ? e.names[id].obj.get() : nullptr;
    }
    // A table's name names no Name.
    int id = e.FindName(name, 0);
    return id >= 0 && !e.names[id].table ? e.names[id].obj.get() : nullptr;
}

Name& Names::Item(std::string_view name) const {
    // Find answers null for a missing name; this form raises instead, so it can return a
    // reference.
    if (Name* n = Find(name)) return *n;
    qel::Raise(1004, "Names", "Application-defined or object-defined error");
}

Name& Names::Add(std::string_view name, std::string_view refersTo, bool visible) {
    Engine& e = book_->GetEngine();
    int scope = scope_ ? scope_->Id() : 0;
    std::string_view bare = name;
    // Only a workbook's collection reads a sheet prefix, which then replaces scope 0 with that
    // sheet's id. The sheet is checked before DefineName, so a bad prefix defines nothing.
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
    int id = e.DefineName(bare, scope, refersTo);
    // The entry is reached by the id DefineName returned. SetVisible does nothing when the flag
    // already matches.
    e.names[id].obj->SetVisible(visible);
    return *e.names[id].obj;
}

} // namespace qelxl
