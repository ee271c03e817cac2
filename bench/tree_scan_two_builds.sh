#!/usr/bin/env bash
# Two builds of kvastra-cli side by side on the same trees: `tree DIR -o /dev/null` and
# `tree DIR --disk-usage -o /dev/null`, the two builds taking turns in every round (so a
# machine that gets busier or quieter during the run weighs on both alike), with du as the
# yardstick in the same rounds. Prints per tree and build the medians of wall time, CPU time
# and peak memory (GNU time), and AFTER's ratios to BEFORE: a change that only moves code
# shows ratios of 1.00 within the noise.
# Usage: bench/tree_scan_two_builds.sh BEFORE_BUILD AFTER_BUILD [ROUNDS] [ENTRIES...]
# (builds as folders that hold src/cli/kvastra-cli; trees from bench/gen_tree.py, default
# 1,000,000 entries, 5 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
before=$1
after=$2
rounds=${3:-5}
shift $(( $# < 3 ? $# : 3 ))
entries=("$@")
[ ${#entries[@]} -gt 0 ] || entries=(1000000)
for build in "$before" "$after"; do
    [ -x "$build/src/cli/kvastra-cli" ] || { echo "build first ($build/src/cli/kvastra-cli missing)" >&2; exit 1; }
done
for n in "${entries[@]}"; do
    python3 bench/gen_tree.py "/tmp/kvastra-tree-$n" "$n"
done
exec python3 - "$before" "$after" "$rounds" "${entries[@]}" <<'PY'
import os, statistics, subprocess, sys, tempfile, time

before, after, rounds, sizes = sys.argv[1], sys.argv[2], int(sys.argv[3]), [int(n) for n in sys.argv[4:]]

def run(cmd):
    """Wall time, CPU time and peak RSS in MiB of one run (GNU time's peak: see
    tree_scan_vs_du.sh)."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + cmd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit(f"failed: {' '.join(cmd)}")
        return wall, usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1]) / 1024

tools = {
    "du": lambda d, extra: ["du", "-sb", "--apparent-size", d] if not extra else ["du", "-sB1", d],
    "before": lambda d, extra: [f"{before}/src/cli/kvastra-cli", "tree", d, *extra, "-o", "/dev/null"],
    "after": lambda d, extra: [f"{after}/src/cli/kvastra-cli", "tree", d, *extra, "-o", "/dev/null"],
}
print(f"{rounds} rounds, medians; before = {before}, after = {after}")
for n in sizes:
    directory = f"/tmp/kvastra-tree-{n}"
    for extra in ([], ["--disk-usage"]):
        results = {name: [] for name in tools}
        for cmd in tools.values():
            run(cmd(directory, extra))  # warm the caches for every tool alike
        for r in range(rounds):
            order = list(tools) if r % 2 == 0 else list(reversed(tools))
            for name in order:
                results[name].append(run(tools[name](directory, extra)))
        med = {name: [statistics.median(x[i] for x in runs) for i in range(3)] for name, runs in results.items()}
        label = f"{n:,} entries" + (" --disk-usage" if extra else "")
        print(f"\n{label}")
        print(f"  {'tool':8} {'wall s':>8} {'cpu s':>8} {'peak MiB':>9} {'B/node':>7} {'wall/du':>8}")
        for name, (wall, cpu, rss) in med.items():
            print(f"  {name:8} {wall:8.2f} {cpu:8.2f} {rss:9.1f} {rss * 1048576 / n:7.1f} {wall / med['du'][0]:8.2f}")
        b, a = med["before"], med["after"]
        print(f"  after / before: wall {a[0] / b[0]:.2f}, cpu {a[1] / b[1]:.2f}, peak memory {a[2] / b[2]:.3f}")
PY
