# The archive through the window, on two runs measured by the simulator
# (veltrack-cli demo) and left unfiled: the stock run filed under a new card,
# favourite and photo, a run and the vehicle renamed, "SERIA → nowy MOD",
# the modified run filed under the same card and compared with
# "Porównaj dwa", a copy, deleting (Cancel first, then without a copy),
# restoring from the copy through the file dialog and the question, search,
# label filter and sort, the vehicle list. At each step the archive lines,
# the labels and database.json are checked. Screenshots of the archive, the
# card, the vehicle list and the names pages in both themes. One start.

e2e_fresh archive
mkdir -p "$E2E_DATA"
"$E2E_NAT/bin/veltrack-cli" demo --out "$E2E_CASE_DIR/demo" >"$E2E_CASE_DIR/demo.log" 2>&1
# The demo files its runs under a card; these two arrive unfiled, as a
# measurement does.
python3 - "$E2E_CASE_DIR/demo/velTRACK_Rava_EXE/database.json" "$E2E_DATA/database.json" <<'PY'
import json, sys
db = json.load(open(sys.argv[1]))
db["vehicles"] = []
for r in db["runs"]:
    r["vehicle_id"] = None
    r["profile"].pop("id", None)
    r["profile"]["name"] = "Nieprzypisany pojazd"
json.dump(db, open(sys.argv[2], "w"), ensure_ascii=False)
PY
# The daily copy is on: the first tick makes one.
printf '{"daily_backup":true}' >"$E2E_DATA/workspace.json"
# A small photo to pick.
convert -size 320x200 xc:'#c03030' -fill white -draw 'rectangle 40,60 280,150' "$E2E_CASE_DIR/auto.png"

