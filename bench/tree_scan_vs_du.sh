#!/usr/bin/env bash
# The folder scan against du and the peer tools, side by side, on generated trees (sparse
# files, fan-out from a handful to thousands of entries per folder, no dot folders), warm
# cache. Per tree, in turns, ROUNDS times each: du -sb --apparent-size DIR, kvastra-cli
# tree DIR -o /dev/null, ncdu -o /dev/null DIR, gdu -n -p DIR, kvastra-cli tree DIR
# --alphabetize --drop-mp3 -o /dev/null, and the same scan in an offscreen tree window
# (bench_window_scan); first on the machine as it is, then with two busy loops holding both
# cores. Printed per tree (medians of the rounds, best in brackets):
#   wall time and CPU time (user + system) of each tool against du's   (kvastra-cli: wall
#                                                                        <= 0.9, CPU <= 1.15)
#   peak resident memory per tree node, the whole process              (kvastra-cli <= 60 B
#                                                                        on 1M; the window
#                                                                        <= 1.25x that)
#   the tree commands' cost, --alphabetize --drop-mp3 against the plain run (<= 0.3 extra)
#   the window against kvastra-cli, its longest event-loop stall        (< 16 ms; < 50 ms busy)
#   "Alfabetisera" in the window after its scan: time and longest stall (< 100 ms)
# then the growth from the first tree of a million entries or more to the next (3M against
# 1M: time and memory <= 3.3), and at the end two windows scanning the first two trees at
# once against the two scans one after the other (<= 1.0). Trees are made once under /tmp
# (a million entries take about a minute) and reused.
# Usage: bench/tree_scan_vs_du.sh [BUILD_DIR] [ROUNDS] [ENTRIES...]
#        (defaults: build/test, 3, 300000 1000000; add 3000000 for the growth)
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
import json, os, resource, statistics, subprocess, sys, tempfile, time

build, rounds, sizes = sys.argv[1], int(sys.argv[2]), [int(n) for n in sys.argv[3:]]
cli = os.path.join(build, "src/cli/kvastra-cli")
window = os.path.join(build, "bench/bench_window_scan")
devnull = subprocess.DEVNULL

def run(cmd, env=None):
    """Wall time, CPU time (user + system) and peak RSS in KiB of one run of cmd. The peak
    is GNU time's: a child's ru_maxrss also counts the memory of the process it was forked
    from (this script, which may hold a large output), a floor that would hide the tool's."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + cmd, stdout=subprocess.PIPE,
                                stderr=devnull, env=env)
        out = proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit(f"failed: {' '.join(cmd)}")
        return wall, usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1]), out

def window_scan(bench, dirs):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KVASTRA_SCAN_DIR=dirs[0])
    if len(dirs) > 1:
        env["KVASTRA_SCAN_DIR2"] = dirs[1]
    _, _, rss, out = run([window, f"--benchmark_filter=^{bench}/", "--benchmark_format=json"], env)
    b = json.loads(out)["benchmarks"][0]
    return b["real_time"] / 1000, b["stall_ms"], rss

class BusyLoops:
    def __enter__(self):
        self.loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(2)]
        time.sleep(0.5)
    def __exit__(self, *exc):
        for loop in self.loops:
            loop.kill()
            loop.wait()

def med(values): return statistics.median(values)

PEERS = {
    "du": lambda d: ["du", "-sb", "--apparent-size", d],
    "kvastra-cli": lambda d: [cli, "tree", d, "-o", "/dev/null"],
    "ncdu": lambda d: ["ncdu", "-o", "/dev/null", d],
    "gdu": lambda d: ["gdu", "-n", "-p", "--no-color", d],
    "commands": lambda d: [cli, "tree", d, "--alphabetize", "--drop-mp3", "-o", "/dev/null"],
}

def rounds_of(directory, busy):
    """Per tool a list of (wall, cpu, rss) over the rounds; the window's (wall, stall, rss)."""
    runs = {name: [] for name in PEERS}
    win, alpha = [], []
    for _ in range(rounds):
        for name, cmd in PEERS.items():
            if busy and name in ("ncdu", "gdu", "commands"):
                continue
            runs[name].append(run(cmd(directory))[:3])
        win.append(window_scan("WindowScan", [directory]))
        if not busy:
            alpha.append(window_scan("WindowAlfabetisera", [directory]))
    return runs, win, alpha

