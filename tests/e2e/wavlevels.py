#!/usr/bin/env python3
"""Checks the levels of one tone heard several times in a WAV written by OpenAL's wave output:
near each given time (within SLACK ms either side of where the tone is first heard: a while after
its time, longer on a loaded machine) the strongest level of the frequency HZ, in decibels
relative to the strongest of all the given times, must be the one expected within TOLERANCE dB.
Usage: wavlevels.py FILE HZ MS:DB...  Prints what it found; exits 1 on a mismatch."""
import math
import sys

from wavfile import delayms, goertzel, samplesof

SLACK = 250      # ms either side of a given time
WINDOWMS = 50    # length of one analysis window
TOLERANCE = 1.5  # dB


def amplitude(samples, rate, frequency):
    """The amplitude of one frequency in the samples."""
    return math.sqrt(goertzel(samples, rate, frequency)) * 2 / len(samples)


def main():
    rate, samples = samplesof(sys.argv[1])
    frequency = float(sys.argv[2])
    window = int(WINDOWMS / 1000 * rate)
    def strongest(at):
        levels = []
        for shift in range(-SLACK, SLACK + 1, 5):
            first = max(0, int((at + shift) * rate / 1000))
            part = samples[first:first + window]
            if len(part) == window:
                levels.append(amplitude(part, rate, frequency))
        return max(levels, default=0.0)
    pairs = [(float(at), float(db)) for at, db in (pair.split(':') for pair in sys.argv[3:])]
    # Each tone where the audio holds it: heard a while after its time.
    found = [strongest(at + delayms(samples, rate, at, frequency) + WINDOWMS // 2)
             for at, _ in pairs]
    top = max(found)
    if top <= 0:
        raise SystemExit('no %.0f Hz at any of the times' % frequency)
    failed = False
    for (at, expected), level in zip(pairs, found):
        db = 20 * math.log10(level / top) if level > 0 else -999.0
        ok = abs(db - expected) <= TOLERANCE
        failed |= not ok
        print('%8.0f ms: %.0f Hz at %6.1f dB, expected %6.1f dB %s' % (
            at, frequency, db, expected, 'ok' if ok else 'WRONG'))
    sys.exit(1 if failed else 0)


main()
