#!/usr/bin/python3
"""Reads a running program's window as a screen reader does, through the accessibility bus
(AT-SPI): finds the application by name, in it the control with the given accessible name, and
prints that control's role on the first line and its accessible text after it.
Usage: atspi.py APPLICATION CONTROLNAME  Exits 1 when the control is not found within 10 s.
Debian's own python3 (the pyatspi bindings are a Debian package)."""
import sys
import time

import pyatspi


def find(accessible, name, depth=0):
    """The first accessible named `name` under `accessible`, depth first."""
    if accessible is None or depth > 20:
        return None
    if accessible.name == name:
        return accessible
    for child in accessible:
        found = find(child, name, depth + 1)
        if found is not None:
            return found
    return None


def main():
    application, name = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + 10
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == application:
                control = find(app, name)
                if control is not None:
                    text = control.queryText()
                    print(control.getRoleName())
                    print(text.getText(0, text.characterCount))
                    return 0
        if time.monotonic() > deadline:
            print('no control named %r in an application named %r' % (name, application),
                  file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == '__main__':
    sys.exit(main())
