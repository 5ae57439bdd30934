#!/usr/bin/env bash
# Cross-builds the Windows executables with MinGW-w64 and checks them.
#
# Usage: tools/windows/build-windows.sh [i686|x86_64|both] [extra cmake -D options]
#
# Builds into build-win-i686 / build-win-x86_64 (Release, Ninja, ccache when
# present), then checks each executable: a PE32 (i386) / PE32+ (x86-64) GUI
# program, carrying the application manifest, importing only DLLs that come
# with Windows. Run tools/windows/setup-mingw.sh once before.
#
# Environment: PLUGWRIGHT_JOBS (default 2), PLUGWRIGHT_MINGW_CACHE (as for
# setup-mingw.sh), PLUGWRIGHT_WIN_SOURCE (source folder, default the repo),
# PLUGWRIGHT_WIN_TARGET (executable to check, default Plugwright).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
source_dir=${PLUGWRIGHT_WIN_SOURCE:-$repo}
target=${PLUGWRIGHT_WIN_TARGET:-Plugwright}
jobs=${PLUGWRIGHT_JOBS:-2}

arch=${1:-both}
[ $# -gt 0 ] && shift
case $arch in
  i686|x86_64) arches=("$arch") ;;
  both) arches=(i686 x86_64) ;;
  *) echo "usage: $0 [i686|x86_64|both] [cmake options]" >&2; exit 2 ;;
esac

log() { printf '[build-windows] %s\n' "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

# DLLs every supported Windows version has; anything else (libstdc++-6.dll,
# libwinpthread-1.dll, zlib1.dll, ...) would have to be shipped and is refused.
system_dlls=' kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll
  ole32.dll oleaut32.dll comdlg32.dll comctl32.dll imm32.dll shlwapi.dll
  version.dll wininet.dll ws2_32.dll wsock32.dll rpcrt4.dll winmm.dll
  dxgi.dll msvcrt.dll uxtheme.dll dwmapi.dll crypt32.dll secur32.dll
  setupapi.dll userenv.dll '

check_exe() {
  local arch=$1 exe=$2 triple=$1-w64-mingw32 description imports dll bad=0

  [ -f "$exe" ] || fail "$exe was not built"

  description=$(file -b "$exe")
  case $arch in
    i686) [[ $description == "PE32 executable (GUI) Intel 80386"* ]] ||
      fail "$exe: expected a PE32 (i386) GUI executable, file says: $description" ;;
    x86_64) [[ $description == "PE32+ executable (GUI) x86-64"* ]] ||
      fail "$exe: expected a PE32+ (x86-64) GUI executable, file says: $description" ;;
  esac
  log "$exe: $description"

  # Resource type 24 (RT_MANIFEST), id 1, holding our manifest.
  "$triple-objdump" -p "$exe" | grep -q 'Type: 24' || fail "$exe: no RT_MANIFEST resource"
  grep -qa 'level="requireAdministrator"' "$exe" || fail "$exe: the manifest is not the application's"
  log "$exe: manifest resource present"

  imports=$("$triple-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$imports" ] || fail "$exe: no import table found"
  for dll in $imports; do
    if [[ $system_dlls != *" $dll "* && $dll != api-ms-win-* ]]; then
      log "$exe imports non-system DLL $dll"
      bad=1
    fi
  done
  [ "$bad" -eq 0 ] || fail "$exe imports DLLs that Windows does not provide"
  log "$exe: imports only system DLLs: $(echo $imports)"
  log "$exe: $(stat -c %s "$exe") bytes"
}

for arch in "${arches[@]}"; do
  triple=$arch-w64-mingw32
  build=$source_dir/build-win-$arch
  command -v "$triple-g++-posix" >/dev/null ||
    fail "$triple-g++-posix missing: run tools/windows/setup-mingw.sh"

  log "configuring $build"
  cmake -S "$source_dir" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@"
  log "building $build (-j$jobs)"
  cmake --build "$build" -j "$jobs" --target "$target"
  check_exe "$arch" "$build/$target.exe"
done
log "done: ${arches[*]}"
