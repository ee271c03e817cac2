#!/usr/bin/env bash
# kvastra-cli info --json over 2,000 generated MP3 files that each start with a 256 KB
# ID3v2 tag (filled with picture-like random bytes), side by side with the Debian tool
# mp3info reading the same files (-x: with the technical frame data). Prints both times
# (best of 3, files in the page cache) and the ratio kvastra-cli / mp3info (target: below
# 1.0). Installs mp3info with apt-get when it is missing.
# Usage: bench/info_vs_mp3info.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
source bench/common.sh
bench_cli "$build"
if ! command -v mp3info > /dev/null; then
    apt-get install -y mp3info > /dev/null
fi
data=/tmp/kvastra-bench/id3v2-files
if [ ! -f "$data/done" ]; then
    rm -rf "$data"
    mkdir -p "$data"
    python3 - "$data" <<'PY'
import os, random, sys
folder = sys.argv[1]
rng = random.Random(7)
size = 256 * 1024
picture = bytes(rng.getrandbits(8) for _ in range(size))
header = b"ID3\x03\x00\x00" + bytes((size >> s) & 0x7F for s in (21, 14, 7, 0))
frame = b"\xff\xfb\x90\x64" + bytes(413)          # MPEG 1 layer III, 128 kbit/s, 417 bytes
tag = (b"TAG" + b"Title".ljust(30, b"\0") + b"Artist".ljust(30, b"\0")
       + b"Album".ljust(30, b"\0") + b"1998" + b"Comment".ljust(30, b"\0") + b"\x11")
for i in range(2000):
    with open(os.path.join(folder, "song%04d.mp3" % i), "wb") as f:
        f.write(header + picture + frame * 24 + tag)
PY
    touch "$data/done"
fi
cat "$data"/*.mp3 > /dev/null


files=("$data"/*.mp3)
mp3=$(best_wall 3 mp3info -x "${files[@]}")
ours=$(best_wall 3 "$cli" info --json "${files[@]}")
printf 'mp3info -x:            %.3f s\n' "$mp3"
printf 'kvastra-cli info:      %.3f s\n' "$ours"
printf 'ratio kvastra/mp3info: %.2f\n' "$(echo "$ours / $mp3" | bc -l)"
