#!/usr/bin/python3
"""Writes the large-table workbook of the table benchmark with XlsxWriter (a
third program's writer, not ours), as other programs hand such tables over.

    table_book.py OUT.xlsx ROWS

One sheet "Table": a header row and ROWS rows of ten columns, A:J
    A  Id        1, 2, ... (sorted, the lookup key)
    B  Date      a date a day, "yyyy-mm-dd"
    C  Region    North, South, East or West (a validation list)
    D  Product   "Pump 1" ... "Pump 40"
    E  Quantity  a whole number 1..100 (a conditional format: > 90 in red)
    F  Price     a number "0.00"
    G  Amount    =E*F of its row
    H  Change    =G of its row - G of the row above (reads another row)
    I  Class     =IF(E>50,"high","low")
    J  Cost      a number "0.00"
with an autofilter over the table; beside it (L1:N7) SUMIFS and COUNTIFS of
each region over whole columns and a VLOOKUP of the Id in L8 over the whole
table ($A:$J); and a line chart of the whole Price column anchored at L10.
Formulas carry their values, as a spreadsheet program saves them.
"""
import datetime
import sys

import xlsxwriter  # python3-xlsxwriter

REGIONS = ["North", "South", "East", "West"]
START = datetime.datetime(2020, 1, 1)


def row_values(i):
    """Region, quantity, price of table row i (1-based)."""
    return REGIONS[i % 4], (i * 37) % 100 + 1, ((i * 7919) % 10000) / 100.0


def main():
    path, rows = sys.argv[1], int(sys.argv[2])
    last = rows + 1  # the last sheet row of the table
    key = rows // 2

    # The summary's values first: the rows are written in order, in constant memory.
    sums = {k: 0 for k in REGIONS}
    over = {k: 0 for k in REGIONS}
    for i in range(1, rows + 1):
        region, q, p = row_values(i)
        sums[region] += q
        over[region] += q > 50
    _, kq, kp = row_values(key)

    book = xlsxwriter.Workbook(path, {"constant_memory": True})
    ws = book.add_worksheet("Table")
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    money = book.add_format({"num_format": "0.00"})
    bold = book.add_format({"bold": True})
    red = book.add_format({"font_color": "#C00000"})
    ws.set_column("A:A", 8)
    ws.set_column("B:B", 11)
    ws.set_column("L:N", 10)

    header = ["Id", "Date", "Region", "Product", "Quantity", "Price", "Amount", "Change", "Class", "Cost"]
    for c, text in enumerate(header):
        ws.write_string(0, c, text, bold)
    for c, text in enumerate(["Region", "Quantity", "Over 50"]):
        ws.write_string(0, 11 + c, text, bold)

    above = 0.0
    for i in range(1, rows + 1):
        region, q, p = row_values(i)
        amount = q * p
        s = i + 1  # the sheet row
        ws.write_number(i, 0, i)
        ws.write_datetime(i, 1, START + datetime.timedelta(days=i % 3650), date)
        ws.write_string(i, 2, region)
        ws.write_string(i, 3, "Pump %d" % (i % 40 + 1))
        ws.write_number(i, 4, q)
        ws.write_number(i, 5, p, money)
        ws.write_formula(i, 6, "=E%d*F%d" % (s, s), None, amount)
        ws.write_formula(i, 7, "=G2" if i == 1 else "=G%d-G%d" % (s, s - 1), None, amount - above)
        ws.write_formula(i, 8, '=IF(E%d>50,"high","low")' % s, None, "high" if q > 50 else "low")
        ws.write_number(i, 9, round(p * 0.6, 2), money)
        above = amount
        if i <= 4:
            name = REGIONS[i - 1]
            ws.write_string(i, 11, name)
            ws.write_formula(i, 12, "=SUMIFS($E:$E,$C:$C,L%d)" % s, None, sums[name])
            ws.write_formula(i, 13, '=COUNTIFS($C:$C,L%d,$E:$E,">50")' % s, None, over[name])
        elif i == 6:
            ws.write_string(i, 11, "Id", bold)
            ws.write_string(i, 12, "Amount", bold)
        elif i == 7:
            ws.write_number(i, 11, key)
            ws.write_formula(i, 12, "=VLOOKUP(L8,$A:$J,7,FALSE)", None, kq * kp)

    ws.autofilter(0, 0, last - 1, 9)
    ws.data_validation(1, 2, last - 1, 2, {"validate": "list", "source": REGIONS})
    ws.conditional_format(1, 4, last - 1, 4, {"type": "cell", "criteria": ">", "value": 90, "format": red})
    chart = book.add_chart({"type": "line"})
    chart.add_series({"name": "Price", "categories": ["Table", 1, 0, last - 1, 0],
                      "values": ["Table", 1, 5, last - 1, 5]})
    chart.set_title({"name": "Price"})
    chart.set_legend({"none": True})
    ws.insert_chart("L10", chart)
    book.close()


if __name__ == "__main__":
    main()
