#!/usr/bin/env bash
# Window remove test: runs the game in a window under Xvfb, drags the first palette icon onto the
# fourth slot, taps the performer's remove button, and finds the slot's idle creature back in its
# place in the snapshot taken seconds later (not still low behind the palette, where it drops to).
# Usage: remove.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

XVFB_FIRST=161 XVFB_LAST=230
. "$(dirname "$0")/xvfb.sh"

# The ad manager's controller runs in test mode: its collapsible banner would come up expanded over
# the palette, and this test is about the remove with the real pointer.
start_program --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"
close_mrec_overlay
drag_first_icon_onto_slot3
# The slot's buttons are up once its performer plays.
mark
wait_for '"type":"pass"' "pass with the performer"
# Slot 3's remove button: canvas (485, 547..597) for any of the slot's resting heights, a 110-unit
# target; canvas (485, 572) is pixel (512, 194). The play loop stops when the emptied slot is back.
click_until 512 194 '"type":"loop","kind":"stop","why":"empty"' "stop of the play loop once the slot is back"
finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

# The creature's body (#ffcf4a) on the slot's centre line: near its resting height, not where the slot
# dropped to (about 250 pixels lower, behind the palette).
near() {
  set -- $1
  [ $((${1} - 255)) -ge -3 ] && [ $((${2} - 207)) -ge -3 ] && [ $((${2} - 207)) -le 3 ] && [ $((${3} - 74)) -ge -3 ] && [ $((${3} - 74)) -le 3 ]
}
found=""
for y in $(seq 280 2 358); do
  rgb=$("$pixel" "$work/out.png" 465 "$y") || fail "the snapshot is not a readable PNG"
  if near "$rgb"; then found=$y; break; fi
done
[ -n "$found" ] || fail "no idle creature in its place on slot 3 after the remove"
for y in $(seq 530 2 610); do
  if near "$("$pixel" "$work/out.png" 465 "$y")"; then fail "the idle creature is still low on slot 3 (pixel 465, $y)"; fi
done
echo "window remove test passed: the idle creature is back on slot 3 (body at pixel 465, $found)"
