#!/usr/bin/env bash
# No braille server: the program reaches for one through BrlAPI at a display number where nobody
# listens, writes one line about it to the speech log, shows no message box and plays a game as
# usual; the focus moving to the review window and back (each move asks for the display again)
# adds no second line.
# Usage: nobraille.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

# A display number no server uses: BrlAPI's local sockets are shared by the whole machine.
for number in $(shuf -i 100-999 -n 50); do [ -e "/var/lib/BrlAPI/.$number" ] || break; done
startdisplay
startaudio
startspeech
startprogram BRLAPI_HOST=":$number"

key ctrl+s
waitfor " speak pravidl" 30
waitfor " braille no braille display" 5
key space
waitfor " speak zvol stupe" 20
key 1
waitfor " tone [0-9]* set [0258] 300 ms" 20
key minus
waitfor " speak chce" 30
key x
waitfor " speak hotovo" 30
key Up
waitfor " speak-nowait Obrazovka" 10
key Escape
waitfor " speak konec obrazovky" 10
windows=$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)
[ "$windows" -eq 1 ] || fail "$windows windows are shown, not the main window alone"
endprogram

lines=$(grep -c " braille " "$work/speech.log")
[ "$lines" -eq 1 ] || fail "$lines braille lines in the speech log, not 1"
python3 "$here/speechorder.py" "$work/speech.log" \
    "speak dobr" "speak pravidlá, hociktorá klávesa okrem medzerníka." \
    "speak zvol stupeň náročnosti." "tone " "speak chceš končiť?" "speak hotovo" \
    "speak-nowait Obrazovka" "speak konec obrazovky" ||
    fail "the speech log is not in the expected order"
echo "end-to-end without a braille server: passed"
