// Where a save writes, on real files: through a symbolic link into the file
// it points to, and never over a read-only file or the file of another open
// workbook. A refused save writes nothing and leaves the workbook unsaved.
#include "books.h"
#include "parts.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
namespace fs = std::filesystem;
namespace xl = qel::xlsx;

class SaveTarget : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        dir = fs::path(xlsxtest::ArtefactDir()) / ("save-target-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // A file holding one workbook whose A1 reads `text`.
    void Write(const fs::path& file, const std::string& text) {
        Application other;
        Workbook& b = other.Workbooks().Add();
        b.Worksheets().Item(1).Range("A1").SetValue(text);
        xl::saveWorkbook(b, file.string());
    }
    static std::string A1Of(const fs::path& file) {
        Application other;
        return qel::CStr(xl::openWorkbook(other, file.string()).Worksheets().Item(1).Range("A1").Value());
    }
    // The names in a folder: a temporary file left over shows here.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    Workbook& Changed() {
        book.Worksheets().Item(1).Range("A1").SetValue("new");
        return book;
    }
    // Saves the changed workbook to `file` as the user nobody, in a child
    // process; `code` is its exit code: 1 when it cannot act as nobody, 2 when
    // the save went through, else what `refused` makes of the error.
    template <class Refused> void SaveAsNobody(const fs::path& file, Refused refused, int& code) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int own = 1;
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                try {
                    xl::saveWorkbook(Changed(), file.string());
                    own = 2;
                } catch (const qel::Error& e) {
                    own = refused(e);
                }
            }
            ::_exit(own);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        code = WEXITSTATUS(status);
    }
    fs::path dir;
    Application app;
    Workbook& book = app.Workbooks().Add();
};

// ---------------------------------------------------------------- read-only files

struct ReadOnlyCase {
    const char* name;
    fs::perms mode;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyFile : public SaveTarget, public ::testing::WithParamInterface<ReadOnlyCase> {};

// The permission bits decide, so that the superuser, whom the system lets
// write anything, is refused too.
TEST_P(ReadOnlyFile, IsRefusedAndKeptByteForByte) {
    const fs::path file = dir / "kept.xlsx";
    Write(file, "old");
    fs::permissions(file, GetParam().mode);
    const std::string before = xlsxtest::FileBytes(file.string());
    try {
        xl::saveWorkbook(Changed(), file.string());
        FAIL() << "saved over a read-only file";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), xl::kReadOnly) << e.Description();
        EXPECT_NE(e.Description().find(file.string()), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("read-only"), std::string::npos) << e.Description();
    }
    EXPECT_TRUE(xlsxtest::FileBytes(file.string()) == before) << "the file changed";
    EXPECT_EQ(fs::status(file).permissions(), GetParam().mode);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"kept.xlsx"});
    EXPECT_FALSE(book.Saved());
    EXPECT_NE(book.FullName(), file.string());
}

const ReadOnlyCase kReadOnly[] = {
    {"NoOneMayWrite", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
    {"OnlyTheOwnerMayRead", fs::perms::owner_read},
};

INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyFile, ::testing::ValuesIn(kReadOnly),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& i) { return std::string(i.param.name); });

