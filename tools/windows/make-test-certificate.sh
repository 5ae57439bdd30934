#!/usr/bin/env bash
# Makes a throw-away self-signed code-signing certificate for the signing
# tests, unless FOLDER already holds one:
#
#   tools/windows/make-test-certificate.sh FOLDER
#
# FOLDER/test-signing.p12       certificate and key (PKCS#12)
# FOLDER/test-signing.password  its random password (no line end, mode 600)
#
# The password goes to openssl through files only, never on a command line.
# Prints the two paths. Never ship anything signed with it.
set -euo pipefail

[ $# = 1 ] || { echo "usage: $0 FOLDER" >&2; exit 2; }
mkdir -p "$1"
folder=$(cd "$1" && pwd)
p12=$folder/test-signing.p12
password=$folder/test-signing.password
if [ -s "$p12" ] && [ -s "$password" ]; then
  printf '%s\n%s\n' "$p12" "$password"
  exit 0
fi

command -v openssl >/dev/null || { echo "$0: openssl is missing (tools/windows/setup-mingw.sh installs it)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/test-certificate.XXXXXX")
trap 'rm -rf "$work"' EXIT
umask 077

openssl rand -hex 24 | tr -d '\n' >"$work/password"
openssl req -x509 -newkey rsa:2048 -sha256 -days 3650 -nodes -batch \
  -subj "/CN=Plugwright test signing (throw-away)/O=Tessarine" \
  -addext "basicConstraints=critical,CA:FALSE" \
  -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" \
  -keyout "$work/key.pem" -out "$work/certificate.pem" 2>"$work/openssl.log" ||
  { cat "$work/openssl.log" >&2; exit 1; }
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/certificate.pem" \
  -name "Plugwright test signing" -passout "file:$work/password" -out "$work/test-signing.p12" 2>"$work/openssl.log" ||
  { cat "$work/openssl.log" >&2; exit 1; }

mv "$work/password" "$password"
mv "$work/test-signing.p12" "$p12"
printf '%s\n%s\n' "$p12" "$password"
