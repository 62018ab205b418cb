#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that no include of src/ crosses a layer boundary.

Each folder of src/ is a layer and includes only itself and the layers below it (LOWER): the
plain helpers nothing of ours, the file format only the helpers, the platform only the helpers,
the store of rule files both, and the two programs the store. Nothing outside src/gui pulls in Qt;
only the platform itself reaches a system's own folder below it. Every #include line counts, also
one inside an #ifdef, because a boundary crossed on one system alone is still crossed.

  check_layers.py SRC_DIR       checks the tree, prints each crossing, exits 1 if there is one
  check_layers.py --self-test   checks the rules themselves on a table of includes
"""

import posixpath
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# Qt's headers: <QWidget>, <QtWidgets/QWidget>, and the lower-case ones such as <qglobal.h>.
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*|q[a-z0-9_]*\.h)$")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}

SYSTEM_FOLDERS = ("platform/posix/", "platform/windows/")

# The layers each folder of src/ may include besides itself. main.cpp, at the top of src/, starts
# the editor.
LOWER = {
    "base": (),
    "rules": ("base",),
    "platform": ("base",),
    "store": ("base", "rules", "platform"),
    "cli": ("base", "rules", "platform", "store"),
    "gui": ("base", "rules", "platform", "store"),
    "main.cpp": ("base", "rules", "platform", "store", "gui"),
}


def target_of(file, bracket, name, src):
    """The include's path below src/ when it names a file of ours, else None.

    A quoted include is looked for next to the including file first, as the compiler does, and
    then below src/; ".." is resolved so that a relative path cannot slip past the rules.
    """
    if bracket == "<":
        return None
    here = posixpath.dirname(file)
    beside = posixpath.normpath(posixpath.join(here, name))
    if (src / beside).is_file() or name.startswith("."):
        return beside
    if "/" not in name:
        return None  # generated into the build folder (version.h)
    return posixpath.normpath(name)


def crossings(file, text, src):
    """Each (include, reason) of `file` (a path below src/) that crosses a boundary."""
    layer = file.split("/", 1)[0]
    allowed = LOWER.get(layer)
    if allowed is None:
        return [(file, "a folder of src/ that is no layer")]
    found = []
    for bracket, name in INCLUDE.findall(text):
        if bracket == "<" and layer != "gui" and QT_HEADER.match(name):
            found.append((name, "Qt outside src/gui"))
        target = target_of(file, bracket, name, src)
        if target is None:
            continue
        to = target.split("/", 1)[0]
        if to != layer and to not in allowed:
            found.append((name, f"src/{to} from src/{layer}"))
        elif layer != "platform" and target.startswith(SYSTEM_FOLDERS):
            found.append((name, "a system's own platform folder from src/" + layer))
    return found


def check_tree(src):
    files = sorted(p for p in src.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())
    if not files:
        print(f"no sources below {src}", file=sys.stderr)
        return 1
    bad = 0
    for path in files:
        file = path.relative_to(src).as_posix()
        for name, reason in crossings(file, path.read_text(encoding="utf-8"), src):
            print(f"src/{file}: #include {name}: {reason}")
            bad += 1
    return 1 if bad else 0


# (including file, include line, whether it crosses a boundary)
CASES = [
    ("base/errors.cpp", '#include "base/errors.h"', False),
    ("base/errors.cpp", '#include "rules/units.h"', True),
    ("base/sha256.cpp", "#include <QCryptographicHash>", True),
    ("rules/units.cpp", '#include "rules/units.h"', False),
    ("rules/units.cpp", '#include "base/errors.h"', False),
    ("rules/units.cpp", '#include "platform/file_access.h"', True),
    ("rules/units.cpp", '#include "store/rule_data_set.h"', True),
    ("rules/units.cpp", '#include "../store/rule_data_set.h"', True),
    ("rules/units.cpp", '  #  include "store/rule_data_set.h"', True),
    ("rules/units.cpp", "#include <QString>", True),
    ("rules/units.cpp", "#include <string>", False),
    ("platform/folder_lock.h", '#include "base/errors.h"', False),
    ("platform/posix/wine_prefixes.cpp", '#include "store/rule_data_set.h"', True),
    ("platform/posix/vdf.cpp", '#include "rules/catalogue.h"', True),
    ("platform/platform.cpp", '#include "platform/posix/host_path.h"', False),
    ("platform/posix/host_path.cpp", "#include <unicode/uchar.h>", False),
    ("store/backup.cpp", '#include "platform/plain_files.h"', False),
    ("store/backup.cpp", '#include "rules/catalogue.h"', False),
    ("store/backup.cpp", '#include "platform/posix/descriptors.h"', True),
    ("store/backup.cpp", "#include <QtCore/QFile>", True),
    ("store/backup.cpp", "#include <qglobal.h>", True),
    ("store/backup.cpp", '#include "gui/toolkit/look.h"', True),
    ("store/backup.cpp", '#include "cli/source.h"', True),
    ("cli/commands.cpp", "#include <QCoreApplication>", True),
    ("cli/commands.cpp", '#include "gui/app/application.h"', True),
    ("cli/commands.cpp", '#include "store/rule_data_set.h"', False),
    ("cli/commands.cpp", "#include <CLI/CLI.hpp>", False),
    ("gui/editors/record_editor.cpp", "#include <QWidget>", False),
    ("gui/editors/record_editor.cpp", '#include "platform/platform.h"', False),
    ("gui/editors/record_editor.cpp", '#include "cli/source.h"', True),
    ("gui/app/application.cpp", '#include "platform/posix/wine_registry.h"', True),
    ("gui/app/application.cpp", '#include "../../platform/windows/win32_registry.h"', True),
    ("gui/app/application.cpp", '#include "platform/windows/win32_registry.h"', True),
    ("main.cpp", '#include "gui/app/application.h"', False),
    ("main.cpp", '#include "cli/commands.h"', True),
    ("cli/commands.cpp", '#include "version.h"', False),
    ("tools/x.cpp", '#include "base/errors.h"', True),
]


def self_test():
    src = Path("/nonexistent")
    failed = 0
    for file, line, crosses in CASES:
        got = bool(crossings(file, line + "\n", src))
        if got != crosses:
            print(f"{file}: {line!r}: expected {'a' if crosses else 'no'} crossing")
            failed += 1
    return 1 if failed else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    return check_tree(Path(argv[0]))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
