#!/usr/bin/python3
"""Reads a running program's window as a screen reader does, through the accessibility bus
(AT-SPI): finds the application by name, in it the shown control with the given accessible name
(and role, when given: a label often bears the name of the control it labels), and prints that
control's role on the first line and after it its accessible text, or for a control without text
(a slider) its current value.
Usage: atspi.py APPLICATION CONTROLNAME [ROLE]  Exits 1 when the control is not found within 10 s.
Debian's own python3 (the pyatspi bindings are a Debian package)."""
import sys
import time

import pyatspi


def find(accessible, name, role, depth=0):
    """The first shown accessible named `name` (with role `role`, unless None) under `accessible`,
    depth first."""
    if accessible is None or depth > 20:
        return None
    if (accessible.name == name and role in (None, accessible.getRoleName())
            and accessible.getState().contains(pyatspi.STATE_SHOWING)):
        return accessible
    for child in accessible:
        found = find(child, name, role, depth + 1)
        if found is not None:
            return found
    return None


def main():
    application, name = sys.argv[1], sys.argv[2]
    role = sys.argv[3] if len(sys.argv) > 3 else None
    deadline = time.monotonic() + 10
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == application:
                control = find(app, name, role)
                if control is not None:
                    print(control.getRoleName())
                    try:
                        text = control.queryText()
                        print(text.getText(0, text.characterCount))
                    except NotImplementedError:
                        print('%g' % control.queryValue().currentValue)
                    return 0
        if time.monotonic() > deadline:
            print('no control named %r (role %s) in an application named %r' % (
                name, role or 'any', application), file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == '__main__':
    sys.exit(main())
