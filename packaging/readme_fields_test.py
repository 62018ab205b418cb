#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The field list in the README is the one korvane-rules prints from its own table, so that a
reader of either sees the same fields, captions and ranges.

usage: readme_fields_test.py README KORVANE-RULES"""

import difflib
import subprocess
import sys

START = "<!-- korvane-rules fields --format markdown -->\n"
END = "<!-- end of the field list -->"


def main():
    readme, program = sys.argv[1], sys.argv[2]
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    if START not in text or END not in text:
        print(f"{readme} has no field list between {START.strip()} and {END}")
        return 1
    listed = text.split(START, 1)[1].split(END, 1)[0]
    printed = subprocess.run([program, "fields", "--format", "markdown"], check=True,
                             capture_output=True, text=True).stdout
    if listed != printed:
        sys.stdout.writelines(difflib.unified_diff(listed.splitlines(True), printed.splitlines(True),
                                                   "README", "korvane-rules fields"))
        print("the README's field list is not the program's: paste the output of "
              "`korvane-rules fields --format markdown` between its markers")
        return 1
    print("the README lists the fields the program prints")
    return 0


if __name__ == "__main__":
    sys.exit(main())
