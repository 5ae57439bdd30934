#!/usr/bin/env bash
# A drive too small for what is ticked: "Install Now!" tells "Not Enough
# Space!" and installs nothing. The prefix's ProgramData becomes a 1 MiB
# tmpfs, where the content library cannot fit (the installer also keeps
# 10 MiB free on every drive); the plug-ins go to another file system.
# Unticking the library makes the same installation fit.
source "$(dirname "$0")/lib.sh"

skip() {
  echo "SKIP [$TEST_NAME]: $*"
  exit 0
}

[ "$(id -u)" = 0 ] || skip "mounting a small tmpfs needs root"
mkdir -p "$PROGRAM_DATA"
mount -t tmpfs -o size=1m tmpfs "$PROGRAM_DATA" 2>"$WORK/mount.err" \
  || skip "cannot mount a tmpfs here: $(cat "$WORK/mount.err")"
on_exit "umount '$PROGRAM_DATA' 2>/dev/null || umount -l '$PROGRAM_DATA'"
log "ProgramData is a 1 MiB tmpfs"

start_program Plugwright
accept_licence
click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
park_mouse
answer_box "Not Enough Space!" Return 1-not-enough-space
expect_no_window "Please confirm the installation settings:" 2
program_running || fail "the program ended after \"Not Enough Space!\""
installed=$(find "$DRIVE_C" -mindepth 1 -type f | head -5)
[ -z "$installed" ] || fail "files were written although there was not enough space: $installed"

# Without the library the plug-ins fit.
snap_main
row_tick_picture 1 "$WORK/tick-ticked.png"
click_row_tick 0
end=$((SECONDS + 10))
while :; do
  snap_main
  row_tick_picture 0 "$WORK/tick-library.png"
  ! images_alike "$WORK/tick-ticked.png" "$WORK/tick-library.png" && break
  [ $SECONDS -ge $end ] && fail "clicking the content library's tick box did not untick it"
  sleep "$POLL"
done
screenshot 2-library-unticked

click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
park_mouse
answer_box "Please confirm the installation settings:" Return 3-confirm-without-library
answer_box "Installation has finished!" Return
wait_exit 0 30

problems=0
same_as_entry "VST 32bit/$PRODUCT.dll" "$VST32_FOLDER/$PRODUCT.dll" || problems=1
same_as_entry "VST3 64bit/$PRODUCT.vst3" "$VST3_64_FOLDER/$PRODUCT.vst3" || problems=1
[ "$problems" = 0 ] || fail "the plug-ins were not installed once the library was unticked"
[ ! -e "$LIBRARY_ITEM" ] || fail "the unticked library was installed"
expect_location_keys VST3_64 "$VST3_64_FOLDER"
[ -z "$(settings_value "InstallLocation_ContentLibrary")" ] || fail "settings name a folder for the unticked library"

echo "PASS [$TEST_NAME]"
