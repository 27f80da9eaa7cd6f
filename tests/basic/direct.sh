#!/usr/bin/env bash
# The direct mode of interpret --console (no program named): each session of the folder, NAME.in,
# is a list of typed lines, run in a scratch folder of its own.
# - With NAME.out beside it, the print-out must be NAME.out: for sessions of line editing (EDIT,
#   AUTO, a line offered after a syntax error), where pcbasic's screen editor, fed from a pipe,
#   prints the edited screen line over again and cannot be compared; and for FILES, which names
#   the scratch folder (written FOLDER here) and the free space (written N).
# - Without it, the session also runs in pcbasic (a GW-BASIC emulator) and the two print-outs
#   must be the same character for character. pcbasic takes typed lines ended by CR LF. From its
#   print-out are dropped: the carriage returns of its line ends, the 0xFF byte it writes after
#   "Ok" and after messages (no character of the screen), and blanks at the ends of lines (the
#   console writes none). pcbasic prints no banner with -n; its first "Ok" is GW-BASIC's.
# Usage: direct.sh INTERPRET SESSIONSFOLDER
set -u
work=$(mktemp -d /tmp/zovdirect-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/interpret"
sessions=$(cd "$2" && pwd) # the sessions run from folders of their own
printf '[environment]\nlanguage=2000\n' >"$work/interpret.ini"
havepcbasic=1
command -v pcbasic >/dev/null 2>&1 || havepcbasic=0
failed=0
compared=0
cleaned() { tr -d '\r\377' | sed 's/ *$//'; }
for session in "$sessions"/*.in; do
    name=$(basename "$session" .in)
    folder="$work/$name"
    mkdir "$folder"
    (cd "$folder" && timeout 60 ../interpret --console <"$session" 2>&1) | cleaned >"$work/$name.ours"
    if [ -f "$sessions/$name.out" ]; then
        sed -e "s|$folder|FOLDER|" -e 's/^ [0-9]* Bytes free$/ N Bytes free/' "$work/$name.ours" \
            >"$work/$name.shown"
        if ! diff -u "$sessions/$name.out" "$work/$name.shown" >"$work/$name.diff"; then
            echo "FAIL: $name differs from $name.out (- expected, + interpret):"
            cat "$work/$name.diff"
            failed=1
        fi
        continue
    fi
    if [ $havepcbasic = 0 ]; then
        echo "SKIP: $name: pcbasic is not installed (Debian package python3-pcbasic)"
        continue
    fi
    mkdir "$folder.pcbasic"
    (cd "$folder.pcbasic" && sed 's/$/\r/' "$session" | timeout 300 pcbasic -n 2>/dev/null) |
        cleaned >"$work/$name.theirs"
    compared=$((compared + 1))
    if ! diff -u "$work/$name.theirs" "$work/$name.ours" >"$work/$name.diff"; then
        echo "FAIL: $name differs from pcbasic (- pcbasic, + interpret):"
        cat "$work/$name.diff"
        failed=1
    fi
done
echo "direct mode: $compared sessions compared with pcbasic"
exit $failed
