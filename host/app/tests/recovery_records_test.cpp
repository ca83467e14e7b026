// The records a running program keeps in its session folder, the index of
// its copies and the list of its locks, read back as they were written; an
// index that cannot be trusted is refused.
#include "FileGuard.h"
#include "Recovery.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace windowtest {
namespace {

namespace fileguard = qelWorkbench::app::fileguard;
namespace recovery = qelWorkbench::app::recovery;

// The first path holds a tab and a newline and its lock line a backslash and commas, so plain
// splitting could break them. 18446744073709551615 is the largest unsigned 64-bit value, which a
// signed parse would lose.
TEST(RecoveryLocks, OddNamesComeBackAsWritten) {
    hosttest::TestHome home;
    const std::vector<fileguard::Placed> locks = {
        {"/srv/tab\there/.~lock.new\nline.xlsx#", ",Jane\\, Doe,ws7,01.01.2026 08:00,file:///home/jane;", 2049,
         18446744073709551615ULL},
        {"/srv/.~lock.plan.xlsx#", ",jane,ws7,01.01.2026 08:00,file:///home/jane;", 0, 1},
    };
    recovery::WriteLocks(home.Path() / "locks.txt", locks);
    EXPECT_EQ(recovery::ReadLocks(home.Path() / "locks.txt"), locks);
}

// Tabs separate an index line's fields and newlines its records, so these names survive only if
// escaped. The second entry checks that time 0 and empty fields come back too.
TEST(RecoveryIndex, OddNamesAndFoldersComeBackAsWritten) {
    hosttest::TestHome home;
    const std::vector<recovery::Entry> entries = {
        {"book-1.xlsx", 1700000000, "tab\there.xlsx", "/back\\slash/new\nline",
         ",Jane\\, Doe,ws7,01.01.2026 08:00,file:///home/jane;"},
        {"book-2.xlsx", 0, "Book2", "", ""},
    };
    recovery::WriteIndex(home.Path() / "index.txt", entries);
    EXPECT_EQ(recovery::ReadIndex(home.Path() / "index.txt"), entries);
}

// A record of an earlier release has no lock line.
TEST(RecoveryIndex, ARecordWithoutALockLineIsRead) {
    hosttest::TestHome home;
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReadIndex opens it.
    std::ofstream(home.Path() / "index.txt")
        << "qelWorkbench recovery 1\nbook-1.xlsx\t1700000000\t/srv\tplan.xlsx\n";
    // The file puts the folder before the name, while Entry takes the name first; the absent fifth
    // field reads as an empty lock line.
    EXPECT_EQ(recovery::ReadIndex(home.Path() / "index.txt"),
              (std::vector<recovery::Entry>{{"book-1.xlsx", 1700000000, "plan.xlsx", "/srv", ""}}));
}

struct BadIndex {
    const char* name;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadIndex's namespace.
void PrintTo(const BadIndex& c, std::ostream* os) {
    *os << c.name;
}

class RecoveryBadIndexTest : public ::testing::TestWithParam<BadIndex> {};

TEST_P(RecoveryBadIndexTest, IsRefused) {
    hosttest::TestHome home;
    std::ofstream(home.Path() / "index.txt") << GetParam().text;
    EXPECT_THROW(recovery::ReadIndex(home.Path() / "index.txt"), std::runtime_error);
}

// Each row breaks one rule. An empty folder is allowed, but its tab must remain: FieldMissing has
// three fields instead of four.
const BadIndex kBadIndexes[] = {
    {"NoHeader", "book-1.xlsx\t1700000000\t\tBook1\n"},
    {"CopyOutsideItsFolder", "qelWorkbench recovery 1\n../../plan.xlsx\t1700000000\t\tBook1\n"},
    {"HiddenCopyName", "qelWorkbench recovery 1\n.~book-1.xlsx\t1700000000\t\tBook1\n"},
    {"TimeNotANumber", "qelWorkbench recovery 1\nbook-1.xlsx\tsoon\t\tBook1\n"},
    {"FieldMissing", "qelWorkbench recovery 1\nbook-1.xlsx\t1700000000\tBook1\n"},
};

// Row names become test names, so they must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryBadIndexTest, ::testing::ValuesIn(kBadIndexes),
                         [](const ::testing::TestParamInfo<BadIndex>& p) { return std::string(p.param.name); });
} // namespace
} // namespace windowtest
