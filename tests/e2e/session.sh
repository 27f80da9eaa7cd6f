# Shared by the end-to-end scripts; sourced, not run. Gives each script a private session: Xvfb,
# a PulseAudio null sink, a speech-dispatcher speaking into it, and the real program in a folder of
# its own, heard through OpenAL's wave output (a WAV file) and logged with --speech-log. Everything
# started here is stopped again by process id when the script ends.
# Before sourcing: interpret and runfolder set (both empty for a program that is in place
# already). After: work, program, DISPLAY, speechdpid; programfile and startfolder, the program
# startprogram starts and the folder it starts it in, which a script may change before that.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/zove2e-XXXXXX)
pids=()
. "$(dirname "${BASH_SOURCE[0]}")/../support/ours.sh"
cleanup() {
    for pid in "${pids[@]}"; do ours "$pid" && kill "$pid" 2>/dev/null; done
    # One that does not end within 5 s (a speech-dispatcher whose module hangs) is killed.
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do ours "$pid" || break; sleep 0.1; done
        ours "$pid" && kill -9 "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    [ -n "${ZOV_E2E_KEEP:-}" ] && { echo "kept $work"; return; }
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
# The programs interpret becomes are found in lib/interpret beside its folder.
[ -n "$interpret" ] &&
    cp "$interpret" "$runfolder"/sounds.dat "$runfolder"/*.ebt "$runfolder"/*.eky "$work/run/" &&
    mkdir -p "$work/lib" && ln -s "$(cd "$(dirname "$interpret")/../lib/interpret" && pwd)" "$work/lib/interpret"
programfile=./interpret
startfolder=$work/run

# startdisplay: Xvfb on a free display number, answering. A server that does not come up (it
# happens now and then when many start at once) is stopped and another one started.
startdisplay() {
    local attempt server
    for attempt in 1 2 3; do
        : >"$work/display"
        exec 5>"$work/display"
        Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        server=$!
        pids+=($server)
        exec 5>&-
        for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
        export DISPLAY=":$(head -n1 "$work/display")"
        for _ in $(seq 50); do
            xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
        done
        echo "Xvfb did not answer (attempt $attempt)"
        kill "$server" 2>/dev/null
    done
    fail "no X display could be started"
}

# The private services get folders of their own and nothing of the session: a private runtime
# folder (PulseAudio refuses a shared one and keeps its pid file there), no X display and no D-Bus
# (a session bus autolaunched through the display, or PulseAudio's realtime request on the system
# bus, can hold its start for many seconds).
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
speechenv=(HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
    XDG_CACHE_HOME="$work/home/.cache" PULSE_SERVER="unix:$work/native"
    PULSE_RUNTIME_PATH="$work/runtime/pulse" PULSE_STATE_PATH="$work/home/.config/pulse"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/nobus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/nobus")

# The program reaches the private speech-dispatcher; a session without one empties speechdenv.
speechdenv=(SPEECHD_ADDRESS="unix_socket:$work/sock")

# waitservice NAME PID SOCKET LOG: until SOCKET accepts a connection. A service that ends at its
# start, or does not answer within 30 s (a busy machine slows a start down), fails the test with
# its own output.
waitservice() {
    local status
    for _ in $(seq 300); do
        [ -S "$3" ] && python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' \
            "$3" 2>/dev/null && return 0
        if ! kill -0 "$2" 2>/dev/null; then
            wait "$2"
            status=$?
            fail "$1 ended at its start (exit status $status); its output: $(cat "$4")"
        fi
        sleep 0.1
    done
    fail "$1 did not answer at $3 within 30 s; its output: $(cat "$4")"
}

# startaudio: the PulseAudio null sink the speech service plays into.
startaudio() {
    env -u DISPLAY -u WAYLAND_DISPLAY "${speechenv[@]}" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --use-pid-file=no -v \
        -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" -L module-null-sink \
        </dev/null >"$work/pulse.log" 2>&1 &
    pids+=($!)
    waitservice PulseAudio $! "$work/native" "$work/pulse.log"
}

# startspeech: a private speech-dispatcher with eSpeak NG; its process id in speechdpid.
startspeech() {
    cp /etc/speech-dispatcher/modules/espeak-ng.conf "$work/conf/modules/"
    printf '%s\n' 'AudioOutputMethod "pulse"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
        'DefaultModule espeak-ng' 'DefaultLanguage "sk"' >"$work/conf/speechd.conf"
    env -u DISPLAY -u WAYLAND_DISPLAY "${speechenv[@]}" speech-dispatcher -s -t 0 -c unix_socket \
        -S "$work/sock" -C "$work/conf" -L "$work/log" -P "$work/sd.pid" \
        </dev/null >"$work/speechd.log" 2>&1 &
    speechdpid=$!
    pids+=($speechdpid)
    waitservice speech-dispatcher $speechdpid "$work/sock" "$work/speechd.log"
}

# startaccessibility: a private session bus with the accessibility bus on it, so that the
# program's windows can be read as a screen reader reads them (atspi.py). Call it after
# startdisplay and before startprogram, and start the program with a11yenv.
startaccessibility() {
    command -v dbus-daemon >/dev/null && [ -x /usr/libexec/at-spi-bus-launcher ] ||
        fail "dbus-daemon or at-spi-bus-launcher is missing"
    dbus-daemon --session --nofork --print-address 1 >"$work/bus" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    pids+=($!)
    # Until the launcher owns its name: asking for it earlier would have the bus start another.
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true && break
        sleep 0.1
    done
    a11yenv=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
}

# startprogram [ENV=VALUE...]: the program, its window focused; its process id in program, its
# window (titled "interpret - ...", or with a chosen program's name before) in window.
startprogram() {
    printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/out.wav" >"$work/alsoft.conf"
    # A first start speaks the language of the locale: these sessions are a Czech user's.
    (cd "$startfolder" && exec env -u LC_ALL -u SPEECHD_ADDRESS ALSOFT_CONF="$work/alsoft.conf" "${speechdenv[@]}" \
        QT_QPA_PLATFORM=xcb LC_MESSAGES=cs_CZ.UTF-8 "$@" "$programfile" --speech-log "$work/speech.log" >"$work/program.out" 2>&1) &
    program=$!
    pids+=($program)
    window=$(xdotool search --sync --name "^([^ ]* - )?interpret - " | head -n1)
    [ -n "$window" ] || fail "no main window"
    xdotool windowfocus --sync "$window"
    sleep 0.5
}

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

# playshortgame: the opening of a game, each step waited for in the speech log: Start, the space
# bar skips the rules, level 1, "-" interrupts the first round, "x" quits, and "ready" is said.
playshortgame() {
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
}

# playthreerounds: a level-1 game of three rounds, space after the first and the third signal,
# then "-" interrupts the fourth and "x" quits; "ready" is waited for.
playthreerounds() {
    key ctrl+s
    waitfor " speak pravidl" 30
    key space
    waitfor " speak zvol stupe" 30
    key 1
    local lines round
    lines=$(loglines)
    for round in 1 2 3 4; do
        waitafter "$lines" " tone [0-9]* set [0258] 300 ms" 30
        lines=$(grep -n -- " tone [0-9]* set [0258] 300 ms" "$work/speech.log" | tail -n1 | cut -d: -f1)
        case $round in
        1 | 3) key space ;;
        4) key minus ;;
        esac
    done
    waitafter "$lines" " speak chce" 30
    key x
    waitafter "$lines" " speak hotovo" 30
}

# visiblewindow PATTERN: the shown window whose title matches PATTERN, waited for.
visiblewindow() {
    local found
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# closed WINDOW: waits until the dialog is hidden, and checks that the keys went back to the main
# window (Xvfb has no window manager to do it: the program does it itself).
closed() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || break
        sleep 0.1
    done
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" && fail "window $1 did not close"
    for _ in $(seq 20); do [ "$(xdotool getwindowfocus)" = "$window" ] && return 0; sleep 0.1; done
    fail "the keys did not go back to the main window after window $1 closed"
}

# startall [ENV=VALUE...]: the display, the audio, the speech service, the accessibility buses and
# the program, with the accessibility bridge on.
startall() {
    startdisplay
    startaudio
    startspeech
    startaccessibility
    startprogram "${a11yenv[@]}" "$@"
}

loglines() { wc -l <"$work/speech.log"; }
# waitafter LINES PATTERN SECONDS: as waitfor, for a line after the first LINES of the log.
waitafter() {
    for _ in $(seq $(($3 * 20))); do
        tail -n +$(($1 + 1)) "$work/speech.log" | grep -q -- "$2" && return 0
        kill -0 "$program" 2>/dev/null || fail "the program ended while waiting for '$2'"
        sleep 0.05
    done
    fail "nothing matching '$2' was logged within $3 s after line $1"
}

# saidinorder LINES PATTERN...: each PATTERN is logged, in the order given, after the first LINES
# lines of the log (each within 20 s).
saidinorder() {
    local mark=$1 pattern
    shift
    for pattern in "$@"; do
        waitafter "$mark" "$pattern" 20
        mark=$((mark + $(tail -n +$((mark + 1)) "$work/speech.log" | grep -n -m1 -- "$pattern" | cut -d: -f1)))
    done
}

# titled PATTERN WHAT: until the main window's title matches PATTERN (a grep pattern).
titled() {
    for _ in $(seq 200); do
        xdotool getwindowname "$window" | grep -q -- "$1" && return 0
        sleep 0.05
    done
    fail "$2: the title is $(xdotool getwindowname "$window")"
}

# focustitled TITLE WHAT: until the window with the keyboard has the title TITLE; its id in focused.
focustitled() {
    for _ in $(seq 200); do
        focused=$(xdotool getwindowfocus)
        [ "$(xdotool getwindowname "$focused" 2>/dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: the window with the keys is $(xdotool getwindowname "$(xdotool getwindowfocus)")"
}

# endprogram: Alt+F4, and the program must be gone within 5 s.
endprogram() {
    key alt+F4
    for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null && fail "Alt+F4 did not end the program"
    return 0
}
