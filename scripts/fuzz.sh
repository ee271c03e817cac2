#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang and runs each one for SECONDS
# (default 30), one after the other. Prints every target's count of executed inputs and
# fails when any target reports a finding (a broken invariant, a sanitizer error, a crash,
# a timeout or an allocation beyond the memory limits); the input that caused it is kept
# under build/fuzz/findings/<target>/ and can be run again with
#   build/fuzz/fuzz_<target> build/fuzz/findings/<target>/<file>
# The corpus each target grows is kept under build/fuzz/corpus/ and reused by the next run.
#
#   bash scripts/fuzz.sh                    # 30 s per target
#   bash scripts/fuzz.sh 600                # ten minutes per target
#   bash scripts/fuzz.sh --keep-going 600   # go on after a finding, keep every one
# A target normally stops at its first finding; --keep-going runs it in libFuzzer's fork
# mode, which records each finding and goes on until the time is up.
set -euo pipefail
cd "$(dirname "$0")/.."
keep_going=()
if [ "${1:-}" = "--keep-going" ]; then
  keep_going=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  shift
fi
seconds=${1:-30}
source scripts/deps.sh

# clang with its libFuzzer runtime, and python3 for the seed script.
kvastra_install clang libclang-rt-14-dev python3
clangxx=$(command -v clang++ || command -v clang++-14)

echo "== build (fuzz targets) =="
cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"${jobs:-$(nproc)}"
python3 fuzz/make_seeds.py build/fuzz/seeds

echo "== fuzz, ${seconds} s per target =="
# The sanitizers' own settings, whatever the caller's environment holds.
unset ASAN_OPTIONS LSAN_OPTIONS
export UBSAN_OPTIONS=print_stacktrace=1
failed=()
for target in frame_search frame_header id3v1_block template size_label treemap report cli_options ncdu_export file_tags rename_log file_list; do
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  log=build/fuzz/$target.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus" "build/fuzz/seeds/$target")
  # Inputs that once broke a target and were mended: run every time.
  [ -d "fuzz/regressions/$target" ] && inputs+=("fuzz/regressions/$target")
  # A 512 MB allocation or 2 GB of memory is a finding, and so is an input that runs 25 s.
  status=0
  "build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -malloc_limit_mb=512 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" ${keep_going[@]+"${keep_going[@]}"} \
    "${inputs[@]}" >"$log" 2>&1 || status=$?
  # The final statistics, or in fork mode the count of the last progress line.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
  if [ "$status" -eq 0 ] && [ -z "$(ls -A "$findings")" ]; then
    printf '%-14s %12s runs, no finding\n' "$target" "${runs:-?}"
  else
    printf '%-14s %12s runs, FINDING (exit %s), log %s:\n' "$target" "${runs:-?}" "$status" "$log"
    grep -v -E '^#[0-9]+: cov:|NEW_FUNC' "$log" | grep -E -A12 'broken invariant|ERROR:|runtime error|Slowest unit' \
      | head -40 || tail -40 "$log"
    # Fork mode (--keep-going) counts what it went on after.
    grep -E '^#[0-9]+: cov:' "$log" | tail -1 | sed 's/.*\(oom\/timeout\/crash: [0-9/]*\).*/  \1/' || true
    ls -1 "$findings"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz findings in: ${failed[*]}"
  exit 1
fi
