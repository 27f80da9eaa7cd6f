"""Reading the WAV that OpenAL's wave output writes, for the end-to-end checks."""
import math
import struct


def samplesof(path):
    """(rate, the first channel's samples as floats from -1 to 1) of a RIFF WAVE file."""
    with open(path, 'rb') as file:
        data = file.read()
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


def goertzel(samples, rate, frequency):
    """The power of one frequency in the samples."""
    k = 2 * math.cos(2 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for value in samples:
        s1, s2 = value + k * s1 - s2, s1
    return max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)


def leveldb(samples, rate, startms, endms):
    """The RMS level from startms to endms in dB of full scale; -200 for digital silence."""
    part = samples[max(0, int(startms * rate / 1000)):max(0, int(endms * rate / 1000))]
    if not part:
        return -200.0
    power = sum(x * x for x in part) / len(part)
    return 10 * math.log10(power) if power > 0 else -200.0


def dominates(samples, rate, startms, windowms, frequency):
    """Whether one frequency holds most of the power from startms for windowms."""
    first = max(0, int(startms * rate / 1000))
    part = samples[first:first + int(windowms * rate / 1000)]
    energy = sum(x * x for x in part)
    return energy > 0 and goertzel(part, rate, frequency) * 2 / (len(part) * energy) >= 0.5


def delayms(samples, rate, atms, frequency, lead=200, lag=1500, windowms=50):
    """How long after atms a signal of `frequency` logged then is heard: the first 5 ms step from
    `lead` ms before to `lag` ms after at which that frequency dominates a window; 0 if none. A
    sound is heard a while after it is logged, longer on a loaded machine."""
    return next((shift for shift in range(-lead, lag + 1, 5)
                 if dominates(samples, rate, atms + shift, windowms, frequency)), 0)
