#!/usr/bin/env bash
# Builds both targets and runs every test: the native suite with CTest and the
# Windows build of the same suite under Wine (headless, with its own prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh
JOBS=$(nproc)

echo "== native build"
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS"

echo "== windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"

echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$JOBS" --timeout 600

echo "== windows tests under Wine"
bash scripts/wine-tests.sh build/windows

echo "== serial line under Wine (COM5 <-> gnss-sim)"
bash scripts/wine-serial-e2e.sh build/windows build/native

echo "== velTRACK.exe end to end under Wine (Xvfb, COM5 <-> gnss-sim)"
bash scripts/wine-ui-e2e.sh build/windows build/native