// A file whose owner may write it, saved by another user the system refuses:
// run as that user (nobody) in a child process when the tests run as root.
TEST_F(SaveTarget, AnotherUsersFileIsRefusedAsTheSystemRefusesIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as another user";
    const fs::path file = dir / "theirs.xlsx";
    Write(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    // The folder is open to all: only the file's own permission refuses.
    fs::permissions(dir, fs::perms::all);
    const std::string before = xlsxtest::FileBytes(file.string());
    int code = -1;
    ASSERT_NO_FATAL_FAILURE(SaveAsNobody(
        file, [](const qel::Error& e) { return e.Number() == xl::kReadOnly ? 0 : 3; }, code));
    EXPECT_EQ(code, 0) << "1: no other user, 2: saved, 3: another refusal";
    EXPECT_TRUE(xlsxtest::FileBytes(file.string()) == before) << "the file changed";
    EXPECT_EQ(Names(dir), std::vector<std::string>{"theirs.xlsx"});
}

// ---------------------------------------------------------------- symbolic links

struct LinkCase {
    const char* name;
    // Makes the links in `dir` and returns the path saved to; `real` is the
    // file the links end in.
    fs::path (*make)(const fs::path& dir, const fs::path& real);
    bool realExists = true;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkedFile : public SaveTarget, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedFile, WritesTheFileTheLinkPointsToAndKeepsTheLink) {
    const fs::path real = dir / "real" / "real.xlsx";
    fs::create_directories(real.parent_path());
    if (GetParam().realExists) {
        Write(real, "old");
        fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    const fs::path link = GetParam().make(dir, real);
    const fs::path pointsTo = fs::read_symlink(link);
    xl::saveWorkbook(Changed(), link.string());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    EXPECT_EQ(A1Of(real), "new");
    EXPECT_EQ(A1Of(link), "new");
    EXPECT_EQ(Names(real.parent_path()), std::vector<std::string>{"real.xlsx"}) << "a temporary file remains";
    if (GetParam().realExists) {
        EXPECT_EQ(fs::status(real).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    EXPECT_TRUE(book.Saved());
    EXPECT_EQ(book.FullName(), link.string()) << "the workbook keeps the name it was saved under";
    EXPECT_EQ(book.GetName(), link.filename().string());
    // Saved again under its name, the same way.
    xl::installWorkbookWriter(app);
    book.Worksheets().Item(1).Range("A1").SetValue("newer");
    book.Save();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(A1Of(real), "newer");
}

const LinkCase kLinks[] = {
    {"Absolute",
     [](const fs::path& d, const fs::path& real) {
         fs::create_symlink(real, d / "link.xlsx");
         return d / "link.xlsx";
     }},
    {"Relative",
     [](const fs::path& d, const fs::path&) {
         fs::create_symlink("real/real.xlsx", d / "link.xlsx");
         return d / "link.xlsx";
     }},
    {"ToALinkInAnotherFolder",
     [](const fs::path& d, const fs::path&) {
         fs::create_directories(d / "links");
         fs::create_symlink("../real/real.xlsx", d / "links" / "first.xlsx");
         fs::create_symlink("links/first.xlsx", d / "link.xlsx");
         return d / "link.xlsx";
     }},
    {"ToAFileNotMadeYet",
     [](const fs::path& d, const fs::path& real) {
         fs::create_symlink(real, d / "link.xlsx");
         return d / "link.xlsx";
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Links, LinkedFile, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

TEST_F(SaveTarget, ALoopOfLinksIsRefused) {
    fs::create_symlink("b.xlsx", dir / "a.xlsx");
    fs::create_symlink("a.xlsx", dir / "b.xlsx");
    try {
        xl::saveWorkbook(Changed(), (dir / "a.xlsx").string());
        FAIL() << "saved";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), xl::kCannotWrite) << e.Description();
    }
    EXPECT_TRUE(fs::is_symlink(dir / "a.xlsx"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.xlsx", "b.xlsx"}));
}

// ---------------------------------------------------------------- open workbooks

struct OpenCase {
    const char* name;
    const char* opened; // the path the open workbook was opened from, in the test's folder
    const char* saved;  // the path the other workbook is saved to
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenWorkbooksFile : public SaveTarget, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenWorkbooksFile, IsRefusedAndNothingIsWritten) {
    const fs::path real = dir / "chain.xlsx";
    Write(real, "the open workbook's");
    fs::create_symlink("chain.xlsx", dir / "link.xlsx");
    Workbook& open = xl::openWorkbook(app, (dir / GetParam().opened).string());
    const std::string before = xlsxtest::FileBytes(real.string());
    const std::string name = book.GetName();
    try {
        xl::saveWorkbook(Changed(), (dir / GetParam().saved).string());
        FAIL() << "saved over the file of an open workbook";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), xl::kFileInUse) << e.Description();
        EXPECT_EQ(e.Description(), "Cannot save \"" + name + "\" as \"" + GetParam().saved +
                                       "\": that file is open as the workbook \"" + GetParam().opened +
                                       "\". Close that workbook first, or choose another name.");
    }
    EXPECT_TRUE(xlsxtest::FileBytes(real.string()) == before) << "the file changed";
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"chain.xlsx", "link.xlsx"}));
    EXPECT_FALSE(book.Saved());
    EXPECT_EQ(book.GetName(), name);
    EXPECT_TRUE(open.Saved());
    // Its own workbook saves there, and, once that is closed, so may another.
    open.Worksheets().Item(1).Range("B1").SetValue(2.0);
    xl::saveWorkbook(open, open.FullName());
    EXPECT_TRUE(open.Saved());
    open.Close(false);
    xl::saveWorkbook(book, (dir / GetParam().saved).string());
    EXPECT_EQ(A1Of(real), "new");
}

const OpenCase kOpen[] = {
    {"SamePath", "chain.xlsx", "chain.xlsx"},
    {"SavedThroughALink", "chain.xlsx", "link.xlsx"},
    {"OpenedThroughALink", "link.xlsx", "chain.xlsx"},
};

INSTANTIATE_TEST_SUITE_P(Paths, OpenWorkbooksFile, ::testing::ValuesIn(kOpen),
                         [](const ::testing::TestParamInfo<OpenCase>& i) { return std::string(i.param.name); });

// A copy (as the recovery copies are written) is refused the same way.
TEST_F(SaveTarget, ACopyOverAnOpenWorkbooksFileIsRefused) {
    const fs::path file = dir / "chain.xlsx";
    Write(file, "the open workbook's");
    xl::openWorkbook(app, file.string());
    const std::string before = xlsxtest::FileBytes(file.string());
    try {
        xl::saveWorkbookCopy(Changed(), file.string());
        FAIL() << "copied over the file of an open workbook";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), xl::kFileInUse) << e.Description();
    }
    EXPECT_TRUE(xlsxtest::FileBytes(file.string()) == before) << "the file changed";
}

