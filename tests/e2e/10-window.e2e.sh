# The main window with a simulated receiver on COM5: every tab shows its own
# controls and hides the others', the advanced settings, the theme switch
# (theme.txt and the colours), connecting on the GPS page with the five
# configuration frames acknowledged, and a clean close. One program start.

e2e_fresh window
e2e_sim_start --hz 25 --repeat 600
e2e_start

e2e_check "start: splash shown and logged" grep -q "BitBlt OK (600x240)" "$E2E_DATA/splash-diagnostic.txt"
e2e_check "start: crash log stages in order" e2e_until 10 e2e_log_order "$E2E_DATA/crash-1.0.0.log" \
  "load database / settings" "initialize graphics" "splash" "register main window" \
  "create main window (native frame)" "create controls" "layout complete" "show main window" \
  "main window shown; start timers"
e2e_check "start: first start chooses the dark theme" bash -c "[ \"\$(cat '$E2E_DATA/theme.txt')\" = dark ] && [ -f '$E2E_DATA/pro61.theme' ]"
e2e_check "start: Raporty made beside the program" test -d "$E2E_APP/Raporty"
e2e_check "start: an empty database points to the GPS page and the guide" ui_script <<'UI'
expect-text 9 "Pierwsze uruchomienie: podłącz odbiornik na stronie „GPS / ustawienia”. Instrukcja: F1 (Pomoc)."
UI

e2e_check "run page: form shown, other pages and the status line hidden" ui_script <<'UI'
expect-text 1 Pomiar
expect-visible 1 2 3 4 5 10 11 12 13 14 15 16 17 18 22 164 165 25 26 28 29 30 39 150 151 152 153 154 155 161
expect-hidden 9 8 23 31 162 40 42 60 70 81 82 91 97 131
expect-text 155 "LIVE: wył."
expect-text 25 "UZBRÓJ POMIAR"
UI
e2e_shot dark-run

e2e_check "save page" ui_script <<'UI'
click 2
expect-visible 40 41 42 50 57 60 67 70 71 72 157 158 9
expect-hidden 10 11 25 39 81 91 150
expect-text 40 "Zapisz pomiar do nowego lub istniejącego pojazdu."
UI
e2e_shot dark-save

e2e_check "archive page" ui_script <<'UI'
click 3
expect-visible 160 80 81 170 171 172 82 86 88 9
expect-hidden 11 25 40 60 91 97 83 84 85 87 89 102 173 174 175 176
UI
e2e_shot dark-db

e2e_check "GPS page: simple mode shows the weather fields only" ui_script <<'UI'
click 4
expect-visible 90 91 92 93 94 95 96 97 98 101 99 130 131 132 135 177 178 179 114 115 116 124 125 126 118 128 9
expect-hidden 100 19 20 21 24 133 110 113 117 120 123 127 11 25 40 81
expect-disabled 124 125 126
expect-checked 179 1
expect-checked 178 0
expect-text 96 25
expect-text 94 115200
UI
e2e_shot dark-gps

e2e_check "GPS page: advanced mode shows the model grid" ui_script <<'UI'
check 131 1
expect-visible 100 19 20 21 24 133 110 117 120 127
expect-text 120 0.75
UI
e2e_shot dark-gps-advanced
e2e_check "GPS page: advanced mode off again" ui_script <<'UI'
check 131 0
expect-hidden 100 19 120
UI

e2e_check "marker switch: countdown 5 s writes its marker" bash -c "
  ui check 178 1 && for i in \$(seq 50); do [ -f '$E2E_DATA/countdown5.enabled' ] && exit 0; sleep 0.1; done; exit 1"
e2e_check "live switch: check box and button follow" ui_script <<'UI'
check 177 1
click 1
expect-text 155 "LIVE: auto"
click 155
expect-text 155 "LIVE: wył."
UI

