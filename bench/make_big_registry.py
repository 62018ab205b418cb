#!/usr/bin/env python3
"""Grows the system.reg of a demo prefix to the size of a fresh Wine prefix's, so that the editor
starts on a registry as large as a player's: about 1.7 MB in some 42,000 lines of keys shaped like
Wine's own (classes, interfaces, services, fonts, long hex values continued over several lines).
The keys already in the file stay, with their values, among the new ones in Wine's order.

usage: make_big_registry.py PREFIX [--bytes N]
The same PREFIX and N give the same file.
"""

import argparse
import os
import random
import re
import sys

KEY_LINE = re.compile(r"^\[(.*)\](.*)$")


def split_sections(text):
    """The lines before the first key, and each key as (path, lines after its [path] line)."""
    lines = text.splitlines()
    head, sections = [], []
    for line in lines:
        match = KEY_LINE.match(line)
        if match:
            sections.append([match.group(1), match.group(2), []])
        elif sections:
            sections[-1][2].append(line)
        else:
            head.append(line)
    return head, sections


def guid(rng):
    return "{%08X-%04X-%04X-%04X-%012X}" % (rng.getrandbits(32), rng.getrandbits(16),
                                            rng.getrandbits(16), rng.getrandbits(16),
                                            rng.getrandbits(48))


def hex_lines(name, data):
    """A binary value as Wine writes it: lines of at most 79 characters, each continued with \\."""
    out, line = [], f'"{name}"=hex:'
    for i, byte in enumerate(data):
        piece = f"{byte:02x}" + ("," if i + 1 < len(data) else "")
        if len(line) + len(piece) > 77:
            out.append(line + "\\")
            line = "  "
        line += piece
    out.append(line)
    return out


def filler_key(rng, n):
    """One generated key: its path and its value lines."""
    kind = n % 9
    if kind in (0, 1):
        return (f"Software\\\\Classes\\\\CLSID\\\\{guid(rng)}\\\\InprocServer32",
                ['@="C:\\\\windows\\\\system32\\\\%s.dll"' % rng.choice(WORDS),
                 '"ThreadingModel"="%s"' % rng.choice(["Apartment", "Both", "Free"])])
    if kind == 2:
        return (f"Software\\\\Classes\\\\Interface\\\\{guid(rng)}",
                ['@="I%s%s"' % (rng.choice(WORDS).title(), rng.choice(WORDS).title())])
    if kind == 3:
        return (f"Software\\\\Classes\\\\Interface\\\\{guid(rng)}\\\\ProxyStubClsid32",
                [f'@="{guid(rng)}"'])
    if kind == 4:
        ext = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 4)))
        return (f"Software\\\\Classes\\\\.{ext}{n}",
                ['@="%sfile"' % ext, '"Content Type"="application/x-%s"' % ext])
    if kind == 5:
        service = rng.choice(WORDS) + str(n)
        return (f"System\\\\CurrentControlSet\\\\Services\\\\{service}",
                ['"DisplayName"="%s service"' % service.title(),
                 '"ErrorControl"=dword:00000001',
                 '"ImagePath"=str(2):"%%SystemRoot%%\\\\system32\\\\%s.sys"' % service,
                 '"Start"=dword:%08x' % rng.randint(0, 4),
                 '"Type"=dword:00000001'])
    if kind in (6, 7):
        return (f"Software\\\\Wow6432Node\\\\Microsoft\\\\{rng.choice(WORDS).title()}\\\\{n}",
                hex_lines("Data", bytes(rng.getrandbits(8) for _ in range(rng.randint(40, 220)))))
    return (f"Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\{rng.choice(WORDS).title()}"
            f"\\\\{n}",
            ['"%s"="%s.ttf"' % (rng.choice(WORDS).title(), rng.choice(WORDS)) for _ in range(3)])


WORDS = ["shell", "ole", "comctl", "urlmon", "mshtml", "quartz", "dsound", "dinput", "winmm",
         "crypt", "msxml", "wbem", "setupapi", "rpcrt", "actxprxy", "oleaut", "netapi", "wintrust"]


def order(section):
    # Wine writes a key's subkeys sorted by name regardless of case, depth first.
    return [part.lower() for part in section[0].split("\\\\")]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("prefix")
    ap.add_argument("--bytes", type=int, default=1_700_000)
    args = ap.parse_args()
    path = os.path.join(args.prefix, "system.reg")
    with open(path, encoding="ascii") as f:
        head, sections = split_sections(f.read())
    rng = random.Random(12)
    size = sum(len(line) + 1 for line in head) + sum(
        len(s[0]) + len(s[1]) + 3 + sum(len(line) + 1 for line in s[2]) for s in sections)
    n = 0
    while size < args.bytes:
        key, values = filler_key(rng, n)
        stamp = 1700000000 + n
        lines = [f"#time=1da{rng.getrandbits(52):013x}"] + values + [""]
        sections.append([key, f" {stamp}", lines])
        size += len(key) + len(str(stamp)) + 4 + sum(len(line) + 1 for line in lines)
        n += 1
    sections.sort(key=order)
    with open(path + ".tmp", "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(head) + "\n")
        for key, rest, lines in sections:
            if lines and lines[-1] != "":
                lines.append("")
            f.write(f"[{key}]{rest}\n" + "".join(line + "\n" for line in lines))
    os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
