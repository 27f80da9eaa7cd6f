#!/usr/bin/env bash
# The console examples of the README, run exactly as written in the folder it names (build/run),
# must end well: each indented line that pipes into ./interpret --console exits 0.
# Usage: readme.sh SOURCEFOLDER RUNFOLDER
set -u
readme=$1/README.md
cd "$2" || { echo "no run folder $2"; exit 1; }
count=0
while IFS= read -r line; do
    command=${line#    }
    command=${command%%  #*}
    count=$((count + 1))
    output=$(ALSOFT_DRIVERS=null timeout 60 bash -c "$command" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || { printf '%s\nexited %d:\n%s\n' "$command" "$status" "$output"; exit 1; }
    echo "ok: $command"
done < <(grep -E '^    [^ ].*\| \./interpret --console ' "$readme")
[ "$count" -gt 0 ] || { echo "the README has no console example"; exit 1; }
