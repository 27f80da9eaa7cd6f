#!/usr/bin/env bash
# The terminal beside the real Orca screen reader, as a blind user runs it: Orca speaks through its
# own private speech-dispatcher into the PulseAudio null sink, and its debug log is read as it is
# written (orcalaunch.py), stamped on one clock with the program's speech log (orcawatch.py).
# Two level-1 games in one session:
#  (a) with the program's own voice: space pressed right after a signal in every other round, six
#      times; every press is scored in its own round (a press that reached the game late would be
#      scored for the next signal, or not at all).
#  (b) with Settings > Speech by the screen reader (Ctrl+R), the rules read: Orca says every text
#      the program would have said (the rules, every score, the end), in order, half of them
#      within 500 ms and each within 1.5 s (a loaded machine delays Orca now and then), digits-only
#      scores included, and no pause mark as punctuation ("comma").
# Usage: orca.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
[ -x /usr/bin/orca ] || fail "orca is missing"
/usr/bin/python3 -c 'import pyatspi, speechd' 2>/dev/null || fail "Orca's Python modules are missing"

startdisplay
startaudio
startspeech
startaccessibility

# Orca with preferences of its own in the work folder, speaking through the private service.
mkdir -p "$work/orcaprefs"
: >"$work/orca.log"
/usr/bin/python3 "$here/orcawatch.py" "$work/stamped.log" speech "$work/speech.log" \
    orca "$work/orca.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^ready$' "$work/stamped.log" 2>/dev/null && break; sleep 0.1; done
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_RUNTIME_DIR="$work/runtime" SPEECHD_ADDRESS="unix_socket:$work/sock" \
    /usr/bin/python3 "$here/orcalaunch.py" -u "$work/orcaprefs" --debug-file="$work/orca.log" \
    >"$work/orca.out" 2>&1 &
orca=$!
pids+=($orca)
for _ in $(seq 600); do
    grep -q 'ORCA: Starting registry' "$work/orca.log" && break
    kill -0 "$orca" 2>/dev/null || fail "Orca ended at its start: $(tail -n 20 "$work/orca.out")"
    sleep 0.1
done
grep -q 'ORCA: Starting registry' "$work/orca.log" || fail "Orca did not start within 60 s"

# The program as a user starts it: its accessibility comes on because a screen reader runs.
startprogram
# Orca has met the terminal once it presents the window.
for _ in $(seq 300); do grep -q "SPEECH OUTPUT: 'interpret" "$work/orca.log" && break; sleep 0.1; done

signalline=" tone [0-9]* set [0258] 300 ms"
# playrounds LINES PRESSES: from the level's choice on (after the first LINES of the speech log),
# space right after the signal of every other round until PRESSES presses were made, then "-" in
# the next round, "x" at the question, until "ready" is said. The speech log line of each signal
# pressed for is kept in the file presses.
playrounds() {
    local lines=$1 wanted=$2 made=0 round=0 signal
    while :; do
        waitafter "$lines" "$signalline" 30
        signal=$(grep -n -- "$signalline" "$work/speech.log" | tail -n1 | cut -d: -f1)
        lines=$signal
        round=$((round + 1))
        [ $((round % 2)) -eq 1 ] || continue
        if [ "$made" -eq "$wanted" ]; then
            key minus
            break
        fi
        key space
        echo "$signal" >>"$work/presses"
        made=$((made + 1))
    done
    waitafter "$lines" " speak chce" 30
    key x
    waitafter "$lines" " speak hotovo" 30
}

# (a) Our voice.
: >"$work/presses"
key ctrl+s
waitfor " speak pravidl" 30
key space
waitfor " speak zvol stupe" 30
lines=$(loglines)
key 1
playrounds "$lines" 6
mv "$work/presses" "$work/presses.a"
cp "$work/speech.log" "$work/speech.a"

# Checked now, failed at the end: the second game tells what Orca says in any case.
faults=()
python3 - "$work/speech.a" "$work/presses.a" <<'PY' || faults+=("a press was not scored in its own round")
import re, sys
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
pressed = {int(n) for n in open(sys.argv[2]).read().split()}
points = {('60', '0'): 0, ('200', '2'): 1, ('340', '5'): 2, ('700', '8'): -3}
start = max(i for i, l in enumerate(lines) if ' speak zvol stupe' in l)
# The game's rounds end where "-" ended the game ("čas;" and the count of games follow).
end = next(i for i, l in enumerate(lines) if i > start and ' speak čas;' in l)
rounds = []  # [line number of the signal, its points, the scores said before the next signal]
for number, line in enumerate(lines[start:end], start + 1):
    tone = re.match(r'\d+ tone (\d+) set (\d) 300 ms$', line)
    if tone and tone.groups() in points:
        rounds.append([number, points[tone.groups()], []])
    elif rounds and re.match(r'\d+ speak -?\d+$', line):
        rounds[-1][2].append(int(line.split()[2]))
