// A colleague's workbook's pictures and drawing objects through a save: a
// picture keeps its anchoring, name and size, the objects their order and
// ids; what is changed here goes into the anchor as read or is drawn anew.
#include "colleague_fixture.h"
#include "packageview.h"
#include "parts.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/shapes.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace colleague;

// ---------------------------------------------------------------- pictures and drawing objects

// The drawing's anchors in order, each with all it holds.
std::vector<std::string> Anchors(const std::vector<std::string>& drawing) {
    std::vector<std::string> out;
    const std::regex anchor("^xdr:wsDr/xdr:[a-zA-Z]+Anchor( .*)?$");
    for (const std::string& l : drawing) {
        if (std::regex_match(l, anchor)) out.emplace_back();
        if (!out.empty()) out.back() += l + "\n";
    }
    return out;
}

// The objects in order: each anchor's kind with its attributes, the object's
// kind and its non-visual properties (name, id).
std::vector<std::string> Objects(const std::vector<std::string>& drawing) {
    std::vector<std::string> out;
    const std::regex object("/xdr:(pic|graphicFrame|sp)/xdr:nv[A-Za-z]+/xdr:cNvPr (.*)$");
    for (const std::string& a : Anchors(drawing)) {
        std::string line = a.substr(0, a.find('\n'));
        std::stringstream lines(a);
        for (std::string l; std::getline(lines, l);) {
            std::smatch m;
            if (std::regex_search(l, m, object)) line += " " + m[1].str() + " " + m[2].str();
        }
        out.push_back(line);
    }
    return out;
}

TEST_P(Colleague, PictureKeepsItsAnchoringNameAndSize) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    auto picture = [](const xlsxtest::PackageView& v) {
        for (const std::string& a : Anchors(PartLines(v, "officeDocument/worksheet2/drawing1")))
            if (a.find("/xdr:pic") != std::string::npos) return a;
        return std::string();
    };
    ASSERT_NE(picture(before), "");
    EXPECT_EQ(picture(after), picture(before));
}

TEST_P(Colleague, DrawingObjectsKeepTheirOrder) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    std::vector<std::string> was = Objects(PartLines(before, "officeDocument/worksheet2/drawing1"));
    ASSERT_EQ(was.size(), 5u);
    EXPECT_EQ(xlsxtest::Lines(Objects(PartLines(after, "officeDocument/worksheet2/drawing1"))),
              xlsxtest::Lines(was));
}

// What is changed here of a picture or chart: its place, name and visibility
// go into its anchor as read; a chart changed in what the program models of
// it, and a picture given an outline, are written as the program draws them.
struct Change {
    const char* name;
    std::function<void(Worksheet&)> edit;
    // The anchors of the saved drawing in order (bar, line, XY, pie, picture),
    // the sheet saved and opened again, and the sheet as the file had it.
    std::function<void(const std::vector<std::string>& anchors, Worksheet& back, Worksheet& was)> check;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

Shape& PictureOf(Worksheet& ws) {
    for (long i = 1; i <= ws.Shapes().Count(); ++i)
        if (ws.Shapes().Item(i).Type() == msoPicture) return ws.Shapes().Item(i);
    throw std::runtime_error("no picture");
}

const Change kChanges[] = {
    {"MovedPicture", [](Worksheet& ws) { PictureOf(ws).Left += 10; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet& was) {
         EXPECT_TRUE(Has(anchors[4], "twoCellAnchor editAs=\"absolute\"")) << anchors[4];
         EXPECT_TRUE(Has(anchors[4], "xdr:cNvPr descr=\"\" id=\"4\" name=\"\"")) << anchors[4];
         const float left = PictureOf(was).Left + 10;
         // The frame follows the anchor.
         EXPECT_TRUE(
             Has(anchors[4], "xdr:spPr/a:xfrm/a:off x=\"" + std::to_string(std::llround(left * 12700.0))))
             << anchors[4];
         EXPECT_NEAR(PictureOf(back).Left, left, 0.01);
         EXPECT_EQ(PictureOf(back).Width, PictureOf(was).Width);
     }},
    {"HiddenPicture", [](Worksheet& ws) { PictureOf(ws).Visible = false; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         EXPECT_TRUE(Has(anchors[4], "xdr:cNvPr descr=\"\" hidden=\"1\" id=\"4\" name=\"\"")) << anchors[4];
         EXPECT_FALSE(PictureOf(back).Visible);
     }},
    {"RenamedChart", [](Worksheet& ws) { ws.ChartObjects().Item(1).Name = "Units sold"; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         EXPECT_TRUE(Has(anchors[0], "twoCellAnchor editAs=\"oneCell\"")) << anchors[0];
         EXPECT_TRUE(Has(anchors[0], "xdr:cNvPr id=\"0\" name=\"Units sold\"")) << anchors[0];
         EXPECT_NE(back.ChartObjects().Find("Units sold"), nullptr);
     }},
    {"ChartOfAnotherType", [](Worksheet& ws) { ws.ChartObjects().Item(1).Chart().ChartType = xlLineMarkers; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         EXPECT_TRUE(Has(anchors[0], "twoCellAnchor editAs=\"oneCell\"")) << anchors[0];
         EXPECT_EQ(back.ChartObjects().Item(1).Chart().ChartType, xlLineMarkers);
     }},
    {"PictureWithAnOutline",
     [](Worksheet& ws) {
         PictureOf(ws).Line.Visible = true;
         PictureOf(ws).Line.Weight = 2;
     },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         // Drawn anew, it is still anchored to the page.
         EXPECT_TRUE(Has(anchors[4], "twoCellAnchor editAs=\"absolute\"")) << anchors[4];
         EXPECT_TRUE(Has(anchors[4], "a:ln w=\"25400\"")) << anchors[4];
         EXPECT_TRUE(PictureOf(back).Line.Visible);
         EXPECT_EQ(PictureOf(back).Line.Weight, 2.0f);
     }},
};

