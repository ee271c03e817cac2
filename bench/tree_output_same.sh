#!/usr/bin/env bash
# Checks that two builds of kvastra-cli write the same tree text, byte for byte: a change
# that makes the scan, the tree model or the tree commands faster must not move a single
# line. Per folder, in the C and the sv_SE locales, `kvastra-cli tree DIR` plain, with
# --alphabetize --drop-mp3, with --drop-mp3 --alphabetize and with --alphabetize alone,
# the two outputs are compared with cmp.
#
# The folders: a tree made here of the hard cases of the order (many equal sizes and equal
# size texts, names that differ in case or accent only, composed and decomposed accents,
# Swedish letters, leading blanks and punctuation, sizes around the 1,000.0 MB and 1.00 GB
# labels and folders of 100 GB and 1,000 GB, names that are not UTF-8, a folder of 20,000
# files), and the benchmark trees /tmp/kvastra-tree-N that exist (bench/gen_tree.py).
# Usage: bench/tree_output_same.sh BEFORE_CLI AFTER_CLI [DIR...]
set -euo pipefail
before=$1
after=$2
shift 2
work=$(mktemp -d /tmp/kvastra-same.XXXXXX)
trap 'rm -rf "$work"' EXIT

make_hard_tree() {
    python3 - "$1" <<'PY'
import os, random, sys
root = sys.argv[1].encode()
rng = random.Random(7)

def touch(folder, name, size):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.truncate(size)

ties = os.path.join(root, b"ties")
names = ["a.txt", "A.txt", "b.txt", "B.TXT", "\u00e9.txt", "e\u0301.txt", "e.txt", "E.txt",
         "\u00e5", "\u00e4", "\u00f6", "a", "o", "z", "Z", "\u00c5", "\u00d6", "w", "v", "V",
         " lead", "  two", "-dash", "_under", ".dot", "0", "00", "9", "\u00a0nbsp", "ß", "ss",
         "\u00e6", "ae", "\u0301accent", "x\u0308", "\u00ff", "y", "\u00fc", "u", "song.MP3",
         "song.mp3", "Song.Mp3", "tab\tname", "GB x", " GB y", "\u4e2d\u6587", "\U0001F600"]
for size in (0, 10, 52428, 52429, 12897485, 1 << 20):
    for name in names:
        touch(os.path.join(ties, str(size).encode()), name.encode(), size)
for i, name in enumerate(names):
    touch(os.path.join(ties, b"mixed"), name.encode(), rng.choice((0, 10, 52428, 52429, 104858)))
bad = [b"\xff", b"\xfe\xff", b"caf\xe9", b"\xe2\x82", b"\xe2\x82x", b"\xed\xa0\x80", b"\xc0\xaf",
       b"\xf4\x90\x80\x80", b"ok\x80", b"\xc3", b"\xc3\xa9", b"e\xcc\x81", b"E", b"e"]
for size in (0, 5 << 20):
    for name in bad:
        touch(os.path.join(root, b"bytes", str(size).encode()), name, size)
    for name in bad:
        touch(os.path.join(root, b"bytes", b"mixed"), name + b".mp3", rng.choice((0, size)))
wide = os.path.join(root, b"wide")
for i, size in enumerate((1048576000, 1048576000 + 52428, 1073741824, 1073741825, 1610612736,
                          1048471552, 1048471553, 104805171, 104805172, 10485760, 5 << 20,
                          200 << 20, 2 << 30, 99 << 30, 150 << 30, 1100 << 30)):
    touch(wide, f"{i:02d} size {size}".encode(), size)
for folder, sizes in ((b"big 100G", (60 << 30, 45 << 30)), (b"big 1000G", (600 << 30, 500 << 30)),
                      (b"mid 1000M", (500 << 20, 500 << 20)), (b"small", (1, 2))):
    for i, size in enumerate(sizes):
        touch(os.path.join(wide, folder), f"part {i}".encode(), size)
crowd = os.path.join(root, b"crowd")
words = ["Album", "album", "\u00c5r", "\u00e5r", "Live", "LIVE", "Demo", "d\u00e9mo", "Mix"]
for i in range(20000):
    name = f"{rng.choice(words)} {rng.randint(0, 300)}{rng.choice(['.mp3', '.jpg', '.MP3', ''])}"
    try:
        touch(crowd, name.encode(), rng.choice((0, 0, 1000, 52428, 60000, 104858, rng.randint(0, 1 << 24))))
    except FileExistsError:
        pass
for d in range(30):
    folder = os.path.join(root, b"deep", *[f"level {k}".encode() for k in range(d % 7)], f"f{d}".encode())
    for i in range(d):
        touch(folder, f"{rng.choice(words)}.txt".encode(), rng.randint(0, 1 << 22))
os.makedirs(os.path.join(root, b"empty"), exist_ok=True)
PY
}

make_hard_tree "$work/hard"
dirs=("$work/hard")
for n in 300000 1000000; do
    [ -f "/tmp/kvastra-tree-$n/.complete" ] && dirs+=("/tmp/kvastra-tree-$n")
done
dirs+=("$@")

failed=0
for dir in "${dirs[@]}"; do
    for locale in C sv_SE.UTF-8; do
        for options in "" "--alphabetize --drop-mp3" "--drop-mp3 --alphabetize" "--alphabetize"; do
            # shellcheck disable=SC2086
            LC_ALL=$locale LANG=$locale "$before" tree "$dir" $options -o "$work/before.txt"
            # shellcheck disable=SC2086
            LC_ALL=$locale LANG=$locale "$after" tree "$dir" $options -o "$work/after.txt"
            if cmp -s "$work/before.txt" "$work/after.txt"; then
                echo "same     $locale $dir $options ($(wc -l < "$work/after.txt") lines)"
            else
                echo "DIFFERENT $locale $dir $options:"
                diff "$work/before.txt" "$work/after.txt" | head -20 || true
                failed=1
            fi
        done
    done
done
exit $failed
