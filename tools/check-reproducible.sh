#!/usr/bin/env bash
# Checks that builds are reproducible: copies this checkout into two folders
# of different names and depths, builds the program in each from scratch
# (Linux, and with --windows the Windows executables of both architectures)
# and compares the results byte for byte.
#
# Usage: tools/check-reproducible.sh [--windows[=i686|x86_64]] [--keep] [--work FOLDER]
#
#   --windows   also cross-build build-win-i686 and build-win-x86_64, or
#               the one architecture named (tools/windows/setup-mingw.sh
#               must have run)
#   --keep      leave the two copies and their builds in place
#   --work      where the copies go (default: a new folder in $TMPDIR or /tmp;
#               each copy needs about 1 GB with --windows)
#
# ccache is off (CCACHE_DISABLE=1): a cache hit would hand the second build
# the first build's objects and hide any difference. So every build compiles
# the JUCE modules again: the Linux-only run took 41 min on a loaded two-core
# machine (11 min of CPU time); --windows adds two cross builds per copy. Both builds get the SOURCE_DATE_EPOCH this checkout's build
# would take (the copies have no git history). Exits 0 when every file matches,
# 1 when one differs (its first differing bytes are shown), 2 on bad usage.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
windows="" keep=0 work=""
while [ $# -gt 0 ]; do
  case $1 in
    --windows) windows=both ;;
    --windows=i686|--windows=x86_64) windows=${1#--windows=} ;;
    --keep) keep=1 ;;
    --work) work=${2:?--work needs a folder}; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

log() { printf '[reproducible %s] %s\n' "$(date +%T)" "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/plugwright-reproducible.XXXXXX")
else
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
fi
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT

export CCACHE_DISABLE=1
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  # As cmake/reproducible.cmake takes it: the midnight (UTC) of the last commit's day.
  SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct 2>/dev/null) || fail "no SOURCE_DATE_EPOCH and no git history in $repo"
  SOURCE_DATE_EPOCH=$((SOURCE_DATE_EPOCH / 86400 * 86400))
fi
export SOURCE_DATE_EPOCH
log "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

# The checkout as it is: tracked and new files (uncommitted changes
# included) and the fetched fonts, without build folders.
copy_checkout() {
  local dest=$1
  mkdir -p "$dest"
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$dest" -xf -
  if [ -d "$repo/resources/fonts" ]; then
    cp -a "$repo/resources/fonts" "$dest/resources/"
  fi
}

products=(build/Plugwright)
build_copy() {
  local copy=$1 start=$SECONDS
  log "building $copy (Linux)"
  cmake -S "$copy" -B "$copy/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLUGWRIGHT_BUILD_TESTS=OFF \
    >"$copy/build-linux.log" 2>&1 || { tail -n 30 "$copy/build-linux.log" >&2; fail "configuring $copy failed"; }
  cmake --build "$copy/build" -j 2 --target Plugwright >>"$copy/build-linux.log" 2>&1 ||
    { tail -n 30 "$copy/build-linux.log" >&2; fail "building $copy failed"; }
  log "$copy: Linux build took $((SECONDS - start)) s"
  if [ -n "$windows" ]; then
    start=$SECONDS
    log "building $copy (Windows: $windows)"
    PLUGWRIGHT_JOBS=2 "$copy/tools/windows/build-windows.sh" "$windows" >"$copy/build-windows.log" 2>&1 ||
      { tail -n 30 "$copy/build-windows.log" >&2; fail "the Windows build of $copy failed"; }
    log "$copy: Windows builds took $((SECONDS - start)) s"
  fi
}

first=$work/first
second=$work/another-place/second-checkout
total_start=$SECONDS
copy_checkout "$first"
copy_checkout "$second"
build_copy "$first"
build_copy "$second"

if [ -n "$windows" ]; then
  arches=(i686 x86_64)
  [ "$windows" = both ] || arches=("$windows")
  for arch in "${arches[@]}"; do
    products+=("build-win-$arch/Plugwright.exe")
    name=$(cat "$first/build-win-$arch/Plugwright.exe.setup-name") || fail "no installer name in $first/build-win-$arch"
    products+=("build-win-$arch/$name")
  done
fi

differences=0
for product in "${products[@]}"; do
  a=$first/$product b=$second/$product
  [ -f "$a" ] && [ -f "$b" ] || fail "$product is missing from one of the builds"
  if cmp -s "$a" "$b"; then
    log "same: $product ($(stat -c %s "$a") bytes, sha256 $(sha256sum "$a" | cut -c1-16)...)"
  else
    differences=$((differences + 1))
    log "DIFFERENT: $product ($(cmp -l "$a" "$b" | wc -l) bytes differ); first differences (offset, octal bytes):"
    cmp -l "$a" "$b" | head -n 10 >&2
  fi
done
log "both builds took $((SECONDS - total_start)) s in all"
[ "$differences" = 0 ] || fail "$differences of ${#products[@]} files differ between $first and $second"
log "all ${#products[@]} files are byte-identical"
