#!/usr/bin/env bash
# The Debian package as a user gets it: built from BUILD with CPack, unpacked with dpkg-deb -x into
# a scratch root (nothing is installed into this machine), and started from there under Xvfb with
# a scratch home as its current folder, no XDG variables but a runtime folder of its own, and no
# speech daemon (see tests/e2e/session.sh). Checks the package's files and dependencies, --help
# and --version without a display, then plays the opening of the game, turns the sound signals
# down in the Sounds dialog, ends with Alt+F4, and checks the speech log, the melody in the WAV,
# that no speech daemon was started, the settings file and ram.dat in the home's XDG folders, and
# that nothing was written into the scratch root.
# Usage: package.sh BUILD
set -u
build=$1
interpret=
runfolder=
. "$(dirname "$0")/../e2e/session.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps file; do command -v "$tool" >/dev/null || fail "$tool is missing"; done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.out" 2>&1 ||
    { cat "$work/cpack.out"; fail "cpack could not build the package"; }
deb=$(ls "$work"/package/interpret_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack left no package"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libespeak-ng1 libopenal1 libspeechd2 libc6 qt6-qpa-plugins \
    espeak-ng-data fonts-dejavu-core; do
    grep -q "\b$needed\b" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

suggests=$(dpkg-deb -f "$deb" Suggests)
for suggested in orca brltty; do
    grep -q "\b$suggested\b" <<<"$suggests" || fail "the package does not suggest $suggested: $suggests"
done

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb could not unpack $deb"
for file in usr/bin/interpret usr/lib/interpret/interpretwindow usr/lib/interpret/interpretengines \
    usr/share/interpret/czech.ebt usr/share/interpret/czech.eky \
    usr/share/interpret/english.eky usr/share/interpret/slovak.eky usr/share/interpret/sounds.dat \
    usr/share/man/man1/interpret.1.gz usr/share/doc/interpret/README.md \
    usr/share/doc/interpret/basic.md \
    usr/share/doc/interpret/copyright usr/share/doc/interpret/changelog.gz \
    usr/share/applications/interpret.desktop usr/share/icons/hicolor/scalable/apps/interpret.svg \
    usr/share/metainfo/interpret.metainfo.xml; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
source=$(cd "$(dirname "$0")/../.." && pwd)
if [ -d "$source/data/programs" ]; then
    [ -d "$root/usr/share/interpret/programs" ] || fail "the package lacks the example programs"
fi
grep -qx 'Exec=interpret %f' "$root/usr/share/applications/interpret.desktop" ||
    fail "the desktop entry does not start interpret with a file"
grep -qx 'MimeType=text/x-basic;' "$root/usr/share/applications/interpret.desktop" &&
    grep -q '<glob pattern="\*.bas"/>' "$root/usr/share/mime/packages/interpret.xml" ||
    fail "the desktop entry does not open BASIC programs (*.bas, text/x-basic)"

# The installed documentation speaks of the installed program only, and the manual page names every
# key, the environment it reads and every kind of speech-log line.
guide=$root/usr/share/doc/interpret/README.md
grep -n 'run\.sh\|build/\|\./interpret' "$guide" && fail "the installed README points into the source tree"
grep -q '/usr/share/interpret/programs' "$guide" || fail "the installed README does not say where the examples are"
for topic in Orca BRLTTY 'Ctrl+O' '~/.config/interpret' basic.md; do
    grep -qF "$topic" "$guide" || fail "the installed README does not speak of $topic"
done
manual=$(zcat "$root/usr/share/man/man1/interpret.1.gz")
for word in Ctrl+S Ctrl+O Ctrl+Break Ctrl+B Ctrl+D Ctrl+H Ctrl+P Ctrl+E Ctrl+R Ctrl+L Alt+F4 \
    '\-\-console' '\-\-speech\-log' '\-\-speech' '\-\-sound' '\-\-help' '\-\-version' \
    BRLAPI_HOST XDG_CONFIG_HOME XDG_DATA_HOME SPEECHD_ADDRESS HOME LANG Orca BRLTTY \
    speak 'speak\-nowait' char stop tone beep click message braille problem voice; do
    grep -qF -- "$word" <<<"$manual" || fail "the manual page does not name $word"
done

# The guide's console example, with the installed paths of the scratch root.
example=$(grep -E '^    printf .*\| interpret --console ' "$guide" | head -n1)
[ -n "$example" ] || fail "the installed README has no console example"
example=${example#    }
( cd "$work" && PATH="$root/usr/bin:$PATH" HOME="$work/examplehome" XDG_CONFIG_HOME= XDG_DATA_HOME= \
    bash -c "${example//\/usr\/share\/interpret/$root/usr/share/interpret}" >"$work/example.out" 2>&1 ) ||
    fail "the guide's example failed: $(cat "$work/example.out")"
grep -q 'výsledok je 42' "$work/example.out" || fail "the guide's example printed: $(cat "$work/example.out")"

# --help and --version answer without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/interpret" --help >"$work/help.txt" 2>&1 ||
    fail "interpret --help failed: $(cat "$work/help.txt")"
head -n1 "$work/help.txt" | grep -q '^Usage: interpret ' || fail "interpret --help: $(head -n3 "$work/help.txt")"
env -u DISPLAY "$root/usr/bin/interpret" --version | grep -q '^interpret [0-9]' ||
    fail "interpret --version prints no version"

# Without a display the window is not tried: one line with the two ways that work, exit 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/interpret" >"$work/nodisplay.txt" 2>&1
status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/nodisplay.txt")" = 1 ] &&
    grep -q -- "--console" "$work/nodisplay.txt" && grep -q "xvfb-run -a" "$work/nodisplay.txt" ||
    fail "without a display: exit status $status, said <<$(cat "$work/nodisplay.txt")>>"

# What the scratch root holds before the program runs: every path, its size and its time.
snapshot() { (cd "$root" && find . -printf '%p %s %T@\n' | sort); }
snapshot >"$work/root.before"

# A newcomer's machine: no speech daemon runs and none is named. With "Use SAPI5 voice" off (the
# first start's choice) the program must not start one: the game speaks with eSpeak NG.
home=$work/user
programfile=$root/usr/bin/interpret
startfolder=$home
mkdir -p "$home" "$work/userruntime"
chmod 700 "$work/userruntime"
speechdenv=()
startdisplay
startaudio
startaccessibility
startprogram "${a11yenv[@]}" HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= \
    XDG_RUNTIME_DIR="$work/userruntime"

playshortgame

# Sounds: the volume bar a page (10 dB) down, then OK.
sleep 1
key ctrl+d
sounds=$(visiblewindow "^Nastaven.* zvuk") || fail "the Sounds dialog is not shown"
key alt+l
key Page_Down
for _ in $(seq 50); do grep -q " tone 1000 set 1 100 ms" "$work/speech.log" && break; sleep 0.1; done
sleep 0.6
key Return
closed "$sounds"
endprogram

python3 "$here/speechorder.py" "$work/speech.log" \
    "speak dobr" "speak HRA, ciele." "speak pravidlá, hociktorá klávesa okrem medzerníka." \
    "speak zvol stupeň náročnosti." "tone " "speak čas;" \
    "speak chceš končiť? stlač hociktorú klávesu okrem medzerníka." "speak hotovo" \
    "tone 1000 set 1 100 ms" || fail "the speech log is not in the expected order"
melody=$(grep -m5 " tone [0-9]* set 0 " "$work/speech.log" | awk '{print $1 ":" $3}')
python3 "$here/wavsignals.py" "$work/out.wav" $melody || fail "the melody is not at its frequencies"

# No speech daemon was started for the user: none has the user's runtime folder, none left its
# files there, and the program said nothing of one.
for daemon in $(pgrep -x speech-dispatch); do
    if tr '\0' '\n' <"/proc/$daemon/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$work/userruntime"; then
        kill "$daemon"
        fail "the program started a speech daemon (process $daemon)"
    fi
done
[ -e "$work/userruntime/speech-dispatcher" ] && fail "a speech daemon left its files in the user's runtime folder"
grep -qi 'speech api 5\|dispatcher' "$work/program.out" "$work/speech.log" &&
    fail "the program spoke of a speech daemon: $(grep -i 'speech api 5\|dispatcher' "$work/program.out" "$work/speech.log")"

settings=$home/.config/interpret/interpret.ini
ram=$home/.local/share/interpret/ram.dat
grep -qi '^sndvolume=-1000$' "$settings" 2>/dev/null || fail "$settings lacks sndvolume=-1000"
size=$(stat -c %s "$ram" 2>/dev/null || echo 0)
[ "$size" -eq 65536 ] || fail "$ram has $size bytes, not 65536"
[ "$(stat -c %a "$home/.config/interpret")" = 700 ] || fail "the settings folder is not the owner's only"
snapshot >"$work/root.after"
diff "$work/root.before" "$work/root.after" >"$work/root.diff" ||
    { cat "$work/root.diff"; fail "the program wrote into the scratch root"; }
extra=$(cd "$home" && find . -mindepth 1 | grep -v '^\./\.config\|^\./\.local' | head)
[ -z "$extra" ] || fail "the program wrote into its current folder: $extra"
echo "package: passed"
