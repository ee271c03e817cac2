#!/usr/bin/env bash
# The treemap against the tree text, side by side, on a generated tree (sparse files, warm
# cache): per round, in turns, kvastra-cli tree DIR -o /dev/null and kvastra-cli treemap DIR
# -o FILE.png (1600 x 1000). Printed: medians of wall time and peak resident memory, and the
# ratios treemap / tree (targets: <= 1.3 wall, <= 1.2 memory); then bench_treemap's layout
# and shading times on a million entries and the treemap window's longest main-thread stall
# while it opens and is resized (target < 50 ms).
# Usage: bench/treemap_vs_tree.sh [BUILD_DIR] [ROUNDS] [ENTRIES]   (defaults: build/test, 5, 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
rounds=${2:-5}
entries=${3:-1000000}
for tool in "$build/src/cli/kvastra-cli" "$build/bench/bench_treemap"; do
    [ -x "$tool" ] || { echo "build first ($tool missing)" >&2; exit 1; }
done
python3 bench/gen_tree.py "/tmp/kvastra-tree-$entries" "$entries"
exec python3 - "$build" "$rounds" "/tmp/kvastra-tree-$entries" <<'PY'
import json, os, statistics, subprocess, sys, tempfile, time

build, rounds, directory = sys.argv[1], int(sys.argv[2]), sys.argv[3]
cli = os.path.join(build, "src/cli/kvastra-cli")
png = os.path.join(tempfile.mkdtemp(), "treemap.png")

def run(cmd, env=None):
    """Wall time and peak RSS in KiB of one run of cmd."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return time.perf_counter() - start, usage.ru_maxrss

print(f"{os.cpu_count()} cores; {rounds} rounds; load average at start "
      + " ".join(f"{x:.2f}" for x in os.getloadavg()))
subprocess.run(["du", "-sb", "--apparent-size", directory], stdout=subprocess.DEVNULL)  # warm the cache
tree, treemap = [], []
for _ in range(rounds):
    tree.append(run([cli, "tree", directory, "-o", "/dev/null"]))
    treemap.append(run([cli, "treemap", directory, "-o", png]))
med = statistics.median
tw, tm = med([r[0] for r in tree]), med([r[0] for r in treemap])
tr, mr = med([r[1] for r in tree]), med([r[1] for r in treemap])
print(f"== {directory}")
print(f"   tree    wall {tw:.3f} s  peak RSS {tr} KiB")
print(f"   treemap wall {tm:.3f} s  peak RSS {mr} KiB (1600x1000 PNG)")
print(f"   wall treemap / tree:   {tm/tw:.2f}  target <= 1.3")
print(f"   memory treemap / tree: {mr/tr:.2f}  target <= 1.2")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KVASTRA_SCAN_DIR=directory)
out = subprocess.run([os.path.join(build, "bench/bench_treemap"), "--benchmark_format=json"],
                     env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
for b in json.loads(out)["benchmarks"]:
    extra = (f"  longest main-thread stall {b['stall_ms']:.1f} ms (target < 50); the menu click (first slice of the snapshot)"
             f" {b['open_ms']:.1f} ms, {b['open_cpu_ms']:.1f} ms CPU; longest event after a layout {b['event_ms']:.1f} ms"
             if "stall_ms" in b else "")
    print(f"   {b['name']}: {b['real_time']:.1f} ms{extra}")
PY
