#!/usr/bin/env bash
# Runs the commands of the README's "Using veltrack-cli" section exactly as
# they are written there (every indented line of the section, in order, in
# one shell that stops at the first failure), in a folder laid out like a
# fresh clone after scripts/demo-cli.sh: the build's tools, the shipped
# data/ and examples/, and the demo's database in build/demo-cli.
#
#   tests/readme/readme_commands.sh SOURCE_DIR BIN_DIR
set -euo pipefail
SRC=$1
BIN=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vt-readme-XXXXXX")
group=""
cleanup() {
  # The commands run in a process group of their own, so a failure half-way
  # ends the simulator they started in the background too.
  if [ -n "$group" ]; then kill -- -"$group" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/build/native"
ln -s "$BIN" "$WORK/build/native/bin"
ln -s "$SRC/data" "$WORK/data"
ln -s "$SRC/examples" "$WORK/examples"
# What scripts/demo-cli.sh runs once its build is done.
"$BIN/veltrack-cli" demo --out "$WORK/build/demo-cli" >"$WORK/demo.log"

awk '/^## Using veltrack-cli/ {on = 1; next} /^## / {on = 0} on && /^    / {print substr($0, 5)}' \
  "$SRC/README.md" >"$WORK/commands.sh"
count=$(grep -c . "$WORK/commands.sh" || true)
if [ "$count" -lt 20 ]; then
  echo "README: only $count command lines found in \"Using veltrack-cli\"" >&2
  exit 1
fi

cd "$WORK"
setsid bash -e -x commands.sh >commands.log 2>&1 &
group=$!
if ! wait "$group"; then
  echo "README: a command of \"Using veltrack-cli\" failed as written:" >&2
  tail -40 commands.log >&2
  exit 1
fi

# What the commands were there to make.
fail() { echo "README: $1" >&2; tail -40 commands.log >&2; exit 1; }
[ -s run.json ] || fail "simulate wrote no run.json"
[ -s paczka.zip ] || fail "no update package"
for ext in pdf png svg; do
  ls Raporty/*"#3 porownanie #2.$ext" >/dev/null 2>&1 || fail "report wrote no .$ext of the pair into ./Raporty"
done
ls Raporty/*_curve.csv >/dev/null 2>&1 || fail "report wrote no CSV"
grep -q '"capture":"done"' commands.log || fail "replay or record did not store a run"
[ "$(grep -c '"capture":"done"' commands.log)" -ge 2 ] || fail "record did not store the live pull"
grep -q 'Škoda Octavia' commands.log || fail "catalog search did not find the Škoda"
echo "README: $count command lines ran as written"
