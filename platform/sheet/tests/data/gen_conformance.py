#!/usr/bin/python3
"""Writes conformance.tsv: formula, expected value, LibreOffice's value, note,
under a header line naming those columns.

Expected values are the target spreadsheet's documented results (and the
issue's examples). Each formula is also calculated in LibreOffice (headless,
through python3-uno) on the same fixture; where LibreOffice gives something
else the row says so, and the cases where LibreOffice is known to differ from
the target carry the reason. CI reads the committed table only. The fixture
and the value encoding are conformance_lo.py's.
"""
import math
from pathlib import Path

from conformance_lo import libreoffice_values, write_table

cases = []  # (formula, expected, note)


def n(f, v, note=""):
    cases.append((f, "n:" + repr(float(v)), note))


def s(f, v, note=""):
    cases.append((f, "s:" + v, note))


def b(f, v, note=""):
    cases.append((f, "b:" + ("TRUE" if v else "FALSE"), note))


def e(f, v, note=""):
    cases.append((f, "e:" + v, note))


# 15 significant digits in comparisons, rounding and sums ending a formula.
b("=1.1+2.2=3.3", True)
b("=0.1+0.2=0.3", True)
b("=0.1+0.2>0.3", False)
n("=1.1+2.2-3.3", 0)
n("=0.5-0.4-0.1", 0)
n("=1*(0.5-0.4-0.1)", 0.5 - 0.4 - 0.1, "target: the last operation is a product, no snap; LibreOffice snaps every difference")
n("=ROUNDDOWN(2.3-2,1)", 0.3)
n("=ROUNDUP(1.1-1,1)", 0.1)
n("=ROUND(2.675,2)", 2.68)
n("=ROUND(-2.5,0)", -3)
n("=ROUND(123.456,400)", 123.456)
n("=ROUND(123.456,-400)", 0)
n("=ROUND(1E+308,-308)", 1e308)
n("=ROUNDUP(0.0001,-3)", 1000)
n("=INT(-2.5)", -3)
n("=TRUNC(-2.5)", -2)
n("=TRUNC(2.3-2,1)", 0.3)
n("=FLOOR(0.3,0.1)", 0.3)
n("=CEILING(2.5,1)", 3)
n("=CEILING(-2.5,-2)", -4)
n("=FLOOR(-2.5,-2)", -2)
e("=FLOOR(2.5,-1)", "#NUM!")
e("=FLOOR(5,0)", "#DIV/0!")
n("=MOD(-3,2)", 1)
n("=MOD(3,-2)", -1)
e("=MOD(5,0)", "#DIV/0!")
# Array constants.
n("=SUM({1,2,3;4,5,6})", 21)
n("=MAX({1,2,3;4,5,6})", 6)
n("=PRODUCT({1,2;3,4})", 24)
n("=ROWS({1,2,3;4,5,6})", 2)
n("=COLUMNS({1,2,3;4,5,6})", 3)
n("=INDEX({1,2,3;4,5,6},2,3)", 6)
n("=MATCH(5,{1,3,5,7},0)", 3)
s("=HLOOKUP(3,{1,2,3;\"a\",\"b\",\"c\"},2,FALSE)", "c")
n("=VLOOKUP(\"b\",{\"a\",1;\"b\",2},2,FALSE)", 2)
n("=SUMPRODUCT({1,2,3},{4,5,6})", 32)
n("=SUM({1,2,3}*2)", 12)
n("=SUM({1,\"a\",TRUE})", 1)
n("=COUNTA({1,\"a\",#N/A})", 3)
n("={1,2,3}", 1)
s("=INDEX({\"x\",\"y\"},1,2)", "y")
b("=AND({TRUE,FALSE})", False)
n("=SUM(ABS({-1,-2}))", 3)
# Union and intersection.
n("=SUM((B1:B2,B4:B5))", 12)
n("=COUNT((A1:A3,B1:B2))", 4)
n("=AREAS((A1:A2,C1:C2))", 2)
n("=INDEX((A1:A2,B1:B5),3,1,2)", 3)
n("=MAX((B1:B2,B4:B5))", 5)
n("=SUM(B1:B5 B3:C4)", 7)
n("=B1:B3 A2:B2", 2)
e("=SUM(A1:A2 C3:C4)", "#NULL!")
# Omitted arguments.
n("=COUNTA(1,,2,,3)", 5)
n("=COUNT(1,,3)", 3)
n("=SUM(1,,2)", 3)
n("=MAX(-1,)", 0)
n("=MIN(1,)", 0)
n("=AVERAGE(2,,4)", 2)
b("=AND(TRUE,)", False)
n("=IF(TRUE,)", 0)
s("=CONCATENATE(\"a\",,\"b\")", "ab")
# Texts are characters (code points).
n("=LEN(D1)", 5)
n("=LEN(D2)", 3)
n("=LEN(D3)", 4)
s("=LEFT(D1,3)", "Grö")
s("=RIGHT(D1,2)", "ße")
s("=MID(D1,3,2)", "öß")
n("=FIND(\"ß\",D1)", 4)
n("=SEARCH(\"Ö\",D1)", 3)
n("=SEARCH(\"g?ö\",D1)", 1)
s("=REPLACE(D1,3,1,\"o\")", "Große")
s("=SUBSTITUTE(D2,\"ï\",\"i\")", "üni")
s("=UPPER(D2)", "ÜNÏ")
s("=LOWER(\"ÜNÏ\")", "ünï")
s("=PROPER(\"größe ünï\")", "Größe Ünï")
s("=TRIM(\"  a  b \")", "a b")
s("=REPT(\"ü\",3)", "üüü")
s("=LEFT(D3,2)", "e\u0301")
s("=MID(D3,2,1)", "\u0301")
n("=FIND(\"t\",D3)", 3)
n("=LEN(REPT(\"a\",32767))", 32767)
e("=LEN(REPT(\"ab\",16384))", "#VALUE!", "target: texts are limited to 32,767 characters; LibreOffice allows longer")
e("=LEN(REPT(\"a\",32767)&\"b\")", "#VALUE!", "target: texts are limited to 32,767 characters; LibreOffice allows longer")
# Text order.
b("=\"~\"<\"a\"", True)
b("=\"a\"=\"A\"", True)
b("=\"1\"<\"a\"", True)
b("=\"!\"<\"1\"", True)
b("=\"B\">\"a\"", True)
b("=\"ä\">\"a\"", True)
b("=\"Z\"<\"ä\"", False)
n("=MATCH(\"b*\",C1:C3,0)", 2)
# Dates and times in text.
n("=VALUE(\"16:48:00\")", 0.7)
n("=VALUE(\"12:00\")", 0.5)
n("=VALUE(\"3/4/2024 10:30\")", 45355.4375)
n("=\"3/1/2021\"+1", 44257)
n("=\"6:15\"*2", 6.25 / 24 * 2)
s("=TEXT(45355.4375,\"m/d/yyyy h:mm AM/PM\")", "3/4/2024 10:30 AM")
s("=TEXT(45355,\"dddd, mmmm d, yyyy\")", "Monday, March 4, 2024")
s("=TEXT(0.7,\"hh:mm:ss\")", "16:48:00")
s("=TEXT(45355,\"yy-mmm-dd\")", "24-Mar-04")
s("=TEXT(1.5,\"[h]:mm\")", "36:00")
s("=TEXT(0.75,\"h AM/PM\")", "6 PM")
s("=TEXT(45355,\"mm/dd\")", "03/04")
s("=TEXT(0.5,\"h:mm:ss.00\")", "12:00:00.00")
# Number formats.
s("=TEXT(1.5,\"# ?/?\")", "1 1/2")
s("=TEXT(0.75,\"?/?\")", "3/4")
s("=TEXT(3.14159,\"# ??/??\")", "3 14/99")
s("=TEXT(5551234,\"[<=9999999]###-####;(###) ###-####\")", "555-1234")
s("=TEXT(8005551234,\"[<=9999999]###-####;(###) ###-####\")", "(800) 555-1234")
s("=TEXT(4,\"#.###\")", "4.")
s("=TEXT(12,\"\"\"Qty: \"\"0\")", "Qty: 12")
s("=TEXT(12,\"0\\x\")", "12x")
s("=TEXT(-7,\"€0.0\")", "-€7.0")
s("=TEXT(9876543,\"0.0,,\")", "9.9")
s("=TEXT(0.125,\"0.00\")", "0.13")
s("=TEXT(1.005,\"0.00\")", "1.01")
s("=TEXT(2^62,\"0\")", "4611686018427390000")
n("=1234567890123456789-1234567890123450000", 0)
s("=TEXT(-5,\"0;(0)\")", "(5)")
s("=TEXT(0,\"0;-0;\"\"zero\"\"\")", "zero")
s("=TEXT(\"abc\",\"0;0;0;\"\"<\"\"@\"\">\"\"\")", "<abc>")
s("=TEXT(1234567,\"#,##0\")", "1,234,567")
s("=TEXT(0.5,\"0%\")", "50%")
# Criteria.
n("=COUNTIF(E1:E6,\"\")", 3)
n("=COUNTIF(E1:E6,\"=\")", 2)
n("=COUNTIF(E1:E6,\"<>\")", 4)
n("=COUNTIF(E1:E6,1)", 2)
n("=COUNTIF(E1:E6,\"1*\")", 1)
n("=COUNTIF(E1:E6,#DIV/0!)", 1)
n("=COUNTIF(E1:E6,\"#DIV/0!\")", 1)
n("=COUNTIF(E1:E6,\">0\")", 1)
n("=SUMIF(E1:E6,1,B1:B6)", 7)
n("=SUMIF(E1:E6,\"\",B1:B6)", 3)
n("=MATCH(1,E1:E6,0)", 4)
n("=MATCH(\"1\",E1:E6,0)", 3)
n("=COUNTIF(C1:C3,\"<>apple\")", 2)
n("=COUNTIF(C1:C3,\">b\")", 2)
# Whole columns and rows, also on another sheet.
n("=COUNTIF(Sheet2!A:E,\">1\")", 3)
n("=COUNTIF(Sheet2!A:E,\"x\")", 2)
n("=COUNTIF(Sheet2!A:A,\"\")", 1048573)
n("=SUMIF(Sheet2!A:XFD,\">1\")", 15)
n("=SUMPRODUCT(Sheet2!A:A,Sheet2!A:A)", 14)
s("=VLOOKUP(2,Sheet2!A:B,2,FALSE)", "y")
n("=MATCH(3,Sheet2!A:A,0)", 3)
n("=SUM(Sheet2!3:5)", 3)
n("=COUNTA(Sheet2!A:E)", 7)
b("=AND(Sheet2!A:A)", True)
n("=COUNTBLANK(Sheet2!A:A)", 1048573)
# No infinity or NaN; underflow is 0.
e("=STDEV(1E+300,-1E+300)", "#NUM!")
e("=VAR(1E+200,-1E+200)", "#NUM!")
n("=MEDIAN(1E+308,1E+308)", 1e308)
n("=RADIANS(1E+308)", 1e308 * (math.pi / 180))
e("=SIN(1E+10)", "#NUM!", "target: trigonometric arguments below 2^27 only")
e("=SIN(134217728)", "#NUM!", "target: trigonometric arguments below 2^27 only")
e("=1E+308*10", "#NUM!")
e("=EXP(1000)", "#NUM!")
n("=10^-400", 0)
n("=POWER(10,-400)", 0)
n("=0.01^1E+20", 0)
e("=SQRT(-1)", "#NUM!")
n("=(-8)^(1/3)", -2)
e("=POWER(0,0)", "#NUM!", "target: #NUM!; LibreOffice gives 1")
e("=0^-1", "#DIV/0!")
e("=POWER(0,-1)", "#DIV/0!")
# Numbers as text.
s("=\"\"&1E+15", "1E+15")
s("=\"\"&123456789012345", "123456789012345")
s("=\"\"&1.01705154650625E-17", "1.01705154650625E-17")
s("=\"\"&(1/3)", "0.333333333333333")
s("=\"\"&2^53", "9.00719925474099E+15")
s("=\"\"&0.0001", "0.0001")
s("=\"\"&-0.5", "-0.5")
s("=\"\"&TRUE", "TRUE")
# Which error wins: the first from the left.
e("=#VALUE!-#DIV/0!", "#VALUE!")
e("=#N/A+#NUM!", "#N/A")
e("=SUM(#REF!,#N/A)", "#REF!")
e("=POWER(#DIV/0!,#N/A)", "#DIV/0!")
e("=AND(E4:E5)", "#DIV/0!")
e("=OR(E4:E5)", "#DIV/0!")
e("=SUMPRODUCT(E4:E5,B4:B5)", "#DIV/0!")
s("=IFERROR(1/0,\"x\")", "x")
s("=IFERROR(NORMINV(1E-300,1E+308,1E+308),\"caught\")", "caught")
# Information functions.
e("=NA()", "#N/A")
b("=ISNA(NA())", True)
b("=ISERR(NA())", False)
b("=ISERR(1/0)", True)
b("=ISTEXT(C1)", True)
b("=ISTEXT(A2)", False)
b("=ISLOGICAL(A5)", True)
b("=ISNONTEXT(A2)", True)
b("=ISNONTEXT(C1)", False)
n("=ERROR.TYPE(1/0)", 2)
n("=ERROR.TYPE(NA())", 7)
e("=ERROR.TYPE(1)", "#N/A")
n("=ERROR.TYPE(A1:A2 C3:C4)", 1)


