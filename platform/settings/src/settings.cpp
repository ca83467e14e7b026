/*
 * Keeps the whole store as text and works on it through a short-lived in-memory Model. A Store
 * call joins root and key into one full path, loads the file into a fresh Model, looks the path up
 * without regard to ASCII case and, for a change, edits the Model and hands it to save. No Model
 * outlives its call, so a Store holds nothing but its file path. What the parser reads must match
 * what the formatter writes, so the escape and hex helpers come in pairs and have to be changed
 * together. Two process-wide counters record loads and successful saves for callers that cache.
 */
#include "qel/settings.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// File layout, one entry per line:
//   [HKEY_LOCAL_MACHINE\Software\Corvane, LLC\QEL Tools 3\Shapeview\Application Settings]
//   "AppDecPlaces"=sz:"2"
//   "Count"=dword:00000003
//   "Blob"=hex(3):0a1bff
// Names and texts escape control characters, '%', '"', ']' and DEL as %XX;
// everything else (UTF-8 included) is written as it is.

namespace qel::settings {
namespace {

struct Entry {
    std::string name;
    Value value;
};

// Keys form a flat list rather than a tree. Nesting exists only in the backslashes of the path, so
// parent and child are found by comparing prefixes.
struct Key {
    std::string path; // root name included
    std::vector<Entry> values;
};

struct Model {
    std::vector<Key> keys;
};

// Folds ASCII letters only, whatever the locale. Bytes of a UTF-8 sequence pass unchanged, so
// accented letters still compare with regard to case.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Root name and key joined; nothing when the root is unknown or a level is empty.
std::optional<std::string> fullPath(std::uint32_t root, std::string_view key) {
    std::string_view rootName = RootName(root);
    if (rootName.empty()) return std::nullopt;
    std::string path(rootName);
    if (key.empty()) return path;
    std::size_t start = 0;
    while (true) {
        std::size_t end = key.find('\\', start);
        std::string_view level =
            key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Catches a leading, doubled or trailing backslash: "A\" gives the level "A" and then an
        // empty one, so the whole key is refused.
        if (level.empty()) return std::nullopt;
        path += '\\';
        path += level;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return path;
}

// Returns a pointer into m.keys, which any later push_back or erase on that vector may invalidate.
// Look the key up again after adding levels.
Key* findKey(Model& m, std::string_view path) {
    for (auto& k : m.keys)
        if (sameName(k.path, path)) return &k;
    return nullptr;
}

Entry* findEntry(Key& k, std::string_view name) {
    for (auto& e : k.values)
        if (sameName(e.name, name)) return &e;
    return nullptr;
}

// Escaping keeps each entry on one line and its delimiters unambiguous: a line feed becomes %0A, a
// quote %22, and the escape sign itself %25. Because no raw quote is left inside a name,
// parseValue can take the next quote as the closing one.
std::string escape(std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // Where char is signed, UTF-8 bytes are negative and would pass the test for control
        // characters, besides giving a bad index into hex.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == ']') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses escape, taking hex digits of either case. A cut-off or malformed sequence such as "%4"
// or "%G1" fails the whole text instead of being kept literally.
std::optional<std::string> unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Two digits make one byte, so an odd count fails. Empty input is valid and gives no bytes, which
// is how an empty binary value reads back.
std::optional<std::string> fromHex(std::string_view s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string toHex(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// One value line: "name"=<data>
std::optional<Entry> parseValue(std::string_view line) {
    if (line.size() < 2 || line[0] != '"') return std::nullopt;
    // For "Count"=dword:00000003 the closing quote is at index 6, the name is the 5 characters
    // from index 1, and the data starts at index 8, after the equals sign.
    std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=')
        return std::nullopt;
    auto name = unescape(line.substr(1, close - 1));
    if (!name) return std::nullopt;
    std::string_view data = line.substr(close + 2);

    // The length test comes first because a lone quote would otherwise count as both the opening
    // and the closing one.
    auto quoted = [](std::string_view d) -> std::optional<std::string> {
        if (d.size() < 2 || d.front() != '"' || d.back() != '"') return std::nullopt;
        return unescape(d.substr(1, d.size() - 2));
    };
    Entry e;
    e.name = std::move(*name);
    if (data.starts_with("sz:")) {
        auto t = quoted(data.substr(3));
        if (!t) return std::nullopt;
        e.value = Value::Text(std::move(*t), REG_SZ);
    } else if (data.starts_with("expand_sz:")) {
        auto t = quoted(data.substr(10));
        if (!t) return std::nullopt;
        e.value = Value::Text(std::move(*t), REG_EXPAND_SZ);
    } else if (data.starts_with("dword:")) {
        // Exactly eight digits are accepted. 00000003 decodes to 00 00 00 03 and is reversed to 03
        // 00 00 00, the order AsDword expects.
        auto bytes = fromHex(data.substr(6));
        if (!bytes || bytes->size() != 4) return std::nullopt;
        // written most significant first, kept least significant first
        e.value = Value::Binary(std::string(bytes->rbegin(), bytes->rend()), REG_DWORD);
    } else if (data.starts_with("hex(")) {
        std::size_t end = data.find("):");
        if (end == std::string_view::npos) return std::nullopt;
        std::string typeText(data.substr(4, end - 4));
        char* stop = nullptr;
        unsigned long type = std::strtoul(typeText.c_str(), &stop, 10);
        // The number must fill the parentheses completely and fit 32 bits, so that the cast below
        // cannot change the type.
        if (typeText.empty() || *stop != '\0' || type > 0xFFFFFFFFul) return std::nullopt;
        auto bytes = fromHex(data.substr(end + 2));
        if (!bytes) return std::nullopt;
        e.value = Value::Binary(std::move(*bytes), static_cast<std::uint32_t>(type));
    } else {
        return std::nullopt;
    }
    return e;
}

// Chooses the form that parseValue turns back into the same type and bytes. A REG_DWORD whose data
// is not four bytes long cannot use the dword form and goes out as hex(4), which keeps its bytes
// as they are.
std::string formatValue(const Entry& e) {
    std::string line = "\"" + escape(e.name) + "\"=";
    const Value& v = e.value;
    if (v.type == REG_SZ) {
        line += "sz:\"" + escape(v.data) + "\"";
    } else if (v.type == REG_EXPAND_SZ) {
        line += "expand_sz:\"" + escape(v.data) + "\"";
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        line += "dword:" + toHex(std::string(v.data.rbegin(), v.data.rend()));
    } else {
        line += "hex(" + std::to_string(v.type) + "):" + toHex(v.data);
    }
    return line;
}

// Missing and Unreadable are kept apart for the sake of changes: a missing file may be created,
// while an unreadable one must not be overwritten with an almost empty store.
enum class LoadResult { Loaded, Missing, Unreadable };

// Both counters are shared by all Stores of the process, whatever file they use, and are atomic so
// that threads can count together.
std::atomic<std::uint64_t> fileReads{0};
std::atomic<std::uint64_t> fileSaves{0};

// Adds the file's entries to m, which callers pass in empty. Sections repeating a path are merged,
// and a repeated value name keeps its first position and spelling but takes the last data.
LoadResult load(const std::filesystem::path& file, Model& m) {
    ++fileReads;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // When even the existence check fails, for example in a folder that may not be searched,
        // the file counts as unreadable, since it may well be there.
        return std::filesystem::exists(file, ec) || ec ? LoadResult::Unreadable : LoadResult::Missing;
    }
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and lines starting with a semicolon never enter the Model, so the next save
        // drops them.
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[' && line.back() == ']') {
            auto path = unescape(std::string_view(line).substr(1, line.size() - 2));
            // Cleared before the path is checked: values below a header that does not decode are
            // then skipped instead of landing in the preceding key.
            current = nullptr;
            if (!path) continue;
            current = findKey(m, *path);
            if (!current) {
                m.keys.push_back(Key{std::move(*path), {}});
                current = &m.keys.back();
            }
            continue;
        }
        // A line that does not parse (a hand edit gone wrong) is skipped rather than
        // failing the whole store.
        if (!current) continue;
        if (auto e = parseValue(line)) {
            // Reuses the lookup without regard to case, so the names within a key stay unique in
            // the Model.
            if (Entry* old = findEntry(*current, e->name))
                old->value = std::move(e->value);
            else
                current->values.push_back(std::move(*e));
        }
    }
    // Reaching the end of the file also ends the loop, but only a real read error sets the bad
    // state.
    if (in.bad()) return LoadResult::Unreadable;
    return LoadResult::Loaded;
}

// One write may take only part of the text, so the loop moves on by the count returned. A call
// interrupted by a signal is repeated, and other errors end the attempt.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the whole model to a temporary file beside the target and renames it over
// the target; on any failure the temporary file is removed and the target is untouched.
bool save(const std::filesystem::path& file, const Model& m) {
    std::string text = "; Qel Tools settings\n";
    for (const auto& k : m.keys) {
        text += "\n[" + escape(k.path) + "]\n";
        for (const auto& e : k.values)
            text += formatValue(e) + "\n";
    }

    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return false;
    }
    // The temporary file lies in the target's own folder because rename replaces a file in one
    // step only within a single file system. The process id keeps two processes from writing to
    // the same temporary file.
    std::filesystem::path tmp = file;
    tmp += ".tmp" + std::to_string(::getpid());
    // Mode 0600 makes the settings readable and writable by their owner alone, and the rename
    // carries that mode over to the target.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data is forced to disk before the rename, otherwise a crash could leave the new name
    // pointing at incomplete contents.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // Close stands first in the expression so that the descriptor is released even after a failed
    // write, and its own error counts as a failure too.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Counted only once the new file is in place, so a failed save does not make cached readers
    // load again.
    ++fileSaves;
    // Make the rename itself durable; a failure here no longer endangers the old file.
    if (file.has_parent_path()) {
        int dfd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

// Loads for a change: a file that exists but cannot be read must not be replaced.
bool loadForChange(const std::filesystem::path& file, Model& m) {
    return load(file, m) != LoadResult::Unreadable;
}

// Adds each missing prefix from the root down: for HKEY_CURRENT_USER\A\B these are
// HKEY_CURRENT_USER, then HKEY_CURRENT_USER\A, then the full path. Levels already present keep
// their spelling and values.
void addKeyLevels(Model& m, const std::string& path) {
    std::size_t pos = 0;
    while (true) {
        std::size_t end = path.find('\\', pos);
        std::string prefix = path.substr(0, end);
        if (!findKey(m, prefix)) m.keys.push_back(Key{prefix, {}});
        if (end == std::string::npos) break;
        pos = end + 1;
    }
}

// Asking for a backslash right after the prefix keeps siblings apart: a key ending in \AB is not
// below one ending in \A. The size test comes first so that the index stays in range.
bool hasSubkeys(const Model& m, const std::string& path) {
    for (const auto& k : m.keys)
        if (k.path.size() > path.size() + 1 && k.path[path.size()] == '\\' &&
            sameName(std::string_view(k.path).substr(0, path.size()), path))
            return true;
    return false;
}

// An unset or empty HOME falls back to the user's password entry, and failing that to the current
// directory.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

} // namespace

// Shifts out the lowest byte first, so 0x12345678 is stored as 78 56 34 12 on any machine,
// whatever its own byte order.
Value Value::Dword(std::uint32_t n) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return {REG_DWORD, std::move(bytes)};
}

// Starts from the last byte, the most significant one, and shifts it up as the others follow. The
// type is not looked at, only the length.
std::uint32_t Value::AsDword() const {
    if (data.size() != 4) return 0;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
    return n;
}

std::size_t Value::Size() const {
    return (type == REG_SZ || type == REG_EXPAND_SZ) ? data.size() + 1 : data.size();
}

std::string_view RootName(std::uint32_t root) {
    switch (root) {
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    default:
        return {};
    }
}

std::uint64_t FileReads() {
    return fileReads;
}

// Costs one stat and no read of the contents. If stat fails for whatever reason, the file fields
// stay zero and exists stays false. A save to any file raises the count, so a cache over another
// file may reload needlessly but does not miss a change made here.
Revision Store::CurrentRevision() const {
    Revision r;
    r.saves = fileSaves;
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return r;
    r.exists = true;
    r.device = static_cast<std::uint64_t>(st.st_dev);
    r.inode = static_cast<std::uint64_t>(st.st_ino);
    r.size = static_cast<std::uint64_t>(st.st_size);
    r.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    r.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return r;
}

std::filesystem::path Store::DefaultFile() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else
        base = std::filesystem::path(homeFolder()) / ".config";
    return base / "qeltools" / "settings.txt";
}

bool Store::KeyExists(std::uint32_t root, std::string_view key) const {
    auto path = fullPath(root, key);
    if (!path) return false;
    // A valid root exists even before there is a file, so no load is needed.
    if (key.empty()) return true;
    Model m;
    load(file_, m);
    return findKey(m, *path) != nullptr;
}

std::optional<Value> Store::QueryValue(std::uint32_t root, std::string_view key,
                                       std::string_view name) const {
    auto path = fullPath(root, key);
    if (!path) return std::nullopt;
    Model m;
    load(file_, m);
    Key* k = findKey(m, *path);
    if (!k) return std::nullopt;
    Entry* e = findEntry(*k, name);
    if (!e) return std::nullopt;
    return e->value;
}

std::optional<std::vector<std::string>> Store::ValueNames(std::uint32_t root, std::string_view key) const {
    auto path = fullPath(root, key);
    if (!path) return std::nullopt;
    Model m;
    load(file_, m);
    const Key* k = findKey(m, *path);
    if (!k) {
        // Matches KeyExists: a root without an entry in the file is an existing key with no
        // values, not a missing one.
        if (key.empty()) return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& e : k->values)
        names.push_back(e.name);
    return names;
}

bool Store::CreateKey(std::uint32_t root, std::string_view key) {
    auto path = fullPath(root, key);
    if (!path) return false;
    Model m;
    if (!loadForChange(file_, m)) return false;
    // An existing key is a success without a save, so the file and its revision stay as they are.
    if (findKey(m, *path)) return true;
    addKeyLevels(m, *path);
    return save(file_, m);
}

bool Store::SetValue(std::uint32_t root, std::string_view key, std::string_view name, const Value& value) {
    auto path = fullPath(root, key);
    if (!path) return false;
    Model m;
    if (!loadForChange(file_, m)) return false;
    // Creates the key and its parents when needed, so callers need not call CreateKey first. The
    // lookup below must follow it, and then always finds the key.
    addKeyLevels(m, *path);
    Key* k = findKey(m, *path);
    if (Entry* e = findEntry(*k, name))
        e->value = value;
    else
        k->values.push_back(Entry{std::string(name), value});
    return save(file_, m);
}

bool Store::DeleteValue(std::uint32_t root, std::string_view key, std::string_view name) {
    auto path = fullPath(root, key);
    if (!path) return false;
    Model m;
    if (!loadForChange(file_, m)) return false;
    Key* k = findKey(m, *path);
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (sameName(it->name, name)) {
            // Erasing invalidates the iterator, so the function returns at once. The key itself
            // stays, even when this was its last value.
            k->values.erase(it);
            return save(file_, m);
        }
    }
    return false;
}

bool Store::DeleteKey(std::uint32_t root, std::string_view key) {
    auto path = fullPath(root, key);
    if (!path || key.empty()) return false;
    Model m;
    if (!loadForChange(file_, m)) return false;
    for (auto it = m.keys.begin(); it != m.keys.end(); ++it) {
        if (sameName(it->path, *path)) {
            // Subkeys are separate entries in the list; erasing only the parent would leave them
            // without one.
            if (hasSubkeys(m, it->path)) return false;
            m.keys.erase(it);
            return save(file_, m);
        }
    }
    return false;
}

} // namespace qel::settings
