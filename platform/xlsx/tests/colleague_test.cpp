// A colleague's workbook, made by LibreOffice or by openpyxl
// (make_colleague_books.py), opened, one value typed into an empty cell, and
// saved, comes back as it came: document properties, fonts that name no face
// or size, rows left to the height of their contents, and part by part all
// but what a save writes anew. Its charts are in colleague_charts_test.cpp,
// its pictures and drawing objects in colleague_drawing_test.cpp.
#include "colleague_fixture.h"
#include "packageview.h"
#include "parts.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/useractions.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "qel_test_paths.h"

#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace colleague;

// ---------------------------------------------------------------- document properties

TEST_P(Colleague, KeepsItsDocumentPropertiesAndDatesOnlyTheModification) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    std::vector<std::string> was = PartLines(before, "core-properties");
    std::vector<std::string> is = PartLines(after, "core-properties");
    ASSERT_FALSE(was.empty());
    // The author, the title and the creation date among them.
    const std::string all = canon::Joined(was);
    for (const char* property :
         {"dc:creator = Ann Example", "dc:title = Fan test results", "dc:language = en-GB",
          "dcterms:created xsi:type=\"dcterms:W3CDTF\" = 2023-11-14T09:30:00Z"})
        EXPECT_NE(all.find(property), std::string::npos) << property << "\n" << all;
    const std::string modified = "cp:coreProperties/dcterms:modified xsi:type=\"dcterms:W3CDTF\" = ";
    std::string stamp;
    for (std::vector<std::string>* lines : {&was, &is})
        for (std::string& l : *lines)
            if (l.rfind(modified, 0) == 0) {
                if (lines == &is) stamp = l.substr(modified.size());
                l = modified + "(the time of the save)";
            }
    EXPECT_EQ(canon::Joined(is), canon::Joined(was));
    std::tm tm{};
    ASSERT_TRUE(strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) << stamp;
    EXPECT_GE(timegm(&tm), t.before) << stamp;
}

// Custom properties come back as read; of the extended ones only the
// application that saved the file is this program.
TEST_P(Colleague, KeepsItsCustomAndExtendedProperties) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    EXPECT_EQ(canon::Joined(PartLines(after, "custom-properties")),
              canon::Joined(PartLines(before, "custom-properties")));
    std::vector<std::string> was, is;
    for (const auto& [lines, kept] : {std::pair{&PartLines(before, "extended-properties"), &was},
                                      std::pair{&PartLines(after, "extended-properties"), &is}})
        for (const std::string& l : *lines)
            if (!Has(l, "ep:Application = ") && !Has(l, "ep:AppVersion = ")) kept->push_back(l);
    EXPECT_EQ(canon::Joined(is), canon::Joined(was));
    const std::string saved = canon::Joined(PartLines(after, "extended-properties"));
    EXPECT_TRUE(Has(saved, "ep:Application = Qel Workbench")) << saved;
    EXPECT_FALSE(Has(saved, "ep:AppVersion")) << saved;
}

TEST(ColleagueProperties, TheOfficesCustomAndExtendedPropertiesAreThere) {
    // What the test above keeps is there to keep.
    xlsxtest::PackageView file(Data("lo_colleague.xlsx"));
    const std::string custom = canon::Joined(PartLines(file, "custom-properties"));
    const std::string extended = canon::Joined(PartLines(file, "extended-properties"));
    EXPECT_TRUE(Has(custom, "name=\"Project\"") && Has(custom, "= P-42")) << custom;
    for (const char* property :
         {"ep:Company = ACME", "ep:Manager = Bo Example", "ep:HyperlinkBase = https://example.com/fan/"})
        EXPECT_TRUE(Has(extended, property)) << property << "\n" << extended;
}

// ---------------------------------------------------------------- fonts

// Each cell's format as the saved file gives it: number format, font, fill,
// borders, alignment, protection.
std::map<std::string, std::string> CellFormats(const xlsxtest::PackageView& v, const std::string& sheet) {
    std::map<std::string, std::string> out;
    const std::regex cell("/c\\[([A-Z]+[0-9]+)\\].*? s=\"([^\"]*)\"");
    for (const std::string& l : PartLines(v, sheet)) {
        std::smatch m;
        if (std::regex_search(l, m, cell)) out[m[1]] = m[2];
    }
    return out;
}

