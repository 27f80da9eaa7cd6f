#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the build with
# the address and undefined behaviour sanitizers.
set -u
root=$(cd "$(dirname "$0")" && pwd)
. "$root/scripts/setup.sh"
installmissing $buildpackages $runpackages $testpackages $packagepackages
status=0
build "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j2 || status=1
# The Debian package, checked as Debian checks packages: an error fails the run.
cmake --build "$root/build" --target package >/dev/null &&
    lintian --fail-on error "$root"/build/interpret_*.deb ||
    status=1
build "$root/build-sanitize" -DZOV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure -j2 || status=1
"$root/scripts/fuzz.sh" 20 || status=1
exit $status