# Distributions (values at 50 digits with mpmath; see gen_distributions.py for the full table).
first_statistics_row = len(cases)
import mpmath as mp
mp.mp.dps = 50


def root(f, target, lo, hi, increasing=True):
    lo, hi = mp.mpf(lo), mp.mpf(hi)
    for _ in range(400):
        mid = (lo + hi) / 2
        if (f(mid) < target) == increasing:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def t_two(t, v):
    return mp.betainc(mp.mpf(v) / 2, 0.5, 0, v / (v + mp.mpf(t) ** 2), regularized=True)


def gam_p(a, x):
    return mp.gammainc(a, 0, x, regularized=True)


n("=NORM.DIST(42,40,1.5,TRUE)", mp.ncdf(42, 40, 1.5))
n("=NORM.DIST(42,40,1.5,FALSE)", mp.npdf(42, 40, 1.5))
n("=NORM.S.DIST(0,FALSE)", 1 / mp.sqrt(2 * mp.pi))
n("=NORM.S.DIST(\"1\",B1)", mp.ncdf(1))
e("=NORM.S.DIST(\"a\",TRUE)", "#VALUE!")
n("=NORM.INV(0.25,40,1.5)", 40 + 1.5 * root(mp.ncdf, 0.25, -10, 10))
n("=NORM.S.INV(0.5)", 0)
e("=NORM.S.INV(0)", "#NUM!")
e("=NORM.DIST(1,0,0,TRUE)", "#NUM!")
n("=LOGNORM.DIST(4,3.5,1.2,TRUE)", mp.ncdf((mp.log(4) - 3.5) / 1.2))
n("=LOGNORMDIST(4,3.5,1.2)", mp.ncdf((mp.log(4) - 3.5) / 1.2))
e("=LOGNORM.DIST(0,3.5,1.2,TRUE)", "#NUM!")
n("=LOGNORM.INV(0.039084,3.5,1.2)", mp.exp(3.5 + 1.2 * root(mp.ncdf, 0.039084, -10, 10)))
n("=LOGINV(0.5,1,2)", mp.e)
n("=WEIBULL.DIST(105,20,100,TRUE)", -mp.expm1(-(mp.mpf(105) / 100) ** 20))
n("=WEIBULL(105,20,100,FALSE)", mp.mpf(20) / 100 * (mp.mpf(105) / 100) ** 19 * mp.exp(-(mp.mpf(105) / 100) ** 20))
e("=WEIBULL.DIST(-1,20,100,TRUE)", "#NUM!")
n("=GAMMA.DIST(10.00001131,9,2,TRUE)", gam_p(9, mp.mpf("10.00001131") / 2))
n("=GAMMADIST(10.00001131,9,2,FALSE)", mp.mpf("10.00001131") ** 8 * mp.exp(-mp.mpf("10.00001131") / 2) / (mp.gamma(9) * 2 ** 9))
n("=GAMMA.INV(0.068094,9,2)", 2 * root(lambda u: gam_p(9, u), 0.068094, 0, 100))
n("=GAMMAINV(0.5,1,3)", 3 * mp.log(2))
e("=GAMMA.INV(1,9,2)", "#NUM!")
n("=GAMMALN(4)", mp.log(6))
n("=GAMMALN.PRECISE(0.5)", mp.log(mp.sqrt(mp.pi)))
e("=GAMMALN(0)", "#NUM!")
n("=BETA.DIST(2,8,10,TRUE,1,3)", mp.betainc(8, 10, 0, 0.5, regularized=True))
n("=BETA.DIST(2,8,10,FALSE,1,3)", mp.mpf(0.5) ** 7 * mp.mpf(0.5) ** 9 / mp.beta(8, 10) / 2)
n("=BETADIST(0.3,2,3)", mp.betainc(2, 3, 0, 0.3, regularized=True))
e("=BETA.DIST(0.5,8,10,TRUE,1,3)", "#NUM!")
n("=BETA.INV(0.685470581,8,10,1,3)", 1 + 2 * root(lambda u: mp.betainc(8, 10, 0, u, regularized=True), 0.685470581, 0, 1))
n("=BETAINV(0.2,2,3)", root(lambda u: mp.betainc(2, 3, 0, u, regularized=True), 0.2, 0, 1))
e("=BETA.INV(0,8,10)", "#NUM!")
n("=EXPON.DIST(0.2,10,TRUE)", -mp.expm1(-2))
n("=EXPONDIST(0.2,10,FALSE)", 10 * mp.exp(-2))
e("=EXPON.DIST(0.2,0,TRUE)", "#NUM!")
n("=BINOM.DIST(6,10,0.5,FALSE)", 0.205078125)
n("=BINOM.DIST(6.9,10,0.5,TRUE)", mp.fsum(mp.binomial(10, j) for j in range(7)) / 1024)
n("=BINOMDIST(0,3,0.2,FALSE)", mp.mpf(0.8) ** 3)
e("=BINOM.DIST(11,10,0.5,TRUE)", "#NUM!")
n("=BINOM.INV(6,0.5,0.75)", 4)
n("=CRITBINOM(100,0.3,0.05)", 23)
e("=BINOM.INV(6,1.5,0.75)", "#NUM!")
n("=POISSON.DIST(2,5,TRUE)", mp.exp(-5) * (1 + 5 + 12.5))
n("=POISSON(2,5,FALSE)", mp.exp(-5) * 12.5)
e("=POISSON(-1,5,TRUE)", "#NUM!")
n("=T.DIST(60,1,TRUE)", 1 - t_two(60, 1) / 2)
n("=T.DIST(8,3,FALSE)", mp.gamma(2) / (mp.sqrt(3 * mp.pi) * mp.gamma(1.5)) * (1 + mp.mpf(64) / 3) ** -2)
n("=T.DIST.2T(1.959999998,60)", t_two(mp.mpf("1.959999998"), 60))
n("=T.DIST.RT(1.959999998,60)", t_two(mp.mpf("1.959999998"), 60) / 2)
n("=TDIST(1.959999998,60,2)", t_two(mp.mpf("1.959999998"), 60))
e("=TDIST(-1,2,1)", "#NUM!")
e("=TDIST(1,2,3)", "#NUM!")
e("=T.DIST(1,0,TRUE)", "#NUM!")
n("=T.INV(0.75,2)", root(lambda u: 1 - t_two(u, 2) / 2, 0.75, 0, 10))
n("=T.INV.2T(0.546449,60)", root(lambda u: t_two(u, 60), 0.546449, 0, 10, increasing=False))
n("=TINV(0.05,10)", root(lambda u: t_two(u, 10), 0.05, 0, 10, increasing=False))
e("=T.INV(0,2)", "#NUM!")
n("=CHISQ.DIST(0.5,1,TRUE)", gam_p(0.5, 0.25))
n("=CHISQ.DIST(2,3,FALSE)", mp.mpf(2) ** 0.5 * mp.exp(-1) / (2 ** 1.5 * mp.gamma(1.5)))
n("=CHISQ.DIST.RT(18.307,10)", 1 - gam_p(5, mp.mpf("18.307") / 2))
n("=CHIDIST(18.307,10)", 1 - gam_p(5, mp.mpf("18.307") / 2))
n("=CHISQ.INV(0.93,1)", 2 * root(lambda u: gam_p(0.5, u), 0.93, 0, 100))
n("=CHISQ.INV.RT(0.05,10)", 2 * root(lambda u: 1 - gam_p(5, u), 0.05, 0, 100, increasing=False))
n("=CHIINV(0.05,10)", 2 * root(lambda u: 1 - gam_p(5, u), 0.05, 0, 100, increasing=False))
e("=CHISQ.DIST(-1,2,TRUE)", "#NUM!")
e("=CHISQ.INV(0.5,0)", "#NUM!")
n("=CONFIDENCE(0.05,2.5,50)", -root(mp.ncdf, 0.025, -10, 10) * 2.5 / mp.sqrt(50))
n("=CONFIDENCE.NORM(0.05,2.5,50)", -root(mp.ncdf, 0.025, -10, 10) * 2.5 / mp.sqrt(50))
n("=CONFIDENCE.T(0.05,1,50)", root(lambda u: t_two(u, 49), 0.05, 0, 10, increasing=False) / mp.sqrt(50))
e("=CONFIDENCE.T(0.05,1,1)", "#DIV/0!")
e("=CONFIDENCE(0,1,1)", "#NUM!")
# Descriptive statistics over the fixture (A1:A5 = 4, blank, 7, "text", TRUE; B1:B5 = 1..5).
Y = [2, 4, 5, 4, 5]
X = [1, 2, 3, 4, 5]
mx, my = sum(X) / 5, sum(Y) / 5
sxx = sum((x - mx) ** 2 for x in X)
syy = sum((y - my) ** 2 for y in Y)
sxy = sum((x - mx) * (y - my) for x, y in zip(X, Y))
n("=STDEV.S(B1:B5)", math.sqrt(2.5))
n("=STDEV.P(B1:B5)", math.sqrt(2))
n("=STDEV.S((B1:B2,B4:B5))", math.sqrt(10 / 3))
n("=STDEVP(A1:A5)", 1.5)
n("=VAR.S(B1:B5)", 2.5)
n("=VAR.P(B1:B5)", 2)
n("=VARP(1,2,\"3\",TRUE)", 0.6875)
e("=STDEV.S(1)", "#DIV/0!")
e("=VAR.P(A4)", "#DIV/0!")
n("=LARGE(B1:B5,2)", 4)
n("=SMALL(A1:A5,1)", 4)
e("=LARGE(B1:B5,6)", "#NUM!")
e("=SMALL(B1:B5,0)", "#NUM!")
n("=PERCENTILE(B1:B5,0.3)", 2.2)
n("=PERCENTILE.INC(B1:B5,0.3)", 2.2)
n("=PERCENTILE.EXC(B1:B5,0.3)", 1.8)
e("=PERCENTILE.EXC(B1:B5,0.1)", "#NUM!")
e("=PERCENTILE(B1:B5,1.1)", "#NUM!")
n("=QUARTILE(B1:B5,1)", 2)
n("=QUARTILE.INC(B1:B5,3)", 4)
n("=QUARTILE.EXC(B1:B5,1)", 1.5)
e("=QUARTILE(B1:B5,5)", "#NUM!")
e("=QUARTILE.EXC(B1:B5,0)", "#NUM!")
n("=MODE({1,2,2,3,3})", 2)
n("=MODE.SNGL(5,3,3,5)", 5)
e("=MODE.SNGL(B1:B5)", "#N/A")
n("=RANK.EQ(4,A1:B5)", 3)
n("=RANK.EQ(4,A1:B5,1)", 4)
n("=RANK.AVG(4,A1:B5)", 3.5)
e("=RANK.AVG(6,B1:B5)", "#N/A")
n("=CORREL(B1:B5,{2;4;5;4;5})", sxy / math.sqrt(sxx * syy))
n("=PEARSON(B1:B5,{2;4;5;4;5})", sxy / math.sqrt(sxx * syy))
n("=CORREL(A1:A5,B1:B5)", 1)
e("=CORREL(B1:B5,{1;2})", "#N/A")
n("=COVAR(B1:B5,{2;4;5;4;5})", sxy / 5)
n("=COVARIANCE.P(B1:B5,{2;4;5;4;5})", sxy / 5)
n("=COVARIANCE.S(B1:B5,{2;4;5;4;5})", sxy / 4)
n("=SLOPE({2;4;5;4;5},B1:B5)", sxy / sxx)
n("=INTERCEPT({2;4;5;4;5},B1:B5)", my - sxy / sxx * mx)
n("=RSQ({2;4;5;4;5},B1:B5)", sxy * sxy / (sxx * syy))
n("=STEYX({2;4;5;4;5},B1:B5)", math.sqrt((syy - sxy * sxy / sxx) / 3))
n("=FORECAST(6,{2;4;5;4;5},B1:B5)", my + sxy / sxx * (6 - mx))
n("=FORECAST.LINEAR(6,{2;4;5;4;5},B1:B5)", my + sxy / sxx * (6 - mx))
e("=SLOPE({1;1},{2;2})", "#DIV/0!")
n("=SKEW(B1:B5)", 0)
Z = [1, 2, 3, 10]
mz = sum(Z) / 4
sz = math.sqrt(sum((z - mz) ** 2 for z in Z) / 3)
n("=SKEW({1,2,3,10})", 4 / (3 * 2) * sum(((z - mz) / sz) ** 3 for z in Z))
n("=KURT({1,2,3,10})", 4 * 5 / (3 * 2 * 1) * sum(((z - mz) / sz) ** 4 for z in Z) - 3 * 9 / (2 * 1))
e("=SKEW(1,2)", "#DIV/0!")
e("=KURT(1,2,3)", "#DIV/0!")
n("=DEVSQ(B1:B5)", 10)
n("=AVEDEV(B1:B5)", 1.2)
n("=GEOMEAN(B1:B5)", 120 ** 0.2)
n("=HARMEAN(B1:B5)", 5 / (1 + 1 / 2 + 1 / 3 + 1 / 4 + 1 / 5))
e("=GEOMEAN(B1:B5,0)", "#NUM!")
n("=AVERAGEA(A1:A5)", 3)
n("=AVERAGEA(2,\"4\")", 3)
e("=AVERAGEA(\"a\")", "#VALUE!")
n("=MAXA(A4:A5)", 1)
n("=MINA(A1:A5)", 0)
n("=MAXA(C1:C3)", 0)
n("=AVERAGEIF(B1:B5,\">2\")", 4)
n("=AVERAGEIF(C1:C3,\"b*\",B1:B3)", 2)
n("=AVERAGEIF(E1:E6,\"\",B1:B6)", 1.5)
e("=AVERAGEIF(B1:B5,\">9\")", "#DIV/0!")
n("=COUNTIFS(B1:B5,\">1\",A1:A5,\">4\")", 1)
n("=COUNTIFS(Sheet2!A:A,\">1\",Sheet2!B:B,\"x\")", 1)
n("=COUNTIFS(Sheet2!A:A,\"\",Sheet2!B:B,\"\")", 1048573)
e("=COUNTIFS(B1:B5,\">1\",A1:A4,\">4\")", "#VALUE!")
n("=SUMIFS(B1:B5,A1:A5,\">0\",C1:C5,\"<>\")", 4)
n("=SUMIFS(Sheet2!A:A,Sheet2!B:B,\"x\")", 4)
n("=SUMIFS(B1:B5,B1:B5,\">=2\",B1:B5,\"<=4\")", 9)
n("=SUMIFS(B1:B5,E1:E5,1)", 7, "target: a number criterion also matches text that reads as the number")
n("=AVERAGEIFS(B1:B5,B1:B5,\">=2\",B1:B5,\"<=4\")", 3)
e("=AVERAGEIFS(B1:B5,B1:B5,\">9\")", "#DIV/0!")
n("=MAXIFS(B1:B5,C1:C5,\"<>\")", 3)
n("=MINIFS(B1:B5,A1:A5,\">4\")", 3)
n("=MAXIFS(B1:B5,B1:B5,\">9\")", 0)

