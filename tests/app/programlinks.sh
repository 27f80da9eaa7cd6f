#!/usr/bin/env bash
# What each program loads when it starts: `interpret` (the command line and console runs) no window
# system and no engine; the engines program of console runs no window system, no speech service
# and no braille display.
# Usage: programlinks.sh INTERPRET INTERPRETENGINES
set -u
failed=0
# refuses PROGRAM PATTERN: fails when a library the program needs matches PATTERN.
refuses() {
    local needed
    needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$needed" ] || { echo "FAIL: no libraries read from $1"; failed=1; return; }
    if grep -E "$2" <<<"$needed"; then
        echo "FAIL: ${1##*/} needs the libraries above"
        failed=1
    fi
}
refuses "$1" 'Qt|espeak|openal|speechd|brlapi|zip|sndfile|X11|xcb'
refuses "$2" 'Qt|speechd|brlapi|X11|xcb'
[ $failed = 0 ] && echo "programlinks: passed"
exit $failed
