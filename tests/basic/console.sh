#!/usr/bin/env bash
# interpret --console as a script uses it: the screen's lines on standard output, answers and keys
# from standard input, the error on standard error, and the exit status; the user's files where
# the window keeps them; the command line; Ctrl+C and keys in every wait.
# Usage: console.sh INTERPRET SOUNDBANK BRAILLETABLE
set -u
work=$(mktemp -d /tmp/zovconsole-XXXXXX)
pids=()
. "$(dirname "$0")/../support/ours.sh"
cleanup() {
    for pid in "${pids[@]}"; do ours "$pid" && kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
# The installed layout in a scratch folder: the program in bin, the programs it becomes in
# lib/interpret, the data files in share/interpret, a scratch home for the user's files.
mkdir -p "$work/bin" "$work/lib" "$work/share/interpret" "$work/home/.config/interpret" "$work/cwd"
cp "$1" "$work/bin/interpret"
ln -s "$(cd "$(dirname "$1")/../lib/interpret" && pwd)" "$work/lib/interpret"
cp "$2" "$3" "$work/share/interpret/"
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
export ALSOFT_CONF=/dev/null ALSOFT_DRIVERS=null
# The interface language comes from the user's settings file: English here.
printf '[environment]\nlanguage=2000\n' >"$HOME/.config/interpret/interpret.ini"
interpret=$work/bin/interpret
cd "$work/cwd"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# check NAME STATUS STDIN EXPECTEDOUT EXPECTEDERR: runs prog.bas.
check() {
    local out err status
    out=$(printf '%b' "$3" | "$interpret" --console prog.bas 2>err.txt)
    status=$?
    err=$(cat err.txt)
    [ "$status" = "$2" ] || fail "$1: exit status $status, not $2"
    [ "$out" = "$(printf '%b' "$4")" ] || fail "$1: printed <<$out>>"
    [ "$err" = "$5" ] || fail "$1: said <<$err>> on standard error"
}

cat >prog.bas <<'BAS'
0 OPTION TERMINAL
10 PRINT "součet";: INPUT A, B
20 PRINT "je ";A+B
30 K$=INKEY$: IF K$="" THEN 30
40 PRINT "klávesa ";K$, "a";
50 PRINT "konec"
BAS
check "a run to its end" 0 '2,3\nž' 'součet? 2,3\nje 5\nklávesa ž akonec' ''

printf '0 OPTION TERMINAL\n10 PRINT "raz"\n20 PRINT 1/0\n30 PRINT "dva"\n' >prog.bas
check "a run error" 1 '' 'raz' 'Division by zero in 20'

printf '0 OPTION TERMINAL\n10 INPUT A$\n' >prog.bas
check "the end of input at INPUT" 1 '' '?' 'Input past end in 10'

printf '0 OPTION TERMINAL\n10 PRINT "raz"\n20 PRINT (\n' >prog.bas
check "a load error" 2 '' '' 'Error in line 20: expected an expression.'

# A screen full of lines scrolls; every line still reaches standard output once.
printf '0 OPTION TERMINAL\n10 FOR I=1 TO 30: PRINT I: NEXT I\n' >prog.bas
check "thirty lines" 0 '' "$(seq 30 | tr '\n' '|' | sed 's/|$//; s/|/\\n/g')" ''

# Every byte of input is a key: UTF-8 characters whole, any other byte as Windows-1250.
printf '10 FOR I=1 TO 5\n20 K$=INKEY$: IF K$="" THEN 20\n30 PRINT ASC(K$): NEXT I\n' >prog.bas
printf '\xe9ab\xc5\xbe\xff' | "$interpret" --console prog.bas >out.txt 2>err.txt
[ "$(tr -d ' ' <out.txt | tr '\n' ,)" = 233,97,98,158,255, ] && [ ! -s err.txt ] ||
    fail "bytes that are not UTF-8: printed <<$(cat out.txt)>>, said <<$(cat err.txt)>>"
# A line is cut at the text limit; the rest of it is dropped and the next line read whole.
printf '0 OPTION TERMINAL\n10 INPUT A$: INPUT B$: PRINT LEN(A$): PRINT B$\n' >prog.bas
{ head -c 100000 /dev/zero | tr '\0' x; printf '\nnext\n'; } >in.txt
"$interpret" --console prog.bas <in.txt >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] && [ "$(tail -n2 out.txt | tr -d ' ' | tr '\n' ,)" = 32767,next, ] ||
    fail "a line over the limit: exit status $status, said <<$(cat err.txt)>>"
# Programs that cannot be read are refused at once, with their cause; nothing blocks.
mkfifo fifo.bas
mkdir folder.bas
for program in fifo.bas folder.bas /dev/zero missing.bas; do
    timeout 60 "$interpret" --console "$program" </dev/null >out.txt 2>err.txt
    status=$?
    [ "$status" = 2 ] && [ ! -s out.txt ] && [ "$(wc -l <err.txt)" = 1 ] ||
        fail "program $program: exit status $status, said <<$(cat err.txt)>>"
done

