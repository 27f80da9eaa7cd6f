#!/usr/bin/env bash
# Writing a program in the window at "ready", as a Czech user, with real key presses: the first
# key of each line opens the input dialog with it, the rest is typed there, Enter gives the line to
# the direct mode. Two lines, RUN, LIST, SAVE, NEW, LOAD, a STOP with PRINT of a variable and CONT,
# EDIT of a line, RENUM, a run error and a syntax error with their line numbers (the line in error
# offered for editing), TRON. The title marks the unsaved program; Alt+F4 asks whether to save it,
# and Yes saves it. The speech log and the saved file are checked.
# Usage: direct.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

# focusis WINDOW: until the keys go to WINDOW.
focusis() {
    for _ in $(seq 200); do [ "$(xdotool getwindowfocus)" = "$1" ] && return 0; sleep 0.05; done
    fail "the keys did not go to window $1"
}
# indialog: until the input dialog has the keys; its window in dialog.
indialog() {
    for _ in $(seq 200); do
        dialog=$(xdotool getwindowfocus)
        [ "$dialog" != "$window" ] && [ "$(xdotool getwindowname "$dialog" 2>/dev/null)" = "Vlož data" ] &&
            return 0
        sleep 0.05
    done
    fail "the input dialog did not open"
}
# line TEXT: TEXT's first key typed in the main window, the rest in the dialog it opens, Enter.
line() {
    xdotool type --clearmodifiers -- "${1:0:1}"
    indialog
    [ ${#1} -gt 1 ] && xdotool type --clearmodifiers --delay 30 -- "${1:1}"
    key Return
}
# said TEXT PATTERN...: a line after which each PATTERN is said, in the order given.
said() {
    local mark=$(loglines) text=$1
    shift
    line "$text"
    saidinorder "$mark" "$@"
}
# programline TEXT: a numbered line, stored without a word; the keys are back in the window.
programline() {
    line "$1"
    focusis "$window"
}

startdisplay
startaudio
startspeech
startprogram

programline "10 A=5"
programline "20 PRINT A*2"
titled '^\* - interpret - ' "an unsaved program is not marked in the title"
said "RUN" " speak *10 *$" " speak Ok$"
said "LIST" " speak 10 A=5$" " speak 20 PRINT A\*2$" " speak Ok$"
said 'SAVE "x"' " speak Ok$"
titled '^x\.BAS - interpret - ' "the saved program is not named in the title"
printf '10 A=5\r\n20 PRINT A*2\r\n' | cmp -s - "$work/run/x.BAS" ||
    printf '10 A=5\n20 PRINT A*2\n' | cmp -s - "$work/run/x.BAS" ||
    fail "SAVE wrote $(od -c "$work/run/x.BAS" | head)"
said "NEW" " speak Ok$"
said 'LOAD "x"' " speak Ok$"
said "LIST" " speak 10 A=5$" " speak 20 PRINT A\*2$" " speak Ok$"

# A STOP, the variable looked at, and the run goes on.
programline "15 STOP"
said "RUN" " speak Break in 15$" " speak Ok$"
said "PRINT A" " speak *5 *$" " speak Ok$"
said "CONT" " speak *10 *$" " speak Ok$"

# EDIT: the line is said and is in the next dialog, ready to be finished.
said "EDIT 20" " speak 20 PRINT A\*2$"
indialog
key End
xdotool type --clearmodifiers --delay 30 -- "+1"
key Return
focusis "$window"
said "RENUM 100,10,10" " speak Ok$"
said "LIST" " speak 100 A=5$" " speak 110 STOP$" " speak 120 PRINT A\*2+1$" " speak Ok$"

# A run error and a syntax error, each with its line; the line in error is offered to mend.
programline "130 RETURN"
said "RUN" " speak Break in 110$"
said "CONT" " speak *11 *$" " speak RETURN without GOSUB in 130$" " speak Ok$"
programline "130 X=5)"
said "GOTO 130" " speak Syntax error in 130$" " speak 130 X=5)$"
indialog
key End BackSpace Return
focusis "$window"
said "TRON" " speak Ok$"
said "GOTO 120" "\\[120\\]" "\\[130\\]" " speak Ok$"
titled '^x\.BAS\* - interpret - ' "the changed program is not marked in the title"

# Alt+F4 asks whether to save; Return (Yes) saves to the program's file and ends.
mark=$(loglines)
key alt+F4
waitafter "$mark" " message Uložit změny v programu?$" 20
box=$(visiblewindow '^interpret$') || fail "no question before closing"
focusis "$box"
key Return
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program did not end after saving"
tr -d '\r' <"$work/run/x.BAS" >"$work/saved"
printf '100 A=5\n110 STOP\n120 PRINT A*2+1\n130 X=5\n' | cmp -s - "$work/saved" ||
    fail "the program saved at the end is: $(cat "$work/saved")"
echo "end-to-end direct mode: passed"
