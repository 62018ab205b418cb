#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Shows the editor where there is no display: starts it on a private X server with a window
manager, opens Edit > Capital Ships by keyboard as a user does, and saves a picture of the whole
screen once the window is there. A machine busy with other work may take long to start the window
manager or the editor: each step waits up to --timeout seconds, saying what it waits for, and a
failed try is tried once more on a fresh X server.

usage: demo_screenshot.py --editor PATH --prefix DIR --out PNG [--logs DIR] [--timeout S]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import Failure, spawn, start_x, stop_all, wait_until

APP_TITLE = "Korvane: Editor"
CAPSHIPS_TITLE = "Capital Ship Editor"
TRIES = 2


def screenshot(args, work):
    """One try: its own X server, window manager and editor, all ended when it returns."""
    timeout = args.timeout
    env = start_x(work, timeout=timeout, progress=True)
    env.update(WINEPREFIX=os.path.abspath(args.prefix), XDG_RUNTIME_DIR=work)

    def run(*argv):
        return subprocess.run(argv, env=env, capture_output=True, text=True,
                              timeout=timeout).stdout.strip()

    def window(title):
        found = run("xdotool", "search", "--onlyvisible", "--name",
                    "^" + re.escape(title) + "$").split()
        return found[0] if found else None

    def active(wid):
        return run("xdotool", "getactivewindow") == wid

    def wait(what, probe):
        return wait_until(what, probe, timeout, progress=True)

    log_path = os.path.join(work, "editor.log")
    with open(log_path, "w") as log:
        editor = spawn([args.editor], env=env, stdout=log, stderr=subprocess.STDOUT)

    def running(probe):
        def check():
            if editor.poll() is not None:
                raise Failure(f"the editor ended with exit status {editor.returncode}")
            return probe()
        return check

    main_window = wait(f'the window "{APP_TITLE}"', running(lambda: window(APP_TITLE)))
    run("xdotool", "windowactivate", "--sync", main_window)
    wait("the main window to be active", running(lambda: active(main_window)))

    # Edit > Capital Ships, by its accelerators. A menu that opened too late for the second key is
    # closed and asked for again, now and then.
    asked = [0.0]

    def capships():
        found = window(CAPSHIPS_TITLE)
        if not found and time.monotonic() - asked[0] > 10:
            if asked[0]:
                run("xdotool", "key", "Escape", "Escape")
            run("xdotool", "key", "--delay", "200", "alt+e", "c")
            asked[0] = time.monotonic()
        return found

    wid = wait(f'the window "{CAPSHIPS_TITLE}"', running(capships))
    wait("the capital ship window to be active", running(lambda: active(wid)))
    # Mapped is not yet painted.
    time.sleep(1)
    shot = subprocess.run(["import", "-window", "root", args.out], env=env,
                          capture_output=True, text=True, timeout=timeout)
    if shot.returncode != 0:
        raise Failure("import failed: " + shot.stderr.strip())


def keep_logs(work, logs):
    if not logs:
        return None
    os.makedirs(logs, exist_ok=True)
    for name in ("xvfb.log", "jwm.log", "editor.log"):
        if os.path.exists(os.path.join(work, name)):
            shutil.copy(os.path.join(work, name), logs)
    return logs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--editor", required=True)
    ap.add_argument("--prefix", required=True, help="the Wine prefix the editor works on")
    ap.add_argument("--out", required=True, help="the PNG to write")
    ap.add_argument("--logs", help="where the logs of a failed try are kept")
    ap.add_argument("--timeout", type=float, default=120.0,
                    help="seconds each step may take (default 120, for a busy machine)")
    args = ap.parse_args()

    for attempt in range(1, TRIES + 1):
        work = tempfile.mkdtemp(prefix="kvn-demo-")
        try:
            screenshot(args, work)
            return 0
        except (Failure, subprocess.TimeoutExpired) as e:
            print(f"demo: try {attempt} of {TRIES} failed: {e}", file=sys.stderr)
            if attempt == TRIES:
                logs = keep_logs(work, args.logs)
                print("demo: what to try:\n"
                      "  - run it again when the machine is less busy, or with more time:"
                      " KVN_DEMO_TIMEOUT=300 bash scripts/demo.sh\n"
                      "  - on a desktop, run the editor on your own display: "
                      f"WINEPREFIX={os.path.abspath(args.prefix)} {args.editor}"
                      + (f"\n  - read the logs of the X server, the window manager and the editor in {logs}"
                         if logs else ""), file=sys.stderr)
        finally:
            stop_all()
            shutil.rmtree(work, ignore_errors=True)
    return 1


if __name__ == "__main__":
    sys.exit(main())
