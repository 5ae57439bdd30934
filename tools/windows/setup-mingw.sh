#!/usr/bin/env bash
# Prepares a Debian 12 machine for the Windows cross-build: the MinGW-w64
# toolchains (i686 and x86_64, posix threads), and static libpng and libjpeg
# cross-built from Debian's own source packages, since Debian ships no MinGW
# builds of them, and the tools that read and sign the executables (icoutils,
# osslsigncode, openssl). Optionally installs Wine to run the x86_64 build.
#
# Usage (as root):
#   tools/windows/setup-mingw.sh            toolchains and libraries
#   tools/windows/setup-mingw.sh --wine     the same, plus Wine
#   tools/windows/setup-mingw.sh --wine-only
#
# The libraries go to $PLUGWRIGHT_MINGW_CACHE/<triple> (default
# $HOME/.cache/plugwright-mingw/i686-w64-mingw32 and .../x86_64-w64-mingw32),
# which is what cmake/toolchains/mingw-*.cmake look at. Everything already done
# is skipped, so running the script again is cheap.
set -euo pipefail

cache=${PLUGWRIGHT_MINGW_CACHE:-$HOME/.cache/plugwright-mingw}
jobs=${PLUGWRIGHT_MINGW_JOBS:-2}
triples=(i686-w64-mingw32 x86_64-w64-mingw32)

log() { printf '[setup-mingw] %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_updated=0
apt_update() {
  if [ "$apt_updated" -eq 0 ]; then
    as_root apt-get update -qq >&2
    apt_updated=1
  fi
}

# Installs the given packages that are not installed yet.
apt_install() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    log "installing ${missing[*]}"
    apt_update
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  fi
}

install_toolchain() {
  apt_install \
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix \
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev dpkg-dev \
    cmake ninja-build make pkg-config file ccache \
    juce-modules-source \
    icoutils osslsigncode openssl
  # Debian's default alternative for the MinGW compilers is the win32 thread
  # model; the build calls the -posix compilers by name, so nothing is switched.
  local triple
  for triple in "${triples[@]}"; do
    command -v "$triple-g++-posix" >/dev/null || { log "missing $triple-g++-posix"; exit 1; }
  done
}

# The URI of the archive that serves bookworm's binary packages.
bookworm_archive() {
  apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' 2>/dev/null |
    awk '$1 == "deb" && $2 == "bookworm" { print $3; exit }'
}

# apt-get source needs a deb-src entry for bookworm main; add one for the same
# archive as the binary packages unless one is there already. The archive is
# only ever the one this machine's apt configuration names: without one the
# script stops rather than guess a host.
ensure_deb_src() {
  [ -n "$(bookworm_archive)" ] || { apt_updated=0; apt_update; }
  if apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(COMPONENT)' 2>/dev/null |
      grep -qx 'deb-src bookworm main'; then
    return
  fi
  local uri list=/etc/apt/sources.list.d/plugwright-deb-src.sources
  if [ ! -f "$list" ]; then
    uri=$(bookworm_archive)
    if [ -z "$uri" ]; then
      log "no apt source of this machine serves bookworm's binary packages (apt-get indextargets lists none),"
      log "so there is no archive to take Debian's libpng and libjpeg-turbo sources from."
      log "Configure the Debian archive in /etc/apt/sources.list or /etc/apt/sources.list.d/ and run apt-get update,"
      log "or add a deb-src entry for bookworm main yourself; then run this script again."
      exit 1
    fi
    log "adding a deb-src entry for $uri"
    as_root tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: $uri
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  apt_updated=0
  apt_update
}

# Unpacks Debian's source package $1 (pinned to bookworm: the security suite's
# .dsc is not always in the archive) below $cache/src, into a folder named
# $2-<version>; prints that folder.
fetch_source() {
  local name=$1 dir
  mkdir -p "$cache/src"
  dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | sort | tail -n 1)
  if [ -z "$dir" ] || [ ! -f "$dir/.plugwright-unpacked" ]; then
    ensure_deb_src
    log "fetching the $name source package"
    [ -n "$dir" ] && rm -rf "$dir"
    (cd "$cache/src" && apt-get source -qq "$name/bookworm" >&2)
    dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | sort | tail -n 1)
    [ -n "$dir" ] || { log "apt-get source $name/bookworm unpacked nothing"; exit 1; }
    touch "$dir/.plugwright-unpacked"
  fi
  printf '%s\n' "$dir"
}

