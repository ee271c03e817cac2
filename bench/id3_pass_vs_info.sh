#!/usr/bin/env bash
# "+ ID3 tag" in a tree window (offscreen) over an alphabetised tree of 10,000 tagged MP3
# files in 100 folders, side by side with kvastra-cli info --json reading the same files.
# Prints both times (best of 3, files in the page cache) and the ratio window pass / info
# (target: below 1.5; the tree pass should add little to the reading).
# Usage: bench/id3_pass_vs_info.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
source bench/common.sh
bench_cli "$build"
pass=$build/bench/bench_id3_window
[ -x "$pass" ] || { echo "build the benchmarks first ($pass missing)" >&2; exit 1; }

mp3_collection

best() {
    local best=""
    for _ in 1 2 3; do
        local t
        t=$("$@")
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
time_info() {
    local start end
    start=$(date +%s.%N)
    find "$data" -name '*.mp3' -print0 | xargs -0 "$cli" info --json > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
time_pass() {
    "$pass" "$data" | cut -d' ' -f1
}

info=$(best time_info)
window=$(best time_pass)
read -r _ nodes annotated _ < <("$pass" "$data")
printf 'tree nodes: %s, MP3 nodes annotated: %s\n' "$nodes" "$annotated"
printf 'kvastra-cli info --json:      %.3f s\n' "$info"
printf '"+ ID3 tag" in a window:      %.3f s\n' "$window"
printf 'ratio window pass / info:     %.2f\n' "$(echo "$window / $info" | bc -l)"
