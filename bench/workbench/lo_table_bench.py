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
    pasteundo  the undo of that paste (the view's transferable inserted; the
               document's undo manager), and (pasteundo_redo) its redo
    textpaste  the same cells' shown texts put in from V as typed (setFormulaArray)
    fillundo   the undo of the Price column's first half filled down (fillAuto)
    bigcopy    A1:J(ROWS+1) copied to P1 by copyRange (lo_bigpaste), once
    open       nothing more: lo_open_ms is the load and a calculation of all
    sumproduct on the workbook of sumproduct_book.py: lo_sumproduct_open_ms the
            load and a calculation of all; the step a number put into A2, the
            formulas calculated, and (sumproduct_undo) its Undo
    clear   P2:P<ROWS+1> holding =VLOOKUP(A<r>,Rates!$A$2:$B$9,2,FALSE) (put in
            untimed, with the sheet "Rates"), cleared, the formulas calculated
    dropsheet  the sheet "Rates" that the first 10,000 rows' VLOOKUPs read
            deleted, the formulas calculated; and (dropsheet_undo) its Undo, as
            delete gives delete_undo
Each the median of RUNS (3), each delete undone untimed through the document's
undo manager. Prints "key value" lines as table_bench does: lo_<step>_ms,
lo_<step>_cpu_ms (the office's processes' processor time) and
lo_<step>_check, lo_open_ms, lo_version.

    lo_table_bench.py BOOK.xlsx ROWS [RUNS] [step,...]

Needs LibreOffice Calc and python3-uno; CI does not run it.
"""
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import uno  # python3-uno

STEPS = ["entry", "paste", "delete", "pasteundo", "textpaste", "fillundo", "bigcopy", "open", "clear", "dropsheet",
         "sumproduct", "replace"]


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


def office_cpu_ms(root):
    """Processor time (user and system) of the office process and its descendants, in ms."""
    tick = os.sysconf("SC_CLK_TCK")
    children, cpu = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(name))
        cpu[int(name)] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += cpu.get(pid, 0)
        todo.extend(children.get(pid, []))
    return total * 1000.0 / tick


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
        t0, c0 = time.perf_counter(), office_cpu_ms(office.pid)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(book), "_blank", 0, (prop("Hidden", True),))
        if doc is None:
            sys.exit("lo_table_bench.py: the office did not open " + path)
        doc.calculateAll()
        open_ms, open_cpu_ms = (time.perf_counter() - t0) * 1000, office_cpu_ms(office.pid) - c0
        print("lo_open_ms %.1f" % open_ms)
        print("lo_open_cpu_ms %.1f" % open_cpu_ms)
        sheet = doc.Sheets.getByName("Table")
        undo = doc.UndoManager
        key_row = rows // 2  # 0-based: the sheet row of table row rows // 2, the VLOOKUP's key
        half = rows // 2

        cpu = [0.0]

        def timed(action, check, undo_after=True, prepare=None, count=None):
            times, cpus = [], []
            for k in range(count or runs):
                if prepare:
                    prepare(k)
                t, c = time.perf_counter(), office_cpu_ms(office.pid)
                action(k)
                times.append((time.perf_counter() - t) * 1000)
                cpus.append(office_cpu_ms(office.pid) - c)
                seen = check()
                if undo_after:
                    undo.undo()
            cpu[0] = statistics.median(cpus)
            return statistics.median(times), seen

        undo_runs = {}  # step: the wall and processor times of its undos

        def timed_undo(step):
            """The Undo of the step just taken, the formulas calculated, timed."""
            c = office_cpu_ms(office.pid)
            t = time.perf_counter()
            undo.undo()
            doc.calculate()
            runs_of = undo_runs.setdefault(step, ([], []))
            runs_of[0].append((time.perf_counter() - t) * 1000)
            runs_of[1].append(office_cpu_ms(office.pid) - c)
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
            elif step == "replace":
                # Replace All of "Pump 1" by "Fan 1" over the sheet, its Undo and its Redo.
                def replace(k):
                    search = sheet.createReplaceDescriptor()
                    search.setSearchString("Pump 1")
                    search.setReplaceString("Fan 1")
                    sheet.replaceAll(search)
                    doc.calculate()

                def redo_timed():
                    c, t = office_cpu_ms(office.pid), time.perf_counter()
                    undo.redo()
                    doc.calculate()
                    redo_runs[0].append((time.perf_counter() - t) * 1000)
                    redo_runs[1].append(office_cpu_ms(office.pid) - c)
                    redone = sheet.getCellByPosition(3, 10).getString()
                    undo.undo()
                    return " redone " + redone

                redo_runs = ([], [])
                ms, seen = timed(replace, lambda: "%s %s" % (sheet.getCellByPosition(3, 1).getString(),
                                                             sheet.getCellByPosition(3, 10).getString())
                                 + timed_undo("replace") + redo_timed(), undo_after=False)
                undo_runs["replace_redo"] = redo_runs
            elif step == "pasteundo":
                # A paste the undo manager records: the view's own transferable of
                # the cells, inserted at V (copyRange is not recorded for undo).
                controller = doc.getCurrentController()

                def paste_untimed(k):
                    controller.select(sheet.getCellRangeByName("A2:E%d" % (half + 1)))
                    cells = controller.getTransferable()
                    controller.select(sheet.getCellByPosition(21, half + 9))
                    controller.insertTransferable(cells)
                def redo_timed():
                    """The Redo of the paste just undone, timed, then undone again untimed."""
                    shown = "'%s'" % sheet.getCellByPosition(21, 2 * half + 8).getString()
                    c, t = office_cpu_ms(office.pid), time.perf_counter()
                    undo.redo()
                    redo_runs[0].append((time.perf_counter() - t) * 1000)
                    redo_runs[1].append(office_cpu_ms(office.pid) - c)
                    undo.undo()
                    return shown

                redo_runs = ([], [])
                ms, seen = timed(lambda k: undo.undo(), redo_timed, undo_after=False, prepare=paste_untimed)
                undo_runs["pasteundo_redo"] = redo_runs
            elif step == "textpaste":
                # The texts the table's first half shows (table_book.py's rows), as a copy gives them.
                sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
                import table_book
                shown = tuple((str(i), (table_book.START + datetime.timedelta(days=i % 3650)).strftime("%Y-%m-%d"),
                               table_book.row_values(i)[0], "Pump %d" % (i % 40 + 1), str(table_book.row_values(i)[1]))
                              for i in range(1, half + 1))
                target = sheet.getCellRangeByPosition(21, half + 9, 25, 2 * half + 8)
                ms, seen = timed(lambda k: target.setFormulaArray(shown), lambda: "%s %s" % (
                    sheet.getCellByPosition(21, 2 * half + 8).getValue(),
                    sheet.getCellByPosition(23, 2 * half + 8).getString()))
            elif step == "fillundo":
                FillDirection = uno.Enum("com.sun.star.sheet.FillDirection", "TO_BOTTOM")
                column = sheet.getCellRangeByName("F2:F%d" % (half + 1))
                ms, seen = timed(lambda k: undo.undo(), lambda: sheet.getCellByPosition(5, 2).getValue(),
                                 undo_after=False, prepare=lambda k: column.fillAuto(FillDirection, 1))
            elif step == "bigcopy":
                source = sheet.getCellRangeByName("A1:J%d" % (rows + 1)).RangeAddress
                ms, seen = timed(lambda k: sheet.copyRange(sheet.getCellByPosition(15, 0).CellAddress, source),
                                 lambda: "%s %s" % (sheet.getCellByPosition(15, rows).getValue(),
                                                    sheet.getCellByPosition(22, rows).getString()), count=1)
                step = "bigpaste"
            elif step == "sumproduct":
                print("lo_sumproduct_open_ms %.1f\nlo_sumproduct_open_cpu_ms %.1f" % (open_ms, open_cpu_ms))
                amount = sheet.getCellByPosition(0, 1)

                def entry(k):
                    amount.setValue(3 + 2 * k)
                    doc.calculate()
                ms, seen = timed(entry, lambda: "%g %g" % (sheet.getCellByPosition(5, 1).getValue(),
                                                           sheet.getCellByPosition(5, 100).getValue()) +
                                 timed_undo("sumproduct"), undo_after=False)
                seen += " %g" % sheet.getCellByPosition(5, 1).getValue()
            elif step == "open":
                print("lo_open_check %g %g" % (sheet.getCellByPosition(3, 1).getValue(),
                                               sheet.getCellByPosition(3, rows).getValue()))
                continue
            else:
                sys.exit("lo_table_bench.py: unknown step %s (known: %s)" % (step, ",".join(STEPS)))
            print("lo_%s_ms %.1f" % (step, ms))
            print("lo_%s_cpu_ms %.1f" % (step, cpu[0]))
            if step in undo_runs:
                print("lo_%s_undo_ms %.1f" % (step, statistics.median(undo_runs[step][0])))
                print("lo_%s_undo_cpu_ms %.1f" % (step, statistics.median(undo_runs[step][1])))
            if step + "_redo" in undo_runs:
                print("lo_%s_redo_ms %.1f" % (step, statistics.median(undo_runs[step + "_redo"][0])))
                print("lo_%s_redo_cpu_ms %.1f" % (step, statistics.median(undo_runs[step + "_redo"][1])))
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
