#!/usr/bin/env bash
# Exit codes of the Windows program under Wine. A good package ends with 0
# when the licence is refused or the window is closed, and writes nothing
# then. Broken packages end with the code of their message: 2002 when
# metaData/version.txt is missing ("Something went wrong"), 3000 when an
# item is missing ("Internal Error" after "I Agree"); Wine passes on the low
# 8 bits, as Linux does.
#
# The Windows build makes no installers of broken packages, so the broken
# ones are copies of Plugwright.exe in which one entry of the embedded
# package is renamed: same length, so every offset, size and CRC-32 of the
# archive stays valid, and the program just does not find the entry.
#
# Run as PLUGWRIGHT_EXE_RUNNER=wine PLUGWRIGHT_EXE_DIR=<Windows build> bash
# test_exit_codes.sh BUILD_DIR.
source "$(dirname "$0")/../lib.sh"

[ "$EXE_RUNNER" = wine ] || fail "this test drives the Windows build: set PLUGWRIGHT_EXE_RUNNER=wine"

# make_variant NAME FROM TO: $WORK/NAME.exe, a copy of Plugwright.exe whose
# package names the entry FROM as TO (of the same length).
make_variant() {
  local name=$1 from=$2 to=$3 exe="$WORK/$1.exe" at patched=0
  [ "${#from}" = "${#to}" ] || fail "make_variant: '$from' and '$to' differ in length"
  cp "$EXE_DIR/Plugwright.exe" "$exe" || fail "could not copy Plugwright.exe"
  # The name is in the local header and in the central directory; the
  # program's own code may hold it too, outside the package, and keeps it.
  while IFS=: read -r at _; do
    [ "$at" -ge "$PACKAGE_START" ] && [ "$at" -lt "$PACKAGE_END" ] || continue
    printf '%s' "$to" | dd of="$exe" bs=1 seek="$at" conv=notrunc status=none || fail "could not patch $exe"
    patched=$((patched + 1))
  done < <(LC_ALL=C grep -obUaF -- "$from" "$EXE_DIR/Plugwright.exe")
  [ "$patched" = 2 ] || fail "$from occurs $patched times in the package, expected twice (local header, central directory)"

  # The archive must still be sound, with the entry renamed and nothing else.
  dd if="$exe" of="$WORK/$name.zip" iflag=skip_bytes,count_bytes skip="$PACKAGE_START" \
    count=$((PACKAGE_END - PACKAGE_START)) bs=1M status=none || fail "could not read the package of $name.exe"
  unzip -tqq "$WORK/$name.zip" >/dev/null 2>&1 || fail "the package of $name.exe no longer tests sound"
  diff <(unzip -Z1 "$PACKAGE_ZIP" | sed "s|^$(regex_quote "$from")\$|$to|") <(unzip -Z1 "$WORK/$name.zip") >/dev/null \
    || fail "the package of $name.exe differs from the original by more than the renamed entry"
  log "made $name.exe: $from is $to"
}

nothing_written() {
  [ ! -e "$SETTINGS_FILE" ] || fail "$1 wrote $SETTINGS_FILE"
  local place
  for place in "$PROGRAM_DATA/$MAKER" "$VST32_FOLDER" "$VST64_FOLDER" "$VST3_32_FOLDER" "$VST3_64_FOLDER" "$AAX_FOLDER"; do
    [ ! -e "$place" ] || fail "$1 created $place"
  done
}

make_variant no-version "metaData/version.txt" "metaData/version.old"
make_variant no-vst3-64 "VST3 64bit/$PRODUCT.vst3" "VST3 64bit/$PRODUCT.vst_"

# "Cancel" on the licence screen: 0.
start_program Plugwright
wait_main_window
screenshot 1-licence
click_window_at "$MAIN" "$LEFT_BUTTON_X" "$BUTTONS_Y"
wait_exit 0 30
nothing_written "Cancel on the licence screen"

# A close request to the window (a window manager's close button): 0.
start_program Plugwright
wait_main_window
request_close "$MAIN"
wait_exit 0 30
nothing_written "closing the licence screen"

# No metaData/version.txt: one box, then 2002.
start_program "$WORK/no-version.exe"
answer_box "Something went wrong" Return 2-missing-version
expect_no_window "Something went wrong" 1
wait_exit 2002 30

# No "VST3 64bit/<product>.vst3": preparing the rows after "I Agree" finds
# the item missing, tells "Internal Error" and ends with 3000.
start_program "$WORK/no-vst3-64.exe"
wait_main_window
click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
park_mouse
answer_box "Internal Error" Return 3-internal-error
wait_exit 3000 30
nothing_written "the package without its VST3 64bit plug-in"

echo "PASS [$TEST_NAME]"
