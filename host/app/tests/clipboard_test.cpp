// The system clipboard: a copy or cut leaves the cells' shown texts there for
// other programs (tab-separated text and an HTML table), and a paste takes the
// rows another program left as typed entries. Offscreen, Qt's clipboard lives
// in the process: the tests play the other program by writing it directly.
#include "clipboard_fixture.h"

#include "ClipboardCells.h"
#include "failing_allocations.h"

#include "qelTavrin3/frm_New.h"
#include "qel_test_paths.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using qel::Variant;

TEST_F(ClipboardTest, ACopyLeavesTheShownTextsForOtherPrograms) {
    Begin();
    qelxl::Worksheet& ws = Active();
    ws.Range("A1").SetValue(1234.5);
    ws.Range("A1").SetNumberFormat("#,##0.00");
    ws.Range("B1").SetValue(Variant("tab\there"));
    ws.Range("A2").SetValue(Variant("two\nlines"));
    ws.Range("B2").SetValue(Variant("5\" pipe & <fitting>"));
    TypeInto("C2", "15-Mar-2024");
    TypeInto("D1", "=A1*2");
    Select("A1");
    Keys(Qt::Key_Right, Qt::ShiftModifier);
    Keys(Qt::Key_Right, Qt::ShiftModifier);
    Keys(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(app.Selection().Address(false, false), "A1:C2");
    Keys(Qt::Key_C);
    EXPECT_EQ(Offered("text/plain"), "1,234.50\t\"tab\there\"\t\n"
                                     "\"two\nlines\"\t\"5\"\" pipe & <fitting>\"\t15-Mar-2024\n");
    const std::string html = Offered("text/html");
    for (const char* cell : {"<td>1,234.50</td>", "<td>tab\there</td>", "<td></td>", "<td>two<br>lines</td>",
                             "<td>5&quot; pipe &amp; &lt;fitting&gt;</td>", "<td>15-Mar-2024</td>"})
        EXPECT_NE(html.find(cell), std::string::npos) << cell << " in " << html;
    EXPECT_NE(html.find("<table>"), std::string::npos);

    // A cut leaves them too; a single empty cell is one empty line.
    Select("F9");
    Keys(Qt::Key_X);
    EXPECT_EQ(Offered("text/plain"), "\n");
    Select("D1");
    Keys(Qt::Key_X);
    EXPECT_EQ(Offered("text/plain"), "2469\n");
    // Pasted here, the program's own cut still moves the formula.
    PasteAt("D5");
    EXPECT_EQ(ws.Range("D5").Formula(), "=A1*2");
    EXPECT_TRUE(ws.Range("D1").Formula().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ClipboardTest, TheProgramsOwnCopyPastesFormulasAndFormatsAsBefore) {
    Begin();
    qelxl::Worksheet& ws = Active();
    ws.Range("A1:A2").SetValues({{2.0}, {3.0}});
    TypeInto("B1", "=A1*10");
    ws.Range("B1").SetNumberFormat("0.0");
    Select("B1");
    Keys(Qt::Key_C);
    PasteAt("B2");
    EXPECT_EQ(ws.Range("B2").Formula(), "=A2*10");
    EXPECT_EQ(ws.Range("B2").Text(), "30.0");
}

// A row of another program's cells: each entry reads as it would typed into
// its cell; an empty one leaves its cell empty; a quoted one keeps its tabs,
// line feeds and doubled quotes inside.
TEST_F(ClipboardTest, APasteTakesAnotherProgramsRowsAsTypedEntries) {
    Begin();
    qelxl::Worksheet& ws = Active();
    ws.Range("D3").SetValue(Variant("was here"));
    Clipboard().setText("1,234.5\t12 %\t-3\t1E-5\n"
                        "3/4/2024\t\xc3\x89tude \xc3\xa0 froid\t\t=B2*2\r\n"
                        "\"a\tb\"\t\"x\ny \"\"z\"\"\"\t5\" pipe\t'007\n");
    PasteAt("B2");
    struct Cell {
        const char* address;
        Variant value;
        const char* shown; // nullptr: any
    };
    const Cell cells[] = {
        {"B2", Variant(1234.5), nullptr},
        {"C2", Variant(0.12), "12%"},
        {"D2", Variant(-3.0), "-3"},
        {"E2", Variant(1e-5), nullptr},
        {"B3", Variant(45355.0), "3/4/2024"},
        {"C3", Variant("\xc3\x89tude \xc3\xa0 froid"), "\xc3\x89tude \xc3\xa0 froid"},
        {"D3", Variant(), ""},
        {"E3", Variant(2469.0), "2469"},
        {"B4", Variant("a\tb"), "a\tb"},
        {"C4", Variant("x\ny \"z\""), "x\ny \"z\""},
        {"D4", Variant("5\" pipe"), "5\" pipe"},
        {"E4", Variant("007"), "007"},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(ws.Range(c.address).Value(), c.value) << c.address;
        if (c.shown) {
            EXPECT_EQ(ws.Range(c.address).Text(), c.shown) << c.address;
        }
    }
    EXPECT_EQ(ws.Range("E3").Formula(), "=B2*2");
    EXPECT_TRUE(ws.Range("B5").Value().IsEmpty()) << "the final line feed ends the last row";
    EXPECT_TRUE(ws.Range("F2").Value().IsEmpty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo Paste");

    Keys(Qt::Key_Z);
    for (const char* address : {"B2", "C2", "E3", "B4", "E4"})
        EXPECT_TRUE(ws.Range(address).Value().IsEmpty()) << address;
    EXPECT_EQ(ws.Range("D3").Value(), Variant("was here"));
    EXPECT_EQ(ws.Range("C2").NumberFormat(), ws.Range("C9").NumberFormat())
        << "the format the entry brought went with it";
}

TEST_F(ClipboardTest, APasteTakesTheTableOfAnHtmlOnlyClipboard) {
    Begin();
    qelxl::Worksheet& ws = Active();
    OfferHtml("<html><body><p>Needs</p><table border=1><tr><th>Need</th><th>Weight</th></tr>"
              "<tr><td>Boils &amp; <b>pours</b></td><td> 4 </td></tr>"
              "<tr><td>Quiet<br>at night</td><td></td></tr></table></body></html>");
    PasteAt("A1");
    EXPECT_EQ(ws.Range("A1").Value(), Variant("Need"));
    EXPECT_EQ(ws.Range("B1").Value(), Variant("Weight"));
    EXPECT_EQ(ws.Range("A2").Value(), Variant("Boils & pours"));
    EXPECT_EQ(ws.Range("B2").Value(), Variant(4.0));
    EXPECT_EQ(ws.Range("A3").Value(), Variant("Quiet\nat night"));
    EXPECT_TRUE(ws.Range("B3").Value().IsEmpty());
    EXPECT_TRUE(ws.Range("A4").Value().IsEmpty());
    EXPECT_TRUE(Boxes().empty());
}

// A spreadsheet's HTML marks an empty cell with a line break or a no-break
// space, which is no text; a table inside a cell (a web page's) comes as
// the texts of its cells, a space between them.
TEST_F(ClipboardTest, AnHtmlTablesEmptyCellsStayEmptyAndATableInACellReadsAsText) {
    Begin();
    qelxl::Worksheet& ws = Active();
    OfferHtml("<html><body><table cellspacing=\"0\" border=\"0\">\n"
              "\t<colgroup width=\"44\"></colgroup>\n"
              "\t<tr>\n\t\t<td height=\"17\" align=\"left\">Quiet</td>\n"
              "\t\t<td align=\"left\"><br></td>\n\t\t<td align=\"left\">&nbsp;</td>\n"
              "\t\t<td align=\"right\" sdval=\"4\" sdnum=\"1033;\">4</td>\n\t</tr>\n"
              "\t<tr>\n\t\t<td>Pump<table><tr><td>flow</td><td>9</td></tr><tr><td>head</td></tr></table></td>\n"
              "\t\t<td>1&nbsp;234</td>\n\t\t<td>two<br>lines<br></td>\n\t</tr>\n"
              "</table></body></html>");
    PasteAt("A1");
    struct Case {
        const char* cell;
        Variant value;
    };
    const Case cases[] = {{"A1", Variant("Quiet")},      {"B1", Variant()},
                          {"C1", Variant()},             {"D1", Variant(4.0)},
                          {"A2", Variant("Pump flow 9 head")}, {"B2", Variant("1 234")},
                          {"C2", Variant("two\nlines")},  {"D2", Variant()}};
    for (const Case& c : cases)
        EXPECT_EQ(ws.Range(c.cell).Value(), c.value) << c.cell << ": " << qel::CStr(ws.Range(c.cell).Value());
    EXPECT_TRUE(Boxes().empty());
}

// Another program's text is newer than the program's own copy: the paste
// takes it, and a later copy here is newer again.
TEST_F(ClipboardTest, TheNewestOnTheClipboardIsPasted) {
    Begin();
    qelxl::Worksheet& ws = Active();
    ws.Range("A1").SetValue(5.0);
    TypeInto("B1", "=A1+1");
    Select("B1");
    Keys(Qt::Key_C);
    Clipboard().setText("from elsewhere\n");
    PasteAt("C1");
    EXPECT_EQ(ws.Range("C1").Value(), Variant("from elsewhere"));
    Select("B1");
    Keys(Qt::Key_C);
    PasteAt("B2");
    EXPECT_EQ(ws.Range("B2").Formula(), "=A2+1");
}

TEST_F(ClipboardTest, ABlockPastPastTheSheetsEdgeIsRefusedWritingNothing) {
    Begin();
    qelxl::Worksheet& ws = Active();
    struct Case {
        const char* at;
        const char* text;
        std::vector<const char*> untouched;
    };
    const Case cases[] = {{"XFC1", "a\tb\tc\n", {"XFC1", "XFD1"}},
                          {"A1048575", "a\nb\nc\n", {"A1048575", "A1048576"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const size_t told = boxes->Count();
        Clipboard().setText(c.text);
        PasteAt(c.at);
        for (const char* cell : c.untouched)
            EXPECT_TRUE(ws.Range(cell).Value().IsEmpty()) << cell;
        ASSERT_EQ(boxes->Count(), told + 1);
        EXPECT_NE(boxes->Last().request.prompt.find("runs past the sheet's last row or column"),
                  std::string::npos);
    }
}

// Once the copied cells are gone from where they were (their workbook
// closed, their sheet deleted, rows inserted above them), Paste takes the
// texts the copy left on the clipboard, as another program's.
TEST_F(ClipboardTest, APasteAfterTheCopiedCellsAreGoneTakesTheClipboardsText) {
    Begin();
    struct Case {
        const char* name;
        std::function<void()> after;
    };
    qelxl::Workbook* source = nullptr;
    const Case cases[] = {
        {"their rows moved", [&] {
             Select("A1");
             ASSERT_TRUE(window->InsertLines(true));
         }},
        {"their sheet deleted", [&] {
             boxes->Answer(qel::vbOK);
             ASSERT_TRUE(window->DeleteSheet());
         }},
        {"their workbook closed", [&] {
             boxes->Answer(qel::vbNo);
             ASSERT_TRUE(window->CloseWorkbook());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->NewWorkbook();
        source = &app.ActiveWorkbook();
        if (source->Worksheets().Count() < 2) source->Worksheets().Add();
        window->Sync();
        Active().Range("C3:D3").SetValues({{Variant(6.0), Variant("pump")}});
        Select("C3");
        Keys(Qt::Key_Right, Qt::ShiftModifier);
        Keys(Qt::Key_C);
        c.after();
        window->NewWorkbook();
        qelxl::Worksheet& target = Active();
        ASSERT_TRUE(window->CommandAction("Edit.Paste")->isEnabled());
        PasteAt("B2");
        EXPECT_EQ(target.Range("B2").Value(), Variant(6.0));
        EXPECT_EQ(target.Range("C2").Value(), Variant("pump"));
    }
}

// A block copied goes out whole, its empty cells as empty fields, also past
// the cells the sheet uses; a whole column goes as far as the sheet is used.
TEST_F(ClipboardTest, ACopiedBlockGoesOutWholeAlsoPastTheUsedCells) {
    Begin();
    qelxl::Worksheet& ws = Active();
    ws.Range("J9").SetValue(1.0);
    ws.Range("K10").SetValue(2.0);
    struct Case {
        const char* block;
        const char* text;
    };
    const Case cases[] = {{"J9:M12", "1\t\t\t\n\t2\t\t\n\t\t\t\n\t\t\t\n"},
                          {"L11:M12", "\t\n\t\n"},
                          {"K:K", "\n\n\n\n\n\n\n\n\n2\n"}};
    for (const Case& c : cases) {
        Area().SelectAddress(c.block);
        Keys(Qt::Key_C);
        EXPECT_EQ(Offered("text/plain"), c.text) << c.block;
    }
}

// A filtered list goes out as the filter shows it: the rows it hides stay
// behind. Rows hidden by hand go out as they are.
TEST_F(ClipboardTest, ACopyOfAFilteredListLeavesTheRowsTheFilterHides) {
    OpenFilteredList();
    ASSERT_TRUE(Active().Rows(3).Hidden());
    struct Case {
        const char* block;
        const char* text;
    };
    const Case cases[] = {{"A1:C7", "Part\tKind\tCount\nP-1\tpump\t2\nP-2\tpump\t1\nP-3\tpump\t4\n"},
                          {"B3:C5", "pump\t1\n"}};
    for (const Case& c : cases) {
        Area().SelectAddress(c.block);
        Area().setFocus();
        Keys(Qt::Key_C);
        EXPECT_EQ(Offered("text/plain"), c.text) << c.block;
    }
    // Rows put in above the list move the filter with it.
    Active().Range("1:2").EntireRow().Insert();
    Area().SelectAddress("A3:C9");
    Area().setFocus();
    Keys(Qt::Key_C);
    EXPECT_EQ(Offered("text/plain"), "Part\tKind\tCount\nP-1\tpump\t2\nP-2\tpump\t1\nP-3\tpump\t4\n")
        << "after rows inserted above the list";
    window->NewWorkbook();
    Active().Range("A1:A3").SetValues({{Variant("a")}, {Variant("b")}, {Variant("c")}});
    Active().Rows(2).SetHidden(true);
    Area().SelectAddress("A1:A3");
    Keys(Qt::Key_C);
    EXPECT_EQ(Offered("text/plain"), "a\nb\nc\n") << "rows hidden by hand";
}

// Pasted onto a filtered list, another program's rows and the program's own
// copy alike go to the rows the filter shows, one after another, as a copy
// of the list takes only those: no value goes into a row it hides. Past the
// list's end they go on as anywhere, and one Undo gives the list back.
TEST_F(ClipboardTest, APasteOntoAFilteredListFillsTheRowsItShows) {
    struct Case {
        const char* name;
        std::function<void()> copy; // puts the four numbers on the clipboard
    };
    const Case cases[] = {
        {"another program's rows", [&] { Clipboard().setText("50\n60\n70\n80\n"); }},
        {"the program's own copy",
         [&] {
             for (const auto& [cell, typed] : {std::pair{"E11", "50"}, {"E12", "60"}, {"E13", "70"}, {"E14", "80"}})
                 TypeInto(cell, typed);
             Select("E11");
             for (int i = 0; i < 3; ++i)
                 Keys(Qt::Key_Down, Qt::ShiftModifier);
             ASSERT_EQ(app.Selection().Address(false, false), "E11:E14");
             Keys(Qt::Key_C);
         }},
    };
    // Undo gives the list back for the next case.
    OpenFilteredList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (long r : {3, 5, 7})
            ASSERT_TRUE(Active().Rows(r).Hidden()) << r;
        c.copy();
        const qelxl::Grid before = Active().Range("A1:C9").Formulas();
        Select("C2");
        Keys(Qt::Key_V);
        EXPECT_TRUE(Boxes().empty());
        std::vector<std::string> column;
        for (long r = 2; r <= 8; ++r)
            column.push_back(qel::CStr(Active().Cells(r, 3).Value()));
        EXPECT_EQ(column, (std::vector<std::string>{"50", "5", "60", "12", "70", "3", "80"}));
        Keys(Qt::Key_Z);
        EXPECT_EQ(Active().Range("A1:C9").Formulas(), before);
    }
}

// Delete and Edit > Clear Contents over a filtered list empty the rows the
// filter shows; the rows it hides keep what they hold, and one Undo gives
// the list back.
TEST_F(ClipboardTest, ClearingAFilteredListLeavesTheRowsItHides) {
    struct Case {
        const char* name;
        std::function<void()> clear;
    };
    const Case cases[] = {
        {"the Delete key", [&] { Press(Qt::Key_Delete); }},
        {"Edit > Clear Contents", [&] { ASSERT_TRUE(window->RunCommand("Edit.ClearContents")); }},
    };
    OpenFilteredList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qelxl::Grid before = Active().Range("A1:C7").Formulas();
        Area().SelectAddress("C2:C7");
        Area().setFocus();
        c.clear();
        EXPECT_TRUE(Boxes().empty());
        std::vector<std::string> column;
        for (long r = 2; r <= 7; ++r)
            column.push_back(qel::CStr(Active().Cells(r, 3).Value()));
        EXPECT_EQ(column, (std::vector<std::string>{"", "5", "", "12", "", "3"}));
        Keys(Qt::Key_Z);
        EXPECT_EQ(Active().Range("A1:C7").Formulas(), before);
    }
}

// The method commands copy rows within the program: what the person put on
// the clipboard stays there, and Paste still takes it.
TEST_F(ClipboardTest, AMethodCommandsRowCopiesLeaveTheClipboardAlone) {
    Begin();
    ASSERT_TRUE(window->RunCommand("FMEA.NewWorksheet"));
    Clipboard().setText("Seal leaks\n");
    Select("C13");
    ASSERT_TRUE(window->RunCommand("FMEA.InsertRow"));
    EXPECT_EQ(Clipboard().text().toStdString(), "Seal leaks\n");
    EXPECT_TRUE(window->CommandAction("Edit.Paste")->isEnabled());
}

// Another program's rows meet what typing meets: a block that would change a
// locked cell, part of an array, a formula that cannot be read or an entry a
// cell's list does not offer is refused with one message, and no cell of it
// changes.
TEST_F(ClipboardTest, ARefusedEntryLeavesTheWholeBlockAsItWas) {
    Begin();
    qelxl::Worksheet& ws = Active();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"locked",
         [&] {
             ws.Range("A1:B1").SetLocked(false);
             ws.Protect("", true, true, true, true);
         },
         "1\t2\n3\t4\n", "protected"},
        {"array", [&] { ws.Range("B2:B3").SetFormulaArray("=ROW(A1:A2)"); }, "1\t2\n3\t4\n", "array"},
        {"formula", [] {}, "1\t=SUM(\n3\t4\n", "The formula pasted into B1 contains an error: =SUM("},
        {"list",
         [&] {
             ws.Range("B2").Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween,
                                             "H,M,L");
             ws.Range("B2").Validation().Rule().ErrorMessage = "Choose H, M or L.";
         },
         "1\tH\n3\tStrong\n", "B2: Choose H, M or L."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.Unprotect("");
        ws.Cells().Clear();
        ws.Range("A1:B2").SetValues({{Variant("a1"), Variant("b1")}, {Variant("a2"), Variant()}});
        c.prepare();
        const std::vector<std::string> before = StateOf(*book).lines;
        const size_t told = boxes->Count();
        Clipboard().setText(c.text);
        PasteAt("A1");
        EXPECT_EQ(StateOf(*book).lines, before);
        ASSERT_EQ(boxes->Count(), told + 1);
        EXPECT_NE(boxes->Last().request.prompt.find(c.said), std::string::npos)
            << boxes->Last().request.prompt;
    }
}

// Onto merged cells another program's block lands as the program's own copy
// does: each merge the block meets gives way, so that no value pasted lies
// hidden under one; Undo gives the merge back.
TEST_F(ClipboardTest, ABlockOntoMergedCellsLandsAsTheProgramsOwnCopy) {
    Begin();
    qelxl::Worksheet& ws = Active();
    for (const char* merged : {"A1:B2", "B2:C3"}) {
        SCOPED_TRACE(merged);
        std::vector<std::vector<std::string>> landed;
        for (const bool own : {true, false}) {
            SCOPED_TRACE(own ? "the program's own copy" : "another program's rows");
            ws.Range("A1:H12").UnMerge();
            ws.Range("A1:H12").Clear();
            ws.Range("F1:G2").SetValues({{Variant("x1"), Variant("x2")}, {Variant("y1"), Variant("y2")}});
            ws.Range(merged).Merge();
            const BookState before = StateOf(*book);
            if (own) {
                Select("F1:G2");
                Keys(Qt::Key_C);
            } else {
                Clipboard().setText("x1\tx2\ny1\ty2\n");
            }
            PasteAt("A1");
            for (long r = 1; r <= 2; ++r)
                for (long c = 1; c <= 2; ++c) {
                    const qelxl::Range cell = ws.Cells(r, c);
                    const qelxl::Area m = ws.Objects().Formats.MergeArea(r, c);
                    EXPECT_TRUE(m.Rows() == 1 && m.Columns() == 1)
                        << cell.Address(false, false) << " lies under " << qelxl::Range(ws, m).Address(false, false);
                    EXPECT_EQ(cell.Value(), ws.Cells(r, c + 5).Value()) << cell.Address(false, false);
                }
            landed.push_back(StateOf(*book).lines);
            Keys(Qt::Key_Z);
            EXPECT_EQ(StateOf(*book), before) << "Undo leaves the paste";
        }
        EXPECT_EQ(landed[0], landed[1]);
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// Memory running out partway through an entry ends no program: the command
// is refused saying so, the workbook is as it was before it, with its unsaved
// work, and the entry can be made again. Memory runs out at the first
// allocation after the entry measures a date's text, which it does as it writes.
TEST_F(ClipboardTest, MemoryRunningOutRefusesTheEntryAndKeepsTheWork) {
    Begin();
    TypeInto("A1", "unsaved work");
    const qelxl::TextWidth measure = app.GetTextWidth();
    struct Way {
        const char* name;
        std::function<void()> enter, again;
    };
    const Way ways[] = {
        {"paste",
         [&] {
             Clipboard().setText("x\t3/4/2024\ny\tz\n");
             PasteAt("B1");
         },
         [&] { PasteAt("B1"); }},
        // The typed entry stays in its editor, to be entered again.
        {"typing", [&] { TypeInto("D1", "3/4/2024"); },
         [&] {
             ASSERT_TRUE(Area().Editing());
             EXPECT_EQ(Area().OpenEditor()->text(), QString("3/4/2024"));
             Press(Qt::Key_Return);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const BookState before = StateOf(*book);
        const size_t told = boxes->Count();
        std::optional<qel::testing::AllocationCount> failing;
        app.SetTextWidth([&](std::string_view text, const qelxl::FontFormat& font) {
            if (!failing) failing.emplace(1);
            return measure(text, font);
        });
        way.enter();
        app.SetTextWidth(measure);
        ASSERT_TRUE(failing && failing->Failed()) << "no allocation failed";
        failing.reset();
        EXPECT_EQ(StateOf(*book), before);
        ASSERT_EQ(boxes->Count(), told + 1);
        EXPECT_EQ(boxes->Last().request.prompt, "There is not enough memory to finish this command. It was not "
                                                "carried out: the workbook is as it was before it.");
        EXPECT_FALSE(book->Saved());
        EXPECT_EQ(Active().Range("A1").Value(), Variant("unsaved work"));
        EXPECT_TRUE(Undo()->isEnabled()) << "the edits before it can still be undone";
        way.again();
        EXPECT_NE(StateOf(*book), before) << "the entry cannot be made again";
        EXPECT_EQ(boxes->Count(), told + 1);
    }
}

// Pasted formulas that read each other in a circle go in, and the circle is
// told once, naming the entry that closed it.
TEST_F(ClipboardTest, ACirclePastedIsToldOnce) {
    Begin();
    Clipboard().setText("=B9+1\t=A9+1\n");
    PasteAt("A9");
    EXPECT_EQ(Active().Range("B9").Formula(), "=A9+1");
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_NE(boxes->Last().request.prompt.find("The formula in B9 makes a circular reference"),
              std::string::npos)
        << boxes->Last().request.prompt;
}

// A long copy and its paste show their progress past the delay, and Esc on
// it leaves everything as it was: a copy stopped leaves the clipboard and
// the last copy, a paste stopped while it writes gives every cell back (the
// formula reading them included) and keeps no step for Undo.
TEST_F(ClipboardTest, ALongCopyOrPasteStoppedWithEscLeavesAllAsItWas) {
    Begin();
    qelxl::Worksheet& ws = Active();
    constexpr long kRows = 4000; // 20,000 cells: several of the paste's steps
    for (long r = 1; r <= kRows; ++r)
        for (long c = 1; c <= 5; ++c)
            ws.Cells(r, c).SetValue(static_cast<double>(r * 10 + c));
    ws.Range("H2").SetValue(7.0);
    ws.Range("N1").SetFormula("=SUM(H1:L4000)");
    window->Sync();
    window->SetProgressDelay(std::chrono::milliseconds(0));
    // Esc on the progress window once its bar has moved; the message then.
    QString said;
    bool pressed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* progress = TopLevel("frm_WorkProgress");
        if (pressed || !progress || !progress->isVisible() || progress->findChild<QProgressBar*>()->value() <= 0)
            return;
        pressed = true;
        said = progress->findChild<QLabel*>("lbl_Message")->text();
        QTest::keyClick(progress, Qt::Key_Escape);
    });
    watch.start(0);

    auto* before = new QMimeData;
    before->setText("before");
    Clipboard().setMimeData(before);
    Select("A1:E4000");
    Keys(Qt::Key_C);
    EXPECT_TRUE(pressed) << "no progress shown";
    EXPECT_EQ(said, "Copying 4000 rows\u2026");
    EXPECT_EQ(Offered("text/plain"), "before");
    EXPECT_TRUE(window->MarkedCopy().IsNothing());

    // The window takes the keys again once the progress window is gone.
    watch.stop();
    Activate();
    Select("A1:E4000");
    Keys(Qt::Key_C);
    ASSERT_FALSE(window->MarkedCopy().IsNothing());
    ASSERT_EQ(window->MarkedCopy().Address(false, false), "A1:E4000");
    pressed = false;
    said.clear();
    const bool undoBefore = Undo()->isEnabled();
    watch.start(0);
    Activate();
    PasteAt("H1");
    EXPECT_TRUE(pressed) << "no progress shown";
    EXPECT_EQ(said, "Pasting 20000 cells\u2026");
    EXPECT_EQ(TopLevel("frm_WorkProgress") ? TopLevel("frm_WorkProgress")->isVisible() : false, false);
    EXPECT_EQ(ws.Range("H1").Value(), Variant());
    EXPECT_EQ(ws.Range("H2").Value(), Variant(7.0));
    EXPECT_EQ(ws.Range("L4000").Value(), Variant());
    EXPECT_EQ(ws.Range("N1").Value(), Variant(7.0));
    EXPECT_EQ(Undo()->isEnabled(), undoBefore);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    // Not stopped, the same paste goes in whole.
    watch.stop();
    Activate();
    PasteAt("H1");
    EXPECT_EQ(ws.Range("L4000").Value(), Variant(40005.0));
    double sum = 0;
    for (long r = 1; r <= kRows; ++r)
        for (long c = 1; c <= 5; ++c)
            sum += static_cast<double>(r * 10 + c);
    EXPECT_EQ(ws.Range("N1").Value(), Variant(sum));
}

namespace clipboard = qelWorkbench::app::clipboard;

// The two texts of a long copy are written a row at a time, heard from as
// they go (a million rows took half a second unheard); stopped, nothing is
// made and the clipboard is left alone.
TEST(ClipboardTexts, ALongCopysTextsAreHeardFromAndStopWhenAsked) {
    const clipboard::Rows rows(10000, {"1", "a<b", "x\ty"});
    std::vector<long> heard;
    long all = 0;
    const std::unique_ptr<QMimeData> made(clipboard::MimeData(rows, [&](long done, long n) {
        heard.push_back(done);
        all = n;
        return true;
    }));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text().toStdString(), clipboard::TabSeparated(rows));
    EXPECT_EQ(made->html().toStdString(), clipboard::HtmlTable(rows));
    EXPECT_EQ(all, 20000);
    EXPECT_GE(heard.size(), 4U);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_LT(heard.back(), all);
    for (const long stopAt : {0L, 12000L}) {
        SCOPED_TRACE(stopAt);
        EXPECT_EQ(clipboard::MimeData(rows, [&](long done, long) { return done < stopAt; }), nullptr);
    }
}

} // namespace
} // namespace windowtest
