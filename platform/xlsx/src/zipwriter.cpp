#include "zipio.h"

#include "qel/error.h"

#include <minizip/zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qel::xlsx::detail {

namespace {

// The permission bits a new file gets, or those of the file it replaces.
mode_t TargetMode(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The temporary file's name pattern beside `base` in `folder`: the file's own
// name when that fits the folder's bound on names, else cut short (at a whole
// character) so that every name the folder takes can be saved.
std::string TempPattern(const std::string& folder, const std::string& base) {
    long most = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = NAME_MAX;
    const std::string prefix = ".~", suffix = ".XXXXXX";
    const size_t room = static_cast<size_t>(most) > prefix.size() + suffix.size()
                            ? static_cast<size_t>(most) - prefix.size() - suffix.size()
                            : 0;
    size_t keep = std::min(base.size(), room);
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    return folder + prefix + base.substr(0, keep) + suffix;
}

[[noreturn]] void CannotWrite(const std::string& target, int error) {
    qel::Raise(kCannotWrite, kErrorSource, "Cannot write the file \"" + target + "\": " + std::strerror(error));
}

// Refuses a file the user may not write. The rename would replace it all
// the same (it needs only the folder's permission), so the check is made
// here: the system's answer for the user, and the permission bits
// themselves, since the superuser passes the system's check.
void RefuseReadOnly(const std::string& target, const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if ((st.st_mode & 0222) == 0)
        qel::Raise(kReadOnly, kErrorSource,
                   "The file \"" + target + "\" is read-only: its permissions let no one write it");
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS))
        qel::Raise(kReadOnly, kErrorSource,
                   "The file \"" + target + "\" is read-only for you (" + std::strerror(errno) + ")");
}

// minizip's file functions over stdio, recording the first error number of
// a failed write, flush or close where the writer can give it to the user.
struct ZipFile {
    FILE* f;
    int* error;
};

void Record(int* error) {
    if (*error == 0) *error = errno ? errno : EIO;
}

voidpf OpenFile(voidpf opaque, const void* name, int mode) {
    const char* how = (mode & ZLIB_FILEFUNC_MODE_CREATE)                                      ? "wb"
                      : (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ ? "rb"
                                                                                              : "r+b";
    FILE* f = std::fopen(static_cast<const char*>(name), how);
    if (!f) {
        Record(static_cast<int*>(opaque));
        return nullptr;
    }
    return new ZipFile{f, static_cast<int*>(opaque)};
}

uLong ReadFile(voidpf, voidpf stream, void* buf, uLong size) {
    return std::fread(buf, 1, size, static_cast<ZipFile*>(stream)->f);
}

uLong WriteFile(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* z = static_cast<ZipFile*>(stream);
    const size_t written = std::fwrite(buf, 1, size, z->f);
    if (written < size) Record(z->error);
    return static_cast<uLong>(written);
}

ZPOS64_T TellFile(voidpf, voidpf stream) {
    auto* z = static_cast<ZipFile*>(stream);
    const off_t at = ::ftello(z->f);
    if (at >= 0) return static_cast<ZPOS64_T>(at);
    Record(z->error);
    return static_cast<ZPOS64_T>(-1);
}

// A seek writes out what the stream holds first, so it can fail as a write does.
long SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* z = static_cast<ZipFile*>(stream);
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    if (::fseeko(z->f, static_cast<off_t>(offset), whence) == 0) return 0;
    Record(z->error);
    return -1;
}

// The data is on the disk before the writer renames the file.
int CloseFile(voidpf, voidpf stream) {
    auto* z = static_cast<ZipFile*>(stream);
    bool ok = std::fflush(z->f) == 0 && ::fsync(::fileno(z->f)) == 0;
    if (!ok) Record(z->error);
    if (std::fclose(z->f) != 0) {
        Record(z->error);
        ok = false;
    }
    delete z;
    return ok ? 0 : -1;
}

int FileError(voidpf, voidpf stream) {
    return std::ferror(static_cast<ZipFile*>(stream)->f);
}

} // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA || hasB) return hasA && hasB && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return followLinks(a) == followLinks(b);
}

// ---------------------------------------------------------------- writing

