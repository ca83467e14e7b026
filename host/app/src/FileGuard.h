// What keeps two programs from overwriting each other's work on one file:
// the lock file that desktop spreadsheets on this system write beside a file
// they have open (".~lock.NAME#", one line ",user,host,date,home;"), read on
// opening and written for each workbook open here where no other program's
// lies (another's is never rewritten nor removed); and the file's state on
// the disk as it was opened or last saved, compared before a save replaces it.
#pragma once

#include "qel/sheet/sheet.h"

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qelWorkbench::app::fileguard {

// Who holds a file, as its lock file says.
struct LockOwner {
    std::string name; // the name the user gave the other program; often empty
    std::string user; // the login name
    std::string host;
    std::string date; // as the writer wrote it ("16.12.2026 09:30")
    std::string home; // the writer's own folder, as a URL
};

// ".~lock.NAME#" beside the file `path` names (the file a link points to).
std::string LockPath(const std::string& path);
// The lock of `path`; nothing when there is none or it cannot be read.
std::optional<LockOwner> ReadLock(const std::string& path);
// The line this program writes: the user, this computer, now.
std::string OwnLockLine();
// Whether a lock was written by this user on this computer (by this program
// or another, or one that ended without removing it).
bool SameUserAndHost(const LockOwner& owner);

// A file's identity and state on the disk (through its links).
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{}; // moved by every write, rename or new link of the file
};
Stamp StampOf(const std::string& path);

// A lock file placed (or taken over) by a program: what was written there
// and the file's identity, by which it is known as that program's own while
// nobody has removed or rewritten it.
struct Placed {
    std::string file; // the lock file
    std::string line;
    dev_t dev = 0;
    ino_t ino = 0;
    friend bool operator==(const Placed&, const Placed&) = default;
};

// The lock files and disk states of the open workbooks.
class Guard {
public:
    Guard() = default;
    // The locks still held are removed: the workbooks close with the program.
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Who holds `path`, in words for the user, to be told before opening it
    // or replacing it by a save: empty when no other program holds it (or
    // this one wrote its lock, or the user already chose to open or save
    // `saving` over that very lock).
    std::string HeldBy(const std::string& path, const qelxl::Workbook* saving = nullptr) const;
    // `book` was opened from, or saved to, `path`: the file's state is what a
    // save expects, and the file's lock is ours where no other program's lies
    // (one on another file given up). Another program's lock stays as it is.
    void Opened(const qelxl::Workbook& book, const std::string& path);
    // `book` was recovered from a copy made at `copied` of the file `path`:
    // a save asks if the file is newer than the copy.
    void Recovered(const qelxl::Workbook& book, const std::string& path, std::time_t copied);
    // The lock a program which ended placed becomes ours if that very file
    // still lies there and reads exactly that line (no identity, no lock):
    // kept while a workbook here has the file, removed once none has.
    // Returns whether it did.
    bool TakeOver(const Placed& lock);
    // The line of the lock this program holds for `book`'s file; empty when none.
    std::string LockLine(const qelxl::Workbook& book) const;
    // What a save of `book` to `path` would replace that it has not seen, in
    // words for the user; empty when the file is as it was (or was not
    // opened from there).
    std::string ChangedOnDisk(const qelxl::Workbook& book, const std::string& path) const;
    // Only `open` remain: the locks of the others' files are removed.
    void Follow(const std::vector<qelxl::Workbook*>& open);
    // Told the locks held here each time they change (not as the guard ends).
    std::function<void(const std::vector<Placed>&)> onLocksChanged;

private:
    struct Entry {
        std::string path;
        std::optional<Stamp> stamp;        // as opened or last saved
        std::optional<std::time_t> copied; // recovered: when its copy was made
        std::string accepted;              // another program's lock the user opened or saved over
        Stamp acceptedLock;                // that lock file then: one written anew since is another
    };
    void Lock(const std::string& path);
    void Unlock(const std::string& file);
    // Tells onLocksChanged.
    void Changed() const;
    // Locks of files no workbook here has any more are removed.
    void ReleaseUnused();
    std::map<const qelxl::Workbook*, Entry> books_;
    struct Held {
        std::string line;
        dev_t dev = 0;
        ino_t ino = 0;
    };
    // The lock held here that the lock file is, by any of its names, while
    // it still reads what was written; nullptr otherwise.
    const Held* HeldAt(const std::string& file) const;
    bool Holds(const std::string& file) const { return HeldAt(file) != nullptr; }
    std::map<std::string, Held> locks_; // by lock file
};

} // namespace qelWorkbench::app::fileguard
