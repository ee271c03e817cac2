#!/usr/bin/env bash
# Runs the window tests of a build (default build/test) on a real X server: Xvfb with a
# window manager, through Qt's xcb platform. What only X11 does (the titles a window
# manager shows, modality, focus and real key and mouse events) is seen here; the tests
# that need it skip in the offscreen run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
source scripts/x11-session.sh
status=0
for binary in WindowKit/windowkit_tests Mp3FixWindow/mp3fixwindow_tests DirdelfWindow/dirdelfwindow_tests \
              Form1/form1_tests; do
  echo "-- $binary on $DISPLAY (xcb)"
  if ! timeout 600 "$build/tests/$binary" --gtest_brief=1 2> >(grep -v 'propagateSizeHints' >&2); then
    status=1
  fi
done
exit $status
