#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""korvane-rules killed at each of its system calls.

For each command of the table, one run under strace lists every system call it makes; then, for
each of them in turn, a fresh copy of the installation sees the command killed with SIGKILL right
at that call (strace -e inject=NAME:signal=SIGKILL:when=N). The next command (`check`) must find
the nine rule files wholly as they were before or wholly as the command writes them, never a mix,
and what was said must match: "rule files written" only when they were, the notice that a save
did not finish only when the files were put back, and no damaged backup listed.

Then the same command sees one call at a time fail with EINTR, as a signal handler's interruption
makes it, at each call of the kinds that a save makes after the program has started (the loader's
own opens come before it can retry anything): it must retry and end as it does uninterrupted.

usage: crash_points.py KORVANE_RULES KVN_MAKE_DEMO
"""

import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

RULE_FILES = ["capshpsd.dat", "fightsd.dat", "troopsd.dat", "specfcsd.dat", "mjcharsd.dat",
              "mncharsd.dat", "manfacsd.dat", "deffacsd.dat", "profacsd.dat"]
NOTICE = "did not finish"

IMPORT = {"format": "korvane-rules", "version": 1, "units": {
    "capships": [{"number": 2, "fields": {"Cost": 7001}}],
    "troops": [{"number": 3, "fields": {"Cost": 7002}}],
    "characters": [{"number": 315, "fields": {"Diplo": 9}}],
    "structures": [{"number": 205, "fields": {"Cost": 7003}}]}}

# name, setup commands, the command that is killed, what it says once it has written
COMMANDS = [
    ("import", [], ["import", "changes.json"], "rule files written"),
    ("set", [], ["set", "fighters", "2", "Cost=7004"], "rule files written"),
    ("backup restore", [["set", "capships", "4", "Cost=7005"]], ["backup", "restore"],
     " restored in "),
]

# Interrupted one at a time by EINTR.
INTERRUPTIBLE = {"fsync", "fdatasync", "mkdir", "rename", "unlink", "pread64", "pwrite64", "flock",
                 "close", "read", "write"}

TRACE_LINE = re.compile(r"^\d+\s+([a-z0-9_]+)\(")


class Installation:
    """A copy of the demo's data folder with a backup folder of its own."""

    def __init__(self, root, template):
        self.root = root
        shutil.copytree(template, root)
        self.data = os.path.join(root, "GDATA")
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "home"), LC_ALL="C")
        # LeakSanitizer cannot work under ptrace, and stops a sanitizer build traced by strace.
        asan = self.env.get("ASAN_OPTIONS")
        self.env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"

    def args(self, command):
        return [RULES, "--data", self.data] + command

    def run(self, command, prefix=()):
        return subprocess.run(list(prefix) + self.args(command), env=self.env, cwd=self.root,
                              capture_output=True, text=True, timeout=120)

    def files(self):
        state = {}
        for name in RULE_FILES:
            with open(os.path.join(self.data, name), "rb") as f:
                state[name] = f.read()
        return state


def prepared(root, template, setup):
    inst = Installation(root, template)
    for command in setup:
        result = inst.run(command)
        if result.returncode != 0:
            raise RuntimeError(f"setup {command} failed: {result.stderr}")
    return inst


def calls_of(template, setup, command, scratch):
    """Each system call of one run as (name, its count so far), in order."""
    inst = prepared(os.path.join(scratch, "trace"), template, setup)
    trace = os.path.join(scratch, "trace.txt")
    result = inst.run(command, ["strace", "-f", "-qq", "-o", trace])
    if result.returncode != 0:
        raise RuntimeError(f"{command} failed unkilled: {result.stderr}")
    counts = collections.Counter()
    calls = []
    with open(trace) as f:
        for line in f:
            match = TRACE_LINE.match(line)
            if match:
                counts[match.group(1)] += 1
                calls.append((match.group(1), counts[match.group(1)]))
    return calls


