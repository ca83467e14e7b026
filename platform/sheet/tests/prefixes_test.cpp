// Newer functions in files: written with the spreadsheet's prefixes, read with
// or without them.
#include "book.h"
#include "qel/sheet/fileaccess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qelxl::Variant;

struct Written {
    const char* name;
    const char* formula;
    const char* file;
};
std::string WrittenName(const ::testing::TestParamInfo<Written>& info) {
    return info.param.name;
}

const Written kWritten[] = {
    {"NewerNamesPrefixed", "=NORM.DIST(1,0,1,TRUE)+STDEV.S(A1:A2)",
     "=_xlfn.NORM.DIST(1,0,1,TRUE)+_xlfn.STDEV.S(A1:A2)"},
    {"NestedAndWebServicePrefix", "=IFNA(SORT(A1:A2),T.INV.2T(0.5,3))",
     "=_xlfn.IFNA(_xlfn._xlws.SORT(A1:A2),_xlfn.T.INV.2T(0.5,3))"},
    {"TextsAndQuotedSheetsUntouched", "=\"NORM.DIST(\"&'T.DIST(x'!A1+'it''s'!B2&\"a\"\"VAR.P(\"",
     "=\"NORM.DIST(\"&'T.DIST(x'!A1+'it''s'!B2&\"a\"\"VAR.P(\""},
    {"ClassicNamesUntouched", "=NORMDIST(1,0,1,TRUE)+SUMIFS(A1:A2,A1:A2,1)+STDEV(A1:A2)",
     "=NORMDIST(1,0,1,TRUE)+SUMIFS(A1:A2,A1:A2,1)+STDEV(A1:A2)"},
    {"PrefixedAlreadyKept", "=_xlfn.BITAND(12,10)+_xlfn.NORM.S.INV(0.5)",
     "=_xlfn.BITAND(12,10)+_xlfn.NORM.S.INV(0.5)"},
    {"NameWithoutCallUntouched", "=STDEV.S+T.DIST", "=STDEV.S+T.DIST"},
    {"AnyCase", "=mode.sngl(1,1)", "=_xlfn.mode.sngl(1,1)"},
};

class FilePrefixes : public ::testing::TestWithParam<Written> {};

TEST_P(FilePrefixes, AreWrittenBeforeNewerFunctionsOnly) {
    EXPECT_EQ(qelxl::FormulaForFile(GetParam().formula), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Formulas, FilePrefixes, ::testing::ValuesIn(kWritten), WrittenName);

TEST(FilePrefixes, ReadWithOrWithoutGiveTheSameFunction) {
    sheettest::Book b;
    b.ws.Range("A1").SetValue(2.0);
    b.ws.Range("A2").SetValue(4.0);
    struct Read {
        const char* file;
        const char* shown;
    };
    const Read reads[] = {
        {"=_xlfn.STDEV.S(A1:A2)", "=STDEV.S(A1:A2)"},
        {"=_XLFN.NORM.S.DIST(0,TRUE)", "=NORM.S.DIST(0,TRUE)"},
        {"=_xlfn.MAXIFS(A1:A2,A1:A2,\"<3\")", "=MAXIFS(A1:A2,A1:A2,\"<3\")"},
    };
    for (const Read& r : reads) {
        b.ws.Range("B1").SetFormula(r.file);
        b.ws.Range("B2").SetFormula(r.shown);
        EXPECT_EQ(b.ws.Range("B1").Formula(), r.shown);
        ASSERT_TRUE(b.ws.Range("B1").Value().IsDouble()) << r.file;
        EXPECT_EQ(b.ws.Range("B1").Value(), b.ws.Range("B2").Value()) << r.file;
    }
    // A prefix only before the functions that take one: a classic name with it is unknown.
    b.ws.Range("B3").SetFormula("=_xlfn.STDEV(A1:A2)");
    EXPECT_EQ(b.ws.Range("B3").Value(), Variant(qel::CellError{qelxl::xlErrName}));
    EXPECT_EQ(qelxl::FilePrefix("t.dist"), "_xlfn.");
    EXPECT_EQ(qelxl::FilePrefix("FILTER"), "_xlfn._xlws.");
    EXPECT_EQ(qelxl::FilePrefix("SUMIFS"), "");
}

} // namespace
