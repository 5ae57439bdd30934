#!/usr/bin/env bash
# DLLs planted beside the installer are not loaded. Windows looks for a DLL
# in the executable's folder before System32 unless the DLL is one of its
# KnownDLLs, and an installer runs with administrator rights from a
# downloads folder that others can write to. The program delay-loads the
# system DLLs outside that list and loads them from System32 by full path.
#
# Wine prefers its own DLLs; the override "native first" makes it search as
# Windows does. version.dll is not planted: Wine's own user32 imports it
# (Windows' does not), so Wine loads a planted one before the program runs.
# winmm and dxgi are loaded while the window opens; wininet and wsock32 are
# not used then, and were loaded at start while they were imported by name.
#
# Run as PLUGWRIGHT_EXE_RUNNER=wine PLUGWRIGHT_EXE_DIR=<Windows build> bash
# test_planted_dlls.sh BUILD_DIR.
source "$(dirname "$0")/../lib.sh"

[ "$EXE_RUNNER" = wine ] || fail "this test drives the Windows build: set PLUGWRIGHT_EXE_RUNNER=wine"
[ "$(uname -m)" = x86_64 ] || fail "this test runs the x86_64 build"

PLANTED=(wininet winmm wsock32 dxgi)
MARKER="$DRIVE_C/planted-dll-loaded.txt"
DOWNLOADS="$WORK/Downloads"
# no_planted_dll_loaded: fails the test, naming the DLL, once one was loaded.
no_planted_dll_loaded() {
  [ ! -f "$MARKER" ] || fail "the program loaded a planted DLL: $(tr -d '\0' <"$MARKER")"
}
CC=x86_64-w64-mingw32-gcc-posix  # as cmake/toolchains/mingw-common.cmake
command -v "$CC" >/dev/null || fail "$CC is missing: run tools/windows/setup-mingw.sh"

mkdir -p "$DOWNLOADS"
"$CC" -shared -o "$WORK/planted.dll" "$(dirname "$0")/planted_dll.c" || fail "could not build the planted DLL"
for dll in "${PLANTED[@]}"; do cp "$WORK/planted.dll" "$DOWNLOADS/$dll.dll"; done
overrides="$(IFS=,; echo "${PLANTED[*]}")=n,b"

# Control: a program that loads winmm.dll by name from that folder gets the
# planted one, so the folder and the overrides do what the test needs.
cat >"$WORK/probe.c" <<'PROBE'
#include <windows.h>
int main (void) { return LoadLibraryA ("winmm.dll") != NULL ? 0 : 1; }
PROBE
"$CC" -o "$DOWNLOADS/probe.exe" "$WORK/probe.c" || fail "could not build the probe"
rm -f "$MARKER"
status=0
(cd "$DOWNLOADS" && WINEPREFIX="$PREFIX" HOME="$WORK" WINEDEBUG=-all WINEDLLOVERRIDES="$overrides" \
  timeout 120 "$WINE64" ./probe.exe) >"$WORK/probe.log" 2>&1 || status=$?
[ "$status" = 77 ] && [ -f "$MARKER" ] ||
  fail "control: the probe did not load the planted winmm.dll (exit $status): Wine no longer searches as the test assumes"
rm -f "$MARKER" "$DOWNLOADS/probe.exe"
log "control: a program that searches its own folder loads the planted DLL"

# The installer, started from that folder, opens its window and shows the
# rows; a planted DLL would have ended it at once.
cp "$EXE_DIR/Plugwright.exe" "$DOWNLOADS/" || fail "could not copy Plugwright.exe"
PROGRAM_DLL_OVERRIDES=$overrides start_program "$DOWNLOADS/Plugwright.exe"
end=$((SECONDS + 60))
while [ -z "$(find_windows Plugwright)" ]; do
  no_planted_dll_loaded
  program_running || fail "the program ended before its window opened (exit $(cat "$WORK/rc-$PROGRAM_RUN")): it imports a planted DLL by name"
  [ $SECONDS -ge $end ] && fail "the main window did not appear within 60s"
  sleep "$POLL"
done
accept_licence
screenshot 1-rows
no_planted_dll_loaded
request_close "$MAIN"
wait_exit 0 30
no_planted_dll_loaded

echo "PASS [$TEST_NAME]"
