# The end-to-end harness for velTRACK.exe under Wine, sourced by
# scripts/wine-ui-e2e.sh and by every scenario file of this folder.
#
# One Wine prefix per run (made fresh), an Xvfb display, a pseudo-terminal
# pair mapped as COM5 with gnss-sim on the other end, and for every program
# start a fresh folder with its own copy of velTRACK.exe and its own
# LOCALAPPDATA. Screenshots go to $E2E_SHOTS (inside the build folder).
#
# Variables: E2E_WIN, E2E_NAT (build folders), E2E_WORK (this run's folder),
# E2E_SHOTS, E2E_APP (current program folder), E2E_DATA (its data folder),
# E2E_LOCAL (its LOCALAPPDATA), E2E_SIM_LOG.
#
# Functions (all fail by returning non-zero; scenarios use e2e_check):
#   e2e_fresh NAME            new program folder + LOCALAPPDATA, nothing started
#   e2e_start [ARGS...]       starts velTRACK.exe there, waits for its window
#   e2e_start_no_window [ARGS...]  starts it without waiting (fatal boxes)
#   ui CMD ARGS...            one uidriver command (see tools/uidriver/main.cpp)
#   ui_script <<'EOF' ... EOF uidriver commands, one per line, one Wine start
#   e2e_shot NAME             screenshot of the window as $E2E_SHOTS/NAME.png
#   e2e_stop                  closes the window (WM_CLOSE), waits for the exit
#   e2e_wait_exit [SECONDS]   waits for the program process to end
#   e2e_sim_start [ARGS...]   gnss-sim on COM5 (its log in $E2E_SIM_LOG)
#   e2e_sim_stop
#   e2e_check NAME CMD...     runs CMD; records NAME as passed or failed
#   e2e_words                 checks every message box and status line the
#                             driver met in this run (tools/wordcheck)

E2E_DISPLAY=${E2E_DISPLAY:-:91}
# E2E_SCREEN (WxH, default 1280x800) sizes the Xvfb screen made here.
E2E_PIDS=()
E2E_PASSED=0
E2E_FAILED=0
E2E_PROG_PID=
E2E_SIM_PID=

e2e_log() { echo "e2e: $*"; }

e2e_init() {
  E2E_WIN=$(cd "$1" && pwd)
  E2E_NAT=$(cd "$2" && pwd)
  E2E_WORK=$(mktemp -d "$E2E_WIN/e2e-run.XXXXXX")
  E2E_SHOTS=$E2E_WIN/e2e-screenshots
  mkdir -p "$E2E_SHOTS"
  export DISPLAY=$E2E_DISPLAY
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX=$E2E_WIN/wineprefix-ui
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 "${E2E_SCREEN:-1280x800}x24" -nolisten tcp >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    for _ in $(seq 50); do xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  # A fresh prefix per run: nothing of an earlier run (registry, data
  # folders, a stuck wineserver) leaks into this one.
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  e2e_pty_restart
  wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$E2E_WORK/A" /f >/dev/null 2>&1
  # Xvfb has no window manager: a managed window's unmapping would wait 2 s
  # for a manager that never answers, at every closed window and splash.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # E2E_DPI: the prefix's DPI (96 unless given), read by Wine at its start.
  if [ -n "${E2E_DPI:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$E2E_DPI" /f >/dev/null 2>&1
    wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
      /v LogPixels /t REG_DWORD /d "$E2E_DPI" /f >/dev/null 2>&1
  fi
  wineserver -k >/dev/null 2>&1
  cp "$E2E_WIN/bin/uidriver.exe" "$E2E_WORK/uidriver.exe"
  # The driver writes every message box and status line it meets here;
  # e2e_words checks them at the end of the run.
  E2E_WORDS=$E2E_WORK/words.txt
  UIDRIVER_WORDS=$(winpath "$E2E_WORDS")
  export E2E_WORK E2E_WIN E2E_NAT E2E_SHOTS E2E_WORDS UIDRIVER_WORDS DISPLAY WINEPREFIX
}

e2e_cleanup() {
  e2e_sim_stop
  if [ -n "$E2E_PROG_PID" ]; then kill "$E2E_PROG_PID" 2>/dev/null; fi
  if [ -n "$E2E_SOCAT_PID" ]; then kill "$E2E_SOCAT_PID" 2>/dev/null; fi
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wineserver -k >/dev/null 2>&1
  if [ -n "${E2E_KEEP:-}" ]; then e2e_log "kept $E2E_WORK"; else rm -rf "$E2E_WORK"; fi
}

# A fresh pseudo-terminal pair behind COM5 ($E2E_WORK/A) and the simulator's
# end ($E2E_WORK/B). socat ends when a side is closed, so every program start
# (e2e_fresh) gets a new pair at the same paths.
E2E_SOCAT_PID=
e2e_pty_restart() {
  if [ -n "$E2E_SOCAT_PID" ]; then
    kill "$E2E_SOCAT_PID" 2>/dev/null
    wait "$E2E_SOCAT_PID" 2>/dev/null
  fi
  rm -f "$E2E_WORK/A" "$E2E_WORK/B"
  socat pty,raw,echo=0,link="$E2E_WORK/A" pty,raw,echo=0,link="$E2E_WORK/B" 2>>"$E2E_WORK/socat.log" &
  E2E_SOCAT_PID=$!
  for _ in $(seq 50); do [ -e "$E2E_WORK/A" ] && [ -e "$E2E_WORK/B" ] && break; sleep 0.1; done
}

winpath() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }

