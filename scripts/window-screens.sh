#!/usr/bin/env bash
# Screenshots of the window's pages as a customer sees them: at 1100 x 740
# and maximised on a 1920 x 1080 screen at 96 DPI, and maximised on a
# 2880 x 1800 screen at 192 DPI (a 4K laptop at 200 %), both themes. Each
# configuration is its own run of tests/e2e/90-screens.e2e.sh (an Xvfb
# screen and a Wine prefix of that size and DPI); the pictures are kept in
# WINDOWS_BUILD/e2e-screenshots as screens-SCREEN-DPIdpi-THEME-SIZE-PAGE.png.
# usage: scripts/window-screens.sh [WINDOWS_BUILD] [NATIVE_BUILD]
#        E2E_DISPLAY=:92 picks the Xvfb display
set -uo pipefail
cd "$(dirname "$0")/.."
WIN=${1:-build/windows}
NAT=${2:-build/native}
rc=0
for cfg in "1920x1080 96" "2880x1800 192"; do
  read -r screen dpi <<<"$cfg"
  E2E_SCREEN=$screen E2E_DPI=$dpi bash scripts/wine-ui-e2e.sh "$WIN" "$NAT" tests/e2e/90-screens.e2e.sh || rc=1
done
exit $rc
