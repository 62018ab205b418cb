#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the built editor on a real X server as a person does, and checks the rule files on disk.

Xvfb and JWM give a real display with a window manager; xdotool types, clicks and picks menus
by keyboard; xwininfo and xprop tell where the windows are and which kind they are (an error box is
a dialog titled with the application's title). Every scenario starts the editor on a freshly
generated Wine prefix and ends by comparing all nine rule files byte for byte with what the
scenario's steps must have made of them. Each box is answered only once the screen shows what
it drew, read from the file in which Xvfb keeps its screen. Only Python's standard library is used.

With --wine PREFIX the editor is the Windows build, run with Wine in that (initialised) prefix;
it finds each scenario's generated installation through the registry record that the game's 32-bit
installer would leave, written there with `wine reg add`. A scenario marked game_prefix runs the
Windows editor instead in the game's own prefix, as Lutris' or Bottles' "run an executable in this
prefix" does: a copy of PREFIX with the game installed into its drive C: and the record naming it.

usage: run_e2e.py --editor PATH --make-demo PATH [--wine PREFIX] [--artifacts DIR] [--only NAME...]
"""

import argparse
import functools
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import xwd  # noqa: E402
from xsession import (Failure, missing_tools, screen_file, spawn, start_x, stop,  # noqa: E402
                      stop_all)
from xsession import wait_until as wait_for  # noqa: E402

TIMEOUT = 15.0  # seconds for anything the program has to do in answer to one step
wait_until = functools.partial(wait_for, timeout=TIMEOUT)
# Read by the editor only when it is built with the sanitizers.
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
APP_TITLE = "Korvane: Editor"
# The bits of the Motif window manager hints that the editor windows' frames must and must not ask
# for: close, and a title bar with the system menu; no minimise or maximise.
MWM_FUNC_CLOSE = 0x20
MWM_FUNC_MIN_MAX = 0x08 | 0x10
MWM_DECOR_TITLE_MENU = 0x08 | 0x10
MWM_DECOR_MIN_MAX = 0x20 | 0x40
# What the window manager allows a window, of what a minimise or a maximise box would do.
WM_MIN_MAX_ACTIONS = {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"}
# The most pixels of a window that the pointer can cover: Wine's cursors are 32 by 32.
POINTER_PIXELS = 32 * 32

# ---------------------------------------------------------------------------------------------
# The rule files and the editor windows, as far as the scenarios use them.


@dataclass(frozen=True)
class RuleFile:
    name: str
    entries: int
    words: int

    @property
    def image_size(self):
        return 16 + self.entries * self.words * 4


RULE_FILES = [
    RuleFile("capshpsd.dat", 30, 50),
    RuleFile("fightsd.dat", 8, 42),
    RuleFile("troopsd.dat", 10, 17),
    RuleFile("specfcsd.dat", 9, 29),
    RuleFile("mjcharsd.dat", 6, 37),
    RuleFile("mncharsd.dat", 54, 37),
    RuleFile("manfacsd.dat", 6, 14),
    RuleFile("deffacsd.dat", 6, 15),
    RuleFile("profacsd.dat", 2, 14),
]
FILE = {f.name: f for f in RULE_FILES}


def rect(group, x, y, width, height=21):
    """A control's place in the window's client area: its group's origin plus its own place."""
    return (group[0] + x, group[1] + y, width, height)


def box(group, x, y, width=96):
    return rect(group, x, y, width, BOX_HEIGHT)


BOX_HEIGHT = 17


@dataclass(frozen=True)
class Window:
    title: str
    menu_keys: tuple  # the keys that pick its item in the open Edit menu
    files: tuple  # rule file names whose entries the list numbers one after the other
    save_top: int
    controls: dict
    flags: tuple = ()  # flag words, stored as 0 or 1
    pairs: tuple = ()  # (word, on, second word, its on value): a flag stored as two words
    mirrors: tuple = ()  # (word, copy): the copy takes the word's value on every store

    def entry_of(self, item):
        """The rule file and entry that list item `item` (from 1) stands for."""
        for name in self.files:
            if item <= FILE[name].entries:
                return name, item
            item -= FILE[name].entries
        raise ValueError("no such item")

    def button(self, name):
        top = self.save_top + 32 * ["Save", "Restore", "CloseBtn"].index(name)
        return (352, top, 75, 25)


BASICS = (152, 24)
OWNERSHIP = (BASICS[0] + 8, BASICS[1] + 88)
OWNER_BOXES = {"RebelBox": box(OWNERSHIP, 8, 16), "ImperialBox": box(OWNERSHIP, 8, 32)}

CAPSHIPS = Window(
    "Capital Ship Editor", ("c",), ("capshpsd.dat",), 336,
    {
        "CostEdit": rect(BASICS, 80, 16, 96),
        "HullEdit": rect((352, 208), 96, 64, 96),  # in "Defences"
        "GravWellBox": box((152, 176), 16, 64, 169),  # in "Systems"
        "SLasEdit": rect((352, 24), 159, 96, 37),  # the weapons grid
        **OWNER_BOXES,
    },
    flags=(6, 7), pairs=((41, 4, 42, 100),))
FIGHTERS = Window(
    "Fighters Editor", ("f",), ("fightsd.dat",), 248,
    {"BlastersEdit": rect((352, 24), 96, 16, 96), **OWNER_BOXES},
    flags=(6, 7), mirrors=((36, 21),))
# "&Troop Regimens" and "S&tructures" share their letter: in the open Edit menu each press of it
# moves to the next of the two, and Enter picks the one it rests on. The other letters pick at once.
TROOPS = Window(
    "Troop Regiments Editor", ("t", "Return"), ("troopsd.dat",), 136,
    {
        "AttackEdit": rect((351, 24), 96, 16, 96),
        "AttackControl": rect((351, 24), 96 + 96, 16, 12),
        "DefenseEdit": rect((351, 24), 96, 40, 96),
        **OWNER_BOXES,
    },
    flags=(6, 7))
SPECOPS = Window(
    "Special Forces Editor", ("s",), ("specfcsd.dat",), 128,
    {
        "CostEdit": rect(BASICS, 80, 16, 96),
        "EspionageEdit": rect((351, 24), 96, 16, 41),
        "EspModEdit": rect((351, 24), 152, 16, 41),
        **OWNER_BOXES,
    },
    flags=(6, 7))
CHARACTERS = Window(
    "Character Editor", ("h",), ("mjcharsd.dat", "mncharsd.dat"), 312,
    {
        "DiploEdit": rect((352, 24), 96, 88, 41),
        "ForcePropEdit": rect((152, 248), 80, 16, 96),
        "General": box((152, 176), 16, 32),
    },
    flags=(6, 7, 29, 32, 33, 34, 35, 36))
STRUCTURES = Window(
    "FacilityWindow", ("t", "t", "Return"), ("manfacsd.dat", "deffacsd.dat", "profacsd.dat"), 136,
    {
        "AttackEdit": rect((351, 24), 96, 16, 96),
        "DefenseEdit": rect((351, 24), 96, 40, 96),
    },
    flags=(6, 7))

# ---------------------------------------------------------------------------------------------
# Steps of a scenario. A scenario is a list of them; each is a small tuple.


def item(n):
    """Click list item n (from 1) where the list shows it."""
    return ("item", n)


def enter(control, text):
    """Click into the edit, select its text, type the new one and leave it with Tab."""
    return ("enter", control, text)


def fill(control, text):
    """As `enter`, but the focus stays in the edit."""
    return ("fill", control, text)


def answer(title, *keys):
    """Wait for the dialog titled `title`, press the keys in it and wait until it is gone."""
    return ("answer", title) + keys


def click(control):
    return ("click", control)


def key(*keys):
    return ("key",) + keys


def toggled(word):
    """The stored value of a flag word that the scenario ticked or cleared once."""
    return lambda old: 0 if old[word] else 1


@dataclass
class Expect:
    item: int
    words: dict  # word -> value, or a function of the entry's old words


@dataclass
class Scenario:
    name: str
    window: Window
    steps: list
    expect: list = field(default_factory=list)
    file_save: bool = True  # File > Save after the steps
    exit_answer: str = None  # None: no question expected; "yes" or "no"
    prefix_options: tuple = ()
    missing: str = None  # a rule file absent at start-up
    game_prefix: bool = False  # under Wine, run in the game's own prefix (see the module's text)


SCENARIOS = [
    Scenario("capital ship: edit and File > Save", CAPSHIPS,
             [item(3), enter("HullEdit", "1234"), enter("SLasEdit", "98765"),
              click("GravWellBox"), key("Return")],
             [Expect(3, {38: 1234, 30: 9876,
                         41: lambda old: 0 if old[41] else 4,
                         42: lambda old: 0 if old[41] else 100})]),
    Scenario("fighter: edit and File > Save", FIGHTERS,
             [item(2), enter("BlastersEdit", "77"), click("RebelBox"), click("Save")],
             [Expect(2, {36: 77, 6: toggled(6)})]),
    Scenario("troop regiment: edit and File > Save", TROOPS,
             [item(10), enter("AttackEdit", "50"), click("AttackControl"),
              enter("DefenseEdit", "0"), key("Return")],
             [Expect(10, {15: 51, 16: 0})]),
    Scenario("special forces: edit and File > Save", SPECOPS,
             [item(2), enter("EspionageEdit", "7"), enter("EspModEdit", "123456"),
              click("ImperialBox"), click("Save")],
             [Expect(2, {14: 7, 15: 123456, 7: toggled(7)})]),
    Scenario("special forces: the ninth is read-only", SPECOPS,
             [item(9), enter("CostEdit", "99"), enter("EspionageEdit", "5"), click("RebelBox"),
              click("Save")],
             [Expect(9, {})]),
    Scenario("character: edit and File > Save", CHARACTERS,
             [item(7), enter("DiploEdit", "12"), enter("ForcePropEdit", "300"), click("General"),
              key("Return")],
             [Expect(7, {12: 12, 28: 300, 34: toggled(34)})]),
    Scenario("structure: edit and File > Save", STRUCTURES,
             [item(8), enter("AttackEdit", "55"), enter("DefenseEdit", "66"), click("Save")],
             [Expect(8, {13: 55, 14: 66})]),
    # The click that leaves the edit opens a box, which takes the click's release; the question
    # about the entry left follows, then the entry clicked, which the later edit and Save change.
    Scenario("capital ship: a list click whose commit opens the zero warning", CAPSHIPS,
             [enter("HullEdit", "1234"), fill("CostEdit", "0"), item(5),
              answer("Watch your step!", "Escape"), answer("Warning !", "Return"),
              enter("HullEdit", "4321"), click("Save")],
             [Expect(1, {38: 1234}), Expect(5, {38: 4321})]),
    Scenario("capital ship: a list click whose commit reports an error", CAPSHIPS,
             [fill("HullEdit", "-1"), item(5), answer(APP_TITLE, "Return"),
              enter("HullEdit", "4321"), click("Save")],
             [Expect(5, {38: 4321})]),
    Scenario("exit question: Yes writes", CAPSHIPS,
             [enter("CostEdit", "321"), key("Return")],
             [Expect(1, {8: 321})], file_save=False, exit_answer="yes"),
    Scenario("exit question: No does not write", CAPSHIPS,
             [enter("CostEdit", "321"), key("Return")],
             [], file_save=False, exit_answer="no"),
    Scenario("missing rule file: error box, and File > Save destroys nothing", CAPSHIPS,
             [], [], file_save=False, missing="fightsd.dat"),
    Scenario("win64 prefix with upper-case GDATA; under Wine the game's own prefix", CAPSHIPS,
             [item(30), enter("HullEdit", "4321"), click("RebelBox"), key("Return")],
             [Expect(30, {38: 4321, 6: toggled(6)})],
             prefix_options=("--win64", "--upper"), game_prefix=True),
]

# ---------------------------------------------------------------------------------------------
# The display.


class Display:
    def __init__(self, work, wine=False):
        self.env = start_x(work, timeout=TIMEOUT)
        self.wine = wine
        self.screen = screen_file(work)

    def out(self, argv, check=True):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        if check and r.returncode != 0:
            raise Failure(" ".join(argv) + " failed: " + r.stderr.strip())
        return r.stdout

    def xdo(self, *args):
        return self.out(["xdotool", *args])

    def windows(self, title):
        """Visible windows whose title is exactly `title`."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                            "^" + re.escape(title) + "$"],
                           env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        return [int(w) for w in r.stdout.split()]

    def kind(self, wid):
        if self.wine:
            # Wine calls every window without an owner a normal one. The program's boxes are those
            # kept above the others whose frame has no minimise button (decoration bit 0x20 of the
            # Motif hints that Wine sets); the main window is kept above too, but has that button.
            text = self.out(["xprop", "-id", str(wid), "_NET_WM_STATE", "_MOTIF_WM_HINTS"],
                            check=False)
            hints = re.search(r"_MOTIF_WM_HINTS.*= 0x[0-9a-f]+, 0x[0-9a-f]+, (0x[0-9a-f]+)", text)
            above = "_NET_WM_STATE_ABOVE" in text
            return "dialog" if above and hints and not int(hints.group(1), 16) & 0x20 else "normal"
        text = self.out(["xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE"], check=False)
        return "dialog" if "_NET_WM_WINDOW_TYPE_DIALOG" in text else "normal"

    def window(self, title, kind="normal"):
        found = [w for w in self.windows(title) if self.kind(w) == kind]
        return found[0] if found else None

    def wait_window(self, title, kind="normal"):
        try:
            return wait_until(f'the {kind} window "{title}"', lambda: self.window(title, kind))
        except Failure as e:
            raise Failure(f"{e}; visible windows: {self.visible_titles()}") from None

    def visible_titles(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=self.env,
                           capture_output=True, text=True, timeout=TIMEOUT)
        titles = []
        for w in r.stdout.split():
            titles.append(self.out(["xdotool", "getwindowname", w], check=False).strip())
        return titles

    def geometry(self, wid):
        """The window's place and size on the screen, its frame left out."""
        info = self.out(["xwininfo", "-id", str(wid)])
        return tuple(int(re.search(pattern + r":\s+(-?\d+)", info).group(1)) for pattern in (
            "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def allowed_actions(self, wid):
        """What the window manager lets the user do with the window (_NET_WM_ALLOWED_ACTIONS)."""
        text = self.out(["xprop", "-id", str(wid), "_NET_WM_ALLOWED_ACTIONS"], check=False)
        return set(re.findall(r"_NET_WM_ACTION_(\w+)", text))

    def title_buttons(self, wid):
        """Whether the window's title bar, as the screen shows it, holds a button at its right end
        (the close box) and one beside it. The window manager draws each button as a square as
        high as the bar, at the bar's right end, on the bar's one colour. The pointer is moved
        away first: Xvfb draws it into the screen."""
        self.move_pointer(1023, 767)
        x, y, width, _ = self.geometry(wid)
        text = self.out(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"])
        left, _, top, _ = (int(n) for n in re.findall(r"\d+", text.split("=", 1)[1]))
        size = top - left  # the bar's height, below the frame's outer border
        bar = xwd.read(self.screen).area(x, y - size, width, size)
        colours = [p for row in bar for p in row]
        ground = max(set(colours), key=colours.count)

        def holds_button(right):
            return any(p != ground for row in bar for p in row[right - size:right])

        return holds_button(width), holds_button(width - size)

    def drawn(self, wid):
        """Whether the screen shows the window as it has drawn itself. The window's own picture
        comes from the X server (`xwd -id`), the screen's from the file where Xvfb keeps it: a
        read of the root window (`xwd -root`) gives black for a box over another window although
        the screen shows it drawn, so it cannot tell. The pointer may cover a few pixels."""
        x, y, width, height = self.geometry(wid)
        own = subprocess.run(["xwd", "-id", str(wid), "-silent"], env=self.env,
                             capture_output=True, timeout=TIMEOUT)
        if own.returncode != 0:
            return False
        drawing = xwd.Image(own.stdout).area(0, 0, width, height)
        shown = xwd.read(self.screen).area(x, y, width, height)
        if len({p for row in shown for p in row}) < 2:
            return False  # all one colour: nothing drawn yet, or not shown
        differing = sum(a != b for mine, theirs in zip(drawing, shown)
                        for a, b in zip(mine, theirs))
        return len(shown) == height and differing <= POINTER_PIXELS

    def wait_drawn(self, wid, what):
        try:
            wait_until(f"{what} to be drawn on the screen", lambda: self.drawn(wid))
        except Failure:
            raise Failure(f"{what} is not drawn on the screen where it lies") from None

    def origin(self, wid):
        """The window's client area on the screen, below and right of its frame."""
        info = self.out(["xwininfo", "-id", str(wid)])
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        return x, y

    def activate(self, wid):
        # Asked again until it holds: a window that a closing box has not yet enabled again turns
        # the request down (Wine does), and waiting for that one request would wait for ever.
        def active():
            if self.out(["xdotool", "getactivewindow"], check=False).strip() == str(wid):
                return True
            self.xdo("windowactivate", str(wid))
            time.sleep(0.2)
            return False

        wait_until("window activation", active)

    def move_pointer(self, x, y):
        here = self.out(["xdotool", "getmouselocation", "--shell"])
        # --sync waits for the pointer to arrive, which it never does when it is there already.
        if f"X={x}\nY={y}\n" not in here:
            self.xdo("mousemove", "--sync", str(x), str(y))

    def click_at(self, wid, x, y):
        ox, oy = self.origin(wid)
        self.move_pointer(ox + x, oy + y)
        self.xdo("click", "1")

    def keys(self, *keys):
        self.xdo("key", "--delay", "40", *keys)

    def type(self, text):
        self.xdo("type", "--delay", "40", "--", text)

    def screenshot(self, path):
        if shutil.which("convert"):
            subprocess.run(["convert", "xwd:" + self.screen, path], timeout=TIMEOUT)

# ---------------------------------------------------------------------------------------------
# One run of the editor.


def words_of(data, offset, count):
    return list(struct.unpack_from(f"<{count}I", data, offset))


class Run:
    def __init__(self, display, scenario, editor, make_demo, work, wine=None):
        self.d = display
        self.s = scenario
        self.w = scenario.window
        prefix = os.path.join(work, "prefix")
        # With the odd values of the game's files, which a store must write in their normal form.
        made = subprocess.run([make_demo, prefix, "--odd-values", *scenario.prefix_options],
                              capture_output=True, text=True, check=True)
        self.gdata = re.search(r"^Rule files:\s+(.*)$", made.stdout, re.M).group(1)
        self.upper = "--upper" in scenario.prefix_options
        self.before = {f.name: self.read(f.name) for f in RULE_FILES}
        if scenario.missing:
            os.rename(self.path(scenario.missing), self.path(scenario.missing) + ".away")
        # A save keeps a backup in the user's data folder: the scenario's own, not the user's.
        env = dict(display.env, WINEPREFIX=prefix, XDG_RUNTIME_DIR=work,
                   XDG_DATA_HOME=os.path.join(work, "data-home"), LSAN_OPTIONS=" ".join(
            filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + LSAN_SUPPRESSIONS])))
        argv = [editor]
        self.game_server = None
        if wine:
            env["WINEPREFIX"] = wine
            # Wine's drive Z: is the root of the host.
            install = "Z:" + os.path.dirname(self.gdata).replace("/", "\\")
            if scenario.game_prefix:
                drive = os.path.join(prefix, "drive_c")
                install = "C:\\" + os.path.relpath(os.path.dirname(self.gdata), drive).replace(
                    "/", "\\")
                env["WINEPREFIX"] = self.game_prefix_from(wine, drive, work)
                self.game_server = env
            subprocess.run(["wine", "reg", "add", r"HKLM\Software\Brelmont\Korvane", "/v",
                            "DataLocation", "/d", install, "/reg:32", "/f"], env=env,
                           capture_output=True, check=True, timeout=60)
            argv = ["wine", editor]
        self.log = open(os.path.join(work, "editor.log"), "w")
        self.proc = spawn(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def game_prefix_from(self, wine, drive, work):
        """Copies the initialised prefix `wine` and moves the generated installation from `drive`
        into the copy's drive C:, where the game's installer would have put it."""
        game = os.path.join(work, "game-prefix")
        shutil.copytree(wine, game, symlinks=True)
        shutil.move(os.path.join(drive, "Games"), os.path.join(game, "drive_c", "Games"))
        self.gdata = os.path.join(game, "drive_c", os.path.relpath(self.gdata, drive))
        return game

    def close(self):
        stop(self.proc)
        self.log.close()
        if self.game_server:
            subprocess.run(["wineserver", "-k"], env=self.game_server, capture_output=True,
                           timeout=60)

    def path(self, name):
        return os.path.join(self.gdata, name.upper() if self.upper else name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    # --- the user's actions

    def main_window(self):
        return self.d.wait_window(APP_TITLE)

    def menu(self, *keys):
        """Picks a menu item by keyboard in the main window."""
        self.d.activate(self.main_window())
        self.d.keys(*keys)

    def file_menu(self, item):
        # The File menu's items have no accelerators: the menu opens on its first item.
        self.menu("alt+f", *["Down"] * ["Re-Open", "Save", "Exit"].index(item), "Return")

    def open_editor(self):
        self.menu("alt+e", *self.w.menu_keys)
        wid = self.d.wait_window(self.w.title)
        wait_until(f'"{self.w.title}" to be active', lambda: self.d.out(
            ["xdotool", "getactivewindow"], check=False).strip() == str(wid))
        self.check_frame(wid)
        return wid

    def check_frame(self, wid):
        """An editor window asks for a title bar with the system menu and its close box, and for
        neither a minimise nor a maximise box; the window manager allows it to close but neither
        to minimise nor to maximise, and its title bar shows no button beside the close box. The
        main window, which asks for a minimise box, shows one there: the title bar is read where
        the buttons are."""
        text = self.d.out(["xprop", "-id", str(wid), "_MOTIF_WM_HINTS"], check=False)
        hints = re.search(r"= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)", text)
        if not hints:
            raise Failure(f'"{self.w.title}" sets no Motif hints: {text.strip()}')
        flags, functions, decorations = (int(h, 16) for h in hints.groups())
        wanted = {"the functions": (flags & 1, functions, MWM_FUNC_CLOSE, MWM_FUNC_MIN_MAX),
                  "the decorations": (flags & 2, decorations, MWM_DECOR_TITLE_MENU,
                                      MWM_DECOR_MIN_MAX)}
        for what, (given, bits, needed, refused) in wanted.items():
            if not given or bits & needed != needed or bits & refused:
                raise Failure(f'"{self.w.title}" asks for {what} {bits:#x} (Motif hints '
                              f"{text.strip()})")
        allowed = self.d.allowed_actions(wid)
        if "CLOSE" not in allowed or allowed & WM_MIN_MAX_ACTIONS:
            raise Failure(f'the window manager allows "{self.w.title}" {sorted(allowed)}')
        for window, title, shown in ((wid, self.w.title, False),
                                     (self.main_window(), APP_TITLE, True)):
            close, beside = self.d.title_buttons(window)
            if not close or beside != shown:
                raise Failure(f'the title bar of "{title}" shows ' + (
                    "no close box" if not close else
                    "a button beside the close box" if beside else "no minimise box"))

    def click_control(self, wid, name):
        x, y, width, height = (self.w.button(name) if name in ("Save", "Restore", "CloseBtn")
                               else self.w.controls[name])
        if name.endswith("Control"):  # a spinner: its upper half steps up
            self.d.click_at(wid, x + width // 2, y + height // 4)
        elif height == BOX_HEIGHT:  # a check box: its square
            self.d.click_at(wid, x + 6, y + height // 2)
        else:
            self.d.click_at(wid, x + min(width // 2, 20), y + height // 2)

    def run_steps(self, wid):
        for step in self.s.steps:
            kind = step[0]
            if kind == "item":
                # The list stands below the 19-pixel status bar; its items are 13 pixels high.
                self.d.click_at(wid, 40, 19 + 2 + 13 * (step[1] - 1) + 6)
            elif kind in ("enter", "fill"):
                self.click_control(wid, step[1])
                self.d.keys("ctrl+a")
                self.d.type(step[2])
                if kind == "enter":
                    self.d.keys("Tab")
            elif kind == "answer":
                self.answer_dialog(step[1], *step[2:])
            elif kind == "click":
                self.click_control(wid, step[1])
            elif kind == "key":
                self.d.keys(*step[1:])

    def wait_box(self, title):
        """Waits for the box titled `title` and for the screen to show what it drew."""
        box = self.d.wait_window(title, "dialog")
        self.d.wait_drawn(box, f'the box "{title}"')
        return box

    def answer_dialog(self, title, *keys):
        box = self.wait_box(title)
        self.d.activate(box)
        self.d.keys(*keys)
        wait_until(f'the dialog "{title}" to close', lambda: box not in self.d.windows(title))

    def answer_exit_question(self, answer):
        box = self.wait_box("Warning !")
        self.d.activate(box)
        if answer == "yes":
            self.d.click_at(box, 79 + 37, 88 + 12)  # "Yes"
        else:
            self.d.keys("Escape")  # "No" is the cancel button

    def answer_error_box(self, at_start_up=False):
        """Waits for an error box, the application's title on a dialog, and presses its OK."""
        box = self.wait_box(APP_TITLE)
        if at_start_up and self.d.window(APP_TITLE):
            raise Failure("the main window was shown before the start-up error was answered")
        self.d.activate(box)
        self.d.keys("Return")
        wait_until("the error box to close", lambda: box not in self.d.windows(APP_TITLE))

    def exit(self):
        self.file_menu("Exit")
        if self.s.exit_answer:
            self.answer_exit_question(self.s.exit_answer)
        try:
            code = self.proc.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the editor did not end after File > Exit; visible windows: "
                          f"{self.d.visible_titles()}") from None
        if code != 0:
            raise Failure(f"the editor ended with exit code {code}")

    # --- what must be on disk

    def expected(self):
        files = {name: bytearray(data) for name, data in self.before.items()}
        w = self.w
        for e in self.s.expect:
            name, n = w.entry_of(e.item)
            rf = FILE[name]
            at = 16 + (n - 1) * rf.words * 4
            old = words_of(self.before[name], at, rf.words)
            new = list(old)
            for flag in w.flags:
                new[flag] = 1 if old[flag] else 0
            for word, on, second, on2 in w.pairs:
                new[word], new[second] = (on, on2) if old[word] else (0, 0)
            for word, value in e.words.items():
                new[word] = value(old) if callable(value) else value
            for word, copy in w.mirrors:
                new[copy] = new[word]
            struct.pack_into(f"<{rf.words}I", files[name], at, *new)
        return files

    def differences(self, expected):
        lines = []
        for f in RULE_FILES:
            got, want = self.read(f.name), expected[f.name]
            if got == want:
                continue
            if len(got) != len(want):
                lines.append(f"{f.name}: {len(got)} bytes, expected {len(want)}")
                continue
            for at in range(0, len(got), 4):
                if got[at:at + 4] != want[at:at + 4]:
                    where = ("header" if at < 16 else "tail" if at >= f.image_size else
                             f"entry {(at - 16) // (f.words * 4) + 1} word "
                             f"{(at - 16) % (f.words * 4) // 4}")
                    lines.append(f"{f.name} byte {at} ({where}): {got[at:at + 4].hex()}, "
                                 f"expected {want[at:at + 4].hex()}")
        return lines

    def wait_files(self, expected):
        try:
            wait_until("the rule files to be written", lambda: not self.differences(expected))
        except Failure:
            raise Failure("rule files differ:\n  " +
                          "\n  ".join(self.differences(expected)[:20])) from None


def play(run):
    s = run.s
    if s.missing:
        run.answer_error_box(at_start_up=True)
        # Back in place, the file would take whatever a save writes: the zeros of its image.
        os.rename(run.path(s.missing) + ".away", run.path(s.missing))
        run.main_window()
        run.file_menu("Save")
        run.answer_error_box()
    else:
        run.main_window()
        run.run_steps(run.open_editor())
    expected = run.expected()
    if s.file_save:
        run.file_menu("Save")
        run.wait_files(expected)
    run.exit()
    lines = run.differences(expected)
    if lines:
        raise Failure("rule files differ:\n  " + "\n  ".join(lines[:20]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--editor", required=True)
    ap.add_argument("--make-demo", required=True)
    ap.add_argument("--wine", metavar="PREFIX", help="run the Windows editor in this Wine prefix")
    ap.add_argument("--artifacts", help="screenshots and logs of failed scenarios go here")
    ap.add_argument("--only", nargs="*", help="run the scenarios whose names contain these words")
    args = ap.parse_args()
    if missing_tools("Xvfb", "jwm", "xdotool", "xwininfo", "xprop", "xwd"):
        return 1

    # ctest and the shell end us with SIGTERM or SIGINT; the children go in the finally below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    chosen = [s for s in SCENARIOS if not args.only or any(w in s.name for w in args.only)]
    passed = failed = 0
    top = tempfile.mkdtemp(prefix="kvn-e2e-")
    display = None
    try:
        display = Display(top, wine=bool(args.wine))
        for i, scenario in enumerate(chosen):
            work = os.path.join(top, f"s{i}")
            os.makedirs(work, mode=0o700)
            started = time.monotonic()
            run = None
            try:
                run = Run(display, scenario, args.editor, args.make_demo, work, args.wine)
                play(run)
                passed += 1
                print(f"ok   {scenario.name} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception as e:  # one scenario's fault must not hide the others'
                failed += 1
                print(f"FAIL {scenario.name}: {e}", flush=True)
                if not isinstance(e, Failure):
                    traceback.print_exc()
                if args.artifacts:
                    os.makedirs(args.artifacts, exist_ok=True)
                    base = os.path.join(args.artifacts, f"e2e-{i}")
                    display.screenshot(base + ".png")
                    if os.path.exists(os.path.join(work, "editor.log")):
                        shutil.copy(os.path.join(work, "editor.log"), base + ".log")
            finally:
                if run:
                    run.close()
    finally:
        stop_all()
        shutil.rmtree(top, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
