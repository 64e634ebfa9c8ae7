# Sourced by the benchmarks of velTRACK.exe under Wine, after WIN and NAT are
# set: the Xvfb display (BENCH_DISPLAY, BENCH_SCREEN), the benchmarks' own
# prefix with its DPI (BENCH_DPI, 96 when unset: the prefix is shared, so
# each benchmark sets it, never inherits what the last one left), a work
# folder under WIN named after $1, and the helpers both scripts use.
# A script that keeps something from the work folder defines bench_keep
# before sourcing; it runs before the folder goes.
export DISPLAY=${BENCH_DISPLAY:-:92}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$WIN/wineprefix-bench
WORK=$(mktemp -d "$WIN/$1.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  if declare -F bench_keep >/dev/null; then bench_keep; fi
  wineserver -k >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT
if ! xdpyinfo >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 "${BENCH_SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
# No window manager on Xvfb: unmanaged windows, or every closed top-level
# window (the splash too) waits 2 s for a manager that is not there.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
dpi=${BENCH_DPI:-96}
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD \
  /d "$dpi" /f >/dev/null 2>&1
winpath() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }
drv() { wine "$WIN/bin/uidriver.exe" "$@" </dev/null 2>&1 | tr -d '\r'; }
# The data folder FOLDER/local for the next start (every Wine process ended first).
use() {
  wineserver -k >/dev/null 2>&1
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'Local AppData' /t REG_EXPAND_SZ /d "$(winpath "$1/local")" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}
