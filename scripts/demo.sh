#!/usr/bin/env bash
# The main job: velTRACK.exe, the Windows program, with a simulated u-blox
# receiver on a COM port. Installs what is missing, builds gnss-sim (Linux)
# and velTRACK.exe with the UI driver (Windows), maps a pseudo-terminal pair
# into a Wine prefix as COM5 with gnss-sim serving the other end, makes a
# demo vehicle card with the simulated car's mass and calibration, and
# starts the program through Wine:
#
#   - on your display ($DISPLAY works): the window opens connected to the
#     simulated receiver with the demo card chosen; every time you arm
#     ("UZBRÓJ POMIAR" or Space) the simulator drives a pull and its
#     coast-down; close the window to end the demo;
#   - without a display: on a virtual one (Xvfb) the demo measures by itself
#     through the window: connects the receiver on the GPS page, fills the
#     form from the demo card, measures SERIA and MOD (the simulator drives
#     each pull), saves both to the card, compares them, exports "Raport
#     PDF + PNG", and saves a screenshot of every step.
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

# The simulator drives a pull (and its coast-down) each time a line reaches
# it: the demo sends one whenever the program arms a capture. A number on
# the line is the engine's torque against the stock car's (1.12 for the MOD).
sim_fifo=$OUT/gnss-sim.fifo
rm -f "$sim_fifo"
mkfifo "$sim_fifo"
./build/native/bin/gnss-sim --hz 25 --on-demand "$OUT/com-b" <"$sim_fifo" >"$OUT/gnss-sim.log" 2>&1 &
pids+=($!)
exec 7>"$sim_fifo"
trap '' PIPE
data=$OUT/local/velTRACK_Rava_EXE
crashlog=$data/crash-1.0.0.log

# The demo vehicle card: the simulated car's own mass and gear calibration
# (gnss-sim drives 1400 kg, 90 km/h at 3000 RPM, front-wheel drive), so a
# newcomer has nothing to guess. Made once; a later demo keeps its runs.
mkdir -p "$data"
if [ ! -f "$data/database.json" ]; then
  cat >"$data/database.json" <<'JSON'
{"vehicles":[{"auto_end":true,"coast":true,"customer":"","drive":"FWD","engine":"symulator gnss-sim","favorite":true,"gear":3,"gear_rpm":3000,"gear_speed":90,"id":1,"mass":1400,"name":"Demo — Symulator velTRACK","notes":"Samochód symulatora: 1400 kg z kierowcą, 90 km/h przy 3000 RPM na 3. biegu","plate":"DEMO","start_rpm":1800,"end_rpm":4200,"stock_hp":0,"stock_nm":0,"year":""}],"runs":[],"next":2}
JSON
fi
# Reports are kept, not opened in a file manager the demo cannot close; the
# live screen shows each pull.
touch "$data/exports.noopen" "$data/live.enabled"

ui() {
  wine "$ROOT/build/windows/bin/uidriver.exe" "$@" </dev/null >"$OUT/ui.out" 2>&1
  local rc=$?
  tr -d '\r' <"$OUT/ui.out"
  return $rc
}
# The number of times the program has armed a capture (its log says so).
arms() {
  local n
  n=$(grep -c ' phase=armed ' "$crashlog" 2>/dev/null || true)
  echo "${n:-0}"
}
# The demo card in the vehicle selector fills the form (mass, calibration).
choose_demo_card() {
  ui select-text 11 "$(ui items 11 | grep -m1 'Demo — Symulator velTRACK')" >/dev/null
}

if [ -z "$headless" ]; then
  # On the user's screen the receiver is connected at start, as the program
  # does for a remembered port with automatic connection on.
  [ -f "$data/workspace.json" ] || echo '{"auto_gps":true,"gps_baud":115200,"gps_port":"COM5"}' >"$data/workspace.json"
  echo "Uruchamiam velTRACK.exe (Wine) na ekranie $DISPLAY; symulowany odbiornik GNSS na COM5."
  (cd "$OUT/program" && wine "$OUT/program/velTRACK.exe" </dev/null >"$OUT/program.log" 2>&1) &
  prog=$!
  pids+=($prog)
  ui wait-window 60 >/dev/null
  choose_demo_card
  echo "Wybrana karta \"Demo — Symulator velTRACK\" (1400 kg, 90 km/h przy 3000 RPM)."
  echo "Naciśnij UZBRÓJ POMIAR (lub spację): symulator wykona przejazd i wybieg po każdym uzbrojeniu."
  echo "Zamknij okno, aby zakończyć. Dane programu: $data"
  seen=$(arms)
  while kill -0 "$prog" 2>/dev/null; do
    now=$(arms)
    if [ "$now" -gt "$seen" ]; then
      seen=$now
      echo >&7
    fi
    sleep 0.3
  done
  exit 0
