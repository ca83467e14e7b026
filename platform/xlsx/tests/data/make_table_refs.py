#!/usr/bin/python3
"""Writes table_refs.xlsx: a table and formulas that name it, as the desktop
spreadsheet writes them, without saved values.

Sheet S    the table Orders at A1:D4: Part, Qty (2, 3, 5), Cost (10, 20, 30) and
           the calculated column Amount =Orders[[#This Row],[Qty]]*Orders[[#This Row],[Cost]];
           F1 =SUM(Orders[Qty]), F2 =Orders[[#Headers],[Cost]], F3 =CostTotal.
Names      CostTotal = SUBTOTAL(109,Orders[Cost]).

Run with Debian's python3 (python3-openpyxl): make_table_refs.py [OUT.xlsx]
(beside this script unless OUT is given; the window's scenario opens another).
"""
import os
import sys

from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.table import Table, TableColumn, TableFormula

PER_ROW = "Orders[[#This Row],[Qty]]*Orders[[#This Row],[Cost]]"


def main():
    book = Workbook()
    ws = book.active
    ws.title = "S"
    ws.append(["Part", "Qty", "Cost", "Amount"])
    for part, qty, cost in (("P2", 2, 10), ("P3", 3, 20), ("P4", 5, 30)):
        ws.append([part, qty, cost, "=" + PER_ROW])
    ws["F1"] = "=SUM(Orders[Qty])"
    ws["F2"] = "=Orders[[#Headers],[Cost]]"
    ws["F3"] = "=CostTotal"
    table = Table(displayName="Orders", name="Orders", ref="A1:D4")
    table.tableColumns = [TableColumn(id=i + 1, name=n) for i, n in enumerate(["Part", "Qty", "Cost"])]
    table.tableColumns.append(TableColumn(id=4, name="Amount", calculatedColumnFormula=TableFormula(attr_text=PER_ROW)))
    ws.add_table(table)
    book.defined_names.append(DefinedName("CostTotal", attr_text="SUBTOTAL(109,Orders[Cost])"))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "table_refs.xlsx")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    book.save(out)


if __name__ == "__main__":
    main()
