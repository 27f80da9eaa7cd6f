#!/usr/bin/env bash
# Typing at "ready" as fast as a machine can, with real key presses: every key of a whole line
# typed in one go (no delay between keys, then 20, 60 and 100 ms) reaches the line, however many
# of them come before the input dialog has the keyboard; several lines typed ahead in one go (with
# a Backspace among them) are entered one after the other; a program reading INKEY$ gets the key
# typed right after RUN, and that key does not begin the next line; an INPUT answer typed in the
# same go as RUN is INPUT's, and a file name typed in the same go as Ctrl+O is Program > Open's;
# braille chords typed at "ready", one after the other without a pause, type a line. AUTO offers
# its numbers in the dialog's title: Enter alone keeps a line, Escape ends AUTO. SYSTEM closes the
# window.
# Usage: directkeys.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

# typekeys DELAY TEXT: TEXT typed in one xdotool command, DELAY ms between keys; a newline is Enter
# and a backspace character Backspace (xdotool's own typing sends a newline as Linefeed, and ends
# a command line).
typekeys() {
    local syms=() text=$2 c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        case $c in
        [A-Za-z0-9]) syms+=("$c") ;;
        $'\n') syms+=(Return) ;;
        $'\b') syms+=(BackSpace) ;;
        ' ') syms+=(space) ;;
        '+') syms+=(plus) ;;
        '=') syms+=(equal) ;;
        '*') syms+=(asterisk) ;;
        '$') syms+=(dollar) ;;
        '"') syms+=(quotedbl) ;;
        ':') syms+=(colon) ;;
        ';') syms+=(semicolon) ;;
        ',') syms+=(comma) ;;
        '-') syms+=(minus) ;;
        *) fail "typekeys: no key for '$c'" ;;
        esac
    done
    xdotool key --clearmodifiers --delay "$1" "${syms[@]}"
}
# typed DELAY TEXT PATTERN...: TEXT typed in one go, DELAY ms between keys; then each PATTERN is
# said, in the order given.
typed() {
    local mark=$(loglines) delay=$1 text=$2
    shift 2
    typekeys "$delay" "$text"
    saidinorder "$mark" "$@"
}
# notsaid MARK PATTERN WHAT: nothing after line MARK of the log matches PATTERN.
notsaid() {
    tail -n +$(($1 + 1)) "$work/speech.log" | grep -q -- "$2" && fail "$3"
    return 0
}
# chords DOTS...: braille chords, each its keys down together and up again, no pause anywhere.
dotkeys=(x f d s j k l)
chords() {
    local steps=() dots d
    for dots in "$@"; do
        if [ "$dots" = space ]; then steps+=(keydown space keyup space); continue; fi
        for d in $(echo "$dots" | grep -o .); do steps+=(keydown "${dotkeys[d]}"); done
        for d in $(echo "$dots" | grep -o .); do steps+=(keyup "${dotkeys[d]}"); done
    done
    xdotool "${steps[@]}"
}

startdisplay
startaudio
startspeech
startprogram

# Program > Open with the file's name typed in the same go as Ctrl+O, before the dialog has the
# keyboard (the first time the dialog shows, when it takes longest): the whole name reaches the
# dialog, and the line typed after it begins at "ready".
printf '10 PRINT "opened"\n' >"$work/run/ab.bas"
mark=$(loglines)
xdotool key --clearmodifiers --delay 0 ctrl+o a b period b a s Return l i s t Return
waitafter "$mark" ' speak 10 PRINT "opened"$' 20
notsaid "$mark" "File not found" "Program > Open lost keys of the name"

# A whole line at a time, the first key opening the dialog and the rest typed at once.
for delay in 0 20 60 100; do
    typed "$delay" "PRINT 12+$delay"$'\n' " speak *$((12 + delay)) *$" " speak Ok$"
done

# Lines typed ahead: each is entered when the one before has run.
mark=$(loglines)
typekeys 0 $'10 A=5\n20 PRINT A*4\b3\nRUN\nLIST\n'
saidinorder "$mark" " speak *15 *$" " speak Ok$" " speak 10 A=5$" " speak 20 PRINT A\*3$" " speak Ok$"

# The key typed right after RUN is the program's: INKEY$ reads it, and the next line is a line of
# its own.
mark=$(loglines)
typed 0 $'NEW\n10 A$=INKEY$:IF A$="" THEN 10\n20 PRINT "got ";A$\nRUN\nx' " speak got *$" " speak x$" " speak Ok$"
typed 0 $'PRINT 7\n' " speak *7 *$" " speak Ok$"
notsaid "$mark" "Syntax error" "a key read by INKEY\$ began the next line too"

# An answer typed ahead of INPUT's dialog, in one go with RUN, is INPUT's; the key typed after
# its Enter is the program's again (INKEY$), and no key begins a line.
mark=$(loglines)
typed 0 $'NEW\n10 INPUT A$:PRINT "got ";A$\n20 B$=INKEY$:IF B$="" THEN 20\n30 PRINT "then ";B$\nRUN\nhello\nx' \
    " speak got *$" " speak hello$" " speak then *$" " speak x$" " speak Ok$"
notsaid "$mark" "Syntax error" "a key of INPUT's answer began a line"

# AUTO: its numbers in the dialog's title; Enter alone keeps a line, Escape ends AUTO.
typed 0 $'AUTO 100,10\n' " speak 100 *$"
focustitled 100 "AUTO offers no number"
typed 0 $'A=1\n' " speak 110 *$"
focustitled 110 "AUTO offers no next number"
mark=$(loglines)
key Escape
waitafter "$mark" " speak Ok$" 20
typed 0 $'AUTO 100\n' " speak 100\\* *$"
focustitled "100*" "AUTO does not mark a line that exists"
key Return
focustitled 110 "Enter on a line that exists does not go on"
key Escape
typed 0 $'LIST 100-\n' " speak 100 A=1$" " speak Ok$"

# Braille chords at "ready": "print 5" and Enter, no pause between the chords.
key ctrl+b
waitfor " tone 600 set 3 50 ms" 10
mark=$(loglines)
chords 1234 1235 24 1345 2345 space 3456 15
key Return
waitafter "$mark" " speak *5 *$" 20
mark=$(loglines)
key ctrl+b
waitafter "$mark" " tone 400 set 3 50 ms" 10

# SYSTEM with nothing unsaved: the window closes and the program ends.
typed 0 $'NEW\n' " speak Ok$"
typekeys 0 $'SYSTEM\n'
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "SYSTEM did not end the program"
echo "end-to-end typing at ready: passed"
