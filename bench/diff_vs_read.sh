#!/usr/bin/env bash
# kvastra-cli diff of two exports against reading both, side by side, warm cache. Two ncdu
# exports of ENTRIES entries each (generated: folders of 20 files, three levels deep), the
# second the first changed as a later scan finds it: a file in 7 grown, one in 50 gone, one
# in 50 new, one folder in 100 renamed (moved: gone and new). Per size, in turns, ROUNDS
# times each, every run pinned to the same cores (CPUS, default 0-3):
#   diff:       kvastra-cli diff OLD NEW -o /dev/null
#   read both:  kvastra-cli tree --from OLD -o /dev/null, then the same for NEW (times added up)
# Printed (medians, best in brackets): diff's wall time against the two readings' (target
# <= 1.5 on 1M) and the peak resident memory of each (GNU time).
# Usage: bench/diff_vs_read.sh [BUILD_DIR] [ROUNDS] [ENTRIES...]
#        (defaults: build/test, 5, 1000000); CPUS=0-3 picks the cores
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
rounds=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
entries=("$@")
[ ${#entries[@]} -gt 0 ] || entries=(1000000)
cpus=${CPUS:-0-3}
cli=$build/src/cli/kvastra-cli
[ -x "$cli" ] || { echo "build first ($cli missing)" >&2; exit 1; }
work=$(mktemp -d /tmp/kvastra-diff-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
PYTHONPATH=bench exec python3 - "$cli" "$rounds" "$cpus" "$work" "${entries[@]}" <<'PY'
import json, os, statistics, subprocess, sys
import pinned_run

cli, rounds, cpus, work, sizes = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], [int(n) for n in sys.argv[5:]]

def write_export(path, n, later):
    """An export of about n entries; `later`: the same tree as a later scan finds it."""
    with open(path, "w") as out:
        out.write('[1,2,{"progname":"bench","progver":"0","timestamp":0},\n[{"name":"/data"}')
        count, file_no = 1, 0
        top = 0
        while count < n:
            out.write(',\n[{"name":"top%d"}' % top)
            count += 1
            for mid in range(50):
                if count >= n:
                    break
                folder = mid + 50 * top
                renamed = later and folder % 100 == 7
                out.write(',\n[{"name":"d%d%s"}' % (mid, "-moved" if renamed else ""))
                count += 1
                for f in range(20):
                    if count >= n:
                        break
                    file_no += 1
                    size = 1000 + (file_no * 7919) % 1000000
                    name = "f%d.dat" % f
                    if later and file_no % 50 == 3:
                        continue  # gone
                    if later and file_no % 7 == 0:
                        size += 4096 * (file_no % 13 + 1)
                    out.write(',\n{"name":"%s","asize":%d,"dsize":%d}' % (name, size, (size + 4095) // 4096 * 4096))
                    count += 1
                    if later and file_no % 50 == 5:
                        out.write(',\n{"name":"new-%s","asize":%d}' % (name, size // 3))
                out.write("]")
            out.write("]")
            top += 1
        out.write("]]\n")

def run(cmd):
    return pinned_run.run(cmd, cpus)

print(pinned_run.header(cpus, rounds))
for n in sizes:
    old, new = f"{work}/old-{n}.json", f"{work}/new-{n}.json"
    write_export(old, n, False)
    write_export(new, n, True)
    runs = {
        "diff": [cli, "diff", old, new, "-o", "/dev/null"],
        "read old": [cli, "tree", "--from", old, "-o", "/dev/null"],
        "read new": [cli, "tree", "--from", new, "-o", "/dev/null"],
    }
    for cmd in runs.values():  # warm: the exports' pages
        run(cmd)
    results = {name: [] for name in runs}
    for _ in range(rounds):
        for name, cmd in runs.items():
            results[name].append(run(cmd))
    changes = subprocess.run([cli, "diff", old, new], capture_output=True, text=True).stdout.count("\n")
    print(f"\n== {n} entries: exports {os.path.getsize(old) / 1e6:.1f} and {os.path.getsize(new) / 1e6:.1f} MB, "
          f"{changes} changes")
    med = {name: statistics.median(r[0] for r in results[name]) for name in runs}
    rss = {name: statistics.median(r[1] for r in results[name]) for name in runs}
    best = {name: min(r[0] for r in results[name]) for name in runs}
    for name in runs:
        print(f"   {name:9} wall {med[name]:.3f} s (best {best[name]:.3f}), peak RSS {rss[name]} KiB")
    both = med["read old"] + med["read new"]
    print(f"   diff / reading both: {med['diff'] / both:.2f} (best {best['diff'] / (best['read old'] + best['read new']):.2f};"
          f" target <= 1.5); diff's peak memory {rss['diff'] / max(rss['read old'], rss['read new']):.2f} x"
          f" a reading's")
PY
