#!/usr/bin/env python3
"""Reads the real window over the accessibility bus (AT-SPI), as a screen reader does.

Starts a private X server, a private session bus and the accessibility bus on it, then the
program, and checks: every field's name with its unit, its label relation and its whole
text (one attribute run); each result as a read-only, focusable text named by its quantity
and unit; the plots as focusable, described charts; the appearance switch as a check box;
and that one keystroke changes the results' texts, announces them in one notification and
redescribes the plots.

With SCALE (for instance 2) the screen is 1920 x 1080 times SCALE in device pixels and the
program runs at QT_SCALE_FACTOR=SCALE; a screenshot (atspi-scaled.png in the working
directory) must then show every field and result where the bus says they are.

usage: atspi_window.py PROGRAM RUNTIME_DIR [SCALE]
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
FIELDS = {"Thrust, newtons": "Thrust", "Velocity, metres per second": "Velocity",
          "Density, kilograms per cubic metre": "Density", "Propeller Name": "Propeller Name"}
RESULTS = ["Efficiency, percent", "RPM", "Torque, newton metres"]
PLOTS = ["Full plot of thrust against airspeed", "Zoom plot of thrust against airspeed"]
PANELS = ["Cruise Conditions", "Propeller selector", "Closest operating point"]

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


def run(main, success):
    """Runs a check's main, stops every process it started, says success when every check
    held and exits with main's status."""
    try:
        status = main()
    finally:
        stop_all()
    if status == 0:
        print(success)
    sys.exit(status)


def start_session(scale):
    """A private X server at scale and the buses on it; returns the pyatspi module. Skips
    (77) where what they need is missing."""
    for tool in ("Xvfb", "dbus-daemon", "dbus-send", "xdotool"):
        if shutil.which(tool) is None:
            skip(tool + " is missing")
    os.environ["DISPLAY"] = start_x_server(scale)
    start_buses()
    try:
        import pyatspi
    except ImportError:
        skip("pyatspi is missing (Debian package python3-pyatspi)")
    return pyatspi


def program_environment(runtime_dir):
    """The program's environment: this session's display and buses, accessibility on, no
    platform or scale of the caller's, runtime_dir as its runtime folder."""
    env = dict(os.environ)
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
                 "QT_SCREEN_SCALE_FACTORS"):
        env.pop(name, None)
    env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
                "XDG_RUNTIME_DIR": runtime_dir})
    return env


def start_program(pyatspi, program, env, scale):
    """Starts the program and reads its window from the bus; returns the process and the
    objects (None when the window did not appear within 30 s)."""
    quorrin = start([program], env=env, stdout=subprocess.DEVNULL)
    objects = read_window(pyatspi, quorrin)
    if objects is None and quorrin.poll() is not None:
        # An X server that went away under the program at its start: once more on a new one.
        # Whether the server still answers tells a server that died from a program that
        # could not connect to a live one.
        probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True)
        print("the program could not use its X server %s (%s); once more on a new one"
              % (env["DISPLAY"], "it still answers" if probe.returncode == 0 else
                 "it no longer answers"))
        env["DISPLAY"] = os.environ["DISPLAY"] = start_x_server(scale)
        quorrin = start([program], env=env, stdout=subprocess.DEVNULL)
        objects = read_window(pyatspi, quorrin)
    return quorrin, objects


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


