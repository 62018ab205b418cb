#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the editor's start-up time, peak memory and LoadAll+SaveAll time against their yardsticks,
measured side by side in one run: several runs each, their medians and spreads, and the ratios.

The editor starts on a demo installation in a 64-bit prefix whose system.reg has the size of a
fresh Wine prefix's (kvn-make-demo --wine-size-registry), or is the file given with --system-reg (it must record
the demo installation, C:\\Games\\Korvane).

With --windows DIR, the folder that holds the Windows builds of the editor and of the menu-bar
yardstick with their DLLs, those two are started under Wine instead, in a fresh prefix with the
demo installation in its drive C: and the record written as the game's 32-bit installer does; only
start-up and peak memory are measured then. A console program stays open in the prefix meanwhile,
so that Wine's own services keep running between the starts, as Windows' do.

usage: compare.py --build DIR [--runs N] [--io-rounds N] [--system-reg FILE] [--windows DIR]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from xsession import spawn, start_x, stop_all  # noqa: E402

TARGETS = {"start-up": 1.15, "peak memory": 1.15}
SETTLE_MS = "300"  # time to paint the first frame before the program is ended


def spread(values):
    return f"{min(values):.1f}-{max(values):.1f}"


def report(name, unit, editor, base, base_name, target=True):
    ratios = [e / b for e, b in zip(editor, base)]
    ratio = statistics.median(ratios)
    verdict = "met" if target and ratio <= TARGETS[name] else "MISSED"
    verdict = f"target <= {TARGETS[name]} {verdict}" if target else "for comparison"
    print(f"{name:16} editor {statistics.median(editor):9.1f} {unit} ({spread(editor)})   "
          f"{base_name} {statistics.median(base):9.1f} {unit} ({spread(base)})   "
          f"ratio {ratio:.3f} ({min(ratios):.3f}-{max(ratios):.3f})   "
          f"{verdict}")


def measure(env, commands, runs):
    """Starts each command runs + 1 times, taking turns; the first, untimed, fills the page cache.
    Returns each command's (milliseconds, MiB) per run."""
    got = {name: [] for name in commands}
    for i in range(runs + 1):
        for name, argv in commands.items():
            # Files, not pipes: a helper that Wine starts for the program (its desktop process)
            # inherits the output and outlives the program, and a pipe would not end before it.
            with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
                if subprocess.run(argv, env=env, stdout=out, stderr=err).returncode != 0:
                    err.seek(0)
                    sys.exit(f"{name}: {err.read().strip()}")
                out.seek(0)
                ms, kib = out.read().split()
            if i:
                got[name].append((float(ms), int(kib) / 1024))
    return got


def wine_prefix(work, make_demo, env):
    """A fresh prefix with the demo installation and its record, as the game's installer leaves
    them, and the fonts that Windows has where Windows has them."""
    prefix = os.path.join(work, "wine-prefix")
    env.update(WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    quiet = {"env": env, "check": True, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    subprocess.run(["wineboot", "-i"], **quiet)
    subprocess.run(["wineserver", "-w"], **quiet)
    demo = os.path.join(work, "demo")
    subprocess.run([make_demo, demo, "--win64"], **quiet)
    shutil.move(os.path.join(demo, "drive_c", "Games"), os.path.join(prefix, "drive_c", "Games"))
    subprocess.run(["wine", "reg", "add", r"HKLM\Software\Brelmont\Korvane", "/v",
                    "DataLocation", "/d", r"C:\Games\Korvane", "/reg:32", "/f"], **quiet)
    fonts = "/usr/share/wine/fonts"
    for name in os.listdir(fonts):
        shutil.copy(os.path.join(fonts, name), os.path.join(prefix, "drive_c", "windows", "Fonts"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--io-rounds", type=int, default=2000)
    ap.add_argument("--system-reg")
    ap.add_argument("--windows", metavar="DIR")
    args = ap.parse_args()
    tool = lambda name: os.path.join(args.build, name)  # noqa: E731
    bench = lambda name: os.path.join(args.build, "bench", name)  # noqa: E731

    with tempfile.TemporaryDirectory(prefix="kvn-bench-") as work:
        try:
            # No window manager: the programs' windows map straight onto the root window.
            env = start_x(work, window_manager=False)
            env["XDG_RUNTIME_DIR"] = work
            probe = bench("kvn-bench-start")
            if args.windows:
                wine_prefix(work, tool("kvn-make-demo"), env)
                editor = ["wine", os.path.join(args.windows, "korvane-editor.exe")]
                menu_bar = ["wine", os.path.join(args.windows, "kvn-bench-menubar.exe")]
                # Waits for input that never comes until the measuring is over.
                spawn(["wine", "cmd"], env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL)
            else:
                prefix = os.path.join(work, "prefix")
                subprocess.run([tool("kvn-make-demo"), prefix, "--win64", "--wine-size-registry"],
                               check=True, stdout=subprocess.DEVNULL)
                if args.system_reg:
                    shutil.copyfile(args.system_reg, os.path.join(prefix, "system.reg"))
                env["WINEPREFIX"] = prefix
                env["QT_QPA_PLATFORM"] = "xcb"
                editor, menu_bar = [tool("korvane-editor")], [bench("kvn-bench-menubar")]
            runs = measure(env, {"editor": [probe, "Korvane: Editor", SETTLE_MS, *editor],
                                 "menu bar": [probe, "Menu bar window", SETTLE_MS, *menu_bar]},
                           args.runs)
        finally:
            stop_all()
            if args.windows:
                subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
        if not args.windows:
            io = subprocess.run([bench("kvn-bench-io"), work, str(args.runs),
                                 str(args.io_rounds)], capture_output=True, text=True, check=True)

    print(f"{args.runs} runs each, taking turns{', under Wine' if args.windows else ''}; median "
          f"(min-max); ratios are medians of the runs' ratios")
    yardstick = runs["menu bar"]
    report("start-up", "ms ", [e[0] for e in runs["editor"]], [b[0] for b in yardstick],
           "menu bar")
    report("peak memory", "MiB", [e[1] for e in runs["editor"]], [b[1] for b in yardstick],
           "menu bar")
    if args.windows:
        return 0
    rows = [tuple(map(float, line.split())) for line in io.stdout.splitlines()]
    # The save is on the disk when it returns: its yardstick flushes each file too.
    report("LoadAll+SaveAll", "us ", [r[0] for r in rows], [r[3] for r in rows],
           "plain I/O, flushed", target=False)
    report("LoadAll+SaveAll", "us ", [r[0] for r in rows], [r[1] for r in rows], "plain I/O",
           target=False)
    report("LoadAll+SaveAll", "us ", [r[0] for r in rows], [r[2] for r in rows], "plain load, save",
           target=False)
    report("without backups", "us ", [r[4] for r in rows], [r[1] for r in rows], "plain I/O",
           target=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