ZipWriter::ZipWriter(std::string target) : target_(std::move(target)) {
    file_ = followLinks(target_);
    RefuseReadOnly(target_, file_);
    struct stat st {};
    replacing_ = ::stat(file_.c_str(), &st) == 0;
    size_t slash = file_.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : file_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? file_ : file_.substr(slash + 1);
    std::string pattern = TempPattern(folder, base);
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) {
        const int error = errno;
        // The file may be writable, but a save makes a new file beside it.
        if (error == EACCES || error == EPERM || error == EROFS) {
            const std::string named = folder.size() > 1 ? folder.substr(0, folder.size() - 1)
                                      : folder.empty()  ? "."
                                                        : folder;
            qel::Raise(kReadOnly, kErrorSource,
                       "Cannot save \"" + target_ + "\": its folder \"" + named +
                           "\" is read-only for you (" + std::strerror(error) + ")");
        }
        CannotWrite(target_, error);
    }
    ::close(fd);
    temp_ = buf.data();
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenFile;
    functions.zread_file = ReadFile;
    functions.zwrite_file = WriteFile;
    functions.ztell64_file = TellFile;
    functions.zseek64_file = SeekFile;
    functions.zclose_file = CloseFile;
    functions.zerror_file = FileError;
    functions.opaque = &errno_;
    zip_ = zipOpen2_64(temp_.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip_) {
        std::remove(temp_.c_str());
        temp_.clear();
        CannotWrite(target_, errno_ ? errno_ : EIO);
    }
}

ZipWriter::~ZipWriter() {
    if (zip_) {
        if (inPart_) zipCloseFileInZip(zip_);
        zipClose(zip_, nullptr);
    }
    if (!temp_.empty()) std::remove(temp_.c_str());
}

void ZipWriter::Fail() {
    std::string text = "Cannot write the file \"" + target_ + "\": " +
                       (errno_ ? std::strerror(errno_) : "the workbook package could not be completed");
    if (replacing_) text += "; the previous file is unchanged";
    qel::Raise(kCannotWrite, kErrorSource, text);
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
        Fail();
    inPart_ = true;
}

void ZipWriter::Write(const char* data, std::size_t size) {
    while (size > 0) {
        unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        if (zipWriteInFileInZip(zip_, data, chunk) != ZIP_OK) Fail();
        data += chunk;
        size -= chunk;
    }
}

void ZipWriter::EndPart() {
    inPart_ = false;
    if (zipCloseFileInZip(zip_) != ZIP_OK) Fail();
}

void ZipWriter::Commit() {
    void* z = zip_;
    zip_ = nullptr;
    if (zipClose(z, nullptr) != ZIP_OK) Fail();
    struct stat st {};
    const bool there = ::stat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Other names of the file read what was saved: the complete package is
    // written into the file itself rather than taking its place.
    if (there && st.st_nlink > 1) {
        WriteThrough();
        return;
    }
    // The owner and group stay where the user may set them (the owner only
    // the superuser may), then the mode, which a change of owner may clear
    // bits of.
    if (there && ::chown(temp_.c_str(), st.st_uid, st.st_gid) != 0 &&
        ::chown(temp_.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
        // A group the user is not in: the file gets the user's own.
    }
    ::chmod(temp_.c_str(), TargetMode(file_));
    if (std::rename(temp_.c_str(), file_.c_str()) != 0) {
        errno_ = errno;
        Fail();
    }
    temp_.clear();
}

void ZipWriter::WriteThrough() {
    const int from = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = from < 0 ? -1 : ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);
    int error = from < 0 || to < 0 ? errno : 0;
    bool touched = false; // the file holds some of the new bytes
    std::vector<char> chunk(1 << 20);
    off_t size = 0;
    while (error == 0) {
        const ssize_t n = ::read(from, chunk.data(), chunk.size());
        if (n <= 0) {
            if (n < 0) error = errno;
            break;
        }
        for (ssize_t done = 0; done < n && error == 0;) {
            const ssize_t w = ::write(to, chunk.data() + done, static_cast<size_t>(n - done));
            if (w < 0)
                error = errno;
            else
                done += w;
            touched = touched || w > 0;
        }
        size += n;
    }
    if (error == 0 && (::ftruncate(to, size) != 0 || ::fsync(to) != 0)) error = errno;
    if (to >= 0 && ::close(to) != 0 && error == 0) error = errno;
    if (from >= 0) ::close(from);
    if (error == 0) {
        std::remove(temp_.c_str());
        temp_.clear();
        return;
    }
    errno_ = error;
    if (!touched) Fail();
    // The file is half written: the complete package stays where it was made.
    const std::string kept = std::exchange(temp_, std::string());
    qel::Raise(kCannotWrite, kErrorSource,
               "Cannot write the file \"" + target_ + "\": " + std::strerror(error) +
                   "; the workbook was saved whole in \"" + kept + "\"");
}

} // namespace qel::xlsx::detail

namespace qel::xlsx {

std::string followLinks(const std::string& path) {
    namespace fs = std::filesystem;
    std::string file = path;
    // The system's own bound on links followed in one path.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec)) || ec) return file;
        fs::path to = fs::read_symlink(file, ec);
        if (ec) return file;
        file = (to.is_absolute() ? to : fs::path(file).parent_path() / to).string();
    }
    detail::CannotWrite(path, ELOOP);
}

} // namespace qel::xlsx
