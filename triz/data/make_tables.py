#!/usr/bin/env python3
"""Writes the eight TRIZ tables the library embeds, from the CSV files beside
this script, and checks every count and bound the tables must keep.

    python3 triz/data/make_tables.py        # writes triz/data/tables/1xx.xml

Each table is one line of XML in plain ASCII (root PropertyBag, records of one
element type, each with one attribute `name` and its children in a fixed
order), ended by CR LF and padded with NUL bytes to a multiple of four bytes,
as resources are aligned. The build embeds the files as they are.

Sources: contradiction-matrix.csv is the published 39 x 39 matrix, one line
per non-empty cell (cells (1,28) and (7,28) follow the variant transcriptions
27 28 35 and 26 28); the parameter and principle names, categories and ranks
are the published ones; the definitions and examples were written for this
project.
"""
import collections
import csv
import pathlib
import re
import sys
from xml.sax.saxutils import escape, quoteattr

HERE = pathlib.Path(__file__).resolve().parent


def rows(name):
    with open(HERE / name, newline="", encoding="ascii") as f:
        return list(csv.DictReader(f))


def sentences(text):
    # A sentence ends with a full stop; none of the texts abbreviates.
    return len(re.findall(r"\.(?:\s|$)", text))


def fail(message):
    sys.exit("make_tables: " + message)


def check(condition, message):
    if not condition:
        fail(message)


def table(record, items):
    body = []
    for name, children in items:
        inner = "".join(f"<{tag}>{escape(str(value))}</{tag}>" for tag, value in children)
        body.append(f"<{record} name={quoteattr(str(name))}>{inner}</{record}>")
    text = ("<PropertyBag>" + "".join(body) + "</PropertyBag>\r\n").encode("ascii")
    return text + b"\0" * (-len(text) % 4)


