// Access keys of the menus: the add-in's menu titles on the bar, and the
// entries of the add-in's menus, each with a letter of its own.
#include "qelWorkbench/app/MainWindow.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelWorkbench::app {

namespace {

char KeyOf(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// `caption` with '&' before the character at `at`, which joins `taken`.
std::string Marked(const std::string& caption, size_t at, std::string& taken) {
    taken += KeyOf(caption[at]);
    return caption.substr(0, at) + "&" + caption.substr(at);
}

// Whether the character at `at` may be the key: a letter or digit that no
// other entry took and that is not `reserved`.
bool Free(const std::string& caption, size_t at, const std::string& taken, std::string_view reserved) {
    const char c = caption[at];
    return std::isalnum(static_cast<unsigned char>(c)) && taken.find(KeyOf(c)) == std::string::npos &&
           reserved.find(KeyOf(c)) == std::string_view::npos;
}

// Its own '&' kept (and taken); nullopt when it has none.
std::optional<std::string> OwnKey(const std::string& caption, std::string& taken) {
    const size_t amp = caption.find('&');
    if (amp == std::string::npos || amp + 1 >= caption.size()) return std::nullopt;
    taken += KeyOf(caption[amp + 1]);
    return caption;
}

// An entry's key: its own, else the first free initial of its words, else
// its first free letter or digit; none when every one is taken.
std::string EntryWithKey(const std::string& caption, std::string& taken) {
    if (std::optional<std::string> own = OwnKey(caption, taken)) return *own;
    for (size_t i = 0; i < caption.size(); ++i)
        if ((i == 0 || caption[i - 1] == ' ') && Free(caption, i, taken, {})) return Marked(caption, i, taken);
    for (size_t i = 0; i < caption.size(); ++i)
        if (Free(caption, i, taken, {})) return Marked(caption, i, taken);
    return caption;
}

} // namespace

std::string WithAccessKey(const std::string& title, std::string& taken) {
    if (std::optional<std::string> own = OwnKey(title, taken)) return *own;
    // A menu of the window added later keeps its usual key; the add-in's do not move.
    static constexpr std::string_view usual = "fevitodwh";
    for (size_t i = 0; i < title.size(); ++i)
        if (Free(title, i, taken, usual)) return Marked(title, i, taken);
    return title; // every letter taken: no key rather than a clash
}

std::vector<std::string> WithAccessKeys(const std::vector<std::string>& captions) {
    std::string taken;
    std::vector<std::string> keyed;
    for (const std::string& caption : captions)
        keyed.push_back(EntryWithKey(caption, taken));
    return keyed;
}

std::string InsteadOf(const std::string& keyed, const std::string& other, const std::vector<std::string>& menu) {
    std::string taken;
    for (const std::string& entry : menu)
        if (entry != keyed)
            if (const size_t amp = entry.find('&'); amp != std::string::npos && amp + 1 < entry.size())
                taken += KeyOf(entry[amp + 1]);
    return EntryWithKey(other, taken);
}

} // namespace qelWorkbench::app
