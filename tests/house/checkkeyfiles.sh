#!/usr/bin/env bash
# Fails when data/*.eky differ from what data/makekeyfiles.py writes: the key files are that
# script's output, and an edit by hand would be lost at its next run.
set -eu
data=$(cd "$(dirname "$0")/../../data" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && python3 "$data/makekeyfiles.py")
status=0
for made in "$scratch"/*.eky; do
    name=$(basename "$made")
    if ! cmp -s "$made" "$data/$name"; then
        echo "data/$name differs from what makekeyfiles.py writes"
        status=1
    fi
done
[ "$(ls "$data"/*.eky | wc -l)" -eq "$(ls "$scratch"/*.eky | wc -l)" ] ||
    { echo "data/ holds key files that makekeyfiles.py does not write"; status=1; }
[ $status -eq 0 ] && echo "$(ls "$scratch" | wc -l) key files are what makekeyfiles.py writes"
exit $status
