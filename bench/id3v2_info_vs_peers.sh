#!/usr/bin/env bash
# The ID3v2 reading, side by side with peers, every tool pinned to the same cores:
#  1. kvastra-cli info --json over 2,000 MP3 files tagged the way current taggers tag them
#     (an ID3v2.3 tag with UTF-16 texts, a 16 KB picture and padding, no ID3v1 tag), against
#     mediainfo --Output=JSON, ffprobe (one run per file, as it takes one file) and eyeD3 on
#     the same files; the ratio to the fastest peer (target: at most 0.8);
#  2. kvastra-cli info --json over 2,000 files tagged in ID3v1 only, against a build of
#     main's kvastra-cli (the ID3v2 reading must not slow them: target at most 1.2);
#  3. "+ ID3 tag" in a tree window over the 2,000 ID3v2-tagged files: the pass's time and
#     its longest stall (the longest time the window does not answer).
# Times are the best of 3 (ffprobe, a hundred times slower, runs once), files in the page
# cache. Installs mediainfo, ffmpeg and eyed3 with apt-get when they are missing, and builds
# main's kvastra-cli (from this repository's branch main) into /tmp/kvastra-bench/main-build
# when no MAIN_BUILD_DIR is given.
# Usage: bench/id3v2_info_vs_peers.sh [BUILD_DIR] [MAIN_BUILD_DIR]   (cores: BENCH_CORES, default 0-8)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
main_build=${2:-}
cores=${BENCH_CORES:-0-8}
source bench/common.sh
bench_cli "$build"
pass=$build/bench/bench_id3_window
[ -x "$pass" ] || { echo "build the benchmarks first ($pass missing)" >&2; exit 1; }

missing=()
command -v mediainfo > /dev/null || missing+=(mediainfo)
command -v ffprobe > /dev/null || missing+=(ffmpeg)
command -v eyeD3 > /dev/null || missing+=(eyed3)
[ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" > /dev/null

if [ -z "$main_build" ]; then
    main_build=/tmp/kvastra-bench/main-build
    rev=$(git rev-parse main)
    if [ "$(cat "$main_build/rev" 2>/dev/null)" != "$rev" ]; then
        rm -rf /tmp/kvastra-bench/main-src "$main_build"
        mkdir -p /tmp/kvastra-bench/main-src
        git archive main | tar -x -C /tmp/kvastra-bench/main-src
        taskset -c "$cores" cmake -S /tmp/kvastra-bench/main-src -B "$main_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DKVASTRA_BENCH=OFF -DKVASTRA_TESTS=OFF > /dev/null
        taskset -c "$cores" cmake --build "$main_build" -j4 --target kvastra-cli > /dev/null
        echo "$rev" > "$main_build/rev"
    fi
fi
main_cli=$main_build/src/cli/kvastra-cli

data=/tmp/kvastra-bench/id3v2-tagged
if [ ! -f "$data/done" ]; then
    rm -rf "$data"
    mkdir -p "$data/v2" "$data/v1"
    python3 - "$data" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(11)
frame = b"\xff\xfb\x90\x64" + bytes(413)          # MPEG 1 layer III, 128 kbit/s, 417 bytes
audio = frame * 240                               # about 6 s

def text(frame_id, value):
    body = b"\x01" + value.encode("utf-16")
    return frame_id + len(body).to_bytes(4, "big") + b"\0\0" + body

def syncsafe(n):
    return bytes((n >> s) & 0x7F for s in (21, 14, 7, 0))

picture = bytes(rng.getrandbits(8) for _ in range(16 * 1024))
apic = b"\0image/jpeg\0\x03\0" + picture
for i in range(2000):
    frames = (text(b"TPE1", "Artist %02d Åsa" % (i // 100)) + text(b"TIT2", "Sång nummer %d" % i)
              + text(b"TALB", "Album %03d" % (i // 20)) + text(b"TYER", "2004") + text(b"TRCK", str(i % 20 + 1))
              + text(b"TCON", "Rock") + b"APIC" + len(apic).to_bytes(4, "big") + b"\0\0" + apic)
    body = frames + bytes(2048)
    with open(os.path.join(root, "v2", "song%04d.mp3" % i), "wb") as f:
        f.write(b"ID3\x03\0\0" + syncsafe(len(body)) + body + audio)
    tag = (b"TAG" + (b"Title %d" % i).ljust(30, b"\0") + b"Artist".ljust(30, b"\0") + b"Album".ljust(30, b"\0")
           + b"2004" + bytes(30) + b"\x11")
    with open(os.path.join(root, "v1", "song%04d.mp3" % i), "wb") as f:
        f.write(audio + tag)
PY
    touch "$data/done"
fi
cat "$data"/v2/*.mp3 "$data"/v1/*.mp3 > /dev/null
v2=("$data"/v2/*.mp3)
v1=("$data"/v1/*.mp3)

pin=(taskset -c "$cores")
ffprobe_each() { for f in "$@"; do ffprobe -v quiet -print_format json -show_format -show_streams "$f"; done; }
export -f ffprobe_each

ours=$(best_wall 3 "${pin[@]}" "$cli" info --json "${v2[@]}")
mediainfo_t=$(best_wall 3 "${pin[@]}" mediainfo --Output=JSON "${v2[@]}")
ffprobe_t=$(best_wall 1 "${pin[@]}" bash -c 'ffprobe_each "$@"' _ "${v2[@]}")
eyed3_t=$(best_wall 3 "${pin[@]}" eyeD3 --no-color "${v2[@]}")
fastest=$(printf '%s\n' "$mediainfo_t" "$ffprobe_t" "$eyed3_t" | sort -g | head -1)
printf '2,000 files tagged in ID3v2.3 (cores %s):\n' "$cores"
printf '  kvastra-cli info --json:    %.3f s\n' "$ours"
printf '  mediainfo --Output=JSON:    %.3f s\n' "$mediainfo_t"
printf '  ffprobe (one run per file): %.3f s\n' "$ffprobe_t"
printf '  eyeD3:                      %.3f s\n' "$eyed3_t"
printf '  ratio kvastra / fastest:    %.2f (target at most 0.8)\n' "$(echo "$ours / $fastest" | bc -l)"

ours_v1=$(best_wall 3 "${pin[@]}" "$cli" info --json "${v1[@]}")
main_v1=$(best_wall 3 "${pin[@]}" "$main_cli" info --json "${v1[@]}")
ours_text=$(best_wall 3 "${pin[@]}" "$cli" info "${v1[@]}")
main_text=$(best_wall 3 "${pin[@]}" "$main_cli" info "${v1[@]}")
printf '2,000 files tagged in ID3v1 only:\n'
printf '  info --json, this build:    %.3f s\n' "$ours_v1"
printf '  info --json, main:          %.3f s\n' "$main_v1"
printf '  ratio this / main:          %.2f (target at most 1.2)\n' "$(echo "$ours_v1 / $main_v1" | bc -l)"
printf '  info (text), this / main:   %.3f / %.3f s = %.2f\n' "$ours_text" "$main_text" \
    "$(echo "$ours_text / $main_text" | bc -l)"

best_pass="" stall=""
for _ in 1 2 3; do
    read -r t nodes annotated s < <("${pin[@]}" "$pass" "$data/v2")
    if [ -z "$best_pass" ] || [ "$(echo "$t < $best_pass" | bc -l)" = 1 ]; then best_pass=$t; stall=$s; fi
done
printf '"+ ID3 tag" in a window over %s nodes (%s annotated from ID3v2):\n' "$nodes" "$annotated"
printf '  pass: %.3f s, longest stall: %.1f ms\n' "$best_pass" "$stall"