# The memory image is the window's, in the user's data folder; a folder named ram.dat where it
# would be switches off only the image.
mkdir -p "$HOME/.local/share/interpret"
printf '\052' >"$HOME/.local/share/interpret/ram.dat"
printf '10 PRINT PEEK(0)\n' >prog.bas
"$interpret" --console prog.bas </dev/null >out.txt 2>err.txt
[ "$(tr -d ' ' <out.txt)" = 42 ] || fail "the user's memory image: printed <<$(cat out.txt)>>"
rm "$HOME/.local/share/interpret/ram.dat"
mkdir "$HOME/.local/share/interpret/ram.dat"
"$interpret" --console prog.bas </dev/null >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] && [ "$(tr -d ' ' <out.txt)" = 0 ] && grep -q 'memory image' err.txt ||
    fail "a folder named ram.dat: exit status $status, printed <<$(cat out.txt)>>, said <<$(cat err.txt)>>"
rmdir "$HOME/.local/share/interpret/ram.dat"

# Standard output that cannot be written ends the run with its cause.
printf '10 PRINT "raz"\n20 GOTO 10\n' >prog.bas
for target in /dev/full closed; do
    if [ $target = closed ]; then
        timeout 60 "$interpret" --console prog.bas </dev/null >&- 2>err.txt
    else
        timeout 60 "$interpret" --console prog.bas </dev/null >$target 2>err.txt
    fi
    status=$?
    [ "$status" = 1 ] && grep -q '^interpret: cannot write to standard output: ' err.txt &&
        [ "$(wc -l <err.txt)" = 1 ] || fail "output $target: exit status $status, said <<$(cat err.txt)>>"
done

# Speech and sound when asked for: the tones play on OpenAL's null device, eSpeak NG speaks into
# it, and the speech log shows both. A voice that produced no sound would be reported as a problem
# on standard error and in the log. The sound bank is the installed one, in share/interpret.
printf '0 OPTION TERMINAL\n10 PRINT "raz"\n20 SOUND 440,1,100\n30 BEEP: CLICK 3\n40 SAY "dva"\n' >prog.bas
"$interpret" --console prog.bas --sound --speech --speech-log log.txt </dev/null >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "speech and sound: exit status $status"
[ "$(cat out.txt)" = raz ] || fail "speech and sound: printed <<$(cat out.txt)>>"
[ -s err.txt ] && fail "speech and sound: said <<$(cat err.txt)>> on standard error"
events=$(cut -d' ' -f2- log.txt)
for event in 'voice ' 'speak raz' 'tone 440 set 1 100 ms' 'beep' 'click 3' 'speak dva'; do
    grep -qx -- "$event.*" <<<"$events" || fail "speech and sound: no <<$event>> in <<$events>>"
done
grep -q '^problem' <<<"$events" && fail "speech and sound: a problem in <<$events>>"
# A classic program's SOUND and PLAY sound through the same layer: 2 clock ticks are 109 ms; PLAY's
# sixteenth notes at the default tempo sound 109 ms of their 125; a pause, a frequency of 0 and a
# duration of 0 play nothing.
rm log.txt
printf '10 SOUND 440,2: SOUND 0,1: SOUND 500,0\n20 PLAY "L16O2AP16O3A"\n' >classic.bas
"$interpret" --console classic.bas --sound --speech-log log.txt </dev/null >out.txt 2>err.txt ||
    fail "classic tones: exit status $?, said <<$(cat err.txt)>>"
tones=$(sed -n 's/^[0-9]* tone //p' log.txt)
[ "$tones" = "$(printf '440 set 1 109 ms\n440 set 1 109 ms\n880 set 1 109 ms')" ] ||
    fail "classic tones: <<$tones>>"
# Without them nothing plays, and the log still shows what was said.
rm log.txt
"$interpret" --console prog.bas --speech-log log.txt </dev/null >/dev/null 2>err.txt ||
    fail "silent run: exit status $?"
grep -qE ' (voice|tone|beep|click)' log.txt && fail "silent run: <<$(cat log.txt)>>"
grep -q ' speak dva' log.txt || fail "silent run: no speech logged in <<$(cat log.txt)>>"

# A sound device that cannot be opened is said once; the run goes on without sound and speech.
ALSOFT_DRIVERS=nosuchdriver "$interpret" --console prog.bas --sound --speech </dev/null \
    >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "no device: exit status $status"
[ "$(cat out.txt)" = raz ] || fail "no device: printed <<$(cat out.txt)>>"
grep -q '^interpret: sound stays off: ' err.txt && grep -q '^interpret: speech stays off: ' err.txt &&
    [ "$(wc -l <err.txt)" = 2 ] || fail "no device: said <<$(cat err.txt)>>"

# The command line: a mistake is named in one line followed by the usage line, exit 2, before
# anything starts.
for arguments in '--speech' '--sound prog.bas' '--speech --sound' '--console=' \
    '--consol prog.bas' '--console prog.bas --bogus' '--console prog.bas other.bas' 'a.bas b.bas'; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    "$interpret" $arguments </dev/null >out.txt 2>err.txt
    status=$?
    [ "$status" = 2 ] && [ ! -s out.txt ] && [ "$(wc -l <err.txt)" = 2 ] &&
        grep -q '^interpret: ' err.txt && tail -n1 err.txt | grep -q '^Usage: interpret ' ||
        fail "refused $arguments: exit status $status, said <<$(cat err.txt)>>"
