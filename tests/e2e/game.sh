#!/usr/bin/env bash
# The real program as a person uses it: under Xvfb, driven with real key presses, heard through
# OpenAL's wave output (a WAV file), with a private PulseAudio null sink and a private
# speech-dispatcher for the speech service (see session.sh). Plays a game to an interruption,
# quits, reads the screen as a screen reader does (the accessibility bus), reviews the screen (the
# interface in Czech, as on a first start), turns the sound signals down in the Sounds dialog and
# the speed up in the Voice dialog, ends with Alt+F4, then checks the speech log, the signals in
# the WAV, ram.dat and the settings file. Screenshots of the main window and of the review window
# are left in ARTEFACTS (a temporary folder when not given).
# Usage: game.sh INTERPRET RUNFOLDER [ARTEFACTS]
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
artefacts=${3:-$work/artefacts}
mkdir -p "$artefacts"
for tool in import identify dbus-send; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing"

# screenshot WINDOW NAME: the window as a PNG in the artefacts; it must show something.
screenshot() {
    local file="$artefacts/$2.png"
    rm -f "$file"
    import -window "$1" "$file" 2>/dev/null || fail "no screenshot of window $1"
    # Format, size and the number of colours: a window that is drawn has more than one.
    read -r format width height colours <<<"$(identify -format '%m %w %h %k' "$file")"
    [ "$format" = PNG ] && [ "$width" -ge 200 ] && [ "$height" -ge 100 ] && [ "$colours" -ge 3 ] ||
        fail "screenshot $file is $format ${width}x$height with $colours colours"
    echo "screenshot: $file (${width}x$height, $colours colours)"
}

startall

playshortgame

# The screen control as a screen reader finds it, by its name, and what it holds: every text the
# game said, each printed before it was said (the game's lines fit on the screen unscrolled).
/usr/bin/python3 "$here/atspi.py" interpret Obrazovka terminal >"$work/screen.txt" ||
    fail "the screen control is not on the accessibility bus"
python3 - "$work/screen.txt" "$work/speech.log" <<'PY' || fail "the accessible screen text lacks what was said"
import sys
screen = [line.rstrip() for line in open(sys.argv[1], encoding='utf-8').read().split('\n')[1:]]
said = [l.rstrip('\n').split(' ', 2)[2].strip() for l in open(sys.argv[2], encoding='utf-8')
        if l.split(' ')[1] == 'speak']
missing = [text for text in said if not any(text in line for line in screen)]
if 'hotovo' not in said or missing:
    print('said but not on the accessible screen:', missing)
    print('\n'.join(screen))
    sys.exit(1)
print('accessible screen: %d lines, holds all %d texts said' % (len(screen), len(said)))
PY
screenshot "$window" mainwindow

key Up
waitfor " speak-nowait Obrazovka" 10
review=$(visiblewindow "^Obrazovka$") || fail "the review window is not shown"
screenshot "$review" reviewwindow
# Down to the rules line, read out; Shift early in it silences it (checked in the WAV at the end:
# nothing else sounds here). F2 waits 2 s after the stop, less than the rest of the line would
# last: speech that Shift did not end would be heard in that time.
key Down Down Down
waitfor " speak pravidlá, hociktorá klávesa okrem medzerníka\. " 10
sleep 0.5
mark=$(loglines)
key shift
waitafter "$mark" " stop" 10
sleep 2
key F2
waitfor " speak řádek" 10
key Escape
waitfor " speak konec obrazovky" 10

# Sounds: the volume bar a page (10 dB) down, up and down again, each move with its test tone,
# then OK. The pauses let the speech end and keep the tones apart in the WAV.
sleep 1
key ctrl+d
sounds=$(visiblewindow "^Nastaven.* zvuk") || fail "the Sounds dialog is not shown"
key alt+l
testtones() { grep -c " tone 1000 set 1 100 ms" "$work/speech.log"; }
for move in Page_Down Page_Up Page_Down; do
    before=$(testtones)
    key $move
    for _ in $(seq 50); do [ "$(testtones)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(testtones)" -gt "$before" ] || fail "$move on the volume bar played no test tone"
    sleep 0.6
done
# The bar as a screen reader finds it, by the name its label gives it, and where it stands.
bar=$(/usr/bin/python3 "$here/atspi.py" interpret "Hlasitost zvuků" slider | tail -n1)
[ "$bar" = 90 ] || fail "the volume bar reads as '$bar' on the accessibility bus, not 90"
key Return
closed "$sounds"

# Voice: the speed bar one step up, said as it moves, then the voice chosen with Enter.
key ctrl+h
voice=$(visiblewindow "^Nastaven.* hlasu") || fail "the Voice dialog is not shown"
waitfor " speak &Hlasy " 10
key alt+r
waitfor " speak &Rychlost [0-9]" 10
speed=$(grep -m1 " speak &Rychlost " "$work/speech.log" | awk '{print $NF}')
key Right
waitfor " speak $((speed + 1))\$" 10
key Return
waitfor " speak Hlas vybr" 10
closed "$voice"
endprogram

# What was said, in order.
python3 "$here/speechorder.py" "$work/speech.log" \
    "speak dobr" "speak HRA, ciele." "speak pravidlá, hociktorá klávesa okrem medzerníka." \
    "speak zvol stupeň náročnosti." "tone " "speak čas;" \
    "speak chceš končiť? stlač hociktorú klávesu okrem medzerníka." \
    "speak áno. ďakujem. počet hier," "speak 1" "speak hotovo" "speak-nowait Obrazovka" \
    "speak řádek" "speak konec obrazovky" "tone 1000 set 1 100 ms" "tone 1000 set 1 100 ms" \
    "tone 1000 set 1 100 ms" "speak Nastavení hlasu" "speak &Hlasy " "speak &Rychlost " \
    "speak Hlas vybrán." ||
    fail "the speech log is not in the expected order"

# The opening melody's five notes and the Sounds dialog's test tone, heard at their frequencies;
# the test tones 10 dB apart as the bar moved.
melody=$(grep -m5 " tone [0-9]* set 0 " "$work/speech.log" | awk '{print $1 ":" $3}')
testtones=($(grep " tone 1000 set 1 " "$work/speech.log" | awk '{print $1}'))
[ ${#testtones[@]} -eq 3 ] || fail "${#testtones[@]} test tones, not 3"
python3 "$here/wavsignals.py" "$work/out.wav" $melody "${testtones[1]}:1000" ||
    fail "the signals are not at their frequencies"
python3 "$here/wavlevels.py" "$work/out.wav" 1000 "${testtones[0]}:-10" "${testtones[1]}:0" \
    "${testtones[2]}:-10" || fail "the test tones are not 10 dB apart"
python3 "$here/wavspeech.py" "$work/out.wav" "$work/speech.log" ||
    fail "speech is not heard, or a key does not silence it"

size=$(stat -c %s "$work/run/ram.dat" 2>/dev/null || echo 0)
[ "$size" -eq 65536 ] || fail "ram.dat has $size bytes, not 65536"
grep -qi '^voiceallowed=1' "$work/run/interpret.ini" || fail "the settings file lacks voiceallowed=1"
grep -qi '^person=.' "$work/run/interpret.ini" || fail "the settings file names no voice"
grep -qi '^sndvolume=-1000$' "$work/run/interpret.ini" || fail "the settings file lacks sndvolume=-1000"
grep -qi "^speed=$((speed + 1))\$" "$work/run/interpret.ini" ||
    fail "the settings file lacks speed=$((speed + 1))"
echo "end-to-end: passed"
