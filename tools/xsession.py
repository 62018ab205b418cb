# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server for the end-to-end tests and the benchmarks: Xvfb on a display number of its
own choosing, optionally with a window manager (JWM, set up by tools/jwmrc), and child processes
that die with the Python process that started them, however it ends."""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import time

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_children = []
JWM_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "jwmrc")


class Failure(Exception):
    pass


def missing_tools(*tools):
    """Says on stderr which of the programs are not on PATH, and whether any is missing."""
    missing = [t for t in tools if not shutil.which(t)]
    for tool in missing:
        print(f"missing tool: {tool} (scripts/deps.sh installs it)", file=sys.stderr)
    return bool(missing)


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def spawn(argv, env=None, **kw):
    """Starts a child in a process group of its own, which `stop` ends as a whole. Its input is
    empty unless `stdin` says otherwise."""
    kw.setdefault("stdin", subprocess.DEVNULL)
    p = subprocess.Popen(argv, env=env, start_new_session=True, preexec_fn=_die_with_parent, **kw)
    _children.append(p)
    return p


def stop(p, grace=3.0):
    if p.poll() is None:
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            p.wait(grace)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    if p in _children:
        _children.remove(p)


def stop_all():
    for p in reversed(list(_children)):
        stop(p)


def wait_until(what, probe, timeout, progress=False):
    """Polls `probe` until it returns something true. With `progress`, a line on standard error
    says what is awaited and for how long so far, so that a slow machine does not look stuck."""
    start = time.monotonic()
    shown = 0
    try:
        while True:
            got = probe()
            if got:
                return got
            waited = time.monotonic() - start
            if waited > timeout:
                raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
            if progress and int(waited) > shown:
                shown = int(waited)
                sys.stderr.write(f"\rwaiting for {what}: {shown} s (at most {timeout:.0f})\033[K")
                sys.stderr.flush()
            time.sleep(0.05)
    finally:
        if shown:
            sys.stderr.write("\r\033[K")
            sys.stderr.flush()


def screen_file(log_dir):
    """The file in which the X server that start_x(log_dir) started keeps its screen: what a monitor
    would show, in the X window dump format (tools/xwd.py reads it)."""
    return os.path.join(log_dir, "screen", "Xvfb_screen0")


def start_x(log_dir, window_manager=True, timeout=15.0, progress=False, size="1024x768"):
    """Starts Xvfb (and the window manager) with a screen of `size` and returns the environment
    that reaches them."""
    os.makedirs(os.path.dirname(screen_file(log_dir)), exist_ok=True)
    read_end, write_end = os.pipe()
    with open(os.path.join(log_dir, "xvfb.log"), "w") as log:
        spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-fbdir",
               os.path.dirname(screen_file(log_dir)), "-nolisten", "tcp"],
              pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    # Xvfb writes the number it chose once it accepts clients.
    number = b""
    end = time.monotonic() + timeout
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            os.close(read_end)
            raise Failure("Xvfb did not start (see xvfb.log)")
        number += chunk
    os.close(read_end)
    env = dict(os.environ, DISPLAY=":" + number.decode().strip())
    for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEPREFIX"):
        env.pop(name, None)
    if window_manager:
        with open(os.path.join(log_dir, "jwm.log"), "w") as log:
            spawn(["jwm", "-f", JWM_CONFIG], env=env, stdout=subprocess.DEVNULL, stderr=log)

        def managed():
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               capture_output=True, text=True, timeout=timeout)
            return "window id" in r.stdout

        wait_until("the window manager", managed, timeout, progress)
    return env
