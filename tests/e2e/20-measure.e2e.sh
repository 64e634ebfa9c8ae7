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
m_pull() { echo >&7; }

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

m_shot_both() {
  e2e_shot "$1"
}

e2e_fresh measure
m_sim_start --hz 25 --seed 3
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
e2e_check "pull: finished" ui wait-text 9 "Pomiar zakończony. Możesz zapisać kartę pojazdu." 40
sleep 1
e2e_shot measure-dark-done
ui text 31; ui text 32; ui text 35
m_db 'runs[0]["result"]["peak_hp"]'