# Where LibreOffice differs on the rows above, and why.
STATISTICS_NOTES = {
    '=NORM.S.INV(0)': 'LibreOffice gives #VALUE! where the target gives #NUM!',
    '=LOGNORM.DIST(0,3.5,1.2,TRUE)': 'target: #NUM! for x <= 0; LibreOffice gives 0',
    '=BETA.INV(0,8,10)': 'target: #NUM! for a probability of 0; LibreOffice gives 0',
    '=STDEVP(A1:A5)': 'target: logical values in references are skipped; LibreOffice counts TRUE',
    '=SMALL(A1:A5,1)': 'target: logical values in references are skipped; LibreOffice counts TRUE',
    '=RANK.EQ(4,A1:B5,1)': 'target: logical values in references are skipped; LibreOffice counts TRUE',
    '=CORREL(A1:A5,B1:B5)': 'target: logical values in references are skipped; LibreOffice counts TRUE',
    '=VARP(1,2,"3",TRUE)': 'target: numbers as text and logical values typed as arguments count; LibreOffice refuses the text',
    '=AVERAGEA(2,"4")': 'target: a number as text typed as an argument counts; LibreOffice takes it as 0',
    '=AVERAGEA("a")': 'target: a typed text that is no number is #VALUE!; LibreOffice takes it as 0',
    '=GEOMEAN(B1:B5,0)': 'target: #NUM! when a number is 0 or less; LibreOffice gives 0',
    '=LARGE(B1:B5,6)': 'LibreOffice gives #VALUE! where the target gives #NUM!',
    '=SMALL(B1:B5,0)': 'LibreOffice gives #VALUE! where the target gives #NUM!',
    '=MODE.SNGL(B1:B5)': 'LibreOffice gives #VALUE! where the target gives #N/A',
    '=RANK.AVG(6,B1:B5)': 'LibreOffice gives #VALUE! where the target gives #N/A',
    '=CORREL(B1:B5,{1;2})': "LibreOffice's Err:502 stands for the target's #N/A",
    '=COUNTIFS(B1:B5,">1",A1:A4,">4")': "LibreOffice's Err:502 stands for the target's #VALUE!",
    '=PERCENTILE.EXC(B1:B5,0.1)': "LibreOffice's Err:504 stands for the target's #NUM!",
    '=NORM.DIST(1,0,0,TRUE)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=WEIBULL.DIST(-1,20,100,TRUE)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=GAMMA.INV(1,9,2)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=GAMMALN(0)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=BETA.DIST(0.5,8,10,TRUE,1,3)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=EXPON.DIST(0.2,0,TRUE)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=BINOM.DIST(11,10,0.5,TRUE)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=BINOM.INV(6,1.5,0.75)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=POISSON(-1,5,TRUE)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=TDIST(-1,2,1)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=TDIST(1,2,3)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=T.DIST(1,0,TRUE)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=T.INV(0,2)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=CHISQ.DIST(-1,2,TRUE)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=CHISQ.INV(0.5,0)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=CONFIDENCE(0,1,1)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=PERCENTILE(B1:B5,1.1)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=QUARTILE(B1:B5,5)': "LibreOffice's Err:502 stands for the target's #NUM!",
    '=QUARTILE.EXC(B1:B5,0)': "LibreOffice's Err:502 stands for the target's #NUM!",
}
for i in range(first_statistics_row, len(cases)):
    f, want, note = cases[i]
    cases[i] = (f, want, note or STATISTICS_NOTES.get(f, ""))