// Opening a file that is already open, by its own name, through a link or by
// a hard link, is refused: two workbooks on one file could not both be saved.
struct ReopenCase {
    const char* name;
    const char* opened;   // the path the open workbook was opened from
    const char* reopened; // the path opened again
};

void PrintTo(const ReopenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenFileAgain : public SaveTarget, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(OpenFileAgain, IsRefusedNamingTheOpenWorkbook) {
    Write(dir / "chain.xlsx", "on disk");
    fs::create_symlink("chain.xlsx", dir / "link.xlsx");
    fs::create_hard_link(dir / "chain.xlsx", dir / "hard.xlsx");
    Workbook& open = xl::openWorkbook(app, (dir / GetParam().opened).string());
    open.Worksheets().Item(1).Range("A1").SetValue("typed");
    const long books = app.Workbooks().Count();
    try {
        xl::openWorkbook(app, (dir / GetParam().reopened).string());
        FAIL() << "opened a second workbook on one file";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::FileAlreadyOpen) << e.Description();
        EXPECT_EQ(e.Description(), std::string("\"") + GetParam().reopened + "\" is the file of the open workbook \"" +
                                       GetParam().opened +
                                       "\"; switch to that workbook with the Window menu, or close it before "
                                       "opening the file again");
    }
    EXPECT_EQ(app.Workbooks().Count(), books);
    EXPECT_EQ(qel::CStr(open.Worksheets().Item(1).Range("A1").Value()), "typed");
    // Once it is closed the file opens by any of its names.
    open.Close(false);
    EXPECT_EQ(qel::CStr(xl::openWorkbook(app, (dir / GetParam().reopened).string())
                            .Worksheets()
                            .Item(1)
                            .Range("A1")
                            .Value()),
              "on disk");
}

const ReopenCase kReopen[] = {
    {"SamePath", "chain.xlsx", "chain.xlsx"},
    {"ThroughALink", "chain.xlsx", "link.xlsx"},
    {"TheLinkedFile", "link.xlsx", "chain.xlsx"},
    {"ThroughAHardLink", "chain.xlsx", "hard.xlsx"},
};

