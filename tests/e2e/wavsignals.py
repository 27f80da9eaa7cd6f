#!/usr/bin/env python3
"""Checks a WAV written by OpenAL's wave output: near each given time the loudest frequency is,
for a while, the one expected. The file's clock is not the log's: a sound is heard a while after
it is logged, longer on a loaded machine. So the times of a run of signals (each within 2 s of the
one before) are moved together by that delay, found in the audio: where the first signal's
frequency first dominates, from LEAD ms before its time to LAG ms after it. Within SLACK ms either
side of each moved time the loudest frequency must then be the one expected.
Usage: wavsignals.py FILE MS:HZ...  Prints what it found; exits 1 on a mismatch."""
import sys

from wavfile import delayms, goertzel, samplesof


SLACK = 200     # ms either side of a given time
WINDOWMS = 50   # length of one analysis window
LEAD = 200      # ms a signal may be heard before its logged time
LAG = 1500      # ms it may be heard after it
RUN = 2000      # ms from one signal to the next within a run


def main():
    rate, samples = samplesof(sys.argv[1])
    window = int(WINDOWMS / 1000 * rate)
    def loudest(at):
        first = max(0, int(at * rate / 1000))
        part = samples[first:first + window]
        coarse = max(range(40, 1500, 4), key=lambda f: goertzel(part, rate, f))
        return max((coarse + step / 4 for step in range(-16, 17)), key=lambda f: goertzel(part, rate, f))

    failed = False
    delay = 0
    previous = None
    for pair in sys.argv[2:]:
        at, expected = (float(x) for x in pair.split(':'))
        if previous is None or at - previous > RUN:
            delay = delayms(samples, rate, at, expected, LEAD, LAG, WINDOWMS) + WINDOWMS // 2
            print('%8.0f ms: heard %d ms after its time' % (at, delay))
        previous = at
        at += delay
        found = [loudest(at + shift) for shift in range(-SLACK, SLACK + 1, 10)]
        near = [f for f in found if abs(f - expected) <= 2]
        ok = len(near) >= 3
        failed |= not ok
        print('%8.0f ms: expected %6.1f Hz, found in %d of %d windows (%s) %s' % (
            at, expected, len(near), len(found), ', '.join('%.1f' % f for f in near[:3]), 'ok' if ok else 'WRONG'))
    sys.exit(1 if failed else 0)


main()
