#!/usr/bin/env bash
# The screen as a screen reader hears it, with speech left to the screen reader: a listener on the
# accessibility bus (atspilisten.py) hears each printed text of a game as one insertion into the
# control with the terminal role, in the order printed, and the review window's caret moves;
# Settings > Speech by the screen reader (Ctrl+R) keeps every engine silent (the WAV is silent
# after each text the log says was to be spoken) and is kept in the settings file.
# Usage: screenreader.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing"

startdisplay
startaudio
startspeech
startaccessibility
/usr/bin/python3 "$here/atspilisten.py" interpret "$work/heard.jsonl" &
pids+=($!)
for _ in $(seq 100); do grep -q '^ready$' "$work/heard.jsonl" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready$' "$work/heard.jsonl" 2>/dev/null || fail "the accessibility listener did not start"
startprogram "${a11yenv[@]}"

key ctrl+r
for _ in $(seq 50); do grep -qi '^screenreader=1' "$work/run/interpret.ini" 2>/dev/null && break; sleep 0.1; done
grep -qi '^screenreader=1' "$work/run/interpret.ini" || fail "the settings file lacks screenreader=1"
playshortgame
key Up
waitfor " speak-nowait Obrazovka" 10
visiblewindow "^Obrazovka$" >/dev/null || fail "the review window is not shown"
sleep 0.3
key Down Down
sleep 0.5
key Escape
waitfor " speak konec obrazovky" 10
sleep 0.5
endprogram

python3 - "$work/heard.jsonl" "$work/speech.log" <<'PY' || fail "the screen reader did not hear the game as printed"
import json, sys
events = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8') if l.startswith('{')]
said = [l.rstrip('\n').split(' ', 2)[2] for l in open(sys.argv[2], encoding='utf-8')
        if l.split(' ')[1] == 'speak']
said = said[:said.index('hotovo') + 1]
# The screen's insertions (the review window's text control has its own).
inserted = [e for e in events if e['type'] == 'object:text-changed:insert' and e['role'] == 'terminal']
# The control's own whole-screen replacements never reach the listener: each insertion is one
# printed text or a few printed on one line at once (a text printed with leading punctuation is
# said without it).
if any(e['text'].count('\n') > 2 for e in inserted):
    sys.exit('an insertion holds the whole screen')
# Texts printed on one line in one instant are one insertion, in their order.
texts = [e['text'] for e in inserted]
at, within = 0, 0
for text in said:
    while at < len(texts) and texts[at].find(text, within) < 0:
        at, within = at + 1, 0
    if at == len(texts):
        sys.exit('%r was printed and said but not heard as an insertion in its order; heard %r'
                 % (text, texts))
    within = texts[at].find(text, within) + len(text)
# The review window's caret moved down twice: the screen reader follows it in its text control.
review = [e for e in events if e['type'] == 'object:text-caret-moved' and e['role'] != 'terminal']
if len(review) < 2:
    sys.exit('the review window raised %d caret moves, not 2 or more' % len(review))
print('screen reader heard %d insertions, all %d printed texts in order, %d review caret moves'
      % (len(inserted), len(said), len(review)))
PY

# No engine spoke: the output is silent after every text that was to be said, while nothing else
# sounds.
python3 - "$here" "$work/out.wav" "$work/speech.log" <<'PY' || fail "an engine spoke while speech was left to the screen reader"
import sys
sys.path.insert(0, sys.argv[1])
from wavfile import leveldb, samplesof
rate, samples = samplesof(sys.argv[2])
events = []
for line in open(sys.argv[3], encoding='utf-8'):
    ms, kind = line.split(' ')[:2]
    events.append((int(ms), kind))
checked = 0
for i, (ms, kind) in enumerate(events):
    if kind != 'speak':
        continue
    if any(-1000 < other - ms < 400 for other, what in events if what in ('tone', 'beep', 'click')):
        continue
    level = leveldb(samples, rate, ms + 50, ms + 400)
    if level > -90:
        sys.exit('%.1f dB after the text logged at %d ms' % (level, ms))
    checked += 1
if checked < 2:
    sys.exit('only %d texts could be checked' % checked)
print('silent after %d texts' % checked)
PY
echo "end-to-end screen reader: passed"
