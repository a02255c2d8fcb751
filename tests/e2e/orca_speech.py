#!/usr/bin/env python3
"""Listens to the window with the Orca screen reader, as a blind user hears it.

Runs everything privately: an X server, a session bus and the accessibility bus, the
openbox window manager, speech-dispatcher speaking with espeak-ng into a null sound device,
with Debian's stock configuration (its symbol preprocessing, which reads "(kg/m^3)" as
"left paren kg slash m caret 3 right paren") and logging what reaches the synthesiser, and
Orca with a fresh profile whose debug file is made line-buffered, so that every utterance
("SPEECH OUTPUT") can be read as soon as it is spoken. Orca starts first (Qt decides at its
own start whether to talk to a screen reader). Then the keys: Up at the first propeller,
Tab once round the window, Orca's read-title key, a refused character and a pasted whole
name in the propeller field, Down through to the last propeller and once more, "1,225"
typed into Density, Thrust cleared and typed again, End and 6 in Velocity, Down in the
propeller field, Tab to the first result and a flat review of its line; then the window
again, on a catalogue with one more propeller measured at airspeed 0 only (an empty
forward-flight block) second in the list, and Down onto it and off it. Checks what Orca
said: each field with its unit and each value once on focus, without "selected" twice or
"Text unselected."; the window's title; every refusal once, in words, and never "Selection
deleted."; the ends of the list; the results announced once after each change, with the
propeller's name after a step or a paste; once that the results are for the last complete
input; the name of the propeller without forward-flight data and that it has none; and that
nothing reaching the synthesiser reads a symbol of ours aloud.

usage: orca_speech.py PROGRAM RUNTIME_DIR [TRANSCRIPT]
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when Orca or what it
needs is not installed or cannot run here. The transcript (default orca-transcript.txt in
the working directory) lists what was said at each step.
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_window as session  # noqa: E402  (the private X server and buses)

SKIPPED = 77
TOOLS = ["orca", "speech-dispatcher", "espeak-ng", "openbox", "Xvfb", "xdotool",
         "dbus-daemon", "dbus-send"]
RESULT = re.compile(r"^notification (?:(?P<name>[0-9.]+ X [0-9.]+), )?Efficiency [0-9.]+ percent, "
                    r"RPM [0-9]+, Torque [0-9.]+ newton metres\.?$")
PROPELLER_REFUSED = "notification The propeller field takes whole names only. Up and Down step."
DENSITY_REFUSED = "notification Density takes digits and one decimal point."
THRUST_CLEARED = ("notification Thrust is empty, the results are for the last complete "
                  "input.")
# The propeller measured at airspeed 0 only that static_only_tree() adds, and what is heard
# when it is stepped onto.
STATIC_ONLY = "6 X 2.5"
NO_FORWARD_FLIGHT = "no forward flight data for this propeller"
# What speech-dispatcher's symbol preprocessing makes of the symbols our texts once held.
SYMBOL_WORDS = re.compile(r"left paren|right paren|slash|caret|\bsemi\b|\bdash\b|Ctrl plus")

def skip(message):
    print("SKIP: " + message + "; the window is not heard through Orca here")
    sys.exit(SKIPPED)


check = session.check


PROFILE = """{
  "general": {
    "enableSpeech": true, "speechServerFactory": "speechdispatcherfactory",
    "speechServerInfo": null, "onlySpeakDisplayedText": false, "speechVerbosityLevel": 1,
    "enableKeyEcho": true, "enableEchoByCharacter": false, "enableEchoByWord": false,
    "enableTutorialMessages": false, "presentToolTips": false, "speakDescription": true,
    "enableBraille": false, "enableSound": false,
    "profile": ["Default", "default"], "activeProfile": ["Default", "default"],
    "startingProfile": ["Default", "default"]
  },
  "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {},
                           "keybindings": {}}},
  "pronunciations": {}, "keybindings": {}
}
"""
# Orca loads this after opening its debug file: reopened line-buffered, each utterance can
# be read as it is written.
LINE_BUFFERED = """import orca.debug as _debug
if _debug.debugFile:
    _name = _debug.debugFile.name
    _debug.debugFile.flush()
    _debug.debugFile = open(_name, 'a', buffering=1)
