# "--classic-frame" anywhere on the command line, then closing the window in
# the middle of a pull: the recovery copy holds every
# sample received so far (more than the driver's last periodic copy, which
# is at most 5 s old), and the program still ends cleanly.

e2e_fresh close-capture
E2E_SIM_LOG=$E2E_WORK/sim-close.log
CC_FIFO=$E2E_WORK/sim-close.fifo
mkfifo "$CC_FIFO"
"$E2E_NAT/bin/gnss-sim" --hz 25 --seed 5 --on-demand "$E2E_WORK/B" <"$CC_FIFO" >"$E2E_SIM_LOG" 2>&1 &
E2E_SIM_PID=$!
exec 8>"$CC_FIFO"
# "--classic-frame" after another argument keeps the system's title bar.
e2e_start --seen-by-nobody --classic-frame
e2e_check "classic frame: the title bar keeps the system colours" \
  e2e_until 10 grep -q "frame: classic or unsupported attributes; native defaults" "$E2E_DATA/crash-1.0.0.log"

e2e_check "close mid-pull: connected and armed" ui_script <<'UI'
type 13 1400
type 15 90
click 4
select-text 91 COM5
click 97
click 1
click 25
wait-text 9 "GO! Pomiar uzbrojony" 20
UI
echo >&8
e2e_check "close mid-pull: recording" ui wait-text 9 "POMIAR" 30
CC_RECORDING=$(date +%s.%N)
# Two seconds of pull: about 50 samples, while the periodic copy was made at
# the first tick of the recording.
sleep 2
e2e_check "close mid-pull: the process ends" e2e_stop
exec 8>&-
# Written at the close, not by the periodic copy: that one was made when
# the recording began, the close came two seconds later.
e2e_check "close mid-pull: the recovery copy holds the samples so far" \
  python3 - "$E2E_DATA/ostatni-niepelny-pomiar.json" "$CC_RECORDING" <<'PY'
import datetime, json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r["incomplete"] is True, r.keys()
n = len(r["raw"])
saved = datetime.datetime.fromisoformat(r["saved_at"].replace("Z", "+00:00")).timestamp()
assert saved >= float(sys.argv[2]) + 1.0, (saved, sys.argv[2])
assert n >= 25, n
print("recovery copy: %d samples" % n)
PY
e2e_check "close mid-pull: no run stored" bash -c "[ ! -e '$E2E_DATA/database.json' ] || python3 -c \"import json,sys; sys.exit(len(json.load(open('$E2E_DATA/database.json'))['runs']))\""
