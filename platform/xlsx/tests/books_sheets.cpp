// Single-sheet workbooks: an affinity diagram, a sheet of charts, a sheet
// using every function of the engine, a sheet shaped like a house of quality.
#include "books.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

namespace xlsxtest {

using namespace qelxl;

// Lays out, from the left edge of column C, a heading, two groups side by side and a row of loose
// ideas below them. The item helper gives each shape the common font, fill, outline and macro, and
// returns a reference through which the caller changes what differs. Protection comes last, after
// the shapes are made and formatted.
void BuildDiagram(Worksheet& ws) {
    // Both names are hidden by the last argument. A name refers to a formula, hence the leading
    // equals sign, and a text constant needs its own quotes inside it.
    ws.Names().Add("qelWorksheetType", "=8", false);
    ws.Names().Add("qelTavrinVersion", "=\"3.10.395\"", false);
    auto item = [&](const std::string& name, float left, float top, float width, float height,
                    const std::string& text, bool textBox) -> Shape& {
        Shape& s = textBox ? ws.Shapes().AddTextbox(msoTextOrientationHorizontal, left, top, width, height)
                           : ws.Shapes().AddShape(msoShapeRectangle, left, top, width, height);
        s.SetName(name);
        s.TextFrame.SetText(text);
        s.TextFrame.Characters().Name = "Arial";
        s.TextFrame.Characters().Size = 10;
        s.Fill.ForeColor.SetRGB(RGB(255, 255, 204));
        s.Line.ForeColor.SetRGB(0);
        s.Line.Weight = 1;
        // The macro is tied to the sheet by its code name, which stays when the sheet's tab is
        // renamed: the code name Sheet1 gives Sheet1.RedirectButton.
        s.OnAction = ws.CodeName() + ".RedirectButton";
        return s;
    };
    double colC = LineStart(ws, false, 3);
    float left = static_cast<float>(colC);
    item("Heading", left + 100, 71, 200, 40, "How do we make set-up faster?", true).Line.Visible = true;
    for (int g = 1; g <= 2; ++g) {
        // Group 1 starts at left, group 2 at left + 180. The title box is 150 wide and reaches
        // from 131 to 161. The frame is 170 wide and reaches from 153.5 to 313.5, so it sticks out
        // 10 on each side and begins behind the title's lower edge.
        float gl = left + static_cast<float>(g - 1) * 180;
        Shape& frame = item("F_" + std::to_string(g), gl - 10, 71 + 40 + 20 + 22.5f, 170, 160,
                            g == 1 ? "Collapse" : "Expand", false);
        // Replaces the font item has just set; the frame differs from the other shapes in its
        // smaller font, its text at the bottom left and its fill.
        frame.TextFrame.Characters() = FontFormat{"Arial", 8};
        frame.TextFrame.HorizontalAlignment = xlLeft;
        frame.TextFrame.VerticalAlignment = xlBottom;
        frame.Fill.ForeColor.SetRGB(RGB(204, 236, 255));
        item("G_" + std::to_string(g), gl, 71 + 40 + 20, 150, 30, g == 1 ? "Tools" : "People", true)
            .Shadow.Visible = true;
    }
    const char* ideas[] = {"Quick clamps", "Preset jigs", "Train the crew", "Checklist", "Colour codes"};
    for (int i = 0; i < 5; ++i) {
        bool grouped = i < 3;
        // The first three ideas belong to groups, the last two stand alone. For i from 0 to 4 the
        // names are G_1#1, G_1#2, G_2#1, I_1_1 and I_1_2, so a grouped name carries its group and
        // its number within it.
        std::string name =
            grouped ? "G_" + std::to_string(i < 2 ? 1 : 2) + "#" + std::to_string(i < 2 ? i + 1 : 1)
                    : "I_1_" + std::to_string(i - 2);
        // Grouped ideas lie inside their frame: 0 and 1 at left with tops 180 and 225, 2 at left +
        // 180 with top 180. The loose ones stand side by side, 160 apart, at 320, just below the
        // frames' end at 313.5.
        float l = grouped ? left + (i < 2 ? 0 : 180) : left + static_cast<float>(i - 3) * 160;
        float t = grouped ? 180 + static_cast<float>(i % 2) * 45 : 320;
        Shape& s = item(name, l, t, 150, 35, ideas[i], true);
        if (i == 1 || i == 3) {
            // Active ideas: a red outline of 5 points.
            s.Line.ForeColor.SetRGB(255);
            s.Line.Weight = 5;
        }
        // A grouped idea overlaps its frame, so it is raised above it; the shadow is given to
        // loose ideas only.
        if (grouped) s.ZOrder(msoBringToFront);
        s.Shadow.Visible = !grouped;
    }
    ws.Protect("kqz4702", true, true, true, false);
}

// The sheet must be named Charts, since the series formulas refer to it by that name. Five items
// fill rows 2 to 6, then each pass of the loop adds a chart of another type with two series over
// the same cells. Settings that belong to some types only stand behind a test of the type.
void BuildCharts(Worksheet& ws) {
    const char* names[] = {"Speed", "Cost", "Weight", "Noise", "Life"};
    ws.Range("A1").SetValue("Item");
    ws.Range("B1").SetValue("Importance");
    ws.Range("C1").SetValue("Score");
    for (int i = 0; i < 5; ++i) {
        ws.Cells(i + 2, 1).SetValue(names[i]);
        // Importance falls from 50.5 to 10.5 in steps of 10. The score is a formula, =B2*1/10 to
        // =B6*5/10, with the results 5.05, 8.1, 9.15, 8.2 and 5.25, so the charts draw on typed
        // and on calculated cells.
        ws.Cells(i + 2, 2).SetValue(10.0 * (5 - i) + 0.5);
        ws.Cells(i + 2, 3).SetFormula("=B" + std::to_string(i + 2) + "*" + std::to_string(i + 1) + "/10");
    }
    struct Kind {
        long type;
        const char* name;
        double left, top;
    };
    for (const Kind& k :
         {Kind{xlColumnClustered, "Pareto", 200, 10}, Kind{xlColumnStacked, "Stacked", 480, 10},
          Kind{xlBarClustered, "Bars", 200, 220}, Kind{xlLineMarkers, "Trend", 480, 220},
          Kind{xlXYScatterLines, "Scatter", 200, 430}}) {
        // Each chart is 260 by 190. With left edges at 200 and 480 and tops at 10, 220 and 430, a
        // gap of 20 stays between neighbours both ways.
        ChartObject& o = ws.ChartObjects().Add(k.left, k.top, 260, 190);
        o.Name = k.name;
        Chart& c = o.Chart();
        c.ChartType = k.type;
        Series& s1 = c.NewSeries();
        // The first series takes its name from a cell, the second from a text in the formula, so
        // both forms occur. The last argument is the plot order.
        s1.SetFormula("=SERIES(Charts!$B$1,Charts!$A$2:$A$6,Charts!$B$2:$B$6,1)");
        Series& s2 = c.NewSeries();
        s2.SetFormula("=SERIES(\"Score\",Charts!$A$2:$A$6,Charts!$C$2:$C$6,2)");
        s1.Interior = InteriorFormat{RGB(51, 102, 255), xlSolid};
        s2.Border = BorderFormat{xlContinuous, xlMedium, RGB(255, 0, 0), false};
        if (k.type == xlLineMarkers || k.type == xlXYScatterLines) {
            s1.MarkerStyle = 8; // circle
            s1.MarkerSize = 7;
            s1.SetMarkerBackgroundColorIndex(6);
            s1.SetMarkerForegroundColorIndex(1);
            s2.MarkerStyle = xlMarkerStyleNone;
            s2.Smooth = true;
        }
        c.HasTitle = true;
        c.ChartTitle = k.name;
        c.HasLegend = k.type != xlBarClustered;
        if (k.type == xlColumnClustered || k.type == xlColumnStacked || k.type == xlBarClustered) {
            // Gap, overlap and series lines belong to bars and columns.
            c.ChartGroups(1).GapWidth = 80;
            // An overlap of 100 puts the parts of a stacked column exactly on one another; a
            // negative one leaves space between the columns of a group.
            c.ChartGroups(1).Overlap = k.type == xlColumnStacked ? 100 : -10;
            c.ChartGroups(1).HasSeriesLines = k.type == xlColumnStacked;
        }
        Axis& value = c.Axes(xlValue);
        value.HasMajorGridlines = true;
        // The fixed scale has room for the tallest stack, 50.5 + 5.05 = 55.55, and a unit of 10
        // divides it into six steps.
        value.SetMinimumScale(0);
        value.SetMaximumScale(60);
        value.SetMajorUnit(10);
        // The bar chart alone loses its category axis and, above, its legend, so both states of
        // each are present on the sheet.
        if (k.type == xlBarClustered) c.Axes(xlCategory).Delete();
        c.PlotArea.Interior = InteriorFormat{RGB(255, 255, 255), xlSolid};
        c.PlotArea.SetLeft(10);
        c.PlotArea.SetTop(25);
        c.PlotArea.SetWidth(180);
        c.PlotArea.SetHeight(150);
        c.ChartArea.Border = BorderFormat{xlContinuous, xlThin, RGB(128, 128, 128), false};
        c.ProtectSelection = k.type == xlXYScatterLines;
        o.ProtectChartObject = k.type == xlXYScatterLines;
    }
}

// The data stay in columns A to C and the formulas go down column E, one a row in the order of the
// list, so none refers to the column it stands in. The numbers in A rise without repeats, which
// gives lookups and ranks one clear answer.
void BuildFunctions(Worksheet& ws) {
    // Data: A1:A6 numbers, B1:B6 texts, C1:C6 mixed.
    const double nums[] = {4, 8, 15, 16, 23, 42};
    const char* texts[] = {"apple", "Banana", "cherry", "date", "elder", "fig"};
    for (int i = 0; i < 6; ++i) {
        ws.Cells(i + 1, 1).SetValue(nums[i]);
        ws.Cells(i + 1, 2).SetValue(texts[i]);
    }
    // No Booleans among the counted cells: LibreOffice counts them as numbers.
    ws.Range("C1").SetValue("yes");
    // C1 is text, C2 and C4 are numbers, C3, C5 and C6 stay empty. COUNT(A1:C6) therefore gives 6
    // + 2 = 8, COUNTA 6 + 6 + 3 = 15 and COUNTBLANK(C1:C6) 3. ISBLANK(C3) depends on C3 being left
    // out.
    ws.Range("C2").SetValue(12.0);
    ws.Range("C4").SetValue(-3.5);
    // Results can be followed from the data: SUMIF over 10 adds 15 + 16 + 23 + 42 = 96. The last
    // entries are there for the way formulas are written: array constant, union, intersection,
    // exponents, joined text and percent. The union of A1 and A3 sums to 19; A1:A4 and A3:A6 meet
    // in A3:A4, which sums to 31; -A1% is -0.04.
    const char* formulas[] = {"=ABS(-2.5)",
                              "=ACOS(0.5)",
                              "=AND(A1>1,A2>1)",
                              "=AREAS((A1:A2,B1:B2))",
                              "=ASIN(0.5)",
                              "=ATAN(1)",
                              "=ATAN2(1,2)",
                              "=AVERAGE(A1:A6)",
                              "=CEILING(2.5,1)",
                              "=CHOOSE(2,\"a\",\"b\",\"c\")",
                              "=COLUMN(C3)",
                              "=COLUMNS(A1:C1)",
                              "=CONCATENATE(B1,\"-\",A1)",
                              "=COS(1)",
                              "=COSH(1)",
                              "=COUNT(A1:C6)",
                              "=COUNTA(A1:C6)",
                              "=COUNTBLANK(C1:C6)",
                              "=COUNTIF(A1:A6,\">10\")",
                              "=DEGREES(PI())",
                              "=ERROR.TYPE(1/0)",
                              "=EXP(1)",
                              "=FALSE()",
                              "=FIND(\"an\",B2)",
                              "=FLOOR(2.5,1)",
                              "=HLOOKUP(8,A1:B2,1,FALSE)",
                              "=HYPERLINK(\"#Funcs!A1\",\"x\")",
                              "=IF(A1>5,1,2)",
                              "=IFERROR(1/0,\"none\")",
                              "=INDEX(A1:B6,3,2)",
                              "=INT(-2.5)",
                              "=ISBLANK(C3)",
                              "=ISERR(1/0)",
                              "=ISERROR(NA())",
                              "=ISLOGICAL(A1>1)",
                              "=ISNA(NA())",
                              "=ISNONTEXT(A1)",
                              "=ISNUMBER(C2)",
                              "=ISTEXT(B1)",
                              "=LEFT(B2,3)",
                              "=LEN(B3)",
                              "=LN(10)",
                              "=LOG(100,10)",
                              "=LOG10(1000)",
                              "=LOWER(B2)",
                              "=MATCH(15,A1:A6,0)",
                              "=MAX(A1:A6)",
                              "=MEDIAN(A1:A6)",
                              "=MID(B3,2,3)",
                              "=MIN(A1:A6)",
                              "=MOD(-7,3)",
                              "=NA()",
                              "=NORMDIST(1,0,1,TRUE)",
                              "=NORMINV(0.9,10,2)",
                              "=NORMSDIST(1.5)",
                              "=NORMSINV(0.975)",
                              "=NOT(A1>5)",
                              "=SUM(OFFSET(A1,1,0,2,1))",
                              "=OR(A1>40,A6>40)",
                              "=PI()",
                              "=POWER(2,10)",
                              "=PRODUCT(A1:A3)",
                              "=PROPER(\"hello world\")",
                              "=RADIANS(180)",
                              "=RANK(15,A1:A6)",
                              "=REPLACE(B1,1,1,\"A\")",
                              "=REPT(\"ab\",3)",
                              "=RIGHT(B5,2)",
                              "=ROUND(2.675,2)",
                              "=ROUNDDOWN(2.39,1)",
                              "=ROUNDUP(2.31,1)",
                              "=ROW(C5)",
                              "=ROWS(A1:A6)",
                              "=SEARCH(\"RR\",B3)",
                              "=SIGN(C4)",
                              "=SIN(1)",
                              "=SINH(1)",
                              "=SQRT(2)",
                              "=STDEV(A1:A6)",
                              "=SUBSTITUTE(B2,\"a\",\"o\")",
                              "=SUM(A1:A6)",
                              "=SUMIF(A1:A6,\">10\")",
                              "=SUMPRODUCT(A1:A3,A4:A6)",
                              "=SUMSQ(A1:A3)",
                              "=TAN(1)",
                              "=TANH(0.5)",
                              "=TEXT(1234.5,\"#,##0.00\")",
                              "=TRIM(\"  a  b  \")",
                              "=TRUE()",
                              "=TRUNC(-2.7)",
                              "=UPPER(B1)",
                              "=VALUE(\"3.5\")",
                              "=VAR(A1:A6)",
                              "=VLOOKUP(16,A1:B6,2,FALSE)",
                              "=SUM({1,2;3,4})",
                              "=SUM((A1,A3))",
                              "=SUM(A1:A4 A3:A6)",
                              "=2^0.5+1E-3",
                              "=\"x\"&A1",
                              "=-A1%"};
    long row = 1;
    for (const char* f : formulas)
        ws.Cells(row++, 5).SetFormula(f);
}

// Same layout as BuildFunctions, with the formulas from E1 down. Column B holds 1 to 6 nearly in
// the order in which A rises, which gives paired functions such as CORREL and SLOPE a relation
// that is strong but not perfect.
void BuildStatistics(Worksheet& ws) {
    // Data: A1:A6 numbers, B1:B6 numbers in another order, C1:C6 texts.
    const double nums[] = {4, 8, 15, 16, 23, 42}, others[] = {1, 3, 2, 5, 4, 6};
    const char* texts[] = {"x", "y", "x", "y", "x", "z"};
    for (int i = 0; i < 6; ++i) {
        ws.Cells(i + 1, 1).SetValue(nums[i]);
        ws.Cells(i + 1, 2).SetValue(others[i]);
        ws.Cells(i + 1, 3).SetValue(texts[i]);
    }
    // The conditional functions can be followed by hand. The text x stands in rows 1, 3 and 5, so
    // AVERAGEIF gives (4 + 15 + 23) / 3 = 14; with B above 1, row 1 drops out and AVERAGEIFS gives
    // 19. SUMIFS leaves out rows 4 and 6: 4 + 8 + 15 + 23 = 50. RANK counts from the largest and
    // puts 15 fourth; RANK.EQ with 1 counts from the smallest and puts it third.
    const char* formulas[] = {
        "=NORM.DIST(42,40,1.5,TRUE)",
        "=NORM.INV(0.25,40,1.5)",
        "=NORM.S.DIST(1.2,FALSE)",
        "=NORM.S.INV(0.9)",
        "=LOGNORM.DIST(4,3.5,1.2,TRUE)",
        "=LOGNORM.INV(0.039,3.5,1.2)",
        "=LOGNORMDIST(4,3.5,1.2)",
        "=LOGINV(0.3,1,2)",
        "=WEIBULL(105,20,100,TRUE)",
        "=WEIBULL.DIST(105,20,100,FALSE)",
        "=GAMMA.DIST(10,9,2,TRUE)",
        "=GAMMA.INV(0.068094,9,2)",
        "=GAMMADIST(10,9,2,FALSE)",
        "=GAMMAINV(0.3,2,3)",
        "=GAMMALN(4.5)",
        "=GAMMALN.PRECISE(0.3)",
        "=BETA.DIST(2,8,10,TRUE,1,3)",
        "=BETA.INV(0.68,8,10,1,3)",
        "=BETADIST(0.3,2,3)",
        "=BETAINV(0.2,2,3)",
        "=EXPON.DIST(0.2,10,TRUE)",
        "=EXPONDIST(0.2,10,FALSE)",
        "=BINOM.DIST(6,10,0.5,FALSE)",
        "=BINOMDIST(6,10,0.5,TRUE)",
        "=BINOM.INV(100,0.3,0.05)",
        "=CRITBINOM(6,0.5,0.75)",
        "=POISSON(2,5,TRUE)",
        "=POISSON.DIST(2,5,FALSE)",
        "=T.DIST(1.5,4,TRUE)",
        "=T.DIST.2T(1.96,60)",
        "=T.DIST.RT(1.96,60)",
        "=T.INV(0.75,2)",
        "=T.INV.2T(0.05,10)",
        "=TDIST(1.96,60,2)",
        "=TINV(0.05,10)",
        "=CHISQ.DIST(2,3,TRUE)",
        "=CHISQ.DIST.RT(18.307,10)",
        "=CHISQ.INV(0.93,1)",
        "=CHISQ.INV.RT(0.05,10)",
        "=CHIDIST(18.307,10)",
        "=CHIINV(0.05,10)",
        "=CONFIDENCE(0.05,2.5,50)",
        "=CONFIDENCE.NORM(0.05,2.5,50)",
        "=CONFIDENCE.T(0.05,1,50)",
        "=STDEV.S(A1:A6)",
        "=STDEV.P(A1:A6)",
        "=STDEVP(A1:A6)",
        "=VAR.S(A1:A6)",
        "=VAR.P(A1:A6)",
        "=VARP(A1:A6)",
        "=LARGE(A1:A6,2)",
        "=SMALL(A1:A6,2)",
        "=PERCENTILE(A1:A6,0.3)",
        "=PERCENTILE.INC(A1:A6,0.3)",
        "=PERCENTILE.EXC(A1:A6,0.3)",
        "=QUARTILE(A1:A6,1)",
        "=QUARTILE.INC(A1:A6,3)",
        "=QUARTILE.EXC(A1:A6,1)",
        "=MODE(1,2,2,3)",
        "=MODE.SNGL(5,3,3,5)",
        "=RANK(15,A1:A6)",
        "=RANK.EQ(15,A1:A6,1)",
        "=RANK.AVG(15,A1:A6)",
        "=CORREL(A1:A6,B1:B6)",
        "=PEARSON(A1:A6,B1:B6)",
        "=COVAR(A1:A6,B1:B6)",
        "=COVARIANCE.P(A1:A6,B1:B6)",
        "=COVARIANCE.S(A1:A6,B1:B6)",
        "=SLOPE(B1:B6,A1:A6)",
        "=INTERCEPT(B1:B6,A1:A6)",
        "=RSQ(B1:B6,A1:A6)",
        "=STEYX(B1:B6,A1:A6)",
        "=FORECAST(30,B1:B6,A1:A6)",
        "=FORECAST.LINEAR(30,B1:B6,A1:A6)",
        "=SKEW(A1:A6)",
        "=KURT(A1:A6)",
        "=DEVSQ(A1:A6)",
        "=AVEDEV(A1:A6)",
        "=GEOMEAN(A1:A6)",
        "=HARMEAN(A1:A6)",
        "=AVERAGEA(A1:C6)",
        "=MAXA(A1:C6)",
        "=MINA(A1:C6)",
        "=AVERAGEIF(C1:C6,\"x\",A1:A6)",
        "=AVERAGEIFS(A1:A6,C1:C6,\"x\",B1:B6,\">1\")",
        "=COUNTIFS(C1:C6,\"y\",A1:A6,\">10\")",
        "=SUMIFS(A1:A6,C1:C6,\"<>z\",B1:B6,\"<5\")",
        "=MAXIFS(A1:A6,C1:C6,\"x\")",
        "=MINIFS(A1:A6,C1:C6,\"y\")",
    };
    long row = 1;
    for (const char* f : formulas)
        ws.Cells(row++, 5).SetFormula(f);
}

// Inputs fill A to C, E, G and H, the formulas go down F between them and the array results start
// at J, so no result covers an input. ISFORMULA(F1) gives TRUE because the first entry of the list
// stands in F1.
void BuildNewerFunctions(Worksheet& ws) {
    // Data: A1:A6 and B1:B6 numbers, C1:C6 texts, E1:E6 a project's cash
    // flows, G1:G5 dates (serials) with H1:H5 payments on them.
    const double nums[] = {4, 8, 15, 16, 23, 42}, others[] = {1, 3, 2, 5, 4, 6};
    // One outlay followed by income: the single change of sign gives IRR one solution. NPV takes
    // E2:E6 and so leaves the outlay out.
    const double flows[] = {-70000, 12000, 15000, 18000, 21000, 26000};
    const double days[] = {39448, 39508, 39751, 39859, 39904}, paid[] = {-10000, 2750, 4250, 3250, 2750};
    const char* texts[] = {"x", "", "y", "x", "z", "y"};
    for (int i = 0; i < 6; ++i) {
        ws.Cells(i + 1, 1).SetValue(nums[i]);
        ws.Cells(i + 1, 2).SetValue(others[i]);
        // An entry without characters writes nothing, so its cell stays empty instead of holding a
        // text of length zero.
        if (*texts[i]) ws.Cells(i + 1, 3).SetValue(texts[i]);
        ws.Cells(i + 1, 5).SetValue(flows[i]);
        // Dates and payments have five entries, one fewer than the other arrays; without the test
        // the sixth pass would read past their end.
        if (i < 5) ws.Cells(i + 1, 7).SetValue(days[i]), ws.Cells(i + 1, 8).SetValue(paid[i]);
    }
    // Functions that change with each calculation are wrapped so that the answer stays the same:
    // RAND()<1 is TRUE, RANDBETWEEN(7,7) is 7, and NOW and TODAY are only compared with a day in
    // the past. Others sit on edges: QUOTIENT(-10,3) cuts towards zero to -3, TIME(25,30,0) wraps
    // round to half past one, and EDATE from 31 January 2024 lands on 29 February.
    const char* formulas[] = {
        // Maths.
        "=COMBIN(10,3)",
        "=EVEN(3.2)",
        "=FACT(6)",
        "=FACTDOUBLE(7)",
        "=GCD(24,36,60)",
        "=LCM(4,6,10)",
        "=MDETERM(A1:B2)",
        "=MROUND(10,3)",
        "=ODD(2.1)",
        "=PERMUT(6,2)",
        "=QUOTIENT(-10,3)",
        "=RAND()<1",
        "=RANDBETWEEN(7,7)",
        "=SUBTOTAL(109,A1:A6)",
        "=SUMX2MY2(A1:A3,B1:B3)",
        "=SUMX2PY2(A1:A3,B1:B3)",
        "=SUMXMY2(A1:A6,B1:B6)",
        // Lookup and reference.
        "=ADDRESS(2,3,2,FALSE,\"Other sheet\")",
        "=ADDRESS(1,1,1,TRUE,\"\")",
        "=INDIRECT(\"A\"&3)",
        "=LOOKUP(16,A1:A6,B1:B6)",
        // Logical.
        "=IFNA(MATCH(99,A1:A6,0),\"none\")",
        "=IFS(A1>10,\"big\",A1>2,\"mid\",TRUE,\"small\")",
        "=SWITCH(B2,1,\"one\",3,\"three\",\"other\")",
        "=XOR(A1>1,B1>1,TRUE)",
        // Text and information.
        "=CHAR(65)",
        "=CLEAN(\"a\"&CHAR(7)&\"b\")",
        "=CODE(\"Z\")",
        "=CONCAT(C1:C3,\"!\")",
        "=FIXED(1234.567,1,FALSE)",
        "=ISEVEN(-4)",
        "=ISFORMULA(F1)",
        "=ISODD(7)",
        "=ISREF(A1)",
        "=N(A2)",
        "=T(C1)",
        "=TEXTJOIN(\"-\",TRUE,C1:C6)",
        "=TYPE(C1)",
        "=UNICHAR(8364)",
        "=UNICODE(\"\xE2\x82\xAC\")",
        // Dates and times.
        "=DATE(2024,2,29)",
        "=DATEDIF(DATE(2020,1,15),DATE(2024,3,10),\"YM\")",
        "=DATEVALUE(\"2024-03-15\")",
        "=DAY(DATE(2024,2,29))",
        "=DAY(60)",
        "=DAYS(DATE(2024,3,1),DATE(2024,2,1))",
        "=DAYS360(DATE(2024,1,31),DATE(2024,3,31))",
        "=EDATE(DATE(2024,1,31),1)",
        "=EOMONTH(DATE(2024,1,15),1)",
        "=HOUR(0.75)",
        "=MINUTE(TIME(5,47,30))",
        "=MONTH(45000)",
        "=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))",
        "=NOW()>45000",
        "=SECOND(TIME(1,2,3))",
        "=TIME(25,30,0)",
        "=TIMEVALUE(\"18:45\")",
        "=TODAY()>45000",
        "=WEEKDAY(DATE(2024,2,29),2)",
        "=WEEKNUM(DATE(2024,3,15),2)",
        "=WORKDAY(DATE(2024,1,5),10)",
        "=YEAR(45000)",
        "=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),1)",
        // Financial.
        "=FV(0.05/12,120,-100,-1000,1)",
        "=IPMT(0.1/12,3,36,8000)",
        "=IRR(E1:E6)",
        "=NPER(0.01,-100,-1000,10000,1)",
        "=NPV(0.1,E2:E6)",
        "=PMT(0.08/12,10,10000)",
        "=PPMT(0.1/12,1,24,2000)",
        "=PV(0.08/12,240,500,,0)",
        "=RATE(48,-200,8000)",
        "=XIRR(H1:H5,G1:G5)",
        "=XNPV(0.09,H1:H5,G1:G5)",
    };
    long row = 1;
    for (const char* f : formulas)
        ws.Cells(row++, 6).SetFormula(f);
    // Each block has the shape of its result. A1:B2 holds 4 1 and 8 3 with the determinant 4, so
    // J1:K2 gets 0.75 -0.25 and -2 1. The product below reads that block and comes to 1 0 and 0 1,
    // which checks both functions at once. TRANSPOSE turns three rows of two into two rows of
    // three, hence J7:L8.
    ws.Range("J1:K2").SetFormulaArray("=MINVERSE(A1:B2)");
    ws.Range("J4:K5").SetFormulaArray("=MMULT(A1:B2,J1:K2)");
    ws.Range("J7:L8").SetFormulaArray("=TRANSPOSE(A1:B3)");
}

// The title block takes rows 1 to 4, the header row 8, the four Whats rows 9 to 12 and the totals
// row 13. The counts in the hidden names, 4 rows and 3 columns, match the loops below and must
// change with them.
void BuildQfdShaped(Worksheet& ws) {
    ws.SetName("QFD");
    ws.Names().Add("qelWorksheetType", "=5", false);
    ws.Names().Add("qelNumberofRows", "=4", false);
    ws.Names().Add("qelNumberofColumns", "=3", false);
    ws.Names().Add("qelTavrinVersion", "=\"3.10.395\"", false);
    const char* labels[] = {"Title", "Project", "Owner", "Date"};
    const char* boxes[] = {"TB_Title", "TB_Project", "TB_Name", "TB_Date"};
    for (int i = 0; i < 4; ++i) {
        ws.Cells(i + 1, 2).SetValue(labels[i]);
        // LineStart turns a row or column number into a position, so each box sits on column C
        // beside its label in B. The sizes set later, the height of row 8 and the width of column
        // C, lie below or to the right of these edges and don't move them.
        Shape& tb =
            ws.Shapes().AddTextbox(msoTextOrientationHorizontal, static_cast<float>(LineStart(ws, false, 3)),
                                   static_cast<float>(LineStart(ws, true, i + 1)), 150, 12.75f);
        tb.SetName(boxes[i]);
        tb.TextFrame.Characters() = FontFormat{"Arial", 8};
        tb.TextFrame.MarginLeft = i == 3 ? 0 : 4;
        tb.TextFrame.MarginRight = tb.TextFrame.MarginTop = tb.TextFrame.MarginBottom = 0;
        tb.TextFrame.VerticalAlignment = xlCenter;
    }
    ws.Shapes().Item("TB_Title").TextFrame.SetText("Quieter fan");
    ws.Shapes().Item("TB_Date").TextFrame.SetText("3/4/2024");
    ws.Range("D8").SetValue("Importance");
    ws.Range("E8:G8").SetOrientation(90);
    const char* hows[] = {"Blade count", "Motor speed", "Housing damping"};
    const char* whats[] = {"Low noise", "Strong airflow", "Low cost", "Long life"};
    for (int j = 0; j < 3; ++j)
        ws.Cells(8, 5 + j).SetValue(hows[j]);
    // The header texts are turned by 90 degrees above, so the row is made tall enough to hold
    // them.
    ws.Range("E8:G8").EntireRow().SetRowHeight(90);
    for (int i = 0; i < 4; ++i) {
        ws.Cells(9 + i, 3).SetValue(whats[i]);
        ws.Cells(9 + i, 4).SetValue(static_cast<double>(5 - i));
        // The ratings run 9 3 1, 3 1 9, 1 9 3 and 9 3 1 over the four rows. Each of them is in the
        // list the validation allows below.
        for (int j = 0; j < 3; ++j)
            ws.Cells(9 + i, 5 + j)
                .SetValue(static_cast<double>((i + j) % 3 == 0   ? 9
                                              : (i + j) % 3 == 1 ? 3
                                                                 : 1));
    }
    ws.Range("E9:G12").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "0,1,3,9");
    for (int j = 0; j < 3; ++j) {
        std::string col = ColumnLetters(5 + j);
        // The dollar signs keep the importance column fixed while the rating column moves from E
        // to G. With importance 5, 4, 3 and 2, E13 is 45 + 12 + 3 + 18 = 78, and F13 and G13 are
        // both 52.
        ws.Cells(13, 5 + j).SetFormula("=SUMPRODUCT($D$9:$D$12," + col + "9:" + col + "12)");
    }
    ws.Range("C13").SetValue("Technical importance");
    ws.Range("C8:G13").Borders().SetLineStyle(xlContinuous);
    ws.Range("E13:G13").SetNumberFormat("0.0");
    // Must come before the roof is placed, since a wider column C moves the left edges of the
    // columns after it.
    ws.Range("C1").EntireColumn().SetColumnWidth(18);
    // The roof spans the three Hows, from the left edge of column E to the left edge of H.
    Shape& roof =
        ws.Shapes().AddShape(msoShapeIsoscelesTriangle, static_cast<float>(LineStart(ws, false, 5)), 30,
                             static_cast<float>(LineStart(ws, false, 8) - LineStart(ws, false, 5)), 60);
    roof.SetName("Roof");
    // Without a fill the cells under the triangle stay visible.
    roof.Fill.Visible = false;
}

} // namespace xlsxtest