e2e_fresh() {
  # A name two scenarios share would hand the second one the first one's
  # program folder and data as if they were new.
  if [ -e "$E2E_WORK/$1" ]; then
    E2E_FAILED=$((E2E_FAILED + 1))
    e2e_log "FAIL fresh folder: \"$1\" already used in this run"
  fi
  e2e_sim_stop
  e2e_pty_restart
  E2E_CASE_DIR=$E2E_WORK/$1
  E2E_APP=$E2E_CASE_DIR/app
  E2E_LOCAL=$E2E_CASE_DIR/local
  E2E_DATA=$E2E_LOCAL/velTRACK_Rava_EXE
  mkdir -p "$E2E_APP" "$E2E_LOCAL"
  cp "$E2E_WIN/bin/velTRACK.exe" "$E2E_APP/velTRACK.exe"
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'Local AppData' /t REG_EXPAND_SZ /d "$(winpath "$E2E_LOCAL")" /f >/dev/null 2>&1
  # Wine reads the shell folders when its server starts.
  wineserver -k >/dev/null 2>&1
  wineserver -w 2>/dev/null
  e2e_boot_server
}

# The server and Wine's own services are started here with their standard
# files on /dev/null: whichever wine process starts them hands them its
# stdout, and a pipe held open by them would never see its end.
e2e_boot_server() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

e2e_start_no_window() {
  (cd "$E2E_APP" && exec wine "$E2E_APP/velTRACK.exe" "$@" </dev/null >"$E2E_CASE_DIR/program.log" 2>&1) &
  E2E_PROG_PID=$!
}

e2e_start() {
  e2e_start_no_window "$@"
  ui wait-window 60 >/dev/null
}

# The driver's output goes through a file, never a pipe (see e2e_boot_server).
ui() {
  local out=$E2E_WORK/ui.$BASHPID.$RANDOM.out rc
  wine "$E2E_WORK/uidriver.exe" "$@" </dev/null >"$out" 2>&1
  rc=$?
  tr -d '\r' <"$out"
  # A driver that failed says why; one that ended without a word (a crash
  # under WINEDEBUG=-all) is named here, or its check would only show what
  # the next command found.
  if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then echo "uidriver $1: ended with code $rc and said nothing"; fi
  rm -f "$out"
  return $rc
}

ui_script() {
  local f=$E2E_WORK/script.$BASHPID.$RANDOM.txt
  cat >"$f"
  ui script "$(winpath "$f")"
  local rc=$?
  rm -f "$f"
  return $rc
}

e2e_shot() {
  local bmp=$E2E_WORK/$1.bmp
  ui screenshot "$(winpath "$bmp")" >/dev/null || return 1
  convert "$bmp" "$E2E_SHOTS/$1.png" && rm -f "$bmp"
}

e2e_wait_exit() {
  local secs=${1:-20}
  [ -n "$E2E_PROG_PID" ] || return 0
  for _ in $(seq $((secs * 10))); do
    if ! kill -0 "$E2E_PROG_PID" 2>/dev/null; then
      wait "$E2E_PROG_PID" 2>/dev/null
      E2E_PROG_PID=
      return 0
    fi
    sleep 0.1
  done
  return 1
}

