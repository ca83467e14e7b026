#!/usr/bin/python3
"""Writes functions.tsv: formula, expected value, for the worksheet-function tests.

The fixture sheet holds A1:A5 = 4, (blank), 7, "text", TRUE and B1:B5 = 1, 2, 3, 4, 5;
C1:C3 = "apple", "Banana", "cherry". Expected numbers come from Python's math,
statistics and scipy, independently of the engine."""
import math
import statistics
from pathlib import Path

from scipy import stats

rows = []


def num(formula, value):
    rows.append((formula, repr(float(value))))


def text(formula, value):
    rows.append((formula, "s:" + value))


def boolean(formula, value):
    rows.append((formula, "b:" + ("TRUE" if value else "FALSE")))


def err(formula, value):
    rows.append((formula, "e:" + value))


a_nums = [4, 7]          # numbers in A1:A5 (blank, text, TRUE skipped by aggregates)
b = [1, 2, 3, 4, 5]

num("=SUM(A1:A5)", sum(a_nums))
num("=SUM(A1:A5,TRUE,\"2\")", sum(a_nums) + 1 + 2)
num("=AVERAGE(B1:B5)", statistics.mean(b))
num("=MIN(A1:A5)", 4)
num("=MAX(A1:A5)", 7)
num("=COUNT(A1:A5)", 2)
num("=COUNTA(A1:A5)", 4)
num("=COUNTBLANK(A1:A5)", 1)
num("=PRODUCT(B1:B5)", math.prod(b))
num("=SUMSQ(B1:B5)", sum(x * x for x in b))
num("=SUMPRODUCT(B1:B5,B1:B5)", sum(x * x for x in b))
num("=SUMPRODUCT((B1:B5>2)*B1:B5)", sum(x for x in b if x > 2))
num("=STDEV(B1:B5)", statistics.stdev(b))
num("=VAR(B1:B5)", statistics.variance(b))
num("=MEDIAN(B1:B4)", statistics.median(b[:4]))
num("=RANK(4,B1:B5)", 2)
num("=RANK(4,B1:B5,1)", 4)
num("=COUNTIF(B1:B5,\">2\")", 3)
num("=COUNTIF(C1:C3,\"b*\")", 1)
num("=SUMIF(B1:B5,\"<=3\")", 6)
num("=SUMIF(C1:C3,\"cherry\",B1:B3)", 3)
num("=ABS(-2.5)", 2.5)
num("=SQRT(2)", math.sqrt(2))
num("=EXP(1.5)", math.exp(1.5))
num("=LN(10)", math.log(10))
num("=LOG(8,2)", 3)
num("=LOG(1000)", 3)
num("=LOG10(0.01)", -2)
num("=POWER(2,0.5)", math.sqrt(2))
num("=PI()", math.pi)
num("=SIN(0.5)+COS(0.5)+TAN(0.5)", math.sin(0.5) + math.cos(0.5) + math.tan(0.5))
num("=ASIN(0.5)+ACOS(0.5)+ATAN(0.5)", math.asin(0.5) + math.acos(0.5) + math.atan(0.5))
num("=ATAN2(1,2)", math.atan2(2, 1))
num("=SINH(0.7)+COSH(0.7)+TANH(0.7)", math.sinh(0.7) + math.cosh(0.7) + math.tanh(0.7))
num("=RADIANS(180)", math.pi)
num("=DEGREES(PI()/2)", 90)
num("=INT(-2.5)", -3)
num("=MOD(-7,3)", 2)
num("=MOD(7,-3)", -2)
num("=ROUND(2.675,2)", 2.68)
num("=ROUND(-1.5,0)", -2)
num("=ROUND(1234.5,-2)", 1200)
num("=ROUNDUP(1.21,1)", 1.3)
num("=ROUNDDOWN(-1.29,1)", -1.2)
num("=SIGN(-0.1)", -1)
num("=2^3^2", 64)
num("=-2^2", 4)
num("=10%", 0.1)
num("=1+2*3-4/2", 5)
num("=IFERROR(1/0,9)", 9)
num("=CHOOSE(2,10,20,30)", 20)
num("=INDEX(B1:B5,3)", 3)
num("=INDEX(A1:B5,3,2)", 3)
num("=MATCH(3,B1:B5,0)", 3)
num("=MATCH(3.5,B1:B5)", 3)
num("=MATCH(\"BANANA\",C1:C3,0)", 2)
num("=VLOOKUP(7,A1:B3,2,FALSE)", 3)
num("=HLOOKUP(1,B1:B5,3)", 3)
num("=ROW(B4)", 4)
num("=COLUMN(C2)", 3)
num("=ROWS(A1:B5)", 5)
num("=COLUMNS(A1:B5)", 2)
num("=SUM(OFFSET(B1,1,0,3,1))", 9)
num("=LEN(\"hello\")", 5)
num("=VALUE(\"1,234.5\")", 1234.5)
num("=\"3\"+4", 7)
num("=NORMSDIST(1.3)", stats.norm.cdf(1.3))
num("=NORMSINV(0.3)", stats.norm.ppf(0.3))
num("=NORMDIST(1,0.5,2,TRUE)", stats.norm.cdf(1, 0.5, 2))
num("=NORMDIST(1,0.5,2,FALSE)", stats.norm.pdf(1, 0.5, 2))
num("=NORMINV(0.9,10,3)", stats.norm.ppf(0.9, 10, 3))
boolean("=AND(B1:B5)", True)
boolean("=OR(1>2,FALSE)", False)
boolean("=NOT(A5)", False)
boolean("=ISBLANK(A2)", True)
boolean("=ISBLANK(A4)", False)
boolean("=ISERROR(1/0)", True)
boolean("=ISNUMBER(A4)", False)
boolean("=\"abc\"=\"ABC\"", True)
boolean("=\"a\"<1", False)
boolean("=TRUE>1", True)
boolean("=A2=0", True)
boolean("=A2=\"\"", True)
boolean("=TRUE()", True)
text("=CONCATENATE(\"a\",1,TRUE)", "a1TRUE")
text("=LEFT(\"engine\",3)&RIGHT(\"engine\",2)&MID(\"engine\",2,3)", "engnengi")
text("=TRIM(\"  a   b  \")", "a b")
text("=UPPER(\"MiX\")&LOWER(\"MiX\")", "MIXmix")
boolean("=EXACT(\"maximize\",\"maximize\")", "maximize" == "maximize")
boolean("=EXACT(\"Maximize\",\"maximize\")", "Maximize" == "maximize")
boolean("=EXACT(C2,\"Banana\")", "Banana" == "Banana")
boolean("=EXACT(1.5,\"1.5\")", "1.5" == "1.5")
text("=TEXT(0.256,\"0.0%\")", "25.6%")
text("=TEXT(1234.567,\"#,##0.00\")", "1,234.57")
text("=TEXT(12345,\"0.00E+00\")", "1.23E+04")
text("=HYPERLINK(\"http://example.com\",\"Site\")", "Site")
text("=IF(B1>0,\"pos\")", "pos")
text("=1&2", "12")
boolean("=IF(B1<0,\"neg\")", False)
err("=1/0", "#DIV/0!")
err("=SQRT(-1)", "#NUM!")
err("=\"x\"*2", "#VALUE!")
err("=NOSUCHFUNC(1)", "#NAME?")
err("=nosuchname+1", "#NAME?")
err("=MATCH(99,B1:B5,0)", "#N/A")
err("=NORMSINV(1)", "#NUM!")
err("=SUM(B1:B5,1/0)", "#DIV/0!")
err("=OFFSET(A1,-1,0)", "#REF!")
err("=INDEX(B1:B5,9)", "#REF!")
err("=STDEV(B1)", "#DIV/0!")

out = Path(__file__).with_name("functions.tsv")
with out.open("w") as f:
    for formula, value in rows:
        f.write(f"{formula}\t{value}\n")
print(f"wrote {len(rows)} rows to {out}")