TEST_P(Colleague, FontsWriteBackWhatTheyNamedAndNothingMore) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    std::map<std::string, std::string> was = CellFormats(before, "officeDocument/worksheet1");
    std::map<std::string, std::string> is = CellFormats(after, "officeDocument/worksheet1");
    ASSERT_FALSE(was.empty());
    for (const auto& [cell, format] : was)
        EXPECT_EQ(is[cell], format) << cell;
}

// A font that names neither face nor size shows the workbook's standard font
// with what it does name.
TEST(ColleagueFonts, ABoldFontWithoutFaceOrSizeShowsTheStandardFontBold) {
    Application app;
    Workbook& book = xl::openWorkbook(app, Data("openpyxl_colleague.xlsx"));
    const FontFormat& heading = book.Worksheets().Item("Data").Objects().Formats.At(1, 1).Font;
    EXPECT_EQ(heading.Name, "Calibri");
    EXPECT_EQ(heading.Size, 11.0);
    EXPECT_TRUE(heading.Bold);
    const FontFormat& noise = book.Worksheets().Item("Data").Objects().Formats.At(2, 3).Font;
    EXPECT_EQ(noise.Name, "Calibri");
    EXPECT_EQ(noise.Color, RGB(0xC0, 0, 0));
}

// A font or fill changed here is written as the program writes it, in full.
TEST(ColleagueFonts, AFontOrFillChangedHereIsWrittenInFull) {
    Typed t("openpyxl_colleague.xlsx", [](Workbook& b) {
        b.Worksheets().Item("Data").Objects().Formats.Apply(Area{1, 1, 1, 1}, [](CellFormat& f) {
            f.Font.Italic = true;
            f.Interior.Color = RGB(0xFF, 0xE6, 0x99);
        });
    });
    xlsxtest::PackageView after(t.path);
    const std::string a1 = CellFormats(after, "officeDocument/worksheet1").at("A1");
    EXPECT_TRUE(Has(a1, "font[font; font/b; font/i; font/sz val=&quot;11&quot;")) << a1;
    EXPECT_TRUE(Has(a1, "fgColor rgb=&quot;FFFFE699&quot;")) << a1;
    Application other;
    const CellFormat& back =
        xl::openWorkbook(other, t.path).Worksheets().Item("Data").Objects().Formats.At(1, 1);
    EXPECT_TRUE(back.Font.Bold && back.Font.Italic);
    EXPECT_EQ(back.Font.Name, "Calibri");
    EXPECT_EQ(back.Interior.Color, RGB(0xFF, 0xE6, 0x99));
}

// ---------------------------------------------------------------- protection

// The protected sheet of the openpyxl workbook allows formatting cells and
// columns, inserting rows and sorting, and nothing else: the user's commands
// on whole lines do what it allows and are refused the rest.
struct ProtectedEdit {
    const char* name;
    std::function<bool(UserActions&, Worksheet&)> edit;
    bool allowed;
};

TEST(ColleagueProtection, TheSheetsAllowancesAreHonoured) {
    const std::vector<ProtectedEdit> edits = {
        {"a column's width",
         [](UserActions& u, Worksheet& ws) { return u.SetColumnWidth(ws.Range("C:C"), 20); }, true},
        {"a column hidden", [](UserActions& u, Worksheet& ws) { return u.SetHidden(ws.Range("D:D"), true); },
         true},
        {"a row's height", [](UserActions& u, Worksheet& ws) { return u.SetRowHeight(ws.Range("2:2"), 30); },
         false},
        {"rows inserted",
         [](UserActions& u, Worksheet& ws) {
             return u.Insert(ws.Range("2:3"), xlShiftDown) == EntryResult::Accepted;
         },
         true},
        {"rows deleted",
         [](UserActions& u, Worksheet& ws) {
             return u.Delete(ws.Range("2:2"), xlShiftUp) == EntryResult::Accepted;
         },
         false},
        {"a column inserted",
         [](UserActions& u, Worksheet& ws) {
             return u.Insert(ws.Range("B:B"), xlShiftToRight) == EntryResult::Accepted;
         },
         false},
        {"cells shifted down",
         [](UserActions& u, Worksheet& ws) {
             return u.Insert(ws.Range("A2"), xlShiftDown) == EntryResult::Accepted;
         },
         false},
    };
    for (const ProtectedEdit& e : edits) {
        Application app;
        app.SetDisplayAlerts(false);
        Worksheet& ws = xl::openWorkbook(app, Data("openpyxl_colleague.xlsx")).Worksheets().Item("Locked");
        ASSERT_TRUE(ws.ProtectContents());
        qel::msgbox::Script boxes;
        if (!e.allowed) boxes.Answer(qel::vbOK);
        UserActions user(app);
        EXPECT_EQ(e.edit(user, ws), e.allowed) << e.name;
        EXPECT_EQ(boxes.Count(), e.allowed ? 0u : 1u) << e.name;
        EXPECT_EQ(ws.Parent().Saved(), !e.allowed) << e.name;
        // No refused insert or delete moved the cells.
        EXPECT_EQ(ws.Range("B1").Value(), qel::Variant(45.0)) << e.name;
        EXPECT_TRUE(ws.ProtectContents()) << e.name;
    }
}

