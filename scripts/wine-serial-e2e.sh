#!/usr/bin/env bash
# End to end over a real serial line under Wine: a pseudo-terminal pair made
# by socat, one end mapped into the Wine prefix as COM5, the native gnss-sim
# serving the other end, and the Windows veltrack-cli recording a pull with
# coast-down through the Windows serial layer into a fresh database.
# usage: scripts/wine-serial-e2e.sh WINDOWS_BUILD NATIVE_BUILD
set -uo pipefail
cd "$(dirname "$0")/.."
WIN=${1:-build/windows}
NAT=${2:-build/native}
source scripts/wine-env.sh "$WIN"
WORK=$(mktemp -d /tmp/vt-wine-serial.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wine reg delete 'HKLM\Software\Wine\Ports' /v COM5 /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT

socat pty,raw,echo=0,link="$WORK/A" pty,raw,echo=0,link="$WORK/B" 2>"$WORK/socat.log" &
pids+=($!)
for _ in $(seq 50); do [ -e "$WORK/A" ] && [ -e "$WORK/B" ] && break; sleep 0.1; done
if [ ! -e "$WORK/A" ]; then echo "wine-serial: socat made no pty pair"; exit 1; fi
wineserver -k >/dev/null 2>&1
wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$WORK/A" /f >/dev/null 2>&1
# Wine reads its port map when the server starts.
wineserver -k >/dev/null 2>&1

"$NAT/bin/gnss-sim" --hz 25 --repeat 4 --quiet "$WORK/B" >"$WORK/sim.log" 2>&1 &
pids+=($!)

# The profile of the simulated car, as the form would hand it to arm.
"$NAT/bin/veltrack-cli" simulate --out "$WORK/run.json" >/dev/null
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); p=r["profile"]; p["coast"]=True; json.dump(p,open(sys.argv[2],"w"))' \
  "$WORK/run.json" "$WORK/profile.json"

out="$WORK/record.out"
timeout 180 wine "$WIN/bin/veltrack-cli.exe" record --port COM5 --hz 25 --profile "$WORK/profile.json" \
  --label BASE --data "$WORK/data" >"$out" 2>"$WORK/record.err"
rc=$?
last=$(tail -1 "$out")
if [ $rc -eq 0 ] && python3 - "$last" "$WORK/data/database.json" <<'PY'
import json, sys
o = json.loads(sys.argv[1])
db = json.load(open(sys.argv[2]))
assert o["capture"] == "done", o
assert o["run_id"] and len(db["runs"]) == 1 and db["runs"][0]["id"] == o["run_id"], db.keys()
r = db["runs"][0]
assert r["label"] == "BASE" and r["result"]["peak_hp"] > 0 and any(s.get("phase") == "coast" for s in r["raw"])
print("wine-serial: pull over COM5 stored as run %d, %.1f KM at %.0f RPM, %d samples" %
      (o["run_id"], r["result"]["peak_hp"], r["result"]["hp_rpm"], len(r["raw"])))
PY
then
  echo "wine-serial: 1 passed, 0 failed"
  exit 0
fi
echo "wine-serial: FAILED (exit $rc)"
tail -20 "$out"; tail -5 "$WORK/record.err"; tail -5 "$WORK/sim.log"
echo "wine-serial: 0 passed, 1 failed"
exit 1
