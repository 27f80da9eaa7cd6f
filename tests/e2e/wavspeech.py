#!/usr/bin/env python3
"""Checks speech and its silencing in a WAV written by OpenAL's wave output against the speech
log of the same run. The file's clock is not the log's: it starts when the sound device opens, a
little after the log does, and on a loaded machine the mixer falls behind real time and catches
up, and a key's stop reaches the mixer later than it is logged. So every check looks at what the
audio itself holds, finds how late a text is heard (up to LAG ms), and judges lengths, not
instants:
- every text spoken with nothing else logged for the next 250 ms is heard within LAG ms;
- every stop that cuts a text off (the stop logged while the text is being said: at least 200 ms
  after it) with no sound logged for the next second leaves the output silent (zeros) until the
  next logged sound: the longest silence between the stop and that sound (both moved by the
  delay with which the text was heard, give or take SLACK ms) is the whole gap but for 2 * SLACK
  ms. Speech that the stop did not end goes on through the gap and breaks that silence.
  At least one such stop is needed.
Usage: wavspeech.py FILE SPEECHLOG  Prints what it found; exits 1 on a mismatch."""
import sys

from wavfile import leveldb, samplesof

HEARD = -45.0   # dB: speech is at least this loud in a 10 ms frame
SILENT = -90.0  # dB: the mixer's output after a stop is this quiet (nothing plays: zeros)
FRAME = 10      # ms: the length of one measured frame
SLACK = 400     # ms: how far the audio may stand from the logged times
GAP = 1000      # ms: the least time from a checked stop to the next sound
LAG = 1500      # ms: how late after its logged time a text may be heard at the most


def main():
    rate, samples = samplesof(sys.argv[1])
    frames = [leveldb(samples, rate, start, start + FRAME)
              for start in range(0, len(samples) * 1000 // rate, FRAME)]

    def loudest(start, end):
        part = frames[max(0, start // FRAME):max(0, end // FRAME)]
        return max(part) if part else -200.0

    def longestsilence(start, end):
        longest = run = 0
        for level in frames[max(0, start // FRAME):max(0, end // FRAME)]:
            run = run + FRAME if level <= SILENT else 0
            longest = max(longest, run)
        return longest

    events = []
    with open(sys.argv[2], encoding='utf-8') as log:
        for line in log:
            at, _, rest = line.rstrip('\n').partition(' ')
            kind, _, text = rest.partition(' ')
            events.append((int(at), kind, text))
    failed = False
    heard = silenced = 0

    def nextsound(i):
        """When the next event after the i-th that makes a sound is logged (None: none is)."""
        return next((e[0] for e in events[i + 1:] if e[1] != 'stop'), None)

    for i, (at, kind, text) in enumerate(events):
        following = events[i + 1][0] if i + 1 < len(events) else at + 10000
        if kind in ('speak', 'speak-nowait') and following - at >= 250 and text.strip():
            level = loudest(at - SLACK // 4, at + 250 + LAG)
            ok = level >= HEARD
            heard += ok
            failed |= not ok
            if not ok:
                print('%8d ms: "%s" not heard (%.0f dB)' % (at, text, level))
        if kind != 'stop' or i == 0 or events[i - 1][1] not in ('speak', 'speak-nowait'):
            continue
        said = events[i - 1][0]
        after = nextsound(i)
        # A stop as the program ends is not followed by a sound to measure the silence up to.
        if after is None or after + SLACK > len(frames) * FRAME:
            continue
        if at - said < 200 or after - at < GAP:
            continue
        # The text is heard a while after it is logged, longer on a loaded machine; the stop and
        # the next sound are taken to be as late.
        onset = next((t for t in range(said - SLACK // 4, said + LAG, FRAME)
                      if loudest(t, t + FRAME) >= HEARD), None)
        if onset is None:
            print('%8d ms: the text stopped here was not heard' % at)
            failed = True
            continue
        delay = max(0, onset - said)
        silence = longestsilence(at + delay - SLACK, after + delay + SLACK)
        ok = silence >= after - at - 2 * SLACK
        silenced += ok
        failed |= not ok
        print('%8d ms: speech stopped, then %d ms silent of the %d ms to the next sound %s'
              % (at, silence, after - at, 'ok' if ok else 'NOT SILENT'))
    print('speech heard in %d texts, silenced by %d stops' % (heard, silenced))
    if heard < 3 or silenced < 1:
        failed = True
        print('too few texts heard or stops silenced to tell')
    sys.exit(1 if failed else 0)


main()
