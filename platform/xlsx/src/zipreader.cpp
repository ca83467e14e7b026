#include "zipio.h"

#include "qel/error.h"

#include <zip.h>

#include <algorithm>
#include <cctype>

namespace qel::xlsx::detail {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// ---------------------------------------------------------------- reading

namespace {

[[noreturn]] void Refuse(long number, const std::string& what) {
    qel::Raise(number, kErrorSource, what);
}

} // namespace

ZipReader::ZipReader(std::string bytes, const Limits& limits) : bytes_(std::move(bytes)), limits_(limits) {
    // Every zip archive starts with a "PK" header; anything else is no
    // package at all (libzip would take an empty buffer for an empty one).
    bool looksZip = bytes_.size() >= 4 && bytes_.compare(0, 2, "PK") == 0;
    if (!looksZip) Refuse(kNotAPackage, "The file is not a workbook package (no zip archive)");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (!src) Refuse(kNotAPackage, "The file is not a workbook package");
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!z) {
        int code = zip_error_code_zip(&error);
        zip_source_free(src);
        zip_error_fini(&error);
        if (looksZip || code == ZIP_ER_INCONS)
            Refuse(kDamaged, "The workbook package is truncated or damaged (its table of contents cannot be read)");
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
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names_.push_back(name ? name : "");
    }
}

ZipReader::~ZipReader() {
    if (zip_) zip_discard(static_cast<zip_t*>(zip_));
}

bool ZipReader::Has(const std::string& name) const {
    std::string key = Lower(name);
    return std::any_of(names_.begin(), names_.end(), [&](const std::string& n) { return Lower(n) == key; });
}

std::string ZipReader::Read(const std::string& name) {
    zip_t* z = static_cast<zip_t*>(zip_);
    std::string key = Lower(name);
    zip_int64_t index = -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (Lower(names_[i]) == key) index = static_cast<zip_int64_t>(i);
    if (index < 0) Refuse(kMissingPart, "The workbook package has no part \"" + name + "\"");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        Refuse(kDamaged, "The part \"" + name + "\" of the workbook package is damaged");
    if (st.size > limits_.maxPartBytes || total_ + st.size > limits_.maxTotalBytes)
        Refuse(kTooLarge, "The part \"" + name + "\" unpacks to " + std::to_string(st.size) +
                              " bytes, more than the reader allows");
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
    if (!f) Refuse(kDamaged, "The part \"" + name + "\" of the workbook package cannot be unpacked");
    std::string out;
    out.resize(static_cast<size_t>(st.size));
    zip_uint64_t got = 0;
    bool bad = false;
    while (got < st.size) {
        zip_int64_t r = zip_fread(f, out.data() + got, st.size - got);
        if (r <= 0) {
            bad = true;
            break;
        }
        got += static_cast<zip_uint64_t>(r);
    }
    // One byte more must be the end: the entry holds no more than it says.
    char extra;
    if (!bad && zip_fread(f, &extra, 1) != 0) bad = true;
    zip_fclose(f);
    if (bad) Refuse(kDamaged, "The part \"" + name + "\" of the workbook package is truncated or damaged");
    total_ += st.size;
    return out;
}

} // namespace qel::xlsx::detail
