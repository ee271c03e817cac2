#!/usr/bin/env bash
# Builds and runs every test headless, runs the window tests again on a real X server
# (Xvfb), then builds and runs the whole suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer, so that a memory fault fails the run, the scan's tests with
# ThreadSanitizer, and runs each fuzz target of fuzz/ for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build (tests) =="
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVASTRA_BENCH=ON -DKVASTRA_WERROR=ON >/dev/null
cmake --build build/test -j"$jobs"
echo "== tests =="
ctest --test-dir build/test --output-on-failure -j"$jobs"

# ---- Window tests on a real X server (Xvfb + openbox, Qt's xcb platform) --------------
echo "== window tests on X11 =="
bash scripts/x11-tests.sh build/test
# ---- end of the X server block ----------------------------------------------------------

# --- Tests that need an access denied: again, with every capability dropped ---
# Root may write a read-only file and list a folder without permissions, so these tests
# skip themselves when the access is granted. Here they run with root's capabilities
# dropped (root stays the owner of the files they make, and the owner's permission bits
# then hold), and a skip fails the stage. Add a test here when it probes for a denial.
denied_access_tests='^(TagWriting\.ReadOnlyFileGivesTheOpenError|ScanTest\.UnreadableFolderCountsAsEmpty|FolderWalk\.AnUnlistableFolderKeepsItsOwnBlocksWithDiskUsage|CliReport\.UnlistableFolderFailsTheReport|CliOutput\.InAFolderThatCannotBeWrittenOnlyAWritableFileIsWrittenInPlace|CliTreeUnlistable\.AFolderThatCannotBeListedIsNamedAndShownEmpty|FolderWalk\.AFolderThatCannotBeSearchedHasNoEntries|CliTreeUnlistable\.AFolderThatCannotBeSearchedIsNamedAndShownEmpty|CliReport\.UnsearchableFolderFailsTheReport|RemovalTest\.ADeniedRemovalNamesTheFirstEntryLeft|DirFormFiles\.ADeniedRemovalShowsWhatIsLeft|CliRenameBatch\.ARenameDeniedInAReadOnlyFolderIsNamedAndNotLogged|CliRenameBatch\.ALogInAFolderThatCannotBeWrittenRenamesNothing)$'
run_denied_access_tests() { # build folder
  echo "== tests that need an access denied, capabilities dropped ($1) =="
  local without_caps=() log="$1/denied-access.log"
  [ "$(id -u)" -ne 0 ] || without_caps=(setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all --)
  ${without_caps[@]+"${without_caps[@]}"} ctest --test-dir "$1" --output-on-failure --no-tests=error \
    -R "$denied_access_tests" | tee "$log"
  if grep -q '\*\*\*Skipped' "$log"; then
    echo "A test that needs an access denied was skipped although the capabilities were dropped." >&2
    exit 1
  fi
}
run_denied_access_tests build/test
# --- end of the capability-dropped tests ---

# --- The Debian package, made from build/test (binaries stripped): listed, checked by
# lintian, its Depends worked out from the binaries, and kvastra-cli run from the extracted
# files ---
echo "== Debian package =="
rm -f build/test/kvastra_*.deb
(cd build/test && cpack -G DEB >/dev/null)
deb=$(echo build/test/kvastra_*.deb)
dpkg-deb -c "$deb"
# Any error fails the stage; warnings and notes are shown. (lintian's remark that it runs as
# root is left out.)
echo "-- lintian"
if ! lintian --fail-on error --display-info "$deb" 2> >(grep -v 'running with root privileges' >&2); then
  echo "lintian reports errors in $deb." >&2
  exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6core6 libqt6widgets6 libicu; do
  [[ $depends == *"$library"* ]] || { echo "The package does not depend on $library." >&2; exit 1; }
done
extracted=$(mktemp -d)
dpkg-deb -x "$deb" "$extracted"
"$extracted/usr/bin/kvastra-cli" --version
"$extracted/usr/bin/kvastra-cli" tree "$extracted/usr/share/man" --alphabetize
"$extracted/usr/bin/kvastra-cli" treemap "$extracted/usr/share" --size 64x48 -o "$extracted/treemap.png"
file "$extracted/treemap.png"
rm -rf "$extracted"
# --- end of the Debian package ---

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer) =="
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DKVASTRA_SANITIZE=ON -DKVASTRA_BENCH=OFF -DKVASTRA_WERROR=ON >/dev/null
cmake --build build/asan -j"$jobs"
echo "== tests under sanitizers =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build/asan --output-on-failure -j"$jobs"
# --- The tests that need an access denied, under the sanitizers ---
run_denied_access_tests build/asan
# --- end of the capability-dropped tests under the sanitizers ---
# The walk on one and on eight threads, compared 50 times in a row (the workers' turns
# fall differently each time).
walk_threads_tests='FolderWalkThreads.*'
echo "== the walk's threads, 50 rounds under the sanitizers =="
build/asan/tests/Scan/scan_tests --gtest_filter="$walk_threads_tests" --gtest_repeat=50 --gtest_brief=1

# --- The scan's tests under ThreadSanitizer: only their binary, to keep the run short ---
echo "== scan tests under ThreadSanitizer =="
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVASTRA_TSAN=ON -DKVASTRA_BENCH=OFF -DKVASTRA_WERROR=ON >/dev/null
cmake --build build/tsan -j"$jobs" --target scan_tests
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan.supp"
build/tsan/tests/Scan/scan_tests --gtest_brief=1
build/tsan/tests/Scan/scan_tests --gtest_filter="$walk_threads_tests" --gtest_repeat=50 --gtest_brief=1
unset TSAN_OPTIONS
# --- end of the ThreadSanitizer stage ---

# --- Fuzz targets (scripts/fuzz.sh): a short run of each, so that a regression shows ---
echo "== fuzz targets =="
bash scripts/fuzz.sh 20
# --- end of the fuzz targets ---
