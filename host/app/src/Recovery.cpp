#include "Recovery.h"

#include "qel/error.h"
#include "qel/settings.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qelWorkbench::app::recovery {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsKey = "Software\\Corvane, LLC\\QEL Tools 3\\Workbench";
constexpr const char* kIntervalValue = "RecoveryMinutes";
constexpr const char* kIndexHeader = "qelWorkbench recovery 1";
constexpr const char* kIndexFile = "index.txt";
constexpr const char* kLocksHeader = "qelWorkbench locks 1";
constexpr const char* kLocksFile = "locks.txt";
constexpr const char* kLockFile = "session.lock";
constexpr const char* kSessionPrefix = "session-";

[[noreturn]] void Fail(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else {
            if (line[i] == '\\' && i + 1 < line.size()) fields.back() += line[i++];
            fields.back() += line[i];
        }
    }
    return fields;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The lock of a session folder, taken without waiting; -1 while another
// process holds it (or the file cannot be opened).
int TryLock(const fs::path& file, bool create) {
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A copy of a session whose index was lost: named after its file, dated by it.
std::vector<Entry> EntriesFromFiles(const fs::path& folder) {
    std::vector<Entry> out;
    std::error_code ec;
    for (const fs::directory_entry& f : fs::directory_iterator(folder, ec)) {
        if (f.path().extension() != ".xlsx" && f.path().extension() != ".xlsm") continue;
        Entry e;
        e.copy = e.name = f.path().filename().string();
        auto when = fs::last_write_time(f.path(), ec);
        if (!ec)
            e.time = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::file_clock::to_sys(when).time_since_epoch())
                         .count();
        out.push_back(e);
    }
    return out;
}

} // namespace

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

fs::path DefaultRoot() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return fs::path(state) / "qeltools" / "recovery";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return fs::path(home) / ".local" / "state" / "qeltools" / "recovery";
}

Interval ReadInterval() {
    // Beyond a day is as good as never; the timer takes at most about 24 days.
    constexpr long kDay = 24 * 60;
    Interval out;
    qel::settings::Store store;
    auto v = store.QueryValue(qel::settings::HKEY_CURRENT_USER, kSettingsKey, kIntervalValue);
    if (!v) return out;
    if (v->type == qel::settings::REG_DWORD) {
        out.minutes = std::min<long>(static_cast<long>(v->AsDword()), kDay);
        return out;
    }
    // Written by hand as a text: digits, perhaps between blanks.
    if (v->type == qel::settings::REG_SZ) {
        const size_t first = v->data.find_first_not_of(' ');
        const size_t last = v->data.find_last_not_of(' ');
        const std::string digits = first == std::string::npos ? std::string() : v->data.substr(first, last - first + 1);
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
            long minutes = 0;
            // A number beyond what a long holds is beyond a day too.
            const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), minutes);
            out.minutes = read.ec == std::errc::result_out_of_range ? kDay : std::min(minutes, kDay);
            return out;
        }
    }
    const std::string shown = v->type == qel::settings::REG_SZ ? "\"" + v->data + "\"" : "a value";
    out.problem = std::string("The setting ") + kIntervalValue + " holds " + shown +
                  ", which is no whole number of minutes: recovery copies are written every " +
                  std::to_string(out.minutes) + " minutes.";
    return out;
}

// ---------------------------------------------------------------- the index

namespace {

// `text` as the whole of `file`, or the file as it was.
void WriteWhole(const fs::path& file, const std::string& text) {
    std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) Fail("Cannot write " + file.string(), errno);
    const char* p = text.data();
    size_t left = text.size();
    int error = 0;
    while (left > 0 && !error) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), file.c_str()) != 0) error = errno;
    if (error) {
        std::remove(temp.c_str());
        Fail("Cannot write " + file.string(), error);
    }
}

// The fields of each line after `header`, the first one.
std::vector<std::vector<std::string>> ReadLines(const fs::path& file, const char* header, const char* what) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != header)
        throw std::runtime_error(std::string("No ") + what + " in " + file.string());
    std::vector<std::vector<std::string>> out;
    while (std::getline(in, line))
        out.push_back(Split(line));
    return out;
}

} // namespace

void WriteIndex(const fs::path& file, const std::vector<Entry>& entries) {
    std::string text = std::string(kIndexHeader) + "\n";
    for (const Entry& e : entries)
        text += Escape(e.copy) + "\t" + std::to_string(e.time) + "\t" + Escape(e.folder) + "\t" +
                Escape(e.name) + "\t" + Escape(e.lock) + "\n";
    WriteWhole(file, text);
}

