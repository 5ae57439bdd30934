# Shared helpers of the window tests. Each test script sources this file; it
# runs as `bash test_x.sh BUILD_DIR` with DISPLAY set to a running X server
# without a window manager.
#
# Every test gets its own temporary folder: HOME points at it and the Wine
# prefix the installer maps drive C to is $WORK/wine. The program runs in the
# background with its exit code recorded in a file; every wait polls with a
# time-out, and a failure screenshots the screen, prints the reason and the
# program's output, and kills the program.
#
# With PLUGWRIGHT_EXE_RUNNER=wine the same tests drive the Windows build in
# PLUGWRIGHT_EXE_DIR (its Plugwright.exe and so on) under wine64 instead:
# $WORK/wine is then a real prefix, booted for the test, whose drive C the
# checks look at just the same. BUILD_DIR still takes the screenshots.

set -u -o pipefail

BUILD_DIR=$(cd "${1:?usage: bash $0 BUILD_DIR}" && pwd)
TEST_NAME=$(basename "$0" .sh)
EXE_RUNNER=${PLUGWRIGHT_EXE_RUNNER:-native}
case $EXE_RUNNER in
  native) ;;
  wine)
    EXE_DIR=$(cd "${PLUGWRIGHT_EXE_DIR:?PLUGWRIGHT_EXE_RUNNER=wine needs PLUGWRIGHT_EXE_DIR, the Windows build folder}" && pwd) || exit 1
    WINE64=${PLUGWRIGHT_WINE64:-/usr/lib/wine/wine64}
    WINESERVER=${PLUGWRIGHT_WINESERVER:-$(dirname "$WINE64")/wineserver}
    # Screenshots and temporary folders must not mix with the Linux run's.
    TEST_NAME=wine-$TEST_NAME
    ;;
  *) echo "unknown PLUGWRIGHT_EXE_RUNNER '$EXE_RUNNER' (native or wine)" >&2; exit 2 ;;
esac
SHOT_DIR="$BUILD_DIR/window-screenshots"
PACKAGE_ZIP="$BUILD_DIR/demo/Lumbra-small.zip"
MAKER=Tessarine

mkdir -p "$SHOT_DIR"
rm -f "$SHOT_DIR/$TEST_NAME"-*

WORK=$(mktemp -d "${TMPDIR:-/tmp}/plugwright-$TEST_NAME.XXXXXX")
PREFIX="$WORK/wine"
DRIVE_C="$PREFIX/drive_c"
PROGRAM_FILES="$DRIVE_C/Program Files"
PROGRAM_FILES_X86="$DRIVE_C/Program Files (x86)"
PROGRAM_DATA="$DRIVE_C/ProgramData"
SETTINGS_FILE="$PROGRAM_DATA/$MAKER/Plugwright/Plugwright.settings"

PROGRAM_PID=""
PROGRAM_RUN=0
HOLD_PID=""
CLEANUP_COMMANDS=()
X_HELPER=""

# Polling interval of every wait; the time-outs are ceilings, generous for
# a loaded machine, and cost nothing when things go well.
POLL=0.2

log() { echo "[$TEST_NAME $(date +%T.%2N)] $*"; }

