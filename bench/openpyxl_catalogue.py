#!/usr/bin/python3
"""Catalogue workbooks through openpyxl, for the start-up benchmark.

  openpyxl_catalogue.py write PATH   writes a catalogue of 528 propellers and 309,287 point
                                     rows, laid out like bench/catalogue_workbooks.h
  openpyxl_catalogue.py read PATH    reads column A of the eight sheets, as a reference
                                     time, and prints the number of cells read
"""
import math
import sys

import openpyxl

SHEETS = ["DIAMETER", "PITCH", "STARTNUM", "ENDNUM", "V", "RPM", "HP", "EFF"]
PROPELLERS = 528
POINTS = 309287


def write(path):
    sizes = [POINTS // PROPELLERS + (1 if p < POINTS % PROPELLERS else 0)
             for p in range(PROPELLERS)]
    first = []
    row = 1
    for size in sizes:
        first.append(row)
        row += size
    wb = openpyxl.Workbook(write_only=True)

    def sheet(name, values):
        ws = wb.create_sheet(name)
        ws.append([name])
        for v in values:
            ws.append([v])

    def points(value):
        for size in sizes:
            for j in range(size):
                yield value(j // 30, j % 30)

    sheet("DIAMETER", (5 + (p % 31) * 0.5 for p in range(PROPELLERS)))
    sheet("PITCH", (str(3 + p % 12) for p in range(PROPELLERS)))
    sheet("STARTNUM", first)
    sheet("ENDNUM", (f + s - 1 for f, s in zip(first, sizes)))
    sheet("V", points(lambda run, step: 4.0 + 1.9 * step))
    sheet("RPM", points(lambda run, step: 4000.0 + 1000.0 * (run % 12)))
    sheet("HP", points(lambda run, step: 0.02 * (1 + 0.25 * (run % 12)) ** 3 * (1.0 - 0.01 * step)))
    sheet("EFF", points(lambda run, step:
                        0.8 * math.sin(3.14159 * (step + 1) / (30.0 + 3.0 * (run % 12)) * 0.95) + 0.02))
    wb.save(path)


def read(path):
    wb = openpyxl.load_workbook(path, read_only=True)
    cells = 0
    for name in SHEETS:
        for (value,) in wb[name].iter_rows(min_row=2, max_col=1, values_only=True):
            cells += value is not None
    print(cells)


if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2])
