#!/usr/bin/env bash
# The folder scan against du, side by side, on generated trees (sparse files, fan-out from a
# handful to thousands of entries per folder, no dot folders), warm cache. Per tree, in
# turns, ROUNDS times each: du -sb --apparent-size DIR, kvastra-cli tree DIR -o /dev/null,
# and the same scan in an offscreen tree window (bench_window_scan); first on the machine
# as it is, then with two busy loops holding both cores. Printed per tree (medians of the
# rounds, best in brackets):
#   wall time and CPU time (user + system) of kvastra-cli against du's    (<= 1.15, <= 1.8)
#   the same wall time with the two busy loops                             (<= 1.5)
#   peak resident memory of kvastra-cli per tree node                      (<= 120 B on 1M)
#   the window against kvastra-cli (<= 1.2), its longest event-loop stall  (< 16 ms; < 50 ms busy)
# and at the end two windows scanning the two trees at once against the two scans one
# after the other (<= 1.0). Trees are made once under /tmp (a million entries take about
# a minute) and reused.
# Usage: bench/tree_scan_vs_du.sh [BUILD_DIR] [ROUNDS] [ENTRIES...]
#        (defaults: build/test, 3, 300000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
rounds=${2:-3}
shift $(( $# < 2 ? $# : 2 ))
entries=("$@")
[ ${#entries[@]} -gt 0 ] || entries=(300000 1000000)
for tool in "$build/src/cli/kvastra-cli" "$build/bench/bench_window_scan"; do
    [ -x "$tool" ] || { echo "build first ($tool missing)" >&2; exit 1; }
done
for n in "${entries[@]}"; do
    python3 bench/gen_tree.py "/tmp/kvastra-tree-$n" "$n"
done
exec python3 - "$build" "$rounds" "${entries[@]}" <<'PY'
import json, os, resource, statistics, subprocess, sys, time

build, rounds, sizes = sys.argv[1], int(sys.argv[2]), [int(n) for n in sys.argv[3:]]
cli = os.path.join(build, "src/cli/kvastra-cli")
window = os.path.join(build, "bench/bench_window_scan")
devnull = subprocess.DEVNULL

def run(cmd, env=None):
    """Wall time, CPU time (user + system) and peak RSS in KiB of one run of cmd."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=devnull, env=env)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, out

def window_scan(bench, dirs):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KVASTRA_SCAN_DIR=dirs[0])
    if len(dirs) > 1:
        env["KVASTRA_SCAN_DIR2"] = dirs[1]
    out = run([window, f"--benchmark_filter=^{bench}/", "--benchmark_format=json"], env)[3]
    b = json.loads(out)["benchmarks"][0]
    return b["real_time"] / 1000, b["stall_ms"]

class BusyLoops:
    def __enter__(self):
        self.loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(2)]
        time.sleep(0.5)
    def __exit__(self, *exc):
        for loop in self.loops:
            loop.kill()
            loop.wait()

def med(values): return statistics.median(values)

def rounds_of(directory):
    du, kv, win = [], [], []
    for _ in range(rounds):
        du.append(run(["du", "-sb", "--apparent-size", directory]))
        kv.append(run([cli, "tree", directory, "-o", "/dev/null"]))
        win.append(window_scan("WindowScan", [directory]))
    return du, kv, win

def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())

print(f"{os.cpu_count()} cores; {rounds} rounds; load average at start {load()}")
singles = {}
for n in sizes:
    directory = f"/tmp/kvastra-tree-{n}"
    subprocess.run(["du", "-sb", "--apparent-size", directory], stdout=devnull)  # warm the cache
    nodes = run([cli, "tree", directory])[3].count(b"\n")
    print(f"\n== {directory}: {nodes} nodes")
    for busy in (False, True):
        if busy:
            with BusyLoops():
                du, kv, win = rounds_of(directory)
        else:
            du, kv, win = rounds_of(directory)
            singles[directory] = med([w[0] for w in win])
        tag = "two busy loops" if busy else "as it is"
        dw, kw = [r[0] for r in du], [r[0] for r in kv]
        dc, kc = [r[1] for r in du], [r[1] for r in kv]
        ww, ws = [w[0] for w in win], [w[1] for w in win]
        print(f"-- machine {tag} (load average after: {load()})")
        print(f"   du wall {med(dw):.3f} s  cpu {med(dc):.3f} s | kvastra-cli wall {med(kw):.3f} s  cpu {med(kc):.3f} s"
              f" | window {med(ww):.3f} s")
        print(f"   wall kvastra-cli / du:   {med(kw)/med(dw):.2f}  (best {min(kw)/min(dw):.2f})  target <= {1.5 if busy else 1.15}")
        print(f"   cpu  kvastra-cli / du:   {med(kc)/med(dc):.2f}  (best {min(kc)/min(dc):.2f})  target <= 1.8")
        print(f"   window / kvastra-cli:    {med(ww)/med(kw):.2f}  (best {min(ww)/min(kw):.2f})  target <= 1.2")
        print(f"   window's longest stall:  {med(ws):.1f} ms (worst {max(ws):.1f})  target < {50 if busy else 16}")
        if not busy:
            rss = med([r[2] for r in kv])
            print(f"   peak RSS per node:       {rss * 1024 / nodes:.1f} bytes ({rss} KiB)  target <= 120 on 1M")

if len(sizes) >= 2:
    dirs = [f"/tmp/kvastra-tree-{n}" for n in sizes[:2]]
    together = [window_scan("TwoWindowScans", dirs) for _ in range(rounds)]
    apart = singles[dirs[0]] + singles[dirs[1]]
    t = med([x[0] for x in together])
    print(f"\n== two windows at once ({dirs[0]}, {dirs[1]}): {t:.3f} s, one after the other {apart:.3f} s:"
          f" {t/apart:.2f} (target <= 1.0); longest stall {max(x[1] for x in together):.1f} ms")
PY
