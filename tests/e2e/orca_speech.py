#!/usr/bin/env python3
"""Listens to the window with the Orca screen reader, as a blind user hears it.

Runs everything privately: an X server, a session bus and the accessibility bus, the
openbox window manager, speech-dispatcher speaking with espeak-ng into a null sound device,
and Orca with a fresh profile whose debug file is made line-buffered, so that every
utterance ("SPEECH OUTPUT") can be read as soon as it is spoken. Orca starts first (Qt
decides at its own start whether to talk to a screen reader). Then the keys: Tab once
round the window, Shift+Tab back to Velocity, End and 6, Tab to the propeller's name and
Down, Tab to the first result and a flat review of its line. Checks what Orca said: each
field with its unit on focus, every value whole, each result with its unit, the plots'
descriptions, after each change the new results spoken once (the focus staying where it
was), and the flat review reading the result once with its unit.

usage: orca_speech.py PROGRAM RUNTIME_DIR [TRANSCRIPT]
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when Orca or what it
needs is not installed or cannot run here. The transcript (default orca-transcript.txt in
the working directory) lists what was said at each step.
"""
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
RESULT = re.compile(r"^notification Efficiency [0-9.]+ percent, RPM [0-9]+, "
                    r"Torque [0-9.]+ newton metres\.?$")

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
    with open(os.path.join(config, "glib-2.0", "settings", "keyfile"), "w") as f:
        f.write("[org/gnome/desktop/interface]\ntoolkit-accessibility=true\n\n"
                "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=true\n")
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
    with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
        f.write('AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                'AudioOutputMethod "alsa"\nDefaultModule espeak-ng\nDisableAutoSpawn\n')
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


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    program, runtime_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
    transcript_path = os.path.abspath(sys.argv[3] if len(sys.argv) == 4
                                      else "orca-transcript.txt")
    for tool in TOOLS:
        if shutil.which(tool) is None:
            skip(tool + " is missing")
    root = tempfile.mkdtemp(prefix="quorrin-orca-")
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

    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = runtime_dir
    start = size(debug_file)
    quorrin = session.start([program], env=env, stdout=subprocess.DEVNULL, cwd=root)
    window = []
    deadline = time.monotonic() + 30
    while not window and time.monotonic() < deadline and quorrin.poll() is None:
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorrin$"],
                                capture_output=True, text=True).stdout.split()
        time.sleep(0.2)
    if not check(bool(window), "the window opened"):
        return 1
    subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], capture_output=True)
    settle(debug_file, shortest=3.0)

    steps = [("initial", start, size(debug_file))]

    def step(name, *keys):
        begin = size(debug_file)
        for key in keys:
            if key.startswith("type:"):
                subprocess.run(["xdotool", "type", "--delay", "120", key[5:]])
            else:
                subprocess.run(["xdotool", "key", "--delay", "80", key])
        settle(debug_file)
        steps.append((name, begin, size(debug_file)))

    # Once round the window (12 stops), then back to Velocity and type, then the propeller.
    for i in range(1, 13):
        step("tab-%d" % i, "Tab")
    step("shift-tab-1", "shift+Tab")
    step("shift-tab-2", "shift+Tab")
    step("end", "End")
    step("type-6", "type:6")
    step("tab-to-density", "Tab")
    step("tab-to-propeller", "Tab")
    step("down", "Down")
    # Flat review of the line of the first result (Orca's desktop keys: KP_8 with NumLock
    # off reads the current line).
    step("tab-to-efficiency", "Tab", "Tab", "Tab")
    step("review-line", "KP_Up")
    running = quorrin.poll() is None

    said = {name: utterances(debug_file, begin, end) for name, begin, end in steps}
    with open(transcript_path, "w") as f:
        for name, _, _ in steps:
            f.write("## STEP %s\n" % name)
            f.write("".join(line + "\n" for line in said[name]))
    print("transcript: " + transcript_path)
    check(running, "the program kept running")

    everything = [line for name, _, _ in steps for line in said[name]]
    tabs = [line for i in range(1, 13) for line in said["tab-%d" % i]]
    for name in ("Thrust, newtons", "Velocity, metres per second",
                 "Density, kilograms per cubic metre", "Efficiency, percent",
                 "Torque, newton metres", "Full thrust-velocity plot",
                 "Zoom thrust-velocity plot", "Previous propeller", "Next propeller",
                 "Light appearance"):
        check(any(line.startswith(name) for line in tabs), f"Tab round: '{name}' spoken")
    # Values whole: Qt's own interfaces made Orca say "1.22", "2" and "5 X".
    for value in ("1.225 selected.", "25 selected.", "72.542", "5 X 4 selected."):
        check(any(line == value or line.startswith(value) for line in tabs),
              f"Tab round: the whole value '{value}' spoken")
    check(not any(line in ("1.22 selected.", "2 selected.", "5 X selected.") for line in
                  everything), "no value spoken one character short")
    check(any("from the design point" in line for line in tabs),
          "Tab round: a plot's description spoken")
    check(not any(RESULT.match(line) for line in tabs + said["initial"]),
          "no results announced before a change")
    for name in ("type-6", "down"):
        announced = [line for line in said[name] if RESULT.match(line)]
        check(len(announced) == 1, f"{name}: the new results spoken once ({said[name]})")
    check("5 X 4.5" in said["down"] or "5 X 4.5." in said["down"],
          f"down: the new propeller's whole name spoken ({said['down']})")
    review = " ".join(said["review-line"])
    check(len(re.findall(r"\bEfficiency\b", review)) == 1 and
          re.search(r"Efficiency [0-9.]+ %", review) is not None,
          f"flat review reads the result once with its unit ({review!r})")
    return 1 if session.failures else 0


if __name__ == "__main__":
    try:
        status = main()
    finally:
        session.stop_all()
    if status == 0:
        print("Orca spoke every field, value and result as expected")
    sys.exit(status)
