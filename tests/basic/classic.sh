#!/usr/bin/env bash
# Classic programs beside an independent GW-BASIC: every program of tests/basic/classic runs in
# interpret --console and in pcbasic (a GW-BASIC emulator) with the same standard input (NAME.in
# when there is one), and the two print-outs must be the same character for character. A run
# error is part of the print-out: pcbasic writes it on the screen, interpret on standard error.
# Trailing blanks of a line are dropped on both sides (the console writes none), and so are
# pcbasic's carriage returns and the 0xFF it ends with.
# Usage: classic.sh INTERPRET PROGRAMSFOLDER
set -u
if ! command -v pcbasic >/dev/null 2>&1; then
    echo "SKIP: pcbasic is not installed (Debian package python3-pcbasic)"
    exit 0
fi
work=$(mktemp -d /tmp/zovclassic-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/interpret"
printf '[environment]\nlanguage=2000\n' >"$work/interpret.ini"
failed=0
cleaned() { tr -d '\r\377' | sed 's/ *$//'; }
for program in "$2"/*.bas; do
    name=$(basename "$program" .bas)
    input=/dev/null
    [ -f "$2/$name.in" ] && input="$2/$name.in"
    # Each side runs in a folder of its own, so that neither sees the files the other made.
    mkdir "$work/$name.pcbasic" "$work/$name" &&
        cp "$program" "$work/$name.pcbasic/PROG.BAS" && cp "$program" "$work/$name/PROG.BAS"
    # pcbasic reads nothing from a terminal or /dev/null: its input always comes through a pipe.
    (cd "$work/$name.pcbasic" && cat "$input" | timeout 300 pcbasic PROG.BAS -n -q 2>/dev/null) |
        cleaned >"$work/$name.theirs"
    (cd "$work/$name" && tr -d '\r' <"$input" | timeout 60 ../interpret --console PROG.BAS 2>&1) |
        cleaned >"$work/$name.ours"
    if ! diff -u "$work/$name.theirs" "$work/$name.ours" >"$work/$name.diff"; then
        echo "FAIL: $name differs from pcbasic (- pcbasic, + interpret):"
        cat "$work/$name.diff"
        failed=1
    fi
done
exit $failed
