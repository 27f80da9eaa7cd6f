#!/usr/bin/env bash
# The speech service dying under the program: the speech-dispatcher voice switched on with its menu
# shortcut (the rising pair of tones), a game started, the rules asked for, and the private
# speech-dispatcher killed with SIGKILL in the middle of a sentence. The program must notice at
# once, say so (the speech log, its error output and a message box), and the run must go on
# without speech: the rules are printed to their end, then a game is played with keys, quit, and
# the program ends with Alt+F4. The program's home is private too, so that a speech service it
# may try to start in place of the lost one stays inside this test.
# Usage: speechkill.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

nowms() { echo $(($(date +%s%N) / 1000000)); }
# boxes: the message boxes the program shows (titled with the program's name alone).
boxes() { xdotool search --onlyvisible --name '^interpret$' 2>/dev/null; }

startdisplay
startaudio
startspeech
chmod 700 "$work/home"
startprogram HOME="$work/home" XDG_RUNTIME_DIR="$work/home"

key ctrl+p
waitfor " tone 600 set 3 50 ms" 10
key ctrl+s
waitfor " speak pravidl" 30
key a
waitfor " speak buďeš reagovať" 30
sleep 1
# Still inside that sentence: nothing was logged after it.
tail -n1 "$work/speech.log" | grep -q " speak buďeš reagovať" || fail "the sentence ended before the kill"
mark=$(loglines)
killed=$(nowms)
kill -9 "$speechdpid"
wait "$speechdpid" 2>/dev/null

waitafter "$mark" " problem .*speech-dispatcher" 3
noticed=$(($(nowms) - killed))
# The interlude's beeps, then the next text of the rules and its signal.
waitafter "$mark" " speak signál," 10
goneon=$(($(nowms) - killed))
waitafter "$mark" " tone 60 set 0 300 ms" 5
echo "speech service killed: noticed within $noticed ms, the next text printed within $goneon ms"
kill -0 "$speechdpid" 2>/dev/null && fail "the speech service still runs"

# The message boxes: read and closed with Enter, as a person does.
[ -n "$(boxes)" ] || fail "no message box tells of the lost speech service"
# One box for the one problem: the failed reconnects after the loss are the same problem.
[ "$(boxes | wc -l)" -eq 1 ] || fail "$(boxes | wc -l) message boxes for the lost speech service"
for box in $(boxes); do
    xdotool windowfocus --sync "$box"
    key Return
done
for _ in $(seq 50); do [ -z "$(boxes)" ] && break; sleep 0.1; done
[ -z "$(boxes)" ] || fail "a message box did not close with Enter"
xdotool windowfocus --sync "$window"

# The rules go on to their last sentence and the key wait; then a game without speech.
waitfor " speak keď chceš hru prerušiť" 30
key space
waitfor " speak zvol stupe" 10
mark=$(loglines)
key 1
waitafter "$mark" " tone [0-9]* set [0258] 300 ms" 10
key minus
waitfor " speak chce" 15
key x
waitfor " speak hotovo" 10
endprogram

# A speech service that the program started in place of the lost one is this test's to stop.
spawned=$(cat "$work"/home/.cache/speech-dispatcher/pid/*.pid "$work"/home/speech-dispatcher/pid/*.pid 2>/dev/null)
for pid in $spawned; do kill -0 "$pid" 2>/dev/null && pids+=("$pid") && echo "stopping a speech service the program started: $pid"; done

python3 "$here/speechorder.py" "$work/speech.log" \
    "tone 400 set 3 50 ms" "tone 600 set 3 50 ms" "speak dobr" "speak HRA, ciele." \
    "speak pravidlá," "speak táto hra" "speak buďeš reagovať" \
    "problem " "beep" "speak signál," \
    "tone 60 set 0 300 ms" "speak má hodnotu nula bodov." "speak keď chceš hru prerušiť" \
    "speak zvol stupeň náročnosti." "tone " "beep" "speak čas;" "speak chceš končiť?" \
    "speak áno. ďakujem. počet hier," "speak 1" "speak hotovo" ||
    fail "the speech log is not in the expected order"
grep -q "^speech: .*The connection to speech-dispatcher was lost" "$work/program.out" ||
    fail "the program's error output does not tell of the lost speech service"
grep -qi '^sapi5=1' "$work/run/interpret.ini" || fail "the settings file lacks SAPI5=1"
echo "end-to-end speech service killed: passed"
