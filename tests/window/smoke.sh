#!/usr/bin/env bash
# Window smoke test: runs the real program in a window under Xvfb, clicks the test scene's button
# with the real pointer, and checks the log line and the snapshot's pixels.
# Usage: smoke.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2
XVFB_FIRST=91 XVFB_LAST=160
. "$(dirname "$0")/xvfb.sh"

start_program --scene test
# The test button sits 300 canvas units below the centre: at 540 x 960, 150 pixels below the middle.
# A click can come before the window takes the pointer; a second click logs a second line.
click_until 270 630 '"text":"Test button clicked"' "log line of the test button"
finish_program
grep -q "Test button clicked" "$work/log" || fail "the log does not say the button was clicked"
# The button's own colour (away from its label) and the background's colour.
button=$("$pixel" "$work/out.png" 150 600) || fail "the snapshot is not a readable PNG"
background=$("$pixel" "$work/out.png" 20 20) || fail "the snapshot is not a readable PNG"
[ "$button" = "242 140 26" ] || fail "button pixel is '$button', expected '242 140 26'"
[ "$background" = "26 38 77" ] || fail "background pixel is '$background', expected '26 38 77'"
echo "window smoke test passed: click logged, snapshot shows the button"
