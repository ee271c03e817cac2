#!/usr/bin/env bash
# A file list (csv, as a cluster file system's scanner writes one) read into a tree against
# the warm scan of the same tree, side by side, on generated trees (bench/gen_tree.py). The
# list is written once per tree from the tree itself (every entry, the root too, with its
# size, blocks, inode, links and type), its lines shuffled (such lists are in no depth-first
# order), and read once before the rounds, so that it is in the page cache as the tree is.
# Per tree, in turns, ROUNDS times each, every run pinned to the same cores (CPUS, default 0-3):
#   scan:       kvastra-cli tree DIR -o /dev/null
#   list:       kvastra-cli tree --from-list LIST -o /dev/null          (the same tree and text)
#   scan ncdu:  kvastra-cli tree --format ncdu DIR -o /dev/null         (a light sink: what the
#   list ncdu:  kvastra-cli tree --format ncdu --from-list LIST -o /dev/null  list's trie costs)
# Printed per tree (medians, best in brackets): each reading's wall time against the scan's
# and its peak resident memory against the scan's (GNU time).
# Usage: bench/list_read_vs_scan.sh [BUILD_DIR] [ROUNDS] [ENTRIES...]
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
work=$(mktemp -d /tmp/kvastra-list-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
for n in "${entries[@]}"; do
    python3 bench/gen_tree.py "/tmp/kvastra-tree-$n" "$n"
    python3 - "/tmp/kvastra-tree-$n" "$work/tree-$n.csv" <<'PY'
import os, random, stat, sys

root, out = sys.argv[1], sys.argv[2]
def quoted(path):
    return '"' + path.replace('"', '""') + '"' if any(c in path for c in ',"\n\r') else path
def line(path):
    st = os.lstat(path)
    kind = "d" if stat.S_ISDIR(st.st_mode) else "l" if stat.S_ISLNK(st.st_mode) else "f"
    return f"{quoted(path)},{st.st_size},{st.st_blocks},{st.st_ino},{st.st_nlink},{kind}\n"
lines = [line(root)]
for folder, dirs, files in os.walk(root):
    lines.extend(line(os.path.join(folder, name)) for name in dirs + files)
random.Random(1).shuffle(lines)
with open(out, "w", encoding="utf-8", errors="surrogateescape") as f:
    f.write("path,size,blocks,inode,links,type\n")
    f.writelines(lines)
print(f"{out}: {len(lines)} entries")
PY
done
PYTHONPATH=bench exec python3 - "$cli" "$rounds" "$cpus" "$work" "${entries[@]}" <<'PY'
import os, statistics, sys
import pinned_run

cli, rounds, cpus, work, sizes = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], [int(n) for n in sys.argv[5:]]

def run(cmd):
    return pinned_run.run(cmd, cpus)

print(pinned_run.header(cpus, rounds))
for n in sizes:
    tree, listed = f"/tmp/kvastra-tree-{n}", f"{work}/tree-{n}.csv"
    runs = {
        "scan": [cli, "tree", tree, "-o", "/dev/null"],
        "list": [cli, "tree", "--from-list", listed, "-o", "/dev/null"],
        "scan ncdu": [cli, "tree", "--format", "ncdu", tree, "-o", "/dev/null"],
        "list ncdu": [cli, "tree", "--format", "ncdu", "--from-list", listed, "-o", "/dev/null"],
    }
    for cmd in runs.values():  # warm: the tree's metadata and the list's pages
        run(cmd)
    results = {name: [] for name in runs}
    for _ in range(rounds):
        for name, cmd in runs.items():
            results[name].append(run(cmd))
    print(f"\n== {tree}: list {os.path.getsize(listed) / 1e6:.1f} MB")
    for name in runs:
        wall = statistics.median(r[0] for r in results[name])
        rss = statistics.median(r[1] for r in results[name])
        base = "scan ncdu" if name.endswith("ncdu") else "scan"
        line = f"   {name:10} wall {wall:.3f} s, peak RSS {rss} KiB"
        if not name.startswith("scan"):
            bw = statistics.median(r[0] for r in results[base])
            br = statistics.median(r[1] for r in results[base])
            best = min(r[0] for r in results[name]) / min(r[0] for r in results[base])
            line += f": {wall / bw:.2f} x the {base} (best {best:.2f}), memory {rss / br:.2f} x"
        print(line)
PY
