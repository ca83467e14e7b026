// Malformed formulas and oversized input: the spreadsheet's error or a refusal
// with 1004, the cell unchanged, no crash and no long run.
#include "book.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace {

using qelxl::Variant;
using sheettest::Book;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Refused {
    const char* what;
    std::string text;
};

TEST(SheetBadInput, MalformedFormulasAreRefusedAndChangeNothing) {
    Book b;
    b.other.SetName("O'Neil");
    const Refused cases[] = {
        {"unbalanced", "=SUM(1,2"},
        {"unbalanced", "=((1)"},
        {"unbalanced", "=1)"},
        {"open call", "=ABS("},
        {"unknown sheet", "='No''Sheet'!A1"},
        {"unterminated sheet", "='O''Neil!A1"},
        {"unknown error", "=#FOO!"},
        {"number too large", "=1E+400"},
        {"10,000 parentheses", "=" + Repeat("(", 10000) + "1" + Repeat(")", 10000)},
        {"4,000 parentheses", "=" + Repeat("(", 4000) + "1" + Repeat(")", 4000)},
        {"2,000 nested calls", "=" + Repeat("ABS(", 2000) + "1" + Repeat(")", 2000)},
        {"65 nested calls", "=" + Repeat("ABS(", 65) + "1" + Repeat(")", 65)},
        {"8,000 signs", "=" + Repeat("-", 8000) + "1"},
        {"a million characters", "=\"" + std::string(1000000, 'x') + "\""},
        {"a million operands", "=" + Repeat("1+", 500000) + "1"},
    };
    for (const Refused& c : cases) {
        b.ws.Range("A1").SetValue(3.0);
        auto start = std::chrono::steady_clock::now();
        try {
            b.ws.Range("A1").SetFormula(c.text);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), 1004) << c.what;
        }
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(b.ws.Range("A1").Value(), Variant(3.0)) << c.what;
    }
    // Within the limits a quoted sheet name and deep nesting work.
    b.other.Range("A1").SetValue(2.0);
    b.ws.Range("B1").SetFormula("='O''Neil'!A1+" + Repeat("ABS(", 64) + "1" + Repeat(")", 64));
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(3.0));
    EXPECT_EQ(b.ws.Range("B1").Formula(), "='O''Neil'!A1+" + Repeat("ABS(", 64) + "1" + Repeat(")", 64));
}

TEST(SheetBadInput, UnknownNamesAndAddressesGiveNameErrors) {
    Book b;
    const char* formulas[] = {"=FOO(1)", "=ZZZZZ1", "=A0", "=XFE1", "=NoSuchName*2"};
    for (const char* f : formulas) {
        b.ws.Range("A1").SetFormula(f);
        EXPECT_EQ(b.ws.Range("A1").Value(), Variant(qel::CellError{qelxl::xlErrName})) << f;
        EXPECT_EQ(b.ws.Range("A1").Formula(), f);
    }
}

TEST(SheetBadInput, TextsOverTheCellLimitAreRefused) {
    Book b;
    std::string huge(1000000, 'y');
    b.ws.Range("A1").SetValue("keep");
    auto refused = [&](const char* what, auto write) {
        try {
            write();
            ADD_FAILURE() << what << " was accepted";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), 1004) << what;
        }
        EXPECT_EQ(b.ws.Range("A1").Value(), Variant("keep")) << what;
        EXPECT_TRUE(b.ws.Range("A2").Value().IsEmpty()) << what;
    };
    refused("value", [&] { b.ws.Range("A1").SetValue(huge); });
    // Typed by a person: refused with a message, nothing changes.
    EXPECT_EQ(qelxl::UserActions(b.app).Type(b.ws.Range("A1"), huge), qelxl::EntryResult::Refused);
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant("keep"));
    refused("block", [&] { b.ws.Range("A1:A2").SetValues({{Variant("new")}, {Variant(huge)}}); });
    refused("name", [&] { b.book.GetNames().Add("Big", "=" + Repeat("(", 300) + "1" + Repeat(")", 300)); });
    // 32,767 characters still fit; a formula making more gives #VALUE!.
    b.ws.Range("A3").SetValue(std::string(32767, 'z'));
    EXPECT_EQ(b.ws.Range("A3").Value().AsString().size(), 32767u);
    b.ws.Range("A4").SetFormula("=A3&\"z\"");
    EXPECT_EQ(b.ws.Range("A4").Value(), Variant(qel::CellError{qelxl::xlErrValue}));
}

// A block one row of four past the cell cap: refused before any cell is read
// or written, and #NUM! where a formula takes it as an array.
TEST(SheetBadInput, BlocksPastTheCellCapAreRefused) {
    Book b;
    const std::string past = "A1:D1000001";
    static_assert(4 * 1000001 > qelxl::kMaxBlockCells && 4 * 1000000 <= qelxl::kMaxBlockCells);
    b.ws.Range("A1").SetValue("keep");
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"values", [&] { (void)b.ws.Range(past).Values(); }},
        {"value", [&] { b.ws.Range(past).SetValue(1.0); }},
        {"formula", [&] { b.ws.Range(past).SetFormula("=1"); }},
    };
    for (const auto& [what, write] : writes) {
        auto start = std::chrono::steady_clock::now();
        try {
            write();
            ADD_FAILURE() << what << " was accepted";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), 1004) << what;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << what;
        EXPECT_EQ(b.ws.Range("A1").Value(), Variant("keep")) << what;
    }
    b.ws.Range("F1").SetFormula("=SUMXMY2(" + past + "," + past + ")");
    EXPECT_EQ(b.ws.Range("F1").Value(), Variant(qel::CellError{qelxl::xlErrNum}));
    b.ws.Range("F2").SetFormula("=SUMXMY2(A1:D2,A1:D2)");
    EXPECT_EQ(b.ws.Range("F2").Value(), Variant(0.0));
}

} // namespace
