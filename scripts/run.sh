#!/usr/bin/env bash
# Builds Kvastra and starts it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DKVASTRA_TESTS=OFF -DKVASTRA_BENCH=OFF >/dev/null
cmake --build build/run -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Built build/run/src/Form1/kvastra, but there is no display to show its windows on." >&2
  echo "Start it from a desktop session, or try build/run/src/cli/kvastra-cli --help." >&2
  exit 1
fi
exec build/run/src/Form1/kvastra "$@"
