# A logger's log imported through the window: a simulated road drive (shifts
# through three gears, coast-downs, a pull slowed in gear, a log that ends
# inside a pull) written at test time, "Importuj dziennik…" of the archive's
# menu, the file dialog, the card, the pull list with the storable pulls
# preselected, two of them chosen and stored onto the card; the runs in the
# archive list and in database.json; the same log again is refused.
# Screenshots of the pull list in both themes. One start.

e2e_fresh import
mkdir -p "$E2E_DATA"
"$E2E_NAT/bin/gen_road_log" "$E2E_CASE_DIR/road.ubx" "$E2E_CASE_DIR/road-profile.json" >"$E2E_CASE_DIR/gen.log" 2>&1
python3 - "$E2E_DATA/database.json" <<'PY'
import json, sys
card = {"id": 1, "name": "Golf", "year": "2004", "engine": "1.9 TDI", "plate": "WX 1", "customer": "",
        "stock_hp": 0, "stock_nm": 0, "notes": "", "favorite": False}
json.dump({"vehicles": [card], "runs": [], "next": 2}, open(sys.argv[1], "w"), ensure_ascii=False)
PY

imp_db() {
  python3 - "$E2E_DATA/database.json" "$1" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
run = {int(r["id"]): r for r in d["runs"]}
ok = eval(sys.argv[2])
if not ok:
    print("database.json:", json.dumps({"runs": [{"id": r["id"], "vehicle_id": r["vehicle_id"], "name": r["profile"].get("name"),
        "t0": r["raw"][0]["t"] if r.get("raw") else None} for r in d["runs"]], "next": d["next"]}, ensure_ascii=False))
sys.exit(0 if ok else 1)
PY
}

e2e_start

# The car of the log, typed into the measurement form as for a capture.
e2e_check "form: the car of the log" ui_script <<'UI'
type 13 "1400"
type 15 "90"
type 17 "3"
click 3
expect-visible 81 346
expect-hidden 420
expect-text 420 "Importuj dziennik…"
click 420
UI
e2e_check "import: the log picked in the file dialog" ui file-dialog "$(winpath "$E2E_CASE_DIR/road.ubx")" 15
e2e_check "import: the pull list with its summary" ui_script <<'UI'
wait-text 426 "Znalezione przejazdy: 6, do zapisania: " 20
expect-visible 421 422 423 424 425 426 427 428 429
expect-hidden 81
expect-text 422 "Plik: road.ubx"
expect-text 424 "Bez karty pojazdu"
expect-enabled 427
UI
imp_rows() {
  local out
  out=$(ui items 425) || return 1
  echo "$out" >"$E2E_CASE_DIR/rows.txt"
  [ "$(grep -c . <<<"$out")" -eq 6 ] || { echo "rows: $out"; return 1; }
  # Every row has its time span, its speed span and what ended it.
  grep -Evq '^[0-9]+,[0-9]–[0-9]+,[0-9] s  [0-9]+–[0-9]+ km/h  (zmiana biegu|koniec przyspieszania|koniec dziennika|przerwa w danych)' <<<"$out" \
    && { echo "malformed: $out"; return 1; }
  head -1 <<<"$out" | grep -q 'zmiana biegu  — pominięty: ' || { echo "first: $out"; return 1; }
  tail -1 <<<"$out" | grep -q 'koniec dziennika' || { echo "last: $out"; return 1; }
  # The reasons name the window's fields, not the profile's keys.
  grep -Eq '[a-z]+_[a-z]+' <<<"$out" && { echo "a key in the rows: $out"; return 1; }
  return 0
}
e2e_check "import: six rows, spans and reasons" imp_rows
e2e_shot dark-import
e2e_check "light theme" ui_script <<'UI'
click 5
expect-visible 425
UI
e2e_shot light-import
e2e_check "dark again" ui click 5

# The storable rows: those without a reason.
imp_storable() { grep -vn 'pominięty' "$E2E_CASE_DIR/rows.txt" | cut -d: -f1 | awk '{print $1 - 1}'; }
e2e_check "import: at least two storable pulls" test "$(imp_storable | wc -l)" -ge 2
first=$(imp_storable | sed -n 1p)
second=$(imp_storable | sed -n 2p)
e2e_check "import: two pulls chosen, onto the card" ui_script <<UI
click 429
select 425 $first
select 425 $second
select 424 1
wait-text 424 "Golf / WX 1" 5
click 427
wait-text 9 "Zaimportowano 2 pomiary z dziennika (#2–#3)" 20
expect-visible 81
UI
e2e_check "database: two runs of the log on card 1" imp_db \
  'sorted(run) == [2, 3] and all(r["vehicle_id"] == 1 and r["profile"]["name"] == "Golf" and r["profile"].get("log_sha256") for r in run.values()) and d["next"] == 4'
imp_archive() {
  local out
  out=$(ui items 81) || return 1
  [ "$(grep -c . <<<"$out")" -eq 2 ] && grep -q '^#3  .*  Golf  MOD  ' <<<"$out" && grep -q '^#2  .*  Golf  MOD  ' <<<"$out" \
    || { echo "archive: $out"; return 1; }
}
e2e_check "archive: the two imported runs" imp_archive
e2e_shot dark-import-archive

e2e_check "the same log again: refused, nothing to store" ui click 420
e2e_check "again: picked" ui file-dialog "$(winpath "$E2E_CASE_DIR/road.ubx")" 15
e2e_check "again: the runs it made" ui_script <<'UI'
wait-text 426 "Ten dziennik został już zaimportowany: pomiary 2–3" 20
expect-disabled 427
UI
# The page maximised: the pull list takes the height.
ui maximize >/dev/null
sleep 0.8
e2e_shot dark-import-max
e2e_check "again: back to the archive" ui_script <<'UI'
click 428
expect-visible 81
UI
e2e_check "database: still two runs" imp_db 'sorted(run) == [2, 3]'
e2e_check "crash log: the pull list's time" grep -q "Import dziennika: lista przejazdów (6) po" "$E2E_DATA/crash-1.0.0.log"
grep -h "Import dziennika:" "$E2E_DATA/crash-1.0.0.log" | sed 's/^/e2e: /' || true
e2e_stop
