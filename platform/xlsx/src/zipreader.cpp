/*
 * Opens a zip package held in memory and unpacks its parts under size limits. The constructor
 * tells other file kinds apart, opens the archive over its own copy of the bytes and lists the
 * entry names; lookups then go through that list, ignoring case. Stream does the unpacking,
 * checking declared sizes first and real ones as bytes arrive, and Read collects its pieces into a
 * string. The running total of unpacked bytes is shared by all reads of one reader.
 */
#include "zipio.h"

#include "qel/error.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <vector>

namespace qel::xlsx::detail {

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which bytes of a UTF-8 name can
    // be where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---------------------------------------------------------------- reading

namespace {

[[noreturn]] void Refuse(long number, const std::string& what) {
    qel::Raise(number, kErrorSource, what);
}

} // namespace

ZipReader::ZipReader(std::string bytes, const Limits& limits) : bytes_(std::move(bytes)), limits_(limits) {
    // A compound file (the container of older binary workbooks, and of a
    // package encrypted with a password) says so in its first eight bytes;
    // an encrypted package holds a stream named "EncryptedPackage".
    static constexpr char kCompound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (bytes_.size() >= 8 && bytes_.compare(0, 8, kCompound, 8) == 0) {
        // Compound files store stream names as UTF-16LE, so each of the 16 letters is followed by
        // a zero byte, 32 bytes in all.
        static const std::string kEncryptedName = [] {
            std::string n;
            for (char c : std::string_view("EncryptedPackage")) {
                n += c;
                n += '\0';
            }
            return n;
        }();
        if (bytes_.find(kEncryptedName) != std::string::npos)
            Refuse(kEncrypted,
                   "The workbook is encrypted with a password and cannot be opened here; open it in the "
                   "program that encrypted it and save it without a password first");
        Refuse(kNotAPackage,
               "The file is an older binary workbook or another compound document, not a workbook "
               "package");
    }
    // Every zip archive starts with a "PK" header; anything else is no
    // package at all (libzip would take an empty buffer for an empty one).
    bool looksZip = bytes_.size() >= 4 && bytes_.compare(0, 2, "PK") == 0;
    if (!looksZip) Refuse(kNotAPackage, "The file is not a workbook package (no zip archive)");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of the bytes here: libzip reads straight from bytes_, which must not
    // change or move while the archive is open.
    zip_source_t* src = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (!src) Refuse(kNotAPackage, "The file is not a workbook package");
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!z) {
        int code = zip_error_code_zip(&error);
        // A failed open leaves the source with the caller, while a successful one hands it to the
        // archive. It is freed before Refuse, which does not return.
        zip_source_free(src);
        zip_error_fini(&error);
        if (looksZip || code == ZIP_ER_INCONS)
            Refuse(kDamaged,
                   "The workbook package is truncated or damaged (its table of contents cannot be read)");
        Refuse(kNotAPackage, "The file is not a workbook package (no zip archive)");
    }
    zip_error_fini(&error);
    zip_ = z;
    source_ = src;
    zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0 || static_cast<std::uint64_t>(n) > limits_.maxEntries) {
        // A constructor that raises is no object: the archive goes here.
        zip_discard(z);
        zip_ = nullptr;
        Refuse(kTooLarge, "The workbook package holds " + std::to_string(n) + " entries, more than the " +
                              std::to_string(limits_.maxEntries) + " allowed");
    }
    // Positions in names_ are libzip's entry numbers, which Index relies on, so an entry without a
    // readable name still takes a place as an empty string.
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names_.push_back(name ? name : "");
    }
}

ZipReader::~ZipReader() {
    // Discarding closes the archive without writing anything and frees the source with it. This
    // runs before bytes_ is destroyed, as libzip needs.
    if (zip_) zip_discard(static_cast<zip_t*>(zip_));
}

bool ZipReader::Has(const std::string& name) const {
    return Index(name) >= 0;
}

// Scans the names in package order, so of two names that differ only in case the first is found.
// Returns -1 when there is none.
long ZipReader::Index(const std::string& name) const {
    std::string key = Lower(name);
    for (size_t i = 0; i < names_.size(); ++i)
        if (Lower(names_[i]) == key) return static_cast<long>(i);
    return -1;
}

// 0 also stands for a missing part or an unknown size; Has tells a missing part from an empty one.
std::uint64_t ZipReader::DeclaredSize(const std::string& name) const {
    long index = Index(name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 ||
        zip_stat_index(static_cast<zip_t*>(zip_), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

void ZipReader::Stream(const std::string& name, const std::function<void(const char*, std::size_t)>& sink,
                       std::uint64_t limit) {
    zip_t* z = static_cast<zip_t*>(zip_);
    long index = Index(name);
    if (index < 0) Refuse(kMissingPart, "The workbook package has no part \"" + name + "\"");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        Refuse(kDamaged, "The part \"" + name + "\" of the workbook package is damaged");
    // The caller's limit can only lower the reader's own; the default, the largest 64-bit value,
    // leaves maxPartBytes in force.
    const std::uint64_t partLimit = std::min(limit, limits_.maxPartBytes);
    auto tooLarge = [&](std::uint64_t size) {
        Refuse(kTooLarge, "The part \"" + name + "\" unpacks to " + std::to_string(size) +
                              " bytes, more than the reader allows");
    };
    // Refused on the declared size, before anything is inflated. With 60 bytes already unpacked
    // and a total limit of 100, a part of 50 is refused, since 110 is over.
    if (st.size > partLimit || total_ + st.size > limits_.maxTotalBytes) tooLarge(st.size);
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f) Refuse(kDamaged, "The part \"" + name + "\" of the workbook package cannot be unpacked");
    // Closes the entry on every way out, including an exception from `sink` or Refuse.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(f, &zip_fclose);
    // The bytes are counted as they inflate: an entry holding more than it
    // declares is damaged, and stops there.
    std::vector<char> buffer(std::size_t{1} << 18);
    zip_uint64_t got = 0;
    for (;;) {
        zip_int64_t r = zip_fread(f, buffer.data(), buffer.size());
        if (r < 0)
            Refuse(kDamaged, "The part \"" + name + "\" of the workbook package is truncated or damaged");
        if (r == 0) break;
        got += static_cast<zip_uint64_t>(r);
        // Tested before the piece is handed on, so `sink` never gets more than the declared size.
        // Pieces already delivered are not taken back: a caller must drop them when this raises.
        if (got > st.size)
            Refuse(kDamaged, "The part \"" + name + "\" of the workbook package holds more than it declares");
        sink(buffer.data(), static_cast<std::size_t>(r));
    }
    if (got != st.size)
        Refuse(kDamaged, "The part \"" + name + "\" of the workbook package is truncated or damaged");
    // Counts only parts streamed to the end, and counts a part again each time it is read.
    total_ += st.size;
}

std::string ZipReader::Read(const std::string& name, std::uint64_t limit) {
    std::string out;
    const std::uint64_t declared = DeclaredSize(name);
    // Space is reserved only for a size within the limits, so an entry declaring a huge size costs
    // no memory before Stream refuses it.
    if (declared <= std::min(limit, limits_.maxPartBytes)) out.reserve(static_cast<size_t>(declared));
    Stream(
        name, [&](const char* data, std::size_t size) { out.append(data, size); }, limit);
    return out;
}

} // namespace qel::xlsx::detail