"""


def private_home(root):
    home = os.path.join(root, "home")
    config = os.path.join(home, ".config")
    data = os.path.join(home, ".local", "share")
    os.makedirs(os.path.join(config, "glib-2.0", "settings"))
    os.makedirs(os.path.join(config, "speech-dispatcher"))
    os.makedirs(os.path.join(data, "orca"))
    os.makedirs(os.path.join(root, "speechd-log"))
    with open(os.path.join(config, "glib-2.0", "settings", "keyfile"), "w") as f:
        f.write("[org/gnome/desktop/interface]\ntoolkit-accessibility=true\n\n"
                "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=true\n")
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
    # Debian's stock configuration, symbol preprocessing and all; only the sound goes to the
    # null device, no client may start a second server, and the log shows what reaches the
    # synthesiser ("Command sent to output module").
    stock = "/etc/speech-dispatcher"
    speechd = os.path.join(config, "speech-dispatcher")
    for part in ("clients", "modules"):
        if os.path.isdir(os.path.join(stock, part)):
            shutil.copytree(os.path.join(stock, part), os.path.join(speechd, part))
    with open(os.path.join(stock, "speechd.conf")) as f:
        conf = f.read()
    if "SymbolsPreproc" not in conf:
        skip("the stock speech-dispatcher configuration has no symbol preprocessing")
    with open(os.path.join(speechd, "speechd.conf"), "w") as f:
        f.write(conf + '\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                'AudioOutputMethod "alsa"\nDefaultModule espeak-ng\nDisableAutoSpawn\n'
                'LogLevel 5\nLogDir "%s"\n' % os.path.join(root, "speechd-log"))
    with open(os.path.join(data, "orca", "user-settings.conf"), "w") as f:
        f.write(PROFILE)
    with open(os.path.join(data, "orca", "orca-customizations.py"), "w") as f:
        f.write(LINE_BUFFERED)
    os.environ.update({"HOME": home, "XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data,
                       "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                       "GSETTINGS_BACKEND": "keyfile", "XDG_SESSION_TYPE": "x11"})
    return config


SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*?)'(?: voice=\S*)?\s*(?:[\[{].*)?$")


def utterances(debug_file, begin, end=None):
    """What Orca said between two byte offsets of its debug file (to its end without end),
    one utterance a line, key echo included."""
    with open(debug_file, "rb") as f:
        f.seek(begin)
        chunk = f.read(-1 if end is None else end - begin).decode("utf-8", "replace")
    said = []
    for line in chunk.splitlines():
        m = SPEECH.search(line)
        if m and m.group(1).strip():
            said.append(" ".join(m.group(1).split()))
    return said


SENT = re.compile(r"Command sent to output module: \|<speak>(.*?)</speak>\|", re.S)


def synthesised(root):
    """What speech-dispatcher handed to the synthesiser, after its preprocessing."""
    path = os.path.join(root, "speechd-log", "speech-dispatcher.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [" ".join(re.sub(r"<mark [^>]*/>", "", m.group(1)).split())
                for m in SENT.finditer(f.read())]


def static_only_tree(program, root):
    """An install tree of a copy of program whose catalogue is its own with one more
    propeller, STATIC_ONLY, second in the list: measured at airspeed 0 only (two static
    points), so its forward-flight block is empty. Made by the catalogue tool beside the
    program (export, then import csv of the edited files). Returns the copy's path, or None
    when there is no catalogue tool beside the program."""
    bin_dir = os.path.dirname(program)
    tool = os.path.join(bin_dir, "quorrin-catalogue")
    if not os.access(tool, os.X_OK):
        return None
    share = os.path.join(os.path.dirname(bin_dir), "share", "quorrin")
    exported = os.path.join(root, "exported")
    subprocess.run([tool, "export", "-q", "-o", exported, os.path.join(share, "PROP_DATA.xlsx")],
                   check=True, capture_output=True)

    def table(name):
        with open(os.path.join(exported, name), newline="") as f:
            return list(csv.reader(line for line in f if not line.startswith("#")))

    def write(name, rows):
        with open(os.path.join(exported, name), "w", newline="") as f:
            csv.writer(f, lineterminator="\n").writerows(rows)

    propellers = table("propellers.csv")
    column = {name: i for i, name in enumerate(propellers[0])}
    if any(row[column["name"]] == STATIC_ONLY for row in propellers[1:]):
        raise RuntimeError(STATIC_ONLY + " is in the catalogue already")
    first_last = propellers[1][column["last_point"]]
    added = [""] * len(propellers[0])
    for name, value in (("index", "2"), ("name", STATIC_ONLY), ("diameter", "6"),
                        ("pitch", "2.5"), ("first_point", str(int(first_last) + 1)),
                        ("last_point", first_last)):
        added[column[name]] = value
    later = [[str(int(value) + 1) if i == column["index"] else value
              for i, value in enumerate(row)] for row in propellers[2:]]
    write("propellers.csv", propellers[:2] + [added] + later)
    static = table("static.csv")
    at = static[0].index("propeller")
    moved = [[str(int(value) + 1) if i == at and int(value) >= 2 else value
              for i, value in enumerate(row)] for row in static[1:]]
    write("static.csv", [static[0]] + moved + [["2", "6000", "2.5", "40"],
                                               ["2", "9000", "5.6", "130"]])
    points = table("points.csv")
    write("points.csv", points)

    tree = os.path.join(root, "static-only")
    os.makedirs(os.path.join(tree, "bin"))
    shutil.copytree(share, os.path.join(tree, "share", "quorrin"))
    book = os.path.join(tree, "share", "quorrin", "PROP_DATA.xlsx")
    os.remove(book)
    subprocess.run([tool, "import", "csv", "-q", "-o", book] +
                   [os.path.join(exported, name)
                    for name in ("propellers.csv", "points.csv", "static.csv")],
                   check=True, capture_output=True)
    copy = os.path.join(tree, "bin", os.path.basename(program))
    shutil.copy2(program, copy)
    return copy


def open_window(program, env, root, arguments=(), title="Quorrin"):
    """Starts the program with arguments; returns its process and the id of its window
    titled title (None when no such window appears within 30 s)."""
    process = session.start([program, *arguments], env=env, stdout=subprocess.DEVNULL,
                            cwd=root)
    window = []
    deadline = time.monotonic() + 30
    while not window and time.monotonic() < deadline and process.poll() is None:
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                 "^" + re.escape(title) + "$"],
                                capture_output=True, text=True).stdout.split()
        time.sleep(0.2)
    if window:
        subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], capture_output=True)
    return process, window[0] if window else None


def other_orca_runs():
    return subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                          capture_output=True).returncode == 0


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def settle(debug_file, quiet=1.0, shortest=1.2, longest=10.0):
    """Waits until Orca's debug file has not grown for quiet seconds."""
    begun = time.monotonic()
    last_size, last_change = size(debug_file), begun
    while True:
        time.sleep(0.1)
        now = time.monotonic()
        current = size(debug_file)
        if current != last_size:
            last_size, last_change = current, now
        if now - begun >= longest or (now - begun >= shortest and now - last_change >= quiet):
            return


