# The everyday pages through the window: the catalog (download from a
# loopback stand-in, import through the file dialog, search, a variant's mass into the form and into the next
# run's profile), the quality page of the stored run, the report studio
# (shop lines, a banner logo) and the comparison report that carries them
# (PDF, PNG), the preferences with the recovery export, a refused update
# package, and the performance box on a simulated standing start with its
# CSV and a stream that stalls; on a prepared archive of a stock and a modified run, the comparison
# report (PDF + PNG, SVG), the CSV export, the quality page, the mass
# revision with its preview, a replay in the performance box and a reports
# folder that cannot be made. Screenshots of every page in both themes.
# Three program starts.

# gnss-sim with its drives started from here: every p_drive is one drive.
p_sim_start() {
  E2E_SIM_LOG=$E2E_WORK/sim.$RANDOM.log
  P_FIFO=$E2E_WORK/sim.$RANDOM.fifo
  mkfifo "$P_FIFO"
  "$E2E_NAT/bin/gnss-sim" "$@" --on-demand "$E2E_WORK/B" <"$P_FIFO" >"$E2E_SIM_LOG" 2>&1 &
  E2E_SIM_PID=$!
  exec 8>"$P_FIFO"
}
p_sim_stop() {
  e2e_sim_stop
  exec 8>&- 2>/dev/null
}
p_drive() { echo >&8; }

# A value of the stored database, or of a JSON file: python over its text.
p_json() {
  python3 - "$1" "$2" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
print(eval(sys.argv[2], {"doc": doc}))
PY
}
export -f p_json

P_FIX=$(cd "$(dirname "${BASH_SOURCE[0]}")/fixtures" && pwd)

# Exports name their folder in the status line instead of opening it: an
# explorer window over the program would hide the pages in the screenshots.
p_no_open() { mkdir -p "$E2E_DATA" && : >"$E2E_DATA/exports.noopen"; }

e2e_fresh pages
p_no_open
cp "$P_FIX/engines.csv" "$E2E_CASE_DIR/engines.csv"
printf 'make,model\nA,B\n' >"$E2E_CASE_DIR/broken.csv"
cp "$P_FIX/engines.csv" "$E2E_CASE_DIR/engines.txt"
convert -size 600x150 xc:'#c8102e' -fill white -draw 'rectangle 40,40 560,110' "$E2E_CASE_DIR/banner.png"
head -c 3000 /dev/urandom >"$E2E_CASE_DIR/not-a-picture.png"
# The data set's server played by a loopback stand-in over a folder: a
# missing engines.csv is its 404, the file put there later its answer.
P_CAT_DIR=$E2E_CASE_DIR/catalog-server
mkdir -p "$P_CAT_DIR"
python3 - "$P_CAT_DIR" "$E2E_WORK/catalog.port" <<'SERVER' &
import http.server, os, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=sys.argv[1], **k)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
SERVER
P_CAT_PID=$!
E2E_PIDS+=("$P_CAT_PID")
e2e_until 10 test -s "$E2E_WORK/catalog.port"
export VELTRACK_CATALOG_URL="http://127.0.0.1:$(cat "$E2E_WORK/catalog.port")/engines.csv"
e2e_start
unset VELTRACK_CATALOG_URL
ui size 1100 740 >/dev/null
sleep 1

