#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The editor as a screen reader and a keyboard user meet it, and on scaled screens.

Starts the built editor on an X display and a D-Bus session of its own with the accessibility bus
(AT-SPI, read through python3-pyatspi, the interface Orca reads) and checks, window by window:
names, roles, values and ranges of the controls; one edit made through accessible actions alone,
checked in the rule file; the order in which Tab and Shift+Tab walk each window; Enter pressing
Save from an edit and a check box under Qt's own and GTK's platform theme; and, for a table of
scale factors and screen sizes, that every window and box opens wholly on the screen and that the
control Tab reaches last in a window is then in sight.

usage: run_a11y.py --editor PATH --make-demo PATH [--only PART...]
"""

import argparse
import os
import shutil
import signal
import struct
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Display, Editor, Failure, find, press, walk, wait_until  # noqa: E402
from xsession import missing_tools, stop_all  # noqa: E402

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

# Edit menu item, window title, what the entry list is called.
WINDOWS = [
    ("Capital Ships", "Capital Ship Editor", "Capital ships"),
    ("Fighters", "Fighters Editor", "Fighter craft"),
    ("Troop Regimens", "Troop Regiments Editor", "Troop regiments"),
    ("Special Forces", "Special Forces Editor", "Special forces"),
    ("Characters", "Character Editor", "Characters"),
    ("Structures", "FacilityWindow", "Structures"),
]
TITLES = {title: (item, list_name) for item, title, list_name in WINDOWS}

# Spin buttons as a screen reader must find them in entry 1 of each window: the name, the range,
# and the word of the rule file whose value it reads. Those without a caption of their own say
# which of their row's and column's it is.
SPIN_BUTTONS = [
    ("Capital Ship Editor", "Ship Cost", 1, 500, "capshpsd.dat", 8),
    ("Capital Ship Editor", "Fore T-Lasers", 0, 10000, "capshpsd.dat", 19),
    ("Capital Ship Editor", "Hull Strength", 0, 32000, "capshpsd.dat", 38),
    ("Fighters Editor", "Ship Cost", 1, 500, "fightsd.dat", 8),
    ("Fighters Editor", "Sensors", 0, 100, "fightsd.dat", 13),
    ("Troop Regiments Editor", "Attack Strength", 0, 100, "troopsd.dat", 15),
    ("Special Forces Editor", "Espionage", 0, 255, "specfcsd.dat", 14),
    ("Special Forces Editor", "Espionage modifier", 0, 100, "specfcsd.dat", 15),
    ("Special Forces Editor", "Combat modifier", 0, 100, "specfcsd.dat", 23),
    ("Character Editor", "Diplomacy", 0, 255, "mjcharsd.dat", 12),
    ("Character Editor", "Diplomacy modifier", 0, 100, "mjcharsd.dat", 13),
    ("Character Editor", "Health", 0, 255, "mjcharsd.dat", 26),
    ("FacilityWindow", "Facility Cost", 1, 500, "manfacsd.dat", 8),
    ("FacilityWindow", "Production", 0, 100, "manfacsd.dat", 13),
]

# Tab from the list of entry 1, as the eye reads each window: its columns from the left, each from
# the top, a group's rows from the top, each from the left. Disabled controls are passed (in the
# character window entry 1 is a major character, whose costs, health and start are not the
# user's to change).
TAB_ORDERS = {
    "Capital Ship Editor": [
        "Capital ships", "Ship Cost", "Maintenance", "AI Value", "Rebel", "Imperial", "Sensors",
        "Tracktor Beam", "Gravity Well projectors", "Sub-Light", "Maneurability", "Hyperdrives",
        "Fighters", "Troops", "Fore T-Lasers", "Fore Ion Guns", "Fore Lasers", "Aft T-Lasers",
        "Aft Ion Guns", "Aft Lasers", "Port T-Lasers", "Port Ion Guns", "Port Lasers",
        "Starboard T-Lasers", "Starboard Ion Guns", "Starboard Lasers", "Weapon Recharge",
        "Bombardment", "Shield Battery", "Shield Generators", "Hull Strength", "Damage Control",
        "Save", "Restore", "Close"],
    "Fighters Editor": [
        "Fighter craft", "Ship Cost", "Maintenance", "AI Value", "Rebel", "Imperial", "Sensors",
        "Sub-Light", "Maneurability", "Hyperdrives", "Blasters", "Ion Guns", "Torpedoes",
        "Heavy Bombs", "Planet Bombing", "Fighters", "Shield Batteries", "Save", "Restore",
        "Close"],
    "Troop Regiments Editor": [
        "Troop regiments", "Unit Cost", "Maintenance", "AI Value", "Rebel", "Imperial", "Sensors",
        "Attack Strength", "Defense Strength", "Bomb Defense", "Save", "Restore", "Close"],
    # The first structure makes things: it has no combat values but its bomb defense.
    "FacilityWindow": [
        "Structures", "Facility Cost", "Maintenance", "Rebel", "Imperial", "Production",
        "Bomb Defense", "Save", "Restore", "Close"],
    "Character Editor": [
        "Characters", "Admiral", "General", "Commander", "Force Strength", "Force Modifier",
        "Teach other Jedi", "Espionage", "Espionage modifier", "Combat", "Combat modifier",
        "Leadership", "Leadership modifier", "Diplomacy", "Diplomacy modifier", "Ship Design",
        "Ship Design modifier", "Facility Design", "Facility Design modifier", "Troop Training",
        "Troop Training modifier", "Save", "Restore", "Close"],
    "Special Forces Editor": [
        "Special forces", "Unit Cost", "Maintenance", "Rebel", "Imperial", "Espionage",
        "Espionage modifier", "Combat", "Combat modifier", "Leadership", "Leadership modifier",
        "Save", "Restore", "Close"],
}

# Scale factors by screen sizes: every window must open wholly on the screen, a window larger than
# the screen with its controls scrolled, so that every control can be reached: the one Tab reaches
# last lies on the screen once it has the focus.
SCALES = ["1", "1.25", "1.5", "2"]
SCREENS = ["1280x800", "1920x1080", "3840x2160"]


def open_about(editor):
    # The Help menu has no accelerator: it lies to the right of the Edit menu, About its second
    # item.
    editor.d.activate("Korvane: Editor")
    editor.d.keys("alt+e", "Right", "Down", "Return")


def open_question(editor):
    """Close with the entry changed asks whether to save it."""
    w = editor.window("Capital Ship Editor")
    press(find(w, "check box", "Imperial"), "Toggle")
    press(find(w, "push button", "Close"), "Press")


def open_zero_warning(editor):
    """A cost of 0 typed into its field and left is refused with a warning."""
    title = "Fighters Editor"
    editor.d.activate(title)
    cost = find(editor.window(title), "spin button", "Ship Cost")
    cost.queryComponent().grabFocus()
    wait_until('"Ship Cost" to take the focus', lambda: editor.focused(editor.window(title)) == cost)
    editor.d.keys("ctrl+a", "0", "Tab")


# The boxes: how each is opened, its title, the key that closes it.
BOXES = [(open_about, "About", "Escape"), (open_question, "Warning !", "Escape"),
         (open_zero_warning, "Watch your step!", "Escape")]

CONTROL_ROLES = {"spin button", "check box", "push button", "list"}


def word(data, entry_size, entry, index):
    return struct.unpack_from("<I", data, 16 + (entry - 1) * entry_size + 4 * index)[0]


ENTRY_SIZES = {"capshpsd.dat": 200, "fightsd.dat": 168, "troopsd.dat": 68, "specfcsd.dat": 116,
               "mjcharsd.dat": 148, "mncharsd.dat": 148, "manfacsd.dat": 56}


def status_of(window):
    bars = [n for n in walk(window) if n.getRoleName() == "status bar"]
    if len(bars) != 1:
        raise Failure(f'"{window.name}" has {len(bars)} status bars')
    return bars[0]


def check_tree(editor, problems):
    for item, title, list_name in WINDOWS:
        w = editor.open(item, title)
        wait_until(f'"{title}" to show its first entry',
                   lambda: status_of(w).name.startswith("Saved, "))
        if w.getRoleName() != "frame":
            problems.append(f'"{title}" is a {w.getRoleName()}, not a window')
        seen = {}
        for n in walk(w):
            role = n.getRoleName()
            if role == "filler":
                problems.append(f'"{title}" holds a nameless filler (a control without its role)')
            if role not in CONTROL_ROLES:
                continue
            if not n.name:
                problems.append(f'"{title}": a {role} without a name')
            elif n.name in seen and seen[n.name] != n:
                problems.append(f'"{title}": two controls called "{n.name}"')
            seen[n.name] = n
            if role == "spin button":
                try:
                    v = n.queryValue()
                except NotImplementedError:
                    problems.append(f'"{title}": "{n.name}" holds no value')
                    continue
                if not v.minimumValue < v.maximumValue or v.minimumIncrement != 1:
                    problems.append(f'"{title}": "{n.name}" runs {v.minimumValue} to '
                                    f'{v.maximumValue} by {v.minimumIncrement}')
                try:
                    shown = n.queryText().getText(0, -1)
                except NotImplementedError:
                    problems.append(f'"{title}": "{n.name}" shows no text')
                    shown = None
                if shown is not None and shown != "N/A" and shown != str(int(v.currentValue)):
                    problems.append(f'"{title}": "{n.name}" shows "{shown}", its value is '
                                    f'{v.currentValue}')
                actions = n.queryAction()
                names = {actions.getName(i) for i in range(actions.nActions)}
                enabled = n.getState().contains(pyatspi.STATE_ENABLED)
                if enabled and not {"Increase", "Decrease"} <= names:
                    problems.append(f'"{title}": "{n.name}" cannot be stepped ({names})')
        find(w, "list", list_name)  # a Failure when the list bears another name
    for title, name, low, high, file_name, index in SPIN_BUTTONS:
        w = editor.window(title)
        v = find(w, "spin button", name).queryValue()
        expected = word(editor.rule_file(file_name), ENTRY_SIZES[file_name], 1, index)
        got = (v.currentValue, v.minimumValue, v.maximumValue)
        if got != (expected, low, high):
            problems.append(f'"{title}": "{name}" reads {got}, not {(expected, low, high)}')


def check_edit(editor, problems):
    """Ship Cost of the first capital ship set and stepped, the entry stored and the files saved,
    through accessible actions alone."""
    w = editor.open("Capital Ships", "Capital Ship Editor")
    cost = find(w, "spin button", "Ship Cost")
    status = status_of(w)
    heard = []
    listener = lambda event: heard.append((event.source, event.source.name))  # noqa: E731
    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
    cost.queryValue().currentValue = 120
    wait_until("the value to be set", lambda: cost.queryValue().currentValue == 120)
    press(cost, "Increase")
    wait_until("the value to be stepped", lambda: cost.queryValue().currentValue == 121)
    if not status.name.startswith("NOT Saved !"):
        problems.append(f'after an edit the status bar reads "{status.name}"')

    def announced():
        # The bus's events reach us through GLib's main loop.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return any(source == status and name.startswith("NOT Saved !") for source, name in heard)
    try:
        wait_until("the status bar to announce its change", announced)
    except Failure:
        problems.append(f"the status bar's change was not announced; heard {heard}")
    pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")
    before = editor.rule_file("capshpsd.dat")
    press(find(w, "push button", "Save"), "Press")
    wait_until("the entry to be stored", lambda: status.name.startswith("Saved"))
    editor.menu("File", "Save")
    after = wait_until("the file to be written", lambda: (
        lambda d: d if d != before else None)(editor.rule_file("capshpsd.dat")))
    expected = bytearray(before)
    struct.pack_into("<I", expected, 16 + 4 * 8, 121)
    if after != bytes(expected):
        changed = [i for i in range(len(after)) if after[i] != before[i]]
        problems.append(f"capshpsd.dat after the edit differs in bytes {changed}, not 48..51")


def tab_walk(editor, title, key, steps):
    w = editor.window(title)
    editor.d.activate(title)
    start = find(w, "list", TITLES[title][1])
    start.queryComponent().grabFocus()
    wait_until("the list to take the focus", lambda: editor.focused(w) == start)
    names = [start.name]
    current = start
    for _ in range(steps):
        editor.d.keys(key)
        current = wait_until(f"{key} to move the focus", lambda: (
            lambda f: f if f is not None and f != current else None)(editor.focused(w)))
        names.append(current.name)
    return names


def check_tab(editor, problems):
    for title, order in TAB_ORDERS.items():
        editor.open(TITLES[title][0], title)
        forward = tab_walk(editor, title, "Tab", len(order))
        if forward != order + [order[0]]:
            problems.append(f'Tab in "{title}" goes {forward}')
        backward = tab_walk(editor, title, "shift+Tab", len(order))
        if backward != [order[0]] + order[::-1]:
            problems.append(f'Shift+Tab in "{title}" goes {backward}')


def check_enter(editor, problems, theme):
    title = "Capital Ship Editor"
    w = editor.open("Capital Ships", title)
    status = status_of(w)
    for role, name in [("check box", "Rebel"), ("spin button", "Hull Strength"),
                       ("list", "Capital ships")]:
        press(find(w, "check box", "Imperial"), "Toggle")
        wait_until("the status bar to say NOT Saved", lambda: status.name.startswith("NOT"))
        editor.d.activate(title)
        control = find(w, role, name)
        if role != "list":
            control.queryComponent().grabFocus()
        if role == "list":
            # A list takes no focus from the accessibility bus; Shift+Tab from the control that
            # follows it gives it the focus.
            find(w, "spin button", "Ship Cost").queryComponent().grabFocus()
            editor.d.keys("shift+Tab")
        wait_until(f'"{name}" to take the focus', lambda: editor.focused(w) == control)
        editor.d.keys("Return")
        try:
            wait_until("Enter to press Save", lambda: status.name.startswith("Saved"))
        except Failure:
            problems.append(f'{theme}: Enter in the {role} "{name}" did not press Save')


def on_screen(frame, size):
    x, y, w, h = frame
    return x >= 0 and y >= 0 and x + w <= size[0] and y + h <= size[1]


def last_control_in_sight(editor, title, problems, where):
    """Tab from the list round to the control it reaches last, which must then lie on the
    screen (the window scrolls it into sight where the window is smaller than its controls)."""
    order = TAB_ORDERS[title]
    names = tab_walk(editor, title, "Tab", len(order) - 1)
    if names != order:
        problems.append(f'{where}: Tab in "{title}" goes {names}')
        return
    w = editor.window(title)
    last = editor.focused(w)
    box = last.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # The accessible places are in the program's own pixels: the screen's size at its scale.
    scale = float(editor.env["QT_SCALE_FACTOR"])
    size = tuple(v / scale for v in editor.d.size)
    if not on_screen((box.x, box.y, box.width, box.height), size):
        problems.append(f'{where}: "{last.name}" of "{title}" lies at '
                        f'{(box.x, box.y, box.width, box.height)}, off a screen of {size}')


def check_scales(args, top, base, problems):
    for screen in SCREENS:
        work = tempfile.mkdtemp(dir=top)
        display = Display(work, size=screen, bus_of=base)
        try:
            for scale in SCALES:
                where = f"{screen} at {scale}"
                editor = Editor(display, args.editor, args.make_demo, tempfile.mkdtemp(dir=work),
                                env={"QT_SCALE_FACTOR": scale})
                try:
                    def lies_on_screen(title):
                        frames = display.frames(title)
                        if not frames:
                            problems.append(f'{where}: "{title}" is not shown')
                        for frame in frames:
                            if not on_screen(frame, display.size):
                                problems.append(f'{where}: "{title}" lies at {frame}')
                    lies_on_screen("Korvane: Editor")
                    for item, title, _ in WINDOWS:
                        editor.open(item, title)
                        lies_on_screen(title)
                        last_control_in_sight(editor, title, problems, where)
                    for opens, title, close in BOXES:
                        opens(editor)
                        wait_until(f'the box "{title}"', lambda: display.frames(title))
                        lies_on_screen(title)
                        display.activate(title)
                        display.keys(close)
                        wait_until(f'the box "{title}" to close', lambda: not display.frames(title))
                finally:
                    editor.close()
        finally:
            display.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--editor", required=True)
    ap.add_argument("--make-demo", required=True)
    ap.add_argument("--only", nargs="*", help="tree, edit, tab, enter, scales")
    args = ap.parse_args()
    if missing_tools("Xvfb", "jwm", "xdotool", "xwininfo", "xprop", "dbus-daemon"):
        return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    top = tempfile.mkdtemp(prefix="kvn-a11y-")
    failed = 0

    def part(name, run):
        nonlocal failed
        if args.only and name not in args.only:
            return
        problems = []
        started = time.monotonic()
        try:
            run(problems)
        except Exception as e:  # one part's fault must not hide the others'
            problems.append(f"{type(e).__name__}: {e}")
            if not isinstance(e, Failure):
                traceback.print_exc()
        for p in problems:
            print(f"FAIL {name}: {p}", flush=True)
        failed += bool(problems)
        if not problems:
            print(f"ok   {name} ({time.monotonic() - started:.1f} s)", flush=True)

    def with_editor(check, env=None, *extra):
        def run(problems):
            editor = Editor(base, args.editor, args.make_demo, tempfile.mkdtemp(dir=top), env=env)
            try:
                check(editor, problems, *extra)
            finally:
                editor.close()
        return run

    try:
        base = Display(tempfile.mkdtemp(dir=top))
        part("tree", with_editor(check_tree))
        part("edit", with_editor(check_edit))
        part("tab", with_editor(check_tab))
        for theme in ("", "gtk3"):
            env = {"QT_QPA_PLATFORMTHEME": theme} if theme else None
            part("enter", with_editor(check_enter, env, theme or "Qt's own theme"))
        part("scales", lambda problems: check_scales(args, top, base, problems))
    finally:
        stop_all()
        shutil.rmtree(top, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
