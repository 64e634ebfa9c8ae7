# Start-up options and faults: "--safe-ui" given after another argument (no
# splash, no animation timer, plain GDI), a broken database.json (the fatal
# box with the parse error, the file left as it was), an error of a command
# shown in a box and the status line, and the window at its minimum size.

e2e_fresh safe-ui
e2e_start --classic-frame --safe-ui
e2e_check "safe UI: no splash, logged as skipped" bash -c "
  [ ! -e '$E2E_DATA/splash-diagnostic.txt' ] && grep -q 'safe-ui: splash skipped' '$E2E_DATA/crash-1.0.0.log'"
e2e_check "safe UI: no animation timer" e2e_until 10 grep -q "timers: tick 250 ms, no animation" "$E2E_DATA/crash-1.0.0.log"
e2e_check "safe UI: no frame theming" bash -c "! grep -q 'frame: DWM theme applied' '$E2E_DATA/crash-1.0.0.log'"
e2e_check "safe UI: pages still switch" ui_script <<'UI'
click 3
expect-visible 81 9
expect-hidden 25
click 1
expect-visible 25
UI
e2e_shot safe-ui-run
e2e_check "error of a command: box and status line" ui_script <<'UI'
click 39
msgbox ok 10 "Wybierz port COM odbiornika GPS"
expect-visible 97
expect-text 9 "Wybierz port COM odbiornika GPS"
UI
e2e_check "minimum size: 1040 x 635 holds" ui_script <<'UI'
size 800 500
click 1
UI
e2e_shot dark-run-minimum
e2e_check "minimum size: the window is not smaller than 1040 x 635" bash -c "
  s=\$(ui client-size); w=\${s%x*}; h=\${s#*x}; [ \$w -ge 1020 ] && [ \$h -ge 590 ]"
e2e_check "safe UI: closes cleanly" e2e_stop

e2e_fresh torn-copy
mkdir -p "$E2E_DATA"
printf '{"vehicles":[],"runs":[],"next":3}' >"$E2E_DATA/database.json"
printf '{"vehicles":[],"ru' >"$E2E_DATA/database.przed-1.0.0.json.bak"
e2e_start
e2e_check "torn one-time copy: made again from the database" cmp "$E2E_DATA/database.json" "$E2E_DATA/database.przed-1.0.0.json.bak"
e2e_check "torn one-time copy: the status line says so" bash -c \
  'ui text 9 | grep -q "^Kopia bazy sprzed pierwszego uruchomienia 1.0.0 była niepełna (.*); wykonano ją ponownie z bazy$"'
e2e_check "torn one-time copy: logged" grep -q "była niepełna" "$E2E_DATA/crash-1.0.0.log"
e2e_check "torn one-time copy: closes cleanly" e2e_stop

e2e_fresh broken-db
mkdir -p "$E2E_DATA"
printf '{"vehicles":[],"runs":[{"id":1,' >"$E2E_DATA/database.json"
cp "$E2E_DATA/database.json" "$E2E_CASE_DIR/database.orig"
e2e_start_no_window
e2e_check "broken database: the fatal box names the parse error" \
  ui msgbox ok 60 "nieprawidłow"
e2e_check "broken database: the program ends" e2e_wait_exit 20
e2e_check "broken database: the file is untouched" cmp "$E2E_DATA/database.json" "$E2E_CASE_DIR/database.orig"
e2e_check "broken database: no one-time copy of it" test ! -e "$E2E_DATA/database.przed-1.0.0.json.bak"
e2e_check "broken database: logged as ERROR" grep -q "ERROR: " "$E2E_DATA/crash-1.0.0.log"
e2e_check "broken database: no window was made" bash -c "! grep -q 'register main window' '$E2E_DATA/crash-1.0.0.log'"
