#!/usr/bin/env bash
# The whole life of an installation on one prefix: install everything on an
# empty prefix, install again over a damaged installation, uninstall.
source "$(dirname "$0")/lib.sh"

# With an Avid plug-in folder the AAX row is ticked too: all six items go in.
mkdir -p "$AVID_FOLDER"

# check_installation: every item is on disk exactly as in the package.
check_installation() {
  local problems=0
  same_as_entry "VST 32bit/$PRODUCT.dll" "$VST32_FOLDER/$PRODUCT.dll" || problems=$((problems + 1))
  same_as_entry "VST 64bit/$PRODUCT.dll" "$VST64_FOLDER/$PRODUCT.dll" || problems=$((problems + 1))
  same_as_entry "VST3 32bit/$PRODUCT.vst3" "$VST3_32_FOLDER/$PRODUCT.vst3" || problems=$((problems + 1))
  same_as_entry "VST3 64bit/$PRODUCT.vst3" "$VST3_64_FOLDER/$PRODUCT.vst3" || problems=$((problems + 1))
  check_folder_item "ContentLibrary/" "$LIBRARY_ITEM" || problems=$((problems + 1))
  check_folder_item "AAX/$PRODUCT.aaxplugin/" "$AAX_ITEM" || problems=$((problems + 1))
  [ "$problems" = 0 ] || fail "$1: $problems installed items differ from the package (see above)"
  log "$1: all six items match the package"
}

# check_rows_status finished|blank: the six rows' status lines.
check_rows_status() {
  snap_main
  local row share
  for row in 0 1 2 3 4 5; do
    row_status_picture $row "$WORK/status-$row.png"
    share=$(bright_share "$WORK/status-$row.png")
    if [ "$1" = blank ]; then
      awk "BEGIN { exit !($share == 0) }" || fail "row $row shows a status before anything was done"
    else
      awk "BEGIN { exit !($share > 0.002) }" || fail "row $row shows no status after the run"
      images_alike "$WORK/status-0.png" "$WORK/status-$row.png" \
        || fail "row $row's status line differs from the content library's (all should read \"finished\")"
    fi
  done
}

# finish_run TITLE SHOT: the run's last box: photograph the rows beside it,
# answer it, and the program ends with 0.
finish_run() {
  wait_for_window "$1" 120
  local box=$WID
  wait_painted "$box"
  move_window_away "$box"
  park_mouse
  check_rows_status finished
  screenshot "$2"
  press_until_gone "$box" Return || fail "\"$1\" stayed open after Return"
  wait_exit 0 30
}

# --- install on an empty prefix ---------------------------------------------
start_program Plugwright
accept_licence
check_rows_status blank

# Nothing is installed yet, so Uninstall does nothing.
click_window_at "$MAIN" "$UNINSTALL_X" "$UNINSTALL_Y"
park_mouse
expect_no_window "Uninstalling: " 2

click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
park_mouse
answer_box "Please confirm the installation settings:" Return 1-confirm-installation
finish_run "Installation has finished!" 2-rows-after-installing
check_installation "first installation"

expect_location_keys ContentLibrary "$LIBRARY_FOLDER"
expect_location_keys VST_32 "$VST32_FOLDER"
expect_location_keys VST_64 "$VST64_FOLDER"
expect_location_keys VST3_32 "$VST3_32_FOLDER"
expect_location_keys VST3_64 "$VST3_64_FOLDER"
expect_location_keys AAX_64 "$AAX_FOLDER"
keys=$(grep -c '<VALUE name=' "$SETTINGS_FILE")
[ "$keys" = 12 ] || fail "the settings hold $keys values, expected 12 (two per target)"

# --- install again over a damaged installation -------------------------------
chmod -R u+w "$DRIVE_C"
echo "damaged" >"$VST3_64_FOLDER/$PRODUCT.vst3"
: >"$LIBRARY_ITEM/Hall 01.lumbra"
rm "$LIBRARY_ITEM/Plate 02.lumbra"
head -c 1000 /dev/urandom >"$AAX_ITEM/Contents/x64/$PRODUCT.aaxplugin"

start_program Plugwright
accept_licence

# An installation exists now: Uninstall asks; "Cancel" leaves all as it is.
click_window_at "$MAIN" "$UNINSTALL_X" "$UNINSTALL_Y"
park_mouse
answer_box "Uninstalling: " Escape 3-uninstall-offered
[ "$(cat "$VST3_64_FOLDER/$PRODUCT.vst3")" = damaged ] || fail "cancelling the uninstallation changed files"

click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
park_mouse
answer_box "Please confirm the installation settings:" Return
finish_run "Installation has finished!" 4-rows-after-reinstalling
check_installation "second installation"

# --- uninstall ---------------------------------------------------------------
head -c 5000 /dev/urandom >"$WORK/mine.wav"
cp "$WORK/mine.wav" "$LIBRARY_ITEM/mine.wav"
cp "$SETTINGS_FILE" "$WORK/settings-before-uninstall"

start_program Plugwright
accept_licence
click_window_at "$MAIN" "$UNINSTALL_X" "$UNINSTALL_Y"
park_mouse
answer_box "Uninstalling: " Return 5-confirm-uninstallation
finish_run "Uninstallation has finished!" 6-rows-after-uninstalling

for file in "$VST32_FOLDER/$PRODUCT.dll" "$VST64_FOLDER/$PRODUCT.dll" \
            "$VST3_32_FOLDER/$PRODUCT.vst3" "$VST3_64_FOLDER/$PRODUCT.vst3" "$AAX_ITEM"; do
  [ ! -e "$file" ] || fail "still there after uninstalling: $file"
done
while IFS= read -r entry; do
  [ ! -e "$LIBRARY_ITEM/$entry" ] || fail "library file still there after uninstalling: $entry"
done < <(entries_below "ContentLibrary/")
cmp -s "$WORK/mine.wav" "$LIBRARY_ITEM/mine.wav" || fail "the user's own mine.wav in the library was not kept"
[ "$(find "$LIBRARY_ITEM" -type f | wc -l)" = 1 ] || fail "the library holds more than the user's file: $(ls "$LIBRARY_ITEM")"
cmp -s "$WORK/settings-before-uninstall" "$SETTINGS_FILE" || fail "uninstalling changed the settings file"

echo "PASS [$TEST_NAME]"