# ------------------------------------------------------------ more functions
# An explicitly empty argument is 0, "" or FALSE, not an omitted one.
s("=LEFT(\"Calc\",)", "")
s("=RIGHT(\"Calc\",)", "")
e("=FIND(\"a\",\"abc\",)", "#VALUE!")
# A start beyond the text's length is #VALUE!, whatever is looked for.
n("=SEARCH(\"*\",\"north\",5)", 5)
e("=SEARCH(\"*\",\"north\",6)", "#VALUE!")
e("=SEARCH(\"\",\"north\",6)", "#VALUE!")
e("=FIND(\"\",\"north\",6)", "#VALUE!")
n("=FIND(\"\",\"north\",5)", 5)
e("=FIND(\"h\",\"north\",6)", "#VALUE!")
n("=ROUND(2.5,)", 3)
n("=TRUNC(2.7,)", 2)
s("=REPT(\"ab\",)", "")
e("=MATCH(5,{1,4,9},)", "#N/A")
e("=VLOOKUP(5,{1,\"a\";4,\"b\";9,\"c\"},2,)", "#N/A")
e("=SUBSTITUTE(\"aaa\",\"a\",\"b\",)", "#VALUE!")
n("=DATE(2024,1,)", 45291)
# TEXT: "@" shows 15 digits; what no format can show is #VALUE!.
s("=TEXT(1234567890.12345,\"@\")", "1234567890.12345")
s("=TEXT(1/3,\"@\")", "0.333333333333333")
s("=TEXT(1/3,\"General\")", "0.333333333333333")
e("=TEXT(1E+307,\"0%\")", "#VALUE!", "target: a percentage beyond the double range is #VALUE!")
s("=TEXT(1E+20,\"0%\")", "10000000000000000000000%")
e("=TEXT(-1,\"yyyy-mm-dd\")", "#VALUE!", "target: a date code on a negative serial is #VALUE!")
e("=TEXT(2958466,\"d\")", "#VALUE!", "target: a date code past 31 December 9999 is #VALUE!")
s("=TEXT(2958465,\"yyyy-mm-dd\")", "9999-12-31")
# INDEX of an array expression gives the array.
n("=MATCH(TRUE,INDEX(B1:B5>2,0),0)", 3)
n("=MAX(INDEX(B1:B3*B3:B5,0))", 15)
n("=SUM(INDEX(B1:B5*2,0))", 30)
n("=INDEX(B1:B5*10,3)", 30)
n("=SUMPRODUCT(INDEX((B1:B5>1)*(B1:B5<5),0))", 3)
n("=SUM(INDEX({1,2;3,4},0,2))", 6)
n("=SUM(INDEX({1,2;3,4},1,0))", 3)
# Maths.
n("=FACT(5)", 120)
n("=FACT(5.9)", 120)
n("=FACT(170)", math.factorial(170))
e("=FACT(171)", "#NUM!")
e("=FACT(-1)", "#NUM!")
n("=FACTDOUBLE(7)", 105)
n("=FACTDOUBLE(6)", 48)
n("=FACTDOUBLE(0)", 1)
e("=FACTDOUBLE(-1)", "#NUM!")
e("=FACTDOUBLE(-0.5)", "#NUM!", "target: a negative number is #NUM!; LibreOffice truncates it to 0 first")
n("=COMBIN(10,3)", 120)
n("=COMBIN(5,0)", 1)
n("=COMBIN(1000,500)", float(math.comb(1000, 500)))
e("=COMBIN(1100,550)", "#NUM!")
# Results near the top of the double range, whose running product would overflow.
n("=COMBIN(1029,514)", float(math.comb(1029, 514)))
n("=COMBIN(1021,510)", float(math.comb(1021, 510)))
e("=COMBIN(1030,515)", "#NUM!")
e("=COMBIN(3,5)", "#NUM!")
n("=PERMUT(10,3)", 720)
e("=PERMUT(3,5)", "#NUM!")
n("=GCD(24,36,60)", 12)
n("=GCD(B2:B4,8)", 1)
n("=LCM(4,6,10)", 60)
n("=LCM(0,5)", 0)
e("=GCD(-2,4)", "#NUM!")
n("=EVEN(1.5)", 2)
n("=EVEN(-1)", -2)
n("=EVEN(0)", 0)
n("=ODD(0)", 1)
n("=ODD(2)", 3)
n("=ODD(-1.5)", -3)
n("=QUOTIENT(7,2)", 3)
n("=QUOTIENT(-7,2)", -3)
e("=QUOTIENT(1,0)", "#DIV/0!")
n("=MROUND(10,3)", 9)
n("=MROUND(-10,-3)", -9)
n("=MROUND(1.3,0.2)", 1.4)
n("=MROUND(7.5,3)", 9)
e("=MROUND(5,-2)", "#NUM!")
n("=SUMX2MY2({2,3},{1,1})", 11)
n("=SUMX2PY2({2,3},{1,1})", 15)
n("=SUMXMY2({2,3},{1,1})", 5)
n("=SUMXMY2(B1:B3,A1:A3)", 9 + 16)
e("=SUMXMY2({1,2},{1,2,3})", "#N/A")
n("=SUM(MMULT({1,2;3,4},{5;6}))", 56)
n("=INDEX(MMULT({1,2;3,4},{5,6;7,8}),2,1)", 43)
e("=MMULT({1,2},{1,2})", "#VALUE!")
n("=INDEX(TRANSPOSE(B1:B5),1,4)", 4)
n("=COLUMNS(TRANSPOSE(B1:B5))", 5)
n("=INDEX(MINVERSE({4,7;2,6}),1,1)", 0.6)
n("=INDEX(MINVERSE({4,7;2,6}),1,2)", -0.7)
e("=MINVERSE({1,2;2,4})", "#NUM!")
n("=MDETERM({1,2;3,4})", -2)
n("=MDETERM({2,0,0;0,3,0;0,0,4})", 24)
e("=MDETERM({1,2})", "#VALUE!")
n("=SUBTOTAL(9,B1:B5)", 15)
n("=SUBTOTAL(1,B1:B5)", 3)
n("=SUBTOTAL(2,A1:A5)", 2)
n("=SUBTOTAL(3,A1:A5)", 4)
n("=SUBTOTAL(4,B1:B5)", 5)
n("=SUBTOTAL(5,B1:B5)", 1)
n("=SUBTOTAL(6,B1:B5)", 120)
n("=SUBTOTAL(7,B1:B5)", math.sqrt(2.5))
n("=SUBTOTAL(8,B1:B5)", math.sqrt(2))
n("=SUBTOTAL(10,B1:B5)", 2.5)
n("=SUBTOTAL(11,B1:B5)", 2)
n("=SUBTOTAL(109,B1:B5,Sheet2!A1:A3)", 21)
e("=SUBTOTAL(12,B1:B5)", "#VALUE!")
# COUNT and COUNTA pass an error in their range (COUNTA counts it); the others return it.
# E3:E5 = "1" (text), 1, =1/0.
n("=SUBTOTAL(2,E3:E5)", 1)
n("=SUBTOTAL(3,E3:E5)", 3)
n("=SUBTOTAL(102,E3:E5)", 1)
n("=SUBTOTAL(103,E3:E5)", 3)
n("=SUBTOTAL(2,B1:B5,E5)", 5)
e("=SUBTOTAL(9,E3:E5)", "#DIV/0!")
e("=SUBTOTAL(1,E4:E5)", "#DIV/0!")
e("=SUBTOTAL(104,E4:E5)", "#DIV/0!")
n("=RANDBETWEEN(3,3)", 3)
b("=AND(RAND()>=0,RAND()<1)", True)
# Lookup and reference.
n("=LOOKUP(3,B1:B5)", 3)
n("=LOOKUP(3.5,B1:B5)", 3)
s("=LOOKUP(2.5,B1:B3,C1:C3)", "Banana")
e("=LOOKUP(0,B1:B5)", "#N/A")
s("=LOOKUP(2,{1,2,3;\"a\",\"b\",\"c\"})", "b")
n("=LOOKUP(\"b\",{\"a\",1;\"b\",2;\"c\",3})", 2)
n("=INDIRECT(\"B2\")", 2)
n("=SUM(INDIRECT(\"B1:B3\"))", 6)
n("=INDIRECT(\"Sheet2!A3\")", 3)
n("=INDIRECT(\"sheet2!a2\")", 2)
n("=SUM(INDIRECT(\"B:B\"))", 15)
n("=INDIRECT(\"R3C2\",FALSE)", 3)
n("=SUM(INDIRECT(\"R1C2:R5C2\",FALSE))", 15)
n("=INDIRECT(\"R[-17]C[-6]\",FALSE)", 3)
n("=INDIRECT(\"Sheet2!R2C1\",FALSE)", 2)
e("=INDIRECT(\"no ref\")", "#REF!")
e("=INDIRECT(\"1+2\")", "#REF!")
e("=INDIRECT(\"Nosuchsheet!A1\")", "#REF!")
s("=ADDRESS(2,3)", "$C$2")
s("=ADDRESS(2,3,2)", "C$2")
s("=ADDRESS(2,3,3)", "$C2")
s("=ADDRESS(2,3,4)", "C2")
s("=ADDRESS(2,3,1,FALSE)", "R2C3")
s("=ADDRESS(2,3,4,FALSE)", "R[2]C[3]")
s("=ADDRESS(1,1,1,TRUE,\"Sheet2\")", "Sheet2!$A$1")
s("=ADDRESS(1,1,1,TRUE,\"My Sheet\")", "'My Sheet'!$A$1")
s("=ADDRESS(1,16384)", "$XFD$1")
e("=ADDRESS(0,1)", "#VALUE!")
s("=HYPERLINK(\"http://example.org\",\"site\")", "site")
# Logical.
s("=IFS(B1>3,\"a\",B4>3,\"b\")", "b")
e("=IFS(FALSE,1)", "#N/A")
s("=IFNA(NA(),\"x\")", "x")
n("=IFNA(5,\"x\")", 5)
e("=IFNA(1/0,\"x\")", "#DIV/0!")
s("=SWITCH(2,1,\"a\",2,\"b\")", "b")
s("=SWITCH(3,1,\"a\",2,\"b\",\"none\")", "none")
e("=SWITCH(3,1,\"a\",2,\"b\")", "#N/A")
s("=SWITCH(\"1\",1,\"number\",\"1\",\"text\")", "text")
b("=XOR(TRUE,TRUE)", False)
b("=XOR(TRUE,FALSE,TRUE,TRUE)", True)
b("=XOR(B1:B2)", False)
b("=TRUE()", True)
b("=FALSE()", False)
# Text and information.
s("=CHAR(65)", "A")
s("=CHAR(128)", "\u20ac")
e("=CHAR(0)", "#VALUE!")
n("=CODE(\"A\")", 65)
n("=CODE(D1)", 71)
n("=UNICODE(\"\u20ac\")", 8364)
s("=UNICHAR(8364)", "\u20ac")
n("=UNICODE(D2)", 252)
e("=UNICHAR(0)", "#VALUE!")
b("=EXACT(\"a\",\"A\")", False)
n("=N(B3)", 3)
n("=N(\"7\")", 0)
n("=N(TRUE)", 1)
s("=T(C1)", "apple")
s("=T(B1)", "")
s("=FIXED(1234.567)", "1,234.57")
s("=FIXED(1234.567,1,TRUE)", "1234.6")
s("=FIXED(-1234.567,-2)", "-1,200")
s("=FIXED(0.5,0)", "1")
s("=CLEAN(\"a\"&CHAR(10)&\"b\")", "ab")
s("=CONCAT(B1:B3,\"x\")", "123x")
s("=TEXTJOIN(\"-\",TRUE,A1:A3)", "4-7")
s("=TEXTJOIN(\"-\",FALSE,A1:A3)", "4--7")
s("=TEXTJOIN({\",\",\";\"},TRUE,B1:B4)", "1,2;3,4")
b("=ISEVEN(2.5)", True)
b("=ISODD(-3)", True)
b("=ISEVEN(A2)", True)
e("=ISEVEN(\"x\")", "#VALUE!")
b("=ISREF(B1)", True)
b("=ISREF(B1:B3)", True)
b("=ISREF(\"B1\")", False)
b("=ISFORMULA(E1)", True)
b("=ISFORMULA(B1)", False)
n("=TYPE(1)", 1)
n("=TYPE(\"a\")", 2)
n("=TYPE(TRUE)", 4)
n("=TYPE(NA())", 16)
n("=TYPE({1,2})", 64)
n("=TYPE(A2)", 1)

