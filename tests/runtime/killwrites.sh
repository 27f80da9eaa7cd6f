#!/usr/bin/env bash
# Kills a program at random moments while it writes ram.dat and the settings file, many times:
# each file must always be whole, either the old one or the new one, never half-written.
# Usage: killwrites.sh WRITELOOP [KILLS]
set -u
writeloop=$1
kills=${2:-200}
work=$(mktemp -d /tmp/zovkill-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
broken=0
for i in $(seq "$kills"); do
    "$writeloop" >started 2>/dev/null &
    pid=$!
    until [ -s started ]; do sleep 0.001; done
    # A random moment within the next 30 ms of writing.
    sleep "0.0$(printf '%02d' $((RANDOM % 30)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -f started
    size=$(stat -c %s ram.dat)
    if [ "$size" -ne 65536 ] || { [ -n "$(tr -d A <ram.dat)" ] && [ -n "$(tr -d B <ram.dat)" ]; }; then
        echo "kill $i: ram.dat is not whole ($size bytes)"
        broken=$((broken + 1))
    fi
    if ! grep -qx '\[kill\]' writeloop.ini || ! grep -qE '^count=[0-9]+$' writeloop.ini; then
        echo "kill $i: the settings file is not whole:"
        cat writeloop.ini
        broken=$((broken + 1))
    fi
done
leftovers=$(ls | grep -cvE '^(ram\.dat|writeloop\.ini)$')
echo "$kills kills: $broken broken files, $leftovers temporary files left beside them"
[ "$broken" -eq 0 ]
