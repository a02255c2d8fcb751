#!/usr/bin/env python3
"""The Finder of the real program read and driven over the accessibility bus (AT-SPI).

Starts a private X server, a private session bus and the accessibility bus on it, then the
program, opens the Finder with Ctrl+F in the main window and checks: the Finder is a frame
named by its title whose fields are named in words with their units; after typing a design
point its table (read over AT-SPI: column headers, row headers, cells) is what
`quorrin-catalogue rank --by design --format csv` prints for the same inputs; a click on a
column header sorts by it and one on "rank" back; a click on a row selects it and the
plot, named by what it draws, draws the selected rows, Ctrl+Shift+A the best rows again;
Return on a row steps the main window's propeller to it; Alt+S saves the table, byte for byte rank's csv.

usage: atspi_finder.py PROGRAM CATALOGUE_TOOL RUNTIME_DIR
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when no
accessibility bus can be started here.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_window as session  # noqa: E402  (the private X server and buses)

check = session.check
pump = session.pump
walk = session.walk
text_of = session.text_of

DESIGN = {"Thrust, newtons": "2", "Velocity, metres per second": "15"}
SHOWN_ROWS = 200
ROWS_READ = 25  # rows compared cell by cell (reading all 200 over the bus takes long)
# A speech preprocessor reads these out ("left paren", "slash", "caret", "semi").
SYMBOLS = re.compile(r"[()/^;+_*=]|\w-\w|\bCtrl\b")


def shown(cell):
    """A csv cell as the table shows it: numbers with a point to three decimals (halves to
    even), shortest text; whole numbers and texts as they are."""
    try:
        x = float(cell)
    except ValueError:
        return cell
    if "." not in cell and "e" not in cell:
        return cell
    return repr(round(x * 1000) / 1000)


def csv_rows(text):
    import csv
    import io
    rows = list(csv.reader(io.StringIO(text)))
    return rows[0], rows[1:]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True)


def window_id(title):
    ids = xdotool("search", "--name", "^" + re.escape(title) + "$").stdout.split()
    return ids[0] if ids else None


def finder_of(pyatspi, application):
    for i in range(application.childCount):
        child = application.getChildAtIndex(i)
        if child is not None and child.name == "Quorrin Finder":
            return child
    return None


def table_cells(table, rows, columns):
    t = table.queryTable()
    return [[t.getAccessibleAt(r, c).name for c in range(columns)] for r in range(rows)]


def click_at(pyatspi, accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2))
    xdotool("click", "1")


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump(0.2)
        value = condition()
        if value:
            return value
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    program, tool, runtime_dir = sys.argv[1:]
    pyatspi = session.start_session(1.0)
    book = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(program))),
                        "share", "quorrin", "PROP_DATA.xlsx")
    env = session.program_environment(runtime_dir)
    quorrin, objects = session.start_program(pyatspi, program, env, 1.0)
    if objects is None:
        check(False, "the main window did not appear on the accessibility bus within 30 s")
        return 1
    application = objects[0]
    main_window = window_id("Quorrin")
    xdotool("windowfocus", "--sync", main_window)
    time.sleep(0.3)
    xdotool("key", "ctrl+f")
    finder = wait_for(lambda: finder_of(pyatspi, application), 20)
    if not check(finder is not None, "Ctrl+F opened a window named 'Quorrin Finder'"):
        return 1
    check(finder.getRole() == pyatspi.ROLE_FRAME,
          f"the Finder is a frame, whose title is read (role {finder.getRoleName()})")
    xdotool("windowfocus", "--sync", window_id("Quorrin Finder"))
    pump(1.0)
    parts = walk(finder, [])
    fields = {o.name: o for o in parts if o.getState().contains(pyatspi.STATE_EDITABLE)}
    for name in list(DESIGN) + ["Density, kilograms per cubic metre", "Mass, kilograms"]:
        check(name in fields, f"a field named '{name}' ({sorted(fields)})")
    plots = [o for o in parts if o.name.startswith("Thrust and efficiency against airspeed")]
    check(len(plots) == 1, f"one plot named by what it draws ({[o.name for o in parts]})")
    spoken = [o.name for o in parts if o.name] + [o.description for o in parts if o.description]
    symbols = [text for text in spoken if SYMBOLS.search(text)]
    check(not symbols, f"names and descriptions are written in words ({symbols})")

    # The design point, typed where the focus starts (Thrust) and in the next field.
    xdotool("key", "--delay", "30", "ctrl+a", "2", "Tab", "ctrl+a", "1", "5")
    rank = subprocess.run([tool, "rank", book, "--thrust", "2", "--velocity", "15",
                           "--density", "1.225", "--by", "design", "--format", "csv"],
                          capture_output=True, text=True)
    if not check(rank.returncode == 0, f"rank ran ({rank.stderr.strip()})"):
        return 1
    header, rows = csv_rows(rank.stdout)
    tables = [o for o in walk(finder, []) if o.getRole() == pyatspi.ROLE_TABLE]
    if not check(len(tables) == 1, f"one table in the Finder ({len(tables)})"):
        return 1
    table = tables[0]
    check(table.name == "Ranked propellers", f"the table is named ({table.name!r})")
    expected = [[shown(cell) for cell in row] for row in rows[:ROWS_READ]]
    columns = len(header)
    got = wait_for(lambda: (lambda cells: cells if cells == expected else None)(
        table_cells(table, min(ROWS_READ, len(rows)), columns)), 15)
    t = table.queryTable()
    check(got is not None, "the table over AT-SPI is rank's csv for 2 N at 15 m/s "
                           f"(first row {table_cells(table, 1, columns)} against {expected[:1]})")
    check(t.nRows == min(SHOWN_ROWS, len(rows)) and t.nColumns == columns,
          f"the table has rank's rows and columns ({t.nRows} x {t.nColumns})")
    heads = [t.getColumnHeader(c).name for c in range(t.nColumns)]
    # Named in words: "advance ratio", "efficiency, percent".
    check(all(h.startswith(key.replace("_", " ")) for h, key in zip(heads, header)) and
          "efficiency, percent" in heads and "rpm" in heads,
          f"the column headers are rank's keys with their units in words ({heads})")
    check([t.getRowHeader(r).name for r in range(3)] == ["1", "2", "3"],
          "the rows have headers 1, 2, 3")

    # Sorting by RPM: a click on its header, then on "rank" back to the answer's order.
    rpm = header.index("rpm")
    click_at(pyatspi, t.getColumnHeader(rpm))
    # Rows without an operating point (an empty RPM) sort below every number.
    ascending = wait_for(lambda: (lambda values: values if len(values) > 5 and
                                  values == sorted(values) else None)(
        [float(x) for x in (t.getAccessibleAt(r, rpm).name for r in range(ROWS_READ)) if x]), 10)
    check(ascending is not None, "a click on 'rpm' sorts by it")
    click_at(pyatspi, t.getColumnHeader(0))
    back = wait_for(lambda: [t.getAccessibleAt(r, 0).name for r in range(ROWS_READ)] ==
                    [str(r + 1) for r in range(ROWS_READ)] or None, 10)
    check(back is not None, "a click on 'rank' sorts back to the answer's order")

    # Choosing the third row: a click on it, then Return; the main window follows.
    name = t.getAccessibleAt(2, 1).name
    click_at(pyatspi, t.getAccessibleAt(2, 1))
    # The selected row is what the plot draws.
    if plots:
        check(wait_for(lambda: plots[0].name.endswith("of the selected rows") or None, 10),
              f"the click selects row 3 and the plot draws it ({plots[0].name!r})")
    time.sleep(0.3)
    xdotool("key", "Return")
    field = [o for o in walk(application, [])
             if o.name == "Propeller Name" and o.getState().contains(pyatspi.STATE_EDITABLE)]
    chosen = wait_for(lambda: field and text_of(field[0]) == name, 10)
    check(bool(chosen), f"Return on row 3 steps the main window to {name!r} "
                        f"({text_of(field[0]) if field else None!r})")

    # Ctrl+Shift+A in the table clears the selection: the plot of the best rows again.
    xdotool("windowfocus", "--sync", window_id("Quorrin Finder"))
    if plots:
        xdotool("key", "ctrl+shift+a")
        check(wait_for(lambda: plots[0].name.endswith("of the best rows") or None, 10),
              f"Ctrl+Shift+A clears the selection and the plot draws the best rows "
              f"({plots[0].name!r})")

    # Saving: Alt+S, a path into the dialog's name field, Return.
    saved = os.path.join(tempfile.mkdtemp(prefix="quorrin-finder-"), "saved.csv")
    xdotool("windowfocus", "--sync", window_id("Quorrin Finder"))
    xdotool("key", "alt+s")
    dialog = wait_for(lambda: window_id("Save table"), 10)
    if check(dialog is not None, "Alt+S opened the save dialog"):
        time.sleep(0.5)
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "10", saved)
        xdotool("key", "Return")
        wait_for(lambda: os.path.exists(saved), 10)
        content = open(saved).read() if os.path.exists(saved) else None
        check(content == rank.stdout, "the saved table is rank's csv byte for byte")
    check(quorrin.poll() is None, "the program kept running")
    return 1 if session.failures else 0


if __name__ == "__main__":
    session.run(main, "the Finder read, sorted, chosen from and saved over AT-SPI as expected")
