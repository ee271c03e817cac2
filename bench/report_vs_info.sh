#!/usr/bin/env bash
# kvastra-cli report over 10,000 tagged MP3 files in 100 folders, with each template of
# examples/ (the playlist in list order, the CSV table sorted by artist and title, the HTML
# page grouped by artist and sorted by title; the table and the page again with the escape
# each is meant for), side by side with kvastra-cli info --json
# reading the same files. Prints the times (files in the page cache) and the ratio
# report / info for each (target: at most 1.3; a report should cost little more than
# reading the files).
# Usage: bench/report_vs_info.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
source bench/common.sh
bench_cli "$build"

mp3_collection
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Each command 15 times through the shell: the shortest wall time and the shortest CPU time
# (user + system of the command and its children), which other work on the machine disturbs
# less.
measure() {
    python3 - "$1" <<'PY'
import resource, subprocess, sys, time
walls, cpus = [], []
for _ in range(15):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(sys.argv[1], shell=True, check=True)
    walls.append(time.perf_counter() - start)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
print(min(walls), min(cpus))
PY
}
info="find $data -name '*.mp3' -print0 | xargs -0 $cli info --json > $out/info.json"
playlist="$cli report --template examples/playlist.m3u.tpl -o $out/all.m3u $data"
table="$cli report --template examples/table.csv.tpl --sort-by '%GA,T% %GT,T%' $data > $out/table.csv"
page="$cli report --template examples/artists.html.tpl --group-by %GA,T% --sort-by %GT,T% -o $out/artists.html $data"
# The same with the escapes the templates are meant for: the table's values as CSV fields,
# the page's as HTML text and, in its links, as URLs.
table_csv="$cli report --template examples/table.csv.tpl --escape csv --sort-by '%GA,T% %GT,T%' $data > $out/table.csv"
page_html="$cli report --template examples/artists.html.tpl --escape html --group-by %GA,T% --sort-by %GT,T% -o $out/artists.html $data"

read -r wall_info cpu_info < <(measure "$info")
printf 'files: %s\n' "$(wc -l < "$out/info.json")"
printf '%-30s wall %.3f s  cpu %.3f s\n' "kvastra-cli info --json" "$wall_info" "$cpu_info"
for kind in playlist table table_csv page page_html; do
    read -r wall cpu < <(measure "${!kind}")
    printf '%-30s wall %.3f s  cpu %.3f s   ratio report / info: wall %.2f  cpu %.2f\n' "report (${kind/_/, --escape })" "$wall" "$cpu" \
        "$(echo "$wall / $wall_info" | bc -l)" "$(echo "$cpu / $cpu_info" | bc -l)"
done
