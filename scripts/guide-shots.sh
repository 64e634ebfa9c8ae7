#!/usr/bin/env bash
# Puts the end-to-end run's screenshots that the workshop's guide shows into
# docs/ (tests/guide/shots.txt says which), so the guide shows the window as
# the tests last saw it. Run after scripts/wine-ui-e2e.sh.
# usage: scripts/guide-shots.sh [WINDOWS_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
SHOTS=${1:-build/windows}/e2e-screenshots
while read -r doc shot _; do
  [ -z "$doc" ] || [ "${doc:0:1}" = "#" ] && continue
  if [ ! -f "$SHOTS/$shot" ]; then
    echo "guide-shots: $SHOTS/$shot is missing (run scripts/wine-ui-e2e.sh first)" >&2
    exit 1
  fi
  # Stripped of the time stamps PNG writers add, so the same picture is the
  # same bytes.
  convert "$SHOTS/$shot" -strip "docs/$doc"
  echo "docs/$doc <- $shot"
done <tests/guide/shots.txt
