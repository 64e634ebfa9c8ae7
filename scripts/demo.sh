#!/usr/bin/env bash
# The main job: velTRACK.exe, the Windows program, with a simulated u-blox
# receiver on a COM port. Installs what is missing, builds gnss-sim (Linux)
# and velTRACK.exe with the UI driver (Windows), maps a pseudo-terminal pair
# into a Wine prefix as COM5 with gnss-sim serving the other end, and starts
# the program through Wine:
#
#   - on your display ($DISPLAY works): the window opens, already connected
#     to the simulated receiver on COM5; close it to end the demo;
#   - without a display: on a virtual one (Xvfb), where the demo connects the
#     receiver through the window ("GPS / ustawienia", COM5, "Połącz +
#     konfiguruj") and saves screenshots of the pages.
#
#   scripts/demo.sh [FOLDER]     (default: build/demo-window; JOBS=n limits the build)
#   VT_DEMO_HEADLESS=1 forces the virtual display; VT_DEMO_DISPLAY=:93 picks it.
#
# The command-line demo (a whole simulated measurement pair with reports)
# is scripts/demo-cli.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS" --target gnss-sim
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$JOBS" --target velTRACK uidriver
OUT=$(mkdir -p "${1:-build/demo-window}" && cd "${1:-build/demo-window}" && pwd)
EXE=$ROOT/build/windows/bin/velTRACK.exe

echo
echo "velTRACK.exe for Windows: $EXE"
echo "  one file: copy it to any folder on a Windows PC and start it; it needs no DLL or installer beside it."
echo

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=$ROOT/build/windows/wineprefix-demo
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wine reg delete 'HKLM\Software\Wine\Ports' /v COM5 /f >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT

headless=${VT_DEMO_HEADLESS:-}
if [ -z "$headless" ] && { [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; }; then headless=1; fi
if [ -n "$headless" ]; then
  export DISPLAY=${VT_DEMO_DISPLAY:-:93}
  if ! xdpyinfo >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Tworzę prefiks Wine w $WINEPREFIX (raz, ok. 15 s)"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
wineserver -k >/dev/null 2>&1 || true

# The program in its own folder ("Raporty" and the copies go beside it) with
# its own data folder.
mkdir -p "$OUT/program" "$OUT/local"
cp "$EXE" "$OUT/program/velTRACK.exe"
socat pty,raw,echo=0,link="$OUT/com-a" pty,raw,echo=0,link="$OUT/com-b" 2>"$OUT/socat.log" &
pids+=($!)
for _ in $(seq 50); do [ -e "$OUT/com-a" ] && [ -e "$OUT/com-b" ] && break; sleep 0.1; done
winlocal="Z:$(echo "$OUT/local" | sed 's|/|\\|g')"
wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$OUT/com-a" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
  /v 'Local AppData' /t REG_EXPAND_SZ /d "$winlocal" /f >/dev/null 2>&1
# A virtual display has no window manager, whose absence Wine would wait
# for at every closed window; a real display keeps its managed windows.
if [ -n "$headless" ]; then managed=N; else managed=Y; fi
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d $managed /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
wineserver -w 2>/dev/null || true
# Wine's server and services get /dev/null, never a pipe of this script.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

./build/native/bin/gnss-sim --hz 25 --repeat 20 "$OUT/com-b" >"$OUT/gnss-sim.log" 2>&1 &
pids+=($!)
data=$OUT/local/velTRACK_Rava_EXE

if [ -z "$headless" ]; then
  # On the user's screen the receiver is connected at start, as the program
  # does for a remembered port with automatic connection on.
  mkdir -p "$data"
  [ -f "$data/workspace.json" ] || echo '{"auto_gps":true,"gps_baud":115200,"gps_port":"COM5"}' >"$data/workspace.json"
  echo "Uruchamiam velTRACK.exe (Wine) na ekranie $DISPLAY; symulowany odbiornik GNSS na COM5."
  echo "Zamknij okno, aby zakończyć. Dane programu: $data"
  (cd "$OUT/program" && wine "$OUT/program/velTRACK.exe" </dev/null >"$OUT/program.log" 2>&1) || true
  exit 0
fi

ui() {
  wine "$ROOT/build/windows/bin/uidriver.exe" "$@" </dev/null >"$OUT/ui.out" 2>&1
  local rc=$?
  tr -d '\r' <"$OUT/ui.out"
  return $rc
}
shots=$OUT/screenshots
mkdir -p "$shots"
shot() {
  ui screenshot "Z:$(echo "$OUT/$1.bmp" | sed 's|/|\\|g')" >/dev/null && convert "$OUT/$1.bmp" "$shots/$1.png" && rm -f "$OUT/$1.bmp"
}
echo "Brak ekranu: velTRACK.exe na wirtualnym ekranie $DISPLAY (Xvfb)."
(cd "$OUT/program" && wine "$OUT/program/velTRACK.exe" </dev/null >"$OUT/program.log" 2>&1) &
prog=$!
pids+=($prog)
ui wait-window 60 >/dev/null
echo "Łączę odbiornik przez okno: GPS / ustawienia → COM5 → Połącz + konfiguruj"
ui click 4 >/dev/null
ui select-text 91 COM5 >/dev/null
ui click 97 >/dev/null
for _ in $(seq 75); do [ "$(grep -c 'ACK-ACK' "$OUT/gnss-sim.log" 2>/dev/null)" -ge 4 ] && break; sleep 0.2; done
echo "Odbiornik potwierdził konfigurację: $(grep -c 'ACK-ACK' "$OUT/gnss-sim.log") x ACK-ACK"
sleep 2
shot gps
ui click 1 >/dev/null
sleep 1
shot pomiar
ui click 3 >/dev/null
sleep 1
shot archiwum
ui click 5 >/dev/null
ui click 1 >/dev/null
sleep 1
shot pomiar-jasny
ui click 5 >/dev/null
ui close >/dev/null
for _ in $(seq 100); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
echo
echo "Zrzuty ekranu okna w $shots:"
ls -1 "$shots"
echo "Dane programu (baza, log, ustawienia): $data"
