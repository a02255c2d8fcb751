#!/usr/bin/python3
"""Writes the small workbook fixtures of the reader tests into tests/data/, and the seed
corpus of the workbook fuzzer into fuzz/corpus/workbook/.

Run with Debian's python3 (python3-openpyxl): /usr/bin/python3 tools/make_test_fixtures.py
The outputs are committed; the tests never run this script.

- openpyxl_cells.xlsx: one sheet "Cells" with the value list that the reader tests also
  write with libxlsxwriter, as openpyxl writes it (absolute relationship targets), plus
  cells in column B that the reader must ignore.
- openpyxl_catalogue.xlsx: a two-propeller catalogue with an extra sheet, the eight
  sheets in a shuffled order and a numeric header.
- formulas_cached.xlsx: written here part by part as spreadsheet applications write such
  files: formula cells with cached number, text, boolean and error results, a formula
  without a cached value, shared strings with rich-text runs, a styled blank cell.
"""
import os
import sys
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data")

# Keep in step with writer_values() in tests/core/tst_workbook.cpp.
CELL_VALUES = [1.5, "6", True, None, -2.5e-300, "Ünï & <x>", 42, False,
               1e300]


def cells_fixture(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Cells"
    ws["A1"] = "value"
    for i, v in enumerate(CELL_VALUES):
        if v is not None:
            ws.cell(row=i + 2, column=1, value=v)
    ws["B2"] = "ignored"
    ws["B20"] = 99  # beyond the last row of column A
    wb.save(path)


def catalogue_fixture(path):
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "Notes"
    notes["A1"] = "not a table"
    notes["A2"] = "text"
    sheets = {
        "EFF": [0.5, 0.6, 0.55, 0.7, 0.65],
        "PITCH": ["6", "8"],
        "HP": [0.1, 0.2, 0.15, 0.3, 0.25],
        "STARTNUM": [1, 3],
        "V": [10, 20, 10, 20, 30],
        "DIAMETER": [10, 10.5],
        "ENDNUM": [2, 5],
        "RPM": [5000, 5000, 6000, 6000, 6000],
    }
    for name, values in sheets.items():
        ws = wb.create_sheet(name)
        ws["A1"] = 2024  # a numeric header, ignored
        for i, v in enumerate(values):
            ws.cell(row=i + 2, column=1, value=v)
    wb.save(path)


NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def zip_entry(name, compression):
    """An entry with a fixed time stamp, so that the hand-written files come out the same."""
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
    info.compress_type = compression
    return info


def formulas_fixture(path):
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
            '</Types>',
        "_rels/.rels":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">'
            f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>',
        "xl/workbook.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{NS}" xmlns:r="{REL}">'
            '<sheets><sheet name="Formulas" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">'
            f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
            f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
            '</Relationships>',
        "xl/sharedStrings.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="{NS}" count="3" uniqueCount="3">'
            '<si><t>header</t></si>'
            '<si><r><rPr><b/></rPr><t>10 </t></r><r><t xml:space="preserve">X </t></r><r><t>6</t></r>'
            '<rPh sb="0" eb="1"><t>phonetic</t></rPh></si>'
            '<si><t xml:space="preserve"> </t></si>'
            '</sst>',
        "xl/worksheets/sheet1.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{NS}">'
            '<dimension ref="A1:B9"/><sheetData>'
            '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
            '<row r="2"><c r="A2"><f>1+1</f><v>2</v></c><c r="B2"><v>7</v></c></row>'
            '<row r="3"><c r="A3" t="str"><f>"10"&amp;" X 6"</f><v>10 X 6</v></c></row>'
            '<row r="4"><c r="A4" t="b"><f>1=1</f><v>1</v></c></row>'
            '<row r="5"><c r="A5" t="e"><f>1/0</f><v>#DIV/0!</v></c></row>'
            '<row r="6"><c r="A6"><f>A2*2</f></c></row>'
            '<row r="7"><c r="A7" s="1"/></row>'
            '<row r="8"><c r="A8" t="s"><v>1</v></c></row>'
            '<row r="9"><c r="A9" t="s"><v>2</v></c><c r="B9" s="1"/></row>'
            '<row r="10"><c r="A10" s="1"/></row>'
            '</sheetData></worksheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(zip_entry(name, zipfile.ZIP_DEFLATED), text)


CATALOGUE = {
    "DIAMETER": [10, 10.5, "12in"],
    "PITCH": ["6", "8", "7"],
    "STARTNUM": [1, 3, 5],
    "ENDNUM": [2, 4, 6],
    "V": [10, 20, 10, 20, 15, 25],
    "RPM": [5000, 5000, 6000, 6000, 7000, 7000],
    "HP": [0.1, 0.2, 0.15, 0.3, True, 0.25],
    "EFF": [0.5, 0.6, 0.55, 0.7, 0.65, None],
}


def catalogue_seed(path, shared, compression):
    """A three-propeller catalogue written part by part, with shared or inline strings."""
    strings = []
    sheets = {}
    for name, values in CATALOGUE.items():
        rows = [f'<row r="1"><c r="A1" t="inlineStr"><is><t>{name}</t></is></c></row>']
        for i, v in enumerate(values):
            ref = f"A{i + 2}"
            if v is None:
                cell = f'<c r="{ref}" s="1"/>'
            elif isinstance(v, bool):
                cell = f'<c r="{ref}" t="b"><v>{int(v)}</v></c>'
            elif isinstance(v, str) and shared:
                strings.append(v)
                cell = f'<c r="{ref}" t="s"><v>{len(strings) - 1}</v></c>'
            elif isinstance(v, str):
                cell = f'<c r="{ref}" t="inlineStr"><is><t>{v}</t></is></c>'
            else:
                cell = f'<c r="{ref}"><v>{v!r}</v></c>'
            rows.append(f'<row r="{i + 2}">{cell}</row>')
        sheets[name] = f'<worksheet xmlns="{NS}"><sheetData>{"".join(rows)}</sheetData></worksheet>'
    names = list(sheets)
    parts = {
        "_rels/.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                       f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns="{NS}" xmlns:r="{REL}"><sheets>' + "".join(
            f'<sheet name="{n}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i, n in enumerate(names))
            + "</sheets></workbook>",
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}">' + "".join(
            f'<Relationship Id="rId{i + 1}" Type="{REL}/worksheet" '
            f'Target="{"/xl/" if not shared else ""}worksheets/sheet{i + 1}.xml"/>'
            for i in range(len(names)))
            + (f'<Relationship Id="rIdS" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
               if shared else "") + "</Relationships>",
    }
    for i, n in enumerate(names):
        parts[f"xl/worksheets/sheet{i + 1}.xml"] = sheets[n]
    if shared:
        parts["xl/sharedStrings.xml"] = f'<sst xmlns="{NS}">' + "".join(
            f"<si><t>{t}</t></si>" for t in strings) + "</sst>"
    with zipfile.ZipFile(path, "w", compression) as z:
        for name, text in parts.items():
            z.writestr(zip_entry(name, compression), text)