INSTANTIATE_TEST_SUITE_P(Paths, OpenFileAgain, ::testing::ValuesIn(kReopen),
                         [](const ::testing::TestParamInfo<ReopenCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- long names, folders, groups and links

// Every name the file system takes can be saved, and over again: the
// temporary file beside it gets a name that fits.
class LongName : public SaveTarget, public ::testing::WithParamInterface<size_t> {};

TEST_P(LongName, IsSavedAndLeavesNoTemporaryFile) {
    const std::string name = std::string(GetParam() - 5, 'n') + ".xlsx";
    const fs::path file = dir / name;
    ASSERT_EQ(name.size(), GetParam());
    xl::saveWorkbook(Changed(), file.string());
    EXPECT_EQ(A1Of(file), "new");
    book.Worksheets().Item(1).Range("A1").SetValue("newer");
    xl::saveWorkbook(book, file.string());
    EXPECT_EQ(A1Of(file), "newer");
    EXPECT_EQ(Names(dir), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Bytes, LongName, ::testing::Values(247u, 255u),
                         [](const ::testing::TestParamInfo<size_t>& i) { return "Bytes" + std::to_string(i.param); });

// A file the user may write, in a folder they may not: nothing can be
// renamed there, so the save is refused as read-only, naming the folder.
TEST_F(SaveTarget, AWritableFileInAReadOnlyFolderIsRefusedNamingTheFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as another user";
    const fs::path file = dir / "open-to-all.xlsx";
    Write(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const std::string before = xlsxtest::FileBytes(file.string());
    int code = -1;
    ASSERT_NO_FATAL_FAILURE(SaveAsNobody(
        file,
        [&](const qel::Error& e) {
            const std::string& d = e.Description();
            const bool namesFolder = d.find("folder \"" + dir.string() + "\"") != std::string::npos &&
                                     d.find("read-only") != std::string::npos;
            const int refusal = e.Number() != xl::kReadOnly ? 3 : namesFolder ? 0 : 4;
            if (refusal) std::fprintf(stderr, "%ld: %s\n", e.Number(), d.c_str());
            return refusal;
        },
        code));
    EXPECT_EQ(code, 0) << "1: no other user, 2: saved, 3: another refusal, 4: the folder unnamed";
    EXPECT_TRUE(xlsxtest::FileBytes(file.string()) == before) << "the file changed";
    EXPECT_EQ(Names(dir), std::vector<std::string>{"open-to-all.xlsx"});
}

// A group of the user's other than their own, or nothing.
std::optional<gid_t> AnotherGroup() {
    if (::geteuid() == 0) return ::getegid() == 65534 ? 0 : 65534; // the superuser sets any
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(
        static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (gid_t g : groups)
        if (g != ::getegid()) return g;
    return std::nullopt;
}

// The saved file is readable by the same people: its group and its
// permission bits stay those of the file it replaces.
TEST_F(SaveTarget, TheFilesGroupAndModeAreKept) {
    const std::optional<gid_t> group = AnotherGroup();
    if (!group) GTEST_SKIP() << "the user belongs to no other group";
    const fs::path file = dir / "team.xlsx";
    Write(file, "old");
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), *group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    xl::saveWorkbook(Changed(), file.string());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, *group);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(A1Of(file), "new");
}

// The superuser saving another user's file leaves it theirs: with the owner
// changed, that user could no longer write their own file.
TEST_F(SaveTarget, TheFilesOwnerIsKeptWhereTheUserMaySetIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
    const fs::path file = dir / "theirs.xlsx";
    Write(file, "old");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    xl::saveWorkbook(Changed(), file.string());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << "the file now belongs to the user who saved it";
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(A1Of(file), "new");
}

// A file with another hard link stays one file: both names read the save.
TEST_F(SaveTarget, AFileWithAnotherHardLinkStaysOneFile) {
    const fs::path file = dir / "kept.xlsx", other = dir / "elsewhere.xlsx";
    Write(file, "old");
    fs::create_hard_link(file, other);
    xl::saveWorkbook(Changed(), file.string());
    EXPECT_EQ(A1Of(other), "new");
    EXPECT_EQ(A1Of(file), "new");
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"elsewhere.xlsx", "kept.xlsx"}));
}

} // namespace
