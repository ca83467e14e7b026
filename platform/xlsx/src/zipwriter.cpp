#include "zipio.h"

#include "qel/error.h"

#include <minizip/zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace qel::xlsx::detail {

namespace {

// The permission bits a new file gets, or those of the file it replaces.
mode_t TargetMode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

// ---------------------------------------------------------------- writing

ZipWriter::ZipWriter(std::string target) : target_(std::move(target)) {
    size_t slash = target_.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = (slash == std::string::npos ? std::string() : folder) + ".~" + base + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0)
        qel::Raise(kCannotWrite, kErrorSource,
                   "Cannot write the file \"" + target_ + "\": " + std::strerror(errno));
    ::close(fd);
    temp_ = buf.data();
    zip_ = zipOpen64(temp_.c_str(), APPEND_STATUS_CREATE);
    if (!zip_) {
        std::remove(temp_.c_str());
        qel::Raise(kCannotWrite, kErrorSource, "Cannot write the file \"" + target_ + "\"");
    }
}

ZipWriter::~ZipWriter() {
    if (zip_) {
        if (inPart_) zipCloseFileInZip(zip_);
        zipClose(zip_, nullptr);
    }
    if (!temp_.empty()) std::remove(temp_.c_str());
}

void ZipWriter::Fail(const std::string& what) {
    qel::Raise(kCannotWrite, kErrorSource,
               "Cannot write the file \"" + target_ + "\" (" + what + "); the previous file is unchanged");
}

void ZipWriter::BeginPart(const std::string& name) {
    zip_fileinfo info{};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    info.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
    // Fast deflate: the sheets are large and compress well even so.
    if (zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 0) !=
        ZIP_OK)
        Fail(name);
    inPart_ = true;
    part_ = name;
}

void ZipWriter::Write(const char* data, std::size_t size) {
    while (size > 0) {
        unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        if (zipWriteInFileInZip(zip_, data, chunk) != ZIP_OK) Fail(part_);
        data += chunk;
        size -= chunk;
    }
}

void ZipWriter::EndPart() {
    inPart_ = false;
    if (zipCloseFileInZip(zip_) != ZIP_OK) Fail(part_);
}

void ZipWriter::Commit() {
    void* z = zip_;
    zip_ = nullptr;
    if (zipClose(z, nullptr) != ZIP_OK) Fail("closing the package");
    // The data is on the disk before the name moves.
    FILE* f = std::fopen(temp_.c_str(), "rb");
    bool synced = f && ::fsync(::fileno(f)) == 0;
    if (f) std::fclose(f);
    if (!synced) Fail("flushing the package");
    ::chmod(temp_.c_str(), TargetMode(target_));
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) Fail(std::strerror(errno));
    temp_.clear();
}

} // namespace qel::xlsx::detail
