// A renamed worksheet keeps the charts that read it: every series of every
// sheet's charts that named the sheet names it anew and still finds its cells,
// also on a copy renamed right after it was made. Every other text that names
// a sheet follows a rename or a delete as cell formulas do: validation,
// conditional formats, links, a chart's title and labels, formulas kept as a
// file wrote them.
#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qelxl;

struct RenameCase {
    const char* name;
    const char* from;
    const char* to;
};

void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetRename : public ::testing::TestWithParam<RenameCase> {};

// A chart on the sheet itself, one on another sheet reading it and one on
// another sheet reading a third: the first two follow, the third stays.
TEST_P(SheetRename, ChartSeriesFollowTheName) {
    const RenameCase& c = GetParam();
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& data = wb.Worksheets().Item(1L);
    data.SetName(c.from);
    Worksheet& other = wb.Worksheets().Item(2L);
    other.SetName("Other");
    data.Range("J12:K12").SetValues({{2.0, 5.0}});
    data.Range("A1").SetValue("Scores");
    other.Range("A1:A2").SetValues({{7.0}, {8.0}});

    Chart& own = data.ChartObjects().Add(0, 0, 100, 50).Chart();
    own.SetSourceData(data.Range("J12:K12"), xlRows);
    own.SeriesCollection(1).SetName("=" + ExternalAddress(data.Range("A1")));
    Chart& reader = other.ChartObjects().Add(0, 0, 100, 50).Chart();
    reader.SetSourceData(data.Range("J12:K12"), xlRows);
    reader.AddSeries(other.Range("A1:A2"));

    data.SetName(c.to);

    const std::string sheet = SheetPrefix(c.to);
    EXPECT_EQ(own.SeriesCollection(1).Formula(), "=SERIES(" + sheet + "!$A$1,," + sheet + "!$J$12:$K$12,1)");
    EXPECT_EQ(own.SeriesCollection(1).Name(), "Scores");
    EXPECT_EQ(own.SeriesCollection(1).Values(), (std::vector<double>{2.0, 5.0}));
    EXPECT_EQ(reader.SeriesCollection(1).Formula(), "=SERIES(,," + sheet + "!$J$12:$K$12,1)");
    EXPECT_EQ(reader.SeriesCollection(1).Values(), (std::vector<double>{2.0, 5.0}));
    EXPECT_EQ(reader.SeriesCollection(2).Formula(), "=SERIES(,,Other!$A$1:$A$2,2)");
}

const RenameCase kRenames[] = {
    {"PlainToQuoted", "T", "T renamed"},
    {"QuotedToPlain", "My Matrix", "Matrix"},
    {"WithApostrophe", "Scores", "Bob's scores"},
    {"LetterCaseOnly", "topsis", "TOPSIS"},
};

INSTANTIATE_TEST_SUITE_P(Charts, SheetRename, ::testing::ValuesIn(kRenames),
                         [](const ::testing::TestParamInfo<RenameCase>& p) {
                             return std::string(p.param.name);
                         });

// A copy gets a name of its own ("House (2)") and is then renamed, as an
// export does: its chart reads the final name, the source's chart its own.
TEST(SheetRenameAfterCopy, TheCopysChartReadsItsFinalName) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& house = wb.Worksheets().Item(1L);
    house.SetName("House");
    house.Range("B2:D2").SetValues({{1.0, 2.0, 3.0}});
    house.ChartObjects().Add(0, 0, 100, 50).Chart().SetSourceData(house.Range("B2:D2"), xlRows);

    house.Copy(nullptr, &house);
    Worksheet& copy = wb.ActiveSheet();
    ASSERT_EQ(copy.GetName(), "House (2)");
    copy.SetName("House |EX| (1)");
    copy.Range("B2").SetValue(9.0);

    const Series& copied = copy.ChartObjects().Item(1L).Chart().SeriesCollection(1);
    EXPECT_EQ(copied.Formula(), "=SERIES(,,'House |EX| (1)'!$B$2:$D$2,1)");
    EXPECT_EQ(copied.Values(), (std::vector<double>{9.0, 2.0, 3.0}));
    EXPECT_EQ(house.ChartObjects().Item(1L).Chart().SeriesCollection(1).Formula(),
              "=SERIES(,,House!$B$2:$D$2,1)");
}

// ------------------------------------------------------------ every text

// What names the sheet Lists from the sheet Data: a drop-down, a conditional
// format, a link, a chart (series, title, labels), a formula kept as a file
// wrote it, and a cell formula to compare them with.
struct Readers {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& data = wb.Worksheets().Item(1L);
    Worksheet& lists = wb.Worksheets().Item(2L);
    Readers() {
        data.SetName("Data");
        lists.SetName("Lists");
        lists.Range("A1:A3").SetValues({{"Jan"}, {"Feb"}, {"Mar"}});
        lists.Range("B1").SetValue(5.0);
        SheetObjects& o = data.Objects();
        o.Validation.Add(Area{2, 2, 2, 2}, xlValidateList, xlValidAlertStop, xlBetween, "=Lists!$A$1:$A$3");
        auto rule = std::make_shared<FormatCondition>();
        rule->Type = FormatCondition::Expression;
        rule->Formula1 = "=C2>Lists!$B$1";
        rule->OriginRow = 2, rule->OriginCol = 3;
        o.Formats.AddFormatCondition(Area{2, 3, 4, 3}, rule);
        o.Hyperlinks.Add(Area{2, 4, 2, 4}, "", "Lists!A1");
        Chart& c = data.ChartObjects().Add(0, 0, 200, 100).Chart();
        c.NewSeries().SetFormula("=SERIES(Lists!$A$1,,Lists!$B$1:$B$3,1)");
        c.HasTitle = true;
        c.TitleSource = "Lists!$A$1";
        c.References = {"Lists!$A$1:$A$3"};
        LoadHeldFormula(data, 2, 5, "=Pumps[Flow]*Lists!B1", Variant(7.0));
        data.Range("F2").SetFormula("=COUNTA(Lists!A1:A3)");
    }
};

