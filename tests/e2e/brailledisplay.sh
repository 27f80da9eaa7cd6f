#!/usr/bin/env bash
# The screen on a braille display, end to end, without hardware: a private BRLTTY with a 40-cell
# display on a pseudo-terminal (braillepty.py), the program under Xvfb reaching it through BrlAPI.
# A game played from the display's own keys: its braille keyboard types Space, 1, "-" and x into
# the game; meanwhile the display shows the screen line where the game's last text ended, as the
# screen reader's view of the screen has it, with the cursor after it in dots 7 and 8; the pan keys
# show the two halves of the 80-character line; line-up shows the screen line above. Then BRLTTY
# is killed and started again, and found again by itself; then it is stopped, and Program > Exit
# ends the program all the same.
# Usage: brailledisplay.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
command -v brltty >/dev/null || fail "brltty is missing"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing"

brl=$work/brl
/usr/bin/python3 "$here/braillepty.py" serve "$brl" 40 &
pids+=($!)
for _ in $(seq 100); do [ -s "$brl/host" ] && break; sleep 0.1; done
[ -s "$brl/host" ] || fail "BRLTTY did not start"
startall BRLAPI_HOST="$(cat "$brl/host")"

# display KEY...: presses display keys (braillepty.py key).
display() { /usr/bin/python3 "$here/braillepty.py" key "$brl" "$@"; }
# shows ROW OFFSET CURSOR: the display shows screen row ROW (counted from the row of the last
# printed text said, 0, upwards: -1 is the row above; rN is row N from the top) from column OFFSET ("caret": the 40 columns that hold the
# end of that text), with the cursor in cell CURSOR (-1: none; "caret": after the text). The screen
# is read through the accessibility bus; the display is given 3 s to follow.
shows() {
    for _ in $(seq 30); do
        /usr/bin/python3 "$here/atspi.py" interpret Obrazovka terminal >"$work/screen.txt" ||
            fail "the screen is not on the accessibility bus"
        /usr/bin/python3 "$here/braillepty.py" shown "$brl" >"$work/shown.txt"
        python3 - "$work/screen.txt" "$work/shown.txt" "$work/speech.log" "$@" <<'PY' && return 0
import sys
screen = open(sys.argv[1], encoding='utf-8').read().split('\n')[1:]
text, cells = open(sys.argv[2], encoding='utf-8').read().split('\n')[:2]
# The texts said until the review window opened: what the game printed.
said = []
for l in open(sys.argv[3], encoding='utf-8'):
    kind = l.split(' ')[1]
    if kind == 'speak-nowait':
        break
    if kind == 'speak':
        said.append(l.rstrip('\n').split(' ', 2)[2])
last = said[-1]
row = max(r for r, line in enumerate(screen) if last in line)
end = screen[row].rindex(last) + len(last)
row = int(sys.argv[4][1:]) if sys.argv[4].startswith('r') else row + int(sys.argv[4])
offset = end // 40 * 40 if sys.argv[5] == 'caret' else int(sys.argv[5])
cursor = end - offset if sys.argv[6] == 'caret' else int(sys.argv[6])
want = screen[row][offset:offset + 40].rstrip()
# Cells with dots 7 and 8: the cursor, and letters that computer braille writes with both (ň, č).
marked = [i for i, c in enumerate(cells) if ord(c) & 0xC0 == 0xC0]
unexplained = {i for i in marked if i >= len(text) or ord(text[i]) < 128}
if (text.rstrip() != want or unexplained - {cursor} or
        (cursor >= 0 and cursor not in marked)):
    print('display %r, cursor cells %s; expected %r, cursor %s' % (text.rstrip(), marked, want,
                                                                    cursor), file=sys.stderr)
    sys.exit(1)
print('display: %r, cursor cells %s' % (text.rstrip(), marked))
PY
        sleep 0.1
    done
    fail "the display does not show row $1 from column $2 with the cursor in cell $3"
}

key ctrl+s
waitfor " speak pravidl" 30
# The rules question (46 characters): the display shows its second half with the cursor after it.
shows 0 caret caret
display left
shows 0 0 -1
display right
shows 0 40 caret
display lnup
shows -1 0 -1
display lndn
shows 0 caret caret

# The display's braille keyboard plays: Space skips the rules, 1 chooses level 1, "-" interrupts,
# x answers.
display ' '
waitfor " speak zvol stupe" 20
shows 0 caret caret
display 1
waitfor " tone [0-9]* set [0258] 300 ms" 20
display -
waitfor " speak chce" 30
display x
waitfor " speak hotovo" 30
shows 0 caret caret

# The review window: its first line, the caret at its start; line-down acts as the Down arrow
# (the line is said) and the display follows; Esc brings the screen back.
key Up
waitfor " speak-nowait Obrazovka" 10
shows r0 0 0
mark=$(loglines)
display lndn
waitafter "$mark" " speak " 10
shows r1 0 0
key Escape
waitfor " speak konec obrazovky" 10
shows 0 caret caret

# BRLTTY killed and started again on the same display number: the display is found again by
# itself, without a key or a change of focus, and shows the screen's line again.
beforerestart=$(loglines)
/usr/bin/python3 "$here/braillepty.py" restart "$brl" || fail "BRLTTY was not started again"
restarted=$(date +%s%N)
waitafter "$beforerestart" " braille the braille display was lost" 10
shows 0 caret caret
echo "display shown again $((($(date +%s%N) - restarted) / 1000000)) ms after BRLTTY listened"

# BRLTTY stopped while the display is the program's: Program > Exit ends the process all the same.
brlttypid=$(cat "$brl/pid")
kill -STOP "$brlttypid"
for _ in $(seq 100); do [ "$(awk '{print $3}' "/proc/$brlttypid/stat")" = T ] && break; sleep 0.05; done
key alt+p
sleep 0.5
key e
exitasked=$(date +%s%N)
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
kill -CONT "$brlttypid"
kill -0 "$program" 2>/dev/null && fail "Program > Exit did not end the program with BRLTTY stopped"
echo "Program > Exit with BRLTTY stopped: ended within $((($(date +%s%N) - exitasked) / 1000000)) ms"
python3 "$here/speechorder.py" "$work/speech.log" \
    "speak dobr" "speak pravidlá, hociktorá klávesa okrem medzerníka." \
    "speak zvol stupeň náročnosti." "tone " "speak chceš končiť?" "speak hotovo" ||
    fail "the speech log is not in the expected order"
head -n "$beforerestart" "$work/speech.log" | grep -q " braille " &&
    fail "the braille display logged a problem before BRLTTY was restarted"
echo "end-to-end braille display: passed"
