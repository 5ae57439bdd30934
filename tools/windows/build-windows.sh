#!/usr/bin/env bash
# Cross-builds the Windows executables with MinGW-w64 and checks them.
#
# Usage: tools/windows/build-windows.sh [i686|x86_64|both] [extra cmake -D options]
#
# Builds into build-win-i686 / build-win-x86_64 (Release, Ninja, ccache when
# present; tests off, the Linux build has them), then checks each executable
# with tools/windows/check-exe.sh: a PE32 (i386) / PE32+ (x86-64) GUI program,
# carrying the application manifest, importing only DLLs that come with
# Windows. Run tools/windows/setup-mingw.sh once before.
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
  "$repo/tools/windows/check-exe.sh" "$arch" "$build/$target.exe" || fail "$build/$target.exe failed its checks"
done
log "done: ${arches[*]}"
