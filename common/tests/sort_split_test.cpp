/*
 * Checks the sorter, the string splitter and two file name helpers, mostly through tables of
 * inputs and expected results. Errors are caught with errorOf and compared by number, description
 * and source, the source being a library name followed by the class name. A sorter keeps its order
 * and a splitter its text and separator between calls, so several tests change one object
 * repeatedly. The file name test builds and removes a folder of its own.
 */
#include "common/CSortShell.h"
#include "common/CStringSplitter.h"
#include "common/m_FileIO.h"

#include "qel/error.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace qelcommon;

using qelcommon::testing::errorOf;

// Order 0 ascends and 1 descends. Bounds are inclusive and count from base: 1 to 4 is the whole of
// a four-element array with base 1, but skips element 0 with base 0. A missing bound means that
// end of the array, so {9, 8, 7, 6} with lower 2 sorts only the last two into {9, 8, 6, 7}.
TEST(CSortShell, SortsStretchesAsTheTableSays) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> array; // element 0 is outside the stretch where bounds are given
        long order;
        std::optional<long> lower, upper;
        long base;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"1-based ascending", {5, 3, 9, 1}, 0, 1, 4, 1, {1, 3, 5, 9}},
        {"1-based descending", {5, 3, 9, 1}, 1, 1, 4, 1, {9, 5, 3, 1}},
        {"outside the bounds stays", {7, 5, 3, 9, 1, -4}, 0, 1, 4, 0, {7, 1, 3, 5, 9, -4}},
        {"lower = upper", {3, 2, 1}, 0, 1, 1, 0, {3, 2, 1}},
        {"already ordered", {1, 2, 2, 3}, 0, 0, 3, 0, {1, 2, 2, 3}},
        {"no bounds: whole array",
         {4, -1, 0, 2147483647, -2147483647 - 1},
         0,
         {},
         {},
         0,
         {-2147483647 - 1, -1, 0, 4, 2147483647}},
        {"descending with ties", {2, 5, 2, 5, 1}, 1, {}, {}, 0, {5, 5, 2, 2, 1}},
        {"only lower given", {9, 8, 7, 6}, 0, 2, {}, 0, {9, 8, 6, 7}},
    };
    for (const auto& c : cases) {
        CSortShell s;
        s.Init(c.order);
        std::vector<std::int32_t> a = c.array;
        s.Sort(a, c.lower, c.upper, c.base);
        EXPECT_EQ(a, c.expected) << c.what;
    }
}

TEST(CSortShell, LongStretchAgreesWithStdSort) {
    std::vector<std::int32_t> a;
    std::uint32_t x = 12345;
    for (int i = 0; i < 1000; ++i) {
        // Unsigned arithmetic wraps, and the seed is fixed, so every run sorts the same numbers.
        // The shift leaves 24 bits, which stay non-negative in the cast, and the remainder then
        // gives values from -1000 to 1000.
        x = x * 1103515245u + 12345u;
        a.push_back(static_cast<std::int32_t>(x >> 8) % 2001 - 1000);
    }
    for (long order : {0L, 1L}) {
        std::vector<std::int32_t> mine = a, ref = a;
        CSortShell s;
        s.SortOrder(order);
        s.Sort(mine);
        if (order == 0)
            std::sort(ref.begin(), ref.end());
        else
            std::sort(ref.begin(), ref.end(), std::greater<>());
        EXPECT_EQ(mine, ref);
    }
    std::vector<std::int16_t> small{3, -2, 7};
    CSortShell("qelTRIZ3").Sort(small);
    EXPECT_EQ(small, (std::vector<std::int16_t>{-2, 3, 7}));
}

TEST(CSortShell, BadBoundsFailAndLeaveTheArray) {
    struct Case {
        long lower, upper, base;
    };
    // In turn: lower above upper, lower below the base, upper below the base, upper past the last
    // index 3, lower 0 with base 1, and upper 5 where base 1 ends at 4.
    const Case cases[] = {{2, 1, 0}, {-1, 2, 0}, {0, -1, 0}, {0, 4, 0}, {0, 3, 1}, {1, 5, 1}};
    for (const auto& c : cases) {
        std::vector<std::int32_t> a{4, 3, 2, 1};
        const auto e = errorOf([&] { CSortShell("qelFMEA").Sort(a, c.lower, c.upper, c.base); });
        EXPECT_EQ(e.Number(), kErrSortShellFailure);
        EXPECT_EQ(e.Description(), "CSortShell component failure");
        EXPECT_EQ(e.Source(), "qelFMEA.CSortShell");
        // The bounds have to be refused before the first exchange, or the caller would be left
        // with a half-sorted array.
        EXPECT_EQ(a, (std::vector<std::int32_t>{4, 3, 2, 1})) << c.lower << " " << c.upper;
    }
}

