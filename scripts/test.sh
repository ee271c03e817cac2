#!/usr/bin/env bash
# Builds and runs every test headless, runs the window tests again on a real X server
# (Xvfb), then builds and runs the whole suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer, so that a memory fault fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build (tests) =="
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVASTRA_BENCH=ON >/dev/null
cmake --build build/test -j"$jobs"
echo "== tests =="
ctest --test-dir build/test --output-on-failure -j"$jobs"

# ---- Window tests on a real X server (Xvfb + openbox, Qt's xcb platform) --------------
echo "== window tests on X11 =="
bash scripts/x11-tests.sh build/test
# ---- end of the X server block ----------------------------------------------------------

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DKVASTRA_SANITIZE=ON -DKVASTRA_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
echo "== tests under sanitizers =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build/asan --output-on-failure -j"$jobs"
