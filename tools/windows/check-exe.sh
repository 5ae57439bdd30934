#!/usr/bin/env bash
# Checks a cross-built Windows executable of the installer:
#   - a PE32 (i386) or PE32+ (x86-64) GUI program, as ARCH says;
#   - the i386 one large-address-aware (4 GB of address space on 64-bit Windows);
#   - an RT_MANIFEST resource with id 1 (CREATEPROCESS_MANIFEST_RESOURCE_ID)
#     whose manifest asks for requireAdministrator;
#   - imports only from DLLs that come with Windows, and by name only from
#     the KnownDLLs (the others are delay-loaded from System32).
#
# Usage: tools/windows/check-exe.sh i686|x86_64 EXE
#
# Needs `file` and the MinGW-w64 objdump of ARCH (tools/windows/setup-mingw.sh).
# Prints what it found; exits 1 with the reason on the first failed check.
set -euo pipefail

log() { printf '[check-exe] %s\n' "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

[ $# = 2 ] || { echo "usage: $0 i686|x86_64 EXE" >&2; exit 2; }
arch=$1
exe=$2
case $arch in
  i686|x86_64) ;;
  *) echo "usage: $0 i686|x86_64 EXE" >&2; exit 2 ;;
esac
objdump=$arch-w64-mingw32-objdump
command -v "$objdump" >/dev/null || fail "$objdump missing: run tools/windows/setup-mingw.sh"
command -v file >/dev/null || fail "the 'file' tool is missing"
[ -f "$exe" ] || fail "$exe does not exist"

# DLLs every supported Windows version has; anything else (libstdc++-6.dll,
# libwinpthread-1.dll, zlib1.dll, ...) would have to be shipped and is refused.
declare -A system_dll
for dll in kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 comdlg32 \
           comctl32 imm32 shlwapi version wininet ws2_32 wsock32 rpcrt4 winmm \
           dxgi msvcrt uxtheme dwmapi crypt32 secur32 setupapi userenv; do
  system_dll[$dll.dll]=1
done
# Of those, the ones Windows loads from System32 only (KnownDLLs). It looks
# for any other imported DLL in the executable's folder first, and the
# installer starts with administrator rights from a downloads folder: the
# others must be delay-loaded (cmake/delay_load.cmake), never imported by name.
declare -A known_dll
for dll in kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 comdlg32 imm32 \
           shlwapi ws2_32 rpcrt4 msvcrt combase sechost setupapi shcore psapi \
           normaliz nsi wldap32 imagehlp clbcatq msctf; do
  known_dll[$dll.dll]=1
done

# --- machine and subsystem ---------------------------------------------------
description=$(file -b "$exe")
case $arch in
  i686) [[ $description == "PE32 executable (GUI) Intel 80386"* ]] ||
    fail "$exe: expected a PE32 (i386) GUI executable, file says: $description" ;;
  x86_64) [[ $description == "PE32+ executable (GUI) x86-64"* ]] ||
    fail "$exe: expected a PE32+ (x86-64) GUI executable, file says: $description" ;;
esac
log "$exe: $description"

headers=$("$objdump" -p "$exe") || fail "$objdump cannot read $exe"
grep -q '^Subsystem[[:space:]]*00000002' <<<"$headers" ||
  fail "$exe: the optional header does not name the Windows GUI subsystem (2)"

# IMAGE_FILE_LARGE_ADDRESS_AWARE (0x0020) in the file header's characteristics.
if [ "$arch" = i686 ]; then
  characteristics=$(awk '$1 == "Characteristics" { print $2; exit }' <<<"$headers")
  [[ ${characteristics:-} =~ ^0x[0-9a-fA-F]+$ ]] || fail "$exe: no Characteristics in the file header"
  (( characteristics & 0x20 )) ||
    fail "$exe: not large-address-aware (characteristics $characteristics): the program would have 2 GB of address space only"
  log "$exe: large-address-aware (characteristics $characteristics)"
fi

# --- the manifest -----------------------------------------------------------
# objdump indents the resource tree by level: type, name, language, leaf.
# The leaf under type 24 (RT_MANIFEST), name 1 gives the data's address
# (relative to the image base) and size.
read -r manifest_rva manifest_size < <(awk '
  /^The \.rsrc Resource Directory section:/ { in_rsrc = 1; next }
  !in_rsrc { next }
  /^[0-9a-f]+   Entry: ID: / { type = $4 }
  /^[0-9a-f]+     Entry: ID: / { name = $4 }
  /Leaf: Addr: / && type == "0x000018," && name == "0x000001," {
    addr = $4; size = $6; sub(/,$/, "", addr); sub(/,$/, "", size)
    print addr, size; exit
  }' <<<"$headers") || true
[ -n "${manifest_rva:-}" ] || fail "$exe: no RT_MANIFEST resource with id 1"

# The section holding that address turns it into a file offset.
image_base=$(awk '$1 == "ImageBase" { print $2; exit }' <<<"$headers")
[ -n "$image_base" ] || fail "$exe: no ImageBase in the optional header"
offset=""
while read -r index _ size vma _ file_offset _; do
  [[ $index =~ ^[0-9]+$ ]] || continue
  start=$((16#$vma - 16#$image_base))
  if [ $((manifest_rva)) -ge "$start" ] && [ $((manifest_rva)) -lt $((start + 16#$size)) ]; then
    offset=$((16#$file_offset + manifest_rva - start))
    break
  fi
done < <("$objdump" -h "$exe")
[ -n "$offset" ] || fail "$exe: the manifest's address $manifest_rva lies in no section"
manifest=$(dd if="$exe" iflag=skip_bytes,count_bytes skip="$offset" count=$((manifest_size)) bs=64K status=none | tr -d '\0')
grep -q '<assembly' <<<"$manifest" || fail "$exe: the RT_MANIFEST resource holds no manifest: ${manifest:0:80}"
grep -Eq "<requestedExecutionLevel[^>]*level=[\"']requireAdministrator[\"']" <<<"$manifest" ||
  fail "$exe: the manifest does not ask for requireAdministrator"
log "$exe: manifest resource asks for requireAdministrator ($((manifest_size)) bytes)"

# --- imports ----------------------------------------------------------------
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || fail "$exe: no import table found"
not_windows=() not_known=()
for dll in $imports; do
  [[ $dll == api-ms-win-* ]] && continue
  if [ -z "${system_dll[$dll]:-}" ]; then
    not_windows+=("$dll")
  elif [ -z "${known_dll[$dll]:-}" ]; then
    not_known+=("$dll")
  fi
done
[ "${#not_windows[@]}" = 0 ] || fail "$exe imports DLLs that Windows does not provide: ${not_windows[*]}"
log "$exe: imports only system DLLs: $(echo $imports)"
[ "${#not_known[@]}" = 0 ] ||
  fail "$exe imports DLLs by name that Windows would look for beside it first (not KnownDLLs): ${not_known[*]}; delay-load them"
log "$exe: imports by name only KnownDLLs"

log "$exe: $(stat -c %s "$exe") bytes"
