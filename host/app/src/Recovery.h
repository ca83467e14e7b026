// Copies of changed workbooks kept in the user's state folder, so that work
// survives a crash. Each running program keeps its copies in a session folder
// of its own and holds an advisory lock on the folder's lock file while it
// runs; the kernel drops the lock when the process dies, however it dies, so a
// folder whose lock is free belongs to a program that ended without removing
// its copies. The folder also records the lock files the program placed
// beside its workbooks' files, so that the next start can tell the locks a
// program that ended left from those of programs that run. Every file here
// is written through a temporary file and a rename.
#pragma once

#include "FileGuard.h"

#include "qel/sheet/sheet.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelWorkbench::app::recovery {

// $XDG_STATE_HOME/qeltools/recovery, else ~/.local/state/qeltools/recovery.
std::filesystem::path DefaultRoot();

// Minutes between copies from the settings store: 5 unless set, 0 for none.
// The setting is a whole number, written as a number or as a text ("10");
// any other value leaves the 5, and `problem` says so in the user's words.
struct Interval {
    long minutes = 5;
    std::string problem;
};
Interval ReadInterval();

// One copy as the index lists it.
struct Entry {
    std::string copy;      // the copy's file name in its session folder
    std::int64_t time = 0; // when it was written, seconds since the epoch
    std::string name;      // the workbook's name ("Book2", "plan.xlsx")
    std::string folder;    // the workbook's folder; empty when never saved
    std::string lock{};    // the line of the lock file its program wrote for it; empty for none

    std::string FullName() const { return folder.empty() ? name : folder + "/" + name; }
    friend bool operator==(const Entry&, const Entry&) = default;
};

// A field of a line of tab-separated fields with its tabs, line ends and
// backslashes written as escapes, and read back.
std::string Escape(const std::string& s);
std::string Unescape(const std::string& s);

// The index file: one line per copy. Raises std::runtime_error when it cannot
// be written (the previous index stays) or read.
void WriteIndex(const std::filesystem::path& file, const std::vector<Entry>& entries);
std::vector<Entry> ReadIndex(const std::filesystem::path& file);

// The record of the lock files a program holds; raises std::runtime_error
// as the index does (a session of an earlier release has none).
void WriteLocks(const std::filesystem::path& file, const std::vector<fileguard::Placed>& locks);
std::vector<fileguard::Placed> ReadLocks(const std::filesystem::path& file);

// Writes a copy of a workbook (raises qel::Error when it cannot).
using CopyWriter = std::function<void(qelxl::Workbook&, const std::string& path)>;
// The line of the lock file the program holds for a workbook's file; empty for none.
using LockLineOf = std::function<std::string(const qelxl::Workbook&)>;

// This program's copies. They are written either here or, so that the user
// can go on working, by a child process: forked between two commands, it
// holds a snapshot of every workbook as it stood then, writes the copies and
// reports each one's outcome through a pipe; this process then records them.
class Session {
public:
    Session(std::filesystem::path root, CopyWriter write, LockLineOf lockOf = {});
    // An orderly end leaves nothing behind.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts writing a copy of each of `open` that is unsaved and changed
    // since its last copy, in a child process (here when none can be made),
    // after forgetting the copies of workbooks no longer open or saved since.
    // Returns what went wrong before the child started; nothing starts while
    // a child still writes. A failed copy leaves the previous one as it was.
    std::string StartKeep(const std::vector<qelxl::Workbook*>& open);
    // A child writes: its pipe turns readable when it is done.
    bool Writing() const { return child_.pid > 0; }
    int WritingFd() const { return child_.fd; }
    // Waits for the child and records its copies, for the workbooks still
    // in `open`; returns what went wrong, empty when all went well. A child
    // that has not reported within `patience` is stopped and the copies are
    // written here instead (a lock another thread held at the fork, as the
    // sanitizers' allocator may, leaves the child stuck for good).
    std::string Finish(const std::vector<qelxl::Workbook*>& open,
                       std::chrono::milliseconds patience = std::chrono::seconds(20));
    // Whether a child has been writing for longer than `patience`.
    bool Overdue(std::chrono::milliseconds patience) const {
        return Writing() && std::chrono::steady_clock::now() - child_.started > patience;
    }
    // Kills a child that has not finished and records what it reported;
    // the copies it did not report count as not written.
    std::string Stop(const std::vector<qelxl::Workbook*>& open);
    // Only the forgetting.
    void Forget(const std::vector<qelxl::Workbook*>& open);
    // Makes `copy`, a copy another program left, the copy of `book` (just
    // opened from it) in this session, written at `time`: it stays until the
    // workbook is saved, closed or copied again, a crash meanwhile leaves it
    // for the next start, and no program starting meanwhile offers it. The
    // file at `copy` stays for the caller to remove. Raises
    // std::runtime_error when it cannot.
    void Adopt(qelxl::Workbook& book, const std::filesystem::path& copy, std::int64_t time);
    // The program is told to end: stops a child and writes here the copy of
    // each of `open` that is due; returns what went wrong.
    std::string KeepHere(const std::vector<qelxl::Workbook*>& open);
    // The lock files the program holds now, recorded in the session folder
    // (made for them if need be; without it, a lock is left after a crash
    // as any other program's is).
    void RecordLocks(std::vector<fileguard::Placed> locks);
    // Leaves the copies, the record of the locks and the session folder for the next start.
    void Leave();
    // Stops a child, removes every copy and the session folder.
    void End();

