// Defining and deleting names, which tells the formulas that use them.
#include "recalc/recalc.h"

#include "qel/error.h"

#include <algorithm>

namespace qelxl::detail {

int RecalcState::DefineName(std::string_view name, int scope, std::string_view refersTo) {
    if (!ValidName(name)) qel::Raise(1004, "Names", "The name that you entered is not valid.");
    std::string text(refersTo);
    if (text.empty() || text[0] != '=') {
        // A refers-to without "=" is a constant text, as the spreadsheet stores it.
        std::string q = "=\"";
        for (char ch : text) {
            if (ch == '"') q += '"';
            q += ch;
        }
        text = q + "\"";
    }
    CodePtr code = Compile(text, 1, 1, pctx, false);
    int id = FindName(name, scope);
    // A table's name is no defined name's.
    if (const int table = FindName(name, 0); table >= 0 && names[table].table)
        qel::Raise(1004, "Names", "The name that you entered is not valid.");
    // A name defined again as it reads is no change.
    const std::string before = id >= 0 && names[id].code ? NameText(id) : std::string();
    auto counted = [&](int defined) {
        if (before.empty() || NameText(defined) != before) ++nameWrites;
        return defined;
    };
    // A name that keeps reading no cells and no other names (a count the add-in
    // keeps, say) changes no formula's dependencies: its users are only
    // calculated again, however many they are.
    auto readsNothing = [](const Code& c) { return c.refs.empty() && !c.usesNames; };
    if (id >= 0 && names[id].code && readsNothing(*names[id].code) && readsNothing(*code)) {
        KeepName(id);
        names[id].code = std::move(code);
        // Its users, and those of the names whose definitions read it.
        const std::vector<std::string> changed = NamesReading(names, {names[id].upper});
        std::vector<int> users;
        for (const std::string& changedName : changed)
            if (auto it = graph.nameUsersByName.find(changedName); it != graph.nameUsersByName.end())
                it->second.Visit(f, [&](int fid) { users.push_back(fid); });
        std::sort(users.begin(), users.end());
        users.erase(std::unique(users.begin(), users.end()), users.end());
        for (int fid : users)
            MarkDirty(fid);
        return counted(id);
    }
    ChangeNames([&] { id = PutName(name, scope, std::move(code)); });
    return counted(id);
}

int RecalcState::PutName(std::string_view name, int scope, CodePtr code) {
    int id = FindName(name, scope);
    if (id < 0) {
        id = names.Add(name, scope);
        names[id].obj = nameObject(id);
        KeepName(NameWas{id, nullptr, {}, false});
    } else {
        KeepName(id);
    }
    names[id].code = std::move(code);
    return id;
}

void RecalcState::DeleteName(int id) {
    if (!names[id].alive) return;
    ++nameWrites;
    KeepName(id);
    ChangeNames([&] { names.Remove(id); });
}

void RecalcState::ChangeNames(const std::function<void()>& change) {
    // The formulas using names leave the graph under the old definitions and
    // come back under the new ones: only they are visited.
    std::vector<int> users;
    graph.nameUsers.Visit(f, [&](int fid) { users.push_back(fid); });
    costs.reentered += users.size();
    for (int fid : users)
        graph.Unhook(fid);
    change();
    // Entered in the index again too: a name that now reads hidden rows makes
    // its users readers of them.
    for (int fid : users) {
        graph.Hook(fid);
        MarkDirty(fid);
    }
}

} // namespace qelxl::detail