# Seeds that the fuzzer wraps into a workbook itself: a sheet part, optionally followed by
# a line "----" and a shared-string table.
XML_SEEDS = {
    "sheet_cells.xml":
        f'<worksheet xmlns="{NS}"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>'
        '<row r="2"><c r="A2"><v>10</v></c><c r="B2"><v>1</v></c></row>'
        '<row r="3"><c r="A3" t="s"><v>1</v></c></row><row r="5"><c r="A5" t="b"><v>1</v></c></row>'
        '<row><c t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>'
        '<row r="8"><c r="A8" t="str"><f>x</f><v>6</v></c></row>'
        '<row r="9"><c r="A9" t="e"><v>#N/A</v></c><c r="A9" s="1"/></row>'
        '<row r="10"><c r="A10"><v>1.5E+300</v></c></row></sheetData></worksheet>'
        '\n----\n'
        f'<sst xmlns="{NS}"><si><t>h</t></si><si><r><t>1</t></r><r><t xml:space="preserve"> 0</t></r></si></sst>',
    "sheet_prefixed.xml":
        f'<x:worksheet xmlns:x="{NS}"><x:sheetData><x:row r="2"><x:c r="A2"><x:v>1</x:v></x:c>'
        '</x:row><x:row r="3"><x:c r="A3"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>',
    "sheet_escapes.xml":
        f'<worksheet xmlns="{NS}"><sheetData><row r="2"><c r="A2" t="inlineStr"><is><t>'
        '<![CDATA[1<2]]>&amp;_x000D_&#x263A;</t></is></c></row><row r="70"><c r="A70">'
        '<v>3</v></c></row></sheetData></worksheet>',
}


def fuzz_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    for name in ("openpyxl_cells.xlsx", "openpyxl_catalogue.xlsx", "formulas_cached.xlsx"):
        with open(os.path.join(OUT, name), "rb") as src, open(os.path.join(folder, name), "wb") as dst:
            dst.write(src.read())
    catalogue_seed(os.path.join(folder, "catalogue_shared.xlsx"), True, zipfile.ZIP_DEFLATED)
    catalogue_seed(os.path.join(folder, "catalogue_inline_stored.xlsx"), False, zipfile.ZIP_STORED)
    for name, text in XML_SEEDS.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)


def main():
    os.makedirs(OUT, exist_ok=True)
    cells_fixture(os.path.join(OUT, "openpyxl_cells.xlsx"))
    catalogue_fixture(os.path.join(OUT, "openpyxl_catalogue.xlsx"))
    formulas_fixture(os.path.join(OUT, "formulas_cached.xlsx"))
    fuzz_seeds(os.path.join(HERE, "..", "fuzz", "corpus", "workbook"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
