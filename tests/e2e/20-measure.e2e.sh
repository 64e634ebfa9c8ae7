# A measurement through the window: the form, arming with the button and
# with Space, the countdown and GO!, a simulated pull and coast-down, the
# stored run with its peaks and quality line; refusals (offline, letters in
# the mass), a stop during an automatic recording, an unplugged receiver,
# the live screen, the legends and the zoom; both themes at 1100 x 740 and
# maximised. One receiver simulator per program start, pulls on demand.

# gnss-sim with its pulls started from here: every m_pull is one drive.
m_sim_start() {
  E2E_SIM_LOG=$E2E_WORK/sim.$RANDOM.log
  M_FIFO=$E2E_WORK/sim.$RANDOM.fifo
  mkfifo "$M_FIFO"
  "$E2E_NAT/bin/gnss-sim" "$@" --on-demand "$E2E_WORK/B" <"$M_FIFO" >"$E2E_SIM_LOG" 2>&1 &
  E2E_SIM_PID=$!
  exec 7>"$M_FIFO"
}
m_sim_stop() {
  e2e_sim_stop
  exec 7>&- 2>/dev/null
}
# A simulator that has gone must fail the checks that wait for its pull,
# not end the whole run with SIGPIPE.
trap '' PIPE
m_pull() {
  if ! kill -0 "$E2E_SIM_PID" 2>/dev/null; then
    e2e_log "gnss-sim is not running:"
    tail -5 "$E2E_SIM_LOG" | sed 's/^/    /'
    return 1
  fi
  echo >&7
}

# The last stored run of database.json, one value.
m_db() {
  python3 - "$E2E_DATA/database.json" "$1" <<'PY'
import json, sys
db = json.load(open(sys.argv[1], encoding="utf-8"))
runs = db.get("runs", [])
print(eval(sys.argv[2], {"runs": runs, "db": db}))
PY
}
export -f m_db
export E2E_DATA

m_shot_both() {
  e2e_shot "$1"
}

e2e_fresh measure
e2e_start
ui size 1100 740 >/dev/null
sleep 1
e2e_shot measure-dark-start

e2e_check "form: arming offline refuses" ui_script <<'UI'
type 13 1400
type 15 90
click 25
msgbox ok 10 "Podłącz prawdziwy GPS w zakładce GPS"
expect-text 9 "Podłącz prawdziwy GPS w zakładce GPS"
UI

e2e_check "form: letters in the mass refuse and change nothing" ui_script <<'UI'
type 13 14OO
click 25
msgbox ok 10 "Uzupełnij poprawnie parametry liczbowe"
expect-text 13 14OO
expect-enabled 25
UI

# The simulator starts when the program is about to read it: a receiver
# whose port nobody reads blocks on its writes and gives up.
m_sim_start --hz 25 --seed 3
e2e_check "connect: COM5 from the GPS page" ui_script <<'UI'
click 4
select-text 91 COM5
click 97
click 1
wait-text 39 "GPS połączony" 15
UI
ui type 13 1400 >/dev/null
sleep 2
e2e_shot measure-dark-connected
e2e_check "arm: countdown and GO!" ui_script <<'UI'
click 164
click 25
wait-text 9 "Odliczanie — poczekaj na GO!" 5
UI
e2e_shot measure-dark-countdown
e2e_check "arm: GO! Pomiar uzbrojony" ui wait-text 9 "GO! Pomiar uzbrojony" 10
e2e_shot measure-dark-go
m_pull
e2e_check "pull: recording" ui wait-text 9 "POMIAR — AUTO koniec po ustaniu przyspieszania" 30
e2e_shot measure-dark-recording
e2e_check "pull: coast-down" ui wait-text 9 "WYBIEG" 30
e2e_shot measure-dark-coast
ui click 5 >/dev/null
sleep 0.7
e2e_shot measure-light-coast
ui click 5 >/dev/null
e2e_check "pull: finished" ui wait-text 9 "Pomiar zakończony. Możesz zapisać kartę pojazdu." 40
e2e_until 20 bash -c "grep -q 'koniec przejazdu' '$E2E_SIM_LOG'"
ui mouse-move 5 5 >/dev/null
sleep 1
e2e_shot measure-dark-done