cleanup() {
  local status=$?
  if program_running; then
    kill "$PROGRAM_PID" 2>/dev/null
    sleep 0.3
    kill -9 "$PROGRAM_PID" 2>/dev/null
  fi
  if [ "$EXE_RUNNER" = wine ]; then stop_wine; fi
  [ -n "$HOLD_PID" ] && kill "$HOLD_PID" 2>/dev/null
  local c
  for c in "${CLEANUP_COMMANDS[@]}"; do
    eval "$c"
  done
  # A mount left behind must never be emptied by the removal below.
  if ! grep -q " $WORK/" /proc/mounts 2>/dev/null; then
    chmod -R u+w "$WORK" 2>/dev/null
    rm -rf "$WORK"
  else
    echo "[$TEST_NAME] leaving $WORK in place: something is still mounted below it" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

# Empties the Wine prefix for the next run (under Wine: a freshly booted one).
reset_prefix() {
  if [ "$EXE_RUNNER" = wine ]; then stop_wine; fi
  rm -rf "$PREFIX" || fail "could not empty $PREFIX"
  if [ "$EXE_RUNNER" = wine ]; then boot_prefix; fi
}

# Registers a shell command run at exit before the temporary folder goes.
on_exit() { CLEANUP_COMMANDS=("$1" "${CLEANUP_COMMANDS[@]}"); }

screenshot() {
  import -window root "$SHOT_DIR/$TEST_NAME-$1.png" 2>/dev/null \
    || echo "[$TEST_NAME] could not take screenshot $1" >&2
}

fail() {
  echo "FAIL [$TEST_NAME]: $*" >&2
  screenshot "zz-failure"
  if [ -n "$PROGRAM_PID" ] && [ -s "$WORK/program-$PROGRAM_RUN.log" ]; then
    echo "--- program output (last 30 lines) ---" >&2
    tail -n 30 "$WORK/program-$PROGRAM_RUN.log" >&2
  fi
  echo "--- visible windows ---" >&2
  list_windows >&2
  exit 1
}

require_tools() {
  local t
  for t in xdotool xwininfo import convert compare identify unzip cmp cc; do
    command -v "$t" >/dev/null || fail "tool '$t' is missing"
  done
  [ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"
  local attempt
  for attempt in 1 2 3 4 5 6; do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    [ "$attempt" = 6 ] && fail "cannot open display $DISPLAY"
    sleep 0.5
  done
  [ -f "$PACKAGE_ZIP" ] || fail "demo package $PACKAGE_ZIP is missing"
  if [ "$EXE_RUNNER" = wine ]; then
    [ -x "$WINE64" ] || fail "$WINE64 is missing (tools/windows/setup-mingw.sh --wine-only installs Wine)"
    [ -x "$WINESERVER" ] || fail "$WINESERVER is missing"
  fi
}

# --- the X helper -----------------------------------------------------------
# xdotool can neither ask a window to close the way a window manager does nor
# read the clipboard, so a small Xlib client does both:
#   hold        interns WM_PROTOCOLS and WM_DELETE_WINDOW, prints "ready" and
#               keeps the connection until killed (the framework looks these
#               atoms up only if they exist when the program starts, so
#               without them a close request is ignored);
#   close WID   sends WM_DELETE_WINDOW to WID;
#   clipboard   prints the CLIPBOARD selection as UTF-8;
#   blank       paints the whole screen black for a moment. The server keeps
#               no background behind the windows, so a window that closes
#               leaves its picture on the screen; blanking makes sure a
#               picture taken of the next window is that window's own.
build_x_helper() {
  [ -n "$X_HELPER" ] && return 0
  X_HELPER="$WORK/xhelper"
  cat >"$WORK/xhelper.c" <<'EOF'
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int paste (Display* d)
{
    Window w = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom (d, "CLIPBOARD", False);
    Atom utf8 = XInternAtom (d, "UTF8_STRING", False);
    Atom property = XInternAtom (d, "XHELPER_PASTE", False);
    XConvertSelection (d, clipboard, utf8, property, w, CurrentTime);
    XFlush (d);

    for (int waited = 0; waited < 100; )
    {
        if (XPending (d) == 0)
        {
            usleep (50000);
            ++waited;
            continue;
        }
        XEvent e;
        XNextEvent (d, &e);
        if (e.type != SelectionNotify)
            continue;
        if (e.xselection.property == None)
        {
            fprintf (stderr, "clipboard: owner refused the conversion\n");
            return 1;
        }
        Atom type;
        int format;
        unsigned long count, rest;
        unsigned char* data = NULL;
        if (XGetWindowProperty (d, w, property, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                &count, &rest, &data) != Success)
            return 1;
        if (type == XInternAtom (d, "INCR", False))
        {
            fprintf (stderr, "clipboard: incremental transfer not supported\n");
            return 1;
        }
        fwrite (data, 1, count, stdout);
        XFree (data);
        return 0;
    }
    fprintf (stderr, "clipboard: no answer within 5 s\n");
    return 1;
}

int main (int argc, char** argv)
{
    Display* d = XOpenDisplay (NULL);
    if (d == NULL || argc < 2)
        return 2;

    if (strcmp (argv[1], "hold") == 0)
    {
        XInternAtom (d, "WM_PROTOCOLS", False);
        XInternAtom (d, "WM_DELETE_WINDOW", False);
        XSync (d, False);
        printf ("ready\n");
        fflush (stdout);
        for (;;)
            pause();
    }

    if (strcmp (argv[1], "close") == 0 && argc == 3)
    {
        Window w = (Window) strtoul (argv[2], NULL, 0);
        XEvent e;
        memset (&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent (d, w, False, NoEventMask, &e);
        XSync (d, False);
        return 0;
    }

    if (strcmp (argv[1], "clipboard") == 0)
        return paste (d);

    if (strcmp (argv[1], "blank") == 0)
    {
        int screen = DefaultScreen (d);
        XSetWindowAttributes a;
        memset (&a, 0, sizeof a);
        a.override_redirect = True;
        a.background_pixel = BlackPixel (d, screen);
        Window w = XCreateWindow (d, RootWindow (d, screen), 0, 0, (unsigned) DisplayWidth (d, screen),
                                  (unsigned) DisplayHeight (d, screen), 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised (d, w);
        XSync (d, False);
        usleep (50000);
        XDestroyWindow (d, w);
        XSync (d, False);
        return 0;
    }

    return 2;
}
EOF
  cc -O1 -o "$X_HELPER" "$WORK/xhelper.c" -lX11 2>"$WORK/xhelper.err" \
    || { cat "$WORK/xhelper.err" >&2; fail "could not build the X helper"; }
}

# Starts the helper's "hold" connection for the rest of the test. Without a
# client staying connected, the X server resets whenever the last one
# leaves, and a connection attempted during the reset fails; with it, the
# window-manager atoms exist for every program started afterwards.
hold_wm_atoms() {
  [ -n "$HOLD_PID" ] && kill -0 "$HOLD_PID" 2>/dev/null && return 0
  build_x_helper
  local attempt i
  for attempt in 1 2 3 4 5; do
    "$X_HELPER" hold >"$WORK/hold.out" 2>&1 &
    HOLD_PID=$!
    for i in $(seq 50); do
      grep -q ready "$WORK/hold.out" 2>/dev/null && return 0
      kill -0 "$HOLD_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$HOLD_PID" 2>/dev/null
    HOLD_PID=""
    sleep 0.3
  done
  fail "the X helper could not stay connected to $DISPLAY"
}

request_close() { "$X_HELPER" close "$1" || fail "could not send WM_DELETE_WINDOW to $1"; }

read_clipboard() { "$X_HELPER" clipboard; }

blank_screen() {
  build_x_helper
  local attempt
  for attempt in 1 2 3 4 5; do
    "$X_HELPER" blank && return 0
    sleep 0.2
  done
  fail "could not blank the screen"
}

# --- Wine -------------------------------------------------------------------

# wine_env COMMAND...: runs COMMAND with this test's prefix and home. Wine
# links the prefix's Desktop, Documents and similar folders to $HOME, hence
# the temporary one; mscoree and mshtml are off so that booting never asks
# to install Mono or Gecko.
wine_env() {
  env WINEPREFIX="$PREFIX" HOME="$WORK" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

# Creates the prefix. A prefix booted by wine64 alone has an empty
# "Program Files (x86)/Common Files", which it needs for nothing; it goes,
# so that the tests lay out that folder themselves as they do on Linux, where
# drive C starts out empty.
boot_prefix() {
  local start=$SECONDS
  wine_env timeout 180 "$WINE64" wineboot -i >"$WORK/wineboot.log" 2>&1
  wine_env timeout 60 "$WINESERVER" -w
  [ -d "$DRIVE_C/windows/system32" ] || { cat "$WORK/wineboot.log" >&2; fail "booting the Wine prefix $PREFIX failed"; }
  rmdir "$PROGRAM_FILES_X86/Common Files" 2>/dev/null
  log "booted the Wine prefix in $((SECONDS - start))s"
}

# Ends every Wine process of this test's prefix.
stop_wine() {
  [ -d "$PREFIX" ] || return 0
  wine_env "$WINESERVER" -k 2>/dev/null
  wine_env timeout 30 "$WINESERVER" -w 2>/dev/null
}

# The Windows build embeds the package it was built with, which need not be
# the one the Linux build holds now: the checks compare against the package
# cut out of Plugwright.exe itself, at bytes PACKAGE_START to PACKAGE_END of
# the file. It lies there in one piece; its end of central directory record
# gives its start, the sizes of its central directory and of everything
# before it.
extract_embedded_package() {
  local exe="$EXE_DIR/Plugwright.exe" out="$WORK/embedded-package.zip" at sizes comment start
  [ -f "$exe" ] || fail "$exe is missing"
  while IFS=: read -r at _; do
    read -r -a sizes < <(od -An -v -j $((at + 12)) -N 8 -tu4 "$exe")
    comment=$(od -An -v -j $((at + 20)) -N 2 -tu2 "$exe" | tr -d ' ')
    [ "${#sizes[@]}" = 2 ] && [ -n "$comment" ] || continue
    start=$((at - sizes[0] - sizes[1]))
    [ "$start" -ge 0 ] || continue
    [ "$(od -An -v -j "$start" -N 4 -tx1 "$exe" | tr -d ' ')" = 504b0304 ] || continue
    dd if="$exe" of="$out" iflag=skip_bytes,count_bytes skip="$start" count=$((at + 22 + comment - start)) bs=1M status=none
    if unzip -tqq "$out" >/dev/null 2>&1; then
      PACKAGE_ZIP=$out
      PACKAGE_START=$start
      PACKAGE_END=$((at + 22 + comment))
      return 0
    fi
  done < <(LC_ALL=C grep -obUaP 'PK\x05\x06' "$exe")
  fail "found no package in $exe"
}

# program_path PATH: PATH below drive C as the program names it: C:\... under
# Wine, unchanged on Linux.
program_path() {
  if [ "$EXE_RUNNER" = wine ] && [[ $1 == "$DRIVE_C"/* ]]; then
    local rest=${1#"$DRIVE_C"}
    printf 'C:%s' "${rest//\//\\}"
  else
    printf '%s' "$1"
  fi
}

# --- the program ------------------------------------------------------------

# start_program EXECUTABLE: starts BUILD_DIR/EXECUTABLE against this test's
# prefix (under Wine: EXE_DIR/EXECUTABLE.exe; an absolute path as it is);
# its exit code lands in $WORK/rc-N. wine64 turns into the Windows program
# itself, so the process started here is the one whose windows carry its
# pid, and its exit code is the program's, modulo 256 as on Linux.
# PROGRAM_DLL_OVERRIDES adds to Wine's DLL overrides for the run.
start_program() {
  local exe="$BUILD_DIR/$1" command
  [[ $1 == /* ]] && exe=$1
  command=("$exe")
  if [ "$EXE_RUNNER" = wine ]; then
    [[ $1 == /* ]] || exe="$EXE_DIR/$1.exe"
    # env, not wine_env, so that the pid recorded is wine64's, not a subshell's.
    command=(env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=${PROGRAM_DLL_OVERRIDES:+;$PROGRAM_DLL_OVERRIDES}" "$WINE64" "$exe")
  fi
  [ -x "$exe" ] || fail "$exe is missing"
  program_running && fail "start_program: the previous run is still going"
  # No picture of an earlier run may pass for this run's window.
  blank_screen
  PROGRAM_RUN=$((PROGRAM_RUN + 1))
  local n=$PROGRAM_RUN
  rm -f "$WORK/pid-$n" "$WORK/rc-$n"
  (
    cd "$WORK" || exit 1
    WINEPREFIX="$PREFIX" HOME="$WORK" "${command[@]}" >"$WORK/program-$n.log" 2>&1 &
    echo $! >"$WORK/pid-$n"
    wait $!
    echo $? >"$WORK/rc-$n.tmp"
    mv "$WORK/rc-$n.tmp" "$WORK/rc-$n"
  ) &
  local i
  for i in $(seq 50); do
    [ -s "$WORK/pid-$n" ] && break
    sleep 0.1
  done
  PROGRAM_PID=$(cat "$WORK/pid-$n" 2>/dev/null)
  [ -n "$PROGRAM_PID" ] || fail "could not start $1"
  log "started $1 (run $n, pid $PROGRAM_PID)"
}

program_running() {
  [ -n "$PROGRAM_PID" ] && [ ! -e "$WORK/rc-$PROGRAM_RUN" ] && kill -0 "$PROGRAM_PID" 2>/dev/null
}

# wait_exit EXPECTED TIMEOUT: the program must end with EXPECTED in time.
wait_exit() {
  local expected=$1 timeout=${2:-30} rc_file="$WORK/rc-$PROGRAM_RUN" end=$((SECONDS + ${2:-30}))
  while [ ! -e "$rc_file" ]; do
    [ $SECONDS -ge $end ] && fail "the program did not exit within ${timeout}s (expected exit code $expected)"
    sleep "$POLL"
  done
  # A Linux process passes on only the low 8 bits of its exit code:
  # 3000 arrives as 184.
  local rc
  rc=$(cat "$rc_file")
  [ "$rc" = $((expected & 255)) ] || fail "exit code $rc, expected $expected (seen as $((expected & 255)))"
  log "exited with $rc (code $expected)"
  PROGRAM_PID=""
}

# --- windows ----------------------------------------------------------------

regex_quote() { printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g'; }

list_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)' pid $(xdotool getwindowpid "$w" 2>/dev/null)"
  done
}

# Visible windows of the running program whose title is exactly TITLE.
find_windows() {
  xdotool search --all --onlyvisible --pid "$PROGRAM_PID" --name "^$(regex_quote "$1")\$" 2>/dev/null
}

# wait_for_window TITLE TIMEOUT: sets WID to the program's visible window
# titled exactly TITLE (the newest when there are several); fails the test
# on time-out or when the program has ended meanwhile.
wait_for_window() {
  local title=$1 timeout=${2:-30} end=$((SECONDS + ${2:-30}))
  WID=""
  while :; do
    WID=$(find_windows "$title" | tail -n 1)
    [ -n "$WID" ] && return 0
    program_running || fail "the program ended (exit code $(cat "$WORK/rc-$PROGRAM_RUN" 2>/dev/null)) while waiting for \"$title\""
    [ $SECONDS -ge $end ] && fail "no window \"$title\" within ${timeout}s"
    sleep "$POLL"
  done
}

window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# wait_window_gone WID TIMEOUT
wait_window_gone() {
  local end=$((SECONDS + ${2:-15}))
  while window_viewable "$1"; do
    [ $SECONDS -ge $end ] && return 1
    sleep "$POLL"
  done
  return 0
}

# expect_no_window TITLE SECONDS: no such window may appear meanwhile.
expect_no_window() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    [ -n "$(find_windows "$1")" ] && fail "unexpected window \"$1\""
    sleep "$POLL"
  done
}

# window_origin WID: sets WX WY to the window's position on the screen.
window_origin() {
  local geometry
  geometry=$(xwininfo -id "$1" 2>/dev/null) || fail "window $1 is gone"
  WX=$(sed -n 's/.*Absolute upper-left X: *\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$geometry")
  WY=$(sed -n 's/.*Absolute upper-left Y: *\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$geometry")
  [ -n "$WX" ] && [ -n "$WY" ] || fail "no geometry for window $1"
}

click_window_at() {
  if [ "$EXE_RUNNER" = wine ]; then
    # Wine misses a press that comes with the pointer's arrival, and a
    # release that follows the press at once.
    xdotool mousemove --window "$1" "$2" "$3" || fail "could not move to window $1 at $2,$3"
    sleep 0.3
    xdotool mousedown 1 && sleep 0.15 && xdotool mouseup 1 || fail "could not click window $1 at $2,$3"
  else
    xdotool mousemove --window "$1" "$2" "$3" click 1 || fail "could not click window $1 at $2,$3"
  fi
}

# Moves the pointer off every window, so that no hover highlight shows in
# the pictures.
park_mouse() { xdotool mousemove 0 0; }

# press_key_in WID KEY: gives WID the keyboard focus, then types KEY.
press_key_in() {
  local attempt
  for attempt in 1 2 3 4 5; do
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && break
    sleep "$POLL"
  done
  xdotool key "$2" || fail "could not press $2"
}

# press_until_gone WID KEY: presses KEY in the window until it closes, at
# most three times over 15 s. On a loaded machine a key can reach the
# window before it has focus and be lost; pressing again is safe because a
# window that is still open has not taken the earlier press.
press_until_gone() {
  local attempt
  for attempt in 1 2 3; do
    window_viewable "$1" || return 0
    press_key_in "$1" "$2"
    wait_window_gone "$1" 5 && return 0
    log "window $1 still open after $2 (press $attempt)"
  done
  return 1
}

# answer_box TITLE [KEY] [SHOT]: waits for the box, optionally screenshots
# it, answers it with KEY (default Return) and waits until it has closed.
answer_box() {
  local title=$1 key=${2:-Return} shot=${3:-}
  wait_for_window "$title" 60
  local box=$WID
  wait_painted "$box"
  [ -n "$shot" ] && screenshot "$shot"
  press_until_gone "$box" "$key" || fail "box \"$title\" still open after pressing $key"
  log "answered \"$title\" with $key"
}

# move_window_away WID: parks a box below the main window so the rows can
# be photographed while it stays open.
move_window_away() {
  xdotool windowmove "$1" 0 850 || fail "could not move window $1"
  local end=$((SECONDS + 10))
  while :; do
    window_origin "$1"
    [ "$WY" = 850 ] && break
    [ $SECONDS -ge $end ] && fail "window $1 did not move"
    sleep "$POLL"
  done
}

# --- pixels -----------------------------------------------------------------

# capture_window WID FILE [X Y W H]: a picture of the window (or of the
# given rectangle in window coordinates) once two takes in a row agree.
capture_window() {
  local wid=$1 file=$2 geometry
  window_origin "$wid"
  if [ $# -ge 6 ]; then
    geometry="${5}x${6}+$((WX + $3))+$((WY + $4))"
  else
    local size
    size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    geometry="$size+$WX+$WY"
  fi
  local end=$((SECONDS + 15)) previous="$WORK/capture-previous.png"
  rm -f "$previous"
  while :; do
    import -window root -crop "$geometry" +repage "$file" 2>/dev/null || fail "screenshot failed"
    if [ -f "$previous" ] && [ "$(image_difference "$previous" "$file")" = 0 ]; then
      return 0
    fi
    cp "$file" "$previous"
    [ $SECONDS -ge $end ] && fail "window $wid never settled for a picture"
    sleep 0.15
  done
}

# Waits until a freshly mapped window has painted something other than one
# flat colour and holds still.
wait_painted() {
  local end=$((SECONDS + 15)) shot="$WORK/painted.png"
  while :; do
    capture_window "$1" "$shot"
    [ "$(flat_image "$shot")" = 0 ] && return 0
    [ $SECONDS -ge $end ] && fail "window $1 stayed blank"
    sleep "$POLL"
  done
}

# Number of differing pixels of two pictures of one size (error when sizes differ).
image_difference() {
  compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//;s/\..*//'
}

# images_alike A B: at most a couple of pixels differ by more than 10 %
# (the rows' anti-aliasing varies slightly with their position).
images_alike() {
  local n
  n=$(compare -fuzz 10% -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//;s/\..*//')
  [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -le 2 ]
}

# same_box A B: two pictures of message boxes show the same box: same size,
# same picture.
same_box() {
  [ "$(identify -format '%wx%h' "$1")" = "$(identify -format '%wx%h' "$2")" ] && images_alike "$1" "$2"
}

# 1 when the picture has a single colour.
flat_image() {
  [ "$(convert "$1" -format '%k' info:)" = 1 ] && echo 1 || echo 0
}

# Share (0..1) of pixels brighter than 80 % grey: white text on the dark rows.
bright_share() {
  convert "$1" -colorspace Gray -threshold 80% -format '%[fx:mean]' info:
}

# pixel_at WID X Y: "R,G,B" of the window's pixel.
pixel_at() {
  window_origin "$1"
  import -window root -crop "1x1+$((WX + $2))+$((WY + $3))" +repage txt:- 2>/dev/null \
    | sed -n '2s/.*srgb(\([0-9]*,[0-9]*,[0-9]*\)).*/\1/p'
}

# --- the main window --------------------------------------------------------

# Window coordinates of the main window's layout (client area 800x600).
LEFT_BUTTON_X=200; RIGHT_BUTTON_X=600; BUTTONS_Y=550
UNINSTALL_X=745; UNINSTALL_Y=90
HEADER_X=400; HEADER_Y=40
# Rows in order: 0 content library, 1 VST 32bit, 2 VST 64bit, 3 VST3 32bit,
# 4 VST3 64bit, 5 AAX 64bit; two columns, three lines.
row_x() { [ $(($1 % 2)) = 0 ] && echo 10 || echo 405; }
row_y() { echo $((110 + 133 * ($1 / 2))); }

wait_main_window() {
  wait_for_window Plugwright 30
  MAIN=$WID
  wait_painted "$MAIN"
  local size
  size=$(xwininfo -id "$MAIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$size" = 800x600 ] || fail "main window is $size, expected 800x600"
}

# The rows are ready when the Uninstall button, hidden on the licence
# screen, has been drawn over the dark header (grey, disabled or not).
wait_rows() {
  local end=$((SECONDS + 60)) colour
  while :; do
    colour=$(pixel_at "$MAIN" 705 85)
    [ -n "$colour" ] && [ "${colour%%,*}" -ge 80 ] && break
    program_running || fail "the program ended before the rows were shown"
    [ $SECONDS -ge $end ] && fail "the rows did not appear within 60s"
    sleep "$POLL"
  done
  # The licence screen fades for a second: wait until the rows hold still.
  snap_main
  log "rows are shown"
}

accept_licence() {
  wait_main_window
  click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
  park_mouse
  wait_rows
}

# snap_main: a settled picture of the main window in $WORK/main.png, from
# which the row pictures below are cut.
snap_main() { capture_window "$MAIN" "$WORK/main.png"; }

crop_main() {
  convert "$WORK/main.png" -crop "${3}x${4}+${1}+${2}" +repage "$5" || fail "could not crop $5"
}

# row_status_picture ROW FILE: the status line of a row ("finished" after
# its item was written).
row_status_picture() { crop_main $(($(row_x "$1") + 35)) $(($(row_y "$1") + 46)) 345 31 "$2"; }

# row_tick_picture ROW FILE: the tick box of a row.
row_tick_picture() { crop_main $(($(row_x "$1") + 6)) $(($(row_y "$1") + 10)) 20 22 "$2"; }

# row_colour ROW: "R,G,B" in the empty middle of a row.
row_colour() {
  convert "$WORK/main.png" -crop "1x1+$(($(row_x "$1") + 200))+$(($(row_y "$1") + 65))" +repage txt:- \
    | sed -n '2s/.*srgb(\([0-9]*,[0-9]*,[0-9]*\)).*/\1/p'
}

click_row_tick() {
  click_window_at "$MAIN" $(($(row_x "$1") + 17)) $(($(row_y "$1") + 21))
  park_mouse
}

# --- the package ------------------------------------------------------------

if [ "$EXE_RUNNER" = wine ]; then extract_embedded_package; fi
PRODUCT=$(unzip -p "$PACKAGE_ZIP" metaData/productName.txt 2>/dev/null)

# The installed places of the demo package in a fresh prefix.
set_install_paths() {
  LIBRARY_FOLDER="$PROGRAM_DATA/$MAKER/$PRODUCT"
  LIBRARY_ITEM="$LIBRARY_FOLDER/Library.$PRODUCT"
  VST32_FOLDER="$PROGRAM_FILES_X86/VSTPlugins/$MAKER"
  VST64_FOLDER="$PROGRAM_FILES/VSTPlugins/$MAKER"
  VST3_32_FOLDER="$PROGRAM_FILES_X86/Common Files/VST3/$MAKER"
  VST3_64_FOLDER="$PROGRAM_FILES/Common Files/VST3/$MAKER"
  AVID_FOLDER="$PROGRAM_FILES/Common Files/Avid/Audio/Plug-Ins"
  AAX_FOLDER="$AVID_FOLDER/$MAKER"
  AAX_ITEM="$AAX_FOLDER/$PRODUCT.aaxplugin"
}
set_install_paths

# same_as_entry ENTRY FILE: the file holds exactly the package entry.
same_as_entry() {
  [ -f "$2" ] || { echo "missing: $2"; return 1; }
  cmp -s <(unzip -p "$PACKAGE_ZIP" "$1") "$2" || { echo "differs from $1: $2"; return 1; }
}

# File entries below an archive folder, relative to it.
entries_below() {
  unzip -Z1 "$PACKAGE_ZIP" | grep "^$(regex_quote "$1")" | grep -v '/$' | sed "s|^$(regex_quote "$1")||"
}

# check_folder_item PREFIX FOLDER: every file entry below PREFIX is in
# FOLDER byte for byte, every folder entry exists, and nothing else is there.
check_folder_item() {
  local prefix=$1 folder=$2 entry problems=0 expected found
  while IFS= read -r entry; do
    same_as_entry "$prefix$entry" "$folder/$entry" || problems=$((problems + 1))
  done < <(entries_below "$prefix")
  while IFS= read -r entry; do
    [ -n "$entry" ] && { [ -d "$folder/$entry" ] || { echo "missing folder: $folder/$entry"; problems=$((problems + 1)); }; }
  done < <(unzip -Z1 "$PACKAGE_ZIP" | grep "^$(regex_quote "$prefix").*/\$" | sed "s|^$(regex_quote "$prefix")||")
  expected=$(entries_below "$prefix" | wc -l)
  found=$(find "$folder" -type f | wc -l)
  [ "$expected" -gt 0 ] || { echo "package has no files below $prefix"; problems=$((problems + 1)); }
  [ "$found" = "$expected" ] || { echo "$folder holds $found files, the package $expected"; problems=$((problems + 1)); }
  [ "$problems" = 0 ]
}

# settings_value KEY: the value stored under KEY in the settings file.
settings_value() {
  sed -n "s|.*<VALUE name=\"$1\" val=\"\([^\"]*\)\"/>.*|\1|p" "$SETTINGS_FILE" 2>/dev/null
}

# expect_location_keys TARGET_ID FOLDER: both keys of a target name FOLDER
# (as the program names it).
expect_location_keys() {
  local key expected
  expected=$(program_path "$2")
  for key in "InstallLocation_${PRODUCT}_$1" "InstallLocation_$1"; do
    [ "$(settings_value "$key")" = "$expected" ] \
      || fail "settings: $key is '$(settings_value "$key")', expected '$expected'"
  done
}

require_tools
[ -n "$PRODUCT" ] || fail "cannot read the product name from $PACKAGE_ZIP"
hold_wm_atoms
if [ "$EXE_RUNNER" = wine ]; then boot_prefix; fi
