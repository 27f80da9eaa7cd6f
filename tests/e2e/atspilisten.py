#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does: every text inserted into or removed
from a control of APPLICATION, and every caret move, one JSON line each (event type, the control's
role, the offset, the text), written as it comes. Writes the line "ready" first, once the listener
is registered. Runs until SIGTERM.
Usage: atspilisten.py APPLICATION FILE  Debian's own python3 (pyatspi is a Debian package)."""
import json
import signal
import sys

import pyatspi


def main():
    application = sys.argv[1]
    out = open(sys.argv[2], 'w', encoding='utf-8', buffering=1)

    def heard(event):
        try:
            if event.host_application is None or event.host_application.name != application:
                return
            role = event.source.getRoleName()
        except Exception:
            return
        text = event.any_data if isinstance(event.any_data, str) else ''
        out.write(json.dumps({'type': event.type, 'role': role, 'offset': event.detail1,
                              'text': text}) + '\n')

    pyatspi.Registry.registerEventListener(heard, 'object:text-changed:insert',
                                           'object:text-changed:delete',
                                           'object:text-caret-moved')
    signal.signal(signal.SIGTERM, lambda *_: pyatspi.Registry.stop())
    out.write('ready\n')
    pyatspi.Registry.start()


if __name__ == '__main__':
    main()
