#!/usr/bin/env bash
# Ending the terminal with a typed program not saved, with real key presses. Program > Open loads
# a file into the program in memory and chooses it for the next start. Alt+F4 while that program,
# changed, runs asks the spoken save question: Cancel goes back to the run (Ctrl+Break then stops
# it where it was), No ends without saving. At the next start the file is chosen. A new program
# without a name, run and waiting in INPUT: Alt+F4 and Yes ask for a file name in a dialog over
# INPUT's, and the program is saved there before the end.
# Usage: directending.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

# line TEXT PATTERN...: TEXT typed and Enter; then each PATTERN is said, in the order given.
line() {
    local mark=$(loglines) text=$1
    shift
    xdotool type --clearmodifiers --delay 20 -- "$text"
    key Return
    saidinorder "$mark" "$@"
}
# asked: Alt+F4, and the save question is said and has the keyboard.
asked() {
    local mark=$(loglines)
    key alt+F4
    waitafter "$mark" " message Uložit změny v programu?$" 20
    focustitled interpret "the save question does not have the keys"
}
# ended WHAT: the program ends within 10 s.
ended() {
    for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || return 0; sleep 0.1; done
    fail "$1"
}

startdisplay
startaudio
startspeech
printf '10 PRINT "go"\n20 GOTO 20\n' >"$work/run/prog.bas"
startprogram

key ctrl+o
focustitled "Jméno souboru s programem" "Program > Open asks for no file name"
xdotool type --clearmodifiers --delay 20 -- prog.bas
key Return
titled '^prog\.bas - interpret - ' "the opened program is not named in the title"
grep -qx "file=$work/run/prog.bas" "$work/run/interpret.ini" ||
    fail "Program > Open did not choose the file in the settings: $(cat "$work/run/interpret.ini")"
line "15 REM"
titled '^prog\.bas\* - interpret - ' "the changed program is not marked in the title"

# Cancel goes back to the run, which Ctrl+Break then stops in its loop.
line RUN " speak go$"
asked
mark=$(loglines)
key Escape
key ctrl+Pause
waitafter "$mark" " speak Break in 20$" 20
kill -0 "$program" 2>/dev/null || fail "Cancel ended the program"

# No ends at once, the file as it was.
line RUN " speak go$"
asked
key n
ended "No did not end the program"
printf '10 PRINT "go"\n20 GOTO 20\n' | cmp -s - "$work/run/prog.bas" ||
    fail "No wrote the program: $(cat "$work/run/prog.bas")"

# The next start has the opened file chosen; a new program, unnamed, waits in INPUT.
startprogram
titled '^prog\.bas - interpret - ' "the file opened before is not chosen at the next start"
line NEW " speak Ok$"
line '10 INPUT "cislo";A'
line "20 PRINT A*2"
line RUN " speak cislo?"
focustitled "Vlož data" "INPUT has not the keys"
asked
key Return
focustitled "Jméno souboru s programem" "Yes asks for no file name"
xdotool type --clearmodifiers --delay 20 -- vstup.bas
key Return
ended "the program did not end after saving"
printf '10 INPUT "cislo";A\n20 PRINT A*2\n' | cmp -s - "$work/run/vstup.bas" ||
    fail "the program saved under the name asked for is: $(cat "$work/run/vstup.bas" 2>&1)"
echo "end-to-end ending with a program not saved: passed"
