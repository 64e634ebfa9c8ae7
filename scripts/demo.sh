#!/usr/bin/env bash
# The main job without hardware: installs what is missing, builds the native
# tools and runs one complete simulated measurement (receiver stream ->
# capture -> stored run -> PDF, PNG, SVG and CSV reports).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target veltrack-cli
OUT=${1:-$PWD/build/demo}
mkdir -p "$OUT"
if ./build/native/bin/veltrack-cli --help | grep -q '^  demo '; then
  ./build/native/bin/veltrack-cli demo --out "$OUT"
else
  ./build/native/bin/veltrack-cli parse data/sample-pull.ubx | head -20
fi
