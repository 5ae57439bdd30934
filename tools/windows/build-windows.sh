#!/usr/bin/env bash
# Cross-builds the Windows executables with MinGW-w64 and checks them.
#
# Usage: tools/windows/build-windows.sh [i686|x86_64|both] [extra cmake -D options]
#
# Builds into build-win-i686 / build-win-x86_64 (Release, Ninja, ccache when
# present; tests off, the Linux build has them), then checks each executable:
# a PE32 (i386) / PE32+ (x86-64) GUI program, carrying the application
# manifest, importing only DLLs that come with Windows. Run
# tools/windows/setup-mingw.sh once before.
#
# Environment: PLUGWRIGHT_JOBS (default 2), PLUGWRIGHT_MINGW_CACHE (as for
# setup-mingw.sh), PLUGWRIGHT_PACKAGE (package ZIP to embed; default: the demo
# package, made by a host build in build-win-host), PLUGWRIGHT_WIN_SOURCE
# (source folder, default the repo) and PLUGWRIGHT_WIN_TARGET (executable to
# check, default Plugwright).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
source_dir=${PLUGWRIGHT_WIN_SOURCE:-$repo}
target=${PLUGWRIGHT_WIN_TARGET:-Plugwright}
jobs=${PLUGWRIGHT_JOBS:-2}
# juce_core expands __DATE__ and __TIME__ (Time::getCompilationDate), which
# otherwise makes every rebuild of it a ccache miss.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}time_macros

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
declare -A system_dll
for dll in kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 comdlg32 \
           comctl32 imm32 shlwapi version wininet ws2_32 wsock32 rpcrt4 winmm \
           dxgi msvcrt uxtheme dwmapi crypt32 secur32 setupapi userenv; do
  system_dll[$dll.dll]=1
done

check_exe() {
  local arch=$1 exe=$2 triple=$1-w64-mingw32 description imports dll bad=0

  [ -f "$exe" ] || fail "$exe was not built"

  description=$(file -b "$exe")
  case $arch in
    i686) [[ $description == "PE32 executable (GUI) Intel"* ]] ||
      fail "$exe: expected a PE32 (i386) GUI executable, file says: $description" ;;
    x86_64) [[ $description == "PE32+ executable (GUI) x86-64"* ]] ||
      fail "$exe: expected a PE32+ (x86-64) GUI executable, file says: $description" ;;
  esac
  log "$exe: $description"

  # Resource type 24 (RT_MANIFEST) with id 1 (CREATEPROCESS_MANIFEST_RESOURCE_ID),
  # holding our manifest. objdump indents the resource tree by level.
  "$triple-objdump" -p "$exe" | awk '
    /^The \.rsrc Resource Directory section:/ { in_rsrc = 1; next }
    !in_rsrc { next }
    /^[0-9a-f]+   Entry: ID: / { manifest = ($4 == "0x000018,") }
    manifest && /^[0-9a-f]+     Entry: ID: 0x000001,/ { found = 1 }
    END { exit !found }' || fail "$exe: no RT_MANIFEST resource with id 1"
  grep -qa 'level="requireAdministrator"' "$exe" || fail "$exe: the manifest is not the application's"
  log "$exe: manifest resource present"

  imports=$("$triple-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$imports" ] || fail "$exe: no import table found"
  for dll in $imports; do
    if [ -z "${system_dll[$dll]:-}" ] && [[ $dll != api-ms-win-* ]]; then
      log "$exe imports non-system DLL $dll"
      bad=1
    fi
  done
  [ "$bad" -eq 0 ] || fail "$exe imports DLLs that Windows does not provide"
  log "$exe: imports only system DLLs: $(echo $imports)"
  log "$exe: $(stat -c %s "$exe") bytes"
}

# The program embeds a package ZIP. Its demo package is made at build time by a
# tool of the project, which a cross build cannot run; so unless a package is
# given (PLUGWRIGHT_PACKAGE or -DPLUGWRIGHT_PACKAGE=...), the tool is built for
# this machine, in the Linux build tree build/ when there is one (the JUCE
# modules are compiled there already), else in build-win-host.
host_package() {
  local host=$source_dir/build-win-host zip
  if [ -f "$source_dir/build/CMakeCache.txt" ]; then
    host=$source_dir/build
  else
    cmake -S "$source_dir" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPLUGWRIGHT_BUILD_TESTS=OFF "$@" >&2
  fi
  log "making the demo package with the host build in $host"
  cmake --build "$host" -j "$jobs" --target plugwright_demo_package >&2
  zip=$(ninja -C "$host" -t query plugwright_demo_package |
        sed -n 's/^[[:space:]]*\([^[:space:]]*\.zip\)$/\1/p' | head -n 1)
  [ -n "$zip" ] || fail "no demo package target in $host"
  case $zip in /*) ;; *) zip=$host/$zip ;; esac
  [ -f "$zip" ] || fail "$zip was not made"
  printf '%s\n' "$zip"
}

package_args=()
if [ "$target" = Plugwright ]; then
  [ -x "$repo/tools/fetch-fonts.sh" ] && "$repo/tools/fetch-fonts.sh"
  if [ -n "${PLUGWRIGHT_PACKAGE:-}" ]; then
    package_args=(-DPLUGWRIGHT_PACKAGE="$(realpath "$PLUGWRIGHT_PACKAGE")")
  elif [[ " $* " != *" -DPLUGWRIGHT_PACKAGE="* ]]; then
    package=$(host_package "$@") || exit 1
    package_args=(-DPLUGWRIGHT_PACKAGE="$package")
  fi
fi

for arch in "${arches[@]}"; do
  triple=$arch-w64-mingw32
  build=$source_dir/build-win-$arch
  command -v "$triple-g++-posix" >/dev/null ||
    fail "$triple-g++-posix missing: run tools/windows/setup-mingw.sh"

  log "configuring $build"
  cmake -S "$source_dir" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPLUGWRIGHT_BUILD_TESTS=OFF \
    "${package_args[@]}" "$@"
  log "building $build (-j$jobs)"
  cmake --build "$build" -j "$jobs"
  check_exe "$arch" "$build/$target.exe"
done
log "done: ${arches[*]}"
