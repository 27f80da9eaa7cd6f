#!/usr/bin/python3
"""Follows log files as they are written and stamps every new line with one clock, so that lines of
different programs (the terminal's speech log, Orca's debug log) can be compared in time: each line
of OUT is "MILLISECONDS TAG LINE", the milliseconds of a monotonic clock. Writes the line "ready"
first. Runs until SIGTERM.
Usage: orcawatch.py OUT TAG FILE [TAG FILE...]"""
import signal
import sys
import time


def main():
    out = open(sys.argv[1], 'w', encoding='utf-8', buffering=1)
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    files = {}
    pending = {tag: '' for tag, _ in pairs}
    running = [True]
    signal.signal(signal.SIGTERM, lambda *_: running.__setitem__(0, False))
    out.write('ready\n')
    while running[0]:
        for tag, path in pairs:
            if tag not in files:
                try:
                    files[tag] = open(path, encoding='utf-8', errors='replace')
                except OSError:
                    continue
            chunk = files[tag].read()
            if not chunk:
                continue
            now = int(time.monotonic() * 1000)
            text = pending[tag] + chunk
            lines = text.split('\n')
            pending[tag] = lines.pop()
            for line in lines:
                out.write('%d %s %s\n' % (now, tag, line))
        time.sleep(0.01)
    return 0


if __name__ == '__main__':
    sys.exit(main())
