#!/usr/bin/env bash
# "+ ID3 tag" in a tree window (offscreen) over an alphabetised tree of 10,000 tagged MP3
# files in 100 folders, side by side with kvastra-cli info --json reading the same files.
# Prints both times (best of 3, files in the page cache) and the ratio window pass / info
# (target: below 1.5; the tree pass should add little to the reading).
# Usage: bench/id3_pass_vs_info.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
cli=$build/src/cli/kvastra-cli
pass=$build/bench/bench_id3_window
for tool in "$cli" "$pass"; do
    [ -x "$tool" ] || { echo "build the benchmarks first ($tool missing)" >&2; exit 1; }
done
command -v bc > /dev/null || apt-get install -y bc > /dev/null

data=/tmp/kvastra-bench/id3-tree
if [ ! -f "$data.done" ]; then
    rm -rf "$data"
    python3 - "$data" <<'PY'
import os, sys
root = sys.argv[1]
frame = b"\xff\xfb\x90\x64" + bytes(413)          # MPEG 1 layer III, 128 kbit/s, 417 bytes
def tag(title, artist):
    return (b"TAG" + title.ljust(30, b"\0") + artist.ljust(30, b"\0") + b"Album".ljust(30, b"\0")
            + b"2001" + b"".ljust(30, b"\0") + b"\x11")
for album in range(100):
    folder = os.path.join(root, "Artist %02d" % (album // 10), "Album %03d" % album)
    os.makedirs(folder)
    for track in range(100):
        with open(os.path.join(folder, "track %02d.mp3" % track), "wb") as f:
            f.write(frame * 12 + tag(b"Title %d" % track, b"Artist %d" % (album // 10)))
PY
    touch "$data.done"
fi
find "$data" -name '*.mp3' -print0 | xargs -0 cat > /dev/null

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
read -r _ nodes annotated < <("$pass" "$data")
printf 'tree nodes: %s, MP3 nodes annotated: %s\n' "$nodes" "$annotated"
printf 'kvastra-cli info --json:      %.3f s\n' "$info"
printf '"+ ID3 tag" in a window:      %.3f s\n' "$window"
printf 'ratio window pass / info:     %.2f\n' "$(echo "$window / $info" | bc -l)"
