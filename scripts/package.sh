#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/interpret_VERSION_ARCH.deb.
# Install it with: sudo apt install ./build/interpret_*.deb
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/setup.sh"
installmissing $buildpackages $packagepackages
build "$root/build"
cmake --build "$root/build" --target package >/dev/null || exit 1
ls "$root"/build/interpret_*.deb
