#!/usr/bin/env bash
# Checks the identity of a Windows installer with icoutils' wrestool and
# icotool: the fields of its version resource, the pictures of its icon, and
# the copy named after the product.
#
# Usage: tools/windows/check-identity.sh EXE PRODUCT FULL_NAME VERSION_TEXT A.B.C.D [SIZE:X,Y:RRGGBB]...
#
#   - the version resource's strings: CompanyName "Tessarine", FileDescription
#     "PRODUCT Installer", ProductName and InternalName PRODUCT, FullName
#     FULL_NAME, FileVersion and ProductVersion VERSION_TEXT, OriginalFilename
#     "PRODUCT-VERSION_TEXT-Setup.exe"; its numeric file and product versions
#     A.B.C.D;
#   - the icon: 16, 32, 48 and 256 pixel pictures, each 32 bits deep and
#     stored as PNG, none of them empty; each SIZE:X,Y:RRGGBB names a pixel
#     of the SIZE picture and its colour (within a small tolerance);
#   - "PRODUCT-VERSION_TEXT-Setup.exe" beside EXE, the same bytes as EXE,
#     both executable.
# Prints what it found; exits 1 with the reason on the first failed check.
set -euo pipefail

log() { printf '[check-identity] %s\n' "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

[ $# -ge 5 ] || { sed -n '5p' "$0" >&2; exit 2; }
exe=$1 product=$2 full_name=$3 version_text=$4 version_numbers=$5
shift 5
for tool in wrestool icotool convert od iconv cmp; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing (tools/windows/setup-mingw.sh installs icoutils)"
done
[ -f "$exe" ] || fail "$exe does not exist"

work=$(mktemp -d "${TMPDIR:-/tmp}/check-identity.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- the version resource ------------------------------------------------------
wrestool -x --raw -t 16 "$exe" >"$work/version.bin" 2>"$work/wrestool.err" || true
[ -s "$work/version.bin" ] || fail "$exe: wrestool finds no version resource ($(cat "$work/wrestool.err"))"

# The resource as 16-bit words; VS_VERSIONINFO is a tree of nodes:
# wLength, wValueLength, wType (1: text), a zero-ended UTF-16 key, padding
# to 32 bits, the value, padding, the children.
words=($(od -An -v -tu2 "$work/version.bin"))
align() { echo $((($1 + 3) / 4 * 4)); }
# utf16 START COUNT: COUNT code units from byte START as UTF-8, up to a zero.
utf16() {
  local i unit bytes=""
  for ((i = $1 / 2; i < $1 / 2 + $2; i++)); do
    unit=${words[$i]:-0}
    [ "$unit" = 0 ] && break
    bytes+=$(printf '\\x%02x\\x%02x' $((unit & 255)) $((unit >> 8)))
  done
  printf "$bytes" | iconv -f UTF-16LE -t UTF-8
}
key_units() { local i=$(($1 / 2)) n=0; while [ "${words[$((i + n))]:-0}" != 0 ]; do n=$((n + 1)); done; echo "$n"; }

declare -A strings
fixed_start=""
# walk OFFSET DEPTH
walk() {
  local at=$1 depth=$2 length value_length type key_length key value_at child end
  length=${words[$((at / 2))]}
  value_length=${words[$((at / 2 + 1))]}
  type=${words[$((at / 2 + 2))]}
  key_length=$(key_units $((at + 6)))
  key=$(utf16 $((at + 6)) "$key_length")
  value_at=$(align $((at + 6 + 2 * key_length + 2)))
  if [ "$depth" = 0 ]; then
    fixed_start=$value_at
  elif [ "$depth" = 3 ] && [ "$type" = 1 ]; then
    strings[$key]=$(utf16 "$value_at" "$value_length")
  fi
  if [ "$type" = 1 ]; then child=$(align $((value_at + 2 * value_length)));
  else child=$(align $((value_at + value_length))); fi
  end=$((at + length))
  while [ "$child" -lt "$end" ]; do
    [ "${words[$((child / 2))]:-0}" -gt 0 ] || break
    walk "$child" $((depth + 1))
    child=$(align $((child + ${words[$((child / 2))]})))
  done
}
walk 0 0

# VS_FIXEDFILEINFO: signature 0xFEEF04BD, then the file and product
# versions as two 32-bit halves each: (a << 16 | b), (c << 16 | d).
[ -n "$fixed_start" ] && [ "${words[$((fixed_start / 2))]}" = $((0x04BD)) ] && [ "${words[$((fixed_start / 2 + 1))]}" = $((0xFEEF)) ] ||
  fail "$exe: the version resource has no VS_FIXEDFILEINFO"
numbers() { local w=$((fixed_start / 2 + $1)); echo "${words[$((w + 1))]}.${words[$w]}.${words[$((w + 3))]}.${words[$((w + 2))]}"; }
[ "$(numbers 4)" = "$version_numbers" ] || fail "$exe: FILEVERSION is $(numbers 4), expected $version_numbers"
[ "$(numbers 8)" = "$version_numbers" ] || fail "$exe: PRODUCTVERSION is $(numbers 8), expected $version_numbers"
log "$exe: file and product version $version_numbers"

setup_name="$product-$version_text-Setup.exe"
expect_string() {
  [ "${strings[$1]+set}" = set ] || fail "$exe: the version resource has no $1"
  [ "${strings[$1]}" = "$2" ] || fail "$exe: $1 is '${strings[$1]}', expected '$2'"
  log "$exe: $1 '$2'"
}
expect_string CompanyName Tessarine
expect_string FileDescription "$product Installer"
expect_string ProductName "$product"
expect_string InternalName "$product"
expect_string FullName "$full_name"
expect_string FileVersion "$version_text"
expect_string ProductVersion "$version_text"
expect_string OriginalFilename "$setup_name"

# --- the icon ---------------------------------------------------------------------
wrestool -x -t 14 "$exe" >"$work/icon.ico" 2>"$work/wrestool.err" || true
[ -s "$work/icon.ico" ] || fail "$exe: wrestool finds no icon ($(cat "$work/wrestool.err"))"
listing=$(icotool -l "$work/icon.ico") || fail "$exe: icotool cannot read the icon"
mkdir "$work/pictures"
icotool -x -o "$work/pictures" "$work/icon.ico" || fail "$exe: icotool cannot extract the icon's pictures"
for size in 16 32 48 256; do
  line=$(grep -E -- "--icon .*--width=$size --height=$size " <<<"$listing") || fail "$exe: no $size x $size picture in the icon: $listing"
  [[ $line == *"--bit-depth=32"* ]] || fail "$exe: the $size pixel picture is not 32 bits deep: $line"
  index=$(sed -n 's/.*--index=\([0-9]*\).*/\1/p' <<<"$line")
  cp "$work/pictures/icon_${index}_${size}x${size}x32.png" "$work/$size.png" || fail "$exe: icotool extracted no $size pixel picture"
  [ "$(convert "$work/$size.png" -format '%w %h %[channels]' info:)" = "$size $size srgba" ] ||
    fail "$exe: the $size pixel picture is $(convert "$work/$size.png" -format '%w %h %[channels]' info:)"
  [ "$(convert "$work/$size.png" -alpha extract -format '%[fx:maxima]' info:)" != 0 ] ||
    fail "$exe: the $size pixel picture is empty"
done
# Each entry of the icon file is a PNG stream (8 bytes \x89PNG\r\n\x1a\n).
count=$(od -An -j4 -N2 -tu2 "$work/icon.ico" | tr -d ' ')
[ "$count" = 4 ] || fail "$exe: the icon holds $count pictures, expected 4"
for ((i = 0; i < count; i++)); do
  offset=$(od -An -j $((6 + 16 * i + 12)) -N4 -tu4 "$work/icon.ico" | tr -d ' ')
  [ "$(od -An -j "$offset" -N8 -tx1 "$work/icon.ico" | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "$exe: picture $((i + 1)) of the icon is not PNG-compressed"
done
log "$exe: icon with 16, 32, 48 and 256 pixel PNG pictures, 32 bits deep"

for pixel in "$@"; do
  [[ $pixel =~ ^([0-9]+):([0-9]+),([0-9]+):([0-9a-fA-F]{6})$ ]] || fail "bad pixel argument '$pixel'"
  size=${BASH_REMATCH[1]} x=${BASH_REMATCH[2]} y=${BASH_REMATCH[3]} want=${BASH_REMATCH[4],,}
  got=$(convert "$work/$size.png" -crop "1x1+$x+$y" +repage -alpha off -depth 8 txt:- | sed -n '2s/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p')
  got=${got,,}
  distance=0
  for c in 0 2 4; do
    d=$((16#${got:$c:2} - 16#${want:$c:2}))
    distance=$((distance + (d < 0 ? -d : d)))
  done
  [ "$distance" -le 24 ] || fail "$exe: pixel $x,$y of the $size pixel picture is #$got, expected #$want"
  log "$exe: pixel $x,$y of the $size pixel picture is #$got"
done

# --- the copy named after the product ----------------------------------------------
copy="$(dirname "$exe")/$setup_name"
[ -f "$copy" ] || fail "no $copy beside $exe"
cmp -s "$exe" "$copy" || fail "$copy differs from $exe"
[ -x "$exe" ] && [ -x "$copy" ] || fail "$exe and $copy must both be executable"
log "$copy: the same bytes as $(basename "$exe")"
