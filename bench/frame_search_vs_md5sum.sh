#!/usr/bin/env bash
# Frame search over a 200 MB file that holds no MPEG audio, side by side with md5sum of
# the same file. The file is random bytes without 0xFF (plain random data holds a few
# chance frame pairs that would end the search early), with a lone frame header every
# 65,521 bytes, so that false candidates are met and rejected all the way to the end. Prints both times (best of 3, file in the page cache) and the ratio
# kvastra-cli / md5sum (target: 1.0 or less).
# Usage: bench/frame_search_vs_md5sum.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
source bench/common.sh
bench_cli "$build"
data=/tmp/kvastra-bench
mkdir -p "$data"
file=$data/nompeg-200M.mp3
if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" != 209715200 ]; then
    python3 - "$file" <<'PY'
import os, sys
data = bytearray(os.urandom(209715200).replace(b"\xff", b"\xfe"))
for at in range(1000, len(data) - 4, 65521):
    data[at:at + 4] = b"\xff\xfb\x90\x64"   # valid alone, never confirmed
open(sys.argv[1], "wb").write(data)
PY
fi
cat "$file" > /dev/null


md5=$(best_wall 3 md5sum "$file")
ours=$(best_wall 3 "$cli" info --json "$file")
printf 'md5sum:               %.3f s\n' "$md5"
printf 'kvastra-cli info:     %.3f s\n' "$ours"
printf 'ratio kvastra/md5sum: %.2f\n' "$(echo "$ours / $md5" | bc -l)"
