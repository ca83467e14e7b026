// A renamed worksheet keeps the charts that read it: every series of every
// sheet's charts that named the sheet names it anew and still finds its cells,
// also on a copy renamed right after it was made.
#include "qel/sheet/chart.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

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

} // namespace
