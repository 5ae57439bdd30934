#!/usr/bin/env bash
# A place that cannot be written asks "An error has occurred" with Retry,
# Ignore and Cancel Installation. Root may write anywhere, so the obstacle
# is a regular file named "Common Files" in Program Files (x86): the VST3
# 32bit folder below it cannot be created, nor the plug-in in it. The row
# comes fourth of six, so the rows before it are done when it asks and
# Ignore has two rows left to go on with.
#
# The three-button box has no default button: "r" and "i" are the shortcut
# keys of Retry and Ignore, Escape is the one of Cancel Installation.
source "$(dirname "$0")/lib.sh"

PROMPT="An error has occurred"

block_vst3_32() {
  mkdir -p "$AVID_FOLDER" "$PROGRAM_FILES_X86"
  echo "not a folder" >"$PROGRAM_FILES_X86/Common Files"
}

# prompt_picture FILE: waits for the prompt and takes its picture.
prompt_picture() {
  wait_for_window "$PROMPT" 60
  PROMPT_WID=$WID
  wait_painted "$PROMPT_WID"
  capture_window "$PROMPT_WID" "$1"
}

# answer_prompt KEY: answers the open prompt and wipes its picture off the
# screen, so that the next prompt's picture cannot be this one's.
answer_prompt() {
  press_until_gone "$PROMPT_WID" "$1" || fail "\"$PROMPT\" stayed open after $1"
  blank_screen
  log "answered \"$PROMPT\" with $1"
}

# check_rows "FINISHED ROWS" "BLANK ROWS": the first rows read "finished"
# (alike and not blank), the second show nothing; others are not looked at.
check_rows() {
  snap_main
  local row share
  row_status_picture 0 "$WORK/status-reference.png"
  for row in $1; do
    row_status_picture $row "$WORK/status-$row.png"
    share=$(bright_share "$WORK/status-$row.png")
    awk "BEGIN { exit !($share > 0.002) }" && images_alike "$WORK/status-reference.png" "$WORK/status-$row.png" \
      || fail "row $row does not read \"finished\""
  done
  for row in $2; do
    row_status_picture $row "$WORK/status-$row.png"
    share=$(bright_share "$WORK/status-$row.png")
    awk "BEGIN { exit !($share == 0) }" || fail "row $row shows a status although it was not done"
  done
}

# Starts the program with the VST3 32bit folder blocked and confirms the
# installation, which then stops at the first failure prompt.
install_into_blocked_prefix() {
  block_vst3_32
  start_program Plugwright
  accept_licence
  click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
  park_mouse
  answer_box "Please confirm the installation settings:" Return
}

# --- Retry asks again, Ignore goes on ----------------------------------------
install_into_blocked_prefix

prompt_picture "$WORK/prompt-folder.png"
screenshot 1-prompt
answer_prompt r

# Retry tries the same folder again and fails the same way.
prompt_picture "$WORK/prompt-folder-again.png"
same_box "$WORK/prompt-folder.png" "$WORK/prompt-folder-again.png" \
  || fail "after Retry the prompt is not the same one again"
answer_prompt i

# Ignore goes on to writing the plug-in, which fails as well: a new message.
prompt_picture "$WORK/prompt-file.png"
! same_box "$WORK/prompt-folder.png" "$WORK/prompt-file.png" \
  || fail "after Ignore the same prompt came again (Ignore acted like Retry)"
screenshot 2-prompt-after-ignore
answer_prompt i

# Ignoring that too, the installation goes on with the last two rows.
wait_for_window "Installation has finished!" 60
BOX=$WID
move_window_away "$BOX"
park_mouse
check_rows "0 1 2 4 5" ""
screenshot 3-finished-after-ignoring
press_key_in "$BOX" Return
wait_exit 0 30

problems=0
same_as_entry "VST3 64bit/$PRODUCT.vst3" "$VST3_64_FOLDER/$PRODUCT.vst3" || problems=1
check_folder_item "AAX/$PRODUCT.aaxplugin/" "$AAX_ITEM" || problems=1
same_as_entry "VST 64bit/$PRODUCT.dll" "$VST64_FOLDER/$PRODUCT.dll" || problems=1
[ "$problems" = 0 ] || fail "the rows around the ignored one were not installed"
[ -f "$PROGRAM_FILES_X86/Common Files" ] || fail "the obstacle file was replaced"

# --- Cancel Installation stops at once ---------------------------------------
reset_prefix
install_into_blocked_prefix
prompt_picture "$WORK/prompt-cancel.png"
answer_prompt Escape

wait_for_window "Installation canceled!" 30
BOX=$WID
move_window_away "$BOX"
park_mouse
check_rows "0 1 2" "3 4 5"
screenshot 4-canceled
press_key_in "$BOX" Return
wait_exit 0 30

for item in "$VST3_64_FOLDER/$PRODUCT.vst3" "$AAX_ITEM"; do
  [ ! -e "$item" ] || fail "installed after Cancel Installation: $item"
done
same_as_entry "VST 64bit/$PRODUCT.dll" "$VST64_FOLDER/$PRODUCT.dll" || fail "a row before the failure was not installed"
expect_location_keys VST_64 "$VST64_FOLDER"
for key in VST3_32 VST3_64 AAX_64; do
  [ -z "$(settings_value "InstallLocation_$key")" ] || fail "settings name a folder for $key, which was not installed"
done

echo "PASS [$TEST_NAME]"
