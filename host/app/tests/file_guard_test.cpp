// Two programs on one file, on real files: the lock file each writes and
// reads, and a save that finds the file changed on the disk since it was
// opened or saved here.
#include "window_fixture.h"

#include "FileGuard.h"

#include "qel/xlsx/xlsx.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <system_error>

namespace windowtest {
namespace {

namespace fs = std::filesystem;
namespace guard = qelWorkbench::app::fileguard;

// The lock LibreOffice wrote for a spreadsheet it had open (7.x, headless,
// its profile in a temporary folder).
constexpr const char* kLibreOfficeLock = ",root,vm,16.12.2026 00:09,file:///tmp/qel-lo-profile-g2y94eq1;";

// A workbook file whose A1 reads `text`, written as another program writes one: a new file renamed onto it.
void WriteBook(const fs::path& file, const std::string& text) {
    qelxl::Application other;
    qelxl::Workbook& b = other.Workbooks().Add();
    b.Worksheets().Item(1).Range("A1").SetValue(text);
    qel::xlsx::saveWorkbookCopy(b, file.string());
}

class FileGuardTest : public WindowTest {
protected:
    static std::string A1Of(const fs::path& file) {
        qelxl::Application other;
        return qel::CStr(
            qel::xlsx::openWorkbook(other, file.string()).Worksheets().Item(1).Range("A1").Value());
    }
    fs::path Shared() const { return home->Path() / "shared.xlsx"; }
    fs::path LockOf(const fs::path& file) const {
        return file.parent_path() / (".~lock." + file.filename().string() + "#");
    }
};

// ---------------------------------------------------------------- locks

// The line the other programs read: ",user,host,dd.mm.yyyy hh:mm,home URL;".
TEST_F(FileGuardTest, OpeningAndSavingAsWriteTheLockOtherProgramsRead) {
    WriteBook(Shared(), "on disk");
    Start();
    ASSERT_TRUE(window->OpenPath(Shared().string()));
    ASSERT_TRUE(fs::exists(LockOf(Shared()))) << "no lock written on opening";
    const std::string line = FileBytes(LockOf(Shared()));
    EXPECT_TRUE(std::regex_match(
        line, std::regex(",[^,;]+,[^,;]+,\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d,file://[^,;]+;")))
        << line;
    const std::optional<guard::LockOwner> owner = guard::ReadLock(Shared().string());
    ASSERT_TRUE(owner);
    EXPECT_TRUE(guard::SameUserAndHost(*owner)) << line;

    // Saved under another name, the lock moves with the workbook.
    const fs::path other = home->Path() / "other.xlsx";
    dialogs->Choose({QString::fromStdString(other.string())});
    ASSERT_TRUE(window->SaveAs());
    EXPECT_FALSE(fs::exists(LockOf(Shared()))) << "the lock of the file given up stays";
    EXPECT_TRUE(fs::exists(LockOf(other)));
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(LockOf(other))) << "closing leaves the lock";
}

// Another process holds the file: opening asks, naming who holds it, and
// opens only on Yes, leaving that process's lock to it, which removes it as
// it ends; closing here finds nothing of its own to remove.
TEST_F(FileGuardTest, AFileAnotherProcessHoldsOpensOnlyWhenTheUserSaysSo) {
    WriteBook(Shared(), "on disk");
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 1;
        {
            qelxl::Application other;
            guard::Guard held;
            held.Opened(qel::xlsx::openWorkbook(other, Shared().string()), Shared().string());
            char c = 'r';
            if (::write(ready[1], &c, 1) == 1 && ::read(go[0], &c, 1) == 1) code = 0;
        }
        ::_exit(code);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::string theirs = FileBytes(LockOf(Shared()));
    Start();

    boxes->Answer(qel::vbNo);
    EXPECT_FALSE(window->OpenPath(Shared().string()));
    ASSERT_EQ(boxes->Count(), 1u);
    const std::string& prompt = boxes->Last().request.prompt;
    const guard::LockOwner owner = *guard::ReadLock(Shared().string());
    EXPECT_NE(prompt.find("\"shared.xlsx\" is locked for editing by "), std::string::npos) << prompt;
    EXPECT_NE(prompt.find(owner.user), std::string::npos) << prompt;
    EXPECT_NE(prompt.find(owner.date), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Open it anyway?"), std::string::npos) << prompt;
    EXPECT_EQ(app.Workbooks().Count(), 1) << "opened on No";
    EXPECT_EQ(FileBytes(LockOf(Shared())), theirs);

    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(window->OpenPath(Shared().string()));
    EXPECT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(app.ActiveWorkbook().GetName(), "shared.xlsx");
    EXPECT_EQ(FileBytes(LockOf(Shared())), theirs) << "the other process's lock was rewritten";

    c = 'g';
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(LockOf(Shared()))) << "the other process left its own lock";
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(LockOf(Shared())));
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

// LibreOffice's own lock: its owner and date are shown; No opens nothing and
// leaves the lock as it was.
TEST_F(FileGuardTest, ALibreOfficeLockNamesItsOwner) {
    WriteBook(Shared(), "on disk");
    std::ofstream(LockOf(Shared()), std::ios::binary) << kLibreOfficeLock;
    Start();
    boxes->Answer(qel::vbNo);
    EXPECT_FALSE(window->OpenPath(Shared().string()));
    ASSERT_EQ(boxes->Count(), 1u);
    const std::string& prompt = boxes->Last().request.prompt;
    EXPECT_NE(prompt.find("root"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("since 16.12.2026 00:09"), std::string::npos) << prompt;
    EXPECT_EQ(app.Workbooks().Count(), 1);
    EXPECT_EQ(FileBytes(LockOf(Shared())), kLibreOfficeLock);
}

// A lock another program wrote stays as it wrote it: opening the file
// anyway, editing, saving and closing it here neither rewrites nor removes
// it, and the next opening asks again. Once it is gone, a save writes this
// program's own lock, and closing removes that one.
struct ForeignLock {
    const char* name;
    std::string (*line)();
};

void PrintTo(const ForeignLock& c, std::ostream* os) {
    *os << c.name;
}

class ForeignLockTest : public FileGuardTest, public ::testing::WithParamInterface<ForeignLock> {};

TEST_P(ForeignLockTest, IsNeverRewrittenNorRemoved) {
    WriteBook(Shared(), "on disk");
    const std::string theirs = GetParam().line();
    std::ofstream(LockOf(Shared()), std::ios::binary) << theirs;
    Start();
    boxes->Answer(qel::vbYes);
    ASSERT_TRUE(window->OpenPath(Shared().string()));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(FileBytes(LockOf(Shared())), theirs) << "rewritten on opening";
    TypeInto("A1", "mine");
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(boxes->Count(), 1u) << "asked again about the lock the user accepted on opening";
    EXPECT_EQ(FileBytes(LockOf(Shared())), theirs) << "rewritten on saving";
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_EQ(FileBytes(LockOf(Shared())), theirs) << "removed or rewritten on closing";

    boxes->Answer(qel::vbYes);
    ASSERT_TRUE(window->OpenPath(Shared().string()));
    EXPECT_EQ(boxes->Count(), 2u) << "the next opening did not ask";
    fs::remove(LockOf(Shared()));
    TypeInto("A1", "again");
    EXPECT_TRUE(window->Save());
    const std::optional<guard::LockOwner> owner = guard::ReadLock(Shared().string());
    ASSERT_TRUE(owner) << "no lock of its own once the other's was gone";
    EXPECT_TRUE(guard::SameUserAndHost(*owner));
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(LockOf(Shared())));
    EXPECT_EQ(boxes->Count(), 2u);
}

// This user's own line with another date: what another qelWorkbench
// running, or one that ended without closing the file, wrote.
std::string AnotherQelWorkbench() {
    const std::string own = guard::OwnLockLine();
    const size_t host = own.find(',', own.find(',', 1) + 1);
    return own.substr(0, host + 1) + "01.01.2026 08:00" + own.substr(own.find(',', host + 1));
}

const ForeignLock kForeignLocks[] = {
    {"LibreOfficeOfAnotherUser", [] { return std::string(kLibreOfficeLock); }},
    {"AnotherQelWorkbenchOfThisUser", AnotherQelWorkbench},
};

INSTANTIATE_TEST_SUITE_P(Locks, ForeignLockTest, ::testing::ValuesIn(kForeignLocks),
                         [](const ::testing::TestParamInfo<ForeignLock>& i) {
                             return std::string(i.param.name);
                         });

// The lock the user accepted is that very file as it was: another program
// that closes the file and opens it again within the minute writes a lock
// that reads the same, and a save asks again, Cancel writing nothing.
struct RenewedLock {
    const char* name;
    void (*renew)(const fs::path& lock, const std::string& line);
};

void PrintTo(const RenewedLock& c, std::ostream* os) {
    *os << c.name;
}

class RenewedLockTest : public FileGuardTest, public ::testing::WithParamInterface<RenewedLock> {};

TEST_P(RenewedLockTest, SaveAsksAgain) {
    WriteBook(Shared(), "on disk");
    const std::string theirs = AnotherQelWorkbench();
    std::ofstream(LockOf(Shared()), std::ios::binary) << theirs;
    Start();
    boxes->Answer(qel::vbYes);
    ASSERT_TRUE(window->OpenPath(Shared().string()));
    ASSERT_EQ(boxes->Count(), 1u);
    TypeInto("A1", "mine");
    GetParam().renew(LockOf(Shared()), theirs);
    ASSERT_EQ(FileBytes(LockOf(Shared())), theirs);
    const std::string before = FileBytes(Shared());

    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(boxes->Count(), 2u) << "saved over a lock written anew since the user accepted the first";
    EXPECT_NE(boxes->Last().request.prompt.find("\"shared.xlsx\" is locked for editing by you"), std::string::npos)
        << boxes->Last().request.prompt;
    EXPECT_TRUE(FileBytes(Shared()) == before) << "the file was replaced on Cancel";
    // Accepted in its turn, the new lock is the one the next save knows.
    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(window->Save());
    TypeInto("A2", "more");
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(boxes->Count(), 3u);
    EXPECT_EQ(FileBytes(LockOf(Shared())), theirs);
}

const RenewedLock kRenewedLocks[] = {
    // Written beside it while the old one still lies there: another file for certain.
    {"WrittenBesideAndRenamedOntoIt",
     [](const fs::path& lock, const std::string& line) {
         std::ofstream(lock.parent_path() / "their-new-lock", std::ios::binary) << line;
         fs::rename(lock.parent_path() / "their-new-lock", lock);
     }},
    // The file system may give the new file the old one's number.
    {"RemovedAndWrittenAgain",
     [](const fs::path& lock, const std::string& line) {
         fs::remove(lock);
         std::ofstream(lock, std::ios::binary) << line;
     }},
    {"RewrittenInPlace",
     [](const fs::path& lock, const std::string& line) {
         std::ofstream(lock, std::ios::binary | std::ios::trunc) << line;
     }},
};

INSTANTIATE_TEST_SUITE_P(Locks, RenewedLockTest, ::testing::ValuesIn(kRenewedLocks),
                         [](const ::testing::TestParamInfo<RenewedLock>& i) {
                             return std::string(i.param.name);
                         });

// Opened through a symbolic link, the file is the one the link points to:
// its lock lies beside that file, where LibreOffice writes and reads it.
TEST_F(FileGuardTest, ALinkedFileIsLockedWhereItLies) {
    fs::create_directories(home->Path() / "sub");
    const fs::path real = home->Path() / "sub" / "real.xlsx";
    const fs::path link = home->Path() / "link.xlsx";
    WriteBook(real, "on disk");
    fs::create_symlink("sub/real.xlsx", link);
    std::ofstream(LockOf(real), std::ios::binary) << kLibreOfficeLock;
    Start();
    boxes->Answer(qel::vbNo);
    EXPECT_FALSE(window->OpenPath(link.string()));
    ASSERT_EQ(boxes->Count(), 1u) << "opened through a link without seeing the lock of the file";
    EXPECT_NE(boxes->Last().request.prompt.find("since 16.12.2026 00:09"), std::string::npos)
        << boxes->Last().request.prompt;

    fs::remove(LockOf(real));
    ASSERT_TRUE(window->OpenPath(link.string()));
    EXPECT_TRUE(fs::exists(LockOf(real))) << "no lock beside the file the link points to";
    EXPECT_FALSE(fs::exists(LockOf(link)));
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(LockOf(real)));
}

