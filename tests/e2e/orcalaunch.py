#!/usr/bin/python3
"""Starts the installed Orca screen reader for a test session, with three changes made from
outside: its debug log is written line by line (Orca opens it block-buffered, so a test reading it
while Orca runs would see nothing for a long time); it keeps this launcher's process name; and it
does not look for Orca processes of other sessions of the same user (each test session has its own
buses, so another session's Orca is no rival, but Orca would refuse to start beside it).
Usage: orcalaunch.py [ORCA'S OPTIONS]   e.g. -u PREFSDIR --debug-file=FILE
Debian's own python3 (Orca is a Debian package)."""
import builtins
import sys

ORCA = '/usr/bin/orca'


def lineopen(file, mode='r', buffering=-1, *args, **kwargs):
    """open() as Orca's start calls it for its debug log, line-buffered when written as text."""
    if 'w' in mode and 'b' not in mode:
        buffering = 1
    return builtins.open(file, mode, buffering, *args, **kwargs)


def main():
    namespace = {'__name__': 'orcalaunch', '__file__': ORCA}
    with open(ORCA, encoding='utf-8') as source:
        exec(compile(source.read(), ORCA, 'exec'), namespace)
    # The names the start-up function looks up in its own module come from here.
    namespace['open'] = lineopen
    namespace['setProcessName'] = lambda name: True
    namespace['otherOrcas'] = lambda: []
    sys.argv[0] = ORCA
    return namespace['main']()


if __name__ == '__main__':
    sys.exit(main())