// A command that lifts the protection and sets it again (as the add-in's
// guards do) keeps what it allows: no change, and the save writes it.
TEST(ColleagueProtection, LiftedAndSetAgainItAllowsWhatItDid) {
    Typed t("openpyxl_colleague.xlsx", [](Workbook& b) {
        Worksheet& ws = b.Worksheets().Item("Locked");
        const bool saved = b.Saved();
        ws.Unprotect();
        ws.Protect();
        EXPECT_EQ(b.Saved(), saved);
        EXPECT_TRUE(ws.Allowances().formatColumns && ws.Allowances().insertRows);
    });
    const std::string sheet = xlsxtest::PackagePart(t.path, "xl/worksheets/sheet5.xml");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(sheet, m, std::regex("<sheetProtection[^>]*>"))) << sheet;
    for (const char* flag : {"formatCells=\"0\"", "formatColumns=\"0\"", "insertRows=\"0\"", "sort=\"0\"",
                             "selectLockedCells=\"1\""})
        EXPECT_TRUE(Has(m.str(), flag)) << flag << " in " << m.str();
}

// ---------------------------------------------------------------- rows

TEST_P(Colleague, ARowLeftToItsContentsHeightStaysSo) {
    Typed t(GetParam());
    const std::string sheet = xlsxtest::PackagePart(t.path, "xl/worksheets/sheet1.xml");
    const std::string original = xlsxtest::PackagePart(t.original, "xl/worksheets/sheet1.xml");
    auto row = [](const std::string& text) {
        std::smatch m;
        std::regex_search(text, m, std::regex("<row r=\"9\"[^>]*>"));
        return m.str();
    };
    ASSERT_NE(row(sheet), "");
    EXPECT_EQ(row(sheet).find("customHeight=\"1\""), std::string::npos) << row(sheet);
    // A height the file gave comes back; none is made up where it gave none.
    std::smatch ht;
    const std::string was = row(original);
    if (std::regex_search(was, ht, std::regex(" ht=\"([0-9.]+)\"")))
        EXPECT_NE(row(sheet).find(" ht=\"" + ht[1].str() + "\""), std::string::npos) << row(sheet);
    else
        EXPECT_EQ(row(sheet).find(" ht="), std::string::npos) << row(sheet);
}

// ---------------------------------------------------------------- part by part

// What a save writes anew on purpose, each named in docs/workbench.md by
// `docs` (none for the typed cell and the time of the save): how a line of
// the file (`file`) and a line of the save (`saved`) read once the rewrite is
// taken into account; "" for a line the rewrite explains alone. A part found
// in one package only comes as the line "(part)".
struct Rewrite {
    const char* docs;
    std::function<std::string(const std::string&part, const std::string&line)> file, saved;
};

std::string Without(std::string line, std::initializer_list<const char*> attributes) {
    for (const char* a : attributes) {
        const std::string start = " " + std::string(a) + "=\"";
        if (size_t at = line.find(start); at != std::string::npos)
            line.erase(at, line.find('"', at + start.size()) + 1 - at);
    }
    return line;
}

// The calculation settings without what only this program's or the file's
// calculation says (its id, a calculation on opening); none for nothing else.
std::string Calculation(const std::string&, const std::string& l) {
    if (!Has(l, "workbook/calcPr")) return l;
    const std::string rest = Without(l, {"fullCalcOnLoad", "calcId"});
    return rest == "workbook/calcPr" ? std::string() : rest;
}

