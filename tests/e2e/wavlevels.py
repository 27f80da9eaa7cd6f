#!/usr/bin/env python3
"""Checks the levels of one tone heard several times in a WAV written by OpenAL's wave output:
near each given time (within SLACK ms either side; the file starts when the sound device opens,
a little after the times were taken) the strongest level of the frequency HZ, in decibels
relative to the strongest of all the given times, must be the one expected within TOLERANCE dB.
Usage: wavlevels.py FILE HZ MS:DB...  Prints what it found; exits 1 on a mismatch."""
import math
import struct
import sys

SLACK = 250      # ms either side of a given time
WINDOWMS = 50    # length of one analysis window
TOLERANCE = 1.5  # dB


def samplesof(data):
    """(rate, the first channel's samples as floats) of a RIFF WAVE file."""
    position = 12
    channels = rate = bits = None
    isfloat = False
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack('<I', data[position + 4:position + 8])[0]
        if chunk == b'fmt ':
            tag, channels, rate, _, _, bits = struct.unpack('<HHIIHH', data[position + 8:position + 24])
            if tag == 0xFFFE:  # extensible: the sub-format's first two bytes are the real tag
                tag = struct.unpack('<H', data[position + 32:position + 34])[0]
            isfloat = tag == 3
        if chunk == b'data':
            body = data[position + 8:]
            width = bits // 8
            code = 'f' if isfloat else {2: 'h', 4: 'i'}[width]
            count = len(body) // width
            values = struct.unpack('<%d%s' % (count, code), body[:count * width])[::channels]
            scale = 1.0 if isfloat else float(2 ** (bits - 1))
            return rate, [v / scale for v in values]
        position += 8 + size
    raise SystemExit('no sample data in the file')


def amplitude(samples, rate, frequency):
    """Goertzel: the amplitude of one frequency in the samples."""
    k = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for value in samples:
        s1, s2 = value + k * s1 - s2, s1
    return math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) * 2 / len(samples)


def main():
    with open(sys.argv[1], 'rb') as file:
        rate, samples = samplesof(file.read())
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
    found = [strongest(at) for at, _ in pairs]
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
