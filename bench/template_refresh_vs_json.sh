#!/usr/bin/env bash
# kvastra-cli info with a 10-item template against info --json, over 1 MiB of the header
# word FF FB 90 00 repeated: a candidate every 4 bytes, each rejected by the second-frame
# test, so the search resets the record about 262,000 times. The template must not be
# rendered at each of those resets. Prints both times (best of 5) and the ratio
# template / json (target: 1.5 or less).
# Usage: bench/template_refresh_vs_json.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
source bench/common.sh
bench_cli "$build"
data=/tmp/kvastra-bench
mkdir -p "$data"
file=$data/candidates-1M.mp3
if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" != 1048576 ]; then
    python3 -c 'import sys; open(sys.argv[1], "wb").write(b"\xff\xfb\x90\x00" * 262144)' "$file"
fi
template='%FN% %A% %T% %ALB% %Y% %V% %LY% %BR% %SR% %M%'


json=$(best_wall 5 "$cli" info --json "$file")
text=$(best_wall 5 "$cli" info --template "$template" "$file")
printf 'info --json:               %.3f s\n' "$json"
printf 'info --template (10 items): %.3f s\n' "$text"
printf 'ratio template/json:       %.2f\n' "$(echo "$text / $json" | bc -l)"
