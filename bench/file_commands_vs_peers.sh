#!/usr/bin/env bash
# The tree window's file commands against their peers, side by side, every tool pinned to
# the same cores (KVASTRA_BENCH_CORES, default 0-3), warm cache:
#   "Uppdatera" of a folder of 100,000 entries inside a tree of a million nodes, against
#   kvastra-cli tree of that folder alone           (target: <= 1.2x; stall < 50 ms)
#   "Flytta till papperskorgen" of a folder of 100,000 files, against gio trash of an
#   identical folder (target: <= 1.2x); both with XDG_DATA_HOME in a scratch folder on the
#   same file system, so both move into the same kind of home trash
# The tree is made once under /tmp (about a minute) and reused.
# Usage: bench/file_commands_vs_peers.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
rounds=${2:-3}
cores=${KVASTRA_BENCH_CORES:-0-3}
cli=$build/src/cli/kvastra-cli
bench=$build/bench/bench_window_files
for tool in "$cli" "$bench"; do
    [ -x "$tool" ] || { echo "build first ($tool missing)" >&2; exit 1; }
done
command -v gio > /dev/null || { echo "gio is missing (libglib2.0-bin)" >&2; exit 1; }
tree=/tmp/kvastra-refresh-1000000
if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    python3 bench/gen_tree.py "$tree/rest" 900000
    python3 - "$tree/big" <<'PY'
import os, sys
os.makedirs(sys.argv[1], exist_ok=True)
for i in range(100000):
    with open(os.path.join(sys.argv[1], f"entry-{i:06d}.dat"), "wb") as f:
        f.truncate(i * 37)
PY
    touch "$tree/.complete"
fi
scratch=$(mktemp -d /tmp/kvastra-trash-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch/data KVASTRA_REFRESH_DIR=$tree KVASTRA_TRASH_DIR=$scratch/folders
exec python3 - "$cli" "$bench" "$rounds" "$cores" "$tree" "$scratch" <<'PY'
import json, os, statistics, subprocess, sys, time
cli, bench, rounds, cores, tree, scratch = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6]
pin = ["taskset", "-c", cores]
def wall(cmd):
    start = time.perf_counter()
    subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
def window(name, repetitions=1):
    out = subprocess.run(pin + [bench, f"--benchmark_filter=^{name}/", "--benchmark_format=json",
                                f"--benchmark_repetitions={repetitions}"],
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    return [b["real_time"] / 1000 for b in runs], runs
def folder(path):
    os.makedirs(path)
    for i in range(100000):
        open(os.path.join(path, f"file-{i}"), "wb").close()
cli_times, refresh_times, stalls = [], [], []
for _ in range(rounds):
    cli_times.append(wall([cli, "tree", tree + "/big/", "-o", "/dev/null"]))
    times, runs = window("WindowRefresh")
    refresh_times += times
    stalls += [r["stall_ms"] for r in runs]
c, r = statistics.median(cli_times), statistics.median(refresh_times)
print(f"Uppdatera of {tree}/big in a tree of {int(runs[0]['nodes'])} nodes: {r*1000:.0f} ms; "
      f"kvastra-cli tree of the folder alone: {c*1000:.0f} ms; ratio {r/c:.2f} (target <= 1.2); "
      f"longest stall {max(stalls):.1f} ms (target < 50)")
gio_times, trash_times = [], []
for i in range(rounds):
    path = os.path.join(scratch, f"gio-{i}")
    folder(path)
    gio_times.append(wall(["gio", "trash", path]))
    times, _ = window("WindowTrash")
    trash_times += times
g, t = statistics.median(gio_times), statistics.median(trash_times)
print(f"Trash of a folder of 100,000 files: the window {t*1000:.1f} ms; gio trash {g*1000:.1f} ms; "
      f"ratio {t/g:.2f} (target <= 1.2)")
PY