std::vector<Entry> ReadIndex(const fs::path& file) {
    std::vector<Entry> out;
    for (const std::vector<std::string>& f : ReadLines(file, kIndexHeader, "recovery index")) {
        // An earlier release wrote no lock line.
        if (f.size() != 4 && f.size() != 5) throw std::runtime_error("A damaged line in " + file.string());
        Entry e;
        e.copy = Unescape(f[0]);
        char* end = nullptr;
        e.time = std::strtoll(f[1].c_str(), &end, 10);
        e.folder = Unescape(f[2]);
        e.name = Unescape(f[3]);
        if (f.size() == 5) e.lock = Unescape(f[4]);
        // A copy's name never leads out of its folder.
        if (e.copy.empty() || e.copy.find('/') != std::string::npos || e.copy[0] == '.' || !end || *end)
            throw std::runtime_error("A damaged line in " + file.string());
        out.push_back(std::move(e));
    }
    return out;
}

void WriteLocks(const fs::path& file, const std::vector<fileguard::Placed>& locks) {
    std::string text = std::string(kLocksHeader) + "\n";
    for (const fileguard::Placed& l : locks)
        text += Escape(l.file) + "\t" + std::to_string(l.dev) + "\t" + std::to_string(l.ino) + "\t" +
                Escape(l.line) + "\n";
    WriteWhole(file, text);
}

std::vector<fileguard::Placed> ReadLocks(const fs::path& file) {
    std::vector<fileguard::Placed> out;
    for (const std::vector<std::string>& f : ReadLines(file, kLocksHeader, "record of locks")) {
        fileguard::Placed l;
        std::uint64_t dev = 0, ino = 0;
        const auto number = [](const std::string& text, std::uint64_t& n) {
            const auto read = std::from_chars(text.data(), text.data() + text.size(), n);
            return !text.empty() && read.ec == std::errc() && read.ptr == text.data() + text.size();
        };
        if (f.size() != 4 || !number(f[1], dev) || !number(f[2], ino))
            throw std::runtime_error("A damaged line in " + file.string());
        l.file = Unescape(f[0]);
        l.dev = static_cast<dev_t>(dev);
        l.ino = static_cast<ino_t>(ino);
        l.line = Unescape(f[3]);
        // Only a lock file: the record names no other file for a later start to remove.
        if (l.file.empty() || l.file[0] != '/' || l.line.empty() ||
            fs::path(l.file).filename().string().rfind(".~lock.", 0) != 0)
            throw std::runtime_error("A damaged line in " + file.string());
        out.push_back(std::move(l));
    }
    return out;
}

// ---------------------------------------------------------------- this session

Session::Session(fs::path root, CopyWriter write, LockLineOf lockOf)
    : root_(std::move(root)), write_(std::move(write)), lockOf_(std::move(lockOf)) {}

Session::~Session() {
    End();
}

std::vector<Entry> Session::Entries() const {
    std::vector<Entry> out;
    for (const auto& [book, k] : kept_)
        out.push_back(k.entry);
    return out;
}

Session::Mark Session::MarkOf(qelxl::Workbook& book) const {
    Mark m;
    m.revision = book.Revision();
    m.name = book.FullName();
    if (lockOf_) m.lock = lockOf_(book);
    return m;
}

void Session::Open() {
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec) throw std::runtime_error("Cannot make the folder " + root_.string() + ": " + ec.message());
    // The folder takes its final name only once its lock is held: a program
    // starting now never sees it unlocked.
    std::string made = (root_ / ".new-XXXXXX").string();
    if (!::mkdtemp(made.data())) Fail("Cannot make a folder in " + root_.string(), errno);
    int fd = TryLock(fs::path(made) / kLockFile, true);
    if (fd < 0) {
        int error = errno;
        fs::remove_all(made, ec);
        Fail("Cannot lock " + made, error);
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] ssize_t written = ::write(fd, pid.data(), pid.size());
    // The folder never lies there without the record of the locks.
    try {
        WriteLocks(fs::path(made) / kLocksFile, locks_);
    } catch (const std::exception&) {
        ::close(fd);
        fs::remove_all(made, ec);
        throw;
    }
    fs::path final = root_ / (kSessionPrefix + fs::path(made).filename().string().substr(5));
    if (std::rename(made.c_str(), final.c_str()) != 0) {
        int error = errno;
        ::close(fd);
        fs::remove_all(made, ec);
        Fail("Cannot name " + final.string(), error);
    }
    folder_ = final;
    lock_ = fd;
}

