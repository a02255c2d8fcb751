#!/usr/bin/env python3
"""Listens to the Finder with the Orca screen reader, as a blind user hears it.

The private session of orca_speech.py (X server, buses, openbox, speech-dispatcher with
Debian's stock settings into a null sound device, Orca with a fresh profile), then the
program as its menu entry starts it (`quorrin --finder`). The keys: Orca's read-title key,
End and 5 in Thrust (a new answer), Tab to Velocity, a letter typed there (refused, the
last table kept), BackSpace (a new answer again). Checks what Orca said: the window's
title; Thrust and Velocity with their units in words, Velocity's value with its selection
once; each new answer announced once, in
words ("45 propellers. Best 8 X 8, 78.8 percent, 8,120 RPM."); the refusal's reason once;
and that nothing reaching the synthesiser reads a symbol of ours aloud.

usage: orca_finder.py PROGRAM RUNTIME_DIR [TRANSCRIPT]
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when Orca or what it
needs is not installed or cannot run here.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_window as session  # noqa: E402  (the private X server and buses)
import orca_speech as orca  # noqa: E402  (the session with Orca, its log, the waits)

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
    root, debug_file = orca.start_orca("quorrin-orca-finder-")

    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = runtime_dir
    start = orca.size(debug_file)
    quorrin, window = orca.open_window(program, env, root, ["--finder"], "Quorrin Finder")
    if not check(window is not None, "the Finder opened"):
        return 1
    orca.settle(debug_file, shortest=3.0)
    steps = [("initial", start, orca.size(debug_file))]
    step = orca.stepper(debug_file, steps)

    step("title", "Insert+KP_Enter")
    step("type-thrust", "End", "type:5")
    step("tab-to-velocity", "Tab")
    step("type-letter", "End", "type:x")
    step("backspace", "BackSpace")
    running = quorrin.poll() is None

    said = orca.said_at_steps(debug_file, steps, transcript_path)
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
    # As in the main window: the value with its selection once, from the focus; not also the
    # value and "selected" of the select-all on Tab before it.
    velocity = [line for line in said["tab-to-velocity"]
                if re.search(r"(^|\s)25( selected)?\.?$", line)]
    check(velocity == ["25 selected."],
          f"tab-to-velocity: '25 selected.' said once ({said['tab-to-velocity']})")
    check("selected" not in said["tab-to-velocity"],
          f"tab-to-velocity: no 'selected' of the window's own ({said['tab-to-velocity']})")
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
    orca.add_synthesised(transcript_path, sent)
    return 1 if session.failures else 0


if __name__ == "__main__":
    session.run(main, "Orca spoke the Finder's fields and answers as expected")
