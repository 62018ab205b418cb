#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""korvane-rules.exe in a console, under Wine: a pseudo-terminal stands in for the console window.
Wine's console shows there what a Windows console would show, in the terminal's UTF-8, so a name
beyond ASCII must come out as the name itself, on standard output and on standard error alike,
not as UTF-8 bytes read in the console's code page ("Über" as "├£ber").

The prefix (WINEPREFIX) must hold the game in FOLDER, with the installation record naming it.

usage: windows_console.py RULES_EXE FOLDER
"""

import os
import re
import subprocess
import sys

TIMEOUT = 60


def on_terminal(argv):
    """What a terminal shows of the program's output, its control sequences taken out."""
    main, side = os.openpty()
    try:
        proc = subprocess.Popen(argv, stdin=side, stdout=side, stderr=side, close_fds=True)
    finally:
        os.close(side)
    shown = b""
    try:
        while True:
            try:
                data = os.read(main, 4096)
            except OSError:  # the program and every other holder of the terminal have gone
                break
            if not data:
                break
            shown += data
    finally:
        os.close(main)
        proc.wait(timeout=TIMEOUT)
    text = shown.decode("utf-8", errors="replace")
    # Wine's console moves the cursor over blanks rather than writing them.
    text = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), text)
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text).replace("\r", "")


def main():
    rules, folder = sys.argv[1:3]
    missing = folder + "\\missing"
    cases = [
        ("standard output", [rules, "locate"], "install folder:  " + folder),
        ("standard error", [rules, "--data", missing, "check"], "no such folder: " + missing),
    ]
    failed = 0
    for name, argv, expected in cases:
        shown = on_terminal(["wine", *argv])
        if expected in shown:
            print(f"ok   {name}: {expected}")
        else:
            failed += 1
            print(f"FAIL {name}: expected {expected!r}, the console shows:\n{shown}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
