#!/usr/bin/env bash
# interpret --console as a script uses it: the screen's lines on standard output, answers and keys
# from standard input, the error on standard error, and the exit status.
# Usage: console.sh INTERPRET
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
10 PRINT "součet";: INPUT A, B
20 PRINT "je ";A+B
30 K$=INKEY$: IF K$="" THEN 30
40 PRINT "klávesa ";K$, "a";
50 PRINT "konec"
BAS
check "a run to its end" 0 '2,3\nž' 'součet? 2,3\nje 5\nklávesa ž akonec' ''

printf '10 PRINT "raz"\n20 PRINT 1/0\n30 PRINT "dva"\n' >prog.bas
check "a run error" 1 '' 'raz' 'Division by zero in 20'

printf '10 INPUT A$\n' >prog.bas
check "the end of input at INPUT" 1 '' '?' 'Input past end in 10'

printf '10 PRINT "raz"\n20 PRINT (\n' >prog.bas
check "a load error" 2 '' '' 'Error in line 20: expected an expression.'

rm prog.bas
check "a missing file" 2 '' '' 'Cannot read the file prog.bas.'

# A screen full of lines scrolls; every line still reaches standard output once.
printf '10 FOR I=1 TO 30: PRINT I: NEXT I\n' >prog.bas
check "thirty lines" 0 '' "$(seq 30 | tr '\n' '|' | sed 's/|$//; s/|/\\n/g')" ''

[ $failed = 0 ] && echo "console: passed"
exit $failed
