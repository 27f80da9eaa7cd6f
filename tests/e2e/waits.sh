#!/usr/bin/env bash
# The window keeps answering whatever a program of the user's own waits for: a table of endless
# programs (PRINT with and without pause marks with speech on, off and left to a screen reader;
# BEEP, CLICK, SOUND, SLEEP, INPUT) run in the real window under Xvfb (see session.sh). In each,
# Ctrl+Break must say "Break" within 1 s, and after a new Start, Alt+F4 must end the process
# within 1 s. Then keys typed 100 to 500 ms apart into INPUT, and into Program > Open after a run,
# must arrive as typed.
# Usage: waits.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

startdisplay
startaudio
startspeech

nowms() { echo $(($(date +%s%N) / 1000000)); }

# run SPEECH PROGRAM: the program in programs/loop.bas, started with the settings of SPEECH (on,
# off, reader), its window focused.
run() {
    local speech=$1
    shift
    mkdir -p "$work/run/programs"
    printf '%s\r\n' '0 OPTION TERMINAL' "$@" >"$work/run/programs/loop.bas"
    case $speech in
    on) printf '[voice]\r\nvoiceallowed=1\r\nscreenreader=0\r\n' ;;
    off) printf '[voice]\r\nvoiceallowed=0\r\nscreenreader=0\r\n' ;;
    reader) printf '[voice]\r\nvoiceallowed=1\r\nscreenreader=1\r\n' ;;
    esac >"$work/run/interpret.ini"
    printf '[braille]\r\ndisplay=0\r\n' >>"$work/run/interpret.ini"
    rm -f "$work/speech.log"
    printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/out.wav" >"$work/alsoft.conf"
    (cd "$work/run" && exec env -u LC_ALL LC_MESSAGES=cs_CZ.UTF-8 ALSOFT_CONF="$work/alsoft.conf" SPEECHD_ADDRESS="unix_socket:$work/sock" \
        QT_QPA_PLATFORM=xcb ./interpret --speech-log "$work/speech.log" programs/loop.bas \
        >"$work/program.out" 2>&1) &
    program=$!
    pids+=($program)
    window=$(xdotool search --sync --name "^loop.bas - interpret - " | head -n1)
    [ -n "$window" ] || fail "no main window for: $*"
    xdotool windowfocus --sync "$window"
    sleep 0.5
}

# started: Start, and the program's first line said ("go"), then a moment inside its loop.
started() {
    local mark
    mark=$(loglines 2>/dev/null || echo 0)
    key ctrl+s
    waitafter "$mark" " speak go$" 30
    sleep 0.7
}

# answered WHAT START PATTERN: fails unless PATTERN is in the log within 1 s of START.
answered() {
    local what=$1 start=$2 pattern=$3
    while ! grep -q -- "$pattern" "$work/speech.log"; do
        [ $(($(nowms) - start)) -gt 5000 ] && fail "$what: nothing matching '$pattern' within 5 s"
        sleep 0.02
    done
    local took=$(($(nowms) - start))
    [ "$took" -le 1000 ] || fail "$what: '$pattern' came after $took ms"
    echo "  $what: $took ms"
}

# endless SPEECH LINE...: Ctrl+Break says Break within 1 s; after a new Start, Alt+F4 ends the
# process within 1 s.
endless() {
    local speech=$1 start took
    shift
    echo "$speech: $*"
    run "$speech" '5 SAY "go"' "$@"
    started
    start=$(nowms)
    key ctrl+Pause
    answered "Ctrl+Break" "$start" " speak \(Přerušeno v řádku\|Prerušené v riadku\|Break in\) [0-9]*$"
    # Start is off until "ready" has been said.
    waitfor " speak hotovo" 10
    sleep 1.5
    started
    start=$(nowms)
    key alt+F4
    while kill -0 "$program" 2>/dev/null; do
        [ $(($(nowms) - start)) -gt 5000 ] && fail "Alt+F4 did not end the program within 5 s"
        sleep 0.02
    done
    took=$(($(nowms) - start))
    [ "$took" -le 1000 ] || fail "Alt+F4 ended the program after $took ms"
    echo "  Alt+F4: $took ms"
}

endless on '10 PRINT ".";: GOTO 10'
endless off '10 PRINT ".";: GOTO 10'
endless reader '10 PRINT ".";: GOTO 10'
endless off '10 PRINT "";: GOTO 10'
endless on '10 I=I+1: PRINT I: GOTO 10'
endless off '10 I=I+1: PRINT I: GOTO 10'
endless reader '10 I=I+1: PRINT I: GOTO 10'
endless off '10 BEEP: GOTO 10'
endless off '10 CLICK 3: GOTO 10'
endless off '10 SOUND 440,1,100000: GOTO 10'
endless off '10 SLEEP 100000: GOTO 10'
endless on '10 INPUT A$: GOTO 10'

# Typing into INPUT at several speeds, with the echo of every key spoken: the answer is printed
# (and said) as typed. Then Program > Open, typed as slowly, chooses the file named.
echo "typing"
run on '5 SAY "go"' '10 INPUT A$: GOTO 10'
printf '10 PRINT 1\r\n' >"$work/run/ab.bas"
started
for delay in 100 250 500; do
    mark=$(loglines)
    key ctrl+a # the box keeps the last answer, selected so that typing replaces it
    xdotool type --delay "$delay" hello
    key Return
    waitafter "$mark" " speak " 10
    sleep 0.5
    got=$(tail -n +$((mark + 1)) "$work/speech.log" | grep -v " char \| stop" | grep -m1 " speak " | sed 's/.* speak //')
    [ "$got" = hello ] || fail "typed 'hello' $delay ms apart into INPUT, the program got '$got'"
    echo "  INPUT, keys $delay ms apart: $got"
done
key ctrl+Pause
waitfor " speak \(Přerušeno v řádku\|Prerušené v riadku\|Break in\) 10$" 10
for delay in 100 250 500; do
    key ctrl+o
    sleep 0.5
    key ctrl+a
    xdotool type --delay "$delay" ab.bas
    key Return
    visiblewindow "^ab.bas - interpret - " >/dev/null ||
        fail "Program > Open with keys $delay ms apart did not choose ab.bas: $(xdotool getwindowname "$window")"
    echo "  Program > Open, keys $delay ms apart: ab.bas"
    # Back to the first program for the next round.
    key ctrl+o
    sleep 0.5
    key ctrl+a
    xdotool type --delay 50 programs/loop.bas
    key Return
    visiblewindow "^loop.bas - interpret - " >/dev/null || fail "could not choose loop.bas again"
done
endprogram
echo "end-to-end waits: passed"
