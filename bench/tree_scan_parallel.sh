#!/usr/bin/env bash
# The walk on several cores against du, ncdu and gdu, side by side in one run, every tool
# pinned to the same cores with taskset (CORES6 and CORES2: defaults 9-14 and 9-10), in
# turns, ROUNDS times each; medians, best in brackets. Other work on the machine shares its
# memory bandwidth and disk: say so with the figures, and take several rounds.
#   warm, 1M entries, 6 and 2 cores: wall and CPU (user + system) of each tool against
#     du -sb --apparent-size, peak memory per node          (kvastra-cli: 6 cores wall <= 0.40,
#                                                           CPU <= 2.0; 2 cores wall <= 0.85;
#                                                           <= 60 B a node)
#   cold, 1M, 6 and 2 cores: the caches dropped (sync; echo 3 > /proc/sys/vm/drop_caches, as
#     root) before each tool's run; wall seconds, kvastra-cli against gdu       (<= 0.9)
#   warm, 3M, 6 cores: time and peak memory against the 1M figures (<= 3.3), memory per node
#   kvastra-cli tree / against du -sb /, warm, 6 cores                          (<= 0.5)
#     (du enters /proc, /sys and the other kernel file systems; the scan does not)
#   the window (bench_window_scan) on 1M, 6 cores: time to "Färdigt" against kvastra-cli's
#     (<= 1.1), longest event-loop stall (< 16 ms), peak memory above the window's own base
#     (open on an empty folder) against kvastra-cli's above its base            (<= 1.25)
# Every tool's command line is printed before its figures.
# Usage: bench/tree_scan_parallel.sh [BUILD_DIR] [ROUNDS] [PARTS]
#        (defaults: build/test, 5, "warm cold big root window")
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
rounds=${2:-5}
parts=${3:-warm cold big root window}
for tool in "$build/src/cli/kvastra-cli" "$build/bench/bench_window_scan"; do
    [ -x "$tool" ] || { echo "build first ($tool missing)" >&2; exit 1; }
done
for tool in du ncdu gdu taskset; do
    command -v "$tool" > /dev/null || { echo "$tool missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
python3 bench/gen_tree.py /tmp/kvastra-tree-1000000 1000000
[[ $parts != *big* ]] || python3 bench/gen_tree.py /tmp/kvastra-tree-3000000 3000000
exec python3 - "$build" "$rounds" "$parts" "${CORES6:-9-14}" "${CORES2:-9-10}" <<'PY'
import json, os, statistics, subprocess, sys, tempfile, time

build, rounds, parts, cores6, cores2 = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4], sys.argv[5]
cli = os.path.abspath(os.path.join(build, "src/cli/kvastra-cli"))
window = os.path.abspath(os.path.join(build, "bench/bench_window_scan"))
tree1, tree3 = "/tmp/kvastra-tree-1000000", "/tmp/kvastra-tree-3000000"
devnull = subprocess.DEVNULL

