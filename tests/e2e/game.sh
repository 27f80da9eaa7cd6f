#!/usr/bin/env bash
# The real program as a person uses it: under Xvfb, driven with real key presses, heard through
# OpenAL's wave output (a WAV file), with a private PulseAudio null sink and a private
# speech-dispatcher for the speech service (see session.sh). Plays a game to an interruption,
# quits, reviews the screen (the interface in Czech, as on a first start), ends with Alt+F4, then
# checks the speech log, the signals in the WAV, ram.dat and the settings file.
# Usage: game.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
startdisplay
startaudio
startspeech
startprogram

key ctrl+s
waitfor " speak pravidl" 30
key space
waitfor " speak zvol stupe" 20
key 1
waitfor " tone [0-9]* set [0258] 300 ms" 20
key minus
waitfor " speak chce" 30
key x
waitfor " speak hotovo" 30
key Up
waitfor " speak-nowait Obrazovka" 10
key Down F2
waitfor " speak řádek" 10
key Escape
waitfor " speak konec obrazovky" 10
endprogram

# What was said, in order.
python3 - "$work/speech.log" <<'PY' || fail "the speech log is not in the expected order"
import sys
lines = [l.split(' ', 1)[1].rstrip('\n') for l in open(sys.argv[1], encoding='utf-8')]
expected = ['speak dobr', 'speak HRA, ciele.', 'speak pravidlá, hociktorá klávesa okrem medzerníka.',
            'speak zvol stupeň náročnosti.', 'tone ', 'speak čas;',
            'speak chceš končiť? stlač hociktorú klávesu okrem medzerníka.',
            'speak áno. ďakujem. počet hier,', 'speak 1', 'speak hotovo',
            'speak-nowait Obrazovka', 'speak řádek', 'speak konec obrazovky']
at = 0
for line in lines:
    if at < len(expected) and line.startswith(expected[at]):
        at += 1
if at < len(expected):
    print('missing from the speech log, in order:', expected[at])
    sys.exit(1)
print('speech log: %d lines, all %d expected events in order' % (len(lines), len(expected)))
PY

# The opening melody's five notes, heard at their frequencies.
melody=$(grep -m5 " tone [0-9]* set 0 " "$work/speech.log" | awk '{print $1 ":" $3}')
python3 "$here/wavsignals.py" "$work/out.wav" $melody || fail "the signals are not at their frequencies"

size=$(stat -c %s "$work/run/ram.dat" 2>/dev/null || echo 0)
[ "$size" -eq 65536 ] || fail "ram.dat has $size bytes, not 65536"
grep -qi '^voiceallowed=1' "$work/run/interpret.ini" || fail "the settings file lacks voiceallowed=1"
grep -qi '^person=.' "$work/run/interpret.ini" || fail "the settings file names no voice"
echo "end-to-end: passed"
