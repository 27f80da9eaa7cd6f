#!/usr/bin/python3
"""A braille display without hardware: a private BRLTTY with its TTY driver on a pseudo-terminal.
What the display shows arrives on the pseudo-terminal as its text and its cells in Unicode braille;
a key sequence written to it arrives as a display key.

  braillepty.py serve DIR COLUMNS   runs BRLTTY with a display of COLUMNS cells until SIGTERM, its
                                    state, log and pid in DIR; writes the BrlAPI host (":N") to
                                    DIR/host once the server listens; keys written to the FIFO
                                    DIR/keys go to the display; everything shown goes to DIR/shown.
  braillepty.py shown DIR           prints the last frame shown: its text, then its cells.
  braillepty.py key DIR NAME...     presses display keys: lnup, lndn, left (pan), right (pan), or
                                    any other word as typed characters.
  braillepty.py restart DIR         kills BRLTTY (SIGKILL) and starts it again on the same display
                                    number; returns once it listens (DIR/pid has its process id).
Debian's own python3; BRLTTY 6.5."""
import os
import random
import select
import signal
import socket
import subprocess
import sys
import time

KEYS = {'lnup': b'\x1bOA', 'lndn': b'\x1bOB', 'left': b'\x1bOD', 'right': b'\x1bOC'}
SOCKETS = '/var/lib/BrlAPI'


def startbrltty(folder, number, slave, columns):
    """BRLTTY at display number `number` on the pseudo-terminal `slave`, once it listens; None when
    it ended at its start (the number was taken meanwhile)."""
    server = subprocess.Popen(
        ['brltty', '-n', '-q', '-A', 'host=:%d,auth=none' % number, '-b', 'tt', '-d',
         os.ttyname(slave), '-B', 'lines=1,columns=%d' % columns, '-x', 'no', '-s', 'no',
         '-W', folder, '-U', folder, '-P', os.path.join(folder, 'pid'),
         '-L', os.path.join(folder, 'log')],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(600):
        if listens(number) or server.poll() is not None:
            break
        time.sleep(0.05)
    return server if server.poll() is None else None


def listens(number):
    """Whether a server takes connections at display number `number`."""
    with socket.socket(socket.AF_UNIX) as probe:
        try:
            probe.connect(os.path.join(SOCKETS, str(number)))
            return True
        except OSError:
            return False


def serve(folder, columns):
    os.makedirs(folder, exist_ok=True)
    master, slave = os.openpty()
    keys = os.path.join(folder, 'keys')
    os.mkfifo(keys)
    keyfd = os.open(keys, os.O_RDWR | os.O_NONBLOCK)
    server = None
    stopping = []
    restarting = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    signal.signal(signal.SIGUSR1, lambda *_: restarting.append(1))
    # A display number that no other server uses: BrlAPI's sockets are shared by the whole machine.
    for _ in range(20):
        number = random.randint(100, 999)
        if os.path.exists(os.path.join(SOCKETS, '.%d' % number)) or \
                os.path.exists(os.path.join(SOCKETS, str(number))):
            continue
        server = startbrltty(folder, number, slave, columns)
        if server:
            break
    if server is None:
        sys.exit('no BRLTTY could be started')
    with open(os.path.join(folder, 'serve.pid'), 'w') as f:
        f.write('%d\n' % os.getpid())
    with open(os.path.join(folder, 'host.new'), 'w') as f:
        f.write(':%d\n' % number)
    os.rename(os.path.join(folder, 'host.new'), os.path.join(folder, 'host'))
    with open(os.path.join(folder, 'shown'), 'ab', buffering=0) as shown:
        while not stopping and server.poll() is None:
            if restarting:
                # Killed as in a crash (its socket and lock file stay behind) and started again
                # on the same number; what it shows from then on starts a new record.
                restarting.clear()
                server.kill()
                server.wait()
                shown.truncate(0)
                server = startbrltty(folder, number, slave, columns)
                if server is None:
                    sys.exit('BRLTTY could not be started again')
                with open(os.path.join(folder, 'restarted'), 'a') as f:
                    f.write('%d\n' % server.pid)
                continue
            try:
                ready, _, _ = select.select([master, keyfd], [], [], 0.2)
            except InterruptedError:
                continue
            if master in ready:
                shown.write(os.read(master, 4096))
            if keyfd in ready:
                os.write(master, os.read(keyfd, 4096))
    server.terminate()
    server.wait()
    # A BRLTTY that was killed leaves its socket and lock file behind.
    for name in (str(number), '.%d' % number):
        try:
            os.unlink(os.path.join(SOCKETS, name))
        except OSError:
            pass


def lastframe(folder):
    """The text and the cells of the last frame BRLTTY drew: each frame clears the terminal, writes
    the text, moves a line down and writes the cells."""
    data = open(os.path.join(folder, 'shown'), 'rb').read().decode('utf-8', 'replace')
    frame = data.rsplit('\x1b[H\x1b[J', 1)[-1]
    text, _, rest = frame.partition('\x1b[1B')
    cells = rest.split('\x1b', 1)[0]
    return text.rstrip('\r'), cells


def main():
    command, folder = sys.argv[1], sys.argv[2]
    if command == 'serve':
        serve(folder, int(sys.argv[3]))
    elif command == 'shown':
        text, cells = lastframe(folder)
        print(text)
        print(cells)
    elif command == 'key':
        with open(os.path.join(folder, 'keys'), 'wb', buffering=0) as keys:
            for name in sys.argv[3:]:
                keys.write(KEYS.get(name, name.encode('utf-8')))
                time.sleep(0.2)
    elif command == 'restart':
        marker = os.path.join(folder, 'restarted')
        before = os.path.getsize(marker) if os.path.exists(marker) else 0
        with open(os.path.join(folder, 'serve.pid')) as f:
            os.kill(int(f.read()), signal.SIGUSR1)
        for _ in range(600):
            if os.path.exists(marker) and os.path.getsize(marker) > before:
                return
            time.sleep(0.1)
        sys.exit('BRLTTY was not started again')
    else:
        sys.exit('unknown command %s' % command)


if __name__ == '__main__':
    main()