def try_point(args):
    template, setup, command, written, before, after, root, call = args
    name, n = call
    inst = prepared(root, template, setup)
    killed = inst.run(command, ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={name}",
                                "-e", f"inject={name}:signal=SIGKILL:when={n}"])
    check = inst.run(["check"])
    listed = inst.run(["backup", "list"])
    state = inst.files()
    problems = []
    where = f"{name} #{n}"
    if state == before:
        held = "before"
    elif state == after:
        held = "after"
    else:
        mixed = [f for f in RULE_FILES if state[f] not in (before[f], after[f])]
        torn = ", torn: " + ", ".join(mixed) if mixed else ""
        problems.append(f"{where}: a mix of old and new files{torn}")
        held = "mixed"
    if written in killed.stdout and held != "after":
        problems.append(f"{where}: said '{written.strip()}', but the files hold {held}")
    if killed.returncode == 0 and held != "after":
        problems.append(f"{where}: exit 0, but the files hold {held}")
    if NOTICE in check.stderr and held != "before":
        problems.append(f"{where}: said the files were put back, but they hold {held}")
    if "damaged" in listed.stdout:
        problems.append(f"{where}: a damaged backup is listed: {listed.stdout}")
    if check.returncode not in (0, 1):
        problems.append(f"{where}: the next command failed: {check.stderr}")
    shutil.rmtree(root, ignore_errors=True)
    return problems, NOTICE in check.stderr


def try_interruption(args):
    template, setup, command, written, after, root, call = args
    name, n = call
    inst = prepared(root, template, setup)
    result = inst.run(command, ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={name}",
                                "-e", f"inject={name}:error=EINTR:when={n}"])
    problems = []
    if result.returncode != 0 or inst.files() != after or written not in result.stdout:
        problems.append(f"EINTR at {name} #{n}: exit {result.returncode}, "
                        f"{'the files as written' if inst.files() == after else 'other files'}: "
                        f"{result.stderr.strip()}")
    shutil.rmtree(root, ignore_errors=True)
    return problems


def main():
    global RULES
    RULES, make_demo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if shutil.which("strace") is None:
        print("strace is not installed (scripts/deps.sh installs it)")
        return 77
    failures = []
    with tempfile.TemporaryDirectory(prefix="kvn-crash-") as scratch:
        prefix = os.path.join(scratch, "prefix")
        subprocess.run([make_demo, prefix], check=True, capture_output=True)
        gdata = next(os.path.dirname(os.path.join(d, f)) for d, _, files in os.walk(prefix)
                     for f in files if f == RULE_FILES[0])
        template = os.path.join(scratch, "template")
        shutil.copytree(gdata, os.path.join(template, "GDATA"))
        with open(os.path.join(template, "changes.json"), "w") as f:
            json.dump(IMPORT, f)

        for label, setup, command, written in COMMANDS:
            for folder in ("before", "after", "trace"):
                shutil.rmtree(os.path.join(scratch, folder), ignore_errors=True)
            before = prepared(os.path.join(scratch, "before"), template, setup).files()
            done = prepared(os.path.join(scratch, "after"), template, setup)
            result = done.run(command)
            if result.returncode != 0:
                failures.append(f"{label}: fails unkilled: {result.stderr}")
                continue
            after = done.files()
            changed = [f for f in RULE_FILES if before[f] != after[f]]
            calls = calls_of(template, setup, command, scratch)
            jobs = [(template, setup, command, written, before, after,
                     os.path.join(scratch, f"point-{i}"), call) for i, call in enumerate(calls)]
            with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
                results = list(pool.map(try_point, jobs))
            put_back = sum(1 for _, told in results if told)
            problems = [p for found, _ in results for p in found]
            print(f"{label}: {len(calls)} system calls, {len(changed)} files changed, "
                  f"put back after {put_back} of the kills, {len(problems)} problems")
            failures += [f"{label}: {p}" for p in problems]
            if put_back == 0:
                failures.append(f"{label}: no kill landed while a save was under way")
            # The C library's start-up asks for the stack's limit once the loader is done.
            started = next(i for i, c in enumerate(calls) if c[0] == "prlimit64")
            interrupted = [c for c in calls[started:] if c[0] in INTERRUPTIBLE]
            jobs = [(template, setup, command, written, after,
                     os.path.join(scratch, f"eintr-{i}"), call) for i, call in enumerate(interrupted)]
            with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
                problems = [p for found in pool.map(try_interruption, jobs) for p in found]
            print(f"{label}: EINTR at {len(interrupted)} calls, {len(problems)} problems")
            failures += [f"{label}: {p}" for p in problems]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