# Dates and times: serials from Python's calendar (from 1 March 1900 on the
# day count from 30 December 1899).
from datetime import date as _date


def ser(y, m, d):
    return (_date(y, m, d) - _date(1899, 12, 30)).days


def weeknum(day, start):  # start: 0 Monday .. 6 Sunday; weeks counted from 1 January
    jan1 = _date(day.year, 1, 1)
    return 1 + sum(1 for k in range(1, (day - jan1).days + 1)
                   if _date.fromordinal(jan1.toordinal() + k).weekday() == start)


n("=DATE(2024,2,29)", ser(2024, 2, 29))
n("=DATE(2023,2,29)", ser(2023, 3, 1))
n("=DATE(99,1,1)", ser(1999, 1, 1))
n("=DATE(2024,13,1)", ser(2025, 1, 1))
n("=DATE(2024,1,0)", ser(2023, 12, 31))
n("=DATE(2024,-1,15)", ser(2023, 11, 15))
n("=DATE(1900,2,29)", 60, "target: 29 February 1900 is serial 60; LibreOffice's calendar has no such day")
n("=DATE(1900,3,1)", 61)
e("=DATE(10000,1,1)", "#NUM!")
e("=DATE(-1,1,1)", "#NUM!")
n("=TIME(12,30,0)", 12.5 / 24)
n("=TIME(25,0,0)", 1 / 24)
n("=TIME(0,90,0)", 1.5 / 24)
e("=TIME(-1,0,0)", "#NUM!")
n("=YEAR(45351.75)", 2024)
n("=MONTH(45351.75)", 2)
n("=DAY(45351.75)", 29)
n("=HOUR(45351.75)", 18)
n("=MINUTE(TIME(12,30,0))", 30)
n("=SECOND(TIME(1,2,3))", 3)
n("=YEAR(\"3/4/2024\")", 2024)
n("=DAY(60)", 29, "target: serial 60 is 29 February 1900")
n("=MONTH(0)", 1, "target: serial 0 is 0 January 1900")
n("=DAY(0)", 0, "target: serial 0 is 0 January 1900")
e("=YEAR(-1)", "#NUM!")
e("=YEAR(2958466)", "#NUM!")
n("=DAY(2958465)", 31)
n("=WEEKDAY(45355)", 2)
n("=WEEKDAY(45360)", 7)
n("=WEEKDAY(45355,2)", 1)
n("=WEEKDAY(45355,3)", 0)
n("=WEEKDAY(45355,11)", 1)
n("=WEEKDAY(45355,16)", 3)
e("=WEEKDAY(45355,4)", "#NUM!")
n("=WEEKDAY(1)", 1)
n("=WEEKDAY(0)", 7)
for (y, m, d) in [(2024, 1, 1), (2024, 3, 4), (2024, 12, 31), (2022, 1, 1), (2022, 1, 2), (2023, 12, 30)]:
    day = _date(y, m, d)
    n("=WEEKNUM(DATE(%d,%d,%d))" % (y, m, d), weeknum(day, 6))
    n("=WEEKNUM(DATE(%d,%d,%d),2)" % (y, m, d), weeknum(day, 0))
    n("=WEEKNUM(DATE(%d,%d,%d),21)" % (y, m, d), day.isocalendar()[1])
