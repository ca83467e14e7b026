// Form controls as the desktop spreadsheet stores them (buttons, check boxes
// and list boxes in a sheet's legacy drawing, with their entries in the
// sheet's <controls>, their properties parts and their hidden twins in the
// drawing) come back from a save as they came, beside the notes that share
// their legacy drawing; the opening message names each control once, at its
// place. The workbook is made by make_desktop_files.py.
#include "books.h"
#include "kept_fixture.h"
#include "package.h"
#include "parts.h"
#include "zipio.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/editrecord.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace keptfixture;
namespace xl = qel::xlsx;
namespace xd = qel::xlsx::detail;

constexpr const char* kFile = "form_controls.xlsx";

// The parts a sheet of a package points to by the kind of relationship
// ("vmlDrawing", "comments", "ctrlProp", ...), the sheets by their names.
std::multimap<std::string, std::string> SheetParts(const std::string& file, const std::string& sheet) {
    xd::ZipReader zip(xlsxtest::FileBytes(file), xl::Limits{});
    auto book = xd::ParsePart(zip, "xl/workbook.xml");
    std::string id;
    for (pugi::xml_node s : xd::Children(xd::Child(book->document_element(), "sheets"), "sheet"))
        if (sheet == s.attribute("name").value()) id = xd::AttrLocal(s, "id").value();
    std::string part;
    for (const xd::Relationship& r :
         xd::ParseRels(*xd::ParsePart(zip, "xl/_rels/workbook.xml.rels"), "xl/workbook.xml"))
        if (r.id == id) part = r.target;
    std::multimap<std::string, std::string> out{{"sheet", part}};
    if (zip.Has(xd::RelsPartOf(part)))
        for (const xd::Relationship& r : xd::ParseRels(*xd::ParsePart(zip, xd::RelsPartOf(part)), part))
            out.emplace(std::string(xd::rel::Kind(r.type)), r.target);
    return out;
}

std::string PartOf(const std::string& file, const std::string& sheet, const std::string& kind) {
    auto parts = SheetParts(file, sheet);
    auto it = parts.find(kind);
    return it == parts.end() ? std::string() : xlsxtest::PackagePart(file, it->second);
}

// The top-level elements of a legacy drawing as the file wrote them, each
// from its start to the next one's, by their ids.
std::map<std::string, std::string> LegacyElements(const std::string& vml) {
    std::map<std::string, std::string> out;
    for (size_t at = vml.find("<v:shape "); at != std::string::npos; at = vml.find("<v:shape ", at + 1)) {
        const size_t id = vml.find(" id=\"", at) + 5;
        const size_t end = vml.find("</v:shape", at);
        out[vml.substr(id, vml.find('"', id) - id)] = vml.substr(at, vml.find('>', end) + 1 - at);
    }
    return out;
}

// Every shape id of the legacy drawings of the package, each with the
// blocks its drawing claims: ids unique in the workbook, each in a block of
// its own drawing, no block claimed twice.
std::string IdProblems(const std::string& file) {
    std::string problems;
    std::set<long> ids, blocks;
    for (const std::string& name : xlsxtest::PackageParts(file)) {
        if (name.find(".vml") == std::string::npos) continue;
        const std::string vml = xlsxtest::PackagePart(file, name);
        std::set<long> own;
        const size_t data = vml.find("data=\"") + 6;
        std::string list = vml.substr(data, vml.find('"', data) - data);
        for (size_t at = 0; at < list.size();) {
            const long block = std::stol(list.substr(at));
            own.insert(block);
            if (!blocks.insert(block).second)
                problems += name + " claims block " + std::to_string(block) + " again\n";
            at = list.find(',', at);
            at = at == std::string::npos ? list.size() : at + 1;
        }
        for (size_t at = vml.find(" id=\"_x0000_s"); at != std::string::npos;
             at = vml.find(" id=\"_x0000_s", at + 1)) {
            const long id = std::stol(vml.substr(at + 13));
            if (!ids.insert(id).second) problems += name + " repeats the id " + std::to_string(id) + "\n";
            if (!own.count(id / 1024))
                problems += name + " holds " + std::to_string(id) + " outside its blocks\n";
        }
    }
    return problems;
}

