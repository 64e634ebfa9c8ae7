#!/usr/bin/env bash
# Benchmarks of velTRACK.exe under Wine: process start to the main window
# shown with a database of 1,000 runs x 700 samples (and an empty one), next
# to Wine's own start of a console program (veltrack-cli.exe --help), and one
# full paint of the measurement page, and closing (WM_CLOSE to the process
# gone) right after the start and with a receiver connected and streaming
# (gnss-sim on COM5). Times are taken inside Wine by
# uidriver (CreateProcess to the window shown), so the loader of the first
# wine command is not counted twice.
# usage: scripts/bench-window.sh [WINDOWS_BUILD] [NATIVE_BUILD] [RUNS]
#        BENCH_DISPLAY=:92 picks the Xvfb display; BENCH_SCREEN=2880x1800 and
#        BENCH_DPI=192 size the screen made here and set the prefix's DPI
#        BENCH_DB_RUNS=20000 the runs of the big database (1,000 when unset)
#        BENCH_KEEP_LOG=FILE keeps the big database's crash log (its start-up stages)
set -uo pipefail
cd "$(dirname "$0")/.."
WIN=$(cd "${1:-build/windows}" && pwd)
NAT=$(cd "${2:-build/native}" && pwd)
RUNS=${3:-5}
# Kept from the work folder when asked: the big database's crash log.
bench_keep() {
  if [ -n "${BENCH_KEEP_LOG:-}" ]; then cp "$WORK/big/local/velTRACK_Rava_EXE/crash-1.0.0.log" "$BENCH_KEEP_LOG" 2>/dev/null; fi
}
source scripts/bench-wine.sh bench-window

prepare() {  # folder runs
  local data=$1/local/velTRACK_Rava_EXE
  mkdir -p "$data" "$1/app"
  cp "$WIN/bin/velTRACK.exe" "$1/app/"
  if [ "$2" -gt 0 ]; then
    "$NAT/bin/bench_db" gen "$data/database.json" "$2" 700 >/dev/null
    # Not a first start: the one-time copy exists and the theme is chosen.
    cp "$data/database.json" "$data/database.przed-1.0.0.json.bak"
  fi
  echo dark >"$data/theme.txt"
  echo 1 >"$data/pro61.theme"
}

prepare "$WORK/big" "${BENCH_DB_RUNS:-1000}"
prepare "$WORK/empty" 0
cp "$WIN/bin/veltrack-cli.exe" "$WORK/"

echo "== Wine's own start: veltrack-cli.exe --help"
for i in $(seq "$RUNS"); do drv time-run "$(winpath "$WORK/veltrack-cli.exe")" --help | tail -1; done
for db in big empty; do
  use "$WORK/$db"
  for mode in --safe-ui ""; do
    echo "== velTRACK.exe $mode, database: $db"
    for i in $(seq "$RUNS"); do drv time-start "$(winpath "$WORK/$db/app/velTRACK.exe")" $mode; done
  done
done
echo "== one full paint of the measurement page (${BENCH_DB_RUNS:-1000}-run database)"
use "$WORK/big"
(wine "$WORK/big/app/velTRACK.exe" </dev/null >/dev/null 2>&1) &
pids+=($!)
drv wait-window 120 >/dev/null
drv time-paint 100
drv time-resize 40
drv close >/dev/null
wait "${pids[-1]}" 2>/dev/null

# Closing a program that has been working: the receiver connected and
# streaming (gnss-sim on COM5 at 25 Hz, remembered with automatic
# connection), a few seconds of samples in, then WM_CLOSE to the process
# gone. Nothing is being written, so nothing has to be waited for.
echo "== closing with the receiver connected, database: big (and the catalog page opened) / empty"
"$NAT/bin/bench_catalog" gen "$WORK/big/local/velTRACK_Rava_EXE/vehicle-catalog.csv"
for db in big empty; do
  data=$WORK/$db/local/velTRACK_Rava_EXE
  echo '{"auto_gps":true,"gps_baud":115200,"gps_port":"COM5"}' >"$data/workspace.json"
  for i in $(seq "$RUNS"); do
    rm -f "$WORK/A" "$WORK/B"
    socat pty,raw,echo=0,link="$WORK/A" pty,raw,echo=0,link="$WORK/B" 2>/dev/null &
    socat_pid=$!
    for _ in $(seq 50); do [ -e "$WORK/A" ] && [ -e "$WORK/B" ] && break; sleep 0.1; done
    wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$WORK/A" /f >/dev/null 2>&1
    use "$WORK/$db"
    (wine "$WORK/$db/app/velTRACK.exe" </dev/null >/dev/null 2>&1) &
    prog=$!
    "$NAT/bin/gnss-sim" --hz 25 --on-demand "$WORK/B" </dev/null >/dev/null 2>&1 &
    sim=$!
    drv wait-window 120 >/dev/null
    for _ in $(seq 100); do drv text 8 | grep -q '25.0 Hz' && break; sleep 0.1; done
    sleep 2
    if [ "$db" = big ]; then
      # A day's work: the catalog page opened too (150,000 variants in memory).
      drv click 180 >/dev/null
      drv wait-text 186 "Katalog offline" 60 >/dev/null
    fi
    echo "$db: $(drv text 8 | tr -d '\n') → $(drv time-close)"
    wait "$prog" 2>/dev/null
    kill "$sim" "$socat_pid" 2>/dev/null
    wait "$sim" "$socat_pid" 2>/dev/null
  done
  rm -f "$data/workspace.json"
done
