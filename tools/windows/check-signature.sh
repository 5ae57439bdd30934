#!/usr/bin/env bash
# Checks the code signature of a Windows installer built in BUILD_DIR.
#
# Usage: tools/windows/check-signature.sh signed BUILD_DIR EXE PKCS12 PASSWORD_FILE
#        tools/windows/check-signature.sh unsigned BUILD_DIR EXE
#
# signed: `osslsigncode verify` accepts EXE with the certificate of PKCS12
# as the trusted root and reports a SHA-256 digest; a copy of EXE with one
# byte changed (in the headers, in the middle, near the end of the signed
# part) fails the same check; the copy named "<product>-<version>-Setup.exe"
# carries the same signature; the password of PASSWORD_FILE appears in no
# build file or log of BUILD_DIR.
# unsigned: EXE has no certificate table (a build without the signing
# options is left as the linker made it).
set -euo pipefail

log() { printf '[check-signature] %s\n' "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

mode=${1:-}
case $mode in
  signed) [ $# = 5 ] || { sed -n '4,5p' "$0" >&2; exit 2; } ;;
  unsigned) [ $# = 3 ] || { sed -n '4,5p' "$0" >&2; exit 2; } ;;
  *) sed -n '4,5p' "$0" >&2; exit 2 ;;
esac
build=$2 exe=$3
[ -f "$exe" ] || fail "$exe does not exist"
command -v x86_64-w64-mingw32-objdump >/dev/null || fail "the MinGW-w64 objdump is missing (tools/windows/setup-mingw.sh)"

# The certificate table: data directory entry 4 of the optional header,
# which objdump prints as "Entry 4 <file offset> <size> Security Directory".
security_directory() {
  local offset size
  read -r offset size < <(x86_64-w64-mingw32-objdump -p "$1" |
    awk '$1 == "Entry" && $2 == "4" && /Security Directory/ { print $3, $4; exit }')
  [ -n "${size:-}" ] || fail "$1: objdump shows no Security Directory entry"
  echo $((16#$offset)) $((16#$size))
}

if [ "$mode" = unsigned ]; then
  read -r _ size < <(security_directory "$exe")
  [ "${size:-x}" = 0 ] || fail "$exe carries a certificate table ($size bytes) though the build signs nothing"
  log "$exe: not signed, as configured"
  exit 0
fi

pkcs12=$4 password_file=$5
for tool in osslsigncode openssl; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing (tools/windows/setup-mingw.sh installs it)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/check-signature.XXXXXX")
trap 'rm -rf "$work"' EXIT

openssl pkcs12 -in "$pkcs12" -passin "file:$password_file" -nokeys -clcerts -out "$work/certificate.pem" 2>"$work/openssl.err" ||
  fail "cannot read the certificate of $pkcs12: $(cat "$work/openssl.err")"

verify() { osslsigncode verify -in "$1" -CAfile "$work/certificate.pem" >"$work/verify.out" 2>&1; }

verify "$exe" || { cat "$work/verify.out" >&2; fail "$exe: osslsigncode verify refuses the signature"; }
grep -Eiq 'digest algorithm *: *SHA256' "$work/verify.out" || { cat "$work/verify.out" >&2; fail "$exe: the signature's digest is not SHA-256"; }
log "$exe: signature verified (SHA-256)"

read -r table_offset table_size < <(security_directory "$exe")
[ "${table_size:-0}" -gt 0 ] || fail "$exe: no certificate table"
for at in 200 $((table_offset / 2)) $((table_offset - 16)); do
  cp "$exe" "$work/tampered.exe"
  byte=$(od -An -j "$at" -N1 -tu1 "$exe" | tr -d ' ')
  printf "\\x$(printf '%02x' $(((byte + 1) % 256)))" | dd of="$work/tampered.exe" bs=1 seek="$at" conv=notrunc status=none
  cmp -s "$exe" "$work/tampered.exe" && fail "could not change byte $at"
  if verify "$work/tampered.exe"; then
    cat "$work/verify.out" >&2
    fail "$exe: changing byte $at still verifies: the signature does not cover it"
  fi
  log "$exe: a copy with byte $at changed fails the check"
done

setup_name=$(cat "$exe.setup-name" 2>/dev/null) || fail "no record of the installer's product name beside $exe"
cmp -s "$exe" "$(dirname "$exe")/$setup_name" || fail "$setup_name is not the signed $exe"
log "$(dirname "$exe")/$setup_name: the same signed bytes"

# The password must not have reached any build file or log.
password=$(cat "$password_file")
[ -n "$password" ] || fail "$password_file is empty"
leaks=$(grep -rlF --include='*.ninja' --include='*.txt' --include='*.log' --include='*.cmake' --include='.ninja_log' \
  -- "$password" "$build" 2>/dev/null || true)
[ -z "$leaks" ] || fail "the signing password appears in: $leaks"
log "$build: the password is in no build file or log"