const std::vector<std::string> kToldAtOpen = {
    "The button \"Button 1\" at B2 on the sheet \"Controls\" is kept as it is and written back unchanged, "
    "but "
    "cannot be shown or edited here.",
    "The check box \"Check Box 2\" at E2 on the sheet \"Controls\" is kept as it is and written back "
    "unchanged, "
    "but cannot be shown or edited here.",
    "The list box \"List Box 3\" at B6 on the sheet \"Controls\" is kept as it is and written back "
    "unchanged, "
    "but cannot be shown or edited here.",
    "The button at C4 on the sheet \"Old\" is kept as it is and written back unchanged, but cannot be shown "
    "or "
    "edited here.",
};

TEST(FormControls, TheOpeningMessageNamesEachOnceAtItsPlace) {
    Application app;
    xl::OpenReport report;
    Workbook& book = xl::openWorkbook(app, Data(kFile), &report);
    EXPECT_EQ(xlsxtest::Lines(report.warnings), xlsxtest::Lines(kToldAtOpen));
    // The note beside them keeps its box, whose style the file breaks over lines.
    Comments& notes = book.Worksheets().Item("Controls").Comments();
    ASSERT_EQ(notes.Count(), 1);
    EXPECT_EQ(notes.Item(1).Shape().Width, 108.0f);
    EXPECT_EQ(notes.Item(1).Shape().Height, 59.25f);
    EXPECT_EQ(notes.Item(1).Shape().Left, 59.25f);
}

// What an edit before the save does to the workbook, and what the save's
// report then says.
struct Edit {
    const char* name;
    std::function<void(Workbook&)> edit;
    std::vector<std::string> saveSays;
    long notes[2]; // on Controls and Old after the edit
};

void PrintTo(const Edit& e, std::ostream* os) {
    *os << e.name;
}

class FormControlsSaved : public ::testing::TestWithParam<Edit> {};

// Each control's shape of the legacy drawing goes back byte for byte with the
// shapes' types it uses, its entry in <controls> and its properties part, its
// twin in the drawing; the notes beside them are written from the notes.
TEST_P(FormControlsSaved, ComeBackAsTheyCame) {
    const Edit& e = GetParam();
    Application app;
    Workbook& book = xl::openWorkbook(app, Data(kFile));
    book.Worksheets().Item("Plain").Range("B2").SetValue(12.0);
    e.edit(book);
    const std::string path = KeptFile(std::string("controls-") + e.name + ".xlsx");
    xl::SaveReport report;
    xl::saveWorkbook(book, path, &report);
    EXPECT_EQ(xlsxtest::Lines(report.warnings), xlsxtest::Lines(e.saveSays));

    for (const char* sheet : {"Controls", "Old"}) {
        SCOPED_TRACE(sheet);
        const std::string original = PartOf(Data(kFile), sheet, "vmlDrawing");
        const std::string saved = PartOf(path, sheet, "vmlDrawing");
        const auto was = LegacyElements(original), now = LegacyElements(saved);
        for (const auto& [id, text] : was) {
            if (text.find("ObjectType=\"Note\"") != std::string::npos) continue;
            ASSERT_TRUE(now.count(id)) << id << " is gone:\n" << saved;
            EXPECT_EQ(now.at(id), text);
        }
        for (size_t at = original.find("<v:shapetype"); at != std::string::npos;
             at = original.find("<v:shapetype", at + 1)) {
            const std::string type = original.substr(at, original.find("</v:shapetype>", at) + 14 - at);
            if (type.find("_x0000_t201") != std::string::npos) {
                EXPECT_NE(saved.find(type), std::string::npos) << type << "\n" << saved;
            }
        }
        long notes = 0;
        for (const auto& [id, text] : now)
            notes += text.find("ObjectType=\"Note\"") != std::string::npos;
        EXPECT_EQ(notes, e.notes[std::string(sheet) == "Old"]) << saved;
        EXPECT_EQ(PartOf(path, sheet, "comments").empty(), notes == 0);
        const std::string part = PartOf(path, sheet, "sheet");
        EXPECT_NE(part.find("<legacyDrawing r:id=\""), std::string::npos) << part;
    }
    EXPECT_EQ(IdProblems(path), "");
    EXPECT_EQ(PartOf(path, "Plain", "sheet").find("legacyDrawing"), std::string::npos);

    const std::string controls = PartOf(path, "Controls", "sheet");
    for (const char* control :
         {"<control shapeId=\"1025\"", "<control shapeId=\"1026\"", "<control shapeId=\"1027\""})
        EXPECT_NE(controls.find(control), std::string::npos) << control << "\n" << controls;
    auto saved = SheetParts(path, "Controls"), original = SheetParts(Data(kFile), "Controls");
    ASSERT_EQ(saved.count("ctrlProp"), 3u);
    std::multiset<std::string> was, now;
    for (auto [at, end] = original.equal_range("ctrlProp"); at != end; ++at)
        was.insert(xlsxtest::PackagePart(Data(kFile), at->second));
    for (auto [at, end] = saved.equal_range("ctrlProp"); at != end; ++at)
        now.insert(xlsxtest::PackagePart(path, at->second));
    EXPECT_EQ(now, was);
    const std::string drawing = PartOf(path, "Controls", "drawing");
    for (const char* twin :
         {"<a14:compatExt spid=\"_x0000_s1025\"/>", "<a14:compatExt spid=\"_x0000_s1026\"/>",
          "<a14:compatExt spid=\"_x0000_s1027\"/>"})
        EXPECT_NE(drawing.find(twin), std::string::npos) << twin << "\n" << drawing;

    // Opened again, the save tells the same.
    Application other;
    xl::OpenReport again;
    Workbook& back = xl::openWorkbook(other, path, &again);
    EXPECT_EQ(xlsxtest::Lines(again.warnings), xlsxtest::Lines(kToldAtOpen));
    EXPECT_EQ(back.Worksheets().Item("Controls").Comments().Count(), e.notes[0]);
    EXPECT_EQ(back.Worksheets().Item("Old").Comments().Count(), e.notes[1]);
}