score, faults = 0, []
for number, value, said in rounds:
    if number in pressed:
        score += value
        if said != [score]:
            faults.append('signal at line %d (%+d) pressed: said %r, not [%d]' % (number, value, said, score))
    elif said:
        faults.append('signal at line %d not pressed: said %r' % (number, said))
if faults or len(pressed) != 6:
    sys.exit('\n'.join(faults) or 'presses: %d' % len(pressed))
print('own voice: %d rounds, all 6 presses scored in their rounds, final score %d' % (len(rounds), score))
PY

# (b) Speech left to Orca.
key ctrl+r
for _ in $(seq 100); do grep -qi '^screenreader=1' "$work/run/interpret.ini" 2>/dev/null && break; sleep 0.1; done
grep -qi '^screenreader=1' "$work/run/interpret.ini" || fail "the settings file lacks screenreader=1"
from=$(loglines)
: >"$work/presses"
key ctrl+s
waitafter "$from" " speak pravidl" 30
key a
waitafter "$from" " speak keď chceš hru" 60
key space
waitafter "$from" " speak zvol stupe" 30
lines=$(loglines)
key 1
playrounds "$lines" 3
# Orca's last words on the game: a second and a half after the last text the game printed.
sleep 1.5

python3 - "$work/stamped.log" "$from" <<'PY' || faults+=("Orca did not say what the program would have said")
import re, sys
stamped = open(sys.argv[1], encoding='utf-8').read().split('\n')
skip = int(sys.argv[2])
said, orca, seen = [], [], 0
# Orca's log: a line per entry, the lines of a text that holds line breaks indented by 18 blanks.
entries = []
for line in stamped:
    parts = line.split(' ', 2)
    if len(parts) < 3:
        continue
    ms, tag, text = int(parts[0]), parts[1], parts[2]
    if tag == 'orca' and text.startswith(' ' * 18) and entries and entries[-1][1] == 'orca':
        entries[-1][2] += ' ' + text.strip()
    else:
        entries.append([ms, tag, text])
for ms, tag, text in entries:
    if tag == 'speech':
        seen += 1
        fields = text.split(' ', 2)
        if seen > skip and len(fields) == 3 and fields[1] == 'speak':
            said.append((ms, fields[2]))
    elif tag == 'orca':
        found = re.search(r"SPEECH OUTPUT: '(.*?)' ?[\[{]", text)
        if found:
            orca.append((ms, ' '.join(found.group(1).split())))
game = [(ms, text) for ms, text in orca if ms >= said[0][0] - 100]
# Texts printed in one instant reach Orca as one insertion: several texts may follow one another
# in one of its utterances.
faults, at, within, late = [], 0, 0, []
for ms, text in said:
    want = ' '.join(text.split())
    index, found = None, -1
    for i in range(at, len(game)):
        found = game[i][1].find(want, within if i == at else 0)
        if found >= 0:
            index = i
            break
    if index is None:
        faults.append('never said by Orca in its order: %r' % text)
        continue
    delay = game[index][0] - ms
    late.append(delay)
    # Orca runs beside the test's own load: a text may come late now and then (it is reported),
    # but none more than 1.5 s, and half of them within 500 ms.
    if not -50 <= delay <= 1500:
        faults.append('%r said by Orca %d ms after its print' % (text, delay))
    elif delay > 500:
        print('%r said by Orca %d ms after its print' % (text, delay))
    at, within = index, found + len(want)
if late and sorted(late)[len(late) // 2] > 500:
    faults.append('half the texts were said by Orca more than 500 ms after their print')
punctuation = [text for ms, text in game if re.search(r'\b(comma|semicolon)\b', text)
               or re.fullmatch(r'[.,;?]+', text)]
if punctuation:
    faults.append('Orca said pause marks: %r' % punctuation)
print('Orca in screen-reader mode:')
for ms, text in game:
    print('  %d %s' % (ms - said[0][0], text))
if faults:
    sys.exit('\n'.join(faults))
print('Orca said all %d texts in order, %d to %d ms after their print (median %d), no pause mark'
      % (len(said), min(late), max(late), sorted(late)[len(late) // 2]))
PY
# Alt+F4 ends the program also in screen-reader mode with Orca running.
key alt+F4
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && faults+=("Alt+F4 did not end the program")
echo "--- what Orca said in the whole session (its debug log)"
grep -o "SPEECH OUTPUT: '.*" "$work/orca.log" | sed 's/\[\?{.*//'
[ ${#faults[@]} -eq 0 ] || fail "$(printf '%s; ' "${faults[@]}")"
echo "end-to-end with Orca: passed"
