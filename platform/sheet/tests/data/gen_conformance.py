#!/usr/bin/python3
"""Writes conformance.tsv: formula, expected value, LibreOffice's value, note,
under a header line naming those columns.

Expected values are the target spreadsheet's documented results (and the
issue's examples). Each formula is also calculated in LibreOffice (headless,
through python3-uno) on the same fixture; where LibreOffice gives something
else the row says so, and the cases where LibreOffice is known to differ from
the target carry the reason. CI reads the committed table only.

Fixture, Sheet1: A1:A5 = 4, (blank), 7, "text", TRUE; B1:B5 = 1..5;
C1:C3 = "apple", "Banana", "cherry"; D1 = "Größe", D2 = "ünï",
D3 = "e" + combining acute + "té"; E1 = ="" , E2 blank, E3 = "1" (text),
E4 = 1, E5 = =1/0, E6 blank.  Sheet2: A1:A3 = 1, 2, 3; B1:B3 = "x", "y", "x";
C100 = 10.  The formula sits in Sheet1!H20.

Value encoding: n:<number>, s:<text>, b:TRUE|FALSE, e:<error>.
"""
import math
import os
import subprocess
import sys
import time
from pathlib import Path

D3 = "e\u0301t\u00e9"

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


# ---------------------------------------------------------------- LibreOffice
def libreoffice_values():
    import uno  # python3-uno
    from com.sun.star.beans import PropertyValue

    pipe = "qelconformance"
    proc = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                             "--accept=pipe,name=%s;urp;" % pipe],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.5)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    hidden = PropertyValue()
    hidden.Name, hidden.Value = "Hidden", True
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (hidden,))
    sheets = doc.Sheets
    if sheets.Count < 2:
        sheets.insertNewByName("Sheet2", 1)
    s1, s2 = sheets.getByIndex(0), sheets.getByIndex(1)
    s1.Name, s2.Name = "Sheet1", "Sheet2"

    def put(sh, addr, v):
        c = sh.getCellRangeByName(addr)
        if isinstance(v, str) and v.startswith("="):
            c.setPropertyValue("FormulaLocal", v)
        elif isinstance(v, bool):
            c.setFormula("=TRUE()" if v else "=FALSE()")
        elif isinstance(v, str):
            c.setString(v)
        else:
            c.setValue(v)

    for addr, v in [("A1", 4), ("A3", 7), ("A4", "text"), ("A5", True), ("C1", "apple"), ("C2", "Banana"),
                    ("C3", "cherry"), ("D1", "Größe"), ("D2", "ünï"), ("D3", D3), ("E1", '=""'), ("E3", "1"),
                    ("E4", 1), ("E5", "=1/0")]:
        put(s1, addr, v)
    for i in range(1, 6):
        put(s1, "B%d" % i, i)
    for addr, v in [("A1", 1), ("A2", 2), ("A3", 3), ("B1", "x"), ("B2", "y"), ("B3", "x"), ("C100", 10)]:
        put(s2, addr, v)
    out = {}
    cell = s1.getCellRangeByName("H20")
    from com.sun.star.table.CellContentType import FORMULA
    for f, _, _ in cases:
        # The English user interface's grammar: "," between arguments, as the tests write formulas.
        cell.setPropertyValue("FormulaLocal", f.replace("Sheet2!", "$Sheet2."))
        doc.calculateAll()
        if cell.getError():
            out[f] = "e:" + cell.getString()
        else:
            text = cell.getType() == FORMULA and cell.FormulaResultType2 == 2  # FormulaResult.STRING
            out[f] = ("s:" + cell.getString()) if text else ("n:" + repr(cell.getValue()))
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass  # the office ends while answering
    proc.wait(timeout=60)
    return out


def same(expected, lo):
    if expected == lo:
        return True
    if expected.startswith("b:") and lo.startswith("n:"):
        return float(lo[2:]) == (1.0 if expected == "b:TRUE" else 0.0)
    if expected.startswith("n:") and lo.startswith("n:"):
        x, y = float(expected[2:]), float(lo[2:])
        return abs(x - y) <= 1e-12 * max(1.0, abs(x))
    return False


lo = libreoffice_values()
with open(Path(__file__).with_name("conformance.tsv"), "w", encoding="utf-8") as fh:
    fh.write("formula\texpected\tlibreoffice\tnote\n")
    for f, want, note in cases:
        got = lo.get(f, "")
        agree = "same" if same(want, got) else "LibreOffice " + got
        if agree != "same" and not (note or KNOWN.get(f)):
            sys.exit("LibreOffice disagrees without a known reason: %s %s %s" % (f, want, got))
        fh.write("\t".join([f, want, agree, note or KNOWN.get(f, "")]) + "\n")
