#!/usr/bin/env bash
# Installs what is missing, builds, and starts the talking terminal in its folder of data files.
set -u
root=$(cd "$(dirname "$0")" && pwd)
. "$root/scripts/setup.sh"
installmissing $buildpackages $runpackages
build "$root/build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to open the window on; start it on a virtual one: xvfb-run -a $0"
    exit 1
fi
cd "$root/build/run" && exec ./interpret "$@"