// A refused order leaves the earlier 1 in force, whether it came through SortOrder or Init. A
// sorter built without a library name reports as qelTavrin3.
TEST(CSortShell, InvalidOrderKeepsThePreviousOne) {
    CSortShell s;
    s.SortOrder(1);
    for (long bad : {2L, -1L}) {
        const auto e = errorOf([&] { s.SortOrder(bad); });
        EXPECT_EQ(e.Number(), kErrInvalidSortOrder);
        EXPECT_EQ(e.Description(), "Invalid sort order");
        EXPECT_EQ(e.Source(), "qelTavrin3.CSortShell");
        EXPECT_EQ(s.SortOrder(), 1);
    }
    EXPECT_EQ(errorOf([&] { s.Init(5); }).Number(), kErrInvalidSortOrder);
    EXPECT_EQ(s.SortOrder(), 1);
}

// Empty fields are dropped, so "a;;b;" gives two fields and ";;" none, yet an empty text counts as
// one empty field. The separator is matched as a whole string, and an empty one leaves the text in
// one piece.
TEST(CStringSplitter, SplitsAsTheTableSays) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", ";", {""}},
        {"a;;b;", ";", {"a", "b"}},
        {";;", ";", {}},
        {"ab, cd", ", ", {"ab", "cd"}},
        {"a;b", "", {"a;b"}},
        {"1;3;5;7;9", ";", {"1", "3", "5", "7", "9"}},
        {"aXbxc", "x", {"aXb", "c"}}, // case-sensitive
        {"a  b", " ", {"a", "b"}},
        {"abab", "ab", {}},
    };
    for (const auto& c : cases) {
        CStringSplitter s;
        s.Init(c.text, c.separator);
        // A wrong count stops the test here, since Fields raises an error for an index past the
        // count.
        ASSERT_EQ(s.Count(), static_cast<long>(c.fields.size())) << c.text;
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(s.Fields(static_cast<long>(i + 1)), c.fields[i]);
    }
}

TEST(CStringSplitter, NewSplitterAndChanges) {
    CStringSplitter s;
    EXPECT_EQ(s.Separator(), " ");
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Fields(1), "");
    s.Text("x y");
    EXPECT_EQ(s.Count(), 2);
    s.Text("p q r");
    EXPECT_EQ(s.Count(), 3); // the new text is split again
    s.Separator("q");
    EXPECT_EQ(s.Count(), 2);
    // Splitting "p q r" at "q" leaves "p " and " r": the blanks beside the separator belong to the
    // fields.
    EXPECT_EQ(s.Fields(2), " r");
}

TEST(CStringSplitter, IndexOutsideFails) {
    CStringSplitter s("qelTavrin3");
    s.Init("a;b", ";");
    for (long index : {0L, 3L, -1L}) {
        const auto e = errorOf([&] { (void)s.Fields(index); });
        EXPECT_EQ(e.Number(), kErrStringSplitterFailure);
        EXPECT_EQ(e.Description(), "CStringSplitter component failure");
        EXPECT_EQ(e.Source(), "qelTavrin3.CStringSplitter");
    }
    // A text of separators only has no fields, so even index 1 is outside.
    s.Init(";", ";");
    EXPECT_EQ(errorOf([&] { (void)s.Fields(1); }).Number(), kErrStringSplitterFailure);
}

TEST(FileIO, TrimNull) {
    using m_FileIO::TrimNull;
    // The length is passed because a string built from the bare literal would end at the null
    // character and TrimNull would have nothing to cut.
    EXPECT_EQ(TrimNull(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(TrimNull("abc"), "abc");
    EXPECT_EQ(TrimNull(""), "");
    EXPECT_EQ(TrimNull(std::string("\0x", 2)), "");
}

TEST(FileIO, GetFileNameFromPathGivesTheStoredName) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qel_fileio_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "MyTemplate.XML") << "x";
    std::ofstream(dir / "other.txt") << "x";
    // The two spellings are separate files only where the file system tells letter case apart.
    std::ofstream(dir / "mytemplate.xml") << "x"; // an exact match wins over a case-blind one

    using m_FileIO::GetFileNameFromPath;
    // Both template files match when case is ignored; the one expected, MyTemplate.XML, comes
    // first in byte order.
    EXPECT_EQ(GetFileNameFromPath((dir / "MYTEMPLATE.xml").string()), "MyTemplate.XML");
    EXPECT_EQ(GetFileNameFromPath((dir / "mytemplate.xml").string()), "mytemplate.xml");
    EXPECT_EQ(GetFileNameFromPath((dir / "OTHER.TXT").string()), "other.txt");
    EXPECT_EQ(GetFileNameFromPath((dir / "*.txt").string()), "other.txt");
    EXPECT_EQ(GetFileNameFromPath((dir / "oth?r.*").string()), "other.txt");
    // A missing file, a missing folder and an empty path all give an empty name instead of an
    // error.
    EXPECT_EQ(GetFileNameFromPath((dir / "missing.xml").string()), "");
    EXPECT_EQ(GetFileNameFromPath((dir / "nofolder" / "x.xml").string()), "");
    EXPECT_EQ(GetFileNameFromPath(""), "");
    fs::remove_all(dir);
}

} // namespace
