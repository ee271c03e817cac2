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
cli=$build/src/cli/kvastra-cli
[ -x "$cli" ] || { echo "build kvastra-cli first ($cli missing)" >&2; exit 1; }
data=/tmp/kvastra-bench
mkdir -p "$data"
file=$data/candidates-1M.mp3
if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" != 1048576 ]; then
    python3 -c 'import sys; open(sys.argv[1], "wb").write(b"\xff\xfb\x90\x00" * 262144)' "$file"
fi
template='%FN% %A% %T% %ALB% %Y% %V% %LY% %BR% %SR% %M%'

best() { # best wall time in seconds of 5 runs of the command
    local best=""
    for _ in 1 2 3 4 5; do
        local start end t
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1 || true
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

json=$(best "$cli" info --json "$file")
text=$(best "$cli" info --template "$template" "$file")
printf 'info --json:               %.3f s\n' "$json"
printf 'info --template (10 items): %.3f s\n' "$text"
printf 'ratio template/json:       %.2f\n' "$(echo "$text / $json" | bc -l)"
