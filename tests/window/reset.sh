#!/usr/bin/env bash
# Window reset test: runs the game in a window under Xvfb, drags three performers onto slots 0, 3 and 6
# with the real pointer, lets them play, presses the reset button, and after the wave drags the first
# icon onto slot 3 again. The snapshot must show every emptied slot's idle creature back at rest, the
# palette's icons free, and the new performer on slot 3: a cell still taken would refuse the drag.
# Usage: reset.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

XVFB_FIRST=301 XVFB_LAST=370
. "$(dirname "$0")/xvfb.sh"

# The ad manager's controller runs in test mode: its collapsible banner would come up expanded over
# the palette, and this test is about the reset with the real pointer.
start_program --seconds 10 --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true

close_mrec_overlay
# Slot 0's hit box is centred at pixel (75, 260): the finger lets go a little right of 72 pixels left
# of it, so the icon lands inside the box. Slot 6's is centred at pixel (405, 534).
drag_icon_to 70 10 246
drag_icon_onto_slot3 270
drag_icon_to 370 333 548
sleep 1.5
# The reset button: canvas (450, 870), pixel (495, 45).
xdotool mousemove --window "$window" 495 45 && sleep 0.1 && xdotool click 1 || fail "xdotool could not click"
# The wave: slot i leaves 0.1 s after slot i - 1 and is back a second after it left.
sleep 2.2
drag_first_icon_onto_slot3

finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

expect_brown_performer_on_slot3
# The street's idle creature (#ffcf4a) at rest on slots 0 and 6: their centre lines at pixel x 75 and
# 405, near their resting heights (feet at pixel rows 335 to 360 and 609 to 634).
slot0=$(find_colour_in_column 75 280 358 255 207 74) || fail "slot 0 shows no idle creature at rest after the reset"
slot6=$(find_colour_in_column 405 555 632 255 207 74) || fail "slot 6 shows no idle creature at rest after the reset"
echo "window reset test passed: slots 0 and 6 idle again (rows $slot0, $slot6), a new performer on slot 3 (row $found)"
