"""The LibreOffice side of the conformance tables: each formula calculated in
LibreOffice (headless, through python3-uno) on the conformance fixture, and a
table written with LibreOffice's value beside the expected one.

Fixture, Sheet1: A1:A5 = 4, (blank), 7, "text", TRUE; B1:B5 = 1..5;
C1:C3 = "apple", "Banana", "cherry"; D1 = "Größe", D2 = "ünï",
D3 = "e" + combining acute + "té"; E1 = ="" , E2 blank, E3 = "1" (text),
E4 = 1, E5 = =1/0, E6 blank; F1 = "2020-01-15 08:30" (text).  Sheet2: A1:A3 = 1, 2, 3; B1:B3 = "x", "y", "x";
C100 = 10.  The formula sits in Sheet1!H20.

Value encoding: n:<number>, s:<text>, b:TRUE|FALSE, e:<error>.
"""
import subprocess
import sys
import time

D3 = "e\u0301t\u00e9"


def libreoffice_values(formulas):
    """Each formula's value in LibreOffice, encoded as the tables encode values."""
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
                    ("E4", 1), ("E5", "=1/0"), ("F1", "2020-01-15 08:30")]:
        put(s1, addr, v)
    for i in range(1, 6):
        put(s1, "B%d" % i, i)
    for addr, v in [("A1", 1), ("A2", 2), ("A3", 3), ("B1", "x"), ("B2", "y"), ("B3", "x"), ("C100", 10)]:
        put(s2, addr, v)
    out = {}
    cell = s1.getCellRangeByName("H20")
    from com.sun.star.table.CellContentType import FORMULA
    for f in formulas:
        # The English user interface's grammar: "," between arguments, as the tests write
        # formulas; SKEW.P is named SKEWP there.
        cell.setPropertyValue("FormulaLocal", f.replace("Sheet2!", "$Sheet2.").replace("SKEW.P(", "SKEWP("))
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


def same(expected, lo, floor=1.0):
    """Numbers agree to 12 digits of the larger of |expected| and floor; floor 0
    compares tiny numbers by their own digits."""
    if expected == lo:
        return True
    if expected.startswith("b:") and lo.startswith("n:"):
        return float(lo[2:]) == (1.0 if expected == "b:TRUE" else 0.0)
    if expected.startswith("n:") and lo.startswith("n:"):
        x, y = float(expected[2:]), float(lo[2:])
        return abs(x - y) <= 1e-12 * max(floor, abs(x))
    return False


def write_table(path, cases, lo, known, floor=1.0):
    """Writes formula, expected, LibreOffice's agreement and a note under a header line.
    cases: (formula, expected, note); known: notes by formula. A disagreement needs a note.
    floor: as same() takes it."""
    with open(path, "w", encoding="utf-8") as fh:
        fh.write("formula\texpected\tlibreoffice\tnote\n")
        for f, want, note in cases:
            got = lo.get(f, "")
            # Control characters LibreOffice gives are written escaped, keeping the table text.
            shown = "".join("\\x%02x" % ord(ch) if ord(ch) < 32 else ch for ch in got)
            agree = "same" if same(want, got, floor) else "LibreOffice " + shown
            if agree != "same" and not (note or known.get(f)):
                sys.exit("LibreOffice disagrees without a known reason: %s %s %s" % (f, want, got))
            fh.write("\t".join([f, want, agree, note or known.get(f, "")]) + "\n")