# The peak labels are the stored run's peaks.
e2e_check "run: peak labels are the stored result's" bash -c '
  hp=$(m_db "\"%.1f\" % runs[0][\"result\"][\"peak_hp\"]"); nm=$(m_db "\"%.1f\" % runs[0][\"result\"][\"peak_nm\"]")
  [ "$(ui text 31)" = "Moc: $hp KM" ] && [ "$(ui text 32)" = "Moment: $nm Nm" ]'
e2e_check "run: stored in database.json as SERIA" bash -c '[ "$(m_db "len(runs)")" = 1 ] && [ "$(m_db "runs[0][\"label\"]")" = BASE ]'
e2e_check "run: quality line" bash -c 'ui text 35 | grep -q "^UBX  •  25.0 Hz  •  zakres [0-9]*%  •  wybieg [0-9]*%"'
e2e_check "run: the dashboard's strip names the run" ui expect-enabled 150 28 25

# The stock run goes to a vehicle card; the card's MOD run that follows
# makes the comparison of the pair. (A build without the card pages skips
# the pair and says so.)
M_CARDS=0
if ui_script >/dev/null 2>&1 <<'UI'
click 28
type 60 "VW Golf 1.9 TDI"
click 70
sleep 1
click 1
UI
then
  [ "$(ui items 11 | wc -l)" -ge 2 ] && M_CARDS=1
fi
if [ "$M_CARDS" = 1 ]; then
  e2e_check "pair: the card is chosen for the next run" ui_script <<'UI'
select 11 1
expect-text 13 1400
UI
else
  e2e_log "pair: no vehicle cards in this build; the comparison is not measured"
fi

# The chart: legends hide series, "+", the wheel and dragging zoom and pan,
# "1:1" returns to the whole range. Judged on the plot's pixels.
read -r CW CH < <(ui client-size | tr 'x' ' ')
M_L=$(( CW < 1200 ? 276 : (CW < 1450 ? 298 : 310) ))
M_R=$(( CW - (CW < 1200 ? 225 : (CW < 1450 ? 280 : 290)) - 18 ))
M_T=156
M_B=$(( CH - 94 ))
M_PL=$((M_L + 55)); M_PR=$((M_R - 55)); M_PT=$((M_T + 58)); M_PB=$((M_B - 66))
m_plot() {  # NAME: the plot of a fresh screenshot, as a file
  ui mouse-move 5 5 >/dev/null
  sleep 0.6
  e2e_shot "$1" && convert "$E2E_SHOTS/$1.png" -crop "$((M_PR - M_PL))x$((M_PB - M_PT))+$M_PL+$M_PT" +repage "$E2E_WORK/$1.plot.png"
}
m_red() {  # share of the plot's pixels in the power colour
  convert "$E2E_WORK/$1.plot.png" -fuzz 18% -fill white -opaque "$2" -fill black +opaque white -format "%[fx:mean]" info: 2>/dev/null
}
m_same() { [ "$(compare -metric AE "$E2E_WORK/$1.plot.png" "$E2E_WORK/$2.plot.png" null: 2>&1)" = 0 ]; }
export -f m_red m_same
export E2E_WORK
m_plot chart-base
ui mouse-click $((M_L + 20)) $((M_T + 40)) >/dev/null
m_plot chart-power-hidden
e2e_check "chart: clicking Moc [KM] hides the power curve" bash -c '
  a=$(m_red chart-base "#ff505a"); b=$(m_red chart-power-hidden "#ff505a")
  python3 -c "import sys; sys.exit(0 if float(\"$a\") > 0.004 and float(\"$b\") < float(\"$a\") / 4 else 1)"'