n("=WEEKNUM(DATE(2024,3,6),13)", weeknum(_date(2024, 3, 6), 2))
# Every return type over a week: the first day of the week (0 Monday .. 6 Sunday) by type.
starts = {1: 6, 2: 0, 11: 0, 12: 1, 13: 2, 14: 3, 15: 4, 16: 5, 17: 6}
for day in range(3, 10):  # 3 to 9 March 2024, Sunday to Saturday
    d = _date(2024, 3, day)
    for t, st in sorted(starts.items()):
        n("=WEEKDAY(DATE(2024,3,%d),%d)" % (day, t), (d.weekday() - st) % 7 + 1)
        n("=WEEKNUM(DATE(2024,3,%d),%d)" % (day, t), weeknum(d, st))
    n("=WEEKDAY(DATE(2024,3,%d),3)" % day, d.weekday())
e("=WEEKNUM(45355,3)", "#NUM!")
n("=DATEVALUE(\"3/4/2024\")", ser(2024, 3, 4))
n("=DATEVALUE(\"2024-03-04 10:30\")", ser(2024, 3, 4))
n("=DATEVALUE(\"29-Feb-2024\")", ser(2024, 2, 29))
e("=DATEVALUE(45355)", "#VALUE!")
e("=DATEVALUE(\"2/30/2024\")", "#VALUE!")
n("=TIMEVALUE(\"10:30 PM\")", 22.5 / 24)
n("=TIMEVALUE(\"3/4/2024 6:00\")", 0.25)
e("=TIMEVALUE(\"noon\")", "#VALUE!")
n("=EDATE(DATE(2024,1,31),1)", ser(2024, 2, 29))
n("=EDATE(DATE(2023,1,31),1)", ser(2023, 2, 28))
n("=EDATE(DATE(2024,3,31),-1)", ser(2024, 2, 29))
n("=EDATE(DATE(2024,5,15),-17)", ser(2022, 12, 15))
n("=EOMONTH(DATE(2023,1,15),1)", ser(2023, 2, 28))
n("=EOMONTH(DATE(2024,1,15),1)", ser(2024, 2, 29))
n("=EOMONTH(DATE(2024,1,15),-13)", ser(2022, 12, 31))
n("=EOMONTH(DATE(2100,2,1),0)", ser(2100, 2, 28))
e("=EOMONTH(DATE(9999,12,1),1)", "#NUM!")
n("=DAYS(DATE(2024,3,1),DATE(2024,2,1))", 29)
n("=DAYS(\"3/1/2024\",\"2/1/2023\")", ser(2024, 3, 1) - ser(2023, 2, 1))
n("=DAYS(DATE(2024,1,1),DATE(2024,3,1))", -60)
n("=DAYS360(DATE(2024,1,31),DATE(2024,3,31))", 60)
n("=DAYS360(DATE(2024,2,29),DATE(2024,3,31))", 30)
n("=DAYS360(DATE(2024,1,15),DATE(2024,3,31))", 76)
n("=DAYS360(DATE(2024,1,15),DATE(2024,3,31),TRUE)", 75)
n("=DAYS360(DATE(2023,2,28),DATE(2023,3,31))", 30)
n("=DAYS360(DATE(2024,3,31),DATE(2024,1,15))", -75)
n("=DATEDIF(DATE(2020,2,29),DATE(2024,2,28),\"Y\")", 3)
n("=DATEDIF(DATE(2020,2,29),DATE(2024,2,28),\"M\")", 47)
n("=DATEDIF(DATE(2020,2,29),DATE(2024,2,28),\"D\")", ser(2024, 2, 28) - ser(2020, 2, 29))
n("=DATEDIF(DATE(2024,1,15),DATE(2024,3,10),\"MD\")", 24)
n("=DATEDIF(DATE(2024,1,15),DATE(2024,3,10),\"YM\")", 1)
n("=DATEDIF(DATE(2023,6,15),DATE(2024,3,10),\"YD\")", ser(2024, 3, 10) - ser(2023, 6, 15))
e("=DATEDIF(DATE(2024,3,10),DATE(2024,1,15),\"D\")", "#NUM!")
e("=DATEDIF(DATE(2024,1,15),DATE(2024,3,10),\"W\")", "#NUM!")
n("=NETWORKDAYS(DATE(2024,3,1),DATE(2024,3,31))", 21)
n("=NETWORKDAYS(DATE(2024,3,1),DATE(2024,3,31),{45380,45381})", 20)
n("=NETWORKDAYS(DATE(2024,3,31),DATE(2024,3,1))", -21)
n("=NETWORKDAYS(DATE(2024,3,2),DATE(2024,3,3))", 0)
n("=WORKDAY(DATE(2024,3,1),10)", ser(2024, 3, 15))
n("=WORKDAY(DATE(2024,3,4),-1)", ser(2024, 3, 1))
n("=WORKDAY(DATE(2024,3,28),1,DATE(2024,3,29))", ser(2024, 4, 1))
n("=WORKDAY(DATE(2024,3,2),0)", ser(2024, 3, 2))
n("=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1))", 0.5)
n("=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),1)", 182 / 366)
n("=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),2)", 182 / 360)
n("=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),3)", 182 / 365)
n("=YEARFRAC(DATE(2024,1,31),DATE(2024,3,31),4)", 60 / 360)
n("=YEARFRAC(DATE(2023,7,1),DATE(2024,3,1),1)", (ser(2024, 3, 1) - ser(2023, 7, 1)) / 366)
n("=YEARFRAC(DATE(2022,7,1),DATE(2023,3,1),1)", (ser(2023, 3, 1) - ser(2022, 7, 1)) / 365)
n("=YEARFRAC(DATE(2020,6,1),DATE(2023,6,1),1)",
  (ser(2023, 6, 1) - ser(2020, 6, 1)) / ((ser(2024, 1, 1) - ser(2020, 1, 1)) / 4))
