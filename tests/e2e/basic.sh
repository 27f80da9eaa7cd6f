#!/usr/bin/env bash
# A program of the user's own end to end: `interpret programs/klavesy.bas` under Xvfb (see
# session.sh), its name in the title, Start with real key presses: two letters sound their tones
# and are said, "-" ends the program and the terminal says it is ready. A second Start is ended by
# Ctrl+Break in its key loop, with the message and the line said. Then Alt+F4, and the checks: the
# speech log's order, the opening tone at its frequency in the WAV, and the choice kept in the
# settings file.
# A key's own tone may be cut short by the next key event, as any key ends a sounding tone; the
# WAV is checked at the program's opening tone, which no key meets.
# Usage: basic.sh INTERPRET RUNFOLDER
set -u
interpret=$1
runfolder=$2
. "$(dirname "$0")/session.sh"

# The program with a BASIC program named on its command line; the title starts with its name.
startbasic() {
    printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/out.wav" >"$work/alsoft.conf"
    # A first start speaks the language of the locale: this session is a Czech user's.
    (cd "$work/run" && exec env -u LC_ALL ALSOFT_CONF="$work/alsoft.conf" SPEECHD_ADDRESS="unix_socket:$work/sock" \
        QT_QPA_PLATFORM=xcb LC_MESSAGES=cs_CZ.UTF-8 ./interpret --speech-log "$work/speech.log" "$1" >"$work/program.out" 2>&1) &
    program=$!
    pids+=($program)
    window=$(xdotool search --sync --name "^${1##*/} - interpret - " | head -n1)
    [ -n "$window" ] || fail "no main window titled with ${1##*/}"
    xdotool windowfocus --sync "$window"
    sleep 0.5
}

startdisplay
startaudio
startspeech
[ -f "$runfolder/programs/klavesy.bas" ] || fail "the build did not copy the example programs"
mkdir -p "$work/run/programs"
cp "$runfolder"/programs/*.bas "$work/run/programs/"
startbasic programs/klavesy.bas

key ctrl+s
waitfor " speak stlač klávesu" 30
key a
waitfor " tone 220 set 0 200 ms" 10
key b
waitfor " tone 240 set 0 200 ms" 10
waitfor " speak b$" 10
key minus
waitfor " speak koniec prieskumu." 10
waitfor " speak hotovo" 10

mark=$(loglines)
key ctrl+s
waitafter "$mark" " speak stlač klávesu" 30
sleep 0.5
key ctrl+Pause
waitafter "$mark" " speak .* 50$" 10
waitafter "$mark" " speak hotovo" 10
endprogram

python3 "$here/speechorder.py" "$work/speech.log" "tone 440 set 0 300 ms" \
    "speak stlač klávesu. číslice vyberú sadu vĺn, pomlčka skončí." "tone 220 set 0 200 ms" \
    "speak a" "tone 240 set 0 200 ms" "speak b" "speak koniec prieskumu." "speak hotovo" \
    "speak stlač klávesu. číslice vyberú sadu vĺn, pomlčka skončí." "speak hotovo" ||
    fail "the speech log is not in the expected order"
grep -q " speak \(Přerušeno v řádku\|Prerušené v riadku\|Break in\) 50$" "$work/speech.log" ||
    fail "Ctrl+Break did not say where the program stopped"

opening=$(grep -m1 " tone 440 set 0 300 ms" "$work/speech.log" | awk '{print $1 ":" $3}')
python3 "$here/wavsignals.py" "$work/out.wav" $opening || fail "the program's tone is not heard"

python3 - "$work/run/interpret.ini" "$work" <<'PY' || fail "the settings file does not keep the program"
import configparser, sys
ini = configparser.ConfigParser()
ini.read(sys.argv[1], encoding='cp1250')
# Kept as an absolute path, so that a start from any folder finds it.
if ini.get('program', 'file', fallback=None) != sys.argv[2] + '/run/programs/klavesy.bas':
    sys.exit('file in [program] is %r' % ini.get('program', 'file', fallback=None))
PY
echo "end-to-end BASIC program: passed"
