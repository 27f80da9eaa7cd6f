#!/usr/bin/env python3
"""Checks speech and its silencing in a WAV written by OpenAL's wave output against the speech
log of the same run (both start when the program does; the file drifts from the log by up to
about 40 ms, as OpenAL's writer falls behind real time and catches up):
- every text spoken with nothing else logged for the next 250 ms is heard in that time;
- every stop that cuts speech off (the speech heard just before it), with no sound logged for the
  next 150 ms, leaves the output silent from 30 ms after it; at least one such stop is needed.
Usage: wavspeech.py FILE SPEECHLOG  Prints what it found; exits 1 on a mismatch."""
import sys

from wavfile import leveldb, samplesof

HEARD = -45.0   # dB: speech is at least this loud
SILENT = -90.0  # dB: the mixer's output after a stop is this quiet (nothing plays: zeros)


def main():
    rate, samples = samplesof(sys.argv[1])
    events = []
    with open(sys.argv[2], encoding='utf-8') as log:
        for line in log:
            at, _, rest = line.rstrip('\n').partition(' ')
            kind, _, text = rest.partition(' ')
            events.append((int(at), kind, text))
    failed = False
    heard = silenced = 0
    def nextsound(i):
        """When the next event after the i-th that makes a sound is logged."""
        return next((e[0] for e in events[i + 1:] if e[1] != 'stop'), events[i][0] + 10000)

    for i, (at, kind, text) in enumerate(events):
        following = events[i + 1][0] if i + 1 < len(events) else at + 10000
        if kind in ('speak', 'speak-nowait') and following - at >= 250 and text.strip():
            level = leveldb(samples, rate, at + 20, at + 250)
            ok = level >= HEARD
            heard += ok
            failed |= not ok
            if not ok:
                print('%8d ms: "%s" not heard (%.0f dB)' % (at, text, level))
        if kind == 'stop' and i > 0 and events[i - 1][1] in ('speak', 'speak-nowait') \
                and nextsound(i) - at >= 150 and leveldb(samples, rate, at - 50, at - 20) >= HEARD:
            level = leveldb(samples, rate, at + 30, at + 70)
            ok = level <= SILENT
            silenced += ok
            failed |= not ok
            print('%8d ms: speech stopped, %.0f dB after it %s' % (at, level, 'ok' if ok else 'NOT SILENT'))
    print('speech heard in %d texts, silenced by %d stops' % (heard, silenced))
    if heard < 3 or silenced < 1:
        failed = True
        print('too few texts heard or stops silenced to tell')
    sys.exit(1 if failed else 0)


main()
