// The settings store that stands in for the registry: keys named by
// backslash-separated paths below a root, each key holding named values of the
// registry's types. Everything lives in one text file per user
// ($XDG_CONFIG_HOME/qeltools/settings.txt, else ~/.config/qeltools/settings.txt).
//
// Like the registry, key and value names compare without regard to letter case
// and keep the case they were created with. Every call reads the file afresh and
// every change rewrites it whole through a temporary file and a rename, so a
// failed or interrupted save leaves the previous file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::settings {

// The two roots a key may lie under.
inline constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001;
inline constexpr std::uint32_t HKEY_LOCAL_MACHINE = 0x80000002;

// Value types, numbered as the registry numbers them.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

struct Value {
    std::uint32_t type = REG_NONE;
    // REG_SZ and REG_EXPAND_SZ: the text without its terminating NUL;
    // REG_DWORD: four bytes, least significant first; other types: the raw bytes.
    std::string data;

    static Value Text(std::string text, std::uint32_t type = REG_SZ) { return {type, std::move(text)}; }
    static Value Dword(std::uint32_t n);
    static Value Binary(std::string bytes, std::uint32_t type = REG_BINARY) {
        return {type, std::move(bytes)};
    }

    // REG_DWORD data as a number (0 when the data is not four bytes).
    std::uint32_t AsDword() const;
    // The data size the registry would report (texts count their terminating NUL).
    std::size_t Size() const;

    friend bool operator==(const Value&, const Value&) = default;
};

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER"; empty for anything else.
std::string_view RootName(std::uint32_t root);

// One state of a settings file, as cheap to take as a file's status: a change
// saved by any Store of this process gives another, and so does a rewrite by
// another process (its rename puts a new file in place, with its own times).
struct Revision {
    std::uint64_t saves = 0; // changes saved by this process
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0; // nanoseconds
    friend bool operator==(const Revision&, const Revision&) = default;
};

// Times any Store of this process has read a settings file (what the cost tests count).
std::uint64_t FileReads();

class Store {
public:
    // The per-user file (the folder need not exist yet).
    static std::filesystem::path DefaultFile();

    Store() : Store(DefaultFile()) {}
    explicit Store(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& File() const { return file_; }
    // The file's present state, for whoever keeps what it read.
    Revision CurrentRevision() const;

    // Reads. A missing file is an empty store; a file that cannot be read reads as empty too.
    bool KeyExists(std::uint32_t root, std::string_view key) const;
    std::optional<Value> QueryValue(std::uint32_t root, std::string_view key, std::string_view name) const;
    // The value names of the key in the order they were first written; nothing when the key is missing.
    std::optional<std::vector<std::string>> ValueNames(std::uint32_t root, std::string_view key) const;

    // Changes; each returns false and leaves the file untouched when the root or a
    // name is invalid, the key is missing where one is needed, or the save fails.
    bool CreateKey(std::uint32_t root, std::string_view key); // creates every missing level
    bool SetValue(std::uint32_t root, std::string_view key, std::string_view name, const Value& value);
    bool DeleteValue(std::uint32_t root, std::string_view key, std::string_view name);
    // Fails for a missing key, a key with subkeys and the root itself.
    bool DeleteKey(std::uint32_t root, std::string_view key);

private:
    std::filesystem::path file_;
};

} // namespace qel::settings
