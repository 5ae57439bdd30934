#!/usr/bin/env bash
# Links that a standard user planted where the elevated installer works:
# inside the content library and the AAX bundle, and in the library's own
# place. The uninstallation and the reinstallation remove the links, never
# what they point to, and install real folders.
#
# Under Wine a Unix link to a folder is a reparse point, as a junction is on
# Windows, but no Windows call can delete it: there the removal of a link
# fails like any locked folder (the failure prompt, answered with Ignore),
# the links stay, and the extraction refuses to write through the library's
# link. What lies behind the links is untouched either way.
source "$(dirname "$0")/lib.sh"

mkdir -p "$AVID_FOLDER"

# Somebody's own files, named like the ones the library's searches pick.
OUTSIDE="$DRIVE_C/users/admin/Private"
plant_outside() {
  mkdir -p "$OUTSIDE/deep"
  echo keep >"$OUTSIDE/notes.txt"
  echo keep >"$OUTSIDE/impulse.lumbra"
  echo keep >"$OUTSIDE/deep/older.lumbra_relocated"
  for i in $(seq 200); do echo keep >"$OUTSIDE/deep/s$i.bin"; done
}
check_outside() {
  local n
  n=$(grep -rlx keep "$OUTSIDE" 2>/dev/null | wc -l)
  [ "$n" = 203 ] || fail "$1: $n of the 203 files behind the links are left"
  log "$1: every file behind the links is still there"
}

run_and_finish() {   # run_and_finish BUTTON_X BUTTON_Y CONFIRM_TITLE FINISHED_TITLE
  click_window_at "$MAIN" "$1" "$2"
  park_mouse
  answer_box "$3" Return
  answer_box "$4" Return
  wait_exit 0 30
}

# --- install, then plant links inside the items -----------------------------
start_program Plugwright
accept_licence
run_and_finish "$RIGHT_BUTTON_X" "$BUTTONS_Y" "Please confirm the installation settings:" "Installation has finished!"

plant_outside
chmod -R u+w "$DRIVE_C"
ln -s "$OUTSIDE" "$LIBRARY_ITEM/Presets"
ln -s "$OUTSIDE" "$AAX_ITEM/Contents/Samples"

start_program Plugwright
accept_licence
if [ "$EXE_RUNNER" = wine ]; then
  click_window_at "$MAIN" "$UNINSTALL_X" "$UNINSTALL_Y"
  park_mouse
  answer_box "Uninstalling: " Return
  answer_box "An error has occurred" i   # the AAX bundle's link cannot be deleted
  answer_box "Uninstallation has finished!" Return
  wait_exit 0 30
  check_outside "uninstall"
  [ -z "$(find "$LIBRARY_ITEM" -name '*.lumbra' -not -path '*/Presets/*')" ] || fail "the library's own files are still there"
else
  run_and_finish "$UNINSTALL_X" "$UNINSTALL_Y" "Uninstalling: " "Uninstallation has finished!"
  check_outside "uninstall"
  [ ! -e "$LIBRARY_ITEM/Presets" ] && [ ! -L "$LIBRARY_ITEM/Presets" ] || fail "the link inside the library is still there"
  [ ! -e "$AAX_ITEM" ] && [ ! -L "$AAX_ITEM" ] || fail "the AAX bundle (with its link) is still there"
fi

# --- the library's own place is a link: reinstall -----------------------------
rm -rf "$LIBRARY_ITEM"
ln -s "$OUTSIDE" "$LIBRARY_ITEM"

start_program Plugwright
accept_licence
if [ "$EXE_RUNNER" = wine ]; then
  click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
  park_mouse
  answer_box "Please confirm the installation settings:" Return
  answer_box "An error has occurred" i   # the library's link cannot be deleted
  answer_box "Error" Return              # ... and the extraction will not write through it
  answer_box "An error has occurred" i   # the AAX bundle left by the uninstallation, with its link
  answer_box "Installation has finished!" Return
  wait_exit 0 30
  check_outside "reinstall over a linked library"
  [ ! -e "$OUTSIDE/Hall.lumbra" ] || fail "the installation wrote through the library's link"
else
  run_and_finish "$RIGHT_BUTTON_X" "$BUTTONS_Y" "Please confirm the installation settings:" "Installation has finished!"
  check_outside "reinstall over a linked library"
  [ -d "$LIBRARY_ITEM" ] && [ ! -L "$LIBRARY_ITEM" ] || fail "the library is not a real folder after reinstalling"
  check_folder_item "ContentLibrary/" "$LIBRARY_ITEM" || fail "the reinstalled library differs from the package"
fi

echo "PASS [$TEST_NAME]"