def main():
    parameters = rows("parameters.csv")
    principles = rows("principles.csv")
    definitions = rows("definitions.csv")
    examples = rows("examples.csv")
    with open(HERE / "contradiction-matrix.csv", newline="", encoding="ascii") as f:
        cells = [(int(r["improving"]), int(r["degrading"]), [int(p) for p in r["principles"].split()])
                 for r in csv.DictReader(f)]

    # Parameters.
    check([int(p["id"]) for p in parameters] == list(range(1, 40)), "parameters 1 to 39 in order")
    categories = collections.Counter(p["category"] for p in parameters)
    check(categories == {"Physical": 10, "Performance": 17, "Efficiency": 5, "Manufacturing": 5,
                         "Measurement": 2}, f"categories {categories}")
    for p in parameters:
        d = p["definition"]
        check(55 <= len(d) <= 217 and 1 <= sentences(d) <= 2 and d.endswith("."),
              f"parameter {p['id']} definition ({len(d)} characters, {sentences(d)} sentences)")

    # Principles.
    check([int(p["id"]) for p in principles] == list(range(1, 41)), "principles 1 to 40 in order")
    check(sorted(int(p["rank"]) for p in principles) == list(range(1, 41)), "ranks are 1 to 40")
    check(principles[34]["rank"] == "1", "principle 35 ranks first")

    # Definitions and examples.
    per_principle = {1: 3, 2: 1, 3: 3, 4: 2, 5: 2, 6: 1, 7: 2, 8: 2, 9: 2, 10: 2, 11: 1, 12: 1, 13: 3, 14: 3,
                     15: 3, 16: 1, 17: 4, 18: 5, 19: 3, 20: 2, 21: 1, 22: 3, 23: 2, 24: 2, 25: 2, 26: 3, 27: 1,
                     28: 4, 29: 1, 30: 2, 31: 2, 32: 2, 33: 1, 34: 2, 35: 4, 36: 1, 37: 2, 38: 5, 39: 2, 40: 1}
    keys = [(int(d["principle"]), int(d["definition"])) for d in definitions]
    expected = [(p, n) for p in range(1, 41) for n in range(1, per_principle[p] + 1)]
    check(keys == expected, "definitions per principle, in order")
    for d in definitions:
        t = d["text"]
        check(19 <= len(t) <= 193 and sentences(t) == 1 and t.endswith("."),
              f"definition {d['principle']}_{d['definition']} ({len(t)} characters)")
    ex_keys = [(int(e["principle"]), int(e["definition"]), int(e["example"])) for e in examples]
    check(ex_keys == sorted(ex_keys), "examples in order")
    per_definition = collections.Counter((p, d) for p, d, _ in ex_keys)
    for (p, d), n in per_definition.items():
        check([k[2] for k in ex_keys if k[:2] == (p, d)] == list(range(1, n + 1)), f"examples of {p}_{d} numbered")
        check((p, d) in keys, f"examples of unknown definition {p}_{d}")
    histogram = collections.Counter(per_definition.get(k, 0) for k in keys)
    check(histogram == {1: 36, 2: 31, 3: 17, 4: 2, 5: 2, 0: 1}, f"example histogram {histogram}")
    check(per_definition.get((38, 5), 0) == 0, "definition 5 of principle 38 has no example")
    for e in examples:
        t = e["text"]
        check(10 <= len(t) <= 255 and sentences(t) == 1 and t.endswith("."),
              f"example {e['principle']}_{e['definition']}-{e['example']} ({len(t)} characters)")
    check(examples[ex_keys.index((3, 3, 1))]["text"] == "Pencil with eraser.", "example 3_3-1")

    # The matrix.
    records = [(i, d, p) for i, d, ps in cells for p in ps]
    check(len(cells) == 1248 and len(records) == 4200, "1,248 cells, 4,200 records")
    check(records == sorted(records) and len(set(records)) == 4200, "records ascending, no repeats")
    check(all(1 <= i <= 39 and 1 <= d <= 39 and i != d and 1 <= p <= 40 for i, d, p in records), "bounds")
    sizes = collections.Counter(len(ps) for _, _, ps in cells)
    check(sizes == {1: 58, 2: 153, 3: 312, 4: 725}, f"cell sizes {sizes}")
    uses = collections.Counter(p for _, _, p in records)
    check(uses[35] == 413 and uses[20] == 19, "principles 35 and 20")

    out = HERE / "tables"
    out.mkdir(exist_ok=True)
    files = {
        101: table("DesignParameter", [(p["id"], [("ID", p["id"]), ("Parameter", p["parameter"]),
                                                   ("Definition", p["definition"]), ("Category", p["category"])])
                                       for p in parameters]),
        102: table("cIPDefinition", [(f"{d['principle']}_{d['definition']}",
                                      [("PrincipleNumber", d["principle"]), ("DefinitionNumber", d["definition"]),
                                       ("Definition", d["text"])]) for d in definitions]),
        105: table("cIPExample", [(f"{e['principle']}_{e['definition']}-{e['example']}",
                                   [("PrincipleNumber", e["principle"]), ("DefinitionNumber", e["definition"]),
                                    ("ExampleNumber", e["example"]), ("Example", e["text"])]) for e in examples]),
        110: table("cPrinciple", [(p["principle"], [("ID", p["id"]), ("Principle", p["principle"]),
                                                     ("Rank", p["rank"])]) for p in principles]),
    }
    # The matrix records are numbered from 2 across the four tables.
    counts = {106: 1032, 107: 980, 108: 1135, 109: 1053}
    numbered = list(enumerate(records, start=2))
    for resource, (first, last) in zip(counts, [(1, 10), (11, 20), (21, 30), (31, 39)]):
        part = [(n, r) for n, r in numbered if first <= r[0] <= last]
        check(len(part) == counts[resource], f"table {resource} holds {len(part)} records")
        files[resource] = table("cMatrix", [(n, [("I", i), ("D", d), ("P", p)]) for n, (i, d, p) in part])
    for resource, data in sorted(files.items()):
        (out / f"{resource}.xml").write_bytes(data)
        print(f"{resource}.xml: {len(data)} bytes")


if __name__ == "__main__":
    main()
