#!/usr/bin/python3
"""LibreOffice taking the table benchmark's steps on the workbook table_book.py
wrote, in a running office started through its officehelper module with a
profile of its own (its start-up and the file's load are not in the steps):

    entry   a quantity typed into the middle row of the table (E of the row the
            VLOOKUP finds), the dirty formulas calculated (calculate) and the
            summary's results read
    paste   the first half of the table's A:E copied to column V (then AB, AH)
            from row ROWS // 2 + 10 on, by the sheet's copyRange, the copy a paste makes
    delete  column D deleted, the formulas calculated
    clear   P2:P<ROWS+1> holding =VLOOKUP(A<r>,Rates!$A$2:$B$9,2,FALSE) (put in
            untimed, with the sheet "Rates"), cleared, the formulas calculated
    dropsheet  the sheet "Rates" that the first 10,000 rows' VLOOKUPs read
            deleted, the formulas calculated; and (dropsheet_undo) its Undo
Each the median of RUNS (3), each delete undone untimed through the document's
undo manager. Prints "key value" lines as table_bench does: lo_<step>_ms and
lo_<step>_check, lo_<step>_cpu_ms (the processor time of the office's processes
and this script's), lo_open_ms, lo_version.

    lo_table_bench.py BOOK.xlsx ROWS [RUNS] [step,...]

Needs LibreOffice Calc and python3-uno; CI does not run it.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import uno  # python3-uno

STEPS = ["entry", "paste", "delete", "clear", "dropsheet"]


def tree_cpu_ms(root):
    """Processor time of process `root` and its descendants, in ms."""
    parent, ticks = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parent[int(entry)] = int(fields[1])
        ticks[int(entry)] = int(fields[11]) + int(fields[12])
    tree, grew = {root}, True
    while grew:
        more = {p for p, pp in parent.items() if pp in tree} - tree
        grew = bool(more)
        tree |= more
    return sum(ticks.get(p, 0) for p in tree) * 1000.0 / os.sysconf("SC_CLK_TCK") + time.process_time() * 1000


def prop(name, value):
    p = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    p.Name, p.Value = name, value
    return p


def start_office(home):
    """A headless office with a profile under `home`, and its component context.
    The first start makes the profile, which takes a while on a busy machine."""
    program = os.path.dirname(os.path.realpath(shutil.which("soffice")))
    pipe = "qeltable%d" % os.getpid()
    office = subprocess.Popen([os.path.join(program, "soffice"), "--headless", "--invisible", "--nologo",
                               "--nodefault", "--norestore", "-env:UserInstallation=" +
                               uno.systemPathToFileUrl(os.path.join(home, "profile")),
                               "--accept=pipe,name=%s;urp;" % pipe])
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    NoConnect = uno.getClass("com.sun.star.connection.NoConnectException")
    for _ in range(600):
        try:
            return office, resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnect:
            if office.poll() is not None:
                sys.exit("lo_table_bench.py: the office ended at its start")
            time.sleep(0.2)
    office.kill()
    sys.exit("lo_table_bench.py: the office did not answer in two minutes")


def summary(sheet, shift=0):
    """The summary's results, as table_bench prints them; `shift` columns left after a delete."""
    cells = [(12 - shift, r) for r in range(1, 5)] + [(13 - shift, r) for r in range(1, 5)] + [(12 - shift, 7)]
    return " ".join("%g" % sheet.getCellByPosition(c, r).getValue() for c, r in cells)


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    steps = sys.argv[4].split(",") if len(sys.argv) > 4 and sys.argv[4] else STEPS
    home = tempfile.mkdtemp(prefix="qel-lo-home-")
    office, ended = None, False
    try:
        office, ctx = start_office(home)
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        # A copy of its own: no lock file of an office that ended badly stands in the way.
        book = os.path.join(home, os.path.basename(path))
        shutil.copyfile(path, book)
        t0 = time.perf_counter()
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(book), "_blank", 0, (prop("Hidden", True),))
        if doc is None:
            sys.exit("lo_table_bench.py: the office did not open " + path)
        doc.calculateAll()
        print("lo_open_ms %.1f" % ((time.perf_counter() - t0) * 1000))
        sheet = doc.Sheets.getByName("Table")
        undo = doc.UndoManager
        key_row = rows // 2  # 0-based: the sheet row of table row rows // 2, the VLOOKUP's key
        half = rows // 2

        cpu = [0.0]  # the processor time of the last step timed, its median

        def timed(action, check, undo_after=True):
            times, cpus = [], []
            for k in range(runs):
                c = tree_cpu_ms(office.pid)
                t = time.perf_counter()
                action(k)
                times.append((time.perf_counter() - t) * 1000)
                cpus.append(tree_cpu_ms(office.pid) - c)
                seen = check()
                if undo_after:
                    undo.undo()
            cpu[0] = statistics.median(cpus)
            return statistics.median(times), seen

        undo_runs = {}  # step: the wall and processor times of its undos

        def timed_undo(step):
            """The Undo of the step just taken, the formulas calculated, timed; prints the medians so far."""
            c = tree_cpu_ms(office.pid)
            t = time.perf_counter()
            undo.undo()
            doc.calculate()
            runs = undo_runs.setdefault(step, ([], []))
            runs[0].append((time.perf_counter() - t) * 1000)
            runs[1].append(tree_cpu_ms(office.pid) - c)
            return ""

        def add_rates():
            doc.Sheets.insertNewByName("Rates", 1)
            rates = doc.Sheets.getByName("Rates")
            for r in range(1, 9):
                rates.getCellByPosition(0, r).setValue(r)
                rates.getCellByPosition(1, r).setValue(0.5 * (r + 1))

        def add_lookups(last):
            """=VLOOKUP(A<r>,Rates!$A$2:$B$9,2,FALSE) in P2:P<last>."""
            sheet.getCellRangeByName("P2:P%d" % last).setFormulaArray(
                tuple(("=VLOOKUP(A%d;$Rates.$A$2:$B$9;2;0)" % r,) for r in range(2, last + 1)))
            doc.calculate()
            undo.clear()

        for step in steps:
            if step == "entry":
                def entry(k):
                    sheet.getCellByPosition(4, key_row).setValue(7 + k)
                    doc.calculate()
                    summary(sheet)
                ms, seen = timed(entry, lambda: summary(sheet), undo_after=False)
            elif step == "paste":
                # The office's own copy of cells within a sheet (copyRange: contents,
                # formats, what a paste brings), each run onto empty columns of its own
                # (V, AB, AH). Its Copy and Paste commands end it badly at this size
                # when it runs headless (the clipboard's timer aborts).
                targets = [21, 27, 33]
                source = sheet.getCellRangeByName("A2:E%d" % (half + 1)).RangeAddress

                def paste(k):
                    sheet.copyRange(sheet.getCellByPosition(targets[k % 3], half + 9).CellAddress, source)
                ms, seen = timed(paste, lambda: "%s %s" % (
                    sheet.getCellByPosition(21, 2 * half + 8).getValue(),
                    sheet.getCellByPosition(23, 2 * half + 8).getString()), undo_after=False)
            elif step == "delete":
                def delete(k):
                    sheet.Columns.removeByIndex(3, 1)
                    doc.calculate()
                ms, seen = timed(delete, lambda: "%s %s" % (
                    sheet.getCellByPosition(3, key_row).getValue(), summary(sheet, 1)) + timed_undo("delete"),
                    undo_after=False)
            elif step == "clear":
                add_rates()
                add_lookups(rows + 1)
                cells = sheet.getCellRangeByName("P2:P%d" % (rows + 1))

                def clear(k):
                    cells.clearContents(1 | 2 | 4 | 16)  # values, dates, texts, formulas
                    doc.calculate()
                ms, seen = timed(clear, lambda: "cleared" if sheet.getCellByPosition(15, rows).getFormula() == ""
                                 else "left")
                seen += " %g" % sheet.getCellByPosition(15, 8).getValue()  # back after the undo
                doc.Sheets.removeByName("Rates")
                sheet.getCellRangeByName("P:P").clearContents(1 | 2 | 4 | 16)
                undo.clear()
            elif step == "dropsheet":
                add_rates()
                add_lookups(min(rows, 10000) + 1)

                def drop(k):
                    doc.Sheets.removeByName("Rates")
                    doc.calculate()

                ms, seen = timed(drop, lambda: sheet.getCellByPosition(15, 8).getString() + timed_undo("dropsheet"),
                                 undo_after=False)
            else:
                sys.exit("lo_table_bench.py: unknown step %s (known: %s)" % (step, ",".join(STEPS)))
            print("lo_%s_ms %.1f" % (step, ms))
            print("lo_%s_cpu_ms %.1f" % (step, cpu[0]))
            if step in undo_runs:
                print("lo_%s_undo_ms %.1f" % (step, statistics.median(undo_runs[step][0])))
                print("lo_%s_undo_cpu_ms %.1f" % (step, statistics.median(undo_runs[step][1])))
            print("lo_%s_check %s" % (step, seen), flush=True)
        print("lo_version %s" % subprocess.run(["soffice", "--version"], capture_output=True,
                                               text=True).stdout.split()[1])
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the office ends while answering
        ended = True
    finally:
        if office:
            try:
                office.wait(timeout=30 if ended else 1)
            except subprocess.TimeoutExpired:
                office.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
