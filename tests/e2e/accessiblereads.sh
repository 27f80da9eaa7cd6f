#!/usr/bin/env bash
# The window keeps answering the accessibility bus through a whole game: a client reads the
# screen's text every 50 ms (atspipoll.py) from before Start until "ready" is said, through the
# speech, the signals, the pause marks and the key waits of a level-1 game with the program's own
# voice; none of its calls may fail (the bus gives up on a call after 800 ms).
# Usage: accessiblereads.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing"

startall
/usr/bin/python3 "$here/atspipoll.py" interpret terminal 50 "$work/reads.txt" &
poller=$!
pids+=($poller)
for _ in $(seq 300); do grep -q '^ready$' "$work/reads.txt" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready$' "$work/reads.txt" || fail "the client found no terminal: $(cat "$work/reads.txt")"

playthreerounds

kill "$poller"
for _ in $(seq 100); do grep -q '^{' "$work/reads.txt" && break; sleep 0.1; done
endprogram
python3 - "$work/reads.txt" <<'PY' || fail "an accessibility call failed during the game"
import json, sys
result = json.loads([l for l in open(sys.argv[1]) if l.startswith('{')][0])
print('accessibility reads: %d, longest %s ms, median %s ms, failed %d'
      % (result['reads'], result['longestms'], result['medianms'], len(result['failures'])))
if result['failures'] or result['reads'] < 100:
    sys.exit('\n'.join(result['failures'][:10]) or 'too few reads')
PY
echo "end-to-end accessibility reads: passed"
