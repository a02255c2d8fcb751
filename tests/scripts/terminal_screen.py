#!/usr/bin/python3
"""Runs a command on a pseudo-terminal and prints what a terminal would show of its output.

Usage: terminal_screen.py COLUMNS ROWS COMMAND [ARGUMENT...]

The command's standard input, output and error are the terminal. Its output, as the bytes
reached the terminal, is rendered through a terminal emulation (pyte: carriage return, line
feed, erasing, cursor movement), and the screen's lines are printed without their trailing
blanks, the empty lines at the bottom left out. The exit status is the command's. A command
that puts the terminal in raw mode (stty raw, as sudo does under use_pty) gets line feeds
passed through as they are, without the carriage return a cooked terminal adds.
"""

import os
import pty
import sys

try:
    import pyte
except ImportError:
    sys.exit("terminal_screen.py: Python's pyte is missing (Debian package python3-pyte, in "
             "the test set: make deps DEPS=test)")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[2])
    columns, rows = int(sys.argv[1]), int(sys.argv[2])
    command = sys.argv[3:]

    pid, master = pty.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)

    received = bytearray()
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the command and everything it started closed the terminal
            break
        if not chunk:
            break
        received += chunk
    _, wait_status = os.waitpid(pid, 0)
    os.close(master)

    screen = pyte.Screen(columns, rows)
    pyte.ByteStream(screen).feed(bytes(received))
    lines = [line.rstrip() for line in screen.display]
    while lines and not lines[-1]:
        lines.pop()
    for line in lines:
        print(line)
    sys.exit(os.waitstatus_to_exitcode(wait_status) & 0xFF)


if __name__ == "__main__":
    main()