e2e_check "GPS: port picked and Połącz + konfiguruj configures the receiver" ui_script <<'UI'
click 4
select-text 91 COM5
expect-text 91 COM5
click 97
UI
# Two CFG-VALSET, CFG-RATE and CFG-MSG are acknowledged; the MON-VER poll
# is answered with the version.
e2e_check "GPS: the simulator acknowledged the five configuration frames" \
  e2e_until 15 bash -c "[ \$(grep -c 'ACK-ACK' '$E2E_SIM_LOG') -eq 4 ] && grep -q 'MON-VER' '$E2E_SIM_LOG'"
e2e_check "GPS: remembered in workspace.json" e2e_until 5 grep -q '"gps_port":"COM5"' "$E2E_DATA/workspace.json"
e2e_check "GPS: Rozłącz" ui_script <<'UI'
click 98
wait-text 9 "GPS rozłączony" 10
UI
e2e_check "GPS: Odśwież porty keeps COM5 listed" ui_script <<'UI'
click 92
wait-text 91 COM 5
UI

# A one-line label given more text than its line holds (as the tick does
# with the receiver's and the weather's state) ends in "…" and shows the
# whole text as its tooltip; given its own text back, the tooltip goes.
W_LONG="Odbiornik GNSS gotowy, sygnał stabilny: sprawdź masę pojazdu z kierowcą, bieg pomiaru, przełożenie przy 3000 RPM, ciśnienie w oponach i pogodę przed każdym przejazdem na zamkniętym odcinku drogi"
export W_LONG
e2e_check "caption: a cut label carries its whole text as a tooltip" bash -c '
  ui click 2 >/dev/null && own=$(ui text 40) && [ -n "$own" ] && [ -z "$(ui tooltip 40)" ] &&
  ui type 40 "$W_LONG" >/dev/null && [ "$(ui tooltip 40)" = "$W_LONG" ] &&
  ui type 40 "$own" >/dev/null && [ -z "$(ui tooltip 40)" ]'
ui click 1 >/dev/null

e2e_check "theme switch: theme.txt says light" bash -c "
  ui click 5 && for i in \$(seq 50); do [ \"\$(cat '$E2E_DATA/theme.txt')\" = light ] && exit 0; sleep 0.1; done; exit 1"
for page in run save db gps; do
  case $page in run) tab=1 ;; save) tab=2 ;; db) tab=3 ;; gps) tab=4 ;; esac
  ui click $tab >/dev/null
  ui expect-visible $([ $page = run ] && echo 25 || [ $page = save ] && echo 70 || [ $page = db ] && echo 81 || echo 97) >/dev/null
  sleep 0.3
  e2e_shot light-$page
done
e2e_check "theme switch: the window's colours changed" bash -c "
  d=\$(convert '$E2E_SHOTS/dark-gps.png' -colorspace Gray -format '%[fx:mean]' info:)
  l=\$(convert '$E2E_SHOTS/light-gps.png' -colorspace Gray -format '%[fx:mean]' info:)
  python3 -c \"import sys; sys.exit(0 if float('\$l') > float('\$d') + 0.3 else 1)\""
ui click 5 >/dev/null

# F1: the guide the program carries is the page made from docs/instrukcja.md,
# written into the data folder. Whether a browser opens depends on the
# machine; a box saying it could not is answered.
python3 "$ROOT/tools/guide/md2html.py" "$ROOT/docs/instrukcja.md" "$E2E_WORK/guide-expected.html"
ui key 112 >/dev/null
e2e_check "help: F1 writes the guide made from docs/instrukcja.md into the data folder" \
  e2e_until 15 cmp -s "$E2E_WORK/guide-expected.html" "$E2E_DATA/instrukcja.html"
ui msgbox ok 2 >/dev/null 2>&1

e2e_check "close: the window goes and the process ends" e2e_stop
e2e_check "close: clean exit logged" grep -q " exit" "$E2E_DATA/crash-1.0.0.log"
