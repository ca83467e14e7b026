#!/usr/bin/python3
"""Writes lo_macros.xlsm, a macro-enabled workbook as LibreOffice saves it:
sheet "Data" with A1 "Pump" and A2 42, and a Basic module "Pumps" whose macro
Shout is written into the package's xl/vbaProject.bin.

Run with Debian's python3 (python3-uno, LibreOffice): make_lo_macros.py
"""
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lo"))
import lo_dump  # noqa: E402

MODULE = 'Option VBASupport 1\nSub Shout()\n    MsgBox "pumped"\nEnd Sub\n'


def main():
    path = os.path.join(HERE, "lo_macros.xlsm")
    office = lo_dump.Office()
    try:
        doc = office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                  (office.prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "Data"
        sheet.getCellRangeByName("A1").String = "Pump"
        sheet.getCellRangeByName("A2").Value = 42
        libraries = doc.BasicLibraries
        if not libraries.hasByName("Standard"):
            libraries.createLibrary("Standard")
        standard = libraries.getByName("Standard")
        standard.insertByName("Pumps", MODULE)
        # The package gets a macro project only from libraries in VBA mode.
        libraries.VBACompatibilityMode = True
        libraries.ProjectName = "Standard"
        # Each module of a VBA project says what kind it is.
        from com.sun.star.script import ModuleInfo
        from com.sun.star.script.ModuleType import NORMAL
        info = ModuleInfo()
        info.ModuleType = NORMAL
        standard.insertModuleInfo("Pumps", info)
        doc.storeToURL(office.uno.systemPathToFileUrl(path),
                       (office.prop("FilterName", "Calc MS Excel 2007 VBA XML"),))
        doc.close(True)
    finally:
        office.close()
    with zipfile.ZipFile(path) as z:
        if "xl/vbaProject.bin" not in z.namelist():
            sys.exit("LibreOffice wrote no xl/vbaProject.bin")
    print(path)


if __name__ == "__main__":
    main()
