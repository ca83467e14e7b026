/*
 * Tests the notes and links a user can attach to a cell, both through the dialog
 * frm_CommentHyperlink and through the m_CellAnnotations functions. A typical test prepares a
 * sheet with one active cell, constructs the dialog, which reads that cell, fills it with
 * setModel, clicks a button, and then checks the cell itself or a second dialog opened on it. The
 * cell therefore has to be selected before the dialog is constructed. LastProcedure() tells
 * whether an error was handed over on the way: it is empty when none was, and otherwise names the
 * procedure.
 */
#include "fixture.h"

#include "qelTavrin3/CellAnnotations.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/frm_CommentHyperlink.h"

#include "common/gui/CFileOpenSaveDialog.h"
#include "qel/gui/screen_fonts.h"
#include "qel/gui/tab_control.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/sheetview.h"
#include "qel/xlsx/xlsx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace qelTavrin3;
namespace ca = qelTavrin3::m_CellAnnotations;
using addintest::AddinTest;
using CommentModel = frm_CommentHyperlink::Model;
using K = ca::LinkKind;

class Annotations : public AddinTest {
protected:
    // The scripted families stand in for the system's fonts, so the font lists expected below do
    // not depend on the machine. The script starts after the base set-up and ends before the base
    // tear-down. The empty name and the small "c" are there for the sorting test.
    void SetUp() override {
        AddinTest::SetUp();
        fonts = std::make_unique<qel::gui::ScreenFontsScript>(
            QStringList{"Tahoma", "courier New", "", "Arial", "Book Antiqua"});
    }
    void TearDown() override {
        fonts.reset();
        AddinTest::TearDown();
    }

    // A method sheet protected as the suite protects it, with `cell` active;
    // `unlocked` cells may take links.
    qelxl::Worksheet& Sheet(const char* cell, bool protect = true, const char* unlocked = nullptr) {
        // The cells are unlocked before the sheet is protected, so the protection finds them open.
        // Selecting comes last: the dialog works on the active cell.
        qelxl::Worksheet& ws = MethodSheet(qelQFD, "House");
        if (unlocked) ws.Range(unlocked).SetLocked(false);
        if (protect) ws.Protect(WorksheetPassword(), true, true, true, true);
        ws.Activate();
        ws.Range(cell).Select();
        return ws;
    }

    // Returns a reference, so a missing control cannot be passed back as null; it throws instead,
    // which ends the test with the control's name in the message. A wrong type W counts as missing
    // too, since findChild matches type and name.
    template <class W> W& Get(frm_CommentHyperlink& f, const char* name) {
        W* w = f.findChild<W*>(name);
        if (!w) throw std::runtime_error(std::string("no control ") + name);
        return *w;
    }
    std::string Caption(frm_CommentHyperlink& f, const char* name) {
        return Get<QPushButton>(f, name).text().toStdString();
    }
    // Most tests never show the dialog, and isVisible() would then be false for every child.
    // isHidden() tells only whether the control itself was hidden.
    bool Shown(frm_CommentHyperlink& f, const char* name) { return !Get<QWidget>(f, name).isHidden(); }

    std::unique_ptr<qel::gui::ScreenFontsScript> fonts;
};