std::vector<Rewrite> Rewrites(const xlsxtest::PackageView& before) {
    // What the file held: empty drawings, formula cells without a value,
    // array formulas' blocks, each sheet's standard row height, the colours
    // of its palette.
    std::set<std::string> parts, empty, valueless, inBlocks;
    std::map<std::string, std::string> standardHeight;
    size_t colours = 0;
    const std::regex block("/c\\[[A-Z]+[0-9]+\\]/f .*ref=\"([A-Z]+)([0-9]+):([A-Z]+)([0-9]+)\" t=\"array\"");
    const std::regex height(" defaultRowHeight=\"([^\"]*)\""), formulaCell("/c\\[[A-Z]+[0-9]+\\]/f( |$)");
    for (const auto& [name, part] : before.Parts()) {
        parts.insert(name);
        if (part.lines.size() == 1 && Has(part.lines[0], "wsDr")) empty.insert(name);
        for (size_t i = 0; i < part.lines.size(); ++i) {
            const std::string& l = part.lines[i];
            std::smatch m;
            if (std::regex_search(l, m, height)) standardHeight[name] = m[1];
            if (std::regex_search(l, m, block) && m[1] == m[3])
                for (long r = std::stol(m[2]) + 1; r <= std::stol(m[4]); ++r)
                    inBlocks.insert(name + "/" + m[1].str() + std::to_string(r));
            const bool formula = std::regex_search(l, formulaCell);
            const std::string cell = l.substr(0, l.find("/f"));
            if (formula && (i + 1 == part.lines.size() || part.lines[i + 1].rfind(cell + "/v", 0) != 0 ||
                            part.lines[i + 1] == cell + "/v"))
                valueless.insert(name + ":" + cell.substr(cell.find("worksheet/")));
            colours += Has(l, "indexedColors/rgbColor[");
        }
    }
    auto in = [](const std::string& part, const char* kind) { return Has(part, kind); };
    const std::regex cellOf("(worksheet/sheetData/row\\[[0-9]+\\]/c\\[([A-Z]+[0-9]+)\\])(/v)?( .*)?$");
    return {
        {nullptr,
         {},
         [](const std::string& part, const std::string& l) {
             return part == "officeDocument/worksheet1" && Has(l, "/c[B11]") ? "" : l;
         }},
        {nullptr,
         [](const std::string&, const std::string& l) {
             return Has(l, "dcterms:modified") ? "(modified)" : l;
         },
         [](const std::string&, const std::string& l) {
             return Has(l, "dcterms:modified") ? "(modified)" : l;
         }},
        {"the program's own part",
         {},
         [](const std::string& part, const std::string& l) {
             return part == "officeDocument/urn:qeltools:relationships:workbook1" && l == "(part)" ? "" : l;
         }},
        {"the standard theme",
         {},
         [](const std::string& part, const std::string& l) {
             return part == "officeDocument/theme1" && l == "(part)" ? "" : l;
         }},
        {"the application that saved it",
         [in](const std::string& part, const std::string& l) {
             return in(part, "extended-properties") &&
                            (Has(l, "ep:Application = ") || Has(l, "ep:AppVersion = "))
                        ? ""
                        : l;
         },
         [in](const std::string& part, const std::string& l) {
             return in(part, "extended-properties") && Has(l, "ep:Application = ") ? "" : l;
         }},
        {"the place and size of the workbook's window",
         [](const std::string&, const std::string& l) {
             return Has(l, "workbookView") ? Without(l, {"xWindow", "yWindow", "windowWidth", "windowHeight"})
                                           : l;
         },
         {}},
        {"the calculation settings", Calculation, Calculation},
        {"cell styles",
         [](const std::string&, const std::string& l) {
             if (Has(l, "styleSheet/cellStyles/cellStyle"))
                 return Has(l, "name=\"Normal\"") ? l : std::string();
             return Has(l, "styleSheet/cellStyles") ? Without(l, {"count"}) : l;
         },
         [](const std::string&, const std::string& l) {
             return Has(l, "styleSheet/cellStyles") && !Has(l, "cellStyle ") ? Without(l, {"count"}) : l;
         }},
        // A list of 56 is the palette alone, from index 8: written whole,
        // after the fixed eight, its entries stand 8 places on (which
        // PaletteOf compares).
        {"the palette",
         [colours](const std::string&, const std::string& l) {
             static const std::regex first("rgbColor\\[[0-7]\\]");
             if (colours == 56 && Has(l, "indexedColors/rgbColor[")) return std::string();
             return std::regex_search(l, first) ? Without(l, {"rgb"}) : l;
         },
         [colours](const std::string&, const std::string& l) {
             static const std::regex number("rgbColor\\[([0-9]+)\\]");
             std::smatch m;
             if (!std::regex_search(l, m, number)) return l;
             const size_t index = std::stoul(m[1]);
             if (colours == 56 || index >= colours) return std::string();
             return index < 8 ? Without(l, {"rgb"}) : l;
         }},
        {"code names",
         {},
         [](const std::string&, const std::string& l) {
             return Has(l, "worksheet/sheetPr ") ? Without(l, {"codeName"}) : l;
         }},
        {"zoom of the other views",
         [](const std::string&, const std::string& l) {
             return Has(l, "sheetViews/sheetView ")
                        ? Without(l,
                                  {"zoomScaleNormal", "zoomScalePageLayoutView", "zoomScaleSheetLayoutView"})
                        : l;
         },
         {}},
        {"the active sheet's tab",
         [](const std::string&, const std::string& l) {
             return Has(l, "sheetViews/sheetView ") ? Without(l, {"tabSelected"}) : l;
         },
         [](const std::string&, const std::string& l) {
             return Has(l, "sheetViews/sheetView ") ? Without(l, {"tabSelected"}) : l;
         }},
        {"the selections of a sheet's panes",
         [](const std::string&, const std::string& l) { return Has(l, "sheetView/selection") ? "" : l; },
         {}},
        {"rows of the standard height",
         [standardHeight](const std::string& part, const std::string& l) {
             static const std::regex row("sheetData/row\\[[0-9]+\\] ");
             auto h = standardHeight.find(part);
             return h != standardHeight.end() && std::regex_search(l, row) &&
                            Has(l, " ht=\"" + h->second + "\"") && !Has(l, "customHeight")
                        ? Without(l, {"ht"})
                        : l;
         },
         {}},
        {"values of formulas",
         [valueless, cellOf](const std::string& part, const std::string& l) {
             std::smatch m;
             return std::regex_search(l, m, cellOf) && m[3].matched && !m[4].matched &&
                            valueless.count(part + ":" + m[1].str())
                        ? ""
                        : l;
         },
         [valueless, inBlocks, cellOf](const std::string& part, const std::string& l) {
             std::smatch m;
             if (!std::regex_search(l, m, cellOf)) return l;
             if (inBlocks.count(part + "/" + m[2].str())) return std::string();
             return m[3].matched && valueless.count(part + ":" + m[1].str()) ? "" : l;
         }},
        {"notes' boxes",
         [in](const std::string& part, const std::string& l) { return in(part, "vmlDrawing") ? "" : l; },
         [in](const std::string& part, const std::string& l) { return in(part, "vmlDrawing") ? "" : l; }},
        {"a note's text",
         [in](const std::string& part, const std::string& l) {
             return in(part, "comments") && Has(l, "comment/text/t = ") ? "text " + l.substr(l.find(" = "))
                                                                        : l;
         },
         [in](const std::string& part, const std::string& l) {
             if (!in(part, "comments") || !Has(l, "comment/text/r")) return l;
             return Has(l, "comment/text/r/t = ") ? "text " + l.substr(l.find(" = ")) : std::string();
         }},
        {"the string table",
         {},
         [parts](const std::string& part, const std::string& l) {
             return part == "officeDocument/sharedStrings1" && l == "(part)" && !parts.count(part) ? "" : l;
         }},
        {"quoted only where they must be",
         [](const std::string&, const std::string& l) {
             static const std::regex quoted("'([A-Za-z_][A-Za-z0-9_.]*)'!");
             return Has(l, "definedName") ? std::regex_replace(l, quoted, "$1!") : l;
         },
         {}},
        {"table styles",
         [](const std::string&, const std::string& l) { return Has(l, "styleSheet/tableStyles") ? "" : l; },
         {}},
        {"an empty drawing",
         [empty](const std::string& part, const std::string& l) {
             if (l == "(part)" && empty.count(part)) return std::string();
             for (const std::string& e : empty)
                 if (Has(l, "worksheet/drawing r:id=\"" + e + "\"")) return std::string();
             return l;
         },
         {}},
    };
}