ui mouse-click $((M_L + 20)) $((M_T + 40)) >/dev/null
m_plot chart-power-back
e2e_check "chart: a second click shows it again" m_same chart-base chart-power-back
ui click 153 >/dev/null
m_plot chart-zoom-plus
e2e_check "chart: + zooms" bash -c '! m_same chart-base chart-zoom-plus'
ui mouse-drag $(((M_PL + M_PR) / 2)) $(((M_PT + M_PB) / 2)) $(((M_PL + M_PR) / 2 + 150)) $(((M_PT + M_PB) / 2)) >/dev/null
m_plot chart-zoom-dragged
e2e_check "chart: dragging pans the zoomed view" bash -c '! m_same chart-zoom-plus chart-zoom-dragged'
ui wheel $(((M_PL + M_PR) / 2)) $(((M_PT + M_PB) / 2)) 120 >/dev/null
m_plot chart-zoom-wheel
e2e_check "chart: the wheel zooms further" bash -c '! m_same chart-zoom-dragged chart-zoom-wheel'
e2e_shot measure-dark-zoomed
ui click 154 >/dev/null
m_plot chart-zoom-reset
e2e_check "chart: 1:1 shows the whole range again" m_same chart-base chart-zoom-reset

# The second run armed with Space, with the live screen on: the live screen
# shows during the capture, Escape goes back to the chart.
e2e_check "live: LIVE: auto" ui_script <<'UI'
click 155
expect-text 155 "LIVE: auto"
click 165
UI
e2e_check "arm with Space" ui_script <<'UI'
key space
wait-text 9 "Odliczanie — poczekaj na GO!" 5
expect-visible 162
expect-hidden 25 1
UI
e2e_shot measure-dark-live-countdown
ui wait-text 9 "GO! Pomiar uzbrojony" 10 >/dev/null
m_pull
e2e_check "live: recording on the live screen" ui wait-text 9 "POMIAR — AUTO koniec po ustaniu przyspieszania" 30
sleep 2
e2e_shot measure-dark-live-recording
ui click 5 >/dev/null
sleep 0.7
e2e_shot measure-light-live-recording
ui click 5 >/dev/null
e2e_check "live: Escape goes back to the chart" ui_script <<'UI'
key escape
expect-hidden 162
expect-visible 25 1
UI
e2e_check "second run: finished and stored as MOD" bash -c '
  ui wait-text 9 "Pomiar zakończony. Możesz zapisać kartę pojazdu." 60 &&
  [ "$(m_db "len(runs)")" = 2 ] && [ "$(m_db "runs[0][\"label\"]")" = MOD ]'
e2e_until 30 bash -c "[ \$(grep -c 'koniec przejazdu' '$E2E_SIM_LOG') -ge 2 ]"
ui click 155 >/dev/null
ui mouse-move 5 5 >/dev/null
sleep 1
if [ "$M_CARDS" = 1 ]; then
  e2e_check "pair: SERIA and MOD of one card, compared" bash -c '
    [ "$(m_db "runs[0][\"vehicle_id\"] == runs[1][\"vehicle_id\"] != None")" = True ] &&
    ui text 35 | grep -q " | Δ .* KM / .* Nm (sprawdź zgodność warunków)"'
fi
# The finished state in both themes, at 1100 x 740 and maximised.
e2e_shot measure-dark-comparison
ui click 5 >/dev/null
sleep 1
e2e_shot measure-light-comparison
ui maximize >/dev/null; ui size 1280 800 >/dev/null
sleep 1.5
e2e_shot measure-light-comparison-max
ui click 5 >/dev/null
sleep 1
e2e_shot measure-dark-comparison-max
ui size 1100 740 >/dev/null
sleep 1

# "Anuluj / stop" during an automatic-end recording throws it away.
e2e_check "stop: an automatic recording is discarded" ui_script <<'UI'
click 25
wait-text 9 "GO! Pomiar uzbrojony" 10
UI
m_pull
e2e_check "stop: Anulowano pomiar automatyczny" bash -c '
  ui wait-text 9 "POMIAR — AUTO koniec po ustaniu przyspieszania" 30 && ui click 26 &&
  ui wait-text 9 "Anulowano pomiar automatyczny" 5 && sleep 1 && [ "$(m_db "len(runs)")" = 2 ]'
e2e_until 40 bash -c "[ \$(grep -c 'koniec przejazdu' '$E2E_SIM_LOG') -ge 3 ]"

# The receiver unplugged in the middle of a pull: the run is rejected and
# the raw samples so far stay in the recovery file.
e2e_check "unplug: armed" ui_script <<'UI'
click 25
wait-text 9 "GO! Pomiar uzbrojony" 10
UI
m_pull
ui wait-text 9 "POMIAR — AUTO koniec po ustaniu przyspieszania" 30 >/dev/null
sleep 2
m_sim_stop
e2e_check "unplug: Pomiar odrzucony: Utrata sygnału GPS" ui wait-text 9 "Pomiar odrzucony: Utrata sygnału GPS" 15
e2e_check "unplug: the recovery file is kept" bash -c "
  python3 -c \"import json,sys; r=json.load(open('$E2E_DATA/ostatni-niepelny-pomiar.json')); sys.exit(0 if r['incomplete'] and len(r['raw']) > 50 else 1)\""
e2e_check "unplug: nothing stored" bash -c '[ "$(m_db "len(runs)")" = 2 ]'
e2e_shot measure-dark-unplugged

# Both themes, at 1100 x 740 and maximised.
ui click 5 >/dev/null
sleep 1
ui mouse-move 5 5 >/dev/null
e2e_shot measure-light-unplugged
ui maximize >/dev/null; ui size 1280 800 >/dev/null
sleep 1
e2e_shot measure-light-max
ui click 5 >/dev/null
sleep 1
e2e_shot measure-dark-max
e2e_stop
m_sim_stop

# Automatic weather with consent, the services played by a loopback
# stand-in (their addresses are configuration values): the weather card
# shows the fetched weather and the next run's profile carries it.
M_PORTFILE=$E2E_WORK/weather.port
python3 "$ROOT/tests/e2e/weather_standin.py" "$M_PORTFILE" &
M_WEATHER_PID=$!
e2e_until 10 test -s "$M_PORTFILE"
export VELTRACK_BRIGHTSKY_URL="http://127.0.0.1:$(cat "$M_PORTFILE")"
export VELTRACK_METNO_URL=$VELTRACK_BRIGHTSKY_URL
e2e_fresh measure-weather
m_sim_start --hz 25 --seed 5
e2e_start
ui size 1100 740 >/dev/null
e2e_check "weather: consent on the GPS page, receiver connected" ui_script <<'UI'
click 4
check 132 1
select-text 91 COM5
click 97
click 1
wait-text 39 "GPS połączony" 15
type 13 1400
type 15 90
UI
e2e_check "weather: the consent is stored" e2e_until 5 test -f "$E2E_DATA/weather.enabled"
e2e_check "weather: the card shows the fetched weather" e2e_until 40 bash -c '
  ui text 141 | grep -q "7.5 °C .*1021 hPa (MSL) .*Wiatr 4.0 m/s (14 km/h) z W" && ui text 140 | grep -q "Bright Sky / DWD"'
ui mouse-move 5 5 >/dev/null
sleep 1
e2e_shot measure-dark-weather
e2e_check "weather: armed" ui_script <<'UI'
click 25
wait-text 9 "GO! Pomiar uzbrojony" 10
UI
m_pull
e2e_check "weather: the run is stored with the fetched weather" bash -c '
  ui wait-text 9 "Pomiar zakończony. Możesz zapisać kartę pojazdu." 90 &&
  [ "$(m_db "runs[0][\"profile\"][\"weather_source\"]")" = "Bright Sky / DWD" ] &&
  [ "$(m_db "runs[0][\"profile\"][\"weather_pressure_sl\"]")" = 1021 ]'
ui click 5 >/dev/null
sleep 1
ui mouse-move 5 5 >/dev/null
e2e_shot measure-light-weather
e2e_stop
m_sim_stop
kill "$M_WEATHER_PID" 2>/dev/null
unset VELTRACK_BRIGHTSKY_URL VELTRACK_METNO_URL
