#!/usr/bin/env python3
"""Listens to the Finder with the Orca screen reader, as a blind user hears it.

The private session of orca_speech.py (X server, buses, openbox, speech-dispatcher with
Debian's stock settings into a null sound device, Orca with a fresh profile), then the
program as its menu entry starts it (`quorrin --finder`). The keys: Orca's read-title key,
End and 5 in Thrust (a new answer), Tab to Velocity, a letter typed there (refused, the
last table kept), BackSpace (a new answer again). Checks what Orca said: the window's
title; Thrust and Velocity with their units in words; each new answer announced once, in
words ("45 propellers. Best 8 X 8, 78.8 percent, 8,120 RPM."); the refusal's reason once;
and that nothing reaching the synthesiser reads a symbol of ours aloud.

usage: orca_finder.py PROGRAM RUNTIME_DIR [TRANSCRIPT]
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when Orca or what it
needs is not installed or cannot run here.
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
import orca_speech as orca  # noqa: E402  (the private profile, Orca's log, the waits)

check = session.check
ANSWER = re.compile(r"^notification [0-9,]+ propellers\. Best .+, [0-9.]+ percent, "
                    r"[0-9,]+ RPM\.?$")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    program, runtime_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
    transcript_path = os.path.abspath(sys.argv[3] if len(sys.argv) == 4
                                      else "orca-finder-transcript.txt")
    for tool in orca.TOOLS:
        if shutil.which(tool) is None:
            orca.skip(tool + " is missing")
    root = tempfile.mkdtemp(prefix="quorrin-orca-finder-")
    orca.private_home(root)
    for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE",
                 "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_SCALE_FACTOR"):
        os.environ.pop(name, None)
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
        orca.skip("speech-dispatcher did not start")
    deadline = time.monotonic() + 180
    while orca.other_orca_runs() and time.monotonic() < deadline:
        time.sleep(1)
    if orca.other_orca_runs():
        orca.skip("another Orca of this user has been running for 3 minutes")
    debug_file = os.path.join(root, "orca-debug.txt")
    open(debug_file, "w").close()
    reader = session.start(["orca", "--debug-file=" + debug_file], stdout=logs, stderr=logs)
    deadline = time.monotonic() + 40
    while time.monotonic() < deadline and reader.poll() is None:
        if orca.utterances(debug_file, 0):
            break
        time.sleep(0.2)
    if reader.poll() is not None or not orca.utterances(debug_file, 0):
        orca.skip("Orca did not start speaking within 40 s")
    orca.settle(debug_file)

    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = runtime_dir
    start = orca.size(debug_file)
    quorrin = session.start([program, "--finder"], env=env, stdout=subprocess.DEVNULL,
                            cwd=root)
    window = []
    deadline = time.monotonic() + 30
    while not window and time.monotonic() < deadline and quorrin.poll() is None:
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                 "^Quorrin Finder$"], capture_output=True, text=True).stdout.split()
        time.sleep(0.2)
    if not check(bool(window), "the Finder opened"):
        return 1
    subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], capture_output=True)
    orca.settle(debug_file, shortest=3.0)
    steps = [("initial", start, orca.size(debug_file))]

    def step(name, *keys):
        begin = orca.size(debug_file)
        for key in keys:
            if key.startswith("type:"):
                subprocess.run(["xdotool", "type", "--delay", "120", key[5:]])
            else:
                subprocess.run(["xdotool", "key", "--delay", "80", key])
        orca.settle(debug_file)
        steps.append((name, begin, orca.size(debug_file)))

    step("title", "Insert+KP_Enter")
    step("type-thrust", "End", "type:5")
    step("tab-to-velocity", "Tab")
    step("type-letter", "End", "type:x")
    step("backspace", "BackSpace")
    running = quorrin.poll() is None

    said = {name: orca.utterances(debug_file, begin, end) for name, begin, end in steps}
    with open(transcript_path, "w") as f:
        for name, _, _ in steps:
            f.write("## STEP %s\n" % name)
            f.write("".join(line + "\n" for line in said[name]))
    print("transcript: " + transcript_path)
    check(running, "the program kept running")

    def notifications(name):
        return [line for line in said[name] if line.startswith("notification ")]

    check(any("Quorrin Finder" in line for line in said["title"]),
          f"title: the Finder's title read ({said['title']})")
    check(any(line.startswith("Thrust, newtons") for line in said["initial"]),
          f"initial: the focused Thrust field named with its unit ({said['initial']})")
    check(any(line.startswith("Velocity, metres per second") for line in
              said["tab-to-velocity"]),
          f"tab-to-velocity: Velocity named with its unit ({said['tab-to-velocity']})")
    for name in ("type-thrust", "backspace"):
        answers = [line for line in notifications(name) if ANSWER.match(line)]
        check(len(answers) == 1, f"{name}: the new answer announced once in words "
                                 f"({said[name]})")
    check([line.rstrip(".") for line in notifications("type-letter")] ==
          ["notification Velocity is not a number"],
          f"type-letter: the refusal's reason told once ({said['type-letter']})")
    sent = orca.synthesised(root)
    check(any("propellers" in text for text in sent),
          f"speech-dispatcher's log shows what reached the synthesiser ({len(sent)} texts)")
    symbols = [text for text in sent if orca.SYMBOL_WORDS.search(text) or
               "semicolon" in text or "percent sign" in text]
    check(not symbols, f"no symbol read out by speech preprocessing ({symbols})")
    with open(transcript_path, "a") as f:
        f.write("## SYNTHESISED (speech-dispatcher to espeak-ng)\n")
        f.write("".join(text + "\n" for text in sent))
    return 1 if session.failures else 0


if __name__ == "__main__":
    try:
        status = main()
    finally:
        session.stop_all()
    if status == 0:
        print("Orca spoke the Finder's fields and answers as expected")
    sys.exit(status)
