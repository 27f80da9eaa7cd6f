#!/usr/bin/env bash
# interpret --console as a script uses it: the screen's lines on standard output, answers and keys
# from standard input, the error on standard error, and the exit status.
# Usage: console.sh INTERPRET SOUNDBANK BRAILLETABLE
set -u
work=$(mktemp -d /tmp/zovconsole-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The interface language comes from the settings file beside the executable: English here.
cp "$1" "$work/interpret"
printf '[environment]\nlanguage=2000\n' >"$work/interpret.ini"
cd "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# check NAME STATUS STDIN EXPECTEDOUT EXPECTEDERR: runs prog.bas.
check() {
    local out err status
    out=$(printf '%b' "$3" | ./interpret --console prog.bas 2>err.txt)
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

rm prog.bas
check "a missing file" 2 '' '' 'Cannot read the file prog.bas.'

# A screen full of lines scrolls; every line still reaches standard output once.
printf '0 OPTION TERMINAL\n10 FOR I=1 TO 30: PRINT I: NEXT I\n' >prog.bas
check "thirty lines" 0 '' "$(seq 30 | tr '\n' '|' | sed 's/|$//; s/|/\\n/g')" ''

# Speech and sound when asked for: the tones play on OpenAL's null device, eSpeak NG speaks into
# it, and the speech log shows both. A voice that produced no sound would be reported as a problem
# on standard error and in the log. The data files (the sound bank beside the braille table) are
# found in the current folder.
cp "$2" "$3" .
printf '0 OPTION TERMINAL\n10 PRINT "raz"\n20 SOUND 440,1,100\n30 BEEP: CLICK 3\n40 SAY "dva"\n' >prog.bas
ALSOFT_CONF=/dev/null ALSOFT_DRIVERS=null ./interpret --console prog.bas --sound --speech \
    --speech-log log.txt </dev/null >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "speech and sound: exit status $status"
[ "$(cat out.txt)" = raz ] || fail "speech and sound: printed <<$(cat out.txt)>>"
[ -s err.txt ] && fail "speech and sound: said <<$(cat err.txt)>> on standard error"
events=$(cut -d' ' -f2- log.txt)
for event in 'voice ' 'speak raz' 'tone 440 set 1 100 ms' 'beep' 'click 3' 'speak dva'; do
    grep -qx -- "$event.*" <<<"$events" || fail "speech and sound: no <<$event>> in <<$events>>"
done
grep -q '^problem' <<<"$events" && fail "speech and sound: a problem in <<$events>>"
# Without them nothing plays, and the log still shows what was said.
rm log.txt
./interpret --console prog.bas --speech-log log.txt </dev/null >/dev/null 2>err.txt ||
    fail "silent run: exit status $?"
grep -qE ' (voice|tone|beep|click)' log.txt && fail "silent run: <<$(cat log.txt)>>"
grep -q ' speak dva' log.txt || fail "silent run: no speech logged in <<$(cat log.txt)>>"

# A sound device that cannot be opened is said once; the run goes on without sound and speech.
ALSOFT_CONF=/dev/null ALSOFT_DRIVERS=nosuchdriver ./interpret --console prog.bas --sound \
    --speech </dev/null >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "no device: exit status $status"
[ "$(cat out.txt)" = raz ] || fail "no device: printed <<$(cat out.txt)>>"
grep -q '^interpret: sound stays off: ' err.txt && grep -q '^interpret: speech stays off: ' err.txt &&
    [ "$(wc -l <err.txt)" = 2 ] || fail "no device: said <<$(cat err.txt)>>"

# Speech and sound belong to the console run: elsewhere they are refused before anything starts.
for arguments in '--speech' '--sound prog.bas' '--speech --sound' '--speech --console'; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    ./interpret $arguments </dev/null >out.txt 2>err.txt
    status=$?
    [ "$status" = 2 ] || fail "refused $arguments: exit status $status"
    [ -s out.txt ] && fail "refused $arguments: printed <<$(cat out.txt)>>"
    grep -qE '^interpret: --(speech|sound) is valid only with --console FILE.bas$|^interpret: --console needs the name of a BASIC program$' err.txt ||
        fail "refused $arguments: said <<$(cat err.txt)>>"
done

[ $failed = 0 ] && echo "console: passed"
exit $failed