const Edit kEdits[] = {
    {"Typed", [](Workbook&) {}, {}, {1, 0}},
    // The legacy drawing of Old holds a note beside its button from now on.
    {"NoteAdded",
     [](Workbook& b) { b.Worksheets().Item("Old").Range("A1").AddComment("Seven"); },
     {},
     {1, 1}},
    // Controls' legacy drawing holds the controls alone.
    {"NoteDeleted",
     [](Workbook& b) { b.Worksheets().Item("Controls").Range("A1").ClearComments(); },
     {},
     {0, 0}},
    // A copy of the sheet has no controls: they stay with the sheet they
    // were read for, whose shapes their entries name.
    {"SheetCopied",
     [](Workbook& b) {
         Worksheet& controls = b.Worksheets().Item("Controls");
         controls.Copy(nullptr, &b.Worksheets().Item("Plain"));
     },
     {"The save left out the form controls of the sheet \"Controls (2)\": they stay with the sheet they were "
      "read for, not with this copy."},
     {1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Edits, FormControlsSaved, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<Edit>& i) { return std::string(i.param.name); });

// A legacy drawing that is no XML even with its <br> closed: the notes get
// default boxes, the message names the controls it held only where it held
// some, and what names its shapes (their entries, their twins) goes with
// them, unnamed.
TEST(FormControls, AnUnreadableLegacyDrawingIsTold) {
    struct Case {
        const char* name;
        bool controls; // the drawing holds the controls beside the note
        const char* told;
    };
    const Case cases[] = {
        {"controls", true,
         "The legacy drawing \"xl/drawings/vmlDrawing1.vml\" of the sheet \"Controls\" cannot be read: the notes "
         "get default boxes, and its form controls are left out."},
        {"notes", false, "The note boxes of \"xl/drawings/vmlDrawing1.vml\" cannot be read; the notes get default "
                         "boxes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string broken = KeptFile(std::string("controls-unreadable-") + c.name + ".xlsx");
        xlsxtest::EditPackage(Data(kFile), broken, [&](const std::string& name, std::string text) {
            if (name != "xl/drawings/vmlDrawing1.vml") return std::optional<std::string>(text);
            if (!c.controls) text = text.substr(0, text.find("<v:shapetype")) + text.substr(text.find("<v:shapetype id=\"_x0000_t202\""));
            return std::optional<std::string>(text.substr(0, text.rfind("</xml>")) + "<v:shape></xml>");
        });
        Application app;
        xl::OpenReport report;
        Workbook& book = xl::openWorkbook(app, broken, &report);
        std::vector<std::string> told;
        for (const std::string& w : report.warnings)
            if (w.find("vmlDrawing1") != std::string::npos || w.find("\"Controls\"") != std::string::npos)
                told.push_back(w);
        EXPECT_EQ(told, std::vector<std::string>{c.told}) << xlsxtest::Lines(report.warnings);
        ASSERT_EQ(book.Worksheets().Item("Controls").Comments().Count(), 1);
        const std::string path = KeptFile(std::string("controls-unreadable-") + c.name + "-saved.xlsx");
        xl::saveWorkbook(book, path);
        EXPECT_EQ(PartOf(path, "Controls", "vmlDrawing").find("ObjectType=\"Button\""), std::string::npos);
        EXPECT_NE(PartOf(path, "Controls", "vmlDrawing").find("ObjectType=\"Note\""), std::string::npos);
        EXPECT_EQ(PartOf(path, "Controls", "sheet").find("<control "), std::string::npos);
        EXPECT_EQ(PartOf(path, "Controls", "drawing").find("compatExt"), std::string::npos);
        EXPECT_EQ(SheetParts(path, "Controls").count("ctrlProp"), 0u);
    }
}

TEST(FormControls, ACopiedSheetHasNoneOfThem) {
    Application app;
    Workbook& book = xl::openWorkbook(app, Data(kFile));
    Worksheet& controls = book.Worksheets().Item("Controls");
    controls.Copy(nullptr, &book.Worksheets().Item("Plain"));
    const std::string path = KeptFile("controls-copied.xlsx");
    xl::saveWorkbook(book, path);
    const std::string copy = PartOf(path, "Controls (2)", "sheet");
    EXPECT_EQ(copy.find("<control "), std::string::npos) << copy;
    EXPECT_EQ(PartOf(path, "Controls (2)", "vmlDrawing").find("_x0000_s1025"), std::string::npos);
    EXPECT_EQ(PartOf(path, "Controls (2)", "drawing").find("compatExt"), std::string::npos);
    EXPECT_EQ(SheetParts(path, "Controls (2)").count("ctrlProp"), 0u);
}

// Where the kept controls of a sheet stand in a saved file, by shape id:
// the anchor of each in the legacy drawing ("vml 1025") and the corners of
// each entry in <controls> ("entry 1025"), as column, offset, row, offset of
// the top left and bottom right corners, from 0; then the cells each is
// linked to and lists, from the drawing or from the entry's properties part.
std::map<std::string, std::string> ControlPlaces(const std::string& file, const std::string& sheet) {
    std::map<std::string, std::string> out;
    auto text = [](const std::string& shape, const std::string& element) {
        const size_t at = shape.find("<x:" + element + ">");
        if (at == std::string::npos) return std::string();
        const size_t start = at + element.size() + 4;
        std::string inside;
        for (char c : shape.substr(start, shape.find("</x:" + element + ">") - start))
            if (c != ' ' && c != '\r' && c != '\n') inside += c;
        return inside;
    };
    for (const auto& [id, shape] : LegacyElements(PartOf(file, sheet, "vmlDrawing"))) {
        if (shape.find("ObjectType=\"Note\"") != std::string::npos) continue;
        std::string place = text(shape, "Anchor");
        for (const char* link : {"FmlaLink", "FmlaRange"})
            if (std::string cells = text(shape, link); !cells.empty()) place += " " + cells;
        out["vml " + id.substr(id.find('s') + 1)] = place;
    }
    pugi::xml_document doc;
    const std::string part = PartOf(file, sheet, "sheet");
    EXPECT_TRUE(doc.load_string(part.c_str()));
    // The properties parts by the ids of the sheet's relationships.
    std::map<std::string, std::string> properties;
    {
        xd::ZipReader zip(xlsxtest::FileBytes(file), xl::Limits{});
        const std::string sheetPart = SheetParts(file, sheet).find("sheet")->second;
        for (const xd::Relationship& r :
             xd::ParseRels(*xd::ParsePart(zip, xd::RelsPartOf(sheetPart)), sheetPart))
            if (xd::rel::Kind(r.type) == "ctrlProp") properties[r.id] = xlsxtest::PackagePart(file, r.target);
    }
    std::vector<pugi::xml_node> todo{doc.document_element()};
    while (!todo.empty()) {
        const pugi::xml_node n = todo.back();
        todo.pop_back();
        for (pugi::xml_node c : n.children())
            todo.push_back(c);
        const pugi::xml_node anchor = xd::Child(xd::Child(n, "controlPr"), "anchor");
        if (xd::Local(n) != "control" || !anchor) continue;
        std::string corners;
        for (const char* corner : {"from", "to"})
            for (const char* number : {"col", "colOff", "row", "rowOff"})
                corners += std::string(corners.empty() ? "" : ",") +
                           xd::Child(xd::Child(anchor, corner), number).text().get();
        pugi::xml_document props;
        EXPECT_TRUE(props.load_string(properties[xd::AttrLocal(n, "id").value()].c_str()));
        for (const char* link : {"fmlaLink", "fmlaRange"})
            if (pugi::xml_attribute cells = props.document_element().attribute(link)) corners += std::string(" ") + cells.value();
        out["entry " + std::string(n.attribute("shapeId").value())] = corners;
    }
    return out;
}

// The controls' places, the same in the legacy drawing and in <controls>.
std::map<std::string, std::string> Placed(const std::map<std::string, std::string>& vml, bool entries) {
    std::map<std::string, std::string> out;
    for (const auto& [id, corners] : vml) {
        out["vml " + id] = corners;
        if (entries) out["entry " + id] = corners;
    }
    return out;
}

// Kept controls follow rows and columns inserted or deleted as shapes do: a
// control that moves with its cells (the entry's anchor says so, or, without
// an entry, the legacy drawing does not say otherwise) moves, one that sizes
// with them also takes the lines inserted inside it. The cells they are
// linked to and list follow as a formula's would. Undo puts them back.
TEST(FormControls, FollowInsertedAndDeletedLines) {
    // Controls' entries say "move but do not size"; Old's button has none,
    // and its drawing says nothing: it moves and sizes.
    const std::map<std::string, std::string> controls = {
        {"1025", "1,0,1,0,3,0,3,0"}, {"1026", "4,0,1,0,6,0,2,0 $A$5"}, {"1027", "1,0,5,0,3,0,10,0 $G$1:$G$3"}};
    const std::map<std::string, std::string> old = {{"2049", "2,0,3,0,4,0,5,0"}};
    const struct {
        const char* name;
        std::function<void(Workbook&)> edit;
        std::map<std::string, std::string> controls, old;
    } cases[] = {
        {"a row inserted above them",
         [](Workbook& b) { b.Worksheets().Item("Controls").Rows(1).Insert(); },
         {{"1025", "1,0,2,0,3,0,4,0"}, {"1026", "4,0,2,0,6,0,3,0 $A$6"}, {"1027", "1,0,6,0,3,0,11,0 $G$2:$G$4"}},
         old},
        {"two columns inserted before them",
         [](Workbook& b) { b.Worksheets().Item("Controls").Range("A:B").EntireColumn().Insert(); },
         {{"1025", "3,0,1,0,5,0,3,0"}, {"1026", "6,0,1,0,8,0,2,0 $C$5"}, {"1027", "3,0,5,0,5,0,10,0 $I$1:$I$3"}},
         old},
        {"a row deleted above them",
         [](Workbook& b) { b.Worksheets().Item("Controls").Rows(1).Delete(); },
         {{"1025", "1,0,0,0,3,0,2,0"}, {"1026", "4,0,0,0,6,0,1,0 $A$4"}, {"1027", "1,0,4,0,3,0,9,0 $G$1:$G$2"}},
         old},
        {"a row inserted inside the list box, which keeps its size",
         [](Workbook& b) { b.Worksheets().Item("Controls").Rows(8).Insert(); },
         controls,
         old},
        {"the rows of the button deleted: it moves up whole",
         [](Workbook& b) { b.Worksheets().Item("Controls").Range("2:4").EntireRow().Delete(); },
         {{"1025", "1,0,1,0,3,0,3,0"}, {"1026", "4,0,1,0,6,0,2,0 $A$2"}, {"1027", "1,0,2,0,3,0,7,0 $G$1:$G$1"}},
         old},
        {"a row inserted inside the old button, which sizes",
         [](Workbook& b) { b.Worksheets().Item("Old").Rows(5).Insert(); },
         controls,
         {{"2049", "2,0,3,0,4,0,6,0"}}},
        {"a column deleted inside the old button",
         [](Workbook& b) { b.Worksheets().Item("Old").Columns(4).Delete(); },
         controls,
         {{"2049", "2,0,3,0,3,0,5,0"}}},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "controls-followed-" + std::to_string(++k);
        Application app;
        Workbook& book = xl::openWorkbook(app, Data(kFile));
        EditRecord record;
        {
            Recorded recording(&record);
            c.edit(book);
        }
        const std::string path = KeptFile(name + ".xlsx");
        xl::saveWorkbook(book, path);
        EXPECT_EQ(ControlPlaces(path, "Controls"), Placed(c.controls, true));
        EXPECT_EQ(ControlPlaces(path, "Old"), Placed(c.old, false));
        record.Undo();
        const std::string undone = KeptFile(name + "-undone.xlsx");
        xl::saveWorkbook(book, undone);
        EXPECT_EQ(ControlPlaces(undone, "Controls"), Placed(controls, true));
        EXPECT_EQ(ControlPlaces(undone, "Old"), Placed(old, false));
    }
}

} // namespace
