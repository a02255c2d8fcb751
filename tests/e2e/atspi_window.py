#!/usr/bin/env python3
"""Reads the real window over the accessibility bus (AT-SPI), as a screen reader does.

Starts a private X server, a private session bus and the accessibility bus on it, then the
program, and checks: every field's name and its label relations, each result's name as one
statement, the plots' names and descriptions, the appearance switch as a check box, and
that one keystroke renames the results (with name-change events) and redescribes the plots.

usage: atspi_window.py PROGRAM RUNTIME_DIR
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when no
accessibility bus can be started here.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time

SKIPPED = 77
FIELDS = {"Thrust (N)": "Thrust", "Velocity (m/s)": "Velocity",
          "Density (kg/m^3)": "Density", "Propeller Name": "Propeller Name"}
RESULTS = [("Efficiency", " %"), ("RPM", ""), ("Torque", " N-m")]
PLOTS = ["Full thrust-velocity plot", "Zoom thrust-velocity plot"]

started = []
failures = []


def skip(message):
    print("SKIP: " + message + "; the window is not read over AT-SPI here")
    sys.exit(SKIPPED)


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def start(args, **options):
    process = subprocess.Popen(args, start_new_session=True, **options)
    started.append(process)
    return process


def stop_all():
    for process in reversed(started):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
    for process in reversed(started):
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def read_line(fd, seconds):
    data = b""
    deadline = time.monotonic() + seconds
    while not data.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            chunk = os.read(fd, 64)
            if not chunk:
                break
            data += chunk
    return data.decode().strip()


def start_x_server():
    # The server chooses a free display itself and writes its number to the descriptor.
    read_end, write_end = os.pipe()
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
           "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = read_line(read_end, 10)
    os.close(read_end)
    if not number:
        skip("Xvfb did not start")
    return ":" + number


def start_buses():
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = read_line(bus.stdout.fileno(), 10)
    if not address:
        skip("no private session bus could be started (dbus-daemon)")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    launcher = next((path for path in ("/usr/libexec/at-spi-bus-launcher",
                                       "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                     if os.access(path, os.X_OK)), None)
    if launcher is None:
        skip("at-spi-bus-launcher is missing (Debian package at-spi2-core)")
    start([launcher, "--launch-immediately"], stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"],
                               capture_output=True, text=True)
        if reply.returncode == 0 and "unix:" in reply.stdout:
            return
        time.sleep(0.1)
    skip("the accessibility bus did not come up")


def pump(seconds):
    """Lets the accessibility library take in what the bus has sent meanwhile."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def walk(node, found):
    try:
        found.append(node)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, found)
    except Exception:  # an object that went away while it was read
        pass
    return found


def targets(pyatspi, accessible, relation_type):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == relation_type:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def read_window(pyatspi):
    """Every object of the application whose window is titled "Quorrin", itself first."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        pump(0.2)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None:
                continue
            windows = [app.getChildAtIndex(j) for j in range(app.childCount)]
            if any(w is not None and w.name == "Quorrin" for w in windows):
                # The window is whole before it is shown; read it once it is there.
                pump(0.5)
                return walk(app, [])
    return None


def results_by_row(objects):
    rows = {}
    for row, unit in RESULTS:
        pattern = re.compile("^" + re.escape(row) + r" \S+" + re.escape(unit) + "$")
        rows[row] = [o for o in objects if pattern.match(o.name or "")]
    return rows


def check_results(objects, when):
    names = {}
    for (row, unit), matches in zip(RESULTS, results_by_row(objects).values()):
        if check(len(matches) == 1, f"{when}: one result named '{row} <value>{unit}' "
                                    f"(found {[m.name for m in matches]})"):
            names[row] = matches[0].name
    return names


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, runtime_dir = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "dbus-daemon", "dbus-send", "xdotool"):
        if shutil.which(tool) is None:
            skip(tool + " is missing")
    os.environ["DISPLAY"] = start_x_server()
    start_buses()
    try:
        import pyatspi
    except ImportError:
        skip("pyatspi is missing (Debian package python3-pyatspi)")

    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
                "XDG_RUNTIME_DIR": runtime_dir})
    quorrin = start([program], env=env, stdout=subprocess.DEVNULL)

    objects = read_window(pyatspi)
    if objects is None:
        check(False, "the window did not appear on the accessibility bus within 30 s "
                     f"(program running: {quorrin.poll() is None})")
        return 1

    by_name = {}
    for o in objects:
        by_name.setdefault(o.name, o)
    for field, label in FIELDS.items():
        # The selector's caption and its field share the name; the field is the text.
        matches = [o for o in objects
                   if o.name == field and o.getState().contains(pyatspi.STATE_EDITABLE)]
        if not check(len(matches) == 1, f"one editable field named '{field}'"):
            continue
        o = matches[0]
        labels = [x for x in objects
                  if field in targets(pyatspi, x, pyatspi.RELATION_LABEL_FOR)]
        check([x.name for x in labels] == [label],
              f"'{field}' has the label '{label}' (labels: {[x.name for x in labels]})")
        if field != "Propeller Name":
            labelled_by = targets(pyatspi, o, pyatspi.RELATION_LABELLED_BY)
            check(labelled_by == [label],
                  f"'{field}' is labelled by '{label}' (labelled by: {labelled_by})")
    for plot in PLOTS:
        o = by_name.get(plot)
        if check(o is not None, f"a plot named '{plot}'"):
            check(o.description.startswith("Airspeed "),
                  f"'{plot}' is described: '{o.description}'")
    switch = by_name.get("Light appearance")
    if check(switch is not None, "the appearance switch is named 'Light appearance'"):
        check(switch.getRole() == pyatspi.ROLE_CHECK_BOX,
              f"the appearance switch is a check box (role: {switch.getRoleName()})")
        check(switch.getState().contains(pyatspi.STATE_FOCUSABLE),
              "the appearance switch takes the keyboard focus")
    descriptions = {plot: by_name[plot].description for plot in PLOTS if plot in by_name}
    before = check_results(objects, "at start")

    # One keystroke: Down in the selector's field (the start-up focus) steps the propeller.
    renamed = []
    pyatspi.Registry.registerEventListener(lambda event: renamed.append(event.source.name),
                                           "object:property-change:accessible-name")
    pump(1.0)
    window = subprocess.run(["xdotool", "search", "--name", "^Quorrin$"],
                            capture_output=True, text=True).stdout.split()
    check(len(window) >= 1, "the window is found by its title")
    if window:
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]])
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "Down"])
    application = objects[0]
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        pump(0.3)
        objects = walk(application, [])
        current = results_by_row(objects)
        if all(len(m) == 1 for m in current.values()) and \
                [m[0].name for m in current.values()] != list(before.values()):
            break
    after = check_results(objects, "after the keystroke")
    check(after != before, f"the keystroke renamed the results ({before} -> {after})")
    pump(1.0)
    check(any(name in renamed for name in after.values()),
          f"name-change events carried the new results (events: {renamed[-6:]})")
    by_name = {o.name: o for o in objects}
    for plot in PLOTS:
        if plot in by_name and plot in descriptions:
            check(by_name[plot].description != descriptions[plot],
                  f"'{plot}' was redescribed after the keystroke")
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        status = main()
    finally:
        stop_all()
    if status == 0:
        print("every name, label, result and plot read over AT-SPI as expected")
    sys.exit(status)
