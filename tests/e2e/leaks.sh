#!/usr/bin/env bash
# The program of the sanitizer build under Xvfb through a whole game (start, level, interruption,
# quit), the review window and both settings dialogs, then closed with Program > Exit, with
# LeakSanitizer on: it must end by itself, with status 0 and no report of the address, leak or
# undefined behaviour sanitizers. Alt+F4 ends the process at once, where no leak check can run, so
# the leak check needs the ordinary exit; a second, short start ended with Alt+F4 checks that
# path for memory errors.
# Usage: leaks.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
# atexit=1 prints statistics from the same exit handlers that run the leak check: the proof that
# they ran.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:abort_on_error=0:atexit=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$here/../lsan.supp"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1"

# sanitizerclean: the program's output holds no sanitizer report.
sanitizerclean() {
    if grep -qE "ERROR: (LeakSanitizer|AddressSanitizer)|runtime error:" "$work/program.out"; then
        fail "the sanitizers reported errors"
    fi
}

# ended SECONDS: the program ends by itself within SECONDS; its status in status.
ended() {
    for _ in $(seq $(($1 * 10))); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null && fail "the program did not end within $1 s"
    wait "$program"
    status=$?
}

# A private session bus (also for the accessibility bridge, which a screen reader would use), so
# that no bus of the caller's desktop is reached.
startall

key ctrl+s
waitfor " speak pravidl" 60
key space
waitfor " speak zvol stupe" 30
key 1
waitfor " tone [0-9]* set [0258] 300 ms" 30
key minus
waitfor " speak chce" 60
key x
waitfor " speak hotovo" 60
# The review window and both settings dialogs opened and left with Esc.
key Up
waitfor " speak-nowait Obrazovka" 30
key Escape
waitfor " speak konec obrazovky" 30
key ctrl+d
sounds=$(visiblewindow "^Nastaven.* zvuk") || fail "the Sounds dialog is not shown"
key Escape
closed "$sounds"
key ctrl+h
voice=$(visiblewindow "^Nastaven.* hlasu") || fail "the Voice dialog is not shown"
waitfor " speak &Hlasy " 30
key Escape
waitfor " speak interpret - " 30
closed "$voice"
# Program > Exit while nothing runs closes the window: the ordinary end, and the leak check.
sleep 1
key alt+p
sleep 0.5
key e
ended 30
sanitizerclean
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q "AddressSanitizer exit stats" "$work/program.out" || fail "the leak check did not run"
echo "game and Program > Exit: status 0, no sanitizer report"

# Alt+F4 after a start: the memory image saved, the sound device freed, the process ended at once.
rm -f "$work/speech.log"
startprogram "${a11yenv[@]}"
key ctrl+s
waitfor " speak HRA" 60
key alt+F4
ended 15
sanitizerclean
[ "$status" -eq 0 ] || fail "Alt+F4 ended the program with status $status"
echo "Alt+F4 during a game: status 0, no sanitizer report"
echo "leak run: passed"