n("=YEARFRAC(DATE(2024,7,1),DATE(2024,1,1),3)", 182 / 365)
# Actual/actual to the last date, 31 December 9999: the year it ends is 365 days long.
n("=YEARFRAC(44929,2958465,1)", (2958465 - 44929) / ((ser(9999, 12, 31) + 1 - ser(2023, 1, 1)) / (9999 - 2023 + 1)))
n("=YEARFRAC(DATE(9999,1,1),DATE(9999,12,31),1)", 364 / 365)
n("=YEARFRAC(DATE(9998,7,1),DATE(9999,3,1),1)", (ser(9999, 3, 1) - ser(9998, 7, 1)) / 365)
e("=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),5)", "#NUM!")
# Financial, from the annuity and discounting formulas.


# The annuities in exact arithmetic on the arguments' doubles: double arithmetic
# here would be off in the 14th digit.
def fv(r, n_, pmt, pv=0.0, t=0):
    r, pmt, pv = mp.mpf(r), mp.mpf(pmt), mp.mpf(pv)
    if r == 0:
        return -(pv + pmt * n_)
    g = (1 + r) ** n_
    return -(pv * g + pmt * (1 + r * t) * (g - 1) / r)


def pmt(r, n_, pv, f=0.0, t=0):
    r, pv, f = mp.mpf(r), mp.mpf(pv), mp.mpf(f)
    g = (1 + r) ** n_
    return -r * (f + pv * g) / ((1 + r * t) * (g - 1))


def ipmt(r, per, n_, pv, f=0.0, t=0):
    p = pmt(r, n_, pv, f, t)
    if per == 1:
        i = 0 if t else -pv
    elif t:
        i = fv(r, per - 2, p, pv, 1) - p
    else:
        i = fv(r, per - 1, p, pv, 0)
    return i * r


def newton(f, df, x, tol=1e-12):
    for _ in range(100):
        x1 = x - f(x) / df(x)
        if abs(x1 - x) < tol:
            return x1
        x = x1
    raise ValueError("no root")


n("=PV(0.05,10,-100)", -(0 + -100 * ((1.05 ** 10 - 1) / 0.05)) / 1.05 ** 10)
n("=PV(0,10,-100,-50)", 1050)
n("=PV(0.05,10,-100,0,1)", -(-100 * 1.05 * ((1.05 ** 10 - 1) / 0.05)) / 1.05 ** 10)
n("=FV(0.05,10,-100)", fv(0.05, 10, -100))
n("=FV(0.06/12,10,-200,-500,1)", fv(0.005, 10, -200, -500, 1))
n("=FV(0,10,-100)", 1000)
n("=PMT(0.05/12,360,200000)", pmt(0.05 / 12, 360, 200000))
n("=PMT(0.08/12,10,10000,0,1)", pmt(0.08 / 12, 10, 10000, 0, 1))
n("=PMT(0,10,1000)", -100)
e("=PMT(0.05,0,1000)", "#NUM!")
n("=IPMT(0.1/12,1,36,8000)", ipmt(0.1 / 12, 1, 36, 8000))
n("=IPMT(0.1,3,3,8000)", ipmt(0.1, 3, 3, 8000))
n("=IPMT(0.1,2,3,8000,0,1)", ipmt(0.1, 2, 3, 8000, 0, 1))
n("=PPMT(0.1/12,1,24,2000)", pmt(0.1 / 12, 24, 2000) - ipmt(0.1 / 12, 1, 24, 2000))
e("=PPMT(0.1,4,3,8000)", "#NUM!")
n("=NPER(0.01,-100,5000)", math.log((-100 - 0) / (-100 + 5000 * 0.01)) / math.log(1.01))
n("=NPER(0,-100,1000)", 10)
e("=NPER(0.1,-10,1000)", "#NUM!")
rate = newton(lambda r: 8000 * (1 + r) ** 48 - 200 * ((1 + r) ** 48 - 1) / r,
              lambda r: (8000 * (1 + r) ** 48 - 200 * ((1 + r) ** 48 - 1) / r - (8000 * (1 + r - 1e-7) ** 48 -
                         200 * ((1 + r - 1e-7) ** 48 - 1) / (r - 1e-7))) / 1e-7, 0.1)
n("=RATE(48,-200,8000)", rate)
e("=RATE(10,100,100)", "#NUM!")
flows = [-10000, 3000, 4200, 6800]
n("=NPV(0.1,-10000,3000,4200,6800)", sum(v / 1.1 ** (i + 1) for i, v in enumerate(flows)))
n("=NPV(0.1,B1:B5)", sum(v / 1.1 ** (i + 1) for i, v in enumerate([1, 2, 3, 4, 5])))
e("=NPV(-1,1,2)", "#DIV/0!")
irr_flows = [-70000, 12000, 15000, 18000, 21000, 26000]
npv_at = lambda r: sum(v / (1 + r) ** i for i, v in enumerate(irr_flows))
n("=IRR({-70000,12000,15000,18000,21000,26000})",
  newton(npv_at, lambda r: sum(-i * v / (1 + r) ** (i + 1) for i, v in enumerate(irr_flows)), 0.1))
e("=IRR({1,2,3})", "#NUM!")
xv = [-10000, 2750, 4250, 3250, 2750]
xd = [39448, 39508, 39751, 39859, 39904]
xnpv_at = lambda r: sum(v / (1 + r) ** ((d - xd[0]) / 365) for v, d in zip(xv, xd))
n("=XNPV(0.09,{-10000,2750,4250,3250,2750},{39448,39508,39751,39859,39904})", xnpv_at(0.09))
n("=XIRR({-10000,2750,4250,3250,2750},{39448,39508,39751,39859,39904})",
  newton(xnpv_at, lambda r: (xnpv_at(r + 1e-9) - xnpv_at(r - 1e-9)) / 2e-9, 0.1, 1e-13))
