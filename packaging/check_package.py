#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Unpacks the Debian package into a scratch root, as dpkg would install it, and checks it there:
both programs start and answer --help and --version with the package's version and have their
manual pages, korvane-rules its bash completion, the launcher entry, metainfo and icons validate,
the dependencies were computed from the binaries, the copyright file names the program's licence,
and the changelog and the metainfo name the package's version."""

import argparse
import gzip
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from check_install import PROJECT_LICENSE, check_tree  # noqa: E402

PROGRAMS = ["korvane-editor", "korvane-rules"]
# Libraries the binaries link against, so dpkg-shlibdeps must have named their packages, and the
# platform plugins Qt loads at run time, which no binary names.
REQUIRED_DEPENDS = ["libc6", "libstdc++6", "libcsv3", "libqt6core6", "libqt6widgets6", "qt6-qpa-plugins"]


def control_field(deb, field):
    return subprocess.run(["dpkg-deb", "--field", deb, field], check=True,
                          capture_output=True, text=True).stdout.strip()


def check_program(path, version):
    problems = []
    # The editor is a Qt program: offscreen, it needs no display to print its help.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    name = os.path.basename(path)
    for option in ["--help", "--version"]:
        try:
            r = subprocess.run([path, option], capture_output=True, text=True, env=env,
                               timeout=30)
        except subprocess.TimeoutExpired:
            problems.append(f"{name} {option} did not end within 30 s")
            continue
        output = (r.stdout + r.stderr).strip()
        if r.returncode != 0:
            problems.append(f"{name} {option} ended with {r.returncode}: {output[:300]}")
        elif option == "--help" and name not in output:
            problems.append(f"{name} --help does not name the program: {output[:300]}")
        elif option == "--version" and version not in output.split():
            problems.append(f"{name} --version says {output[:100]!r}, the package is {version}")
    return problems


# The sections each page must have, in this order.
SECTIONS = {
    "korvane-editor": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT", "FILES",
                       "SEE ALSO"],
    "korvane-rules": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "FIELDS",
                      "MAKING AND SHARING A MOD", "EXIT STATUS", "ENVIRONMENT", "FILES",
                      "EXAMPLES", "SEE ALSO"],
}
# The field list of korvane-rules has a subsection per unit, each with its fields.
UNITS = ["capships", "fighters", "troops", "specops", "characters", "structures"]


def check_manual(path, program):
    try:
        with gzip.open(path, "rt") as f:
            page = f.read()
    except OSError as e:
        return [f"manual page of {program}: {e}"]
    # A title written by hand escapes its hyphen.
    title = re.escape(program.upper()).replace(r"\-", r"\\?-")
    if not re.search(rf'^\.TH "?{title}"? "?1"?', page, re.M):
        return [f"{path} is no section 1 page of {program}"]
    problems = []
    sections = [m.strip('"') for m in re.findall(r"^\.SH (.+)$", page, re.M)]
    if sections != SECTIONS[program]:
        problems.append(f"{path} has the sections {sections}, not {SECTIONS[program]}")
    if program == "korvane-rules":
        fields = page.split(".SH FIELDS", 1)[-1].split(".SH ", 1)[0]
        units = re.findall(r"^\.SS (\S+)$", fields, re.M)
        if units != UNITS:
            problems.append(f"{path} lists the fields of {units}, not of {UNITS}")
        for unit, listed in zip(units, fields.split("\n.SS ")[1:]):
            if not re.search(r"^\.TP\n\.B \w+\n.*; range ", listed, re.M):
                problems.append(f"{path} lists no field of {unit}")
    return problems


def check_copyright(path):
    """The machine-readable copyright file gives the program itself (Files: *) its licence."""
    try:
        with open(path) as f:
            paragraphs = f.read().split("\n\n")
    except OSError as e:
        return [f"copyright: {e}"]
    for paragraph in paragraphs:
        fields = dict(re.findall(r"^([A-Za-z-]+): *(.*)$", paragraph, re.M))
        if fields.get("Files") == "*":
            if fields.get("License") != PROJECT_LICENSE:
                return [f"copyright: Files: * has the licence {fields.get('License')!r}, "
                        f"not {PROJECT_LICENSE}"]
            return []
    return ["copyright: no paragraph for Files: *"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("deb")
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--sizes", nargs="+", type=int, required=True)
    args = ap.parse_args()

    package = control_field(args.deb, "Package")
    version = control_field(args.deb, "Version")
    problems = []
    depends = {re.split(r"[\s(]", d.strip())[0]
               for d in control_field(args.deb, "Depends").split(",") if d.strip()}
    problems += [f"Depends lacks {d}" for d in REQUIRED_DEPENDS if d not in depends]

    with tempfile.TemporaryDirectory(prefix="kvn-package-") as root:
        subprocess.run(["dpkg-deb", "--extract", args.deb, root], check=True)
        usr = os.path.join(root, "usr")
        for program in PROGRAMS:
            problems += check_program(os.path.join(usr, "bin", program), version)
        problems += check_tree(usr, args.app_id, args.sizes)

        for program in PROGRAMS:
            problems += check_manual(os.path.join(usr, "share", "man", "man1", program + ".1.gz"),
                                     program)
        if not os.path.isfile(os.path.join(usr, "share", "bash-completion", "completions",
                                           "korvane-rules")):
            problems.append("no bash completion for korvane-rules")

        doc = os.path.join(usr, "share", "doc", package)
        problems += check_copyright(os.path.join(doc, "copyright"))
        try:
            with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
                head = f.readline()
            if not head.startswith(f"{package} ({version})"):
                problems.append(f"the changelog's newest entry is {head.strip()!r}, "
                                f"the package is {version}")
        except OSError as e:
            problems.append(f"changelog: {e}")
        metainfo = os.path.join(usr, "share", "metainfo", args.app_id + ".metainfo.xml")
        release = ET.parse(metainfo).getroot().find("releases/release")
        if release is None or release.get("version") != version:
            problems.append(f"the metainfo's newest release is not {version}")

    for p in problems:
        print("FAIL", p)
    if not problems:
        print(f"{os.path.basename(args.deb)}: both programs start, desktop files validate")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