// The workbook colour nearest to `colour`, searched over all 56 without the
// library's help.
long NearestBookColour(qelxl::Workbook& book, long colour) {
    // Colours hold red in the low byte, so shifts 0, 8 and 16 pick red, green and blue. The
    // distance is the sum of the squared differences: (10, 200, 77) against (0, 200, 70) gives 100
    // + 0 + 49 = 149. On a tie the lower index stays, because only a smaller distance replaces the
    // best.
    auto part = [](long c, int shift) { return (c >> shift) & 0xFF; };
    long best = -1, bestDistance = 0;
    for (long i = 1; i <= 56; ++i) {
        const long c = book.Colors(i);
        long d = 0;
        for (int shift : {0, 8, 16})
            d += (part(c, shift) - part(colour, shift)) * (part(c, shift) - part(colour, shift));
        if (best < 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

TEST_F(Annotations, OpensWithSortedFontsDefaultsAndNoCommentOnALockedCell) {
    Sheet("D9");
    frm_CommentHyperlink f;
    const CommentModel m = f.model();
    // Fields not named here have their default values and are compared as well, so this also
    // demands an empty text and no bold or italic.
    EXPECT_EQ(m, (CommentModel{.tab = "Comment", .font = "Arial", .size = "9", .alignment = 1}));
    auto& fontList = Get<QComboBox>(f, "dd_Font");
    QStringList shown;
    for (int i = 0; i < fontList.count(); ++i)
        shown << fontList.itemText(i);
    // The empty family is dropped and the order ignores case: by character code "courier New"
    // would come after "Tahoma".
    EXPECT_EQ(shown, (QStringList{"Arial", "Book Antiqua", "courier New", "Tahoma"}));
    EXPECT_EQ(Get<QComboBox>(f, "dd_Size").count(), 16);
    EXPECT_EQ(Caption(f, "but_ApplyComment"), "Add");
    EXPECT_FALSE(Shown(f, "but_DeleteComment"));
    // A locked cell gets no link tab.
    EXPECT_EQ(Get<qel::gui::qelTabControl>(f, "qelTabControl1").Count(), 1);
}

// A note names the default font, or the font it was written in, whether or
// not the system has it; never a family with its foundry.
TEST_F(Annotations, ANoteKeepsItsFontWhenTheSystemLacksIt) {
    // This second script takes over from the fixture's fonts until the test ends. It must exist
    // before a dialog is constructed, since the dialog lists the fonts as it opens.
    qel::gui::ScreenFontsScript noArial({"C059 [UKWN]", "Verdana", "Book Antiqua"});
    qelxl::Worksheet& ws = Sheet("D9");
    {
        frm_CommentHyperlink f;
        EXPECT_EQ(f.model().font, "Arial");
        auto& fontList = Get<QComboBox>(f, "dd_Font");
        QStringList shown;
        for (int i = 0; i < fontList.count(); ++i)
            shown << fontList.itemText(i);
        // "Arial" is listed although the script lacks it, because it is the note's font, and "C059
        // [UKWN]" appears without its bracketed part.
        EXPECT_EQ(shown, (QStringList{"Arial", "Book Antiqua", "C059", "Verdana"}));
        f.setModel({.text = "new", .font = "Arial", .size = "9"});
        Get<QPushButton>(f, "but_ApplyComment").click();
    }
    ASSERT_NE(ws.Range("D9").Comment(), nullptr);
    EXPECT_EQ(ws.Range("D9").Comment()->Shape().TextFrame.FontAt(1).Name, "Arial");

    // Written directly, not through the dialog, so the note names a font that neither the script
    // nor the default supplies.
    ca::AddCommenttoWorksheet(ws.Range("D9"), "old", {.FontName = "Gill Sans", .FontSize = 12}, false, false);
    {
        frm_CommentHyperlink f;
        EXPECT_EQ(f.model().font, "Gill Sans");
        Get<QPushButton>(f, "but_ApplyComment").click();
        // Default goes back to the default font, which the system lacks too.
        Get<QPushButton>(f, "but_Default").click();
        EXPECT_EQ(f.model().font, "Arial");
    }
    // Apply was clicked while the dialog still said "Gill Sans". Default came after it and changed
    // only the dialog, so the note keeps its font.
    EXPECT_EQ(ws.Range("D9").Comment()->Shape().TextFrame.FontAt(1).Name, "Gill Sans");
    EXPECT_EQ(LastProcedure(), "");
}

TEST_F(Annotations, AFormattedCommentIsWrittenAndShownAgain) {
    qelxl::Worksheet& ws = Sheet("D9");
    // Colours outside the palette tell two rules apart: the fill has to come back exactly, while
    // the font colour is rounded to the nearest workbook colour.
    const long fill = qelxl::RGB(250, 240, 10), text = qelxl::RGB(10, 200, 77); // in no palette
    CommentModel want{.text = "Measured\nat one metre",
                      .font = "Tahoma",
                      .size = "12",
                      .bold = true,
                      .italic = true,
                      .alignment = 2,
                      .fontColor = text,
                      .backColor = fill,
                      .visible = true};
    {
        frm_CommentHyperlink f;
        f.setModel(want);
        Get<QPushButton>(f, "but_ApplyComment").click();
        // The same dialog switches over after writing: a cell that has a note offers Apply and
        // Delete, one without offers only Add.
        EXPECT_EQ(Caption(f, "but_ApplyComment"), "Apply");
        EXPECT_TRUE(Shown(f, "but_DeleteComment"));
    }
    EXPECT_EQ(LastProcedure(), "");
    const qelxl::Comment* note = ws.Range("D9").Comment();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(), "Measured\nat one metre");
    EXPECT_TRUE(note->Visible());
    const qelxl::Shape& shape = note->Shape();
    EXPECT_EQ(shape.Fill.ForeColor.RGB, fill);
    // The model's alignment 2 arrives in the shape as -4108, the value Excel uses for centred.
    EXPECT_EQ(shape.TextFrame.HorizontalAlignment, -4108);
    const qelxl::FontFormat font = shape.TextFrame.FontAt(1);
    EXPECT_EQ(font.Name, "Tahoma");
    EXPECT_EQ(font.Size, 12);
    EXPECT_TRUE(font.Bold);
    EXPECT_TRUE(font.Italic);
    EXPECT_EQ(font.Color, NearestBookColour(*book, text));
    // Writing on a protected sheet has to leave the protection in place, with its mode.
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());

    // Opened again: what was written, the text with CR LF, the font colour rounded.
    frm_CommentHyperlink again;
    want.fontColor = NearestBookColour(*book, text);
    EXPECT_EQ(again.model(), want);
    // Three forms of one text: the note stores a bare line feed, ReadComment answers CR LF, and
    // the dialog's model, compared above, has the line feed again.
    EXPECT_EQ(ca::ReadComment(ws.Range("D9"))->text, "Measured\r\nat one metre");
    EXPECT_EQ(Caption(again, "but_ApplyComment"), "Apply");
    EXPECT_TRUE(Shown(again, "but_DeleteComment"));
}

// A cell holds one note at most, so the second call has to replace the first instead of adding to
// it. Each CR LF becomes one line feed and the break at the end is kept: ten characters go in,
// eight are stored.
TEST_F(Annotations, ASecondApplyReplacesAndStoresLineFeeds) {
    qelxl::Worksheet& ws = Sheet("D9");
    const qelxl::Range cell = ws.Range("D9");
    ca::AddCommenttoWorksheet(cell, "first", {}, false, false);
    ca::AddCommenttoWorksheet(cell, "one\r\ntwo\r\n", {}, false, false);
    EXPECT_EQ(ws.Comments().Count(), 1);
    EXPECT_EQ(cell.Comment()->Text(), "one\ntwo\n");
    EXPECT_FALSE(cell.Comment()->Visible());
}

TEST_F(Annotations, AnEmptyTextWritesNothingAndDeleteRemovesTheNote) {
    qelxl::Worksheet& ws = Sheet("D9");
    {
        frm_CommentHyperlink f;
        Get<QPushButton>(f, "but_ApplyComment").click();
        // The caption still says "Add" because the empty text made no note; the count below
        // confirms it on the sheet.
        EXPECT_EQ(Caption(f, "but_ApplyComment"), "Add");
    }
    EXPECT_EQ(ws.Comments().Count(), 0);
    ca::AddCommenttoWorksheet(ws.Range("D9"), "note", {}, false, false);
    frm_CommentHyperlink f;
    Get<QPushButton>(f, "but_DeleteComment").click();
    EXPECT_EQ(ws.Comments().Count(), 0);
    EXPECT_EQ(Caption(f, "but_ApplyComment"), "Add");
    EXPECT_FALSE(Shown(f, "but_DeleteComment"));
    // Deleting again: the note is gone, which is reported.
    Get<QPushButton>(f, "but_DeleteComment").click();
    // The button is hidden by now, but click() works on a hidden button; only a disabled one
    // ignores it. The failed deletion does not throw out of the slot: it is recorded under the
    // procedure's name.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_CommentHyperlink.but_DeleteComment_Click");
}

TEST_F(Annotations, OnlyTheActiveCellOfASelectionGetsTheNote) {
    qelxl::Worksheet& ws = Sheet("D9");
    // The active cell is moved away from the selection's first cell. Code that took the first cell
    // would write to D9, and code that took the whole selection would make four notes.
    ws.Range("D9:E10").Select();
    ws.Range("E10").Activate();
    frm_CommentHyperlink f;
    f.setModel({.text = "here", .font = "Arial", .size = "9"});
    Get<QPushButton>(f, "but_ApplyComment").click();
    EXPECT_EQ(ws.Comments().Count(), 1);
    EXPECT_NE(ws.Range("E10").Comment(), nullptr);
}

// A box before and after narrowing; `name` also becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct BoxCase {
    const char* name;
    float width, height, wantWidth, wantHeight;
};

