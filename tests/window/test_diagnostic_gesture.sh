#!/usr/bin/env bash
# Ctrl + Alt + click on the header opens the "Setup Log" window with the
# system report, the command line and the setup log; a plain click does
# not. Its close button hides it and leaves the installer running.
source "$(dirname "$0")/lib.sh"

LOG_TITLE="Setup Log"

start_program Plugwright
wait_main_window
[ -z "$(find_windows "$LOG_TITLE")" ] || fail "\"$LOG_TITLE\" is open at start"

click_window_at "$MAIN" "$HEADER_X" "$HEADER_Y"
park_mouse
expect_no_window "$LOG_TITLE" 1

xdotool keydown ctrl alt
xdotool mousemove --window "$MAIN" "$HEADER_X" "$HEADER_Y" click 1
xdotool keyup ctrl alt
park_mouse
wait_for_window "$LOG_TITLE" 15
LOG_WID=$WID
wait_painted "$LOG_WID"
screenshot 1-setup-log

# Copy the whole text out of the window through the clipboard.
copied=no
for attempt in 1 2 3; do
  click_window_at "$LOG_WID" 200 200
  press_key_in "$LOG_WID" ctrl+a
  press_key_in "$LOG_WID" ctrl+c
  end=$((SECONDS + 5))
  while [ $SECONDS -lt $end ]; do
    if read_clipboard >"$WORK/setup-log.txt" 2>"$WORK/clipboard.err" && grep -q "CommandLine:" "$WORK/setup-log.txt"; then
      copied=yes
      break 2
    fi
    sleep "$POLL"
  done
done
[ "$copied" = yes ] || fail "could not copy the Setup Log's text: $(cat "$WORK/clipboard.err") $(head -c 200 "$WORK/setup-log.txt")"
cp "$WORK/setup-log.txt" "$SHOT_DIR/$TEST_NAME-setup-log.txt"

version=$(unzip -p "$PACKAGE_ZIP" metaData/version.txt)
for line in "ProductName: $PRODUCT" "Version: $version" "Operating system:" \
            "VST3 64bit/$PRODUCT.vst3" "ContentLibrary/Hall 01.lumbra" "metaData/license.txt"; do
  grep -qF "$line" "$WORK/setup-log.txt" || fail "the Setup Log lacks \"$line\" (it holds: $(head -c 300 "$WORK/setup-log.txt"))"
done
entries=$(unzip -Z1 "$PACKAGE_ZIP" | wc -l)
listed=$(unzip -Z1 "$PACKAGE_ZIP" | grep -cxFf - <(tr -d '\r' <"$WORK/setup-log.txt"))
[ "$listed" = "$entries" ] || fail "the Setup Log lists $listed of the package's $entries entries"

# Its close button hides it; the installer goes on.
request_close "$LOG_WID"
wait_window_gone "$LOG_WID" 15 || fail "\"$LOG_TITLE\" stayed open after its close request"
program_running || fail "closing \"$LOG_TITLE\" ended the program"
window_viewable "$MAIN" || fail "closing \"$LOG_TITLE\" hid the main window"

request_close "$MAIN"
wait_exit 0 30

echo "PASS [$TEST_NAME]"
