#!/usr/bin/env bash
# Runs every Windows test program of a build folder under Wine.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/windows}
source scripts/wine-env.sh "$BUILD"
export VT_SOURCE_DIR="Z:$PWD"
failed=0
passed=0
for exe in "$BUILD"/bin/test_*.exe; do
  [ -e "$exe" ] || continue
  name=$(basename "$exe" .exe)
  log="$BUILD/$name.wine.log"
  if timeout 900 wine "$exe" >"$log" 2>&1; then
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
