#!/usr/bin/env bash
# An ncdu export read back against the scan of the same tree, side by side, warm cache, on
# generated trees (bench/gen_tree.py). The export is kvastra-cli's own, written once per
# tree (plain and gzip-compressed) and read once before the rounds, so that it is in the
# page cache as the tree is. Per tree, in turns, ROUNDS times each, every run pinned to the
# same cores (CPUS, default 0-3):
#   scan:        kvastra-cli tree DIR -o /dev/null
#   export:      kvastra-cli tree --from EXPORT -o /dev/null           (the same tree and text)
#   export.gz:   kvastra-cli tree --from EXPORT.gz -o /dev/null
#   scan ncdu:   kvastra-cli tree --format ncdu DIR -o /dev/null       (a light sink: the cost
#   export ncdu: kvastra-cli tree --format ncdu --from EXPORT -o /dev/null   of the reading itself)
# Printed per tree (medians, best in brackets): each reading's wall time against the scan's
# (target <= 0.5 on 1M for the export) and its peak resident memory against the scan's
# (GNU time; target <= 1.0).
# Usage: bench/export_open_vs_scan.sh [BUILD_DIR] [ROUNDS] [ENTRIES...]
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
work=$(mktemp -d /tmp/kvastra-export-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
for n in "${entries[@]}"; do
    python3 bench/gen_tree.py "/tmp/kvastra-tree-$n" "$n"
    "$cli" tree --format ncdu -o "$work/tree-$n.json" "/tmp/kvastra-tree-$n"
    gzip -k -1 "$work/tree-$n.json"
done
PYTHONPATH=bench exec python3 - "$cli" "$rounds" "$cpus" "$work" "${entries[@]}" <<'PY'
import os, statistics, sys
import pinned_run

cli, rounds, cpus, work, sizes = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], [int(n) for n in sys.argv[5:]]

def run(cmd):
    return pinned_run.run(cmd, cpus)

print(pinned_run.header(cpus, rounds))
for n in sizes:
    tree, export = f"/tmp/kvastra-tree-{n}", f"{work}/tree-{n}.json"
    runs = {
        "scan": [cli, "tree", tree, "-o", "/dev/null"],
        "export": [cli, "tree", "--from", export, "-o", "/dev/null"],
        "export.gz": [cli, "tree", "--from", export + ".gz", "-o", "/dev/null"],
        "scan ncdu": [cli, "tree", "--format", "ncdu", tree, "-o", "/dev/null"],
        "export ncdu": [cli, "tree", "--format", "ncdu", "--from", export, "-o", "/dev/null"],
    }
    for cmd in runs.values():  # warm: the tree's metadata and the export's pages
        run(cmd)
    results = {name: [] for name in runs}
    for _ in range(rounds):
        for name, cmd in runs.items():
            results[name].append(run(cmd))
    size = os.path.getsize(export)
    print(f"\n== {tree}: export {size / 1e6:.1f} MB, gzip {os.path.getsize(export + '.gz') / 1e6:.1f} MB")
    for name in runs:
        wall = statistics.median(r[0] for r in results[name])
        rss = statistics.median(r[1] for r in results[name])
        base = "scan ncdu" if name.endswith("ncdu") else "scan"
        line = f"   {name:12} wall {wall:.3f} s, peak RSS {rss} KiB"
        if not name.startswith("scan"):
            bw = statistics.median(r[0] for r in results[base])
            br = statistics.median(r[1] for r in results[base])
            best = min(r[0] for r in results[name]) / min(r[0] for r in results[base])
            target = "  (target <= 0.5, memory <= 1.0)" if name == "export" else ""
            line += f": {wall / bw:.2f} x the {base} (best {best:.2f}), memory {rss / br:.2f} x{target}"
        print(line)
PY
