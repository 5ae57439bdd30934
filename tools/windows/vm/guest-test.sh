#!/bin/bash
# Runs inside the test VM, started by guest-init.sh from the shared folder
# /share: installs with /share/Plugwright.exe under Wine in Xvfb the way a
# person would, and leaves what it saw in /share/out for the host:
#   result.env        key=value lines (exit code, boxes seen, timings, ...)
#   created.txt       what the run added under drive_c: "TYPE SIZE PATH"
#   Plugwright.settings, program.log (program-start-N.log for a start that
#   failed), wine-version.txt, cmd32-environment.txt, shots/*.png
#
# There is no window manager, so Wine's windows have no frame: window
# coordinates are client coordinates. Wine's boxes get no keyboard focus from
# xdotool key alone, so every box is answered by clicking its button. Every
# wait has a time-out (the machine is emulated, so they are generous).
set -u -o pipefail

OUT=/share/out
SHOTS=$OUT/shots
mkdir -p "$SHOTS"
: >"$OUT/result.env"

log() { echo "[guest $(date +%T)] $*"; }
result() { echo "$1=$2" >>"$OUT/result.env"; }

export HOME
HOME=$(mktemp -d /tmp/home.XXXXXX)
export WINEPREFIX=$HOME/wine
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:7
DRIVE_C=$WINEPREFIX/drive_c
EXE=$HOME/Plugwright.exe
PROGRAM_PID=""
XVFB_PID=""
START=$SECONDS

shot() {
  import -window root "$SHOTS/$1.png" 2>/dev/null || log "could not take screenshot $1"
}

list_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)' $(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')"
  done
}

program_running() { [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null; }

finish() {
  result total_seconds $((SECONDS - START))
  if program_running; then
    log "the program is still running: stopping Wine"
    wineserver -k 2>/dev/null
    sleep 2
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  sync
}

fail() {
  log "FAIL: $*"
  result failure "\"$*\""
  shot zz-failure
  log "visible windows:"
  list_windows
  collect
  finish
  exit 1
}

# wait_window TITLE TIMEOUT: sets WID to the newest visible window titled
# exactly TITLE.
wait_window() {
  local title=$1 end=$((SECONDS + $2))
  WID=""
  while :; do
    WID=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | tail -n 1)
    [ -n "$WID" ] && return 0
    program_running || fail "the program ended while waiting for \"$title\""
    [ $SECONDS -ge $end ] && fail "no window \"$title\" within $2 s"
    sleep 0.5
  done
}

window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# wait_gone WID TIMEOUT
wait_gone() {
  local end=$((SECONDS + $2))
  while window_viewable "$1"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.5
  done
  return 0
}