fi

shots=$OUT/screenshots
rm -rf "$shots"
mkdir -p "$shots"
shot() {
  # The pointer off the chart: its read-out would cover the peak labels.
  ui mouse-move 5 5 >/dev/null 2>&1 || true
  ui screenshot "Z:$(echo "$OUT/$1.bmp" | sed 's|/|\\|g')" >/dev/null && convert "$OUT/$1.bmp" "$shots/$1.png" && rm -f "$OUT/$1.bmp"
}
step() { echo "[$(( $(date +%s) - t0 )) s] $*"; }
t0=$(date +%s)
echo "Brak ekranu: velTRACK.exe na wirtualnym ekranie $DISPLAY (Xvfb)."
(cd "$OUT/program" && wine "$OUT/program/velTRACK.exe" </dev/null >"$OUT/program.log" 2>&1) &
prog=$!
pids+=($prog)
ui wait-window 60 >/dev/null
step "Łączę odbiornik przez okno: GPS / ustawienia → COM5 → Połącz + konfiguruj"
ui click 4 >/dev/null
ui select-text 91 COM5 >/dev/null
ui click 97 >/dev/null
for _ in $(seq 75); do [ "$(grep -c 'ACK-ACK' "$OUT/gnss-sim.log" 2>/dev/null)" -ge 4 ] && break; sleep 0.2; done
step "Odbiornik potwierdził konfigurację: $(grep -c 'ACK-ACK' "$OUT/gnss-sim.log") x ACK-ACK"
ui wait-text 39 "GPS połączony" 15 >/dev/null
shot 1-gps
ui click 1 >/dev/null
choose_demo_card
ui wait-text 13 1400 10 >/dev/null
step "Formularz z karty \"Demo — Symulator velTRACK\": masa $(ui text 13) kg, $(ui text 15) km/h przy 3000 RPM"

# One measurement: SERIA (164) or MOD (165), arm, the simulator's pull and
# coast-down, the run stored; then saved to the demo card.
measure() {  # kind-button torque shot-prefix
  ui click "$1" >/dev/null
  local before
  before=$(arms)
  ui click 25 >/dev/null
  for _ in $(seq 100); do [ "$(arms)" -gt "$before" ] && break; sleep 0.1; done
  echo "$2" >&7
  ui wait-text 9 "POMIAR" 30 >/dev/null
  sleep 3
  shot "$3-na-zywo"
  ui wait-text 9 "Pomiar zakończony" 90 >/dev/null || { echo "Pomiar nie zakończył się: $(ui text 9)"; return 1; }
  ui click 162 >/dev/null 2>&1 || true
  sleep 1
  shot "$3-krzywa"
  step "$(ui text 31), $(ui text 32) — $(ui text 35)"
  ui click 28 >/dev/null
  ui select-text 42 "$(ui items 42 | grep -m1 'Demo — Symulator velTRACK')" >/dev/null
  ui click 70 >/dev/null
  ui wait-text 9 "Zapisano kartę pojazdu" 10 >/dev/null
}
step "SERIA: uzbrajam, symulator jedzie przejazd i wybieg"
measure 164 1.0 2-seria
step "MOD: to samo auto po modyfikacji (moment +12 %)"
measure 165 1.12 3-mod
step "Porównanie SERIA / MOD (Archiwum → Porównaj dwa)"
ui click 3 >/dev/null
sleep 1
ui select 81 0 >/dev/null
ui select 81 1 >/dev/null
shot 4-archiwum
ui click 343 >/dev/null
sleep 2
shot 5-porownanie
step "$(ui text 35)"
step "Raport PDF + PNG"
reports=$OUT/program/Raporty
ui click 150 >/dev/null
for _ in $(seq 150); do ls "$reports"/*.png >/dev/null 2>&1 && ls "$reports"/*.pdf >/dev/null 2>&1 && break; sleep 0.2; done
sleep 1
png=$(ls -t "$reports"/*.png 2>/dev/null | head -1)
[ -n "$png" ] && cp "$png" "$shots/6-raport.png"
ui close >/dev/null
for _ in $(seq 100); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
step "Gotowe."
echo
echo "Pomiary (baza z kartą i dwoma pomiarami): $data/database.json"
echo "Raporty PDF i PNG: $reports"
ls -1 "$reports" 2>/dev/null | sed 's/^/  /'
echo "Zrzuty ekranu każdego kroku: $shots"
ls -1 "$shots" | sed 's/^/  /'
