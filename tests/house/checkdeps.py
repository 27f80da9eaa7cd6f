#!/usr/bin/env python3
"""Fails when the terminal's logic reaches a window system or an engine.

Usage: checkdeps.py SOURCELIST SRCDIR

SOURCELIST holds one line per source of a library, "LIBRARY FOLDER PATH", as the build writes it
(PATH relative to the library's FOLDER, or absolute). The
sources of zovcore, and every header of ours they include (followed through other headers), may
include no Qt, eSpeak NG, OpenAL, speech-dispatcher, libzip or libsndfile header, and no header
that belongs to a window or engine library of ours (a header listed there, or one whose .cpp is).
"""
import os
import re
import sys

FOREIGN = [
    (re.compile(r"^Q[A-Za-z]*$|^Qt[A-Za-z]*/"), "Qt"),
    (re.compile(r"^espeak-ng/|^espeak/"), "eSpeak NG"),
    (re.compile(r"^AL/|^al\.h$|^alc\.h$"), "OpenAL"),
    (re.compile(r"^libspeechd|^speech-dispatcher/"), "speech-dispatcher"),
    (re.compile(r"^zip\.h$|^zipconf"), "libzip"),
    (re.compile(r"^sndfile"), "libsndfile"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main():
    sourcelist, srcdir = sys.argv[1], os.path.realpath(sys.argv[2])
    libraries = {}
    with open(sourcelist) as listing:
        for line in listing:
            if line.strip():
                library, folder, path = line.split(maxsplit=2)
                path = os.path.join(folder, path.strip())
                libraries.setdefault(library, set()).add(os.path.realpath(path))
    core = libraries.pop("zovcore")
    outside = set()
    for paths in libraries.values():
        for path in paths:
            outside.add(path)
            outside.add(os.path.splitext(path)[0] + ".h")
    outside -= core

    faults = []
    seen = set()
    pending = [(path, path) for path in sorted(core)]
    while pending:
        path, origin = pending.pop()
        if path in seen or not os.path.exists(path):
            continue
        seen.add(path)
        with open(path, encoding="utf-8") as source:
            text = source.read()
        for kind, name in INCLUDE.findall(text):
            where = os.path.relpath(path, srcdir)
            via = "" if path == origin else f" (reached from {os.path.relpath(origin, srcdir)})"
            if kind == "<":
                for pattern, engine in FOREIGN:
                    if pattern.search(name):
                        faults.append(f"{where} includes <{name}>, a {engine} header{via}")
            else:
                header = os.path.realpath(os.path.join(srcdir, name))
                if header in outside:
                    faults.append(f"{where} includes \"{name}\", a window or engine header{via}")
                elif header.startswith(srcdir + os.sep):
                    pending.append((header, origin))
    for fault in faults:
        print(fault)
    print(f"{len(seen)} files of the terminal's logic checked, {len(faults)} stray includes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