class ChangedHere : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedHere, GoesIntoTheAnchorAsReadOrIsDrawnAnew) {
    const Change& c = GetParam();
    Typed t("lo_colleague.xlsx", [&](Workbook& b) { c.edit(b.Worksheets().Item("Charts")); });
    xlsxtest::PackageView after(t.path);
    std::vector<std::string> anchors = Anchors(PartLines(after, "officeDocument/worksheet2/drawing1"));
    ASSERT_EQ(anchors.size(), 5u);
    Application other, first;
    c.check(anchors, xl::openWorkbook(other, t.path).Worksheets().Item("Charts"),
            xl::openWorkbook(first, t.original).Worksheets().Item("Charts"));
}

INSTANTIATE_TEST_SUITE_P(Files, ChangedHere, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

// The ids of the drawing's objects: unique, and those read kept where they
// were unique.
struct IdCase {
    const char* name;
    const char* file;
    // The ids as the file has them, in the drawing's order, and as the saved
    // drawing must have them ("new": one no other object has).
    std::vector<std::string> read, saved;
};

void PrintTo(const IdCase& c, std::ostream* os) {
    *os << c.name;
}

const IdCase kIdCases[] = {
    {"LibreOffice", "lo_colleague.xlsx", {"0", "1", "2", "3", "4"}, {"0", "1", "2", "3", "4"}},
    {"Openpyxl", "openpyxl_colleague.xlsx", {"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}},
    {"TwiceInTheFile", "lo_colleague.xlsx", {"0", "1", "3", "3", "4"}, {"0", "1", "3", "new", "4"}},
};

class DrawingIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(DrawingIds, AreUniqueAndKeptWhereTheyWere) {
    const IdCase& c = GetParam();
    // The file with the ids of the case.
    const std::string file = keptfixture::KeptFile(std::string("ids-") + c.name + ".xlsx");
    xlsxtest::EditPackage(Data(c.file), file, [&](const std::string& name, std::string text) {
        if (name.find("drawings/drawing") == std::string::npos || text.find("pic") == std::string::npos)
            return std::optional<std::string>(text);
        const std::regex id("(cNvPr id=\")([0-9]+)(\")");
        std::string out;
        size_t k = 0;
        auto last = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), id), end; it != end; ++it, ++k) {
            out.append(last, (*it)[0].first);
            out += (*it)[1].str() + c.read.at(k) + (*it)[3].str();
            last = (*it)[0].second;
        }
        return std::optional<std::string>(out + std::string(last, text.cend()));
    });
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, file);
    const std::string path = keptfixture::KeptFile(std::string("ids-") + c.name + "-saved.xlsx");
    xl::saveWorkbook(book, path);
    xlsxtest::PackageView after(path);
    std::vector<std::string> ids;
    const std::regex id("/xdr:cNvPr .*\\bid=\"([0-9]+)\"");
    for (const std::string& l : PartLines(after, "officeDocument/worksheet2/drawing1")) {
        std::smatch m;
        if (std::regex_search(l, m, id)) ids.push_back(m[1]);
    }
    ASSERT_EQ(ids.size(), c.saved.size());
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << xlsxtest::Lines(ids);
    for (size_t i = 0; i < ids.size(); ++i)
        if (std::string(c.saved[i]) == "new")
            EXPECT_EQ(std::count(c.read.begin(), c.read.end(), ids[i]), 0)
                << "object " << i << ": " << ids[i];
        else
            EXPECT_EQ(ids[i], c.saved[i]) << "object " << i;
}

INSTANTIATE_TEST_SUITE_P(Files, DrawingIds, ::testing::ValuesIn(kIdCases),
                         [](const ::testing::TestParamInfo<IdCase>& i) { return std::string(i.param.name); });

// What a third writer's text box and note say of their looks comes back as
// read: a font or colour taken from the theme, a colour by the system's
// number.
struct LooksCase {
    const char* name;
    const char* part;
    const char* lines; // the lines of the part that must come back
};

