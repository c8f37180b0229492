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
start_program --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"
close_mrec_overlay
# Slot 0's hit box is centred at pixel (75, 260): the finger lets go a little right of 72 pixels left
# of it, so the icon lands inside the box. Slot 6's is centred at pixel (405, 534).
place_icon_at 70 10 246
drag_icon_onto_slot3 270
place_icon_at 370 333 548
mark
wait_for '"type":"pass"' "pass of the three performers"
# The reset button: canvas (450, 870), pixel (495, 45).
mark
click 495 45
wait_for '"type":"loop","kind":"stop","why":"reset"' "stop of the play loop by the reset"
# The wave: slot i leaves 0.1 s after slot i - 1 and is back a second after it left. Until cell 0's
# slot is back its icon is taken, and until slot 3 is back it takes nothing: the drag is refused, and
# tried again; a cell that stayed taken would be refused every time.
for try in $(seq 40); do
  drag_icon_to 70 393 246
  case $record in *'"placed":true'*) break ;; esac
done
case $record in *'"placed":true'*) ;; *) fail "the first icon never went onto slot 3 after the reset: $record" ;; esac
# The new performer plays; by then the wave (1.6 s) is long over.
mark
wait_for '"type":"pass"' "pass with the new performer"
finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

expect_brown_performer_on_slot3
# The street's idle creature (#ffcf4a) at rest on slots 0 and 6: their centre lines at pixel x 75 and
# 405, near their resting heights (feet at pixel rows 335 to 360 and 609 to 634).
slot0=$(find_colour_in_column 75 280 358 255 207 74) || fail "slot 0 shows no idle creature at rest after the reset"
slot6=$(find_colour_in_column 405 555 632 255 207 74) || fail "slot 6 shows no idle creature at rest after the reset"
echo "window reset test passed: slots 0 and 6 idle again (rows $slot0, $slot6), a new performer on slot 3 (row $found), placed at try $try"