def run(cmd, env=None):
    """Wall time, CPU time (user + system), peak RSS in KiB (GNU time's) and the output."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + cmd, stdout=subprocess.PIPE,
                                stderr=devnull, env=env)
        out = proc.stdout.read()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        return wall, usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1]), out

def drop_caches():
    subprocess.run(["sync"])
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")

def tools(cores, d):
    pin = ["taskset", "-c", cores]
    return {
        "du": pin + ["du", "-sb", "--apparent-size", d],
        "kvastra-cli": pin + [cli, "tree", d, "-o", "/dev/null"],
        "ncdu": pin + ["ncdu", "-o", "/dev/null", d],
        "gdu": pin + ["gdu", "-n", "-p", "--no-color", d],
    }

def med(values): return statistics.median(values)

def rounds_of(cmds, cold=False):
    runs = {name: [] for name in cmds}
    for _ in range(rounds):
        for name, cmd in cmds.items():
            if cold:
                drop_caches()
            runs[name].append(run(cmd)[:3])
    return runs

def load(): return " ".join(f"{x:.2f}" for x in os.getloadavg())

def print_commands(cmds):
    for name, cmd in cmds.items():
        print(f"   $ {' '.join(cmd)}")

nodes1 = run([cli, "tree", tree1])[3].count(b"\n")
print(f"{os.cpu_count()} cores; {rounds} rounds; load average at start {load()}; {tree1}: {nodes1} nodes")
figures = {}

if "warm" in parts:
    for cores, label in ((cores6, "6 cores"), (cores2, "2 cores")):
        cmds = tools(cores, tree1)
        run(cmds["du"])  # warm the cache
        print(f"\n== warm, 1M, {label} ({cores})")
        print_commands(cmds)
        runs = rounds_of(cmds)
        du_wall, du_cpu = med([r[0] for r in runs["du"]]), med([r[1] for r in runs["du"]])
        print(f"   du: wall {du_wall:.3f} s, cpu {du_cpu:.3f} s (load average after: {load()})")
        for name in ("kvastra-cli", "ncdu", "gdu"):
            wall, cpu, rss = (med([r[i] for r in runs[name]]) for i in range(3))
            best = min(r[0] for r in runs[name]) / min(r[0] for r in runs["du"])
            print(f"   {name:12} wall {wall:.3f} s = {wall / du_wall:.2f} x du (best {best:.2f}), cpu {cpu / du_cpu:.2f} x du,"
                  f" peak {rss * 1024 / nodes1:.1f} B/node ({rss} KiB)")
        if label == "6 cores":
            figures["1M"] = (med([r[0] for r in runs["kvastra-cli"]]), med([r[2] for r in runs["kvastra-cli"]]))

if "cold" in parts:
    for cores, label in ((cores6, "6 cores"), (cores2, "2 cores")):
        cmds = tools(cores, tree1)
        print(f"\n== cold (caches dropped before each run), 1M, {label} ({cores})")
        print_commands(cmds)
        runs = rounds_of(cmds, cold=True)
        gdu = med([r[0] for r in runs["gdu"]])
        for name in cmds:
            walls = sorted(r[0] for r in runs[name])
            print(f"   {name:12} wall {med(walls):.2f} s ({walls[0]:.2f}-{walls[-1]:.2f}) = {med(walls) / gdu:.2f} x gdu")

if "big" in parts:
    cmds = {"kvastra-cli": tools(cores6, tree1)["kvastra-cli"], "kvastra-cli 3M": tools(cores6, tree3)["kvastra-cli"],
            "du": tools(cores6, tree1)["du"], "du 3M": tools(cores6, tree3)["du"]}
    run(cmds["du 3M"])
    nodes3 = run([cli, "tree", tree3])[3].count(b"\n")
    print(f"\n== warm, 3M ({nodes3} nodes) against 1M, {cores6}")
    print_commands(cmds)
    runs = rounds_of(cmds)
    w1, m1 = med([r[0] for r in runs["kvastra-cli"]]), med([r[2] for r in runs["kvastra-cli"]])
    w3, m3 = med([r[0] for r in runs["kvastra-cli 3M"]]), med([r[2] for r in runs["kvastra-cli 3M"]])
    d3 = med([r[0] for r in runs["du 3M"]])
    print(f"   1M: {w1:.3f} s, {m1 * 1024 / nodes1:.1f} B/node; 3M: {w3:.3f} s = {w3 / d3:.2f} x du,"
          f" {m3 * 1024 / nodes3:.1f} B/node ({m3} KiB)")
    print(f"   3M / 1M: time {w3 / w1:.2f}, peak memory {m3 / m1:.2f} (target <= 3.3)")

if "root" in parts:
    cmds = {"du": ["taskset", "-c", cores6, "du", "-sb", "/"],
            "kvastra-cli": ["taskset", "-c", cores6, cli, "tree", "/", "-o", "/dev/null"]}
    for cmd in cmds.values():
        run(cmd)  # warm the cache
    print(f"\n== warm, /, {cores6}")
    print_commands(cmds)
    runs = rounds_of(cmds)
    du = med([r[0] for r in runs["du"]])
    kv = med([r[0] for r in runs["kvastra-cli"]])
    print(f"   du: {du:.3f} s; kvastra-cli: {kv:.3f} s = {kv / du:.2f} x du (target <= 0.5)")

if "window" in parts:
    empty = tempfile.mkdtemp(prefix="kvastra-empty-")
    pin = ["taskset", "-c", cores6]
    def window_run(d):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KVASTRA_SCAN_DIR=d)
        _, _, rss, out = run(pin + [window, "--benchmark_filter=^WindowScan/", "--benchmark_format=json"], env)
        b = json.loads(out)["benchmarks"][0]
        return b["real_time"] / 1000, b["stall_ms"], rss
    print(f"\n== the window on 1M, {cores6}")
    print(f"   $ QT_QPA_PLATFORM=offscreen KVASTRA_SCAN_DIR={tree1} {' '.join(pin)} {window} --benchmark_filter=^WindowScan/")
    print(f"   $ {' '.join(tools(cores6, tree1)['kvastra-cli'])}   (bases: the same on {empty})")
    wins, clis = [], []
    for _ in range(rounds):
        wins.append(window_run(tree1))
        clis.append(run(tools(cores6, tree1)["kvastra-cli"])[:3])
    window_base = med([window_run(empty)[2] for _ in range(3)])
    cli_base = med([run(tools(cores6, empty)["kvastra-cli"])[2] for _ in range(3)])
    ww, ws, wr = (med([w[i] for w in wins]) for i in range(3))
    kw, kr = med([c[0] for c in clis]), med([c[2] for c in clis])
    print(f"   window {ww:.3f} s = {ww / kw:.2f} x kvastra-cli (target <= 1.1); longest stall {ws:.1f} ms"
          f" (worst {max(w[1] for w in wins):.1f}; target < 16)")
    print(f"   peak above base: window {wr - window_base} KiB (base {window_base}), kvastra-cli {kr - cli_base} KiB"
          f" (base {cli_base}): {(wr - window_base) / (kr - cli_base):.2f} (target <= 1.25)")
    os.rmdir(empty)
PY
