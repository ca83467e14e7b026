#include "FileGuard.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace qelWorkbench::app::fileguard {

namespace {

// The other programs escape the separators and the escape itself.
std::string Escape(const std::string& field) {
    std::string out;
    for (char c : field) {
        if (c == ',' || c == ';' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size())
            out.back() += line[++i];
        else if (c == ',')
            out.emplace_back();
        else if (c == ';')
            break;
        else
            out.back() += c;
    }
    return out;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string UserName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string HomeUrl() {
    const passwd* pw = ::getpwuid(::geteuid());
    const char* home = pw && pw->pw_dir ? pw->pw_dir : std::getenv("HOME");
    return std::string("file://") + (home ? home : "/");
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LocalTime(std::time_t t, const char* format = "%Y-%m-%d %H:%M:%S") {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

} // namespace

std::string LockPath(const std::string& path) {
    // Through a link, the lock lies beside the file itself, as the other programs put it
    // (a loop of links, which no save gets through, beside the name given).
    std::string file = path;
    try {
        file = qel::xlsx::followLinks(path);
    } catch (const qel::Error&) {
        // A loop of links: the lock goes beside the name given, as said above.
    }
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    return folder + ".~lock." + FileName(file) + "#";
}

std::optional<LockOwner> ReadLock(const std::string& path) {
    const std::string line = FileText(LockPath(path));
    if (line.empty()) return std::nullopt;
    std::vector<std::string> f = Fields(line);
    f.resize(std::max<size_t>(f.size(), 5));
    return LockOwner{f[0], f[1], f[2], f[3], f[4]};
}

std::string OwnLockLine() {
    const std::string date = LocalTime(std::time(nullptr), "%d.%m.%Y %H:%M");
    return "," + Escape(UserName()) + "," + Escape(HostName()) + "," + Escape(date) + "," +
           Escape(HomeUrl()) + ";";
}

bool SameUserAndHost(const LockOwner& owner) {
    return owner.user == UserName() && owner.host == HostName();
}

Stamp StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

namespace {

// One file, whatever names reach it.
bool SameFile(const Stamp& a, const Stamp& b) {
    return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
}

// The very file as it was: not written, renamed or linked since (a file made
// anew may get the number of one removed).
bool Untouched(const Stamp& was, const Stamp& now) {
    return SameFile(was, now) && was.changed.tv_sec == now.changed.tv_sec &&
           was.changed.tv_nsec == now.changed.tv_nsec;
}

// Writes `line` as the lock file `file` unless a lock lies there already;
// the identity of the file written, nothing when none was.
std::optional<Stamp> PlaceLock(const std::string& file, const std::string& line) {
    // Written whole beside it and linked into place, so that no reader sees it half written.
    // A short temporary name: the lock's own may already be as long as the folder takes.
    std::string temp = file.substr(0, file.find_last_of('/') + 1) + ".~lock.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    // A folder that takes no lock file leaves the file unlocked, as the other programs do.
    if (fd < 0) return std::nullopt;
    const bool written =
        ::fchmod(fd, 0644) == 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    std::optional<Stamp> placed;
    if (written && ::link(temp.c_str(), file.c_str()) == 0) {
        placed = StampOf(temp);
    } else if (written && errno != EEXIST) {
        // A file system without hard links: made only where none lies, then written.
        const int lock = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        struct stat st {};
        if (lock >= 0 && ::fstat(lock, &st) == 0 &&
            ::write(lock, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
            placed = Stamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
        else if (lock >= 0)
            std::remove(file.c_str());
        if (lock >= 0) ::close(lock);
    }
    std::remove(temp.c_str());
    return placed;
}

} // namespace

// ---------------------------------------------------------------- the guard

Guard::~Guard() {
    onLocksChanged = nullptr;
    while (!locks_.empty())
        Unlock(std::string(locks_.begin()->first));
}

std::string Guard::HeldBy(const std::string& path, const qelxl::Workbook* saving) const {
    const std::optional<LockOwner> owner = ReadLock(path);
    if (!owner) return {};
    const std::string file = LockPath(path);
    if (Holds(file)) return {};
    if (const auto b = saving ? books_.find(saving) : books_.end(); b != books_.end()) {
        const Entry& e = b->second;
        // Read before its state: a lock replaced meanwhile shows in the state.
        if (!e.accepted.empty() && e.accepted == FileText(file) && Untouched(e.acceptedLock, StampOf(file)))
            return {};
    }
    std::string who = owner->user.empty() ? owner->name : owner->user;
    if (!owner->name.empty() && owner->name != who) who = owner->name + " (" + who + ")";
    std::string text = "\"" + FileName(path) + "\" is locked for editing by ";
    if (SameUserAndHost(*owner))
        return text + "you (" + who + ") on this computer since " + owner->date +
               ": another program has it open, or one that ended without closing it left the lock.";
    return text + who + (owner->host.empty() ? "" : " on " + owner->host) + " since " + owner->date +
           ": another program has it open.";
}

void Guard::Opened(const qelxl::Workbook& book, const std::string& path) {
    Entry& e = books_[&book];
    const std::string was = std::exchange(e.path, path);
    e.stamp = StampOf(path);
    e.copied.reset();
    Lock(path);
    // The user was asked about another program's lock there just now: a save
    // asks again only once that lock is another, or written anew.
    const std::string file = LockPath(path);
    e.accepted = Holds(file) ? std::string() : FileText(file);
    e.acceptedLock = StampOf(file);
    if (!was.empty() && was != path) ReleaseUnused();
}

void Guard::Recovered(const qelxl::Workbook& book, const std::string& path, std::time_t copied) {
    books_[&book] = {path, std::nullopt, copied, {}, {}};
}

bool Guard::TakeOver(const Placed& lock) {
    // Without its identity the same line may be another program's lock.
    if (lock.line.empty() || lock.ino == 0) return false;
    // The text and the identity of one file, read through one descriptor.
    const int fd = ::open(lock.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text(lock.line.size() + 1, '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    // The same text in another file is another program's, written since.
    if (!known || st.st_dev != lock.dev || st.st_ino != lock.ino ||
        n != static_cast<ssize_t>(lock.line.size()) || text.compare(0, lock.line.size(), lock.line) != 0)
        return false;
    locks_[lock.file] = {lock.line, st.st_dev, st.st_ino};
    Changed();
    return true;
}

std::string Guard::LockLine(const qelxl::Workbook& book) const {
    const auto found = books_.find(&book);
    const Held* held = found == books_.end() ? nullptr : HeldAt(LockPath(found->second.path));
    return held ? held->line : std::string();
}

std::string Guard::ChangedOnDisk(const qelxl::Workbook& book, const std::string& path) const {
    const auto found = books_.find(&book);
    if (found == books_.end()) return {};
    const Entry& e = found->second;
    const Stamp now = StampOf(path);
    // A file gone takes nothing with it when it is written anew.
    if (!now.exists) return {};
    // The workbook's own file by any name: the one its name reaches now, or the one opened or saved here.
    if (path != e.path && !SameFile(now, StampOf(e.path)) && !(e.stamp && SameFile(now, *e.stamp))) return {};
    const std::string file = "The file \"" + path + "\"";
    if (e.copied) {
        if (now.modified.tv_sec <= *e.copied) return {};
        return file + " was changed on disk at " + LocalTime(now.modified.tv_sec) +
               ", after the recovery copy of this workbook was made (" + LocalTime(*e.copied) + ").";
    }
    if (!e.stamp) return {};
    const Stamp& was = *e.stamp;
    std::vector<std::string> changes;
    if (!was.exists)
        changes.push_back("another program made it");
    else if (was.dev != now.dev || was.ino != now.ino)
        changes.push_back("another file has taken its place");
    if (was.exists && was.size != now.size)
        changes.push_back("its size went from " + std::to_string(was.size) + " to " +
                          std::to_string(now.size) + " bytes");
    if (was.modified.tv_sec != now.modified.tv_sec || was.modified.tv_nsec != now.modified.tv_nsec)
        changes.push_back("it was modified at " + LocalTime(now.modified.tv_sec));
    if (changes.empty()) return {};
    std::string text = file + " has changed on disk since it was opened or last saved here: ";
    for (size_t i = 0; i < changes.size(); ++i)
        text += (i ? ", " : "") + changes[i];
    return text + ".";
}

void Guard::Follow(const std::vector<qelxl::Workbook*>& open) {
    // Only books still open are looked at; the others may be freed.
    std::erase_if(books_,
                  [&](const auto& b) { return std::find(open.begin(), open.end(), b.first) == open.end(); });
    ReleaseUnused();
}

void Guard::ReleaseUnused() {
    std::vector<std::string> needed;
    for (const auto& b : books_)
        needed.push_back(LockPath(b.second.path));
    std::vector<std::string> gone;
    for (const auto& l : locks_) {
        // Another name of the same lock file (another form of the folder's path) needs it too.
        const Stamp held = StampOf(l.first);
        if (std::none_of(needed.begin(), needed.end(), [&](const std::string& file) {
                return file == l.first || SameFile(held, StampOf(file));
            }))
            gone.push_back(l.first);
    }
    for (const std::string& file : gone)
        Unlock(file);
}

void Guard::Lock(const std::string& path) {
    const std::string file = LockPath(path);
    if (Holds(file)) return;
    const std::string line = OwnLockLine();
    if (const std::optional<Stamp> made = PlaceLock(file, line)) {
        locks_[file] = {line, made->dev, made->ino};
        Changed();
    }
}

const Guard::Held* Guard::HeldAt(const std::string& file) const {
    const Stamp now = StampOf(file);
    if (!now.exists) return nullptr;
    for (const auto& [name, held] : locks_)
        if (held.dev == now.dev && held.ino == now.ino) return FileText(file) == held.line ? &held : nullptr;
    return nullptr;
}

void Guard::Unlock(const std::string& file) {
    // A lock another program has written over since is its own.
    if (Holds(file)) std::remove(file.c_str());
    if (locks_.erase(file) > 0) Changed();
}

void Guard::Changed() const {
    if (!onLocksChanged) return;
    std::vector<Placed> held;
    for (const auto& [file, h] : locks_)
        held.push_back({file, h.line, h.dev, h.ino});
    onLocksChanged(held);
}

} // namespace qelWorkbench::app::fileguard