struct Followed {
    std::string validation, format, link, series, title, labels, held, cell;
};

Followed Read(Readers& b) {
    SheetObjects& o = b.data.Objects();
    const Chart& c = b.data.ChartObjects().Item(1L).Chart();
    return {o.Validation.At(2, 2)->Formula1,
            o.Formats.FormatConditionsAt(2, 3).front().rule->Formula1,
            o.Hyperlinks.Find(2, 4)->SubAddress,
            c.SeriesCollection(1).Formula(),
            c.TitleSource,
            c.References.front(),
            b.data.Range("E2").Formula(),
            b.data.Range("F2").Formula()};
}

void PrintTo(const Followed& f, std::ostream* os) {
    *os << f.validation << " | " << f.format << " | " << f.link << " | " << f.series << " | " << f.title << " | "
        << f.labels << " | " << f.held << " | " << f.cell;
}
bool operator==(const Followed& a, const Followed& b) {
    return a.validation == b.validation && a.format == b.format && a.link == b.link && a.series == b.series &&
           a.title == b.title && a.labels == b.labels && a.held == b.held && a.cell == b.cell;
}

struct SheetEdit {
    const char* name;
    std::function<void(Readers&)> edit;
    Followed after;
    std::vector<std::string> dropDown; // what the list offers
};

void PrintTo(const SheetEdit& e, std::ostream* os) {
    *os << e.name;
}

const SheetEdit kSheetEdits[] = {
    {"Renamed",
     [](Readers& b) { b.lists.SetName("Choices"); },
     {"=Choices!$A$1:$A$3", "=C2>Choices!$B$1", "Choices!A1", "=SERIES(Choices!$A$1,,Choices!$B$1:$B$3,1)",
      "Choices!$A$1", "Choices!$A$1:$A$3", "=Pumps[Flow]*Choices!B1", "=COUNTA(Choices!A1:A3)"},
     {"Jan", "Feb", "Mar"}},
    {"RenamedToANameInQuotes",
     [](Readers& b) { b.lists.SetName("Bob's lists"); },
     {"='Bob''s lists'!$A$1:$A$3", "=C2>'Bob''s lists'!$B$1", "'Bob''s lists'!A1",
      "=SERIES('Bob''s lists'!$A$1,,'Bob''s lists'!$B$1:$B$3,1)", "'Bob''s lists'!$A$1",
      "'Bob''s lists'!$A$1:$A$3", "=Pumps[Flow]*'Bob''s lists'!B1", "=COUNTA('Bob''s lists'!A1:A3)"},
     {"Jan", "Feb", "Mar"}},
    {"Deleted",
     [](Readers& b) { b.lists.Delete(); },
     {"=#REF!", "=C2>#REF!", "#REF!", "=SERIES(#REF!,,#REF!,1)", "#REF!", "#REF!", "=Pumps[Flow]*#REF!",
      "=COUNTA(#REF!)"},
     {}},
    // A new sheet of the deleted one's name is not what they read.
    {"DeletedAndAnotherOfItsNameAdded",
     [](Readers& b) {
         b.lists.Delete();
         Worksheet& again = b.wb.Worksheets().Add();
         again.SetName("Lists");
         again.Range("A1:A3").SetValues({{"x"}, {"y"}, {"z"}});
     },
     {"=#REF!", "=C2>#REF!", "#REF!", "=SERIES(#REF!,,#REF!,1)", "#REF!", "#REF!", "=Pumps[Flow]*#REF!",
      "=COUNTA(#REF!)"},
     {}},
};

class SheetEdits : public ::testing::TestWithParam<SheetEdit> {};

TEST_P(SheetEdits, EveryTextNamingTheSheetFollowsAsCellFormulasDo) {
    const SheetEdit& c = GetParam();
    Readers b;
    b.app.SetDisplayAlerts(false);
    c.edit(b);
    EXPECT_EQ(Read(b), c.after);
    std::vector<std::string> offered;
    SheetFormulaHost host(b.data);
    for (const Variant& v : host.ListValues(b.data.Objects().Validation.At(2, 2)->Formula1, 2, 2))
        offered.push_back(v.IsString() ? v.AsString() : "?");
    EXPECT_EQ(offered, c.dropDown);
    // The kept formula shows what its text now says.
    if (std::string(c.name).rfind("Deleted", 0) == 0)
        EXPECT_EQ(HeldValue(b.data, 2, 5), Variant(qel::CellError{xlErrRef}));
    else
        EXPECT_EQ(HeldValue(b.data, 2, 5), Variant(7.0));
}

INSTANTIATE_TEST_SUITE_P(Texts, SheetEdits, ::testing::ValuesIn(kSheetEdits),
                         [](const ::testing::TestParamInfo<SheetEdit>& p) { return std::string(p.param.name); });

} // namespace