// GoogleTest finds this by argument type and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class NoteBox : public ::testing::TestWithParam<BoxCase> {};

// A box wider than 300 becomes 200 wide, and its height is width * height / 200 * 1.2. So 400 by
// 50 gives 100 * 1.2 = 120, and 301 by 10 gives 15.05 * 1.2 = 18.06; the new area is a fifth
// larger than the old one. Exactly 300 is still left alone.
TEST_P(NoteBox, WideBoxesBecomeNarrowKeepingTheirArea) {
    const BoxCase& c = GetParam();
    const auto [w, h] = ca::NarrowedBox(c.width, c.height);
    EXPECT_FLOAT_EQ(w, c.wantWidth);
    EXPECT_FLOAT_EQ(h, c.wantHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoteBox,
                         ::testing::Values(BoxCase{"Exactly300Kept", 300, 80, 300, 80},
                                           BoxCase{"Narrow", 120, 60, 120, 60},
                                           BoxCase{"Wide400x50", 400, 50, 200, 120},
                                           BoxCase{"JustOver300", 301, 10, 200, 18.06f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Annotations, AnAutoSizedLongNoteIsNarrowedOnTheSheet) {
    qelxl::Worksheet& ws = Sheet("D9");
    // With no line break the 120 letters fit into one line far wider than 300, so the fitted box
    // has to go through the narrowing and end at 200.
    ca::AddCommenttoWorksheet(ws.Range("D9"), std::string(120, 'x'), {}, true, true);
    EXPECT_FLOAT_EQ(ws.Range("D9").Comment()->Shape().Width, 200);
}

// The box is fitted after the font is set: a larger font gets a larger box.
TEST_F(Annotations, AnAutoSizedNoteFitsItsOwnFont) {
    qelxl::Worksheet& ws = Sheet("D9");
    ca::CommentFormat small{.FontName = "Tahoma", .FontSize = 8};
    ca::CommentFormat large{.FontName = "Tahoma", .FontSize = 16};
    ca::AddCommenttoWorksheet(ws.Range("D9"), "Measured at one metre\nfrom the housing", small, true, true);
    const qelxl::Shape& box = ws.Range("D9").Comment()->Shape();
    // The sizes are copied out now because `box` refers into the first note, which the next call
    // replaces.
    const float smallWidth = box.Width, smallHeight = box.Height;
    ca::AddCommenttoWorksheet(ws.Range("D9"), "Measured at one metre\nfrom the housing", large, true, true);
    const qelxl::Shape& bigger = ws.Range("D9").Comment()->Shape();
    // The text part doubles with the font, from 8 to 16 points, but the margins do not, so the box
    // grows by a little less than two. The factor 1.8 and the allowance leave room for that: a
    // small width of 100 asks for more than 160.
    EXPECT_GT(bigger.Width, 1.8f * smallWidth - 20);
    EXPECT_GT(bigger.Height, 1.8f * smallHeight - 10);
    // Two lines of 16-point text with the frame's margins.
    EXPECT_GE(bigger.Height, 2 * 16 + bigger.TextFrame.MarginTop + bigger.TextFrame.MarginBottom);
}

// On this sheet there is no protection to put back after a write. Writing a note, writing a link
// and removing it must each leave it unprotected, and removing the link must leave the note alone.
TEST_F(Annotations, AnUnprotectedOrdinarySheetStaysUnprotected) {
    qelxl::Worksheet& ws = book->Worksheets().Item(1);
    ws.Activate();
    ws.Range("B2").Select();
    ca::AddCommenttoWorksheet(ws.Range("B2"), "note", {}, false, false);
    ca::WriteHyperlink(ws.Range("B2"), ca::LinkKind::WebSite, "example.com", "Site");
    ca::RemoveHyperlink(ws.Range("B2"), "Site");
    EXPECT_FALSE(ws.ProtectContents());
    EXPECT_EQ(ws.Range("B2").Comment()->Text(), "note");
}

// One link as the user enters it and as it must come back from a saved file. `text` is both what
// is typed and what the cell and the reopened dialog show. The shown kind and address are given
// separately because the address decides them: a web address entered as a file comes back as a web
// link.
struct LinkCase {
    const char* name;
    ca::LinkKind kind;
    const char* address;
    const char* text;
    // What the dialog shows when it opens on the written link.
    ca::LinkKind shownKind;
    const char* shownAddress;
    bool number = false;   // the cell's value is a number
    bool textCell = false; // the cell is formatted as text
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface because Annotations already derives from the
// test base; TestWithParam would bring in that base a second time.
class Links : public Annotations, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, WrittenSavedOpenedAndReadBack) {
    const LinkCase& c = GetParam();
    // The format has to be set before the link is written, since it decides how the cell takes it:
    // a "General" cell gets a formula, a text cell keeps the typed text.
    Sheet("D9", true, "D9").Range("D9").SetNumberFormat(c.textCell ? "@" : "General");
    {
        frm_CommentHyperlink f;
        // An unlocked cell gets both tabs; on a locked one the count is 1.
        ASSERT_EQ(Get<qel::gui::qelTabControl>(f, "qelTabControl1").Count(), 2);
        EXPECT_EQ(Caption(f, "but_ApplyHyperlink"), "Add");
        f.setModel({.tab = "Hyperlink",
                    .font = "Arial",
                    .size = "9",
                    .kind = c.kind,
                    .link = c.address,
                    .display = c.text});
        Get<QPushButton>(f, "but_ApplyHyperlink").click();
    }
    ASSERT_EQ(LastProcedure(), "");
    std::filesystem::create_directories(home->Path());
    // The saved file is opened from a copy under another name, so it cannot be confused with the
    // workbook still open in the same application.
    const std::filesystem::path saved = home->Path() / "links.xlsx", copy = home->Path() / "links-read.xlsx";
    qel::xlsx::saveWorkbook(*book, saved.string());
    std::filesystem::copy_file(saved, copy);
    qelxl::Workbook& reopened = qel::xlsx::openWorkbook(app, copy.string());
    qelxl::Worksheet& ws = reopened.Worksheets().Item("House");
    ws.Activate();
    ws.Range("D9").Select();
    // The reopened sheet has to be made the framework's current worksheet by hand, or the state
    // would not point at the sheet under test.
    State().ExcelWorksheet = &ws;
    EXPECT_EQ(qel::CStr(ws.Range("D9").Value()), c.text);
    EXPECT_EQ(ws.Range("D9").Value().IsDouble(), c.number);
    // A text cell has no formula, yet the checks below expect the same link from it, so there the
    // link has to survive the file in another way than as a formula.
    EXPECT_EQ(ws.Range("D9").HasFormula(), qel::Variant(!c.textCell));
    frm_CommentHyperlink f;
    const CommentModel shown = f.model();
    EXPECT_EQ(shown.kind, c.shownKind);
    EXPECT_EQ(shown.link, c.shownAddress);
    EXPECT_EQ(shown.display, c.text);
    EXPECT_EQ(Caption(f, "but_ApplyHyperlink"), "Apply");
    EXPECT_TRUE(Shown(f, "but_DeleteHyperLink"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Links,
    ::testing::Values(LinkCase{"Web", K::WebSite, "example.com/a", "Site", K::WebSite, "example.com/a"},
                      LinkCase{"Email", K::Email, "me@example.com", "Mail me", K::Email, "me@example.com"},
                      LinkCase{"File", K::File, "/data/report.pdf", "Report", K::File, "/data/report.pdf"},
                      LinkCase{"RelativeFile", K::File, "../docs/a.txt", "Docs", K::File, "../docs/a.txt"},
                      // An address with a scheme of its own reopens as what it is.
                      LinkCase{"SecureWeb", K::WebSite, "https://example.com/a", "Secure", K::WebSite,
                               "https://example.com/a"},
                      LinkCase{"SchemeTypedAsAFileIsAWebLink", K::File, "https://x", "Secure", K::WebSite,
                               "https://x"},
                      LinkCase{"OtherScheme", K::WebSite, "ftp://example.com/f", "Files", K::WebSite,
                               "ftp://example.com/f"},
                      LinkCase{"MailWithItsPrefixInCapitals", K::Email, "MailTo:me@example.com", "Mail me",
                               K::Email, "me@example.com"},
                      LinkCase{"FileAddress", K::File, "file:///data/a.pdf", "Report", K::File,
                               "file:///data/a.pdf"},
                      LinkCase{"CommaInAddress", K::File, "/data/a,b.txt", "Both", K::File, "/data/a,b.txt"},
                      LinkCase{"QuoteInText", K::WebSite, "example.com", "Say \"hi\"", K::WebSite,
                               "example.com"},
                      LinkCase{"WebTypedWithItsPrefix", K::WebSite, "http://example.com", "Site", K::WebSite,
                               "example.com"},
                      LinkCase{"NumberStaysANumber", K::WebSite, "example.com", "58", K::WebSite, "example.com",
                               true},
                      LinkCase{"FractionStaysANumber", K::File, "/data/a.pdf", "-0.25", K::File, "/data/a.pdf",
                               true},
                      LinkCase{"NumberAndUnitIsAText", K::WebSite, "example.com", "58 kg", K::WebSite,
                               "example.com"},
                      LinkCase{"TextCellKeepsTheTextAsTyped", K::WebSite, "example.com", "58", K::WebSite,
                               "example.com", false, true},
                      LinkCase{"TextCellWithAFormulaText", K::Email, "me@example.com", "=1+1", K::Email,
                               "me@example.com", false, true},
                      // The kind is the address's: a text that names a scheme leaves it alone.
                      LinkCase{"FileShowingAWebAddress", K::File, "/data/a.pdf", "Copy of http://example.com/a",
                               K::File, "/data/a.pdf"},
                      LinkCase{"MailShowingAWebAddress", K::Email, "me@example.com", "See http://example.com",
                               K::Email, "me@example.com"}),
    [](const auto& row) { return std::string(row.param.name); });

// A link given to a cell without changing the text it shows keeps what the
// cell holds: a text stays that text, a number that number,
// a formula keeps following its cells, a link's own formula keeps its second
// argument. So it stays in the saved file and reopens as the same link.
TEST_F(Annotations, ALinkKeepsWhatTheCellHolds) {
    // K10 is 7 when the link is made and 10 after reopening, which shows whether a formula still
    // follows its cells: K10-6 goes from 1 to 4, "0"&K10 from "07" to "010". In the last case the
    // commas inside IF and inside "a,b" must not be taken for the end of the link's first or
    // second argument; it goes from 14 to "a,b". Constants give the same value twice.
    const struct {
        const char* name;
        qel::Variant held; // a constant as typed, or with `isFormula` a formula's text
        const char* formula; // the cell's formula once linked
        qel::Variant value, valueAfterK10;
        bool isFormula = false;
    } cases[] = {
        {"text of digits", qel::Variant("'007"), "=HYPERLINK(\"http://example.com/a\",\"007\")", qel::Variant("007"),
         qel::Variant("007")},
        {"text of a formula", qel::Variant("'=1+1"), "=HYPERLINK(\"http://example.com/a\",\"=1+1\")",
         qel::Variant("=1+1"), qel::Variant("=1+1")},
        {"number", qel::Variant(58.0), "=HYPERLINK(\"http://example.com/a\",58)", qel::Variant(58.0),
         qel::Variant(58.0)},
        {"fraction", qel::Variant(-0.125), "=HYPERLINK(\"http://example.com/a\",-0.125)", qel::Variant(-0.125),
         qel::Variant(-0.125)},
        {"truth value", qel::Variant(true), "=HYPERLINK(\"http://example.com/a\",TRUE)", qel::Variant(true),
         qel::Variant(true)},
        {"formula", qel::Variant("=K10-6"), "=HYPERLINK(\"http://example.com/a\",K10-6)", qel::Variant(1.0),
         qel::Variant(4.0), true},
        {"formula of texts", qel::Variant("=\"0\"&K10"), "=HYPERLINK(\"http://example.com/a\",\"0\"&K10)",
         qel::Variant("07"), qel::Variant("010"), true},
        {"link to another address", qel::Variant("=HYPERLINK(\"http://old.example\",IF(K10>8,\"a,b\",K10*2))"),
         "=HYPERLINK(\"http://example.com/a\",IF(K10>8,\"a,b\",K10*2))", qel::Variant(14.0),
         qel::Variant("a,b"), true},
    };
    qelxl::Worksheet& ws = Sheet("D9", true, "D9");
    std::filesystem::create_directories(home->Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // K10 is locked and the pass before left the sheet protected, so the protection is lifted
        // to prepare the cells. It is put back before the dialog opens, because the link has to be
        // written on a protected sheet.
        ws.Unprotect(WorksheetPassword());
        ws.Range("K10").SetValue(qel::Variant(7.0));
        if (c.isFormula)
            ws.Range("D9").SetFormula(c.held.AsString());
        else
            ws.Range("D9").SetValue(c.held);
        ws.Protect(WorksheetPassword(), true, true, true, true);
        {
            frm_CommentHyperlink f;
            // The model is taken from the dialog and only tab, kind and address are changed. The
            // display text stays as the dialog read it, which is the condition for keeping what
            // the cell holds.
            CommentModel m = f.model();
            m.tab = "Hyperlink";
            m.kind = K::WebSite;
            m.link = "example.com/a";
            f.setModel(m);
            Get<QPushButton>(f, "but_ApplyHyperlink").click();
        }
        ASSERT_EQ(LastProcedure(), "");
        EXPECT_EQ(ws.Range("D9").Formula(), c.formula);
        EXPECT_EQ(ws.Range("D9").Value(), c.value);

        // Each case gets files of its own: copy_file fails when its target already exists.
        const std::filesystem::path saved = home->Path() / (std::string(c.name) + ".xlsx"),
                                    copy = home->Path() / (std::string(c.name) + " read.xlsx");
        qel::xlsx::saveWorkbook(*book, saved.string());
        std::filesystem::copy_file(saved, copy);
        qelxl::Workbook& reopened = qel::xlsx::openWorkbook(app, copy.string());
        qelxl::Worksheet& read = reopened.Worksheets().Item("House");
        EXPECT_EQ(read.Range("D9").Formula(), c.formula);
        read.Unprotect(WorksheetPassword());
        // Changed in the reopened book, so the recalculation works on the formula as the file kept
        // it and not on the one in memory.
        read.Range("K10").SetValue(qel::Variant(10.0));
        EXPECT_EQ(read.Range("D9").Value(), c.valueAfterK10);
        EXPECT_EQ(ca::ReadLink(read.Range("D9")), (ca::LinkShown{K::WebSite, "example.com/a"}));
        // Closed without saving, so the next pass does not find this copy still open.
        reopened.Close(false);
    }
}

TEST(HyperlinkFormula, IsBuiltWithTheBlankBeforeTheSeparatorAndQuotesDoubled) {
    const struct {
        ca::LinkKind kind;
        const char *address, *text, *separator, *formula;
    } cases[] = {
        {K::WebSite, "x.org", "A \"b\"", ";", "=Hyperlink(\"http://x.org\" ;\"A \"\"b\"\"\")"},
        {K::Email, "a@b", "c", ",", "=Hyperlink(\"mailto:a@b\" ,\"c\")"},
        // An address typed with its scheme gets no second one.
        {K::WebSite, "http://x.org", "c", ",", "=Hyperlink(\"http://x.org\" ,\"c\")"},
        {K::WebSite, "HTTPS://x.org/a", "c", ",", "=Hyperlink(\"HTTPS://x.org/a\" ,\"c\")"},
        {K::WebSite, "x.org/?next=ftp://y", "c", ",", "=Hyperlink(\"http://x.org/?next=ftp://y\" ,\"c\")"},
        {K::Email, "MailTo:a@b", "c", ",", "=Hyperlink(\"MailTo:a@b\" ,\"c\")"},
        {K::File, "https://x", "c", ",", "=Hyperlink(\"https://x\" ,\"c\")"},
        // A text that reads as a number is shown as the number.
        {K::WebSite, "x.org", "58", ",", "=Hyperlink(\"http://x.org\" ,58)"},
        {K::File, "/a", " -1.5E3 ", ";", "=Hyperlink(\"/a\" ;-1500)"},
        {K::File, "/a", "58 kg", ",", "=Hyperlink(\"/a\" ,\"58 kg\")"},
        {K::File, "/a", "", ",", "=Hyperlink(\"/a\" ,\"\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(ca::HyperlinkFormula(c.kind, c.address, c.text, c.separator), c.formula);
    }
}

// Enter in either box of the tab "Hyperlink" writes the link as Add does and
// leaves the dialog open; on the tab "Comment" it still presses Close.
TEST_F(Annotations, EnterInTheLinkBoxesAddsTheLink) {
    qelxl::Worksheet& ws = Sheet("D9", true, "D9");
    for (const char* box : {"tb_FileLink", "tb_TexttoDisplay"}) {
        SCOPED_TRACE(box);
        // Also clears the link the first pass wrote, so each box starts from a plain 58. The
        // display text is left alone, which is why the formula below ends in 58 without quotes.
        ws.Range("D9").SetValue(qel::Variant(58.0)); // unlocked
        frm_CommentHyperlink f;
        // Shown for real here: the key needs a focused control, and the checks on isVisible() mean
        // something only for an open dialog.
        f.show();
        CommentModel m = f.model();
        m.tab = "Hyperlink";
        m.kind = K::WebSite;
        m.link = "example.com";
        f.setModel(m);
        auto& edit = Get<QLineEdit>(f, box);
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(ws.Range("D9").Formula(), "=HYPERLINK(\"http://example.com\",58)");
        EXPECT_EQ(LastProcedure(), "");
        Get<qel::gui::qelTabControl>(f, "qelTabControl1").Item("Comment").Selected(true);
        auto& visible = Get<QCheckBox>(f, "cb_Visible");
        // A check box does nothing with Return itself, so the key passes on to the dialog, which
        // closes.
        visible.setFocus();
        QTest::keyClick(&visible, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    }
}

TEST_F(Annotations, RemoveLeavesThePlainTextInBlackEvenForAFormulaText) {
    qelxl::Worksheet& ws = Sheet("D9", true, "D9");
    // The text looks like a formula. If removal typed it back in plainly, the cell would calculate
    // 2; it has to stay the text "=1+1".
    ca::WriteHyperlink(ws.Range("D9"), ca::LinkKind::WebSite, "example.com", "=1+1");
    // Given the usual look of a link by hand, so the colour 0 and the missing underline checked
    // below can only come from the removal.
    ws.Range("D9").Font().SetColor(qelxl::RGB(0, 0, 255));
    ws.Range("D9").Font().SetUnderline(qelxl::xlUnderlineStyleSingle);
    frm_CommentHyperlink f;
    EXPECT_EQ(f.model().display, "=1+1");
    Get<QPushButton>(f, "but_DeleteHyperLink").click();
    const qelxl::Range cell = ws.Range("D9");
    EXPECT_EQ(cell.HasFormula(), qel::Variant(false));
    EXPECT_EQ(cell.Value(), qel::Variant(std::string("=1+1")));
    EXPECT_EQ(cell.Font().Color(), std::optional<long>(0));
    EXPECT_EQ(cell.Font().Underline(), std::optional<long>(qelxl::xlUnderlineStyleNone));
    EXPECT_TRUE(ws.ProtectContents());
}

// The counterpart to the formula text above: the link showed 58 as a number, so the cell must hold
// the number 58 and not the text "58".
TEST_F(Annotations, RemoveLeavesTheNumberALinkShowed) {
    qelxl::Worksheet& ws = Sheet("D9", true, "D9");
    ca::WriteHyperlink(ws.Range("D9"), K::WebSite, "example.com", "58");
    frm_CommentHyperlink f;
    EXPECT_EQ(f.model().display, "58");
    Get<QPushButton>(f, "but_DeleteHyperLink").click();
    EXPECT_EQ(ws.Range("D9").HasFormula(), qel::Variant(false));
    EXPECT_EQ(ws.Range("D9").Value(), qel::Variant(58.0));
}

TEST_F(Annotations, RelativePathFollowsTheBrowsedFileAndTheWorkbooksFolder) {
    Sheet("D9", true, "D9");
    // The answers are used in order, one for each Browse: the first is cancelled, the second picks
    // a file.
    qelcommon::FileDialogScript files;
    files.Cancel();
    files.Choose({"/data/project/docs/spec.txt"});
    frm_CommentHyperlink f;
    auto& relative = Get<QCheckBox>(f, "cb_RelativePath");
    // Before any Browse the relative path of nothing is empty.
    Get<QLineEdit>(f, "tb_FileLink").setText("typed.txt");
    f.but_Browse_Click(); // cancelled: the box keeps its text, the check box shows
    EXPECT_EQ(f.model().link, "typed.txt");
    EXPECT_TRUE(Shown(f, "cb_RelativePath"));
    // Checks the box. The relative path is formed from the browsed file only, so the typed name
    // does not count and the link becomes empty.
    relative.click();
    EXPECT_EQ(f.model().link, "");
    relative.click();
    f.but_Browse_Click();
    EXPECT_EQ(f.model().link, "/data/project/docs/spec.txt");
    // The workbook was never saved: no relative path can be formed.
    relative.click();
    EXPECT_EQ(f.model().link, "");
    // Unchecking brings the full path back, so the dialog keeps the browsed file apart from what
    // the edit box shows.
    relative.click();
    EXPECT_EQ(f.model().link, "/data/project/docs/spec.txt");
    // Saved beside the documents' folder.
    book->SetFullName("/data/project/book/Book1.xlsx");
    // The path is worked out at the click, so the workbook's name had to be set first. From
    // /data/project/book one step up leads to /data/project, and from there docs/spec.txt.
    relative.click();
    EXPECT_EQ(f.model().link, "../docs/spec.txt");
    // The cancelled Browse counts as a request as well.
    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_EQ(files.Requests()[0].title.toStdString(), "Choose file for Hyperlink");
}

TEST_F(Annotations, AVisibleFormattedNoteIsKeptForALook) {
    qelxl::Worksheet& ws = Sheet("D9");
    ws.Range("D9").SetValue(qel::Variant(std::string("Quiet")));
    ca::CommentFormat look{.FontName = "Tahoma",
                           .FontSize = 11,
                           .FontStyle = 4,
                           .FontColor = qelxl::RGB(160, 0, 0),
                           .BackColor = qelxl::RGB(200, 230, 255),
                           .Alignment = 3};
    ca::AddCommenttoWorksheet(ws.Range("D9"), "Measured at one metre\r\nfrom the housing", look, true, true);
    // The picture stays in the artefact folder, where a person can look at it; the test itself
    // only counts colours.
    const std::filesystem::path file = addintest::ArtefactDir("annotations") / "visible_note.png";
    qel::sheetview::WritePng(ws, qelxl::Area{6, 2, 16, 9}, file.string());
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    // The note's fill is drawn beside its cell.
    long fillPixels = 0;
    // Only pixels of exactly the fill colour count, so the letters, their smoothed edges and the
    // border are left out. More than 2000, the area of 50 by 40 pixels, cannot come from a few
    // stray dots.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(200, 230, 255)) ++fillPixels;
    EXPECT_GT(fillPixels, 2000);
}

} // namespace