def stepper(debug_file, steps):
    """A step(name, *keys) that presses keys ("type:TEXT" types TEXT), waits for Orca to go
    quiet and adds (name, begin, end), the debug file's offsets around it, to steps."""
    def step(name, *keys):
        begin = size(debug_file)
        for key in keys:
            if key.startswith("type:"):
                subprocess.run(["xdotool", "type", "--delay", "120", key[5:]])
            else:
                subprocess.run(["xdotool", "key", "--delay", "80", key])
        settle(debug_file)
        steps.append((name, begin, size(debug_file)))
    return step


def said_at_steps(debug_file, steps, transcript_path):
    """What Orca said at each of steps, by step name; written to the transcript, a section
    "## STEP name" a step."""
    said = {name: utterances(debug_file, begin, end) for name, begin, end in steps}
    with open(transcript_path, "w") as f:
        for name, _, _ in steps:
            f.write("## STEP %s\n" % name)
            f.write("".join(line + "\n" for line in said[name]))
    print("transcript: " + transcript_path)
    return said


def add_synthesised(transcript_path, sent):
    """Adds what reached the synthesiser to the end of the transcript."""
    with open(transcript_path, "a") as f:
        f.write("## SYNTHESISED (speech-dispatcher to espeak-ng)\n")
        f.write("".join(text + "\n" for text in sent))