done
# No display: one line with the ways that work, exit 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$interpret" prog.bas </dev/null >out.txt 2>err.txt
status=$?
[ "$status" = 1 ] && [ "$(wc -l <err.txt)" = 1 ] && grep -q -- '--console' err.txt &&
    grep -q 'xvfb-run -a' err.txt || fail "no display: exit status $status, said <<$(cat err.txt)>>"

# Waits. Each program prints "waiting" and then waits; the test waits for that line, then sends
# Ctrl+C (SIGINT) or a key, and waits for the end of the run. How long the end took is printed.
# startwait NAME INPUT [OPTION...]: runs prog.bas in the background with standard input from
# INPUT (a file, or "fifo" for a pipe that this script holds open and writes into).
startwait() {
    local name=$1 input=$2
    shift 2
    rm -f out.txt err.txt in.fifo
    if [ "$input" = fifo ]; then
        mkfifo in.fifo
        "$interpret" --console prog.bas "$@" <in.fifo >out.txt 2>err.txt &
        running=$!
        exec 4>in.fifo
    else
        "$interpret" --console prog.bas "$@" <"$input" >out.txt 2>err.txt &
        running=$!
    fi
    pids+=("$running")
    for _ in $(seq 600); do grep -q waiting out.txt && return 0; sleep 0.05; done
    fail "$name: never reached its wait"
    return 1
}
# endwait NAME STATUS: waits for the run to end, at most 60 s.
endwait() {
    local name=$1 expected=$2 status started ticks
    started=$(date +%s%N)
    for _ in $(seq 1200); do kill -0 "$running" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$running" 2>/dev/null; then
        fail "$name: still running"
        kill -9 "$running"
    fi
    wait "$running"
    status=$?
    exec 4>&- 2>/dev/null
    echo "$name: ended $((($(date +%s%N) - started) / 1000000)) ms after the signal or key"
    [ "$status" = "$expected" ] || fail "$name: exit status $status, not $expected; said <<$(cat err.txt)>>"
}
# cputicks: the CPU time the run has used, in clock ticks.
cputicks() { awk '{print $14 + $15}' "/proc/$running/stat"; }

pausemarks=$(head -c 200 /dev/zero | tr '\0' ,)
while IFS='|' read -r name program input options; do
    printf '0 OPTION TERMINAL\n10 PRINT "waiting"\n%s\n30 PRINT "done"\n' "$program" >prog.bas
    # shellcheck disable=SC2086
    startwait "$name" "$input" $options || continue
    # A wait blocks: over a second it uses next to no CPU (a spinning one would use most of it).
    before=$(cputicks)
    sleep 1
    used=$(($(cputicks) - before))
    [ "$used" -le 15 ] || fail "$name: used $used ticks of CPU in 1 s of waiting"
    kill -INT "$running"
    endwait "Ctrl+C in $name" 1
    grep -qE '^Break in (20|30)$' err.txt || fail "Ctrl+C in $name: said <<$(cat err.txt)>>"
done <<ROWS
SLEEP|20 SLEEP 100000|fifo|
pause marks|20 PRINT "$pausemarks"|/dev/null|
INPUT from a slow pipe|20 INPUT A\$|fifo|
endless SOUND at the end of input|20 SOUND 440,1,0|/dev/null|--sound
ROWS

# A key ends a SLEEP and an endless SOUND; the run goes on.
for program in '20 SLEEP 100000' '20 SOUND 440,1,0'; do
    printf '0 OPTION TERMINAL\n10 PRINT "waiting"\n%s\n30 PRINT "done"\n' "$program" >prog.bas
    startwait "a key in $program" fifo --sound || continue
    printf x >&4
    endwait "a key in $program" 0
    grep -qx done out.txt || fail "a key in $program: printed <<$(cat out.txt)>>"
done

# The direct mode (no program named): Ctrl+C stops a program that a typed RUN started, with
# "Break in N" on standard output as GW-BASIC writes it, and the session goes on with the next
# typed line; its variables stay.
rm -f out.txt err.txt in.fifo
mkfifo in.fifo
"$interpret" --console <in.fifo >out.txt 2>err.txt &
running=$!
pids+=("$running")
exec 4>in.fifo
printf '10 A=7: PRINT "waiting"\n20 GOTO 20\nRUN\n' >&4
for _ in $(seq 600); do grep -qx waiting out.txt && break; sleep 0.05; done
kill -INT "$running"
for _ in $(seq 600); do grep -qx 'Break in 20' out.txt && break; sleep 0.05; done
printf 'PRINT A\nSYSTEM\n' >&4
endwait "Ctrl+C in the direct mode" 0
tail -n 6 out.txt | tr '\n' '|' | grep -qx 'Break in 20|Ok|PRINT A| 7|Ok|SYSTEM|' ||
    fail "Ctrl+C in the direct mode: printed <<$(cat out.txt)>>"

[ $failed = 0 ] && echo "console: passed"
exit $failed
