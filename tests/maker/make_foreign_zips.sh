#!/usr/bin/env bash
# Writes two packages the way makers' own zip tools write them, both in the
# package layout of the made-up product Driftwood, with accented names in
# the content library and at the root:
#   zip-r-D.zip  `zip -r -D` of a package folder: no folder entries, names in
#                UTF-8 as the file system holds them;
#   cp437.zip    names stored in code page 437 without the UTF-8 flag, as
#                older Windows tools write them.
# usage: make_foreign_zips.sh OUTPUT_FOLDER
set -euo pipefail
out=${1:?usage: make_foreign_zips.sh OUTPUT_FOLDER}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# stage FOLDER E_ACUTE A_UMLAUT: the package tree, accented letters given as
# the bytes of the encoding wanted.
stage() {
  local root=$1 e=$2 a=$3 bundle="$1/AAX/Driftwood.aaxplugin"
  rm -rf "$root"
  mkdir -p "$root/metaData" "$root/VST 64bit" "$root/VST3 64bit" "$bundle/Contents/x64" "$root/ContentLibrary"
  printf 'Driftwood' >"$root/metaData/productName.txt"
  printf '' >"$root/metaData/FullName.txt"
  printf 'Standard' >"$root/metaData/productNameAdd.txt"
  printf '0.9.3' >"$root/metaData/version.txt"
  printf 'DRIFTWOOD LICENCE\r\n\r\nA made-up product for testing the installer.\r\n' >"$root/metaData/license.txt"
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="60"><rect width="200" height="60" fill="#C08040"/></svg>\n' \
    >"$root/metaData/logo.svg"
  printf 'Driftwood VST 64-bit plug-in\n' >"$root/VST 64bit/Driftwood.dll"
  printf 'Driftwood VST3 64-bit plug-in\n' >"$root/VST3 64bit/Driftwood.vst3"
  printf 'Driftwood AAX 64-bit plug-in\n' >"$bundle/Contents/x64/Driftwood.aaxplugin"
  printf '[.ShellClassInfo]\r\n' >"$bundle/desktop.ini"
  printf 'Hall impulse\n' >"$root/ContentLibrary/Caf${e} Hall.lumbra"
  printf 'Field impulse\n' >"$root/ContentLibrary/${a}hre im Wind.lumbra"
  printf 'Plain impulse\n' >"$root/ContentLibrary/Plain.lumbra"
  printf 'Read me\r\n' >"$root/Lies mich ${a}.txt"
}

stage "$out/stage-utf8" $'\xc3\xa9' $'\xc3\x84'
stage "$out/stage-cp437" $'\x82' $'\x8e'

rm -f "$out/zip-r-D.zip" "$out/cp437.zip"
(cd "$out/stage-utf8" && LC_ALL=C.UTF-8 zip -q -r -D -X "$out/zip-r-D.zip" .)
# In the C locale zip stores the names' bytes as they are, without the flag.
(cd "$out/stage-cp437" && LC_ALL=C zip -q -r -X "$out/cp437.zip" .)
