#!/usr/bin/env bash
# Runs every Windows test program of a build folder under Wine.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/windows}
source scripts/wine-env.sh "$BUILD"
export VT_SOURCE_DIR="Z:$PWD"
# One server for all programs: a program that connects while the previous
# server is winding down gets "recvmsg: Connection reset by peer" and never
# starts.
wineserver -p </dev/null >/dev/null 2>&1
failed=0
passed=0
run_one() {  # exe log: once more only when Wine itself failed before any test ran
  timeout 900 wine "$1" >"$2" 2>&1 && return 0
  if grep -q '^\[ RUN' "$2" || ! grep -q '^wine client error' "$2"; then return 1; fi
  echo "wine: $(basename "$1" .exe): Wine failed before the first test ($(grep -m1 '^wine client error' "$2")); again"
  timeout 900 wine "$1" >"$2" 2>&1
}
for exe in "$BUILD"/bin/test_*.exe; do
  [ -e "$exe" ] || continue
  name=$(basename "$exe" .exe)
  log="$BUILD/$name.wine.log"
  if run_one "$exe" "$log"; then
    passed=$((passed + 1))
    echo "wine: $name passed ($(grep -E '^\[  PASSED  \]' "$log" | head -1))"
  else
    failed=$((failed + 1))
    echo "wine: $name FAILED"
    grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -40
    tail -5 "$log"
  fi
done
wineserver -k >/dev/null 2>&1 || true
echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
