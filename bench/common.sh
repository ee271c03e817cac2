# Sourced by the comparison scripts of bench/: what they all need.
#   bench_cli BUILD_DIR        sets $cli to that build's kvastra-cli (it must be built)
#   best_wall ROUNDS CMD...    the shortest wall time in seconds of ROUNDS runs of CMD
#   mp3_collection             sets $data to a cached folder of 10,000 tagged MP3 files in
#                              100 folders, read once so that the files are in the page cache
command -v bc > /dev/null || apt-get install -y bc > /dev/null

bench_cli() {
    cli=$1/src/cli/kvastra-cli
    [ -x "$cli" ] || { echo "build kvastra-cli first ($cli missing)" >&2; exit 1; }
}

best_wall() {
    local rounds=$1 best="" start end t
    shift
    for ((round = 0; round < rounds; round++)); do
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1 || true
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

mp3_collection() {
    data=/tmp/kvastra-bench/id3-tree
    if [ ! -f "$data.done" ]; then
        rm -rf "$data"
        python3 bench/gen_mp3_collection.py "$data"
        touch "$data.done"
    fi
    find "$data" -name '*.mp3' -print0 | xargs -0 cat > /dev/null
}