# geometry WID: sets GX GY GW GH.
geometry() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || fail "window $1 is gone"
  GX=$(sed -n 's/.*Absolute upper-left X: *\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$info")
  GY=$(sed -n 's/.*Absolute upper-left Y: *\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$info")
  GW=$(sed -n 's/^ *Width: *\([0-9]*\).*/\1/p' <<<"$info")
  GH=$(sed -n 's/^ *Height: *\([0-9]*\).*/\1/p' <<<"$info")
}

# button_row HEIGHT: the y of the middle of a box's buttons.
button_row() { echo $(($1 * 95 / 100 - 21)); }

click() {
  log "click in window $1 at $2,$3"
  xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "could not click window $1 at $2,$3"
  sleep 0.3
  xdotool mousemove 0 0
}

# The drive_c tree as "TYPE SIZE PATH" lines (folders without a size, so
# that a folder whose listing grew is not counted as new).
list_drive_c() {
  (cd "$DRIVE_C" && find . -mindepth 1 -printf '%y\t%s\t%P\n') |
    awk -F'\t' '{ print $1 "\t" ($1 == "d" ? "-" : $2) "\t" $3 }' | LC_ALL=C sort -t$'\t' -k3
}

collect() {
  [ -d "$DRIVE_C" ] || return 0
  if [ -f "$HOME/before.txt" ]; then
    list_drive_c >"$HOME/after.txt"
    LC_ALL=C comm -13 <(LC_ALL=C sort "$HOME/before.txt") <(LC_ALL=C sort "$HOME/after.txt") |
      LC_ALL=C sort -t$'\t' -k3 >"$OUT/created.txt"
  fi
  local settings="$DRIVE_C/ProgramData/Tessarine/Plugwright/Plugwright.settings"
  if [ -f "$settings" ]; then
    cp "$settings" "$OUT/Plugwright.settings"
    result settings_file yes
  else
    result settings_file no
  fi
}

log "kernel $(uname -r), $(nproc) CPUs, $(awk '/MemTotal/ {print int($2/1024) " MiB"}' /proc/meminfo)"
wine --version >"$OUT/wine-version.txt" 2>&1
log "$(cat "$OUT/wine-version.txt")"
[ -f /share/Plugwright.exe ] || fail "no /share/Plugwright.exe"
cp /share/Plugwright.exe "$EXE"

Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
XVFB_PID=$!
end=$((SECONDS + 120))
until xdpyinfo >/dev/null 2>&1; do
  [ $SECONDS -ge $end ] && fail "Xvfb did not come up"
  sleep 0.5
done
log "Xvfb is up on $DISPLAY"

log "making a fresh prefix in $WINEPREFIX"
t=$SECONDS
# The first Wine process in a new prefix waits at most 5 minutes (a limit
# inside Wine) for the prefix's initialisation. Under emulation on a busy
# host making the prefix takes longer: that process then gives up ("could not
# load kernel32.dll, status c0000135") while the initialisation goes on.
# Killing it and starting over would meet the same limit again, so wait for
# every Wine process of the prefix to end and boot the finished prefix again.
for boot in 1 2 3; do
  if timeout 1800 wineboot -i >"$OUT/wineboot.log" 2>&1 && timeout 1800 wineserver -w; then
    break
  fi
  log "wineboot -i ended with an error after $((SECONDS - t)) s (try $boot):"
  sed 's/^/  /' "$OUT/wineboot.log" | tail -n 5
  cp "$OUT/wineboot.log" "$OUT/wineboot-$boot.log"
  [ "$boot" -eq 3 ] && fail "wineboot -i failed three times (see wineboot-1.log to wineboot-3.log)"
  log "waiting for the prefix's initialisation to finish (wineserver -w)"
  timeout 2400 wineserver -w || fail "Wine's processes did not end within 2400 s"
  log "Wine's processes ended after $((SECONDS - t)) s; booting the prefix again"
done
result prefix_boots "$boot"
result prefix_seconds $((SECONDS - t))
log "prefix ready after $((SECONDS - t)) s ($boot wineboot run(s))"
[ -d "$DRIVE_C" ] || fail "wineboot made no drive_c"

# What a 32-bit process finds about itself, asked through a 32-bit cmd.exe:
# under WOW64 it sees PROCESSOR_ARCHITEW6432=AMD64 and both program-files
# folders.
if [ -f "$DRIVE_C/windows/syswow64/cmd.exe" ]; then
  timeout 300 wine 'C:\windows\syswow64\cmd.exe' /c \
    'echo arch=%PROCESSOR_ARCHITECTURE% archw6432=%PROCESSOR_ARCHITEW6432% pf=%ProgramFiles% pfx86=%ProgramFiles(x86)%' \
    2>/dev/null | tr -d '\r' >"$OUT/cmd32-environment.txt"
  timeout 120 wineserver -w
  log "32-bit cmd.exe sees: $(cat "$OUT/cmd32-environment.txt")"
fi

list_drive_c >"$HOME/before.txt"
xdotool mousemove 0 0

# Wine's own errors and FIXMEs (or the channels named in /share/winedebug) go
# to program.log with the program's output.
program_debug=$(cat /share/winedebug 2>/dev/null)
[ -n "$program_debug" ] && log "WINEDEBUG=$program_debug for the program"

# program_memory WHEN: the peak resident set, the peak address space and the
# anonymous resident memory of the program's Wine process so far.
program_memory() {
  local pid best="" best_hwm=-1 hwm
  for pid in $(pgrep -f 'Plugwright\.exe'); do
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$hwm" ] && [ "$hwm" -gt "$best_hwm" ] && { best=$pid; best_hwm=$hwm; }
  done
  [ -n "$best" ] || { log "no Plugwright.exe process to read the memory of"; return 0; }
  local field
  for field in VmHWM VmPeak RssAnon RssFile; do
    result "${1}_$(tr 'A-Z' 'a-z' <<<"$field")_kb" "$(awk -v f="$field:" '$1 == f { print $2 }' "/proc/$best/status")"
  done
  log "program memory at $1: $(grep -E '^(VmHWM|VmPeak|RssAnon|RssFile):' "/proc/$best/status" | tr -s ' \t' ' ' | tr '\n' ' ')"
}

start_program() {
  rm -f "$HOME/exit-code"
  (cd "$HOME" && env -u WINEDEBUG ${program_debug:+WINEDEBUG="$program_debug"} wine "$EXE" >"$OUT/program.log" 2>&1
   echo $? >"$HOME/exit-code") &
  PROGRAM_PID=$!
}

# Wine's desktop process has been seen to fail to come up on the emulated
# CPU ("The explorer process failed to start"); the program then cannot open
# a window and ends. Such a start is retried on a fresh wineserver.
MAIN=""
for start in 1 2 3; do
  log "starting the program (start $start)"
  t=$SECONDS
  start_program
  end=$((SECONDS + 900))
  while program_running && [ $SECONDS -lt $end ]; do
    MAIN=$(xdotool search --onlyvisible --name '^Plugwright$' 2>/dev/null | tail -n 1)
    [ -n "$MAIN" ] && break
    sleep 0.5
  done
  [ -n "$MAIN" ] && break
  program_running && fail "no window \"Plugwright\" within 900 s"
  log "the program ended (exit code $(cat "$HOME/exit-code" 2>/dev/null)) before opening its window; Wine said:"
  grep -E 'err:|Unhandled' "$OUT/program.log" | tail -n 8 | sed 's/^/  /'
  cp "$OUT/program.log" "$OUT/program-start-$start.log"
  shot "00-start-$start-failed"
  timeout 60 wineserver -k 2>/dev/null
  timeout 120 wineserver -w
  sleep 5
done
[ -n "$MAIN" ] || fail "the program ended before opening its window, $((start)) times"
result program_starts "$start"
result main_window_seconds $((SECONDS - t))
log "main window $MAIN after $((SECONDS - t)) s"
program_memory startup
sleep 5
geometry "$MAIN"
result main_window_geometry "${GW}x${GH}+${GX}+${GY}"
log "main window geometry ${GW}x${GH}+${GX}+${GY}"
shot 01-license

# "I Agree" and, on the next page, "Install Now!" sit at the same place near
# the lower right corner of the 800x600 client area.
click "$MAIN" 600 550
log "waiting for the rows"
sleep 5
shot 02-rows-5s
sleep 15
shot 02-rows-20s

# On the emulated CPU the rows may not be ready at the first click: click
# again while no box has come up.
confirm_title="Please confirm the installation settings:"
BOX=""
for attempt in 1 2 3 4 5 6; do
  click "$MAIN" 600 550
  end=$((SECONDS + 60))
  while [ -z "$BOX" ] && [ $SECONDS -lt $end ]; do
    program_running || fail "the program ended while waiting for \"$confirm_title\""
    sleep 1
    BOX=$(xdotool search --onlyvisible --name "^$confirm_title\$" 2>/dev/null | tail -n 1)
  done
  [ -n "$BOX" ] && break
  log "no confirmation box yet (click $attempt)"
  shot "02-rows-click-$attempt"
done
[ -n "$BOX" ] || fail "no window \"$confirm_title\" after 6 clicks on Install Now!"
result install_clicks "$attempt"
sleep 5
geometry "$BOX"
result confirm_box_geometry "${GW}x${GH}+${GX}+${GY}"
log "confirm box $BOX: ${GW}x${GH}+${GX}+${GY}"
shot 03-confirm

# The box's two buttons ("Install Now!", then "Cancel") are centred side by
# side; their middles are at 95 % of the box's height less 21 pixels (the
# application's look and feel widens the box by 25 pixels on every side and
# moves the buttons down by 40). "Install Now!" is centred half a Cancel
# button plus the 16-pixel gap left of the middle.
click "$BOX" $((GW / 2 - 44)) $(button_row "$GH")
if wait_gone "$BOX" 30; then
  result confirm_answer click
else
  shot 03b-confirm-still-open
  fail "the confirmation box is still open after clicking its Install Now! button"
fi
t=$SECONDS

wait_window "Installation has finished!" 900
DONE=$WID
result install_seconds $((SECONDS - t))
sleep 5
geometry "$DONE"
result finished_box_geometry "${GW}x${GH}+${GX}+${GY}"
log "finished box $DONE: ${GW}x${GH}+${GX}+${GY}"
shot 04-finished
program_memory end

# One OK button, centred.
click "$DONE" $((GW / 2)) $(button_row "$GH")
wait_gone "$DONE" 30 || { shot 04b-finished-still-open; fail "the finished box is still open after clicking OK"; }
result finished_answer click

end=$((SECONDS + 300))
while program_running; do
  [ $SECONDS -ge $end ] && fail "the program did not exit within 300 s after OK"
  sleep 0.5
done
shot 05-after-exit
result exit_code "$(cat "$HOME/exit-code" 2>/dev/null || echo none)"
log "program exited with $(cat "$HOME/exit-code" 2>/dev/null || echo '?')"
PROGRAM_PID=""
timeout 120 wineserver -w

collect
result status done
finish
log "done"
