// The zip container of a workbook file. Parts are written one after the
// other, each streamed through deflate as it is produced (minizip), into a
// temporary file beside the target that takes the target's name only when it
// is complete. Reading (libzip) works on the file's bytes in memory and checks
// every entry against the reader's limits before it inflates anything.
#pragma once

#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

// Where the XML writer sends its bytes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

class ZipWriter : public ByteSink {
public:
    // Opens a temporary file beside the file `target` names: when `target`
    // is a symbolic link, beside the file it points to, which the package
    // replaces while the link stays. Raises kReadOnly when that file is
    // read-only, kCannotWrite when the temporary file cannot be created.
    explicit ZipWriter(std::string target);
    // An unfinished package is removed, the target untouched.
    ~ZipWriter() override;
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void BeginPart(const std::string& name);
    void Write(const char* data, std::size_t size) override;
    void Write(std::string_view s) { Write(s.data(), s.size()); }
    void EndPart();
    // Closes the package, puts it on the disk and renames it onto the file.
    void Commit();

private:
    // Raises kCannotWrite with the system's reason.
    [[noreturn]] void Fail();
    // The finished package copied into the file, for a file with other hard
    // links; raises kCannotWrite, naming where the package stays when the
    // file was left half written.
    void WriteThrough();
    std::string target_;    // as the caller named it, for messages
    std::string file_;      // the file replaced: `target_` with its links followed
    bool replacing_ = false; // a file is there to replace
    std::string temp_;
    void* zip_ = nullptr;
    bool inPart_ = false;
    int errno_ = 0; // the first error number of a failed write, flush or close
};

// Whether two paths name one file: the same file on the disk, or, for a file
// not made yet, the same path once links are followed.
bool SameFile(const std::string& a, const std::string& b);

// ASCII letters made lower case: part names and their extensions compare
// without case.
std::string Lower(std::string s);

class ZipReader {
public:
    // Raises NotAPackage or TooLarge (entry count) when the bytes are no zip
    // package the limits allow.
    ZipReader(std::string bytes, const Limits& limits);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool Has(const std::string& name) const;
    // The part's bytes; raises MissingPart, TooLarge or Damaged. `limit`
    // lowers the limit of one part.
    std::string Read(const std::string& name, std::uint64_t limit = ~std::uint64_t{0});
    // The part's bytes in pieces as they inflate, each piece handed to `sink`;
    // the same refusals, the sizes checked as the bytes come.
    void Stream(const std::string& name, const std::function<void(const char*, std::size_t)>& sink,
                std::uint64_t limit = ~std::uint64_t{0});
    // The size the package declares for a part (0 for none).
    std::uint64_t DeclaredSize(const std::string& name) const;
    // The most a part read as a tree may hold.
    std::uint64_t TreeLimit() const { return std::min(limits_.maxTreeBytes, limits_.maxPartBytes); }
    std::vector<std::string> Names() const { return names_; }

private:
    std::string bytes_;
    Limits limits_;
    void* zip_ = nullptr;
    void* source_ = nullptr;
    std::vector<std::string> names_;
    std::uint64_t total_ = 0;
    long Index(const std::string& name) const;
};

} // namespace qel::xlsx::detail
