#!/usr/bin/env bash
# Peak memory of velTRACK.exe's start under Wine: the resident high-water
# mark (VmHWM) of its process once the window is shown and the database
# loaded with the lists filled, with an empty database and with one of
# BENCH_DB_RUNS runs (1,000 when unset; the one-time copy beside it found
# whole by its stamp, as at every start after the first), next to a plain
# window program built the same way (bench_blank_window.exe: Wine's own floor
# for a window). For each it prints where the resident memory lies at that
# moment: the mappings by file (Wine's own libraries and DLLs, the program
# file, fonts), the anonymous memory, the mapped database. MB are 10^6 bytes,
# as the file sizes elsewhere.
# usage: scripts/bench-window-memory.sh [WINDOWS_BUILD] [NATIVE_BUILD] [RUNS]
#        BENCH_DISPLAY=:92 picks the Xvfb display; BENCH_SAFE_UI=0 starts with the splash;
#        BENCH_DPI=192 sets the prefix's DPI (96 when unset)
set -uo pipefail
cd "$(dirname "$0")/.."
WIN=$(cd "${1:-build/windows}" && pwd)
NAT=$(cd "${2:-build/native}" && pwd)
RUNS=${3:-3}
source scripts/bench-wine.sh bench-memory
prepare() {  # folder runs
  local data=$1/local/velTRACK_Rava_EXE
  mkdir -p "$data" "$1/app"
  cp "$WIN/bin/velTRACK.exe" "$WIN/bin/bench_blank_window.exe" "$1/app/"
  if [ "$2" -gt 0 ]; then
    "$NAT/bin/bench_db" gen "$data/database.json" "$2" 700 >/dev/null
    cp "$data/database.json" "$data/database.przed-1.0.0.json.bak"
  fi
  echo dark >"$data/theme.txt"
  echo 1 >"$data/pro61.theme"
}
# The Linux process of a Windows program started from FOLDER/app.
progPid() {  # folder exe
  for _ in $(seq 200); do
    local p
    p=$(pgrep -f "$1/app/$2" | head -1)
    [ -n "$p" ] && { echo "$p"; return; }
    sleep 0.05
  done
}
# Where the resident memory of PID lies: the biggest mappings by file, and
# the anonymous rest, in MB.
where() {
  awk '/^[0-9a-f]+-[0-9a-f]+ /{name=($6==""?"[anonymous]":$6); for(i=7;i<=NF;i++) name=name" "$i}
       /^Rss:/{rss[name]+=$2}
       END{for(n in rss) if (rss[n] >= 256) printf "    %7.1f MB  %s\n", rss[n]*1.024/1000, n}' "/proc/$1/smaps" | sort -rn | head -40
}
report() {  # label pid
  local s
  s=$(grep -E '^(VmHWM|VmRSS|RssAnon|RssFile|RssShmem):' "/proc/$2/status" | awk '{printf "%s %.1f MB  ", $1, $2*1.024/1000}')
  echo "$1: $s"
}

prepare "$WORK/empty" 0
prepare "$WORK/big" "${BENCH_DB_RUNS:-1000}"
size=$(stat -c %s "$WORK/big/local/velTRACK_Rava_EXE/database.json")
echo "database: ${BENCH_DB_RUNS:-1000} runs, $(awk -v s="$size" 'BEGIN{printf "%.1f MB", s/1e6}')"
mode=--safe-ui
[ "${BENCH_SAFE_UI:-1}" = 0 ] && mode=""

echo "== a plain window (bench_blank_window.exe)"
use "$WORK/empty"
for i in $(seq "$RUNS"); do
  (wine "$WORK/empty/app/bench_blank_window.exe" </dev/null >/dev/null 2>&1) &
  started=$!
  pid=$(progPid "$WORK/empty" bench_blank_window.exe)
  sleep 2
  report "blank window" "$pid"
  [ "$i" = 1 ] && where "$pid"
  kill "$pid"
  wait "$started" 2>/dev/null
done

for db in empty big; do
  echo "== velTRACK.exe $mode, database: $db"
  use "$WORK/$db"
  # The first start of a prepared folder writes the copy's stamp; the rest
  # find the copy whole by it.
  (wine "$WORK/$db/app/velTRACK.exe" $mode </dev/null >/dev/null 2>&1) &
  started=$!
  drv wait-window 120 >/dev/null
  log=$WORK/$db/local/velTRACK_Rava_EXE/crash-1.0.0.log
  for _ in $(seq 600); do grep -q 'database loaded' "$log" 2>/dev/null && break; sleep 0.05; done
  sleep 1
  drv close >/dev/null
  wait "$started" 2>/dev/null
  for i in $(seq "$RUNS"); do
    : >"$log"
    (wine "$WORK/$db/app/velTRACK.exe" $mode </dev/null >/dev/null 2>&1) &
    started=$!
    pid=$(progPid "$WORK/$db" velTRACK.exe)
    drv wait-window 120 >/dev/null
    for _ in $(seq 600); do grep -q 'database loaded' "$log" 2>/dev/null && break; sleep 0.05; done
    # The lists are filled right after the load is taken over; the tick and
    # the first paints settle within a second.
    sleep 1.5
    report "velTRACK.exe, $db" "$pid"
    [ "$i" = 1 ] && where "$pid"
    drv close >/dev/null
    wait "$started" 2>/dev/null
  done
done
