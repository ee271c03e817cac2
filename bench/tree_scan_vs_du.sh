#!/usr/bin/env bash
# The folder scan on a generated tree of 1,000,000 entries (sparse files, fan-out from a
# handful to thousands of entries per folder, no dot folders), warm cache, side by side:
#   (a) kvastra-cli tree DIR -o /dev/null against du -sb --apparent-size DIR (target <= 1.5)
#   (b) peak resident memory of that kvastra-cli run per tree node        (target <= 150 B)
#   (d) the same scan in a tree window, offscreen, against the kvastra-cli run (target < 1.5),
#       and the window's longest event-loop stall during the scan      (target < 50 ms)
# Each time is the best of 3 runs, taken in turns. The tree is generated once into
# /tmp/kvastra-tree-1M (about a minute) and reused.
# Usage: bench/tree_scan_vs_du.sh [BUILD_DIR] [ENTRIES]   (defaults build/test, 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
entries=${2:-1000000}
cli=$build/src/cli/kvastra-cli
window=$build/bench/bench_window_scan
for tool in "$cli" "$window"; do
    [ -x "$tool" ] || { echo "build first ($tool missing)" >&2; exit 1; }
done
if [ "$entries" = 1000000 ]; then dir=/tmp/kvastra-tree-1M; else dir=/tmp/kvastra-tree-$entries; fi
python3 bench/gen_tree.py "$dir" "$entries"
du -sb --apparent-size "$dir" > /dev/null   # warm the cache

now() { date +%s.%N; }
best_du= best_cli= best_window= stall= rss_kb=
for _ in 1 2 3; do
    t0=$(now); du -sb --apparent-size "$dir" > /dev/null; t1=$(now)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best_du" ] || [ "$(echo "$t < $best_du" | bc -l)" = 1 ]; then best_du=$t; fi

    t0=$(now); /usr/bin/time -f %M -o /tmp/kvastra-bench-rss "$cli" tree "$dir" -o /dev/null; t1=$(now)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best_cli" ] || [ "$(echo "$t < $best_cli" | bc -l)" = 1 ]; then best_cli=$t; fi
    rss_kb=$(cat /tmp/kvastra-bench-rss)

    out=$(KVASTRA_SCAN_DIR="$dir" "$window" --benchmark_format=json 2>/dev/null)
    t=$(echo "$out" | python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["real_time"]/1000)')
    s=$(echo "$out" | python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["stall_ms"])')
    if [ -z "$best_window" ] || [ "$(echo "$t < $best_window" | bc -l)" = 1 ]; then best_window=$t; stall=$s; fi
done
nodes=$("$cli" tree "$dir" | wc -l)

printf 'tree: %s, %d nodes; load average %s\n' "$dir" "$nodes" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'du -sb --apparent-size:        %.3f s\n' "$best_du"
printf 'kvastra-cli tree -o /dev/null: %.3f s\n' "$best_cli"
printf 'tree window scan (offscreen):  %.3f s, longest event-loop stall %.1f ms (target < 50)\n' "$best_window" "$stall"
printf '(a) kvastra-cli / du:          %.2f (target <= 1.5)\n' "$(echo "$best_cli / $best_du" | bc -l)"
printf '(b) peak RSS per node:         %.1f bytes (%d KB; target <= 150)\n' "$(echo "$rss_kb * 1024 / $nodes" | bc -l)" "$rss_kb"
printf '(d) window / kvastra-cli:      %.2f (target < 1.5)\n' "$(echo "$best_window / $best_cli" | bc -l)"