def start_x_server(scale):
    """A private X server on a display number of its own.

    Servers that choose their number themselves (-displayfd) take the lowest free one, and
    those of other tests on the machine starting at the same moment may take the same; one
    chosen at random far above them, and seen to answer, is ours."""
    import random
    screen = "%dx%dx24" % (round(1920 * scale), round(1080 * scale))
    for _ in range(10):
        number = random.randrange(400, 900)
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        # -noreset: without it the server resets when its last client leaves (the probe
        # below) and refuses the program's connection while it does.
        server = start(["Xvfb", ":%d" % number, "-screen", "0", screen, "-nolisten", "tcp",
                        "-noreset"],
                       stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and server.poll() is None:
            answer = subprocess.run(["xdotool", "getdisplaygeometry"],
                                    env=dict(os.environ, DISPLAY=":%d" % number),
                                    capture_output=True)
            if answer.returncode == 0:
                return ":%d" % number
            time.sleep(0.1)
        if server.poll() is None:
            server.terminate()
    skip("Xvfb did not start")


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


def read_window(pyatspi, program):
    """Every object of the application whose window is titled "Quorrin", itself first."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and program.poll() is None:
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


def results_by_name(objects):
    """The values named by each result (the "RPM" row's label is named so too)."""
    import pyatspi
    return {name: [o for o in objects if o.name == name and o.getRole() != pyatspi.ROLE_LABEL]
            for name in RESULTS}


def text_of(o):
    try:
        return o.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def whole_run(o):
    """True when one attribute run covers the whole text at every offset."""
    text = o.queryText()
    count = text.characterCount
    for offset in range(count):
        _, start, end = text.getAttributeRun(offset, False)
        if (start, end) != (0, count):
            return False
    return True


def check_results(pyatspi, objects, when):
    texts = {}
    for name, matches in results_by_name(objects).items():
        if not check(len(matches) == 1, f"{when}: one result named '{name}' "
                                        f"(found {len(matches)})"):
            continue
        o = matches[0]
        state = o.getState()
        check(o.getRole() == pyatspi.ROLE_TEXT and state.contains(pyatspi.STATE_READ_ONLY)
              and not state.contains(pyatspi.STATE_EDITABLE)
              and state.contains(pyatspi.STATE_FOCUSABLE),
              f"{when}: '{name}' is a focusable read-only text (role {o.getRoleName()})")
        value = text_of(o)
        if check(bool(value) and re.fullmatch(r"-?[0-9.]+", value) is not None,
                 f"{when}: '{name}' reads a number ({value!r})"):
            check(whole_run(o), f"{when}: '{name}' is one attribute run")
        texts[name] = value
    return texts


def region_shows_something(shot, x, y, width, height):
    """True when the screenshot's region is not one flat colour."""
    spread = subprocess.run(["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                             "-format", "%[fx:standard_deviation]", "info:"],
                            capture_output=True, text=True).stdout.strip()
    try:
        return float(spread) > 0.01
    except ValueError:
        return False


def check_scaled_picture(pyatspi, objects, scale):
    """Every field and result lies inside the screen and is drawn where the bus says.

    Qt 6.4 gives extents over AT-SPI in device-independent pixels, as its own geometry is;
    the screenshot is in device pixels, SCALE times as many."""
    shot = os.path.abspath("atspi-scaled.png")
    if shutil.which("import") is None or shutil.which("convert") is None:
        skip("ImageMagick (import, convert) is missing")
    subprocess.run(["import", "-window", "root", shot], check=False)
    check(os.path.exists(shot), "a screenshot was taken")
    width, height = 1920, 1080
    wanted = list(FIELDS) + RESULTS
    for name in wanted:
        matches = [o for o in objects if o.name == name and text_of(o) and
                   o.getRole() != pyatspi.ROLE_LABEL]
        if not check(len(matches) == 1, f"scaled: one object '{name}' with text"):
            continue
        box = matches[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"scaled: '{name}' = {text_of(matches[0])!r} at {box.x},{box.y} "
              f"{box.width}x{box.height}")
        inside = box.width > 0 and box.height > 0 and box.x >= 0 and box.y >= 0 and \
            box.x + box.width <= width and box.y + box.height <= height
        if check(inside, f"scaled: '{name}' lies on the screen ({box.x},{box.y} "
                         f"{box.width}x{box.height})"):
            check(region_shows_something(shot, round(box.x * scale), round(box.y * scale),
                                         round(box.width * scale), round(box.height * scale)),
                  f"scaled: '{name}' is drawn where the bus places it")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    program, runtime_dir = sys.argv[1], sys.argv[2]
    scale = float(sys.argv[3]) if len(sys.argv) == 4 else 1.0
    pyatspi = start_session(scale)

    env = program_environment(runtime_dir)
    if scale != 1.0:
        env["QT_SCALE_FACTOR"] = sys.argv[3]
    quorrin, objects = start_program(pyatspi, program, env, scale)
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
        # Its label, and its unit label (named in words) where it has a unit.
        expected = [label] + field.split(", ")[1:]
        check(sorted(x.name for x in labels) == sorted(expected),
              f"'{field}' has the labels {expected} (labels: {[x.name for x in labels]})")
        # Orca would speak a labelled-by label instead of the name, losing the unit.
        labelled_by = targets(pyatspi, o, pyatspi.RELATION_LABELLED_BY)
        check(labelled_by == [], f"'{field}' reports no labelled-by label ({labelled_by})")
        check(bool(text_of(o)) and whole_run(o), f"'{field}' is read whole ({text_of(o)!r})")
    for plot in PLOTS:
        o = by_name.get(plot)
        if check(o is not None, f"a plot named '{plot}'"):
            check(o.getRole() == pyatspi.ROLE_CHART and
                  o.getState().contains(pyatspi.STATE_FOCUSABLE),
                  f"'{plot}' is a focusable chart (role {o.getRoleName()})")
            check(o.description.startswith("Closest point ") and
                  o.description.endswith(" from the design point."),
                  f"'{plot}' is described briefly: '{o.description}'")
            whole = text_of(o)
            check(whole.startswith("Airspeed ") and "from the design point" in whole,
                  f"'{plot}' has the whole description as its text: '{whole}'")
    frames = [o for o in objects if o.getRole() == pyatspi.ROLE_FRAME]
    check([o.name for o in frames] == ["Quorrin"],
          f"the window is a frame named by its title ({[o.name for o in frames]})")
    for panel in PANELS:
        o = by_name.get(panel)
        check(o is not None and o.getRole() == pyatspi.ROLE_PANEL,
              f"a panel named '{panel}' (role {o.getRoleName() if o else None})")
    switch = by_name.get("Light appearance")
    if check(switch is not None, "the appearance switch is named 'Light appearance'"):
        check(switch.getRole() == pyatspi.ROLE_CHECK_BOX,
              f"the appearance switch is a check box (role: {switch.getRoleName()})")
        check(switch.getState().contains(pyatspi.STATE_FOCUSABLE),
              "the appearance switch takes the keyboard focus")
    descriptions = {plot: text_of(by_name[plot]) for plot in PLOTS if plot in by_name}
    before = check_results(pyatspi, objects, "at start")
    if scale != 1.0:
        check_scaled_picture(pyatspi, objects, scale)

    # One keystroke: Down in the selector's field (the start-up focus) steps the propeller.
    announced = []

    def on_showing(event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                announced.append(event.source.name)
        except Exception:
            pass
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    pump(1.0)
    check(announced == [], f"nothing announced before a change ({announced})")
    window = subprocess.run(["xdotool", "search", "--name", "^Quorrin$"],
                            capture_output=True, text=True).stdout.split()
    check(len(window) >= 1, "the window is found by its title")
    if window:
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]])
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "Down"])
    application = objects[0]
    deadline = time.monotonic() + 15
    after = before
    while time.monotonic() < deadline:
        pump(0.3)
        objects = walk(application, [])
        current = {name: text_of(m[0]) if len(m) == 1 else None
                   for name, m in results_by_name(objects).items()}
        if current != before and announced:
            break
    after = check_results(pyatspi, objects, "after the keystroke")
    by_name = {o.name: o for o in objects}
    check(after != before, f"the keystroke changed the results ({before} -> {after})")
    pump(1.0)
    propeller = by_name.get("Propeller Name")
    expected = "%s, Efficiency %s percent, RPM %s, Torque %s newton metres" % (
        text_of(propeller) if propeller is not None else "?",
        after.get(RESULTS[0]), after.get(RESULTS[1]), after.get(RESULTS[2]))
    check(announced == [expected],
          f"one notification announced the new results ({announced}, expected {expected!r})")
    for plot in PLOTS:
        if plot in by_name and plot in descriptions:
            check(text_of(by_name[plot]) != descriptions[plot],
                  f"'{plot}' was redescribed after the keystroke")
    return 1 if failures else 0


if __name__ == "__main__":
    run(main, "every name, label, result and plot read over AT-SPI as expected")
