# Screenshots of every main page in both themes, with a stock and a
# modified run of one car compared, at 1100 x 740 and maximised on the run's
# screen (E2E_SCREEN, E2E_DPI; scripts/window-screens.sh takes them on
# 1920 x 1080 at 96 DPI and on 2880 x 1800 at 192 DPI). Each page is checked
# to fill the client area and to show its own controls. One program start.

e2e_fresh screens
"$E2E_NAT/bin/veltrack-cli" demo --out "$E2E_CASE_DIR/demo" >/dev/null
mkdir -p "$E2E_DATA"
cp "$E2E_CASE_DIR/demo/velTRACK_Rava_EXE/database.json" "$E2E_DATA/database.json"
: >"$E2E_DATA/exports.noopen"
e2e_start
S_TAG="${E2E_SCREEN:-1280x800}-${E2E_DPI:-96}dpi"

e2e_check "screens: the pair compared" ui_script <<'UI'
click 3
select 81 0
select 81 1
click 343
expect-visible 25 150
UI

# tab, a control only that page shows, its name
S_PAGES=("1 25 run" "2 70 save" "3 343 db" "4 97 gps" "6 261 performance")
s_round() {  # theme size
  local p tab id name
  for p in "${S_PAGES[@]}"; do
    read -r tab id name <<<"$p"
    ui click "$tab" >/dev/null
    ui expect-visible "$id" >/dev/null || { echo "$name: control $id not shown"; return 1; }
    sleep 0.6
    e2e_shot "screens-$S_TAG-$1-$2-$name" || return 1
  done
  ui click 1 >/dev/null
  ui click 180 >/dev/null
  ui expect-visible 182 >/dev/null || return 1
  sleep 0.6
  e2e_shot "screens-$S_TAG-$1-$2-catalog" || return 1
  ui click 195 >/dev/null
  ui click 3 >/dev/null
  ui click 345 >/dev/null
  ui expect-visible 392 >/dev/null || return 1
  sleep 0.6
  e2e_shot "screens-$S_TAG-$1-$2-cars" || return 1
  # The form pages reached from the others: the preferences, the report
  # studio and the names page.
  ui click 4 >/dev/null
  ui click 220 >/dev/null
  ui expect-visible 243 350 >/dev/null || return 1
  sleep 0.6
  e2e_shot "screens-$S_TAG-$1-$2-extra" || return 1
  ui click 350 >/dev/null
  ui expect-visible 372 >/dev/null || return 1
  sleep 0.6
  e2e_shot "screens-$S_TAG-$1-$2-studio" || return 1
  ui click 372 >/dev/null
  ui expect-visible 238 >/dev/null || return 1
  ui click 238 >/dev/null
  ui click 1 >/dev/null
  ui click 312 >/dev/null
  ui expect-visible 315 >/dev/null || return 1
  sleep 0.6
  e2e_shot "screens-$S_TAG-$1-$2-names" || return 1
  ui click 319 >/dev/null
  # The quality of the first run and its mass revision, both from the archive.
  ui_script <<'UI' >/dev/null || return 1
click 3
click 171
sleep 0.5
select 81 0
click 221
expect-visible 293
wait-text 292 "kg" 10
UI
  sleep 0.6
  e2e_shot "screens-$S_TAG-$1-$2-quality" || return 1
  ui_script <<'UI' >/dev/null || return 1
click 3
click 171
sleep 0.5
select 81 0
click 89
expect-visible 203 245
UI
  sleep 0.6
  e2e_shot "screens-$S_TAG-$1-$2-massrevision" || return 1
}
s_sizes() {  # theme
  if [ "${E2E_DPI:-96}" = 96 ]; then
    ui size 1100 740 >/dev/null
    sleep 0.5
    s_round "$1" 1100x740 || return 1
  fi
  ui maximize >/dev/null
  sleep 0.8
  s_round "$1" max
}
e2e_check "screens: dark theme" s_sizes dark
ui click 5 >/dev/null
sleep 0.5
e2e_check "screens: light theme" s_sizes light
ui click 5 >/dev/null

# The live screen as the driver sees it: the receiver streams the car
# rolling before a pull (none is asked for), the capture is armed and waits;
# each size in both themes, then stopped.
S_FIFO=$E2E_WORK/screens-sim.fifo
rm -f "$S_FIFO"
mkfifo "$S_FIFO"
E2E_SIM_LOG=$E2E_WORK/screens-sim.log
"$E2E_NAT/bin/gnss-sim" --hz 25 --on-demand "$E2E_WORK/B" <"$S_FIFO" >"$E2E_SIM_LOG" 2>&1 &
E2E_SIM_PID=$!
exec 7>"$S_FIFO"
e2e_check "screens: the live screen armed, the car rolling" ui_script <<'UI'
click 4
select-text 91 COM5
click 97
click 1
wait-text 39 "GPS połączony" 15
click 155
expect-text 155 "LIVE: auto"
type 13 1400
type 15 90
click 25
wait-text 9 "GO! Pomiar uzbrojony" 15
expect-visible 162
UI
s_live() {  # theme
  if [ "${E2E_DPI:-96}" = 96 ]; then
    ui size 1100 740 >/dev/null
    sleep 1
    e2e_shot "screens-$S_TAG-$1-1100x740-live" || return 1
  fi
  ui maximize >/dev/null
  sleep 1.2
  e2e_shot "screens-$S_TAG-$1-max-live"
}
e2e_check "screens: the live screen, dark theme" s_live dark
ui click 5 >/dev/null
sleep 0.5
e2e_check "screens: the live screen, light theme" s_live light
ui click 5 >/dev/null
e2e_check "screens: stopped, the chart again" ui_script <<'UI'
click 26
expect-hidden 162
UI
exec 7>&-
e2e_sim_stop
e2e_stop
