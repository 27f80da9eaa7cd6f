#!/usr/bin/env bash
# The real program whose start-up fails before it reads ram.dat (its settings file is a folder, so
# the first step that reads a file fails): the user's ram.dat, longer than the memory image, must
# come out of the session byte for byte as it went in. The start-up error box is answered with
# Return, then the program is ended with Alt+F4, which writes the memory image back.
# Usage: ramkept.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
command -v sha256sum >/dev/null || fail "sha256sum is missing"

startdisplay
head -c 70000 /dev/urandom >"$work/run/ram.dat"
before=$(sha256sum <"$work/run/ram.dat")
mkdir "$work/run/interpret.ini"
# No speech service is needed: with no settings the speech of the terminal is off.
(cd "$work/run" && exec env ALSOFT_CONF=/dev/null ALSOFT_DRIVERS=null QT_QPA_PLATFORM=xcb \
    ./interpret >"$work/program.out" 2>&1) &
program=$!
pids+=($program)

box=$(visiblewindow "^interpret$") || fail "the start-up error was not shown"
xdotool windowfocus --sync "$box"
key Return
window=$(visiblewindow "^interpret - ") || fail "no main window after the start-up error"
xdotool windowfocus --sync "$window"
sleep 0.5
endprogram

after=$(sha256sum <"$work/run/ram.dat")
[ "$before" = "$after" ] ||
    fail "ram.dat changed: $(stat -c %s "$work/run/ram.dat") bytes, $(tr -d '\0' <"$work/run/ram.dat" | wc -c) of them not zero"
[ -d "$work/run/interpret.ini" ] || fail "the settings folder was replaced"
echo "ram.dat kept whole (70000 bytes, sha256 ${before%% *})"