void Session::SaveIndex() {
    std::vector<Entry> entries = Entries();
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.copy < b.copy; });
    WriteIndex(folder_ / kIndexFile, entries);
}

void Session::Drop(const qelxl::Workbook* book) {
    auto it = kept_.find(book);
    if (it == kept_.end()) return;
    std::error_code ec;
    fs::remove(folder_ / it->second.entry.copy, ec);
    kept_.erase(it);
}

std::string Session::NewCopyName(const qelxl::Workbook& book) {
    std::string ext = fs::path(book.GetName()).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return "book-" + std::to_string(++next_) + (ext == ".xlsm" ? ".xlsm" : ".xlsx");
}

void Session::Adopt(qelxl::Workbook& book, const fs::path& copy, std::int64_t time) {
    if (folder_.empty()) Open();
    Kept k;
    k.entry.copy = NewCopyName(book);
    k.entry.time = time;
    k.entry.name = book.GetName();
    k.entry.folder = book.Path();
    k.mark = MarkOf(book);
    k.entry.lock = k.mark.lock;
    const fs::path mine = folder_ / k.entry.copy;
    // A second name for the same file: nothing to write, and the copy is
    // never missing from both folders at once.
    if (::link(copy.c_str(), mine.c_str()) != 0) {
        std::error_code ec;
        fs::copy_file(copy, mine, fs::copy_options::overwrite_existing, ec);
        if (ec) throw std::runtime_error("Cannot keep the copy " + copy.string() + ": " + ec.message());
    }
    kept_[&book] = std::move(k);
    try {
        SaveIndex();
    } catch (const std::exception&) {
        Drop(&book);
        Tidy();
        throw;
    }
}

void Session::Forget(const std::vector<qelxl::Workbook*>& open) {
    std::vector<const qelxl::Workbook*> gone;
    for (const auto& [book, k] : kept_) {
        auto found = std::find(open.begin(), open.end(), book);
        // Only books still open are looked at; the others may be freed.
        if (found == open.end() || (*found)->Saved()) gone.push_back(book);
    }
    if (gone.empty()) return;
    for (const qelxl::Workbook* book : gone)
        Drop(book);
    Tidy();
    if (folder_.empty()) return;
    try {
        SaveIndex();
    } catch (const std::exception&) {
        // The index may name a copy that is gone: the next start drops that line.
    }
}

void Session::Tidy() {
    if (kept_.empty() && locks_.empty() && !Writing() && !folder_.empty()) End();
}

void Session::RecordLocks(std::vector<fileguard::Placed> locks) {
    locks_ = std::move(locks);
    // A folder removed under us is made anew, as for a copy.
    if (std::error_code ec; !Writing() && !folder_.empty() && !fs::is_directory(folder_, ec)) Leave();
    try {
        if (!folder_.empty())
            WriteLocks(folder_ / kLocksFile, locks_);
        else if (!locks_.empty())
            Open();
    } catch (const std::exception&) {
        // Unrecorded, a lock stays after a crash, as another program's
        // would: the user is asked about it then, and nothing is lost.
    }
    Tidy();
}

std::vector<Session::Job> Session::Due(const std::vector<qelxl::Workbook*>& open, std::string& failure) {
    // A folder removed under us (a cleaner of the state folder) is made anew, every copy with it.
    if (std::error_code ec; !folder_.empty() && !fs::is_directory(folder_, ec)) Leave();
    std::vector<Job> jobs;
    for (qelxl::Workbook* book : open) {
        if (book->Saved()) continue;
        Mark mark = MarkOf(*book);
        auto it = kept_.find(book);
        if (it != kept_.end() && it->second.mark == mark) continue;
        Job job{book, {}};
        if (it != kept_.end())
            job.kept.entry = it->second.entry;
        else
            job.kept.entry.copy = NewCopyName(*book);
        job.kept.entry.name = book->GetName();
        job.kept.entry.folder = book->Path();
        job.kept.entry.lock = mark.lock;
        job.kept.mark = std::move(mark);
        jobs.push_back(std::move(job));
    }
    if (!jobs.empty() && folder_.empty()) {
        try {
            Open();
        } catch (const std::exception& error) {
            failure = error.what();
            return {};
        }
    }
    return jobs;
}

