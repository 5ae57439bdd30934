#!/usr/bin/env bash
# After "I Agree" the licence fades and six rows appear: all ticked except
# the AAX row when no Avid plug-in folder exists. A package without its
# "VST3 64bit/" folder stops there with "Internal Error" and exit code 3000,
# with or without an Avid plug-in folder to search.
source "$(dirname "$0")/lib.sh"

# Rows on an empty prefix: the AAX row is the only unticked one.
start_program Plugwright
accept_licence
screenshot 1-rows-empty-prefix

for row in 0 1 2 3 4 5; do
  colour=$(row_colour $row)
  [ -n "$colour" ] && [ "$colour" != "0,31,54" ] || fail "row $row is not drawn (colour '$colour' at its middle)"
  row_tick_picture $row "$WORK/tick-$row.png"
done
for row in 1 2 3 4; do
  images_alike "$WORK/tick-0.png" "$WORK/tick-$row.png" \
    || fail "row $row's tick box differs from the content library's: it should be ticked as well"
done
! images_alike "$WORK/tick-0.png" "$WORK/tick-5.png" \
  || fail "the AAX row is ticked although no Avid plug-in folder exists"

# Ticking it by hand turns it into the same picture as the others.
click_row_tick 5
end=$((SECONDS + 10))
while :; do
  snap_main
  row_tick_picture 5 "$WORK/tick-5-clicked.png"
  images_alike "$WORK/tick-0.png" "$WORK/tick-5-clicked.png" && break
  [ $SECONDS -ge $end ] && fail "clicking the AAX row's tick box did not tick it"
  sleep "$POLL"
done
screenshot 2-aax-ticked-by-hand

# No installation exists, so Uninstall is disabled: clicking it asks nothing.
click_window_at "$MAIN" "$UNINSTALL_X" "$UNINSTALL_Y"
expect_no_window "Uninstalling: " 2

click_window_at "$MAIN" "$LEFT_BUTTON_X" "$BUTTONS_Y"
wait_exit 0 30
[ ! -e "$SETTINGS_FILE" ] || fail "Cancel after preparing the rows wrote $SETTINGS_FILE"
[ -z "$(find "$DRIVE_C" -mindepth 1 -type f 2>/dev/null)" ] || fail "Cancel left files in drive C"

# With an Avid plug-in folder the AAX row stays ticked.
mkdir -p "$AVID_FOLDER"
start_program Plugwright
accept_licence
row_tick_picture 0 "$WORK/tick-0-avid.png"
row_tick_picture 5 "$WORK/tick-5-avid.png"
images_alike "$WORK/tick-0-avid.png" "$WORK/tick-5-avid.png" \
  || fail "the AAX row is unticked although $AVID_FOLDER exists"
screenshot 3-rows-with-avid-folder
click_window_at "$MAIN" "$LEFT_BUTTON_X" "$BUTTONS_Y"
wait_exit 0 30

# A package without "VST3 64bit/": preparing the rows finds the item missing.
reset_prefix
start_program Plugwright_no_vst3_64
wait_main_window
click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
answer_box "Internal Error" Return 4-internal-error
wait_exit 3000 30

# The same on a machine with an Avid plug-in folder, where the AAX row,
# prepared after the failing one, searches that folder for an earlier
# installation: the program must still end with 3000.
reset_prefix
mkdir -p "$AVID_FOLDER"
start_program Plugwright_no_vst3_64
wait_main_window
click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
answer_box "Internal Error" Return
wait_exit 3000 15

echo "PASS [$TEST_NAME]"