// The lock is written for every file whose lock name the folder takes
// (".~lock." and "#" add 8 bytes to the file's name), as LibreOffice writes it.
class LongNameLockTest : public FileGuardTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(LongNameLockTest, TheLockIsWrittenWhereItsNameFits) {
    const fs::path file = home->Path() / (std::string(GetParam() - 5, 'n') + ".xlsx");
    WriteBook(file, "long");
    Start();
    ASSERT_TRUE(window->OpenPath(file.string()));
    const bool fits = GetParam() + 8 <= 255;
    std::error_code tooLong;
    EXPECT_EQ(fs::exists(LockOf(file), tooLong), fits) << GetParam() << "-byte name";
    ASSERT_TRUE(window->CloseWorkbook());
    EXPECT_FALSE(fs::exists(LockOf(file), tooLong));
    for (const fs::directory_entry& e : fs::directory_iterator(home->Path()))
        EXPECT_NE(e.path().filename().string().rfind(".~lock.", 0), 0u) << "left " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Names, LongNameLockTest, ::testing::Values(240, 241, 247, 248, 255),
                         [](const ::testing::TestParamInfo<size_t>& i) {
                             return "Bytes" + std::to_string(i.param);
                         });

// A save onto a file another program holds asks as opening it does, however
// the save reaches that file: Cancel writes nothing and leaves the other's
// file and lock, Yes replaces the file and still leaves the lock to its owner.
struct HeldSave {
    const char* name;
    bool opened; // the workbook saved was opened from a file of its own, else new
    bool saveAs; // File > Save As, else File > Save
};