void PrintTo(const LooksCase& c, std::ostream* os) {
    *os << c.name;
}

const LooksCase kLooksCases[] = {
    {"TextBoxOutline", "officeDocument/worksheet1/drawing1", "/xdr:sp/xdr:spPr/a:ln"},
    {"TextBoxThemeFont", "officeDocument/worksheet1/drawing1", "/xdr:sp/xdr:(style|txBody)"},
    {"NoteFontColour", "officeDocument/worksheet1/comments1", "^comments/commentList/comment"},
};

class ThirdWriterLooks : public ::testing::TestWithParam<LooksCase> {};

TEST_P(ThirdWriterLooks, ComeBackAsRead) {
    const LooksCase& c = GetParam();
    Typed t("xlsxwriter_colleague.xlsx");
    xlsxtest::PackageView before(t.original), after(t.path);
    auto select = [&](const xlsxtest::PackageView& v) {
        std::vector<std::string> out;
        const std::regex wanted(c.lines);
        for (const std::string& l : PartLines(v, c.part))
            if (std::regex_search(l, wanted)) out.push_back(l);
        return out;
    };
    const std::vector<std::string> was = select(before);
    ASSERT_FALSE(was.empty());
    EXPECT_EQ(xlsxtest::Lines(select(after)), xlsxtest::Lines(was));
}

INSTANTIATE_TEST_SUITE_P(Files, ThirdWriterLooks, ::testing::ValuesIn(kLooksCases),
                         [](const ::testing::TestParamInfo<LooksCase>& i) { return std::string(i.param.name); });

// A third writer's text box or note changed here is written as the program
// draws it; one only moved keeps the rest of its anchor as read.
struct ThirdWriterChange {
    const char* name;
    std::function<void(Worksheet&)> edit;
    const char* part;
    std::vector<const char*> present; // lines the saved part has
    const char* absent;               // a line it has no more, if any
};

void PrintTo(const ThirdWriterChange& c, std::ostream* os) {
    *os << c.name;
}

Shape& TextBoxOf(Worksheet& ws) {
    for (long i = 1; i <= ws.Shapes().Count(); ++i)
        if (ws.Shapes().Item(i).Type() == msoTextBox) return ws.Shapes().Item(i);
    throw std::runtime_error("no text box");
}

const ThirdWriterChange kThirdWriterChanges[] = {
    {"TextBoxNewText", [](Worksheet& ws) { TextBoxOf(ws).TextFrame.SetText("Noise in dB"); },
     "officeDocument/worksheet1/drawing1", {"/a:t = Noise in dB$"}, "/a:t = Flow in l/s at 1 bar$"},
    {"TextBoxBold", [](Worksheet& ws) { TextBoxOf(ws).TextFrame.Characters().Bold = true; },
     "officeDocument/worksheet1/drawing1", {"/a:r/a:rPr b=\"1\""}, nullptr},
    {"TextBoxOutlineWider", [](Worksheet& ws) { TextBoxOf(ws).Line.Weight = 2; },
     "officeDocument/worksheet1/drawing1", {"/a:ln w=\"25400\""}, nullptr},
    {"TextBoxMoved", [](Worksheet& ws) { TextBoxOf(ws).Top += 30; }, "officeDocument/worksheet1/drawing1",
     {"/xdr:spPr/a:xfrm/a:off x=\"2438400\" y=\"571500\"$", "/xdr:style/a:fontRef idx=\"minor\"$"},
     "/a:off x=\"2438400\" y=\"190500\"$"},
    {"NoteNewText", [](Worksheet& ws) { ws.Comments().Item(1).Text("Measured twice"); },
     "officeDocument/worksheet1/comments1", {"/t = Measured twice$"}, "/t = Measured on the rig$"},
    {"NoteBold", [](Worksheet& ws) { ws.Comments().Item(1).Shape().TextFrame.Characters().Bold = true; },
     "officeDocument/worksheet1/comments1", {"/r/rPr/b$"}, nullptr},
};

class ThirdWriterChanged : public ::testing::TestWithParam<ThirdWriterChange> {};

TEST_P(ThirdWriterChanged, IsWrittenAsDrawnHere) {
    const ThirdWriterChange& c = GetParam();
    Typed t("xlsxwriter_colleague.xlsx", [&](Workbook& b) { c.edit(b.Worksheets().Item("Data")); });
    xlsxtest::PackageView after(t.path);
    const std::vector<std::string>& lines = PartLines(after, c.part);
    auto has = [&](const char* pattern) {
        const std::regex wanted(pattern);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return std::regex_search(l, wanted); });
    };
    for (const char* p : c.present)
        EXPECT_TRUE(has(p)) << p << "\n" << xlsxtest::Lines(lines);
    if (c.absent) {
        EXPECT_FALSE(has(c.absent)) << xlsxtest::Lines(lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ThirdWriterChanged, ::testing::ValuesIn(kThirdWriterChanges),
                         [](const ::testing::TestParamInfo<ThirdWriterChange>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
