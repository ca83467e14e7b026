// Defined names: finding, defining, deleting, and telling the formulas that
// use names.
#include "engine.h"

#include "qel/error.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qelxl::detail {

int Engine::FindName(std::string_view name, int scope) const {
    std::string up(name);
    for (auto& ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto it = nameIndex.find(up);
    if (it == nameIndex.end()) return -1;
    for (int id : it->second)
        if (names[id].alive && names[id].scope == scope) return id;
    return -1;
}

int Engine::LookupName(std::string_view name, int formulaSheet, int qualifier) const {
    if (qualifier) return FindName(name, qualifier);
    int id = FindName(name, formulaSheet);
    return id >= 0 ? id : FindName(name, 0);
}

namespace {
bool ValidName(std::string_view n) {
    if (n.empty() || n.size() > 255) return false;
    unsigned char c0 = static_cast<unsigned char>(n[0]);
    if (!(std::isalpha(c0) || c0 == '_' || c0 == '\\' || c0 >= 0x80)) return false;
    for (char ch : n) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (!(std::isalnum(u) || ch == '_' || ch == '.' || ch == '\\' || ch == '?' || u >= 0x80))
            return false;
    }
    // Names that read as cell references are refused.
    if (ParseAddress(n)) return false;
    std::string up(n);
    for (auto& ch : up)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (up == "R" || up == "C" || up == "TRUE" || up == "FALSE") return false;
    // R1C1-style references.
    if (up[0] == 'R' || up[0] == 'C') {
        bool rc = true;
        for (char ch : up)
            if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == 'R' || ch == 'C')) rc = false;
        if (rc) return false;
    }
    return true;
}
} // namespace

int Engine::DefineName(std::string_view name, int scope, std::string_view refersTo) {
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
    // A name that keeps reading no cells and no other names (a count the add-in
    // keeps, say) changes no formula's dependencies: its users are only
    // calculated again, however many they are.
    auto readsNothing = [](const Code& c) { return c.refs.empty() && !c.usesNames; };
    if (id >= 0 && names[id].code && readsNothing(*names[id].code) && readsNothing(*code)) {
        names[id].code = std::move(code);
        // Its users, and those of the names whose definitions read it.
        std::vector<std::string> changed{names[id].upper};
        for (bool grew = true; grew;) {
            grew = false;
            for (const NameRec& nr : names) {
                if (!nr.alive || !nr.code ||
                    std::find(changed.begin(), changed.end(), nr.upper) != changed.end())
                    continue;
                std::vector<std::string> read = NamesWritten(*nr.code);
                if (std::find_first_of(read.begin(), read.end(), changed.begin(), changed.end()) ==
                    read.end())
                    continue;
                changed.push_back(nr.upper);
                grew = true;
            }
        }
        std::vector<int> users;
        for (const std::string& changedName : changed)
            if (auto it = graph.nameUsersByName.find(changedName); it != graph.nameUsersByName.end())
                it->second.Visit(f, [&](int fid) { users.push_back(fid); });
        std::sort(users.begin(), users.end());
        users.erase(std::unique(users.begin(), users.end()), users.end());
        for (int fid : users)
            MarkDirty(fid);
        book.MarkChanged();
        return id;
    }
    ChangeNames([&] { id = PutName(name, scope, std::move(code)); });
    return id;
}

int Engine::PutName(std::string_view name, int scope, CodePtr code) {
    int id = FindName(name, scope);
    if (id < 0) {
        id = static_cast<int>(names.size());
        names.emplace_back();
        NameRec& nr = names.back();
        nr.name = std::string(name);
        nr.upper = nr.name;
        for (auto& ch : nr.upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        nr.scope = scope;
        nr.alive = true;
        nameIndex[nr.upper].push_back(id);
        nr.obj.reset(new Name(book, SheetOf(scope), nr.name));
        nr.obj->id_ = id;
    }
    names[id].code = std::move(code);
    book.MarkChanged();
    return id;
}

void Engine::DeleteName(int id) {
    if (!names[id].alive) return;
    ChangeNames([&] {
        NameRec& nr = names[id];
        nr.alive = false;
        nr.code.reset();
        auto& v = nameIndex[nr.upper];
        v.erase(std::remove(v.begin(), v.end(), id), v.end());
    });
    book.MarkChanged();
}

std::string Engine::NameText(int id) {
    const NameRec& nr = names[id];
    if (!nr.code) return "=#REF!";
    return Unparse(*nr.code, 1, 1, pctx);
}

void Engine::ChangeNames(const std::function<void()>& change) {
    // The formulas using names leave the graph under the old definitions and
    // come back under the new ones: only they are visited.
    std::vector<int> users;
    graph.nameUsers.Visit(f, [&](int fid) { users.push_back(fid); });
    costs.reentered += users.size();
    for (int fid : users)
        RemoveDeps(fid);
    change();
    for (int fid : users) {
        AddDeps(fid);
        MarkDirty(fid);
    }
    book.MarkChanged();
}

} // namespace qelxl::detail
