#!/usr/bin/env bash
# The review window opens once and Escape closes it for good. After a game, Up Up (the second Up
# arrives while the window is still opening) then Escape: the window must stay closed for 3 s.
# Then a storm of 500 random keys on the main window and the review window, Escape, and again
# Up Up Escape: the window stays closed each time, the program never shows it twice over, and Qt
# never reports a window run inside its own run.
# Usage: reviewonce.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

reviewshown() { xdotool search --onlyvisible --name '^Obrazovka$' 2>/dev/null | head -n1; }
# escapereview WHAT: waits until the shown review window has the keyboard, then presses Escape.
escapereview() {
    local review
    review=$(visiblewindow '^Obrazovka$') || fail "$1: the review window is not shown"
    for _ in $(seq 50); do [ "$(xdotool getwindowfocus)" = "$review" ] && break; sleep 0.1; done
    [ "$(xdotool getwindowfocus)" = "$review" ] || fail "$1: the review window never got the keys"
    key Escape
}
# staysclosed WHAT: the review window is gone within 2 s and not shown again for 3 s after that.
staysclosed() {
    for _ in $(seq 20); do [ -z "$(reviewshown)" ] && break; sleep 0.1; done
    [ -z "$(reviewshown)" ] && [ "$(xdotool getwindowfocus)" = "$window" ] ||
        fail "$1: Escape did not close the review window and give the keys back"
    for _ in $(seq 30); do
        [ -n "$(reviewshown)" ] && fail "$1: the review window opened again by itself"
        kill -0 "$program" 2>/dev/null || fail "$1: the program ended"
        sleep 0.1
    done
    echo "$1: closed for good"
}
openings() { grep -c ' speak-nowait Obrazovka' "$work/speech.log"; }

startdisplay
startaudio
startspeech
startprogram

playshortgame

before=$(openings)
key Up Up
escapereview "Up Up"
staysclosed "Up Up, Escape"
[ $(($(openings) - before)) -eq 1 ] || fail "Up Up opened the review window $(($(openings) - before)) times"

# The storm: keys that neither start a game nor end the program, nor begin a line of the direct
# mode as a printable key at "ready" does (directkeys.sh types those).
names=(Up Down Left Right Up Down Escape Return BackSpace F2 Home End)
storm=()
RANDOM=11
for _ in $(seq 500); do storm+=("${names[RANDOM % ${#names[@]}]}"); done
xdotool key --delay 8 "${storm[@]}"
sleep 2
[ -n "$(reviewshown)" ] && escapereview "the storm"
staysclosed "500 random keys, Escape"
key Up Up
escapereview "Up Up after the storm"
staysclosed "Up Up after the storm, Escape"

grep -q "Recursive call" "$work/program.out" && fail "a window was run inside its own run"
endprogram
echo "end-to-end: passed"
