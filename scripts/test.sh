#!/usr/bin/env bash
# Builds both targets and runs every test: the native suite with CTest and the
# Windows build of the same suite under Wine (headless, with its own prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh
JOBS=$(nproc)
# Build folders differ only in their own path: with the paths inside the
# checkout hashed as relative ones, a second build folder of the same sources
# comes from the compiler cache instead of a second full compile.
if [ -z "$(ccache -k base_dir 2>/dev/null)" ]; then export CCACHE_BASEDIR=$ROOT; fi

echo "== native build"
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS"

echo "== windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS"

# The release key's private half is not the tests' to have: the local update
# is tested end to end on a velTRACK.exe that trusts a publisher key made
# here, in a build folder of its own (the windows build keeps the release key).
echo "== windows build with a test publisher key"
TESTKEY=build/windows-testkey
mkdir -p "$TESTKEY"
if [ ! -s "$TESTKEY/publisher.key" ] || [ ! -s "$TESTKEY/publisher.pub" ]; then
  rm -f "$TESTKEY/publisher.key"
  build/native/bin/veltrack-publish keygen "$TESTKEY/publisher.key" >"$TESTKEY/publisher.pub"
fi
cmake -S . -B "$TESTKEY" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVT_TESTS=OFF -DVT_UPDATE_PUBLIC_KEY="$(cat "$TESTKEY/publisher.pub")" >/dev/null
cmake --build "$TESTKEY" --target velTRACK -j "$JOBS"
export E2E_TESTKEY_BUILD=$ROOT/$TESTKEY E2E_TESTKEY=$ROOT/$TESTKEY/publisher.key

echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$JOBS" --timeout 600

echo "== windows tests under Wine"
bash scripts/wine-tests.sh build/windows

echo "== serial line under Wine (COM5 <-> gnss-sim)"
bash scripts/wine-serial-e2e.sh build/windows build/native

echo "== velTRACK.exe end to end under Wine (Xvfb, COM5 <-> gnss-sim)"
bash scripts/wine-ui-e2e.sh build/windows build/native