e2e_stop() {
  ui close >/dev/null
  e2e_wait_exit 30
}

e2e_sim_start() {
  E2E_SIM_LOG=$E2E_WORK/sim.$RANDOM.log
  "$E2E_NAT/bin/gnss-sim" "$@" "$E2E_WORK/B" >"$E2E_SIM_LOG" 2>&1 &
  E2E_SIM_PID=$!
}

e2e_sim_stop() {
  if [ -n "$E2E_SIM_PID" ]; then
    kill "$E2E_SIM_PID" 2>/dev/null
    wait "$E2E_SIM_PID" 2>/dev/null
    E2E_SIM_PID=
  fi
}

# Waits until a command succeeds (re-run every 0.2 s) or the time is up.
e2e_until() {
  local secs=$1
  shift
  for _ in $(seq $((secs * 5))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# The lines of a crash log hold these texts in this order (others between).
e2e_log_order() {
  python3 - "$@" <<'PY'
import sys
lines = [l.rstrip("\r\n").split(" ", 1)[-1] for l in open(sys.argv[1], encoding="utf-8")]
want, i = sys.argv[2:], 0
for l in lines:
    if i < len(want) and l == want[i]:
        i += 1
sys.exit(0 if i == len(want) else 1)
PY
}

# Tab through the page shown (N presses) and check that the focus went round
# in reading order: rows top to bottom, left to right within a row, judged
# from the controls' windows as the screen shows them (a row is begun by the
# topmost control left; whatever starts above the highest bottom edge of the
# row so far is in it). Every ID given must be visited.
e2e_tab_order() {
  local n=$1
  shift
  local walk
  walk=$(ui tab "$n") || { echo "$walk"; return 1; }
  python3 - "$walk" "$@" <<'PY'
import sys
walk = [tuple(int(x) for x in l.split()) for l in sys.argv[1].splitlines() if l.strip()]
want = [int(x) for x in sys.argv[2:]]
ids = [w[0] for w in walk]
if 0 in ids:
    sys.exit("the focus left the controls: %s" % ids)
# One round: from the first control until it comes again.
first = ids[0]
if ids.count(first) < 2:
    sys.exit("Tab did not come round in %d presses: %s" % (len(ids), ids))
round_ = ids[:ids.index(first, 1)]
if len(set(round_)) != len(round_):
    sys.exit("a control twice in one round: %s" % round_)
missing = [w for w in want if w not in round_]
if missing:
    sys.exit("never reached: %s in %s" % (missing, round_))
rect = {w[0]: w[1:] for w in walk}
# The reading order of the same controls from their windows.
stops = sorted(round_, key=lambda i: (rect[i][1], rect[i][0]))
order, k = [], 0
while k < len(stops):
    row, bottom = [stops[k]], rect[stops[k]][3]
    k += 1
    while k < len(stops) and rect[stops[k]][1] < bottom:
        bottom = min(bottom, rect[stops[k]][3])
        row.append(stops[k])
        k += 1
    order += sorted(row, key=lambda i: rect[i][0])
# The round may start anywhere: it is compared from the first control of
# the reading order on.
at = round_.index(order[0])
got = round_[at:] + round_[:at]
if got != order:
    sys.exit("Tab went %s, reading order is %s" % (got, order))
print(" ".join(map(str, got)))
PY
}

# The helpers are exported so the checks may use them inside bash -c.
export -f e2e_log winpath ui ui_script e2e_until e2e_log_order e2e_tab_order 2>/dev/null

# What the window said in this run, against the rules of its words: no
# record key, no English word, no prefix said twice, counts that agree.
e2e_words() {
  [ -s "$E2E_WORDS" ] || return 0
  e2e_check "words: every message box and status line met says it in the user's words" \
    "$E2E_NAT/bin/wordcheck" "$E2E_WORDS"
}

e2e_check() {
  local name=$1
  shift
  local out
  if out=$("$@" 2>&1); then
    E2E_PASSED=$((E2E_PASSED + 1))
    e2e_log "PASS $name"
  else
    E2E_FAILED=$((E2E_FAILED + 1))
    e2e_log "FAIL $name"
    echo "$out" | tail -20 | sed 's/^/    /'
  fi
}
