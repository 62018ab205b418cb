#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs Valve-format texts through our reader (the program named as argument) and through
Debian's python3-vdf, and fails where the two disagree. The table holds only texts on which
both readers are meant to agree: python3-vdf reads line by line and differs on purpose where a
key and its text stand on separate lines, or a bare value holds letters beyond ASCII or
characters its pattern leaves out."""

import json
import subprocess
import sys

try:
    import vdf
except ImportError:
    print("SKIP: python3-vdf is not installed (scripts/deps.sh installs it)")
    sys.exit(77)

LIBRARIES = (
    '"libraryfolders"\n{\n\t"contentstatsid"\t\t"-1234"\n\t"0"\n\t{\n'
    '\t\t"path"\t\t"/home/ida/.local/share/Steam"\n\t\t"label"\t\t""\n'
    '\t\t"apps"\n\t\t{\n\t\t\t"228980"\t\t"512"\n\t\t}\n\t}\n'
    '\t"1"\n\t{\n\t\t"path"\t\t"/mnt/Games/SteamLibrary"\n\t}\n}\n')

CASES = [
    ("current libraryfolders", LIBRARIES),
    ("older libraryfolders, CRLF",
     '"LibraryFolders"\r\n{\r\n\t"TimeNextStatsReport"\t\t"1700000000"\r\n'
     '\t"1"\t\t"/mnt/games/Steam Library"\r\n}\r\n'),
    ("byte order mark", "\ufeff" + LIBRARIES),
    ("escaped Windows paths", '"lf"\n{\n"1"\t"C:\\\\Program Files (x86)\\\\Steam"\n}\n'),
    ("Valve's whole escape table", '"k\\tey" "\\n\\t\\v\\b\\r\\f\\a\\\\\\?\\\'\\""\n'),
    ("unknown escapes", '"a" "\\q\\x41\\0"\n"b" "end\\\\"\n'),
    ("condition after a text", '"a"\n{\n"b" "c" [$WIN32]\n"d" "e" [!$X360]\n}\n'),
    ("condition after a key", '"a" [$WIN32]\n{\n"b" "c"\n}\n'),
    ("comments", '// written by hand\n"a"\n{\n\t// a library\n\t"b" "c" // why\n}\n'),
    ("bare words", 'root\n{\n\tkey value\n\tother\n\t{\n\t}\n}\n'),
    ("bare paths with blanks, to the end of the line",
     '"libraryfolders"\n{\n\t"1"\t/mnt/Steam Library/games\n'
     '\t"2" /home/ida/Other Games  // the second disk\n\t"3" /x y [$WIN32]\n}\n'),
    ("duplicate keys and keys differing in case", '"a" "1"\n"a" "2"\n"A" "3"\n'),
    ("a text over lines", '"a" "one\ntwo\nthree"\n"b" "c"\n'),
    ("empty texts and blocks", '"a" ""\n"b" { }\n"c"\n{\n}\n'),
    ("UTF-8", '"p\u00e4th" "/home/zo\u00eb/\u30b2\u30fc\u30e0"\n'),
    ("deep", "".join('"k%d"\n{\n' % i for i in range(200)) + '"x" "y"\n' + "}\n" * 200),
    ("cut off inside quotes", '"a"\n{\n"b" "c\n'),
    ("closing brace missing", '"a"\n{\n"b" "c"\n'),
    ("closing brace too many", '"a" "b"\n}\n'),
]


def shape(mapping):
    return [[key, shape(value) if isinstance(value, vdf.VDFDict) else value]
            for key, value in mapping.items()]


def reference(text):
    try:
        parsed = vdf.loads(text, mapper=vdf.VDFDict, merge_duplicate_keys=False)
    except SyntaxError:
        return {"broken": True}
    return {"broken": False, "entries": shape(parsed)}


def ours(program, text):
    run = subprocess.run([program], input=text.encode(), capture_output=True, check=True)
    result = json.loads(run.stdout)
    if result["broken"]:
        del result["entries"]  # the reference keeps nothing of a broken text to compare with
    return result


def main():
    failures = 0
    for label, text in CASES:
        expected, got = reference(text), ours(sys.argv[1], text)
        if expected != got:
            failures += 1
            print("DIFFERS: %s\n  python3-vdf: %s\n  ours:        %s" % (label, expected, got))
    print("%d of %d texts read alike" % (len(CASES) - failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
