#!/usr/bin/env bash
# The scan of a whole Linux system, and the cost of disk usage, side by side with du, warm
# cache, in turns, ROUNDS times each (medians, best in brackets):
#   kvastra-cli tree / against du -sb --apparent-size /                      (<= 1.2)
#     (du enters /proc, /sys and the other kernel file systems; the scan does not)
#   kvastra-cli tree --disk-usage TREE against kvastra-cli tree TREE         (<= 1.1)
#     on the generated benchmark tree (bench/gen_tree.py)
# Usage: bench/tree_root_vs_du.sh [BUILD_DIR] [ROUNDS] [ENTRIES]
#        (defaults: build/test, 5, 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
bench_cli "${1:-build/test}"
rounds=${2:-5}
entries=${3:-1000000}
tree=/tmp/kvastra-tree-$entries
python3 bench/gen_tree.py "$tree" "$entries"
exec python3 - "$cli" "$rounds" "$tree" <<'PY'
import os, statistics, subprocess, sys, time

cli, rounds, tree = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

def compare(title, target, first, second):
    wall(first), wall(second)  # warm the cache
    a, b = [], []
    for _ in range(rounds):
        a.append(wall(first))
        b.append(wall(second))
    ma, mb = statistics.median(a), statistics.median(b)
    print(f"{title}: {ma:.3f} s against {mb:.3f} s: {ma / mb:.2f} (best {min(a) / min(b):.2f})  target <= {target}")

print(f"{os.cpu_count()} cores; {rounds} rounds; load average {os.getloadavg()[0]:.2f}")
compare("tree / against du -sb --apparent-size /", 1.2,
        [cli, "tree", "/", "-o", "/dev/null"], ["du", "-sb", "--apparent-size", "/"])
compare(f"tree --disk-usage against tree, {tree}", 1.1,
        [cli, "tree", "--disk-usage", tree, "-o", "/dev/null"], [cli, "tree", tree, "-o", "/dev/null"])
PY
