#!/usr/bin/env bash
# Message boxes are said as well as shown, for a user who cannot see them. Two boxes that end the
# program: a voice named in the settings file that is not installed (a name of 2 KB: the box keeps
# to a sensible width and says the name shortened), chosen at the first Start; and a missing
# sound bank, found at start-up before any voice was chosen. Each box's text, then its button,
# must be in the speech log while the box is shown, said with the default voice; Return closes the
# box and the program ends.
# Usage: messagebox.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

# box: the shown message box (titled with the program's name alone).
box() { visiblewindow '^interpret$'; }
# answered: Return on the box, and the program must end within 5 s.
answered() {
    local shown=$1
    for _ in $(seq 50); do [ "$(xdotool getwindowfocus)" = "$shown" ] && break; sleep 0.1; done
    key Return
    for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null && fail "the program did not end after its box was answered"
    return 0
}
# heard WHAT: after half a second more of the box, the program's sound output holds speech (nothing
# else sounds while these boxes are shown).
heard() {
    sleep 0.5
    python3 - "$here" "$work/out.wav" <<'PY' || fail "$1 was not heard in the program's sound output"
import sys
sys.path.insert(0, sys.argv[1])
from wavfile import samplesof
rate, samples = samplesof(sys.argv[2])
peak = max((abs(s) for s in samples), default=0)
print('sound output: %.1f s, peak %.2f' % (len(samples) / rate, peak))
sys.exit(0 if peak > 0.05 else 1)
PY
}
# startbare: the program without waiting for its main window (a box may come first).
startbare() {
    printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/out.wav" >"$work/alsoft.conf"
    (cd "$work/run" && exec env -u LC_ALL LC_MESSAGES=cs_CZ.UTF-8 ALSOFT_CONF="$work/alsoft.conf" \
        SPEECHD_ADDRESS="unix_socket:$work/sock" QT_QPA_PLATFORM=xcb \
        ./interpret --speech-log "$work/speech.log" >"$work/program.out" 2>&1) &
    program=$!
    pids+=($program)
}

startdisplay
# Xvfb starts afresh when its last client leaves, and refuses connections meanwhile: a client that
# stays keeps the display up between the two programs.
xdotool sleep 600 &
pids+=($!)
startaudio
startspeech

# A voice that is not installed, with a name of 2 KB (the settings file gives the first 2047 bytes).
name=$(printf 'Hlas%.0s' $(seq 512))
printf '[Voice]\nvoiceallowed=1\nperson=%s\n' "$name" >"$work/run/interpret.ini"
startprogram
key ctrl+s
shown=$(box) || fail "no box for the missing voice"
width=$(xdotool getwindowgeometry "$shown" | awk '/Geometry/ {split($2, s, "x"); print s[1]}')
[ "$width" -le 1024 ] || fail "the box for the missing voice is $width pixels wide"
waitfor " message OK\$" 10
stored=${name:0:2047}
shortname="${stored:0:30}...${stored: -30}"
grep -q " message Nelze nalézt hlas uvedený v ini souboru: $shortname\$" "$work/speech.log" ||
    fail "the box's text was not said, or not with the name shortened"
python3 "$here/speechorder.py" "$work/speech.log" "message Nelze nalézt hlas" "message OK" ||
    fail "the box's text and button were not said in order"
heard "the box for the missing voice"
answered "$shown"
echo "missing voice: box said and the program ended"

# No sound bank: the box comes while the main window is being made.
rm -f "$work/run/interpret.ini" "$work/run/sounds.dat" "$work/speech.log"
startbare
shown=$(box) || fail "no box for the missing sound bank"
waitfor " message OK\$" 10
python3 "$here/speechorder.py" "$work/speech.log" "message Nelze nalézt soubor " "message OK" &&
    grep -q " message Nelze nalézt soubor .*sounds\.dat\$" "$work/speech.log" ||
    fail "the box for the missing sound bank was not said"
heard "the box for the missing sound bank"
answered "$shown"
echo "missing sound bank: box said and the program ended"
echo "end-to-end: passed"
