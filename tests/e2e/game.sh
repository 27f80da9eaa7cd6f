#!/usr/bin/env bash
# The real program as a person uses it: under Xvfb, driven with real key presses, heard through
# OpenAL's wave output (a WAV file), with a private PulseAudio null sink and a private
# speech-dispatcher for the speech service. Plays a game to an interruption, quits, reviews the
# screen (the interface in Czech, as on a first start), ends with Alt+F4, then checks the speech log, the signals in the WAV, ram.dat and the
# settings file.
# Usage: game.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zove2e-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    echo "--- speech log"; cat "$work/speech.log" 2>/dev/null
    echo "--- program output"; cat "$work/program.out" 2>/dev/null
    exit 1
}
for tool in Xvfb xdotool pulseaudio speech-dispatcher python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done

# The program in a folder of its own: its settings file is written beside it.
mkdir -p "$work/run" "$work/home" "$work/conf/modules" "$work/log"
cp "$interpret" "$runfolder"/sounds.dat "$runfolder"/*.ebt "$runfolder"/*.eky "$work/run/"

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

speechenv=(HOME="$work/home" XDG_RUNTIME_DIR="$work/home" PULSE_SERVER="unix:$work/native")
env "${speechenv[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" -L module-null-sink \
    >/dev/null 2>&1 &
pids+=($!)
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$work/conf/modules/"
printf '%s\n' 'AudioOutputMethod "pulse"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
    'DefaultModule espeak-ng' 'DefaultLanguage "sk"' >"$work/conf/speechd.conf"
for _ in $(seq 100); do [ -S "$work/native" ] && break; sleep 0.1; done
env "${speechenv[@]}" speech-dispatcher -s -t 0 -c unix_socket -S "$work/sock" -C "$work/conf" \
    -L "$work/log" -P "$work/sd.pid" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/sock" ] && break; sleep 0.1; done

printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/out.wav" >"$work/alsoft.conf"
(cd "$work/run" && exec env ALSOFT_CONF="$work/alsoft.conf" SPEECHD_ADDRESS="unix_socket:$work/sock" \
    QT_QPA_PLATFORM=xcb ./interpret --speech-log "$work/speech.log" >"$work/program.out" 2>&1) &
program=$!
pids+=($program)

# waitfor PATTERN SECONDS: until the speech log has a line matching PATTERN.
waitfor() {
    for _ in $(seq $(($2 * 10))); do
        grep -q -- "$1" "$work/speech.log" 2>/dev/null && return 0
        kill -0 "$program" 2>/dev/null || fail "the program ended while waiting for '$1'"
        sleep 0.1
    done
    fail "nothing matching '$1' was said within $2 s"
}
key() { xdotool key --clearmodifiers "$@"; }

window=$(xdotool search --sync --name "^interpret - " | head -n1)
[ -n "$window" ] || fail "no main window"
xdotool windowfocus --sync "$window"
sleep 0.5

key ctrl+s
waitfor " speak pravidl" 30
key space
waitfor " speak zvol stupe" 20
key 1
waitfor " tone [0-9]* set [0258] 300 ms" 20
key minus
waitfor " speak chce" 30
key x
waitfor " speak hotovo" 30
key Up
waitfor " speak-nowait Obrazovka" 10
key Down F2
waitfor " speak řádek" 10
key Escape
waitfor " speak konec obrazovky" 10
key alt+F4
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "Alt+F4 did not end the program"

# What was said, in order.
python3 - "$work/speech.log" <<'PY' || fail "the speech log is not in the expected order"
import sys
lines = [l.split(' ', 1)[1].rstrip('\n') for l in open(sys.argv[1], encoding='utf-8')]
expected = ['speak dobr', 'speak HRA, ciele.', 'speak pravidlá, hociktorá klávesa okrem medzerníka.',
            'speak zvol stupeň náročnosti.', 'tone ', 'speak čas;',
            'speak chceš končiť? stlač hociktorú klávesu okrem medzerníka.',
            'speak áno. ďakujem. počet hier,', 'speak 1', 'speak hotovo',
            'speak-nowait Obrazovka', 'speak řádek', 'speak konec obrazovky']
at = 0
for line in lines:
    if at < len(expected) and line.startswith(expected[at]):
        at += 1
if at < len(expected):
    print('missing from the speech log, in order:', expected[at])
    sys.exit(1)
print('speech log: %d lines, all %d expected events in order' % (len(lines), len(expected)))
PY

# The opening melody's five notes, heard at their frequencies.
melody=$(grep -m5 " tone [0-9]* set 0 " "$work/speech.log" | awk '{print $1 ":" $3}')
python3 "$here/wavsignals.py" "$work/out.wav" $melody || fail "the signals are not at their frequencies"

size=$(stat -c %s "$work/run/ram.dat" 2>/dev/null || echo 0)
[ "$size" -eq 65536 ] || fail "ram.dat has $size bytes, not 65536"
grep -qi '^voiceallowed=1' "$work/run/interpret.ini" || fail "the settings file lacks voiceallowed=1"
grep -qi '^person=.' "$work/run/interpret.ini" || fail "the settings file names no voice"
echo "end-to-end: passed"
