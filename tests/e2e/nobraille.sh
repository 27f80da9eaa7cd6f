#!/usr/bin/env bash
# No braille server: the program reaches for one through BrlAPI at a display number where nobody
# listens, writes one line about it to the speech log, shows no message box and plays a game as
# usual; the focus moving to the review window and back (each move asks for the display again)
# adds no second line. Then a server that accepts and never answers: one line too, and Program >
# Exit ends the program.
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

# A server that takes the connection and never answers: one line about it, no message box, and
# Program > Exit ends the process although the connection's thread still waits for the answer.
for number in $(shuf -i 100-999 -n 50); do
    [ -e "/var/lib/BrlAPI/.$number" ] || [ -e "/var/lib/BrlAPI/$number" ] || break
done
/usr/bin/python3 - "/var/lib/BrlAPI/$number" "$work/mute.ready" <<'PY' &
import os, signal, socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
try:
    server.listen(8)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    open(sys.argv[2], 'w').close()
    while True:
        signal.pause()
finally:
    os.unlink(sys.argv[1])
PY
pids+=($!)
for _ in $(seq 100); do [ -e "$work/mute.ready" ] && break; sleep 0.1; done
[ -e "$work/mute.ready" ] || fail "the listener that never answers did not start"
mv "$work/speech.log" "$work/speech-noserver.log"
startprogram BRLAPI_HOST=":$number"
key ctrl+s
waitfor " speak pravidl" 30
waitfor " braille no braille display: the server does not answer" 15
windows=$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)
[ "$windows" -eq 1 ] || fail "$windows windows are shown with a server that never answers"
key alt+p
sleep 0.5
key e
exitasked=$(date +%s%N)
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
kill -0 "$program" 2>/dev/null && fail "Program > Exit did not end the program"
echo "Program > Exit with a server that never answers: ended within $((($(date +%s%N) - exitasked) / 1000000)) ms"
lines=$(grep -c " braille " "$work/speech.log")
[ "$lines" -eq 1 ] || fail "$lines braille lines in the speech log with a server that never answers, not 1"
echo "end-to-end without a braille server: passed"
