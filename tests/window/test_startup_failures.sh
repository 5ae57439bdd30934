#!/usr/bin/env bash
# Start-up with a broken package: every missing metadata entry is told in its
# own "Something went wrong" box and the program ends with the code of the
# last one (2000 productName, 2001 productNameAdd, 2002 version, 2003
# licenseTxt, 2004 logo). A good package ends with 0 when its window is
# closed or the licence is refused, and writes no settings then.
source "$(dirname "$0")/lib.sh"

TITLE="Something went wrong"

# capture_box FILE: the open box's picture without its frame, once painted.
capture_box() {
  wait_for_window "$TITLE" 30
  BOX=$WID
  wait_painted "$BOX"
  capture_window "$BOX" "$WORK/box-raw.png"
  convert "$WORK/box-raw.png" -shave 4x4 +repage "$1" || fail "could not crop $1"
}

answer_open_box() {
  press_until_gone "$BOX" Return || fail "box $1 of \"$TITLE\" stayed open after Return"
  blank_screen
}

# No metaData/version.txt: one box, "missing version", exit code 2002.
start_program Plugwright_no_version
capture_box "$WORK/missing-version.png"
screenshot 1-missing-version
answer_open_box 1
expect_no_window "$TITLE" 1
wait_exit 2002 30

# A good package closed through its window's close request (what a window
# manager's close button sends) ends with 0.
start_program Plugwright
wait_main_window
screenshot 2-licence
request_close "$MAIN"
wait_exit 0 30
[ ! -e "$SETTINGS_FILE" ] || fail "closing the licence screen wrote $SETTINGS_FILE"

# "Cancel" on the licence screen ends with 0 and writes nothing.
start_program Plugwright
wait_main_window
click_window_at "$MAIN" "$LEFT_BUTTON_X" "$BUTTONS_Y"
wait_exit 0 30
[ ! -e "$SETTINGS_FILE" ] || fail "Cancel on the licence screen wrote $SETTINGS_FILE"
[ -z "$(find "$WORK/wine" -mindepth 1 2>/dev/null)" ] || fail "Cancel on the licence screen created $(find "$WORK/wine" -mindepth 1 | head -3)"

# No metaData/ at all: five boxes, one after the other, each waiting for its
# answer; the last code wins.
start_program Plugwright_no_metadata
for n in 1 2 3 4 5; do
  end=$((SECONDS + 30))
  until [ -n "$(find_windows "$TITLE")" ]; do
    program_running || fail "the package without metaData/ showed $((n - 1)) of its 5 \"$TITLE\" boxes," \
      "then ended with exit code $(cat "$WORK/rc-$PROGRAM_RUN") without waiting for the others"
    [ $SECONDS -ge $end ] && fail "box $n of 5 did not appear within 30s"
    sleep "$POLL"
  done
  capture_box "$WORK/no-metadata-$n.png"
  if [ "$n" = 1 ]; then
    screenshot 3-no-metadata-first-box
    # The first one is about the product name, not the version.
    ! same_box "$WORK/no-metadata-1.png" "$WORK/missing-version.png" \
      || fail "the first box of the package without metaData/ is the \"missing version\" box"
  fi
  answer_open_box "$n"
  log "box $n of 5 answered"
done
expect_no_window "$TITLE" 1
wait_exit 2004 30

# The five boxes tell five different things; the third is the "missing
# version" box of the package without version.txt.
for a in 1 2 3 4 5; do
  for b in $(seq $((a + 1)) 5); do
    ! same_box "$WORK/no-metadata-$a.png" "$WORK/no-metadata-$b.png" \
      || fail "boxes $a and $b of the package without metaData/ show the same message"
  done
done
same_box "$WORK/no-metadata-3.png" "$WORK/missing-version.png" \
  || fail "the third box of the package without metaData/ is not the \"missing version\" box"

echo "PASS [$TEST_NAME]"
