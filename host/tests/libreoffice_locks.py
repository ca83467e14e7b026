#!/usr/bin/python3
"""LibreOffice and qelWorkbench on one file: each sees the other's lock file.

Usage: libreoffice_locks.py LO_DIR QELWORKBENCH WORKDIR
LO_DIR holds lo_dump.py; WORKDIR is made anew.

1. LibreOffice opens shared.xlsx: File > Open of it in qelWorkbench asks,
   naming the owner of LibreOffice's lock, and opens nothing on No; File >
   Save As onto it asks the same way, and on Cancel leaves LibreOffice's file
   and lock as they were.
2. LibreOffice still holds shared.xlsx: qelWorkbench opens it anyway, edits
   and closes it. LibreOffice's lock stays exactly as LibreOffice wrote it all
   the while, the next File > Open here asks again, and LibreOffice's own save
   of the file still works.
3. LibreOffice still holds shared.xlsx: a qelWorkbench that opened it anyway
   crashes, and the next start of qelWorkbench leaves LibreOffice's lock as it
   is; LibreOffice's own save still works.
4. qelWorkbench has shared.xlsx open (and ends as a crash ends it, leaving its
   lock): LibreOffice does not open the file for editing. The next start of
   qelWorkbench removes that lock, and then LibreOffice does.
"""
import os
import pwd
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, sys.argv[1])
from lo_dump import Office  # noqa: E402

EXE, WORK = sys.argv[2], sys.argv[3]
SHARED = os.path.join(WORK, "shared.xlsx")
LOCK = os.path.join(WORK, ".~lock.shared.xlsx#")


def scenario(name, text, watch=None, folders=None):
    """Runs the scenario; `watch` is called over and over while it runs.

    `folders`: the scenario whose user folders it shares, as the next start of
    the same user does; its own by default."""
    path = os.path.join(WORK, name + ".txt")
    with open(path, "w") as f:
        f.write(text)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    for var in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"):
        env[var] = os.path.join(WORK, folders or name, var.lower())
    run = subprocess.Popen([EXE, "--no-splash", "--scenario", path, "--work", WORK], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    start = time.monotonic()
    while watch and run.poll() is None and time.monotonic() - start < 120:
        watch()
        time.sleep(0.02)
    out, _ = run.communicate(timeout=120)
    return run.returncode, out.strip().splitlines()[-1:]


def lock_line():
    with open(LOCK, encoding="utf-8") as f:
        return f.read()


def lock_fields():
    return lock_line().rstrip(";").split(",")


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = "shared"
    wb.save(SHARED)
    failures = []
    office = Office()
    try:
        doc = office.load(SHARED)
        if doc is None or not os.path.exists(LOCK):
            raise RuntimeError("LibreOffice opened no lock")
        _, user, host, date = lock_fields()[:4]
        if user == pwd.getpwuid(os.geteuid()).pw_name and host == socket.gethostname():
            who = "by you (%s) on this computer since %s" % (user, date)
        else:
            who = "by %s on %s since %s" % (user, host, date)
        code, last = scenario("asked", 'answer No\nfile shared.xlsx\nmenu File "Open\u2026"\n'
                                        'expect-box-containing "Qel Workbench" "\\"shared.xlsx\\" is locked for editing %s"\n'
                                        'expect-workbooks Book1\n' % who)
        if code != 0:
            failures.append("qelWorkbench did not see LibreOffice's lock: %s" % last)
        lock = lock_line()
        code, last = scenario("replacing", 'type A1 mine\nanswer Cancel\nfile shared.xlsx\n'
                                           'menu File "Save As\u2026"\n'
                                           'expect-box-containing "Qel Workbench" "\\"shared.xlsx\\" is locked for editing %s"\n'
                                           'expect-saved no\n' % who)
        if code != 0:
            failures.append("qelWorkbench's Save As did not see LibreOffice's lock: %s" % last)
        if openpyxl.load_workbook(SHARED).active["A1"].value != "shared":
            failures.append("qelWorkbench's Save As replaced the file LibreOffice has open")
        if not os.path.exists(LOCK) or lock_line() != lock:
            failures.append("qelWorkbench's Save As took LibreOffice's lock")

        seen = set()

        def look():
            try:
                seen.add(lock_line())
            except FileNotFoundError:
                seen.add("(none)")

        code, last = scenario("anyway", 'answer Yes\nopen shared.xlsx\n'
                                        'expect-box-containing "Qel Workbench" "\\"shared.xlsx\\" is locked for editing"\n'
                                        'type A1 mine\nwait 1\nanswer No\nclose\n'
                                        'expect-box-containing "Qel Workbench" "save the changes"\n', look)
        look()
        if code != 0:
            failures.append("qelWorkbench did not open, edit and close the file LibreOffice holds: %s" % last)
        if seen != {lock}:
            failures.append("LibreOffice's lock %r became %s while qelWorkbench had the file open"
                            % (lock, sorted(seen - {lock})))
        code, last = scenario("asked-again", 'answer No\nfile shared.xlsx\nmenu File "Open\u2026"\n'
                                             'expect-box-containing "Qel Workbench" "\\"shared.xlsx\\" is locked for editing %s"\n'
                                             'expect-workbooks Book1\n' % who)
        if code != 0:
            failures.append("qelWorkbench's next Open did not see LibreOffice's lock: %s" % last)
        doc.getSheets().getByIndex(0).getCellByPosition(1, 0).setString("saved by LibreOffice")
        try:
            doc.store()
        except Exception as e:
            failures.append("LibreOffice's own save failed after qelWorkbench closed the file: %s" % e)
        if openpyxl.load_workbook(SHARED).active["B1"].value != "saved by LibreOffice":
            failures.append("LibreOffice's own save did not reach the file")

        lock = lock_line()
        code, last = scenario("crashed-over", 'answer Yes\nopen shared.xlsx\n'
                                              'expect-box-containing "Qel Workbench" "\\"shared.xlsx\\" is locked for editing"\n'
                                              'crash\n')
        if code != 0:
            failures.append("qelWorkbench did not open the file LibreOffice holds: %s" % last)
        code, last = scenario("restart-over", "recover\nexpect-no-box\n", folders="crashed-over")
        if code != 0:
            failures.append("qelWorkbench's start after the crash failed: %s" % last)
        if not os.path.exists(LOCK) or lock_line() != lock:
            failures.append("qelWorkbench's start after a crash touched LibreOffice's lock")
        doc.getSheets().getByIndex(0).getCellByPosition(2, 0).setString("saved after the crash")
        try:
            doc.store()
        except Exception as e:
            failures.append("LibreOffice's own save failed after qelWorkbench's crash and start: %s" % e)
        doc.close(True)

        code, last = scenario("holding", "open shared.xlsx\ncrash\n")
        if code != 0 or not os.path.exists(LOCK):
            failures.append("qelWorkbench left no lock while it had the file open: %s" % last)
        else:
            held = office.load(SHARED)
            if held is not None and not held.isReadonly():
                failures.append("LibreOffice opened the file for editing over qelWorkbench's lock %s" % lock_fields())
            if held is not None:
                held.close(True)
            code, last = scenario("restart", "recover\nexpect-no-box\n", folders="holding")
            if code != 0 or os.path.exists(LOCK):
                failures.append("qelWorkbench's next start left the lock its crashed run left: %s" % last)
                os.remove(LOCK)
            free = office.load(SHARED)
            if free is None or free.isReadonly():
                failures.append("LibreOffice did not open the file for editing without a lock")
            else:
                free.close(True)
    finally:
        office.close()
    for f in failures:
        print(f)
    print("passed" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
