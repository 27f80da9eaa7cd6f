#!/usr/bin/env bash
# The longest round trip of an accessibility client's call while the terminal plays a level-1 game
# with its own voice (Start, the rules skipped, four rounds with two presses, "-", "x", until
# "ready"): a client reads the screen's text every 50 ms (tests/e2e/atspipoll.py). The anchor is
# the same client for as long against bench_barewindow, a bare Qt window with one text control.
# Under Xvfb with private buses and speech service (tests/e2e/session.sh); prints one row.
# Usage: bench/accessibilityroundtrip.sh BUILDFOLDER
set -u
build=$1
interpret=$build/run/interpret
runfolder=$build/run
. "$(dirname "$0")/../tests/e2e/session.sh"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing"

startall
poll() { # poll APPLICATION ROLE OUT: the client started, its process id in poller
    /usr/bin/python3 "$here/atspipoll.py" "$1" "$2" 50 "$3" &
    poller=$!
    pids+=($poller)
    for _ in $(seq 300); do grep -q '^ready$' "$3" 2>/dev/null && break; sleep 0.1; done
    grep -q '^ready$' "$3" || fail "the client found no $2 control in $1: $(cat "$3")"
}
finish() { # finish OUT: the client stopped, its longest round trip printed
    kill "$poller"
    for _ in $(seq 100); do grep -q '^{' "$1" && break; sleep 0.1; done
    python3 -c 'import json, sys
r = json.loads([l for l in open(sys.argv[1]) if l.startswith("{")][0])
print(r["longestms"] if r["longestms"] is not None and not r["failures"] else "nan", r["reads"], len(r["failures"]), r["medianms"])' "$1"
}

poll interpret terminal "$work/game.txt"
began=$(date +%s%N)
playthreerounds
read -r ours oursreads oursfailed oursmedian <<<"$(finish "$work/game.txt")"
seconds=$((($(date +%s%N) - began) / 1000000000))
endprogram

(cd "$work/run" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$build/bench/bench_barewindow" >/dev/null 2>&1) &
pids+=($!)
poll bench_barewindow "*" "$work/bare.txt"
# As long as the game took; the client's calls are the measurement, not this wait.
sleep "$seconds"
read -r anchor anchorreads anchorfailed anchormedian <<<"$(finish "$work/bare.txt")"

echo "a level-1 game of ${seconds} s: $oursreads reads, $oursfailed failed, median $oursmedian ms;" \
    "the bare window: $anchorreads reads, $anchorfailed failed, median $anchormedian ms"
python3 -c 'import sys
sys.path.insert(0, sys.argv[1])
ours, anchor = float(sys.argv[2]), float(sys.argv[3])
met = ours == ours and ours <= 100
cell = lambda v: "n/a" if v != v else "%.1f" % v
print("row\tlongest accessibility round trip in a level-1 game (ms)\t%s\t%s\t<= 100\t%s"
      % (cell(ours), cell(anchor) if anchor == anchor else "-", "yes" if met else "no"))' \
    "$here" "$ours" "$anchor"
