#!/usr/bin/env bash
# The real program end to end: velTRACK.exe under Wine on an Xvfb display,
# driven by uidriver.exe, gnss-sim on a pseudo-terminal mapped as COM5.
# Runs every scenario file tests/e2e/*.e2e.sh in name order (each is sourced
# with the harness of tests/e2e/harness.sh loaded). Screenshots are kept in
# WINDOWS_BUILD/e2e-screenshots.
# usage: scripts/wine-ui-e2e.sh WINDOWS_BUILD NATIVE_BUILD [SCENARIO...]
#        E2E_DISPLAY=:92 picks another Xvfb display (default :91)
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WIN=${1:-build/windows}
NAT=${2:-build/native}
shift 2 2>/dev/null || shift $#
source tests/e2e/harness.sh
e2e_init "$WIN" "$NAT"
trap e2e_cleanup EXIT

scenarios=("$@")
if [ ${#scenarios[@]} -eq 0 ]; then
  for f in tests/e2e/*.e2e.sh; do scenarios+=("$f"); done
fi
for f in "${scenarios[@]}"; do
  e2e_log "== $(basename "$f")"
  # shellcheck disable=SC1090
  source "$f"
  # A scenario that left its program running is stopped here so the next
  # one starts clean.
  if [ -n "$E2E_PROG_PID" ]; then
    e2e_stop || { kill "$E2E_PROG_PID" 2>/dev/null; E2E_PROG_PID=; }
  fi
  e2e_sim_stop
done
e2e_words
e2e_log "screenshots in $E2E_SHOTS"
e2e_log "$E2E_PASSED passed, $E2E_FAILED failed"
[ "$E2E_FAILED" -eq 0 ] && [ "$E2E_PASSED" -gt 0 ]
