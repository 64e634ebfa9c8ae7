#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with the "fuzz" preset (clang 16,
# libFuzzer, AddressSanitizer and UBSan, the same module libraries as the
# program) and runs each for a bounded time, a few at once. Not part of the
# test command, which runs only the seeds.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 60 s, every target)
#   FUZZ_JOBS=N   targets run at the same time (default 4)
# Corpora grow in build/fuzz/corpus/TARGET (seeded from tests/fuzz/TARGET.seeds),
# logs go to build/fuzz/logs/, a crash leaves its input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:-60}
shift || true
JOBS=${FUZZ_JOBS:-4}
OUT=$ROOT/build/fuzz

command -v clang++-16 >/dev/null 2>&1 || bash scripts/install-deps.sh

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  TARGETS=()
  for f in tests/fuzz/fuzz_*.cpp; do TARGETS+=("$(basename "$f" .cpp)"); done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${BUILD_JOBS:-8}" --target "${TARGETS[@]}"

mkdir -p "$OUT/corpus" "$OUT/logs" "$OUT/artifacts"
run_one() {
  local name=$1
  local corpus=$OUT/corpus/$name
  mkdir -p "$corpus"
  [ -d "tests/fuzz/$name.seeds" ] && cp -n "tests/fuzz/$name.seeds"/* "$corpus/" 2>/dev/null || true
  local start=$SECONDS
  local outcome=ok
  if ! "$OUT/fuzz/$name" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 -rss_limit_mb=3072 \
       -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$name-" "$corpus" >"$OUT/logs/$name.log" 2>&1; then
    outcome=fault
  fi
  echo "$outcome $((SECONDS - start))" >"$OUT/logs/$name.status"
}

pids=()
for name in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  echo "== $name: ${SECONDS_EACH}s"
  run_one "$name" &
  pids+=($!)
done
wait

status=0
printf '%-16s %12s %8s %8s %s\n' target executions seconds corpus outcome
for name in "${TARGETS[@]}"; do
  log=$OUT/logs/$name.log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  read -r outcome secs <"$OUT/logs/$name.status" 2>/dev/null || { outcome=missing; secs=-; }
  files=$(find "$OUT/corpus/$name" -type f | wc -l)
  if [ "$outcome" != ok ]; then
    status=1
    outcome="$outcome (see $log and $OUT/artifacts/$name-*)"
  fi
  printf '%-16s %12s %8s %8s %s\n' "$name" "${execs:--}" "$secs" "$files" "$outcome"
done
exit $status
