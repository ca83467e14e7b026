/*
 * Exercises the small helpers for numbers, separators, line breaks, colours and paths, then the
 * copying of cell comments. Pure results are turned into text and compared in one table, while
 * tests that alter the palette, a sheet or the application state stand apart. Failures inside a
 * helper are expected to end in one message box and a recorded procedure name, not in an
 * exception.
 */
#include "fixture.h"

#include "qelTavrin3/Helpers.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

namespace {

using namespace qelTavrin3;
using namespace qelTavrin3::m_Interface;
using addintest::AddinTest;

// One row per helper call: what it gave against what it should give.
TEST_F(AddinTest, HelpersTable) {
    // Red is the lowest byte: 65535 is 0x00FFFF, so red and green are 255 and blue is 0. 16777216
    // is one past the largest colour, 0xFFFFFF. The outputs start at 0 so that the -1 expected
    // after a refusal must have been written by the helper.
    long red = 0, green = 0, blue = 0;
    bool valid = RGBComponentsFromRGBLongToVariables(65535, red, green, blue);
    long badRed = 0, badGreen = 0, badBlue = 0;
    bool invalid = RGBComponentsFromRGBLongToVariables(16777216, badRed, badGreen, badBlue);

    // The separator depends on the version set just before each call, so each answer is stored at
    // once. Versions 9 and 10 give the international setting, version 11 a comma. Version 9 also
    // guards against comparing versions as text, where "9.0" sorts after "11.0".
    app.SetInternational(qelxl::xlListSeparator, ";");
    app.SetVersion("10.0");
    std::string separatorAt10 = GetListSeparator();
    app.SetVersion("11.0");
    std::string separatorAt11 = GetListSeparator();
    app.SetVersion("9.0");
    std::string separatorAt9 = GetListSeparator();

    struct Row {
        const char* what;
        std::string got, expected;
    };
    // Both lambdas turn results into text, so that one row type serves helpers with different
    // return types.
    auto b = [](bool v) { return std::string(v ? "True" : "False"); };
    auto n = [](long v) { return std::to_string(v); };
    // Refused input shows as a value: an empty string from FormatDec and GetPathRelative, 0 from
    // ClosestColor, whose palette positions start at 1. Paths are compared by whole folder names:
    // /home/u/book and /home/u/books/a share letters but not that folder, hence ../books/a. In
    // FixCRLF, LF followed by CR counts as two breaks, while CR LF is one.
    const Row rows[] = {
        {"FormatDec(0)", FormatDec(0), "0"},
        {"FormatDec(6)", FormatDec(6), "0.000000"},
        {"FormatDec(7)", FormatDec(7), ""},
        {"FormatDec(-1)", FormatDec(-1), ""},
        {"IsNumber(3)", b(IsNumber(3)), "False"},
        {"IsNumber(3L)", b(IsNumber(3L)), "False"},
        {"IsNumber(3.0f)", b(IsNumber(3.0f)), "False"},
        {"IsNumber(3.0)", b(IsNumber(3.0)), "True"},
        {"IsNumber(cell number)", b(IsNumber(qel::Variant(3.0))), "True"},
        {"IsNumber(\"3\")", b(IsNumber(std::string("3"))), "False"},
        {"IsNumber(empty)", b(IsNumber(qel::Variant())), "False"},
        {"separator at version 9", separatorAt9, ";"},
        {"separator at version 10", separatorAt10, ";"},
        {"separator at version 11", separatorAt11, ","},
        {"FixCRLF(CR, LF, CR LF)", FixCRLF("a\rb\nc\r\nd"), "a\r\nb\r\nc\r\nd"},
        {"FixCRLF(LF CR)", FixCRLF("a\n\rb"), "a\r\n\r\nb"},
        {"FixCRLF(no break)", FixCRLF("abc"), "abc"},
        {"ClosestColor(pure red)", n(ClosestColor(255)), "3"},
        {"ClosestColor(black)", n(ClosestColor(0)), "1"},
        {"ClosestColor(-1)", n(ClosestColor(-1)), "0"},
        {"ClosestColor(16777216)", n(ClosestColor(16777216)), "0"},
        {"ClosestColor(16777215)", n(ClosestColor(16777215)), "2"},
        {"IsValidRGBLong(16777215)", b(IsValidRGBLong(16777215)), "True"},
        {"IsValidRGBLong(-1)", b(IsValidRGBLong(-1)), "False"},
        {"RGB of 65535", b(valid) + " " + n(red) + " " + n(green) + " " + n(blue), "True 255 255 0"},
        {"RGB of 16777216", b(invalid) + " " + n(badRed) + " " + n(badGreen) + " " + n(badBlue), "False -1 -1 -1"},
        {"RGBComponentsFromRGBLong(0x123456)",
         n(RGBComponentsFromRGBLong(0x123456)[0]) + " " + n(RGBComponentsFromRGBLong(0x123456)[1]) + " " +
             n(RGBComponentsFromRGBLong(0x123456)[2]),
         "86 52 18"},
        {"path inside the folder", GetPathRelative("/home/u/books", "/home/u/books/links/a.xls"), "./links/a.xls"},
        {"path one step up", GetPathRelative("/home/u/books", "/home/u/data.xls"), "../data.xls"},
        {"path two steps up", GetPathRelative("/home/u/books/2024", "/home/u/data"), "../../data"},
        {"path to the folder itself", GetPathRelative("/home/u/books/", "/home/u/books"), "."},
        {"path with a trailing separator", GetPathRelative("/home/u/books", "/home/u/books/links/"), "./links"},
        {"path of a shared prefix", GetPathRelative("/home/u/book", "/home/u/books/a"), "../books/a"},
        {"path from the root", GetPathRelative("/", "/etc/x"), "./etc/x"},
        {"relative from", GetPathRelative("books", "/home/u/a"), ""},
        {"relative to", GetPathRelative("/home/u", "a/b"), ""},
        {"empty from", GetPathRelative("", "/home/u/a"), ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.expected) << r.what;
    // Out-of-range and malformed arguments are ordinary answers here, so none of the rows may
    // raise a message box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, ClosestColorNeedsANearerColourThanTheFarthest) {
    // A palette of only white: black is 195075 away from every entry, so none is taken.
    for (long i = 1; i <= 56; ++i)
        book->SetColors(i, 16777215);
    // The distance is the sum of squared channel differences, 3 * 255 * 255 = 195075. An entry
    // must be strictly nearer than that to be chosen.
    EXPECT_EQ(ClosestColor(0), 0);
    // Colour 1 has red 1, so white is 254 * 254 + 2 * 255 * 255 = 194566 away, just under the
    // limit. All 56 entries tie and the lowest index wins.
    EXPECT_EQ(ClosestColor(1), 1); // first of equals
    book->SetColors(9, 0x010101);
    // Entry 9 is now at distance 3 from black, so it beats the white entries before it.
    EXPECT_EQ(ClosestColor(0), 9);
}

TEST_F(AddinTest, CopyCellCommentKeepsEveryCharactersFormat) {
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "QFD");
    qelxl::Range source = ws.Cells(9, 4), target = ws.Cells(9, 20);
    qelxl::Comment& note = source.AddComment("Bold then italic, both at the end");
    qelxl::TextFrame& frame = note.Shape().TextFrame;
    // Characters takes a one-based start and a length. The runs leave plain gaps between them, and
    // the last covers characters 25 to 33, the end of the text, so a copy that drops the final run
    // or character is caught.
    frame.Characters(1, 4).Bold = true;
    frame.Characters(11, 6).Italic = true;
    frame.Characters(25, 9).Bold = true;
    frame.Characters(25, 9).Italic = true;
    frame.Characters(25, 9).Name = "Tahoma";
    frame.Characters(25, 9).Size = 11;
    frame.Characters(6, 4).SetColorIndex(3, book->Palette());
    frame.SetAutoSize(false);
    note.Shape().Width = 150;
    note.Shape().Height = 60;
    note.Shape().Fill.ForeColor.SetRGB(qelxl::RGB(255, 255, 153));
    // Protecting the sheet first makes the copy deal with protection itself before it can add the
    // comment.
    ws.Protect(WorksheetPassword(), true, true, true, true);

    CopyCellComment(source, target);
    qelxl::Comment* copy = target.Comment();
    ASSERT_NE(copy, nullptr);
    // The loop below takes its positions from the source text, so it makes sense only if the copy
    // has the same text.
    ASSERT_EQ(copy->Text(), note.Text());
    for (long i = 1; i <= static_cast<long>(note.Text().size()); ++i) {
        qelxl::FontFormat want = frame.FontAt(i), got = copy->Shape().TextFrame.FontAt(i);
        EXPECT_EQ(got.Bold, want.Bold) << "character " << i;
        EXPECT_EQ(got.Italic, want.Italic) << "character " << i;
        EXPECT_EQ(got.Name, want.Name) << "character " << i;
        EXPECT_EQ(got.Size, want.Size) << "character " << i;
        // Colours are compared as palette indexes, looked up in the same workbook palette for both
        // sides.
        EXPECT_EQ(got.ColorIndex(book->Palette()), want.ColorIndex(book->Palette())) << "character " << i;
    }
    EXPECT_FALSE(copy->Shape().TextFrame.AutoSize());
    EXPECT_EQ(copy->Shape().Width, 150);
    EXPECT_EQ(copy->Shape().Height, 60);
    EXPECT_EQ(copy->Shape().Fill.ForeColor.RGB, qelxl::RGB(255, 255, 153));
    EXPECT_FALSE(ws.ProtectContents()); // left for the caller to protect
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, CopyCellCommentFromACellWithoutOneChangesNothing) {
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "QFD");
    ws.Cells(9, 20).AddComment("kept");
    ws.Protect(WorksheetPassword(), true, true, true, true);
    // With no source comment, the target's own comment must survive and the sheet must stay
    // protected, unlike after a real copy.
    CopyCellComment(ws.Cells(9, 4), ws.Cells(9, 20));
    EXPECT_EQ(ws.Cells(9, 20).Comment()->Text(), "kept");
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, CopyCellCommentOntoACommentedCellIsReported) {
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "QFD");
    ws.Cells(9, 4).AddComment("new");
    ws.Cells(9, 20).AddComment("old");
    // The target already has a comment, so the copy fails. The error stays inside the helper,
    // which reports it once under its own name and leaves the old text in place.
    CopyCellComment(ws.Cells(9, 4), ws.Cells(9, 20));
    EXPECT_EQ(ws.Cells(9, 20).Comment()->Text(), "old");
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Interface.CopyCellComment");
    EXPECT_EQ(boxes->Count(), 1u);
}

TEST_F(AddinTest, ListSeparatorWithoutTheApplicationIsReportedAndAComma) {
    // Without the application object neither version nor setting can be read. The comma is then a
    // fallback, and the single box tells it apart from the normal comma of version 11.
    State().ExcelInstance = nullptr;
    EXPECT_EQ(GetListSeparator(), ",");
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Interface.GetListSeparator");
    EXPECT_EQ(boxes->Count(), 1u);
}

} // namespace
