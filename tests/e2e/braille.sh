#!/usr/bin/env bash
# The braille keyboard end to end: switched on with its menu shortcut (a rising pair of tones,
# heard in the WAV), then a game played with chords on the six home-row keys, pressed and released
# with a person's timing: Space to skip the rules, the number sign and dot 1 for level 1, dots 3
# and 6 (the two outer keys) to interrupt, dot 1 to quit. On level 1 the game reads no key during
# the three seconds of pauses after a signal, so a chord let go inside them is lost (its second
# release empties the key again); a chord whose last key is held until the game reacts interrupts.
# Ends with Alt+F4 and checks the speech log's order, the WAV and the settings file.
# Usage: braille.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

# chord KEY...: the keys go down one after another and come up in the same order, 30 to 80 ms
# apart, as a person's fingers do.
chord() {
    local gaps=(0.04 0.06 0.03 0.08 0.05 0.07) steps=() at=0
    for k in "$@"; do steps+=(keydown "$k" sleep "${gaps[at++ % 6]}"); done
    for k in "$@"; do steps+=(keyup "$k" sleep "${gaps[at++ % 6]}"); done
    xdotool "${steps[@]}"
}
signal=" tone [0-9]* set [0258] 300 ms"

startdisplay
startaudio
startspeech
startprogram

key ctrl+b
waitfor " tone 600 set 3 50 ms" 10
key ctrl+s
waitfor " speak pravidl" 30
chord space
waitfor " speak zvol stupe" 20
chord s j k l
chord f
waitfor "$signal" 20

# Dots 3 and 6 let go while the game pauses after the signal: the next signal follows.
mark=$(loglines)
sleep 0.5
chord s l
waitafter "$mark" "$signal" 10
tail -n +$((mark + 1)) "$work/speech.log" | grep -q " beep" && fail "a chord let go in the pauses interrupted the game"

# Dots 3 and 6 again, dot 6 held until the game takes the dash.
mark=$(loglines)
sleep 0.5
xdotool keydown s sleep 0.05 keydown l sleep 0.07 keyup s
waitafter "$mark" " beep" 10
xdotool keyup l
waitfor " speak chce" 30
chord f
waitfor " speak hotovo" 30
endprogram

python3 "$here/speechorder.py" "$work/speech.log" \
    "tone 400 set 3 50 ms" "tone 600 set 3 50 ms" "speak dobr" "speak HRA, ciele." \
    "speak pravidlá, hociktorá klávesa okrem medzerníka." "speak zvol stupeň náročnosti." \
    "tone " "tone " "beep" "speak čas;" \
    "speak chceš končiť? stlač hociktorú klávesu okrem medzerníka." \
    "speak áno. ďakujem. počet hier," "speak 1" "speak hotovo" ||
    fail "the speech log is not in the expected order"
python3 - "$work/speech.log" <<'PY' || fail "the speech log is not as expected"
import re, sys
lines = [l.rstrip('\n').split(' ', 1) for l in open(sys.argv[1], encoding='utf-8')]
events = [(int(ms), what) for ms, what in lines]
# Space skipped the rules; level 1 leaves ten 300 ms pauses after each signal.
if any(what.startswith('speak táto hra') for _, what in events):
    sys.exit('the space chord did not skip the rules')
signals = [ms for ms, what in events if re.match(r'tone \d+ set [0258] 300 ms', what)]
if len(signals) != 2:
    sys.exit('%d signals, not 2' % len(signals))
gap = signals[1] - signals[0]
if gap < 2900:
    sys.exit('the second signal came %d ms after the first: not level 1' % gap)
print('signals %d ms apart' % gap)
PY

# The rising pair of the braille keyboard, heard at its frequencies.
pair=$(grep -m2 " tone [46]00 set 3 50 ms" "$work/speech.log" | awk '{print $1 ":" $3}')
python3 "$here/wavsignals.py" "$work/out.wav" $pair || fail "the braille keyboard's tones are not heard"

python3 - "$work/run/interpret.ini" <<'PY' || fail "the settings file does not keep the braille keyboard on"
import configparser, sys
ini = configparser.ConfigParser()
ini.read(sys.argv[1], encoding='cp1250')
if ini.get('keyboard', 'braillekeys', fallback=None) != '1':
    sys.exit('braillekeys in [keyboard] is %r' % ini.get('keyboard', 'braillekeys', fallback=None))
PY
echo "end-to-end braille: passed"
