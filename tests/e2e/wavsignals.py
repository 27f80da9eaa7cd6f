#!/usr/bin/env python3
"""Checks a WAV written by OpenAL's wave output: near each given time (the file starts when the
sound device opens, a little after the times were taken, so within SLACK ms either side) the
loudest frequency is, for a while, the one expected.
Usage: wavsignals.py FILE MS:HZ...  Prints what it found; exits 1 on a mismatch."""
import math
import struct
import sys


SLACK = 200     # ms either side of a given time
WINDOWMS = 50   # length of one analysis window


def readformat(data):
    """(channels, rate, bits, float?, offset of the samples) of a RIFF WAVE file."""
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
            return channels, rate, bits, isfloat, position + 8
        position += 8 + size
    raise SystemExit('no sample data in the file')


def power(samples, rate, frequency):
    """Goertzel: the power of one frequency in the samples."""
    k = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for value in samples:
        s1, s2 = value + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def main():
    with open(sys.argv[1], 'rb') as file:
        data = file.read()
    channels, rate, bits, isfloat, start = readformat(data)
    width = bits // 8
    code = 'f' if isfloat else {2: 'h', 4: 'i'}[width]
    def loudest(at):
        first = start + max(0, int(at * rate / 1000)) * channels * width
        raw = data[first:first + int(WINDOWMS / 1000 * rate) * channels * width]
        samples = struct.unpack('<%d%s' % (len(raw) // width, code), raw)[::channels]
        coarse = max(range(40, 1500, 4), key=lambda f: power(samples, rate, f))
        return max((coarse + step / 4 for step in range(-16, 17)), key=lambda f: power(samples, rate, f))

    failed = False
    for pair in sys.argv[2:]:
        at, expected = (float(x) for x in pair.split(':'))
        found = [loudest(at + shift) for shift in range(-SLACK, SLACK + 1, 10)]
        near = [f for f in found if abs(f - expected) <= 2]
        ok = len(near) >= 3
        failed |= not ok
        print('%8.0f ms: expected %6.1f Hz, found in %d of %d windows (%s) %s' % (
            at, expected, len(near), len(found), ', '.join('%.1f' % f for f in near[:3]), 'ok' if ok else 'WRONG'))
    sys.exit(1 if failed else 0)


main()