void PrintTo(const HeldSave& c, std::ostream* os) {
    *os << c.name;
}

class SaveOntoAHeldFileTest : public FileGuardTest, public ::testing::WithParamInterface<HeldSave> {
protected:
    bool SaveOnto(const fs::path& file) {
        dialogs->Choose({QString::fromStdString(file.string())});
        return GetParam().saveAs ? window->SaveAs() : window->Save();
    }
};

TEST_P(SaveOntoAHeldFileTest, AsksNamingWhoHoldsIt) {
    WriteBook(Shared(), "theirs");
    std::ofstream(LockOf(Shared()), std::ios::binary) << kLibreOfficeLock;
    Start();
    if (GetParam().opened) {
        WriteBook(home->Path() / "mine.xlsx", "before");
        ASSERT_TRUE(window->OpenPath((home->Path() / "mine.xlsx").string()));
    }
    TypeInto("A1", "mine");
    const std::string theirs = FileBytes(Shared());

    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(SaveOnto(Shared()));
    ASSERT_EQ(boxes->Count(), 1u) << "saved onto a file LibreOffice holds without asking";
    const std::string& prompt = boxes->Last().request.prompt;
    EXPECT_NE(prompt.find("\"shared.xlsx\" is locked for editing by "), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("since 16.12.2026 00:09"), std::string::npos) << prompt;
    EXPECT_TRUE(FileBytes(Shared()) == theirs) << "the held file was replaced on Cancel";
    EXPECT_EQ(FileBytes(LockOf(Shared())), kLibreOfficeLock);
    EXPECT_FALSE(app.ActiveWorkbook().Saved());

    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(SaveOnto(Shared()));
    EXPECT_EQ(A1Of(Shared()), "mine");
    EXPECT_EQ(FileBytes(LockOf(Shared())), kLibreOfficeLock) << "LibreOffice's lock was rewritten";
    // The user said Yes to that lock: the next save asks nothing.
    TypeInto("A2", "more");
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(boxes->Count(), 2u);
}