build_libpng() {
  local triple=$1 src=$2 prefix=$cache/$1
  local stamp=$prefix/.libpng-$(basename "$src")
  [ -f "$stamp" ] && return
  log "building $(basename "$src") for $triple"
  local build=$cache/build/$triple/libpng
  rm -rf "$build" && mkdir -p "$build"
  (
    cd "$build"
    "$src/configure" --host="$triple" --prefix="$prefix" \
      --enable-static --disable-shared --disable-tests --disable-tools \
      CC="$triple-gcc-posix" AR="$triple-ar" RANLIB="$triple-ranlib" \
      CFLAGS="-O2"
    make -j"$jobs"
    make install
  ) >"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; log "libpng failed, see $build.log"; exit 1; }
  touch "$stamp"
}

build_libjpeg() {
  local triple=$1 src=$2 prefix=$cache/$1
  local stamp=$prefix/.libjpeg-$(basename "$src")
  [ -f "$stamp" ] && return
  log "building $(basename "$src") for $triple"
  local build=$cache/build/$triple/libjpeg
  rm -rf "$build" && mkdir -p "$build"
  {
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_SYSTEM_PROCESSOR="${triple%%-*}" \
    -DCMAKE_C_COMPILER="$triple-gcc-posix" \
    -DCMAKE_RC_COMPILER="$triple-windres" \
    -DCMAKE_AR="$(command -v "$triple-ar")" \
    -DCMAKE_RANLIB="$(command -v "$triple-ranlib")" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF &&
  cmake --build "$build" -j "$jobs" &&
  cmake --install "$build"
  } >"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; log "libjpeg-turbo failed, see $build.log"; exit 1; }

  # JUCE includes jpeglib.h inside a namespace with JPEG_INTERNALS defined, so
  # it needs jpegint.h, and `boolean` must be declared inside that namespace
  # even when rpcndr.h has already declared the global one (the same type).
  install -m 644 "$src/jpegint.h" "$prefix/include/jpegint.h"
  local jconfig=$prefix/include/jconfig.h
  grep -q '^#ifndef __RPCNDR_H__' "$jconfig" || { log "unexpected $jconfig"; exit 1; }
  awk '/^#ifndef __RPCNDR_H__/ { print "/* Declared even after rpcndr.h, for code that includes this in a namespace. */"; skip = 1; next }
       skip && /^#endif/ { skip = 0; next }
       { print }' "$jconfig" >"$jconfig.new"
  mv "$jconfig.new" "$jconfig"
  touch "$stamp"
}

build_libraries() {
  local png_src jpeg_src triple
  png_src=$(fetch_source libpng1.6 libpng1.6)
  jpeg_src=$(fetch_source libjpeg-turbo libjpeg-turbo)
  for triple in "${triples[@]}"; do
    mkdir -p "$cache/$triple"
    build_libpng "$triple" "$png_src"
    build_libjpeg "$triple" "$jpeg_src"
  done
  for triple in "${triples[@]}"; do
    for lib in libpng16.a libjpeg.a; do
      [ -f "$cache/$triple/lib/$lib" ] || { log "missing $cache/$triple/lib/$lib"; exit 1; }
    done
  done
  log "libraries ready in $cache/{${triples[0]},${triples[1]}}"
}

# Wine runs the x86_64 build (this machine cannot run 32-bit code). The wine
# package itself needs the i386 architecture, even when only wine64 is used.
install_wine() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    as_root dpkg --add-architecture i386
    apt_updated=0
  fi
  apt_install wine wine64 xvfb x11-utils xdotool imagemagick
  [ -x /usr/lib/wine/wine64 ] || { log "/usr/lib/wine/wine64 is missing"; exit 1; }
  log "wine ready: /usr/lib/wine/wine64"
}

main() {
  local toolchain=1 wine=0
  while [ $# -gt 0 ]; do
    case $1 in
      --wine) wine=1 ;;
      --wine-only) wine=1; toolchain=0 ;;
      -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
      *) log "unknown option $1"; exit 2 ;;
    esac
    shift
  done
  if [ "$toolchain" -eq 1 ]; then
    install_toolchain
    build_libraries
  fi
  if [ "$wine" -eq 1 ]; then
    install_wine
  fi
}

main "$@"
