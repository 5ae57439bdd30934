#!/usr/bin/env bash
# Checks the delay-loaded imports of a cross-built executable: every function
# of a delay-loaded DLL (BUILD_DIR/delay-load/*.def) that the program calls
# through its import pointer must still have its thunk. That pointer starts
# out aimed at the thunk, so a thunk the linker dropped (it shows as an
# absolute symbol at 0) means a jump to address 0 on the first call.
#
# Usage: tools/windows/check-delay-load.sh i686|x86_64 BUILD_DIR [EXE]
# (EXE defaults to BUILD_DIR/Plugwright.exe; it must keep its symbol table).
set -euo pipefail

log() { printf '[check-delay-load] %s\n' "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 i686|x86_64 BUILD_DIR [EXE]" >&2; exit 2; }
arch=$1 build=$2 exe=${3:-$2/Plugwright.exe}
case $arch in
  i686) prefix=_ ;;
  x86_64) prefix="" ;;
  *) echo "usage: $0 i686|x86_64 BUILD_DIR [EXE]" >&2; exit 2 ;;
esac
nm=$arch-w64-mingw32-nm
command -v "$nm" >/dev/null || fail "$nm missing: run tools/windows/setup-mingw.sh"
[ -f "$exe" ] || fail "$exe does not exist"
shopt -s nullglob
defs=("$build"/delay-load/*.def)
[ ${#defs[@]} -gt 0 ] || fail "no delay-load definitions in $build/delay-load"

symbols=$("$nm" "$exe") || fail "$nm cannot read $exe"
[ -n "$symbols" ] || fail "$exe has no symbol table"
declare -A type
while read -r _ kind name; do
  [ -n "${name:-}" ] && type[$name]=$kind
done <<<"$symbols"

called=0 broken=()
for def in "${defs[@]}"; do
  while read -r name; do
    [ -n "${type[__imp_$prefix$name]:-}" ] || continue
    called=$((called + 1))
    [ "${type[$prefix$name]:-}" = T ] || broken+=("$name")
  done < <(sed -n 's/^  //p' "$def")
done
[ "$called" -gt 0 ] || fail "$exe calls no delay-loaded function: are the delay-load libraries linked?"
[ ${#broken[@]} = 0 ] ||
  fail "$exe: ${#broken[@]} delay-loaded functions have no thunk (the first call jumps to 0): ${broken[*]}"
log "$exe: all $called delay-loaded functions linked into it keep their thunks"