const HeldSave kHeldSaves[] = {
    {"SaveAsOfAnOpenedWorkbook", true, true},
    {"FirstSaveOfANewWorkbook", false, false},
    {"SaveAsOfANewWorkbook", false, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, SaveOntoAHeldFileTest, ::testing::ValuesIn(kHeldSaves),
                         [](const ::testing::TestParamInfo<HeldSave>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- files changed on the disk

struct ChangeCase {
    const char* name;
    void (*change)(const fs::path& file); // what the other program does to the file
    const char* said;                     // what the question names
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangedOnDiskTest : public FileGuardTest, public ::testing::WithParamInterface<ChangeCase> {};

// Save asks before replacing; Cancel keeps the other program's file and the
// workbook unsaved, Yes replaces it, and the next save asks nothing.
TEST_P(ChangedOnDiskTest, SaveAsksNamingWhatChanged) {
    WriteBook(Shared(), "opened");
    Start();
    ASSERT_TRUE(window->OpenPath(Shared().string()));
    TypeInto("A1", "mine");
    GetParam().change(Shared());
    const std::string theirs = FileBytes(Shared());

    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(boxes->Count(), 1u);
    const std::string& prompt = boxes->Last().request.prompt;
    EXPECT_EQ(prompt.rfind("The file \"" + Shared().string() +
                               "\" has changed on disk since it was opened or last "
                               "saved here: ",
                           0),
              0u)
        << prompt;
    EXPECT_NE(prompt.find(GetParam().said), std::string::npos) << prompt;
    EXPECT_TRUE(FileBytes(Shared()) == theirs) << "the other program's file was replaced";
    EXPECT_FALSE(app.ActiveWorkbook().Saved());

    boxes->Answer(qel::vbYes);
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(A1Of(Shared()), "mine");
    TypeInto("A2", "more");
    EXPECT_TRUE(window->Save());
    EXPECT_EQ(boxes->Count(), 2u) << "asked again after its own save";
}

const ChangeCase kChanges[] = {
    {"SavedAnewByAnotherProgram", [](const fs::path& f) { WriteBook(f, "theirs, a longer text"); },
     "another file has taken its place"},
    {"WrittenInPlace",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::app) << "more"; },
     "its size went from "},
    {"OnlyItsTimeChanged",
     [](const fs::path& f) { fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5)); },
     "it was modified at "},
};

