#!/usr/bin/python3
"""Turns workbook files into the fuzz target's part lists ("@@name" lines
followed by each part): seeds.py OUT_DIR FILE.xlsx..."""
import os
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for path in sys.argv[2:]:
    with zipfile.ZipFile(path) as z:
        parts = b"".join(b"@@" + n.encode() + b"\n" + z.read(n) + b"\n" for n in z.namelist())
    with open(os.path.join(out, os.path.basename(path) + ".parts"), "wb") as f:
        f.write(parts)
