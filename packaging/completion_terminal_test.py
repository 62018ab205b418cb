#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The bash completion of korvane-rules as a user meets it: an interactive bash in a pseudo-
terminal, where readline inserts what the completion offers. Each case types a line and Tab; the
line is then run behind `echo`, so what readline made of it (a slash after a folder, no blank
after `FIELD=`) is read back exactly.

usage: completion_terminal_test.py COMPLETION-FILE KORVANE-RULES"""

import os
import pty
import select
import sys
import tempfile
import time

PROMPT = "kvn-prompt> "
MARK = "kvn-line:"


class Terminal:
    """What bash writes to the terminal, read up to each awaited text."""

    def __init__(self, fd):
        self.fd = fd
        self.pending = ""

    def expect(self, text, timeout=10.0):
        end = time.monotonic() + timeout
        while text not in self.pending:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {text!r} from bash; it said {self.pending!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                self.pending += os.read(self.fd, 4096).decode(errors="replace")
        at = self.pending.index(text) + len(text)
        said, self.pending = self.pending[:at], self.pending[at:]
        return said


def main():
    completion, program = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "mods", "gdata"))
        open(os.path.join(work, "mods.json"), "w").close()
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        os.symlink(program, os.path.join(bin_dir, "korvane-rules"))
        # line typed before Tab -> the line readline holds after it (X typed after the Tab)
        cases = [
            (f"korvane-rules --data {work}/mo", f"korvane-rules --data {work}/mods/X"),
            (f"korvane-rules --prefix {work}/mods/gd", f"korvane-rules --prefix {work}/mods/gdata/X"),
            (f"korvane-rules import {work}/mods.", f"korvane-rules import {work}/mods.json X"),
            ("korvane-rules set fight", "korvane-rules set fighters X"),
            ("korvane-rules set troops 01", "korvane-rules set troops 010 X"),
            ("korvane-rules set capships 7 WepR", "korvane-rules set capships 7 WepRech=X"),
            ("korvane-rules set fighters 1 Cost=5 Squad", "korvane-rules set fighters 1 Cost=5 SquadronSize=X"),
            ("korvane-rules fiel", "korvane-rules fields X"),
        ]
        pid, fd = pty.fork()
        if pid == 0:
            env = {"PATH": bin_dir + ":/usr/bin:/bin", "HOME": work, "TERM": "dumb",
                   "INPUTRC": "/dev/null", "PS1": PROMPT, "LC_ALL": "C.UTF-8"}
            os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
        failures = 0
        try:
            terminal = Terminal(fd)
            terminal.expect(PROMPT)
            os.write(fd, f"source {completion}\r".encode())
            terminal.expect(PROMPT)
            for typed, expected in cases:
                # Tab, a marker after what it inserted, then to the line's start to put echo before it.
                os.write(fd, (typed + "\t").encode())
                time.sleep(0.5)
                os.write(fd, b"X\x01echo " + MARK.encode() + b"\r")
                # The echo's own line: the terminal's echo of the typed line holds the mark
                # too, but never at the start of a line.
                terminal.expect("\n" + MARK)
                got = terminal.expect(PROMPT).split("\r")[0].split("\n")[0]
                if got != expected:
                    print(f"FAIL {typed!r}: readline made {got!r}, not {expected!r}")
                    failures += 1
        finally:
            os.write(fd, b"exit\r")
            os.waitpid(pid, 0)
    if failures:
        print(f"{failures} failures")
        return 1
    print(f"completion in a terminal: {len(cases)} lines complete as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
