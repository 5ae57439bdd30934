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
# Each executable carries the identity of its package's product (version
# resource, icon; cmake/identity.cmake) and gets a copy named
# "<product>-<version>-Setup.exe"; -DPLUGWRIGHT_SIGN_PKCS12=... and
# -DPLUGWRIGHT_SIGN_PASSWORD_FILE=... sign both. The build's output goes to
# build-win-<arch>/build-output.log as well.
#
# Environment: PLUGWRIGHT_JOBS (default 2), PLUGWRIGHT_MINGW_CACHE (as for
# setup-mingw.sh), PLUGWRIGHT_PACKAGE (package ZIP to embed; default: the demo
# package, made by the host build), PLUGWRIGHT_WIN_SOURCE (source folder,
# default the repo) and PLUGWRIGHT_WIN_TARGET (executable to check, default
# Plugwright).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
source_dir=${PLUGWRIGHT_WIN_SOURCE:-$repo}
target=${PLUGWRIGHT_WIN_TARGET:-Plugwright}
jobs=${PLUGWRIGHT_JOBS:-2}
# No time_macros sloppiness for ccache: the build pins __DATE__ and __TIME__
# with SOURCE_DATE_EPOCH (cmake/reproducible.cmake), which ccache hashes.

arch=${1:-both}
[ $# -gt 0 ] && shift
case $arch in
  i686|x86_64) arches=("$arch") ;;
  both) arches=(i686 x86_64) ;;
  *) echo "usage: $0 [i686|x86_64|both] [cmake options]" >&2; exit 2 ;;
esac

log() { printf '[build-windows] %s\n' "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

# A cross build cannot run the tools it builds. The host build (the Linux
# build tree build/ when there is one, where the JUCE modules are compiled
# already, else build-win-host) makes what the cross build needs: the demo
# package unless a package is given (PLUGWRIGHT_PACKAGE or
# -DPLUGWRIGHT_PACKAGE=...), and the tools the cross build runs
# (plugwright_make_identity, plugwright_make_demo_package), which it finds
# through PLUGWRIGHT_HOST_TOOLS_DIR.
host_build() {
  local host=$source_dir/build-win-host
  if [ -f "$source_dir/build/CMakeCache.txt" ]; then
    host=$source_dir/build
  else
    cmake -S "$source_dir" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPLUGWRIGHT_BUILD_TESTS=OFF "$@" >&2
  fi
  log "building the host tools in $host"
  cmake --build "$host" -j "$jobs" --target plugwright_make_identity plugwright_make_demo_package >&2
  printf '%s\n' "$host"
}

host_package() {
  local host=$1 zip
  log "making the demo package with the host build in $host"
  cmake --build "$host" -j "$jobs" --target plugwright_demo_package >&2
  zip=$(ninja -C "$host" -t query plugwright_demo_package |
        sed -n 's/^[[:space:]]*\([^[:space:]]*\.zip\)$/\1/p' | head -n 1)
  [ -n "$zip" ] || fail "no demo package target in $host"
  case $zip in /*) ;; *) zip=$host/$zip ;; esac
  [ -f "$zip" ] || fail "$zip was not made"
  printf '%s\n' "$zip"
}

[ -x "$repo/tools/fetch-fonts.sh" ] && "$repo/tools/fetch-fonts.sh"
host=$(host_build "$@") || exit 1
package_args=(-DPLUGWRIGHT_HOST_TOOLS_DIR="$host")
if [ "$target" = Plugwright ]; then
  if [ -n "${PLUGWRIGHT_PACKAGE:-}" ]; then
    package_args+=(-DPLUGWRIGHT_PACKAGE="$(realpath "$PLUGWRIGHT_PACKAGE")")
  elif [[ " $* " != *" -DPLUGWRIGHT_PACKAGE="* ]]; then
    package=$(host_package "$host") || exit 1
    package_args+=(-DPLUGWRIGHT_PACKAGE="$package")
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
  cmake --build "$build" -j "$jobs" 2>&1 | tee "$build/build-output.log"
  "$repo/tools/windows/check-exe.sh" "$arch" "$build/$target.exe" || fail "$build/$target.exe failed its checks"
done
log "done: ${arches[*]}"