INSTANTIATE_TEST_SUITE_P(DiskChanges, ChangedOnDiskTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& i) {
                             return std::string(i.param.name);
                         });

// Save As onto another name of the workbook's own file saves that file: it
// asks about another program's change as Save does, and the file keeps one
// lock, which closing removes. A hard link made before the other program
// replaced the file still names the file as it was opened here: nothing of
// theirs is there to lose, and nothing is asked.
struct OtherName {
    const char* name;
    const char* as;                                         // relative to the home
    void (*make)(const fs::path& real, const fs::path& as); // before the other program's save
    void (*change)(const fs::path& real);
    bool asks;
};

void PrintTo(const OtherName& c, std::ostream* os) {
    *os << c.name;
}

// As a program that writes a new file and renames it onto the old one.
void ReplaceByRename(const fs::path& real) {
    const fs::path made = real.parent_path() / "their-new.xlsx";
    WriteBook(made, "theirs");
    fs::rename(made, real);
}

void WriteInPlace(const fs::path& real) {
    std::ofstream(real, std::ios::binary | std::ios::app) << "more";
}

class SaveAsOntoItsOwnFileTest : public FileGuardTest, public ::testing::WithParamInterface<OtherName> {};

TEST_P(SaveAsOntoItsOwnFileTest, AsksAsSaveDoes) {
    const fs::path real = home->Path() / "real.xlsx", as = home->Path() / GetParam().as;
    WriteBook(real, "opened");
    Start();
    ASSERT_TRUE(window->OpenPath(real.string()));
    TypeInto("A1", "mine");
    GetParam().make(real, as);
    GetParam().change(real);
    const std::string theirs = FileBytes(real);

    boxes->Answer(qel::vbCancel);
    dialogs->Choose({QString::fromStdString(as.string())});
    const bool saved = window->SaveAs();
    if (GetParam().asks) {
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes->Count(), 1u) << "replaced the other program's change without a word";
        EXPECT_NE(
            boxes->Last().request.prompt.find("has changed on disk since it was opened or last saved here"),
            std::string::npos)
            << boxes->Last().request.prompt;
        EXPECT_TRUE(FileBytes(real) == theirs) << "the other program's file was replaced";
        boxes->Answer(qel::vbYes);
        dialogs->Choose({QString::fromStdString(as.string())});
        ASSERT_TRUE(window->SaveAs());
        EXPECT_EQ(boxes->Count(), 2u);
        EXPECT_EQ(A1Of(real), "mine");
    } else {
        EXPECT_TRUE(saved);
        EXPECT_EQ(boxes->Count(), 0u) << boxes->Last().request.prompt;
        EXPECT_TRUE(FileBytes(real) == theirs);
        EXPECT_EQ(A1Of(as), "mine");
    }
    size_t locks = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(home->Path()))
        locks += e.path().filename().string().rfind(".~lock.", 0) == 0;
    EXPECT_EQ(locks, 1u) << "the saved file has no lock, or more than one";
    ASSERT_TRUE(window->CloseWorkbook());
    for (const fs::directory_entry& e : fs::directory_iterator(home->Path()))
        EXPECT_NE(e.path().filename().string().rfind(".~lock.", 0), 0u) << "left " << e.path();
}

