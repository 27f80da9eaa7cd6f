#!/usr/bin/python3
"""An accessibility client that keeps asking: finds the first shown control with the text interface
and ROLE (a role name such as "terminal", or * for any) in APPLICATION, then reads that control's whole
text every INTERVAL milliseconds, each read one round trip to the application over the accessibility
bus, until SIGTERM. Writes "ready" once it reads, then at its end one line of JSON: reads, failures
(calls that raised, each kept with its message), and the longest and median round trip in ms.
Usage: atspipoll.py APPLICATION ROLE INTERVAL OUT
Debian's own python3 (pyatspi is a Debian package)."""
import json
import signal
import statistics
import sys
import time

import pyatspi


def find(accessible, role, depth=0):
    if accessible is None or depth > 20:
        return None
    try:
        if (role in ('*', accessible.getRoleName()) and accessible.getState().contains(pyatspi.STATE_SHOWING)
                and 'Text' in pyatspi.listInterfaces(accessible)):
            return accessible
        children = list(accessible)
    except Exception:
        return None
    for child in children:
        found = find(child, role, depth + 1)
        if found is not None:
            return found
    return None


def control(application, role):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.name == application:
                    found = find(app, role)
                    if found is not None:
                        return found
            except Exception:
                pass
        time.sleep(0.2)
    return None


def main():
    application, role, interval, outpath = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    out = open(outpath, 'w', encoding='utf-8', buffering=1)
    target = control(application, role)
    if target is None:
        out.write('no shown %s control in %s\n' % (role, application))
        return 1
    text = target.queryText()
    running = [True]
    signal.signal(signal.SIGTERM, lambda *_: running.__setitem__(0, False))
    times, failures = [], []
    out.write('ready\n')
    while running[0]:
        began = time.monotonic()
        try:
            text.getText(0, -1)
        except Exception as error:  # a timeout or a dead object: the call failed
            failures.append('%.0f ms: %s' % ((time.monotonic() - began) * 1000, error))
        else:
            times.append((time.monotonic() - began) * 1000)
        left = interval / 1000 - (time.monotonic() - began)
        if left > 0:
            time.sleep(left)
    out.write(json.dumps({'reads': len(times) + len(failures), 'failures': failures,
                          'longestms': round(max(times), 1) if times else None,
                          'medianms': round(statistics.median(times), 1) if times else None}) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
