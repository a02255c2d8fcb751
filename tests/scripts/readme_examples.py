#!/usr/bin/python3
"""Runs every shell block of README.md as a user would paste it, so that the README cannot
drift from the programs.

Usage: readme_examples.py SOURCE_DIR BUILD_DIR

The blocks fenced as ```sh (also bash, shell) run in README order, each with bash -e (a
failing command fails the block), in a temporary copy of the checkout, with the built
programs installed into a private prefix first on PATH (so that `quorrin-catalogue install`
replaces that prefix's catalogue, never the build's), HOME a private folder and no display.
Files one block writes are there for the next, as in one terminal session.

A block that needs what a test cannot give is marked by an HTML comment on the line just
before its fence, which the rendered README does not show:

    <!-- needs: desktop -->    a desktop session (the window)
    <!-- needs: root -->       root rights (sudo, installing packages)

Those blocks are listed as skipped; any other marker is an error, and so is a block that
uses sudo without the root marker. A failing block is printed with its line in README.md,
its exit status and everything it wrote.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKERS = {"desktop": "a desktop session", "root": "root rights"}
SHELLS = {"sh", "bash", "shell"}
MARKER = re.compile(r"^<!--\s*needs:\s*([a-z-]+)\s*-->\s*$")
FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})\s*([A-Za-z0-9_+-]*)")
BLOCK_SECONDS = 300


class Block:
    def __init__(self, line, text, needs):
        self.line = line
        self.text = text
        self.needs = needs


def shell_blocks(readme):
    """The shell blocks of a Markdown text, with the line of their opening fence and their
    marker (None when unmarked). Raises ValueError for an unclosed fence or an unknown
    marker."""
    lines = readme.splitlines()
    blocks = []
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            i += 1
            continue
        opening, language = fence.group(2), fence.group(3).lower()
        start = i
        body = []
        i += 1
        while i < len(lines) and not lines[i].strip().startswith(opening):
            body.append(lines[i])
            i += 1
        if i == len(lines):
            raise ValueError("README.md:%d: the block opened here is never closed" % (start + 1))
        i += 1
        if language not in SHELLS:
            continue
        needs = None
        before = start - 1
        if before >= 0:
            marker = MARKER.match(lines[before].strip())
            if marker:
                needs = marker.group(1)
                if needs not in MARKERS:
                    raise ValueError("README.md:%d: unknown marker 'needs: %s' (known: %s)"
                                     % (before + 1, needs, ", ".join(sorted(MARKERS))))
        blocks.append(Block(start + 1, "\n".join(body) + "\n", needs))
    return blocks


def copy_checkout(source, into):
    """The checkout without its build trees, version control, packages and fuzz output."""
    def ignored(folder, names):
        if os.path.samefile(folder, source):
            return [n for n in names if n.startswith("build") or n in
                    (".git", "out", "fuzz-findings") or n.endswith(".deb")]
        return [n for n in names if n == "__pycache__"]
    shutil.copytree(source, into, ignore=ignored, symlinks=True)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: readme_examples.py SOURCE_DIR BUILD_DIR")
    source, build = (os.path.abspath(a) for a in sys.argv[1:])
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    try:
        blocks = shell_blocks(readme)
    except ValueError as e:
        print("FAIL: %s" % e)
        return 1
    problems = ["README.md:%d: the block uses sudo but has no <!-- needs: root --> marker"
                % b.line for b in blocks
                if b.needs != "root" and re.search(r"(^|[;&|(\s])sudo\s", b.text)]
    if problems:
        print("FAIL:\n" + "\n".join(problems))
        return 1
    if not blocks:
        print("FAIL: README.md has no shell blocks")
        return 1

    work = tempfile.mkdtemp(prefix="quorrin-readme-")
    try:
        checkout = os.path.join(work, "quorrin")
        prefix = os.path.join(work, "prefix")
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        copy_checkout(source, checkout)
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        installed = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                                   capture_output=True, text=True)
        if installed.returncode != 0:
            print("FAIL: cmake --install into a private prefix:\n" + installed.stdout +
                  installed.stderr)
            return 1
        env = {
            "PATH": os.path.join(prefix, "bin") + os.pathsep + "/usr/local/bin:/usr/bin:/bin",
            "HOME": home,
            "LC_ALL": "C.UTF-8",
            "TMPDIR": work,
            "XDG_RUNTIME_DIR": runtime,
            "QT_QPA_PLATFORM": "offscreen",
            "TERM": "dumb",
        }

        failed = 0
        ran = 0
        for block in blocks:
            first = block.text.strip().splitlines()[0] if block.text.strip() else "(empty)"
            if block.needs:
                print("skipped README.md:%d (needs %s): %s"
                      % (block.line, MARKERS[block.needs], first))
                continue
            ran += 1
            try:
                result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block.text],
                                        cwd=checkout, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        timeout=BLOCK_SECONDS)
                status, output = result.returncode, result.stdout
            except subprocess.TimeoutExpired as e:
                status, output = "killed after %d s" % BLOCK_SECONDS, e.stdout or b""
            if status == 0:
                print("ok      README.md:%d: %s" % (block.line, first))
                continue
            failed += 1
            print("\nFAIL    README.md:%d (exit status %s). The block:" % (block.line, status))
            for line in block.text.rstrip("\n").splitlines():
                print("    | " + line)
            print("  and what it wrote:")
            for line in output.decode("utf-8", "replace").rstrip("\n").splitlines():
                print("    > " + line)
            print()
        print("%d of %d README shell blocks ran, %d skipped, %d failed"
              % (ran, len(blocks), len(blocks) - ran, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