e("=XNPV(0.09,{-10000,2750},{39448,39400})", "#NUM!")
e("=XIRR({1,2},{39448,39508})", "#NUM!")


# Where LibreOffice is known to give something else than the target, and why.
KNOWN = {
    "=CEILING(-2.5,-2)": "target: both negative round away from zero; LibreOffice's CEILING rounds up",
    "=FLOOR(-2.5,-2)": "target: both negative round toward zero; LibreOffice's FLOOR rounds down",
    "=FLOOR(2.5,-1)": "LibreOffice's Err:502 stands for the target's #NUM!",
    "=FLOOR(5,0)": "target: #DIV/0! for a zero significance; LibreOffice gives 0",
    "=SUM({1,\"a\",TRUE})": "target: logical values inside arrays are skipped; LibreOffice counts TRUE",
    "=COUNTA({1,\"a\",#N/A})": "LibreOffice takes no error values in array constants",
    "=SUM(B1:B5 B3:C4)": "LibreOffice writes the intersection as \"!\", not a blank",
    "=B1:B3 A2:B2": "LibreOffice writes the intersection as \"!\", not a blank",
    "=SUM(A1:A2 C3:C4)": "LibreOffice writes the intersection as \"!\", not a blank",
    "=ERROR.TYPE(A1:A2 C3:C4)": "LibreOffice writes the intersection as \"!\", not a blank",
    "=\"a\"=\"A\"": "target compares texts without case; LibreOffice documents compare with case by default",
    "=TEXT(4,\"#.###\")": "target keeps the decimal point: \"4.\"",
    "=COUNTIF(E1:E6,1)": "target: a number criterion also matches text that reads as the number",
    "=SUMIF(E1:E6,1,B1:B6)": "target: a number criterion also matches text that reads as the number",
    "=COUNTIF(E1:E6,\"1*\")": "target: wildcards match texts only",
    "=COUNTIF(E1:E6,#DIV/0!)": "target: an error criterion counts that error",
    "=MEDIAN(1E+308,1E+308)": "target: no intermediate overflow; LibreOffice overflows",
    "=10^-400": "target: underflow is 0; LibreOffice gives #NUM!",
    "=POWER(10,-400)": "target: underflow is 0; LibreOffice gives #NUM!",
    "=0.01^1E+20": "target: underflow is 0; LibreOffice gives #NUM!",
    "=SQRT(-1)": "LibreOffice's Err:502 stands for the target's #NUM!",
    "=0^-1": "target: #DIV/0!; LibreOffice gives #NUM!",
    "=POWER(0,-1)": "target: #DIV/0!; LibreOffice gives #NUM!",
    "=\"\"&1E+15": "target switches to exponent form from 1E+15; LibreOffice writes all digits",
    "=\"\"&2^53": "LibreOffice writes three exponent digits",
    "=1234567890123456789-1234567890123450000": "target: a typed number keeps 15 significant digits",
    "=\"\"&1.01705154650625E-17": "LibreOffice writes three exponent digits",
    "=\"\"&TRUE": "target: TRUE as text is \"TRUE\"; LibreOffice gives \"1\"",
}

E502_NUM = "LibreOffice's Err:502 stands for the target's #NUM!"
E502_VALUE = "LibreOffice's Err:502 stands for the target's #VALUE!"
E523 = "LibreOffice's Err:523 (no convergence) stands for the target's #NUM!"
KNOWN.update({
    "=SUBSTITUTE(\"aaa\",\"a\",\"b\",)": E502_VALUE,
    "=MAX(INDEX(B1:B3*B3:B5,0))": "target: INDEX evaluates an array expression as an array; LibreOffice needs array entry",
    "=SUM(INDEX(B1:B5*2,0))": "target: INDEX evaluates an array expression as an array; LibreOffice needs array entry",
    "=INDEX(B1:B5*10,3)": "target: INDEX evaluates an array expression as an array; LibreOffice needs array entry",
    "=FACT(171)": "target: a factorial beyond the double range is #NUM!",
    "=FACT(-1)": E502_NUM,
    "=FACTDOUBLE(-1)": E502_NUM,
    "=COMBIN(3,5)": E502_NUM,
    "=FIND(\"\",\"north\",5)": "target: an empty text is found at the start; LibreOffice gives #VALUE!",
    "=PERMUT(3,5)": E502_NUM,
    "=GCD(-2,4)": E502_NUM,
    "=QUOTIENT(1,0)": "target: #DIV/0! for a zero divisor; LibreOffice gives Err:502",
    "=MROUND(5,-2)": "target: a number and a multiple of different signs are #NUM!",
    "=SUMXMY2(B1:B3,A1:A3)": "target: a pair with an empty cell is left out; LibreOffice counts the cell as 0",
    "=SUMXMY2({1,2},{1,2,3})": "target: arrays of different sizes are #N/A",
    "=MMULT({1,2},{1,2})": E502_VALUE,
    "=MINVERSE({1,2;2,4})": E502_NUM,
    "=MDETERM({1,2})": E502_VALUE,
    "=SUBTOTAL(2,A1:A5)": "target: a logical value in a cell is no number; LibreOffice counts TRUE",
    "=SUBTOTAL(12,B1:B5)": E502_VALUE,
    "=INDIRECT(\"sheet2!a2\")": "target: sheet names compare without case",
    "=INDIRECT(\"Sheet2!R2C1\",FALSE)": "LibreOffice reads no sheet name before an R1C1 reference",
    "=ADDRESS(1,1,1,TRUE,\"Sheet2\")": "LibreOffice writes the sheet with its own separator \".\"",
    "=ADDRESS(1,1,1,TRUE,\"My Sheet\")": "LibreOffice writes the sheet with its own separator \".\"",
    "=ADDRESS(0,1)": E502_VALUE,
    "=SWITCH(\"1\",1,\"number\",\"1\",\"text\")": "target: a text never equals a number",
    "=CHAR(128)": "target: CHAR and CODE read the Windows-1252 character set",
    "=CHAR(0)": "target: codes 1 to 255 only",
    "=UNICHAR(0)": "target: code points from 1 only",
    "=ISEVEN(A2)": "target: an empty cell is 0, which is even",
    "=ISEVEN(\"x\")": "LibreOffice's Err:504 stands for the target's #VALUE!",
    "=TYPE(TRUE)": "target: a logical value is type 4; LibreOffice's are numbers",
    "=DATE(10000,1,1)": "target: years after 9999 are #NUM!",
    "=DATE(-1,1,1)": E502_NUM,
    "=TIME(-1,0,0)": E502_NUM,
    "=YEAR(-1)": "target: a serial before 0 is no date",
    "=YEAR(2958466)": "target: a serial after 31 December 9999 is no date",
    "=WEEKDAY(45355,4)": E502_NUM,
    "=WEEKNUM(DATE(2024,12,31))": "target: the week holding 1 January is the first; LibreOffice moves the last days of December into the next year's first week",
    "=WEEKNUM(DATE(2024,12,31),2)": "target: the week holding 1 January is the first; LibreOffice moves the last days of December into the next year's first week",
    "=WEEKNUM(45355,3)": E502_NUM,
    "=DATEVALUE(45355)": E502_VALUE,
    "=DATEVALUE(\"2/30/2024\")": E502_VALUE,
    "=TIMEVALUE(\"noon\")": E502_VALUE,
    "=EOMONTH(DATE(9999,12,1),1)": "target: a result after 31 December 9999 is #NUM!",
    "=DATEDIF(DATE(2024,3,10),DATE(2024,1,15),\"D\")": E502_NUM,
    "=DATEDIF(DATE(2024,1,15),DATE(2024,3,10),\"W\")": E502_NUM,
    "=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),5)": E502_NUM,
    "=PPMT(0.1,4,3,8000)": E502_NUM,
    "=RATE(10,100,100)": E523,
    "=NPV(-1,1,2)": "target: a rate of -1 divides by zero",
    "=IRR({1,2,3})": E523,
    "=XNPV(0.09,{-10000,2750},{39448,39400})": "target: a date before the first is #NUM!",
    "=XIRR({1,2},{39448,39508})": E502_NUM,
})


lo = libreoffice_values([f for f, _, _ in cases])
write_table(Path(__file__).with_name("conformance.tsv"), cases, lo, KNOWN)
