# SPDX-License-Identifier: GPL-3.0-or-later
"""The built editor on an X display and a D-Bus session of its own, read and driven through the
accessibility bus (AT-SPI) as a screen reader reads it."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import xsession  # noqa: E402
from xsession import Failure, spawn, start_x, stop  # noqa: E402
from xsession import wait_until as wait_for  # noqa: E402

import pyatspi  # noqa: E402

TIMEOUT = 20.0


def wait_until(what, probe):
    return wait_for(what, probe, TIMEOUT)


def walk(node):
    """`node` and everything below it."""
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(node, role, name):
    for n in walk(node):
        if n.getRoleName() == role and n.name == name:
            return n
    raise Failure(f'no {role} "{name}" in "{node.name}"')


def press(node, action):
    """Runs the accessible action of that name, as a screen reader's command does."""
    act = node.queryAction()
    for i in range(act.nActions):
        if act.getName(i) == action:
            act.doAction(i)
            return
    raise Failure(f'"{node.name}" has no action {action}')


class Display:
    """Xvfb with JWM at a screen size. The first display also starts the D-Bus session whose
    accessibility bus starts on demand (at-spi-bus-launcher); later displays share it, since
    pyatspi connects to one bus for the life of the process and the bus lives as long as the
    display it was started on."""

    def __init__(self, work, size="1024x768", bus_of=None):
        self.work = work
        self.size = tuple(int(v) for v in size.split("x"))
        started = set(map(id, xsession._children))
        self.env = start_x(work, timeout=TIMEOUT, size=size)
        self.processes = [p for p in xsession._children if id(p) not in started]
        if bus_of:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus_of.env["DBUS_SESSION_BUS_ADDRESS"]
            return
        read_end, write_end = os.pipe()
        self.bus = spawn(["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                         env=self.env, pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            address = f.readline().strip()
        if not address:
            raise Failure("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        self.processes.append(self.bus)

    def out(self, argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT, check=True).stdout

    def keys(self, *keys):
        self.out(["xdotool", "key", "--clearmodifiers", *keys])

    def activate(self, title):
        """Gives the window the keyboard, as a click on its title bar does."""
        wid = wait_until(f'the X window "{title}"', lambda: self.out(
            ["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"]).split())
        self.out(["xdotool", "windowactivate", "--sync", wid[0]])

    def frames(self, title):
        """The frames, window manager's border included, of the visible windows titled `title`:
        (left, top, width, height) on the screen."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                "^" + re.escape(title) + "$"], env=self.env,
                               capture_output=True, text=True, timeout=TIMEOUT).stdout.split()
        frames = []
        for wid in found:
            info = self.out(["xwininfo", "-id", wid])
            x, y, w, h = (int(re.search(p + r":\s+(-?\d+)", info).group(1)) for p in (
                "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
            extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                                self.out(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"]))
            left, right, top, bottom = (int(v) for v in extents.groups()) if extents else (0,) * 4
            frames.append((x - left, y - top, w + left + right, h + top + bottom))
        return frames

    def close(self):
        """Ends this display's X server and window manager (start_x started both in a process
        group of their own), and its bus when it started one."""
        for p in self.processes:
            stop(p)


class Editor:
    """One run of the editor on a freshly generated installation."""

    def __init__(self, display, editor, make_demo, work, env=None):
        self.d = display
        self.env = env or {}
        prefix = os.path.join(work, "prefix")
        made = subprocess.run([make_demo, prefix], capture_output=True, text=True, check=True)
        self.gdata = re.search(r"^Rule files:\s+(.*)$", made.stdout, re.M).group(1)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        run_env = dict(display.env, WINEPREFIX=prefix, XDG_RUNTIME_DIR=runtime,
                       XDG_DATA_HOME=os.path.join(work, "data-home"),
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(env or {}))
        self.log = open(os.path.join(work, "editor.log"), "w")
        self.proc = spawn([editor], env=run_env, stdout=self.log, stderr=subprocess.STDOUT)
        self.main = wait_until("the main window on the accessibility bus",
                               lambda: self.window("Korvane: Editor"))
        self.app = self.main.parent

    def window(self, title):
        """The visible window of that title. Under the GTK theme the program is two on the bus:
        GTK's bridge registers it too, without windows."""
        if self.proc.poll() is not None:
            raise Failure(f"the editor ended with {self.proc.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != self.proc.pid:
                continue
            for j in range(app.childCount):
                w = app.getChildAtIndex(j)
                if w is not None and w.name == title and w.getState().contains(
                        pyatspi.STATE_VISIBLE):
                    return w
        return None

    def menu(self, *path):
        """Chooses a menu item through its accessible action alone."""
        node = self.main
        for name in path[:-1]:
            node = find(node, "menu item", name)
        press(find(node, "menu item", path[-1]), "Press")

    def open(self, item, title):
        self.menu("Edit", item)
        return wait_until(f'the window "{title}"', lambda: self.window(title))

    def focused(self, window):
        """The control that has the keyboard. A list's current item says it is focused whether the
        list is or not."""
        for n in walk(window):
            if n.getRoleName() != "list item" and n.getState().contains(pyatspi.STATE_FOCUSED):
                return n
        return None

    def rule_file(self, name):
        with open(os.path.join(self.gdata, name), "rb") as f:
            return f.read()

    def close(self):
        stop(self.proc)
        self.log.close()
