#!/usr/bin/env bash
# Builds every tests/fuzz/*.cpp as a libFuzzer program with AddressSanitizer
# and UBSan and runs each for a bounded time. Not part of the test command.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# Programs and corpora go to build/fuzz/; a crash leaves its input there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:-60}
OUT=$ROOT/build/fuzz
mkdir -p "$OUT"

CXX=${CXX:-}
if [ -z "$CXX" ] && ! command -v clang++-16 >/dev/null 2>&1; then
  # The fuzzing compiler is not needed by the builds or the tests, so it is
  # installed here rather than by install-deps.sh.
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get install -y -qq clang-16 libclang-rt-16-dev >/dev/null 2>&1 || true
fi
if [ -z "$CXX" ]; then
  # clang 16 first: clang 14 lacks the constrained destructors libstdc++ 12
  # uses in std::variant and std::expected.
  for c in clang++-16 clang++-14 clang++; do
    if command -v "$c" >/dev/null 2>&1; then CXX=$c; break; fi
  done
fi
[ -n "$CXX" ] || { echo "clang++ not found" >&2; exit 1; }

# libstdc++ 12 offers std::expected only to compilers that announce C++20
# concepts in full, which clang 14 and 16 do not yet do although they handle
# what <expected> needs.
FLAGS=(-std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Wno-macro-redefined -D__cpp_concepts=202002L -I"$ROOT/src")

# The sources of src/ each target needs (no platform layer, no threads of
# the program beyond what the code itself starts).
sources_for() {
  case "$1" in
    fuzz_db_load)
      echo src/model/json.cpp src/model/json_io.cpp src/model/sample.cpp src/model/run.cpp \
           src/store/db_reader.cpp src/store/db_writer.cpp src/platform/out_file_posix.cpp \
           src/platform/files.cpp src/platform/files_posix.cpp ;;
    *)
      # A target may list its sources in a line "// fuzz-sources: a.cpp b.cpp"
      # (paths from the repository root); otherwise it gets every source of
      # the src/ folders its includes reach, followed through their includes.
      local listed
      listed=$(grep -m1 '^// fuzz-sources:' "tests/fuzz/$1.cpp" | sed 's|^// fuzz-sources:||' || true)
      if [ -n "$listed" ]; then echo "$listed"; return; fi
      local mods="model" todo files m
      todo=$(grep -ho '#include "[a-z_]*/' "tests/fuzz/$1.cpp" | sed 's|#include "||; s|/||' | sort -u)
      while [ -n "$todo" ]; do
        m=${todo%%$'\n'*}
        [ "$m" = "$todo" ] && todo="" || todo=${todo#*$'\n'}
        case " $mods " in *" $m "*) continue ;; esac
        [ -d "src/$m" ] || continue
        mods="$mods $m"
        files=$(ls src/"$m"/*.h src/"$m"/*.cpp 2>/dev/null | grep -v '_win\.cpp$' || true)
        # shellcheck disable=SC2086
        todo="$todo"$'\n'$(grep -ho '#include "[a-z_]*/' $files 2>/dev/null | sed 's|#include "||; s|/||' | sort -u)
        todo=$(echo "$todo" | sed '/^$/d')
      done
      for m in $mods; do ls src/"$m"/*.cpp 2>/dev/null | grep -v '_win\.cpp$' || true; done | tr '\n' ' ' ;;
  esac
}

# What the platform layer links natively, for targets that reach it.
LIBS="$(pkg-config --libs libcurl cairo zlib libgcrypt 2>/dev/null || echo -lcurl -lcairo -lz -lgcrypt) -lutil"
read -r -a CFLAGS_EXTRA <<< "$(pkg-config --cflags libcurl cairo zlib libgcrypt 2>/dev/null || true)"
FLAGS+=("${CFLAGS_EXTRA[@]}")

status=0
for f in tests/fuzz/*.cpp; do
  name=$(basename "$f" .cpp)
  srcs=$(sources_for "$name")
  echo "== $name: build"
  # shellcheck disable=SC2086
  if ! "$CXX" "${FLAGS[@]}" "$f" $srcs -o "$OUT/$name" -lpthread $LIBS; then
    echo "!! $name does not build" >&2
    status=1
    continue
  fi
  mkdir -p "$OUT/$name.corpus"
  seeds="tests/fuzz/$name.seeds"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$OUT/$name.corpus/" 2>/dev/null || true
  echo "== $name: run ${SECONDS_EACH}s"
  if ! (cd "$OUT" && "./$name" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
        -artifact_prefix="$OUT/$name-" "$name.corpus"); then
    echo "!! $name found a fault; the input is in $OUT/$name-*" >&2
    status=1
  fi
done
exit $status
