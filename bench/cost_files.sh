#!/bin/sh
# Peak memory and CPU time of decoding each small-but-costly file, one process per file.
#   bench/cost_files.sh [BUILD_DIR] [FILES_DIR]
# Without FILES_DIR the files are the ones the codec's tests build, written by write_cost_files
# into a folder removed at the end.
build=${1:-build}
dir=${2:-}
if [ -z "$dir" ]; then
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    "$build/bench/write_cost_files" "$dir" || exit 1
fi
if [ ! -d "$dir" ]; then
    echo "no cost files in $dir" >&2
    exit 1
fi
printf '%-40s %12s %10s  %s\n' file "peak RSS KB" "CPU s" outcome
# The files of every format the codec reads, by the extensions of its table of formats.
for ext in $("$build/bench/decode_cost" --extensions); do
    for f in "$dir"/*."$ext"; do
        [ -f "$f" ] || continue
        out=$(/usr/bin/time -f '%M %U %S' "$build/bench/decode_cost" "$f" 2>&1)
        outcome=$(printf '%s\n' "$out" | grep -v '^[0-9]* [0-9.]* [0-9.]*$' | sed 's/.*: //' | tail -1)
        set -- $(printf '%s\n' "$out" | tail -1)
        printf '%-40s %12s %10s  %s\n' "$(basename "$f")" "$1" "$(echo "$2 + $3" | bc)" "$outcome"
    done
done