// The differences no rewrite explains.
std::vector<std::string> Unexplained(const xlsxtest::PackageView& before,
                                     const xlsxtest::PackageView& after) {
    const std::vector<Rewrite> rewrites = Rewrites(before);
    std::multiset<std::pair<std::string, std::string>> file, saved;
    std::vector<std::string> out;
    for (const xlsxtest::Difference& d : xlsxtest::PackageDifferences(before, after)) {
        if (d.sign == '~') {
            out.push_back(d.Text());
            continue;
        }
        std::string line = d.line.empty() ? "(part)" : d.line;
        for (const Rewrite& r : rewrites) {
            const auto& f = d.sign == '-' ? r.file : r.saved;
            if (f && !line.empty()) line = f(d.part, line);
        }
        if (!line.empty()) (d.sign == '-' ? file : saved).emplace(d.part, line);
    }
    // A line of the file and a line of the save that read the same once
    // rewritten are one.
    for (const auto& l : file) {
        if (auto it = saved.find(l); it != saved.end()) {
            saved.erase(it);
        } else {
            out.push_back("- " + l.first + ": " + l.second);
        }
    }
    for (const auto& l : saved)
        out.push_back("+ " + l.first + ": " + l.second);
    return out;
}

// The colours of a file's indexed list, in its order.
std::vector<std::string> PaletteOf(const std::string& file) {
    pugi::xml_document doc;
    const std::string xml = xlsxtest::PackagePart(file, "xl/styles.xml");
    doc.load_string(xml.c_str());
    std::vector<std::string> out;
    for (const pugi::xpath_node& c : doc.select_nodes("//*[local-name()='indexedColors']/*[local-name()='rgbColor']"))
        out.emplace_back(c.node().attribute("rgb").value());
    return out;
}

