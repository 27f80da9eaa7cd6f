#!/usr/bin/env bash
# Fuzzes every loader of a file the program reads, one libFuzzer target after another.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (600 when not given); the targets are all of them when none is named.
# Builds build-fuzz with clang (configured once, then incrementally). Each target starts from its
# saved corpus tests/fuzz/<target>/ (and fuzz_basic also from the test programs of
# tests/basic/classic/), which it only reads; the inputs it finds go to
# build-fuzz/fuzz/<target>/new/, emptied at every run. To keep the useful ones, merge them into
# the saved corpus by hand:
#   build-fuzz/tests/<folder>/<target> -merge=1 tests/fuzz/<target> build-fuzz/fuzz/<target>/new
# Prints per target the seconds, the executions and the result. A crash, leak, timeout (10 s for
# one input) or running out of memory (2 GiB) leaves its input in build-fuzz/crashes/ and makes the
# exit status non-zero.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/setup.sh"

seconds=600
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi

# Every target and the tests/ folder that builds it.
declare -A folders=(
    [fuzz_profile]=settings
    [fuzz_brailletable]=input
    [fuzz_keyfile]=input
    [fuzz_soundbank]=sound
    [fuzz_ramdat]=runtime
    [fuzz_basic]=basic
)
alltargets="fuzz_profile fuzz_brailletable fuzz_keyfile fuzz_soundbank fuzz_ramdat fuzz_basic"
# Folders of tests whose files also seed a target, read only like the saved corpus.
declare -A seeds=(
    [fuzz_basic]=tests/basic/classic
)
# Options of single targets. ram.dat inputs may pass the 64 KiB of the image, so that the cut shows.
declare -A options=(
    [fuzz_ramdat]=-max_len=66000
)

targets=("$@")
[ ${#targets[@]} -eq 0 ] && read -r -a targets <<<"$alltargets"
for target in "${targets[@]}"; do
    if [ -z "${folders[$target]:-}" ]; then
        echo "Unknown fuzz target: $target (the targets: $alltargets)"
        exit 2
    fi
done

installmissing $buildpackages clang
build="$root/build-fuzz"
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja >/dev/null || exit 1
fi
if ! grep -q '^CMAKE_CXX_COMPILER_ID:.*Clang\|CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt"; then
    echo "$build is not configured with clang; remove it and run this again"
    exit 1
fi
ninja -C "$build" -j2 "${targets[@]}" >"$build/fuzz-build.log" 2>&1 ||
    { cat "$build/fuzz-build.log"; exit 1; }

crashes="$build/crashes"
mkdir -p "$crashes"
status=0
printf '%-18s %8s %12s  %s\n' target seconds executions result
for target in "${targets[@]}"; do
    corpus="$root/tests/fuzz/$target"
    scratch="$build/fuzz/$target"
    rm -rf "$scratch/new" "$scratch/work"
    mkdir -p "$corpus" "$scratch/new" "$scratch/work"
    log="$scratch/log.txt"
    binary="$build/tests/${folders[$target]}/$target"
    started=$(date +%s)
    # The loaders that take a file read it from the working folder: a scratch one.
    (cd "$scratch/work" && "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashes/$target-" ${options[$target]:-} \
        "$scratch/new" "$corpus" ${seeds[$target]:+"$root/${seeds[$target]}"}) >"$log" 2>&1
    code=$?
    elapsed=$(($(date +%s) - started))
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ $code -eq 0 ]; then
        result="no crash"
    else
        status=1
        artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
        result="FAILED (exit $code): ${artifact:-no input saved}; log $log"
    fi
    printf '%-18s %8s %12s  %s\n' "$target" "$elapsed" "${executions:-?}" "$result"
done
exit $status