def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())

print(f"{os.cpu_count()} cores; {rounds} rounds; load average at start {load()}")
singles, totals = {}, {}
for n in sizes:
    directory = f"/tmp/kvastra-tree-{n}"
    subprocess.run(["du", "-sb", "--apparent-size", directory], stdout=devnull)  # warm the cache
    nodes = run([cli, "tree", directory])[3].count(b"\n")
    print(f"\n== {directory}: {nodes} nodes")
    for busy in (False, True):
        if busy:
            with BusyLoops():
                runs, win, alpha = rounds_of(directory, True)
        else:
            runs, win, alpha = rounds_of(directory, False)
            singles[directory] = med([w[0] for w in win])
        tag = "two busy loops" if busy else "as it is"
        print(f"-- machine {tag} (load average after: {load()})")
        du_wall, du_cpu = med([r[0] for r in runs["du"]]), med([r[1] for r in runs["du"]])
        print(f"   du: wall {du_wall:.3f} s, cpu {du_cpu:.3f} s")
        for name in ("kvastra-cli", "ncdu", "gdu"):
            if not runs[name]:
                continue
            wall, cpu = med([r[0] for r in runs[name]]), med([r[1] for r in runs[name]])
            rss = med([r[2] for r in runs[name]])
            target = "  (target wall <= 0.9, cpu <= 1.15, <= 60 B on 1M)" if name == "kvastra-cli" else ""
            print(f"   {name:12} wall {wall:.3f} s = {wall/du_wall:.2f} x du (best {min(r[0] for r in runs[name])/min(r[0] for r in runs['du']):.2f}),"
                  f" cpu {cpu/du_cpu:.2f} x du, peak RSS {rss * 1024 / nodes:.1f} B/node ({rss} KiB){target}")
        kw = med([r[0] for r in runs["kvastra-cli"]])
        if runs["commands"]:
            cw = med([r[0] for r in runs["commands"]])
            print(f"   --alphabetize --drop-mp3: {cw:.3f} s, {(cw - kw) / kw:.2f} x the scan extra (target <= 0.3 on 300k)")
        ww, ws, wr = med([w[0] for w in win]), med([w[1] for w in win]), med([w[2] for w in win])
        krss = med([r[2] for r in runs["kvastra-cli"]])
        print(f"   window: {ww:.3f} s = {ww/kw:.2f} x kvastra-cli (target <= 1.2), longest stall {ws:.1f} ms"
              f" (worst {max(w[1] for w in win):.1f}; target < {50 if busy else 16}), peak RSS {wr * 1024 / nodes:.1f} B/node"
              f" = {wr / krss:.2f} x kvastra-cli's (target <= 1.25)")
        if alpha:
            aw, ast = med([a[0] for a in alpha]), med([a[1] for a in alpha])
            print(f"   window \"Alfabetisera\" after the scan: {aw:.3f} s, longest stall {ast:.1f} ms"
                  f" (worst {max(a[1] for a in alpha):.1f}; target < 100)")
        if not busy:
            totals[n] = (kw, krss)

big = [n for n in sizes if n >= 1000000]
if len(big) >= 2:
    a, b = big[0], big[1]
    print(f"\n== growth {b} / {a} entries: time {totals[b][0] / totals[a][0]:.2f}, memory {totals[b][1] / totals[a][1]:.2f}"
          f" (target <= {3.3 * b / a / 3:.1f})")

if len(sizes) >= 2:
    dirs = [f"/tmp/kvastra-tree-{n}" for n in sizes[:2]]
    together = [window_scan("TwoWindowScans", dirs) for _ in range(rounds)]
    apart = singles[dirs[0]] + singles[dirs[1]]
    t = med([x[0] for x in together])
    print(f"\n== two windows at once ({dirs[0]}, {dirs[1]}): {t:.3f} s, one after the other {apart:.3f} s:"
          f" {t/apart:.2f} (target <= 1.0); longest stall {max(x[1] for x in together):.1f} ms")
PY