# --- catalog -------------------------------------------------------------
e2e_check "catalog: empty at first" ui_script <<'UI'
click 180
expect-visible 181 182 183 184 185 186 187 188 190 192 193 198 194 195 197 196
expect-text 186 "Brak katalogu — pobierz raz lub zaimportuj CSV."
UI
e2e_check "catalog: a file that is not a .csv is refused" ui_script <<UI
click 185
file-dialog $(winpath "$E2E_CASE_DIR/engines.txt") 15
msgbox ok 10 "Wybierz CSV"
UI
e2e_check "catalog: a CSV without the mass column is refused, nothing stored" ui_script <<UI
click 185
file-dialog $(winpath "$E2E_CASE_DIR/broken.csv") 15
wait-text 186 "Błąd katalogu: Brak kolumny" 15
expect-text 9 "Nie udało się pobrać/importować katalogu."
expect-enabled 184 185
UI
e2e_check "catalog: nothing stored after the refusal" test ! -e "$E2E_DATA/vehicle-catalog.csv"
e2e_check "catalog: a download answered 404 is refused, nothing stored" ui_script <<'UI'
click 184
wait-text 186 "Błąd katalogu: HTTP 404" 30
expect-text 9 "Nie udało się pobrać/importować katalogu."
expect-enabled 184 185
UI
e2e_check "catalog: nothing stored after the 404" test ! -e "$E2E_DATA/vehicle-catalog.csv"
# One variant fewer than the file imported next, so the import's status
# cannot be the download's left over.
head -n 6 "$P_FIX/engines.csv" >"$P_CAT_DIR/engines.csv"
e2e_check "catalog: Pobierz katalog" ui_script <<'UI'
click 184
wait-text 186 "Katalog offline: 5 wariantów. Wyszukaj samochód." 30
expect-enabled 184 185
UI
e2e_check "catalog: the download is the stored catalog" cmp "$P_CAT_DIR/engines.csv" "$E2E_DATA/vehicle-catalog.csv"
kill "$P_CAT_PID" 2>/dev/null
e2e_check "catalog: import through the file dialog" ui_script <<UI
click 185
file-dialog $(winpath "$E2E_CASE_DIR/engines.csv") 15
wait-text 186 "Katalog offline: 6 wariantów. Wyszukaj samochód." 15
UI
e2e_check "catalog: the import is the stored catalog" cmp "$E2E_CASE_DIR/engines.csv" "$E2E_DATA/vehicle-catalog.csv"
e2e_check "catalog: VW Golf 1.9 TDI 2005" ui_script <<'UI'
type 182 "VW Golf 1.9 TDI 2005"
click 183
wait-text 186 "Znaleziono 2 (maks. 400) / 6 wariantów" 10
select 187 0
wait-text 188 "Volkswagen Golf 1.9 TDI | katalog: 105 HP / 250 Nm | Front wheel drive" 10
expect-text 190 1281
click 194
msgbox ok 10 "Potwierdź, co obejmuje masa bazowa. Wpisz 0, jeśli niczego nie dodajesz."
UI
e2e_shot pages-dark-catalog
e2e_check "catalog: the results in columns" bash -c "ui columns 187 | grep -qx 'Marka  Model  Silnik  Moc  Masa' &&
  ui items 187 | head -1 | grep -q '^Volkswagen  Golf .*  1.9 TDI • .*  105 KM  1281 kg$'"