void Nothing(const fs::path&, const fs::path&) {}

const OtherName kOtherNames[] = {
    {"SymbolicLink", "link.xlsx",
     [](const fs::path&, const fs::path& as) { fs::create_symlink("real.xlsx", as); }, ReplaceByRename, true},
    {"HardLinkMadeAfterTheirSave", "hard.xlsx", Nothing,
     [](const fs::path& real) {
         ReplaceByRename(real);
         fs::create_hard_link(real, real.parent_path() / "hard.xlsx");
     },
     true},
    {"HardLinkWrittenInPlace", "hard.xlsx",
     [](const fs::path& real, const fs::path& as) { fs::create_hard_link(real, as); }, WriteInPlace, true},
    {"ThroughTheFolderItself", "./real.xlsx", Nothing, ReplaceByRename, true},
    {"ThroughALinkToTheFolder", "folder/real.xlsx",
     [](const fs::path& real, const fs::path&) {
         fs::create_directory_symlink(".", real.parent_path() / "folder");
     },
     ReplaceByRename, true},
    {"HardLinkToTheFileAsOpened", "hard.xlsx",
     [](const fs::path& real, const fs::path& as) { fs::create_hard_link(real, as); }, ReplaceByRename,
     false},
};

INSTANTIATE_TEST_SUITE_P(Names, SaveAsOntoItsOwnFileTest, ::testing::ValuesIn(kOtherNames),
                         [](const ::testing::TestParamInfo<OtherName>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace windowtest