# db EXPR: a Python expression over the stored database ("d"), true or fails.
arch_db() {
  python3 - "$E2E_DATA/database.json" "$1" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
run = {int(r["id"]): r for r in d["runs"]}
card = {int(v["id"]): v for v in d["vehicles"]}
ok = eval(sys.argv[2])
if not ok:
    print("database.json:", json.dumps({"vehicles": [{k: v.get(k) for k in ("id", "name", "favorite")} for v in d["vehicles"]],
        "runs": [{"id": r["id"], "vehicle_id": r["vehicle_id"], "name": r["profile"].get("name")} for r in d["runs"]],
        "next": d["next"]}, ensure_ascii=False))
sys.exit(0 if ok else 1)
PY
}
# rows ID PATTERN...: the list's lines, in order, each matching its pattern.
arch_rows() {
  local id=$1
  shift
  local out
  out=$(ui items "$id") || return 1
  local n=0
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    n=$((n + 1))
    if [ $n -gt $# ]; then echo "extra row: $line"; return 1; fi
    local pat=${!n}
    if ! echo "$line" | grep -Eq -- "$pat"; then echo "row $n \"$line\" does not match \"$pat\""; return 1; fi
  done <<<"$out"
  [ $n -eq $# ] || { echo "$n rows, expected $#: $out"; return 1; }
}

e2e_start

arch_daily() {
  for _ in $(seq 100); do
    ls "$E2E_APP/Kopie pomiarów"/Pomiary-*.json >/dev/null 2>&1 && grep -q "\"backup_day\":\"$(date +%Y-%m-%d)\"" "$E2E_DATA/workspace.json" && return 0
    sleep 0.1
  done
  return 1
}
e2e_check "daily copy: made by the first ticks, the day kept in workspace.json" arch_daily
e2e_check "daily copy: the database as it was found" python3 -c "import json,sys,glob,os; c=max(glob.glob(sys.argv[1]+'/Pomiary-*.json'), key=os.path.getmtime); sys.exit(0 if json.load(open(c))==json.load(open(sys.argv[2])) else 1)" "$E2E_APP/Kopie pomiarów" "$E2E_DATA/database.json"

e2e_check "archive: two unfiled runs, the stock one read as SERIA" ui_script <<'UI'
click 3
expect-visible 81
expect-visible 81 340 341 342 343 344 345 346 160 86 82 88 170 171 172 313
expect-hidden 83 84 85 87 89 102 173 174 175 176 413
wait-text 160 "Zaznaczono 0 / 2 pomiary" 5
expect-disabled 82 313 343 344 171 172
expect-enabled 170
UI
e2e_check "archive: the list's columns" bash -c "ui columns 81 | grep -qx 'Nr  Data  Pojazd  Rodzaj  Moc  Moment  Jakość'"
e2e_check "archive: lines" arch_rows 81 '^#3  .*  Nieprzypisany pojazd  MOD  [0-9.]+ KM  [0-9.]+ Nm  zakres [0-9]+% • wybieg [0-9]+%' \
  '^#2  .*  Nieprzypisany pojazd  SERIA  [0-9.]+ KM  [0-9.]+ Nm  zakres [0-9]+% • wybieg [0-9]+%'
e2e_check "reference list names a stock run SERIA" arch_rows 30 '^Brak referencji$' '^#3 ' '^#2  .*  SERIA  '
e2e_shot dark-archive

e2e_check "one stock run selected: its details and the buttons it enables" ui_script <<'UI'
select 81 1
wait-text 160 "Zaznaczono 1 / 2 pomiary" 5
wait-text 86 "masa" 5
expect-enabled 82 313 344 171 172 88
expect-disabled 343
UI

e2e_check "file the stock run under a new card" ui_script <<'UI'
click 82
expect-visible 25 11
click 28
expect-visible 42 60 70 157 158
wait-text 72 "Pomiar #2:" 5
expect-text 42 "Nowy pojazd"
expect-enabled 60 67 70
type 60 "Škoda Fabia"
type 61 "2012"
type 62 "1.2 TSI"
type 63 "KR 12345"
type 65 "105"
click 70
wait-text 9 "Zapisano kartę pojazdu i przypisano pomiar." 5
expect-visible 25
UI
e2e_check "database: card 4 made, run 2 filed, next 5" arch_db \
  'card[4]["name"] == "Škoda Fabia" and card[4]["stock_hp"] == 105 and card[4]["stock_nm"] == 0 and run[2]["vehicle_id"] == 4 and run[2]["profile"]["name"] == "Škoda Fabia" and run[2]["profile"]["id"] == 4 and run[3]["vehicle_id"] is None and d["next"] == 5'
e2e_check "vehicle selector lists the card" arch_rows 11 '^Nowy / bez przypisania$' '^Škoda Fabia 1.2 TSI • 1 • [0-9-]+$'

e2e_check "favourite and photo" ui_script <<'UI'
click 2
wait-text 42 "Škoda Fabia / KR 12345" 5
expect-disabled 60 67
click 157
wait-text 9 "Dodano do ulubionych" 5
click 158
UI
e2e_check "photo: picked in the file dialog" ui file-dialog "$(winpath "$E2E_CASE_DIR/auto.png")" 15
e2e_check "photo: stored" ui wait-text 9 "Zapisano zdjęcie pojazdu" 10
e2e_check "photo: the file is the picture, byte for byte" cmp "$E2E_CASE_DIR/auto.png" "$E2E_DATA/vehicle_4.photo"
e2e_check "database: favourite" arch_db 'card[4]["favorite"] is True'
e2e_check "vehicle selector marks the favourite" arch_rows 11 '^Nowy / bez przypisania$' '^★ Škoda Fabia 1.2 TSI • 1 • '
e2e_shot dark-card

e2e_check "rename the modified run" ui_script <<'UI'
click 3
expect-visible 81
click 171
wait-text 160 "Zaznaczono 0 /" 5
select 81 0
wait-text 160 "Zaznaczono 1 / 2" 5
click 313
expect-visible 314 315 316 317 319 320
expect-hidden 318 321 81
wait-text 316 "Pomiar #3 • zmiana nazwy nie zmienia wyniku" 5
expect-text 317 "Zapisz nazwę tylko tego pomiaru"
type 315 "  Fabia   po remapie "
UI
e2e_shot dark-names
e2e_check "rename: stored" ui_script <<'UI'
click 317
wait-text 9 "Zapisano nazwę" 5
expect-visible 81
UI
e2e_check "database: run 3 named, result untouched" arch_db \
  'run[3]["profile"]["name"] == "Fabia po remapie" and run[3]["profile"]["custom_run_name"] is True and run[3]["result"]["peak_hp"] > 0'
e2e_check "a 101-character name is refused" ui_script <<'UI'
click 313
type 315 "12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901"
click 317
msgbox ok 5 "Nazwa może mieć maksymalnie 100 znaków"
UI
e2e_check "database: the refused name changed nothing" arch_db 'run[3]["profile"]["name"] == "Fabia po remapie"'
e2e_check "names: back" ui_script <<'UI'
click 319
expect-visible 81
UI

e2e_check "rename the vehicle with its runs" ui_script <<'UI'
click 171
wait-text 160 "Zaznaczono 0 /" 5
select 81 1
click 313
expect-visible 318
type 315 "Škoda Fabia II"
click 318
wait-text 9 "Zapisano nazwę" 5
UI
e2e_check "database: card and its unnamed run renamed" arch_db \
  'card[4]["name"] == "Škoda Fabia II" and run[2]["profile"]["name"] == "Škoda Fabia II" and "custom_run_name" not in run[2]["profile"] and run[3]["profile"]["name"] == "Fabia po remapie"'
e2e_check "archive lines after the renames" arch_rows 81 '^#3  .*  Fabia po remapie  MOD  ' '^#2  .*  Škoda Fabia II  SERIA  '

e2e_check "SERIA → nowy MOD on the modified run is refused" ui_script <<'UI'
click 171
wait-text 160 "Zaznaczono 0 /" 5
select 81 0
expect-disabled 344
click 344
msgbox ok 5 "Wybierz rzeczywistą SERIĘ"
UI
e2e_check "SERIA → nowy MOD loads the stock run" ui_script <<'UI'
click 171
wait-text 160 "Zaznaczono 0 /" 5
select 81 1
expect-enabled 344
click 344
wait-text 9 "Wczytano parametry SERII. Sprawdź pogodę i rozpocznij MOD." 5
expect-visible 25
wait-text 30 "#2  " 5
wait-text 11 "Škoda Fabia II" 5
UI

e2e_check "the modified run filed under the same card" ui_script <<'UI'
click 3
expect-visible 81
click 171
wait-text 160 "Zaznaczono 0 /" 5
select 81 0
click 82
click 28
wait-text 72 "Pomiar #3:" 5
select-text 42 "Škoda Fabia II / KR 12345"
expect-disabled 60
click 70
wait-text 9 "Zapisano kartę pojazdu i przypisano pomiar." 5
UI
e2e_check "database: run 3 filed under card 4, its own name kept, no new card" arch_db \
  'run[3]["vehicle_id"] == 4 and run[3]["profile"]["name"] == "Fabia po remapie" and run[3]["profile"]["custom_run_name"] is True and len(d["vehicles"]) == 1 and d["next"] == 5'

e2e_check "Porównaj dwa" ui_script <<'UI'
click 3
expect-visible 81
click 170
wait-text 160 "Porównanie • Δ +" 5
expect-enabled 343 171 172
expect-disabled 82 344 313
click 343
expect-visible 25
wait-text 30 "#2  " 5
UI

e2e_check "search as a Polish user types it" ui_script <<'UI'
click 3
expect-visible 81
click 171
wait-text 160 "Zaznaczono 0 /" 5
type 340 "skoda"
wait-text 160 "/ 2 pomiary" 5
type 340 "  PO remapie"
wait-text 160 "/ 1 pomiar" 5
type 340 "nic takiego"
wait-text 160 "/ 0 pomiarów" 5
type 340 ""
wait-text 160 "/ 2 pomiary" 5
select 341 1
wait-text 160 "/ 1 pomiar" 5
select 341 0
select 342 2
UI
e2e_check "sorted by power: the modified run first" arch_rows 81 '^#3  ' '^#2  '
e2e_check "sorted by vehicle: Fabia before Škoda" bash -c "ui select 342 1 >/dev/null && sleep 0.5 && ui items 81 | head -1 | grep -q '^#3  '"
# A click on the "Rodzaj" header sorts by the kind (MOD before SERIA), a
# second one reverses; the selector's order comes back with the selector.
e2e_check "header: sorted by kind" bash -c "ui header-click 81 3 >/dev/null && sleep 0.5 && ui items 81 | head -1 | grep -q '^#3  .*  MOD  '"
e2e_check "header: a second click reverses" bash -c "ui header-click 81 3 >/dev/null && sleep 0.5 && ui items 81 | head -1 | grep -q '^#2  .*  SERIA  '"

e2e_check "vehicle list page" ui_script <<'UI'
select 342 0
click 345
expect-visible 390 391 392 401 408 409 412
wait-text 392 "Škoda Fabia II 1.2 TSI  KR 12345  2  " 5
expect-text 401 "Škoda Fabia II"
expect-text 404 "KR 12345"
type 391 "kr 1"
wait-text 392 "Škoda" 5
UI
e2e_check "vehicle list: columns" bash -c "ui columns 392 | grep -qx 'Pojazd  Rejestracja  Pomiary  Ostatni pomiar'"
e2e_shot dark-cars
e2e_check "card edit: letters in Seryjne KM" ui_script <<'UI'
type 406 "dużo"
click 409
wait-text 9 "Sprawdź seryjne KM i Nm" 5
type 406 "110"
click 409
wait-text 9 "Zapisano kartę. Dane historyczne pozostały bez zmian." 5
UI
e2e_check "database: card edited, runs keep their data" arch_db 'card[4]["stock_hp"] == 110 and run[2]["profile"]["stock_hp"] == 105'
e2e_check "keyboard: Tab goes through the vehicle list page in reading order" \
  e2e_tab_order 30 1 2 3 4 6 7 5 391 392 401 402 403 404 405 406 407 408 409 410 411 412
e2e_check "vehicle list: a click on a header keeps the chosen card" bash -c "ui header-click 392 0 >/dev/null && sleep 0.5 &&
  ui text 392 | grep -q '^Škoda Fabia II 1.2 TSI  KR 12345  2  ' && [ \"\$(ui text 401)\" = 'Škoda Fabia II' ]"
e2e_check "the card's runs in the archive" ui_script <<'UI'
click 411
expect-visible 81 413
wait-text 160 "/ 2 pomiary" 5
click 413
expect-hidden 413
UI

e2e_check "light theme" ui_script <<'UI'
click 5
wait-text 160 "Zaznaczono" 5
UI
e2e_shot light-archive
e2e_check "light: card page" ui_script <<'UI'
click 2
expect-visible 42
UI
e2e_shot light-card
e2e_check "light: vehicle list" ui_script <<'UI'
click 3
expect-visible 81
click 345
expect-visible 392
UI
e2e_shot light-cars
e2e_check "light: names page" ui_script <<'UI'
click 3
expect-visible 81
click 171
wait-text 160 "Zaznaczono 0 /" 5
select 81 0
click 313
expect-visible 315
UI
e2e_shot light-names
e2e_check "names: back, then dark again" ui_script <<'UI'
click 319
click 5
UI
e2e_check "a copy in Kopie pomiarów beside the program" ui_script <<'UI'
click 3
expect-visible 81
click 174
wait-text 9 "Kopia: " 10
UI
arch_copy=$(ls -t "$E2E_APP/Kopie pomiarów"/Pomiary-*.json 2>/dev/null | head -1)
e2e_check "copy: beside the daily one, named by the date, equal to the database" bash -c \
  "[ \$(ls '$E2E_APP/Kopie pomiarów' | grep -Ec '^Pomiary-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]+\.json\$') -eq 2 ] && cmp '$arch_copy' '$E2E_DATA/database.json'"

e2e_check "delete: Cancel keeps everything" ui_script <<'UI'
click 170
click 172
msgbox cancel 10 "Wybrano 2 pomiary. Pojazdy pozostaną w bazie."
UI
e2e_check "database: both runs still there" arch_db 'sorted(run) == [2, 3]'
e2e_check "delete without a copy" ui_script <<'UI'
click 170
click 172
msgbox no 10 "Nie — usuń bez kopii zapasowej"
wait-text 9 "Usunięto 2 pomiary. Kopia: bez kopii" 10
wait-text 160 "Zaznaczono 0 / 0 pomiarów" 5
expect-disabled 170 171 172
UI
e2e_check "database: no runs, the card stays" arch_db 'd["runs"] == [] and len(d["vehicles"]) == 1 and d["next"] == 5'
e2e_check "restore from the copy, asked first" ui_script <<'UI'
click 175
UI
e2e_check "restore: the copy picked" ui file-dialog "$(winpath "$arch_copy")" 15
e2e_check "restore: the question answered" ui_script <<'UI'
msgbox yes 10 "Przywrócić brakujące pomiary z lokalnej kopii (2 pomiary)?"
wait-text 9 "Przywrócono 2 pomiary" 10
UI
e2e_check "database: the runs back in id order, as copied" arch_db '[r["id"] for r in d["runs"]] == [3, 2] and run[3]["profile"]["name"] == "Fabia po remapie"'
e2e_check "archive lines after the restore" arch_rows 81 '^#3  ' '^#2  .*  SERIA  '
e2e_check "restoring the same copy again adds nothing" ui_script <<'UI'
click 175
UI
e2e_check "restore again: picked" ui file-dialog "$(winpath "$arch_copy")" 15
e2e_check "restore again: nothing missing" ui wait-text 9 "Brak brakujących pomiarów do przywrócenia" 10


# Faults under Wine. A folder where database.json.tmp must go makes every
# write of the database fail; nothing may change, in the file or on screen.
cp "$E2E_DATA/database.json" "$E2E_CASE_DIR/before.json"
mkdir "$E2E_DATA/database.json.tmp"
e2e_check "failed write: the favourite mark is refused" ui_script <<'UI'
click 2
expect-visible 42
click 157
msgbox ok 10
UI
e2e_check "failed write: the vehicle selector as before" arch_rows 11 '^Nowy / bez przypisania$' '^★ Škoda Fabia II 1.2 TSI • 2 • '
e2e_check "failed write: a rename is refused" ui_script <<'UI'
click 3
expect-visible 81
click 171
wait-text 160 "Zaznaczono 0 /" 5
select 81 0
wait-text 160 "Zaznaczono 1 /" 5
click 313
expect-visible 315
type 315 "Nowa nazwa"
click 317
msgbox ok 10
click 319
expect-visible 81
UI
e2e_check "failed write: the archive lines as before" arch_rows 81 '^#3  .*  Fabia po remapie  MOD  ' '^#2  .*  Škoda Fabia II  SERIA  '
e2e_check "failed write: database.json as before" cmp "$E2E_CASE_DIR/before.json" "$E2E_DATA/database.json"
rmdir "$E2E_DATA/database.json.tmp"
# The program under a folder where "Kopie pomiarów" cannot be made.
rm -rf "$E2E_APP/Kopie pomiarów"
echo x >"$E2E_APP/Kopie pomiarów"
e2e_check "no copies folder: delete with a copy deletes nothing" ui_script <<'UI'
click 170
wait-text 160 "Porównanie • Δ" 5
click 172
msgbox yes 10 "Wybrano 2 pomiary."
msgbox ok 10 "Usuwanie anulowane — nie utworzono kopii: "
UI
e2e_check "no copies folder: database.json as before" cmp "$E2E_CASE_DIR/before.json" "$E2E_DATA/database.json"
e2e_check "no dialog or question left open" ui no-msgbox
e2e_stop