# The catalog's first row matches PATTERN within 10 s: a sort is waited
# for, not given a fixed half second (a loaded machine takes longer).
p_first_row() { e2e_until 10 bash -c "ui items 187 | head -1 | grep -q \"\$0\"" "$1"; }
export -f p_first_row
# A click on "Masa" sorts lightest first, a second one reverses; the chosen
# variant stays chosen with its mass.
e2e_check "catalog: header sorting" bash -c "ui header-click 187 4 >/dev/null &&
  p_first_row '^Volkswagen  Golf V .*  1281 kg$' &&
  ui header-click 187 4 >/dev/null &&
  p_first_row '^Volkswagen  Golf Plus .*  1380 kg$' &&
  ui text 187 | grep -q '^Volkswagen  Golf V .*  1281 kg$' && [ \"\$(ui text 190)\" = 1281 ]"
e2e_check "keyboard: Tab goes through the catalog page in reading order" \
  e2e_tab_order 30 182 183 184 185 187 190 192 193 198 194 195 197
e2e_check "catalog: the mass applied to the form" ui_script <<'UI'
type 192 80
check 193 1
click 194
wait-text 9 "Katalog: Volkswagen Golf 1.9 TDI • skalibruj prędkość przy 3000 RPM i sprawdź napęd." 10
expect-visible 13 25
expect-text 13 1361.0
expect-text 10 "Masa katalogowa"
expect-text 15 ""
UI

# --- a stock and a modified run of that car --------------------------------
# The simulator starts only now: a port nobody reads fills up, and the
# simulator gives up on a write that never ends.
p_sim_start --hz 25 --seed 5
e2e_check "connect: COM5 from the GPS page" ui_script <<'UI'
click 4
select-text 91 COM5
click 97
click 1
wait-text 39 "GPS połączony" 15
UI
p_pull() {
  ui_script <<UI
click $1
type 15 90
click 25
wait-text 9 "GO! Pomiar uzbrojony" 15
UI
  p_drive
  ui wait-text 9 "Pomiar zakończony. Możesz zapisać kartę pojazdu." 90
}
e2e_check "run 1 (SERIA) stored" p_pull 164
e2e_check "run 1: the catalog variant in its profile" bash -c \
  "[ \"\$(p_json '$E2E_DATA/database.json' 'doc[\"runs\"][0][\"profile\"][\"catalog_variant\"]')\" = 'Volkswagen Golf 1.9 TDI | V (1K) 2003–2008 | Manual | Front wheel drive | 1281 kg' ]"
e2e_check "run 1: mass and its source from the catalog" bash -c \
  "[ \"\$(p_json '$E2E_DATA/database.json' '(doc[\"runs\"][0][\"profile\"][\"mass\"], doc[\"runs\"][0][\"profile\"][\"mass_source\"])')\" = \"(1361, 'Katalog / masa skorygowana (szac.)')\" ]"

# --- quality of the stored run --------------------------------------------
e2e_check "quality: the current run's report" ui_script <<'UI'
click 6
click 268
expect-visible 290 291 293
expect-hidden 292
expect-text 293 "Pełny tekst"
wait-text 292 "Hz" 10
UI
e2e_shot pages-dark-quality
e2e_check "quality: the full text one click away, and the rows back" ui_script <<'UI'
click 293
expect-visible 292
expect-text 293 "Lista kontroli"
click 293
expect-hidden 292
UI
e2e_check "quality: back to the archive" ui_script <<'UI'
click 290
expect-visible 81
UI

# --- studio: shop lines and a banner ---------------------------------------
e2e_check "studio: reached from the preferences" ui_script <<'UI'
click 4
click 220
expect-visible 239 240 241 242 243 294 350 244 238
click 350
expect-visible 351 352 353 354 355 356 357 358 364 368 372 373 374 375 376
expect-text 353 "Rozmiar 80%"
UI
e2e_check "studio: ticking Banner without a picture unticks it" ui_script <<'UI'
check 351 1
expect-checked 351 0
UI
e2e_check "studio: a file that is not a picture is refused" ui_script <<UI
click 352
file-dialog $(winpath "$E2E_CASE_DIR/not-a-picture.png") 15
msgbox ok 10 "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx"
expect-checked 351 0
UI
e2e_check "studio: two shop lines and a banner" ui_script <<UI
type 368 "Warsztat Kowalski"
type 369 "tel. 600 100 200"
check 351 1
click 352
file-dialog $(winpath "$E2E_CASE_DIR/banner.png") 15
expect-checked 351 1
expect-text 355 "Krycie 100%"
UI
sleep 1
e2e_shot pages-dark-studio
e2e_check "studio: the file holds the lines and the logo" bash -c \
  "[ \"\$(p_json '$E2E_DATA/personalizacja.json' '(doc[\"Shop\"][:2], doc[\"Logos\"][0][\"Enabled\"], len(doc[\"Logos\"][0][\"Data\"] or \"\") > 100)')\" = \"(['Warsztat Kowalski', 'tel. 600 100 200'], True, True)\" ]"

# --- the comparison report -------------------------------------------------
e2e_check "run 2 (MOD) stored" p_pull 165
e2e_check "report: PDF + PNG of the current run" ui_script <<'UI'
click 150
wait-text 9 "Zapisano PDF i PNG" 20
expect-text 150 "Raport PDF + PNG"
expect-enabled 150
UI
p_report_checks() {
  local pdf png
  pdf=$(ls "$E2E_APP"/Raporty/*.pdf | head -1) && png=${pdf%.pdf}.png || return 1
  qpdf --check "$pdf" >/dev/null || { echo "qpdf refuses $pdf"; return 1; }
  local text; text=$(pdftotext -layout "$pdf" -)
  grep -q "Warsztat Kowalski" <<<"$text" || { echo "no shop line"; head -c 600 <<<"$text"; return 1; }
  grep -q "tel. 600 100 200" <<<"$text" || { echo "no phone line"; return 1; }
  [ "$(pdfimages -list "$pdf" | tail -n +3 | wc -l)" -ge 1 ] || { echo "no banner image in the PDF"; return 1; }
  [ "$(identify -format '%wx%h' "$png")" = "1684x1190" ] || { echo "PNG is $(identify -format '%wx%h' "$png")"; return 1; }
}
e2e_check "report: qpdf, pdftotext, the banner, the PNG's size" p_report_checks

# --- preferences and the recovery export -----------------------------------
printf '{"incomplete":true,"label":"MOD","profile":{"name":"Golf"},"raw":[{"t":1,"v":2}' >"$E2E_DATA/ostatni-niepelny-pomiar.json"
e2e_check "recovery: a truncated file is refused, nothing written" ui_script <<'UI'
click 4
click 220
click 294
msgbox ok 10
UI
e2e_check "recovery: no copy of the truncated file" bash -c "! ls '$E2E_APP'/Raporty/Odzyskany-*.json 2>/dev/null"
printf '{"incomplete":true,"label":"MOD","profile":{"name":"Golf"},"raw":[{"t":1,"v":2}]}' >"$E2E_DATA/ostatni-niepelny-pomiar.json"
e2e_check "recovery: the interrupted pull exported" ui_script <<'UI'
click 294
wait-text 9 "Wyeksportowano niepełne dane GPS" 10
UI
e2e_check "recovery: byte for byte" bash -c "cmp '$E2E_DATA/ostatni-niepelny-pomiar.json' \"\$(ls '$E2E_APP'/Raporty/Odzyskany-*.json | head -1)\""
e2e_check "preferences: saved" ui_script <<'UI'
check 240 1
check 244 1
type 242 "  Auto   Serwis Kowalski,  ul. Polna 7  "
click 243
wait-text 9 "Zapisano preferencje" 10
UI
e2e_check "preferences: workspace.json" bash -c \
  "[ \"\$(p_json '$E2E_DATA/workspace.json' '(doc[\"daily_backup\"], doc[\"report_contact\"], doc[\"csv_polish_excel\"])')\" = \"(True, 'Auto Serwis Kowalski, ul. Polna 7', True)\" ]"
e2e_shot pages-dark-extra

# --- a refused update package ----------------------------------------------
P_EXE_SUM=$(md5sum <"$E2E_APP/velTRACK.exe")
"$E2E_NAT/bin/veltrack-publish" keygen "$E2E_CASE_DIR/other.key" >/dev/null
"$E2E_NAT/bin/veltrack-publish" sign --key "$E2E_CASE_DIR/other.key" --version 1.2.0 "$E2E_APP/velTRACK.exe" "$E2E_CASE_DIR/velTRACK.exe" >/dev/null
"$E2E_NAT/bin/veltrack-publish" pack --version 1.2.0 "$E2E_CASE_DIR/velTRACK.exe" "$E2E_CASE_DIR/foreign.zip" >/dev/null
e2e_check "update: a package of another publisher is refused" ui_script <<UI
click 4
click 135
file-dialog $(winpath "$E2E_CASE_DIR/foreign.zip") 15
msgbox ok 20 "Program został zmieniony albo pochodzi od innego wydawcy. Pobierz oryginalny plik velTRACK."
UI
e2e_check "update: the program file untouched, nothing staged" bash -c \
  "[ \"\$(md5sum <'$E2E_APP/velTRACK.exe')\" = '$P_EXE_SUM' ] && [ ! -e '$E2E_APP/velTRACK.exe.update' ]"

# --- the light theme ---------------------------------------------------------
ui click 5 >/dev/null
for p in "180 catalog" "6 performance" "220 extra" "350 studio"; do
  set -- $p
  [ "$1" = 220 ] && ui click 4 >/dev/null
  [ "$1" = 350 ] && { ui click 4 >/dev/null; ui click 220 >/dev/null; }
  ui click "$1" >/dev/null
  sleep 1
  e2e_shot "pages-light-$2"
done
ui_script <<'UI' >/dev/null
click 6
click 268
UI
sleep 1
e2e_shot pages-light-quality
ui click 5 >/dev/null
ui click 6 >/dev/null
sleep 1
e2e_shot pages-dark-performance
# The simulator goes first: what it writes after the program has gone stays
# in the port and would reach the next program as the newest epochs.
p_sim_stop
e2e_check "close: the program ends" e2e_stop

# --- performance box on a standing start -----------------------------------
e2e_fresh performance
e2e_start
ui size 1100 740 >/dev/null
e2e_check "performance: arming needs a receiver" ui_script <<'UI'
click 6
expect-visible 260 261 262 264 265 266 267 268 269 270 275 280 285
expect-disabled 262 269
click 261
msgbox ok 10 "Podłącz rzeczywisty GPS i poczekaj na poprawny FIX"
UI
p_sim_start --hz 25 --seed 9 --standing-start
e2e_check "performance: connect and arm at a standstill" ui_script <<'UI'
click 4
select-text 91 COM5
click 97
click 6
wait-text 265 "GNSS: online" 15
wait-text 265 "25.0 Hz" 15
click 261
wait-text 267 "Rejestracja" 10
expect-enabled 262
expect-disabled 261 264 269
UI
p_drive
e2e_check "performance: 0–100 km/h and 1/4 mili" ui_script <<'UI'
wait-text 280 " s" 60
wait-text 285 " s" 60
UI
sleep 1
e2e_shot pages-dark-performance-run
e2e_check "performance: ended by the operator, CSV saved" ui_script <<'UI'
click 262
wait-text 267 "Zakończono przez operatora" 10
click 269
wait-text 9 "Zapisano Osiagi-" 10
UI
p_csv_checks() {
  local csv; csv=$(ls "$E2E_APP"/Raporty/Osiagi-*.csv | head -1) || return 1
  head -1 "$csv" | grep -qx "tryb;pomiar;czas_s;status" || { cat "$csv"; return 1; }
  grep -Eq "^GPS;0–100 km/h\*;[0-9]+\.[0-9]{3};Zakończono przez operatora$" "$csv" || { cat "$csv"; return 1; }
  grep -Eq "^GPS;1/4 mili\*;[0-9]+\.[0-9]{3};" "$csv" || { cat "$csv"; return 1; }
  # The value on the page is the file's, rounded.
  local page; page=$(ui text 280 | tr -d ' s')
  local file; file=$(grep "^GPS;0–100" "$csv" | cut -d';' -f3)
  python3 -c "import sys; sys.exit(abs(round($file, 2) - $page) > 0.005)" || { echo "page $page, file $file"; return 1; }
}
e2e_check "performance: the CSV read back" p_csv_checks
# The receiver stops sending without the port closing (the simulator
# suspended): the run ends on the missing signal, not on a closed link.
e2e_check "performance: armed again" ui_script <<'UI'
click 261
wait-text 267 "Rejestracja" 10
UI
kill -STOP "$E2E_SIM_PID"
e2e_check "performance: a stream that stalls ends the run" ui_script <<'UI'
wait-text 267 "Przerwano: brak aktualnego sygnału GPS" 15
expect-enabled 261 264
expect-disabled 262
expect-text 280 "—"
UI
kill -CONT "$E2E_SIM_PID"
p_sim_stop
e2e_stop

# --- a prepared archive: a stock and a modified run of one car ------------
e2e_fresh pages-archive
p_no_open
"$E2E_NAT/bin/veltrack-cli" demo --out "$E2E_CASE_DIR/demo" >/dev/null
mkdir -p "$E2E_DATA"
cp "$E2E_CASE_DIR/demo/velTRACK_Rava_EXE/database.json" "$E2E_DATA/database.json"
# "CSV dla polskiego Excela" as the preferences page stores it (ticked and
# saved above, in another data folder).
printf '{"csv_polish_excel":true}' > "$E2E_DATA/workspace.json"
P_DB=$E2E_DATA/database.json
# The newest run is the first row of the archive list.
P_TOP=$(p_json "$P_DB" 'doc["runs"][0]["id"]')
e2e_start
ui size 1100 740 >/dev/null
e2e_check "archive: the comparison as PDF + PNG" ui_script <<'UI'
click 3
select 81 0
select 81 1
click 88
wait-text 9 "Zapisano PDF i PNG" 20
expect-text 88 "Raport PDF + PNG"
UI
p_comparison_checks() {
  local pdf; pdf=$(ls "$E2E_APP"/Raporty/*porownanie*.pdf | head -1) || return 1
  qpdf --check "$pdf" >/dev/null || { echo "qpdf refuses $pdf"; return 1; }
  local text; text=$(pdftotext -layout "$pdf" -)
  grep -q "SERIA" <<<"$text" && grep -q "MOD" <<<"$text" || { echo "not a comparison"; head -c 600 <<<"$text"; return 1; }
  [ "$(identify -format '%wx%h' "${pdf%.pdf}.png")" = "1684x1190" ] || { echo "PNG size"; return 1; }
}
e2e_check "archive: qpdf, pdftotext, the PNG's size" p_comparison_checks
e2e_check "archive: the modified run opened, the stock run its reference" ui_script <<'UI'
click 171
sleep 0.5
select 81 1
click 83
click 3
click 171
sleep 0.5
select 81 0
click 82
click 3
click 171
sleep 0.5
select 81 0
click 87
wait-text 9 "Zapisano SVG" 20
UI
e2e_check "archive: the SVG of the comparison is XML" bash -c "xmllint --noout \"\$(ls '$E2E_APP'/Raporty/*porownanie*.svg | head -1)\""
e2e_check "archive: CSV of the curve and of the raw samples" ui_script <<'UI'
click 84
wait-text 9 "Zapisano CSV" 20
UI
e2e_check "archive: both CSV files" bash -c "ls '$E2E_APP'/Raporty/*_curve.csv && ls '$E2E_APP'/Raporty/*_raw.csv"
# With "CSV dla polskiego Excela": ";" between fields and decimal commas,
# read in columns by a reader told the delimiter.
e2e_check "archive: the CSV for a Polish spreadsheet" python3 -c "
import csv, glob, os, sys
newest = max(glob.glob(sys.argv[1] + '/Raporty/*_curve.csv'), key=os.path.getmtime)
rows = list(csv.reader(open(newest, newline='', encoding='utf-8'), delimiter=';'))
head = rows[0]
assert 'rpm' in head and 'hp' in head, head
hp = [r[head.index('hp')] for r in rows[1:]]
assert hp and all('.' not in v for v in hp) and any(',' in v for v in hp), hp[:5]
[float(v.replace(',', '.')) for v in hp]
" "$E2E_APP"
e2e_check "archive: Jakość pomiaru of the selected run" ui_script <<'UI'
click 3
click 171
sleep 0.5
select 81 0
click 221
expect-visible 293
wait-text 292 "kg" 10
UI
e2e_check "archive: Powtarzalność serii needs two comparable drives" ui_script <<'UI'
click 3
click 171
sleep 0.5
select 81 0
click 102
msgbox ok 10 "Potrzeba co najmniej dwóch porównywalnych przejazdów tego auta i typu"
UI
e2e_check "revision: opened for the selected run" ui_script <<UI
click 3
click 171
sleep 0.5
select 81 0
click 89
expect-visible 200 201 203 204 210 212 205 206 207 208 209 245
wait-text 201 "#$P_TOP • " 5
UI
e2e_shot pages-dark-massrevision
P_RUNS_BEFORE=$(p_json "$P_DB" 'len(doc["runs"])')
P_ORIG=$(p_json "$P_DB" "[r for r in doc['runs'] if r['id'] == $P_TOP][0]['result']['peak_hp']")
e2e_check "revision: smoothing 2,5 refused" ui_script <<'UI'
type 203 1500
type 212 2,5
click 245
msgbox ok 10 "Wygładzanie: 0,4–2,0 s"
UI
e2e_check "revision: Podgląd korekty stores nothing" ui_script <<'UI'
type 212 1,0
click 245
wait-text 207 "Podgląd: " 20
UI
e2e_check "revision: the archive unchanged by the preview" bash -c "[ \"\$(p_json '$P_DB' 'len(doc[\"runs\"])')\" = '$P_RUNS_BEFORE' ]"
e2e_check "revision: Przelicz i zapisz kopię" ui_script <<UI
click 208
wait-text 9 "Przeliczono: 1500 kg, filtr 1.0 s. Oryginał #$P_TOP zachowany." 20
UI
e2e_check "revision: a new run, the original unchanged" bash -c \
  "[ \"\$(p_json '$P_DB' '(len(doc[\"runs\"]), doc[\"runs\"][0][\"profile\"][\"mass\"], doc[\"runs\"][0][\"label\"], [r for r in doc[\"runs\"] if r[\"id\"] == $P_TOP][0][\"result\"][\"peak_hp\"])')\" = \"($((P_RUNS_BEFORE + 1)), 1500, 'MOD', $P_ORIG)\" ]"
e2e_check "performance: Z archiwum replays the selected run" ui_script <<'UI'
click 3
click 171
sleep 0.5
select 81 1
click 6
click 264
wait-text 267 "Zakończono analizę próbek" 10
UI
e2e_shot pages-dark-performance-replay
ui click 5 >/dev/null
ui_script <<'UI' >/dev/null
click 3
click 171
sleep 0.5
select 81 0
click 89
UI
sleep 1
e2e_shot pages-light-massrevision
ui click 5 >/dev/null
rm -rf "$E2E_APP/Raporty"
echo "not a folder" >"$E2E_APP/Raporty"
e2e_check "reports folder that cannot be made: the message, nothing written" ui_script <<'UI'
click 3
click 171
sleep 0.5
select 81 0
click 88
msgbox ok 10 "Nie można utworzyć folderu Raporty obok EXE"
expect-text 88 "Raport PDF + PNG"
UI
e2e_check "reports folder: still the file it was" bash -c "[ \"\$(cat '$E2E_APP/Raporty')\" = 'not a folder' ]"
e2e_check "close: the program ends" e2e_stop

# --- a signed update installed through the helper ---------------------------
# Needs a velTRACK.exe built with a test publisher key (the release key's
# private half is not the tests' to have): E2E_TESTKEY_BUILD is its build
# folder and E2E_TESTKEY its seed file. scripts/test.sh makes both
# (build/windows-testkey); by hand, e.g.
#   veltrack-publish keygen K > K.pub
#   cmake -S . -B build/windows-testkey -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#     -DVT_TESTS=OFF -DVT_UPDATE_PUBLIC_KEY=$(cat K.pub) && cmake --build build/windows-testkey --target velTRACK
if [ -n "${E2E_TESTKEY_BUILD:-}" ] && [ -n "${E2E_TESTKEY:-}" ]; then
  e2e_fresh update
  cp "$E2E_TESTKEY_BUILD/bin/velTRACK.exe" "$E2E_APP/velTRACK.exe"
  P_OLD_SUM=$(md5sum <"$E2E_APP/velTRACK.exe")
  "$E2E_NAT/bin/veltrack-publish" sign --key "$E2E_TESTKEY" --version 1.2.0 "$E2E_APP/velTRACK.exe" "$E2E_CASE_DIR/velTRACK.exe" >/dev/null
  "$E2E_NAT/bin/veltrack-publish" pack --version 1.2.0 "$E2E_CASE_DIR/velTRACK.exe" "$E2E_CASE_DIR/update.zip" >/dev/null
  P_NEW_SUM=$(md5sum <"$E2E_CASE_DIR/velTRACK.exe")
  cp "$E2E_CASE_DIR/velTRACK.exe" "$E2E_CASE_DIR/tampered.exe"
  printf '\x01' | dd of="$E2E_CASE_DIR/tampered.exe" bs=1 seek=4096 conv=notrunc 2>/dev/null
  mkdir -p "$E2E_CASE_DIR/t" && cp "$E2E_CASE_DIR/tampered.exe" "$E2E_CASE_DIR/t/velTRACK.exe"
  "$E2E_NAT/bin/veltrack-publish" pack --version 1.2.0 "$E2E_CASE_DIR/t/velTRACK.exe" "$E2E_CASE_DIR/tampered.zip" >/dev/null
  e2e_start
  e2e_check "update: a tampered package of the right publisher is refused" ui_script <<UI
click 4
click 135
file-dialog $(winpath "$E2E_CASE_DIR/tampered.zip") 15
msgbox ok 20 "Program został zmieniony albo pochodzi od innego wydawcy. Pobierz oryginalny plik velTRACK."
UI
  e2e_check "update: confirmed, staged, the window closes" ui_script <<UI
click 135
file-dialog $(winpath "$E2E_CASE_DIR/update.zip") 15
msgbox yes 20 "Wersja paczki: 1.2.0"
UI
  e2e_check "update: the program has closed" e2e_wait_exit 30
  e2e_check "update: the helper reports its work" ui msgbox ok 60 "Aktualizacja zakończona."
  e2e_check "update: the old program kept as .bak, the new one in place" bash -c \
    "b=\$(ls '$E2E_APP'/velTRACK.exe.*.bak | head -1) && [ \"\$(md5sum <\"\$b\")\" = '$P_OLD_SUM' ] && [ \"\$(md5sum <'$E2E_APP/velTRACK.exe')\" = '$P_NEW_SUM' ] && [ ! -e '$E2E_APP/velTRACK.exe.update' ]"
  e2e_start
  e2e_check "update: the new program runs" ui expect-visible 1 2 3 4 5
  e2e_check "close: the program ends" e2e_stop
else
  e2e_log "skipped: the installed update (no E2E_TESTKEY_BUILD / E2E_TESTKEY; scripts/test.sh sets them)"
fi