def start_orca(prefix):
    """The private session: a folder named from prefix, a fresh home and runtime folder in
    it, an X server, the buses, openbox, speech-dispatcher and Orca, waited for until Orca
    has spoken and gone quiet. Skips (77) where any of it is missing or does not start.
    Returns the folder and Orca's debug file."""
    for tool in TOOLS:
        if shutil.which(tool) is None:
            skip(tool + " is missing")
    root = tempfile.mkdtemp(prefix=prefix)
    private_home(root)
    for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE",
                 "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_SCALE_FACTOR"):
        os.environ.pop(name, None)
    # Sockets of the session services live in a runtime folder of this run's own.
    run_dir = os.path.join(root, "run")
    os.mkdir(run_dir, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = run_dir
    os.environ["DISPLAY"] = session.start_x_server(1.0)
    session.start_buses()
    logs = open(os.path.join(root, "services.log"), "wb")
    session.start(["openbox", "--sm-disable"], stdout=logs, stderr=logs)
    session.start(["speech-dispatcher", "--run-single", "--timeout", "0",
                   "--config-dir", os.path.join(os.environ["XDG_CONFIG_HOME"],
                                                "speech-dispatcher")],
                  stdout=logs, stderr=logs)
    socket = os.path.join(run_dir, "speech-dispatcher", "speechd.sock")
    deadline = time.monotonic() + 15
    while not os.path.exists(socket) and time.monotonic() < deadline:
        time.sleep(0.1)
    if not os.path.exists(socket):
        skip("speech-dispatcher did not start")

    # Orca refuses to start while another Orca of the same user runs anywhere on the
    # machine (another run of this check, say): wait for it rather than replace it.
    deadline = time.monotonic() + 180
    while other_orca_runs() and time.monotonic() < deadline:
        time.sleep(1)
    if other_orca_runs():
        skip("another Orca of this user has been running for 3 minutes")

    debug_file = os.path.join(root, "orca-debug.txt")
    open(debug_file, "w").close()
    orca = session.start(["orca", "--debug-file=" + debug_file], stdout=logs, stderr=logs)
    deadline = time.monotonic() + 40
    while time.monotonic() < deadline and orca.poll() is None:
        if utterances(debug_file, 0):  # its start-up announcement
            break
        time.sleep(0.2)
    if orca.poll() is not None or not utterances(debug_file, 0):
        skip("Orca did not start speaking within 40 s")
    settle(debug_file)
    return root, debug_file


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    program, runtime_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
    transcript_path = os.path.abspath(sys.argv[3] if len(sys.argv) == 4
                                      else "orca-transcript.txt")
    root, debug_file = start_orca("quorrin-orca-")

    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = runtime_dir
    start = size(debug_file)
    quorrin, window = open_window(program, env, root)
    if not check(window is not None, "the window opened"):
        return 1
    settle(debug_file, shortest=3.0)

    steps = [("initial", start, size(debug_file))]
    step = stepper(debug_file, steps)

    # Up at the first propeller; once round the window (12 stops) back to the propeller's
    # field; its title; in the field a refused character, the name copied, Down, the name
    # pasted back, Down to the last and once more, the first name pasted again. Then "1,225"
    # into Density, Thrust cleared and typed again, End and 6 in Velocity, Tab to the
    # propeller and Down, Tab to the first result and a flat review of its line.
    step("up-at-first", "Up")
    for i in range(1, 13):
        step("tab-%d" % i, "Tab")
    step("title", "Insert+KP_Enter")
    step("type-x", "type:x")
    step("copy-name", "ctrl+a", "ctrl+c")
    step("down", "Down")
    step("paste-name", "ctrl+a", "ctrl+v")
    begin = size(debug_file)
    subprocess.run(["xdotool", "key", "--delay", "150"] + ["Down"] * 60)
    settle(debug_file, longest=60.0)
    steps.append(("down-to-last", begin, size(debug_file)))
    settle(debug_file, quiet=1.2)  # the hint for the last propeller may be told again
    step("down-at-last", "Down")
    step("paste-first", "ctrl+a", "ctrl+v")
    step("to-density", "shift+Tab")
    step("type-density", "type:1,225")
    step("density-back", "ctrl+a", "type:1.225")
    step("to-velocity", "shift+Tab")
    step("to-thrust", "shift+Tab")
    step("clear-thrust", "BackSpace")
    step("type-thrust", "type:1")
    step("tab-to-velocity", "Tab")
    step("end", "End")
    step("type-6", "type:6")
    step("tab-to-density", "Tab")
    step("tab-to-propeller", "Tab")
    step("down-again", "Down")
    # Flat review of the line of the first result (Orca's desktop keys: KP_8 with NumLock
    # off reads the current line).
    step("tab-to-efficiency", "Tab", "Tab", "Tab")
    step("review-line", "KP_Up")
    running = quorrin.poll() is None

    # The window again, on a catalogue with a propeller measured at airspeed 0 only second
    # in the list: Down from the first propeller steps onto it, Down again off it.
    subprocess.run(["xdotool", "key", "ctrl+q"])
    try:
        quorrin.wait(timeout=20)
    except subprocess.TimeoutExpired:
        check(False, "the window closed on Ctrl+Q")
    static_program = static_only_tree(program, root)
    if check(static_program is not None, "a catalogue tool beside the program"):
        begin = size(debug_file)
        again, window = open_window(static_program, env, root)
        if check(window is not None, "the window opened on the static-only catalogue"):
            settle(debug_file, shortest=3.0)
            steps.append(("opened-again", begin, size(debug_file)))
            step("down-to-static-only", "Down")
            step("down-from-static-only", "Down")
            running = running and again.poll() is None

    said = said_at_steps(debug_file, steps, transcript_path)
    check(running, "the program kept running")

    everything = [line for name, _, _ in steps for line in said[name]]
    tabs = [line for i in range(1, 13) for line in said["tab-%d" % i]]
    for name in ("Thrust, newtons", "Velocity, metres per second",
                 "Density, kilograms per cubic metre", "Efficiency, percent",
                 "Torque, newton metres", "Full plot of thrust against airspeed",
                 "Zoom plot of thrust against airspeed", "Previous propeller", "Next propeller",
                 "Light appearance", "Propeller Name"):
        check(any(line.startswith(name) for line in tabs), f"Tab round: '{name}' spoken")
    check(not any(line.startswith("metres per second") or line.startswith("newtons")
                  for line in tabs), "Tab round: no unit read out as a label of nothing")
    for panel in ("Cruise Conditions", "Closest operating point", "Propeller selector"):
        check(any(line.startswith(panel + " panel") for line in tabs),
              f"Tab round: the panel '{panel}' named on entry")
    # Each value whole and once per stop: Qt's own interfaces made Orca say "1.22", "2" and
    # "5 X"; the select-all on Tab made it say the value and "selected" before the field.
    for i in range(1, 13):
        for value in ("1.225", "25", "72.542", "15900", "0.021", "5 X 4"):
            heard = [line for line in said["tab-%d" % i]
                     if re.search(r"(^|\s)" + re.escape(value) + r"( selected)?\.?$", line)]
            check(len(heard) <= 1, f"tab-{i}: '{value}' spoken once ({said['tab-%d' % i]})")
    for value in ("1.225 selected.", "25 selected.", "72.542 selected.", "5 X 4 selected."):
        check(value in tabs, f"Tab round: the whole value '{value}' spoken")
    check(not any(line in ("1.22 selected.", "2 selected.", "5 X selected.") for line in
                  everything), "no value spoken one character short")
    check(not any(line in ("selected", "Text unselected.") for line in tabs),
          f"Tab round: no 'selected' or 'Text unselected.' of the window's own ({tabs})")
    # A refused keystroke deletes nothing. (Typing over a selection does, and is told so: the
    # 1 typed over Density's selected value.)
    refused = said["type-x"] + said["type-density"][said["type-density"].index("comma"):]
    check(not any("Selection deleted" in line for line in refused),
          f"no 'Selection deleted.' for a refused keystroke ({refused})")
    check(any(line == "Closest point 0.1 from the design point." for line in tabs),
          "Tab round: a plot's brief description spoken")
    check(not any(RESULT.match(line) for line in tabs + said["initial"]),
          "no results announced before a change")
    check(any("Quorrin" in line for line in said["title"]),
          f"title: the window's title read ({said['title']})")

    def notifications(name):
        return [line for line in said.get(name, []) if line.startswith("notification ")]

    def results(name):
        return [RESULT.match(line) for line in said.get(name, []) if RESULT.match(line)]

    check(notifications("up-at-first") == ["notification First propeller."],
          f"up-at-first: 'First propeller' once ({said['up-at-first']})")
    check(notifications("type-x") == [PROPELLER_REFUSED],
          f"type-x: the refusal told once ({said['type-x']})")
    for name, propeller in (("down", "5 X 4.5"), ("paste-name", "5 X 4"),
                            ("paste-first", "5 X 4")):
        announced = results(name)
        check(len(announced) == 1 and announced[0].group("name") == propeller,
              f"{name}: '{propeller}' and its results spoken once ({said[name]})")
        check(sum(line.count(propeller + ",") + (line == propeller or line == propeller + ".")
                  for line in said[name] if not line.endswith("selected.")) == 1,
              f"{name}: the name '{propeller}' spoken once ({said[name]})")
    check(notifications("down-at-last") == ["notification Last propeller."],
          f"down-at-last: 'Last propeller' once ({said['down-at-last']})")
    check("comma" in said["type-density"] and
          notifications("type-density").count(DENSITY_REFUSED) == 1,
          f"type-density: the comma heard and refused once ({said['type-density']})")
    check(notifications("clear-thrust") == [THRUST_CLEARED],
          f"clear-thrust: the results told as stale once ({said['clear-thrust']})")
    for name in ("density-back", "type-thrust", "type-6", "down-again"):
        check(len(results(name)) == 1, f"{name}: the new results spoken once ({said[name]})")
    # Stepped onto, the propeller without forward-flight data is named and said to have none,
    # once; stepped off, the next propeller's results come back with its name.
    check(notifications("down-to-static-only") == [
              "notification " + STATIC_ONLY + ", " + NO_FORWARD_FLIGHT + "."],
          f"down-to-static-only: '{STATIC_ONLY}' without forward-flight data told once "
          f"({said.get('down-to-static-only')})")
    announced = results("down-from-static-only")
    check(len(announced) == 1 and announced[0].group("name") == "5 X 4.5",
          f"down-from-static-only: '5 X 4.5' and its results spoken once "
          f"({said.get('down-from-static-only')})")
    review = " ".join(said["review-line"])
    check(len(re.findall(r"\bEfficiency\b", review)) == 1 and
          re.search(r"Efficiency [0-9.]+ percent", review) is not None,
          f"flat review reads the result once with its unit ({review!r})")
    # What reached the synthesiser, after Debian's symbol preprocessing; key echo aside
    # (the comma typed into Density is read "comma", as it should be).
    sent = synthesised(root)
    check(any("kilograms per cubic metre" in text for text in sent),
          f"speech-dispatcher's log shows what reached the synthesiser ({len(sent)} texts)")
    check(any(NO_FORWARD_FLIGHT in text for text in sent),
          "the propeller without forward-flight data reached the synthesiser in words")
    symbols = [text for text in sent if SYMBOL_WORDS.search(text)]
    check(not symbols, f"no symbol read out by speech preprocessing ({symbols})")
    add_synthesised(transcript_path, sent)
    return 1 if session.failures else 0


if __name__ == "__main__":
    session.run(main, "Orca spoke every field, value and result as expected")