std::vector<std::string> Session::Write(const std::vector<Job>& jobs) {
    std::vector<std::string> results;
    for (const Job& job : jobs) {
        try {
            write_(*job.book, (folder_ / job.kept.entry.copy).string());
            results.emplace_back();
        } catch (const qel::Error& error) {
            results.push_back(error.Description().empty() ? "the copy failed" : error.Description());
        } catch (const std::exception& error) {
            results.push_back(*error.what() ? error.what() : "the copy failed");
        }
    }
    return results;
}

std::string Session::Record(const std::vector<Job>& jobs, const std::vector<std::string>& results,
                            const std::vector<qelxl::Workbook*>& open) {
    std::string failure;
    bool wrote = false;
    const std::int64_t now = Now();
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        // The same address and name: not another workbook made since in its place.
        const bool stillOpen = std::find(open.begin(), open.end(), job.book) != open.end() &&
                               job.book->GetName() == job.kept.entry.name;
        if (!stillOpen) {
            // Closed while its copy was written: the copy goes too.
            if (!kept_.count(job.book)) {
                std::error_code ec;
                fs::remove(folder_ / job.kept.entry.copy, ec);
            }
            continue;
        }
        if (!results[i].empty()) {
            if (failure.empty()) failure = results[i];
            continue;
        }
        Kept k = job.kept;
        k.entry.time = now;
        kept_[job.book] = std::move(k);
        wrote = true;
    }
    if (wrote) {
        try {
            SaveIndex();
        } catch (const std::exception& error) {
            if (failure.empty()) failure = error.what();
            // Written again at the next copy.
            for (auto& [book, k] : kept_)
                k.mark = {};
        }
    }
    Tidy();
    return failure;
}