TEST_P(Colleague, ComesBackPartByPartButForWhatASaveWritesAnew) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    EXPECT_EQ(xlsxtest::Lines(Unexplained(before, after)), "");
    // A palette of 56 comes back as the whole table's last 56.
    const std::vector<std::string> was = PaletteOf(t.original), is = PaletteOf(t.path);
    if (was.size() == 56) {
        ASSERT_EQ(is.size(), 64u);
        EXPECT_EQ(std::vector<std::string>(is.begin() + 8, is.end()), was);
    }
}

// LibreOffice writes its palette of 56 (data/make_lo_palette.py made the
// file, three entries fitted to its cells' colours): the first entry is
// index 8, so each entry is the palette's colour of that number less 7.
TEST(ColleaguePalette, ALibreOfficeListOf56IsThePaletteFromIndex8) {
    Application app;
    Workbook& book = xl::openWorkbook(app, Data("lo_palette.xlsx"));
    const struct {
        long index, rgb;
    } kEntries[] = {{1, RGB(0, 0, 0)},          {2, RGB(255, 255, 255)},   {3, RGB(0xC8, 0x10, 0x2E)},
                    {5, RGB(0, 0, 255)},        {10, RGB(0, 128, 0)},      {14, RGB(0x1F, 0x6E, 0x43)},
                    {19, RGB(0xF2, 0xE6, 0xC9)}, {56, RGB(0x33, 0x33, 0x33)}};
    for (const auto& e : kEntries)
        EXPECT_EQ(book.Palette().Colors(e.index), e.rgb) << "entry " << e.index;
    // What a method command names by index is what the palette shows.
    Range cell = book.Worksheets().Item(1L).Range("D2");
    cell.Interior().SetColorIndex(2);
    EXPECT_EQ(cell.Interior().Color(), std::optional<long>(RGB(255, 255, 255)));
}

// A workbook whose charts cache every part they read (on a chart sheet too)
// comes back as it came.
TEST(ColleagueCharts, EveryCacheComesBackPartByPart) {
    Typed t("openpyxl_chart_caches.xlsx");
    xlsxtest::PackageView before(t.original), after(t.path);
    EXPECT_EQ(xlsxtest::Lines(Unexplained(before, after)), "");
}

// Each rewrite is named where the user reads what a save does.
TEST(ColleagueRewrites, AreNamedInTheWorkbenchPage) {
    const std::string page =
        xlsxtest::FileBytes(std::string(QEL_TEST_DATA_DIR) + "/../../../../docs/workbench.md");
    ASSERT_FALSE(page.empty());
    xlsxtest::PackageView any(Data("openpyxl_colleague.xlsx"));
    for (const Rewrite& r : Rewrites(any)) {
        if (!r.docs) continue;
        EXPECT_TRUE(Has(page, r.docs)) << r.docs;
    }
}

const char* const kFiles[] = {"lo_colleague.xlsx", "openpyxl_colleague.xlsx"};

std::string FileName(const ::testing::TestParamInfo<const char*>& i) {
    std::string name = i.param;
    return name.substr(0, name.find('_')) == "lo" ? "LibreOffice" : "Openpyxl";
}

INSTANTIATE_TEST_SUITE_P(Files, Colleague, ::testing::ValuesIn(kFiles), FileName);

} // namespace