    // The session folder; empty until the first copy.
    const std::filesystem::path& Folder() const { return folder_; }
    std::vector<Entry> Entries() const;

private:
    // What the copy was taken from: a workbook whose revision or file name
    // differs has changed since; one whose lock line differs needs it recorded.
    struct Mark {
        std::uint64_t revision = 0;
        std::string name;
        std::string lock;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    struct Kept {
        Entry entry;
        Mark mark;
    };
    // A copy to write: the entry and mark it will be recorded with.
    struct Job {
        qelxl::Workbook* book = nullptr;
        Kept kept;
    };
    struct Child {
        int pid = -1;
        int fd = -1;
        std::vector<Job> jobs;
        std::chrono::steady_clock::time_point started;
    };
    Mark MarkOf(qelxl::Workbook& book) const;
    void Open();
    void Drop(const qelxl::Workbook* book);
    void SaveIndex();
    // The copies due; `failure` says why there are none when the folder cannot be made.
    std::vector<Job> Due(const std::vector<qelxl::Workbook*>& open, std::string& failure);
    // Each job's failure, empty when written.
    std::vector<std::string> Write(const std::vector<Job>& jobs);
    std::string Record(const std::vector<Job>& jobs, const std::vector<std::string>& results,
                       const std::vector<qelxl::Workbook*>& open);
    // Reads the child's report to its end, reaps it and records its copies;
    // `early` is the failure of each copy it did not report.
    std::string Collect(const std::vector<qelxl::Workbook*>& open, const std::string& early);
    // Ends the session folder once it holds no copy and records no lock.
    void Tidy();
    // A fresh copy's file name; a macro-enabled workbook's copy keeps its macros.
    std::string NewCopyName(const qelxl::Workbook& book);

    std::filesystem::path root_;
    CopyWriter write_;
    LockLineOf lockOf_;
    std::filesystem::path folder_;
    int lock_ = -1;
    long next_ = 0;
    std::map<const qelxl::Workbook*, Kept> kept_;
    std::vector<fileguard::Placed> locks_;
    Child child_;
};

// The copies and lock files a program left when it ended without removing
// them. Holds that session's lock while it lives, so that no other program
// starting now offers the same copies or removes the same locks.
class Leftover {
public:
    // Every such session under `root`, oldest copies first (those that left
    // only locks last); one that left nothing is removed.
    static std::vector<Leftover> Find(const std::filesystem::path& root);
    ~Leftover();
    Leftover(Leftover&& other) noexcept;
    Leftover& operator=(Leftover&& other) noexcept;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::filesystem::path CopyPath(const Entry& e) const { return folder_ / e.copy; }
    // Deletes one copy; the folder goes with the last copy and lock.
    void Remove(const Entry& e);
    // The lock files it held as it ended.
    const std::vector<fileguard::Placed>& Locks() const { return locks_; }
    // Its lock file `file`; nothing when it held none there.
    std::optional<fileguard::Placed> LockAt(const std::string& file) const;
    // The lock file `file` is its own no more (taken over, removed, or
    // written by another program since); the folder goes with the last copy and lock.
    void Forget(const std::string& file);

private:
    Leftover() = default;
    // The folder goes once no copy and no lock is left.
    void Tidy();
    std::filesystem::path folder_;
    std::vector<Entry> entries_;
    std::vector<fileguard::Placed> locks_;
    int lock_ = -1;
};

} // namespace qelWorkbench::app::recovery