std::string Session::StartKeep(const std::vector<qelxl::Workbook*>& open) {
    if (Writing()) return {};
    Forget(open);
    std::string failure;
    std::vector<Job> jobs = Due(open, failure);
    if (jobs.empty()) return failure;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Record(jobs, Write(jobs), open);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return Record(jobs, Write(jobs), open);
    }
    if (pid == 0) {
        // The child: nothing but the writer, then out without running any
        // of the parent's exit handlers. It keeps only its pipe: the session
        // lock held here would outlive a crash of the parent (and hide its
        // copies from the next start), and the window's X connection is none
        // of its business. It dies with the parent, so that no copy lands in
        // a folder the next start is already offering or removing.
        if (fds[1] > 3) ::close_range(3, static_cast<unsigned>(fds[1]) - 1, 0);
        ::close_range(static_cast<unsigned>(fds[1]) + 1, ~0U, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent's way of ending by a signal needs the pipe closed above.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        if (::getppid() != parent) ::_exit(1);
        std::string report;
        for (const std::string& r : Write(jobs))
            report += Escape(r) + "\n";
        const char* p = report.data();
        size_t left = report.size();
        while (left > 0) {
            ssize_t n = ::write(fds[1], p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    child_ = {pid, fds[0], std::move(jobs), std::chrono::steady_clock::now()};
    return {};
}

std::string Session::Finish(const std::vector<qelxl::Workbook*>& open, std::chrono::milliseconds patience) {
    if (!Writing()) return {};
    pollfd ready{child_.fd, POLLIN, 0};
    int r = 0;
    while ((r = ::poll(&ready, 1, static_cast<int>(patience.count()))) < 0 && errno == EINTR) {
    }
    if (r != 0) return Collect(open, "the program that wrote the copy ended early");
    Stop(open);
    std::string failure;
    std::vector<Job> jobs = Due(open, failure);
    return jobs.empty() ? failure : Record(jobs, Write(jobs), open);
}

std::string Session::Stop(const std::vector<qelxl::Workbook*>& open) {
    if (!Writing()) return {};
    ::kill(child_.pid, SIGKILL);
    std::string failure = Collect(open, "the copy took too long and was stopped");
    // A writer killed mid-copy leaves its temporary file behind.
    std::error_code ec;
    if (!folder_.empty())
        for (const fs::directory_entry& f : fs::directory_iterator(folder_, ec))
            if (f.path().filename().string().rfind(".~", 0) == 0) fs::remove(f.path(), ec);
    return failure;
}

std::string Session::Collect(const std::vector<qelxl::Workbook*>& open, const std::string& early) {
    std::string report;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(child_.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buffer, static_cast<size_t>(n));
    }
    ::close(child_.fd);
    int status = 0;
    while (::waitpid(child_.pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::vector<Job> jobs = std::move(child_.jobs);
    child_ = {};
    std::vector<std::string> results;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        results.push_back(Unescape(line));
    // A child that died before its report leaves those copies unwritten.
    results.resize(jobs.size(), early);
    return Record(jobs, results, open);
}

std::string Session::KeepHere(const std::vector<qelxl::Workbook*>& open) {
    Stop(open);
    Forget(open);
    std::string failure;
    std::vector<Job> jobs = Due(open, failure);
    return jobs.empty() ? failure : Record(jobs, Write(jobs), open);
}

void Session::Leave() {
    kept_.clear();
    folder_.clear();
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

void Session::End() {
    if (Writing()) {
        ::kill(child_.pid, SIGKILL);
        ::close(child_.fd);
        while (::waitpid(child_.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = {};
    }
    kept_.clear();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

// ---------------------------------------------------------------- sessions that ended badly

std::vector<Leftover> Leftover::Find(const fs::path& root) {
    std::vector<Leftover> out;
    std::error_code ec;
    for (const fs::directory_entry& d : fs::directory_iterator(root, ec)) {
        const std::string name = d.path().filename().string();
        // Only a real folder: through a link, its "copies" could be any files, and Discard would delete them.
        if (name.rfind(kSessionPrefix, 0) != 0 || d.is_symlink(ec) || !d.is_directory(ec)) continue;
        // Never made here: a folder whose lock file is gone is being removed by
        // the program holding it, and a new one would be no lock of its.
        int fd = TryLock(d.path() / kLockFile, false);
        if (fd < 0) continue; // its program runs
        Leftover l;
        l.folder_ = d.path();
        l.lock_ = fd;
        try {
            l.entries_ = ReadIndex(d.path() / kIndexFile);
        } catch (const std::exception&) {
            l.entries_ = EntriesFromFiles(d.path());
        }
        try {
            l.locks_ = ReadLocks(d.path() / kLocksFile);
        } catch (const std::exception&) {
            // An earlier release's session, or one whose record could not be
            // kept current: its locks are not known, and are left alone.
        }
        if (l.entries_.empty() && l.locks_.empty()) {
            // Nothing to offer or remove: a session that ended between its copies.
            fs::remove_all(d.path(), ec);
            continue;
        }
        out.push_back(std::move(l));
    }
    auto first = [](const Leftover& l) {
        std::int64_t t = std::numeric_limits<std::int64_t>::max();
        for (const Entry& e : l.entries_)
            t = std::min(t, e.time);
        return t;
    };
    std::sort(out.begin(), out.end(),
              [&](const Leftover& a, const Leftover& b) { return first(a) < first(b); });
    return out;
}

Leftover::~Leftover() {
    if (lock_ >= 0) ::close(lock_);
}

Leftover::Leftover(Leftover&& other) noexcept
    : folder_(std::move(other.folder_)), entries_(std::move(other.entries_)), locks_(std::move(other.locks_)),
      lock_(other.lock_) {
    other.lock_ = -1;
}

Leftover& Leftover::operator=(Leftover&& other) noexcept {
    if (this != &other) {
        if (lock_ >= 0) ::close(lock_);
        folder_ = std::move(other.folder_);
        entries_ = std::move(other.entries_);
        locks_ = std::move(other.locks_);
        lock_ = other.lock_;
        other.lock_ = -1;
    }
    return *this;
}

void Leftover::Remove(const Entry& e) {
    auto it = std::find(entries_.begin(), entries_.end(), e);
    if (it == entries_.end()) return;
    std::error_code ec;
    fs::remove(folder_ / e.copy, ec);
    entries_.erase(it);
    Tidy();
    if (folder_.empty()) return;
    try {
        WriteIndex(folder_ / kIndexFile, entries_);
    } catch (const std::exception&) {
        // The index still names the removed copy: the next start drops that line.
    }
}

std::optional<fileguard::Placed> Leftover::LockAt(const std::string& file) const {
    for (const fileguard::Placed& l : locks_)
        if (l.file == file) return l;
    return std::nullopt;
}

void Leftover::Forget(const std::string& file) {
    if (std::erase_if(locks_, [&](const fileguard::Placed& l) { return l.file == file; }) == 0) return;
    Tidy();
    if (folder_.empty()) return;
    try {
        WriteLocks(folder_ / kLocksFile, locks_);
    } catch (const std::exception&) {
        // A record that cannot be kept current is none: a later start would take it for the truth.
        std::error_code ec;
        fs::remove(folder_ / kLocksFile, ec);
    }
}

void Leftover::Tidy() {
    if (!entries_.empty() || !locks_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
}

} // namespace qelWorkbench::app::recovery
