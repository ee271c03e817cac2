#!/usr/bin/env bash
# Builds Kvastra and starts it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DKVASTRA_TESTS=OFF -DKVASTRA_BENCH=OFF >/dev/null
cmake --build build/run -j"$(nproc)"
if [ -x build/run/src/Form1/kvastra ]; then
  exec build/run/src/Form1/kvastra "$@"
fi
echo "Built. There are no windows yet; what there is to run:"
ls build/run/src/cli/kvastra-cli 2>/dev/null || echo "  (nothing yet: the MpegInfo library and its tests)"
