#!/usr/bin/env bash
# Window unlock test: a locked palette sound unlocked by a rewarded advertisement with the real pointer.
# Run 1 clicks the lock and quits while the rewarded creative is on screen; run 2 clicks the lock,
# waits for the reward, closes the advertisement and drags the now free sound onto the fourth slot;
# run 3 starts the program again on the same data and drags it straight away.
# Usage: unlock.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

XVFB_FIRST=161 XVFB_LAST=230
. "$(dirname "$0")/xvfb.sh"

# The ad manager's controller runs in test mode: its collapsible banner would come up expanded over
# the palette, and this test is about the rewarded unlock with the real pointer.
open_stage() {
  start_program --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
  wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"
  close_mrec_overlay
}
# Palette cell 1 (canvas (-200, -530), pixel (170, 745)) holds a locked sound; its lock covers the cell.
# The click needs the rewarded advertisement loaded; the advertisement is up once it made its impression.
click_lock_of_cell1() {
  wait_for '"type":"ad".*"event":"loaded","format":"rewarded"' "rewarded advertisement loaded"
  mark
  click 170 745
  wait_for '"type":"ad","event":"impression","format":"rewarded"' "rewarded advertisement on screen"
}
# The sound of cell 1 on slot 3: its performer's teal body (#47b8a1) somewhere on the slot's centre
# line (the slot rests at a random height). The idle creature there is yellow.
expect_cell1_on_slot3() {
  local y
  for y in $(seq 270 2 350); do
    [ "$("$pixel" "$work/out.png" 465 "$y")" = "71 184 161" ] && return 0
  done
  fail "$1: no performer of the unlocked sound on slot 3 in the snapshot"
}
# The unlocked sound goes on stage; its performer is up by the first pass.
drag_cell1_onto_slot3() {
  drag_icon_onto_slot3 170
  mark
  wait_for '"type":"pass"' "pass with the unlocked sound's performer"
}

# The advertisement stays until it is closed: the last frame shows it.
open_stage
click_lock_of_cell1
finish_program
# The full-screen advertisement's "Ad" badge (top left) and its call-to-action button.
[ "$("$pixel" "$work/out.png" 30 30)" = "255 204 38" ] || fail "no rewarded advertisement after the click on the lock"
[ "$("$pixel" "$work/out.png" 270 850)" = "41 140 255" ] || fail "no rewarded advertisement after the click on the lock"

# The reward comes 5 s after the advertisement shows and the unlock, which saves the user record, soon
# after; the advertisement's close button (pixel (498, 42)) ends it.
open_stage
click_lock_of_cell1
wait_for '"type":"ad".*"event":"reward","format":"rewarded"' "reward"
mark_after_record
wait_for '"type":"pref","kind":"string","key":"UserData"' "user record saved with the unlock"
click_until 498 42 '"type":"ad","event":"close","format":"rewarded"' "close of the rewarded advertisement"
drag_cell1_onto_slot3
finish_program
expect_cell1_on_slot3 "after the reward"

open_stage
drag_cell1_onto_slot3
finish_program
expect_cell1_on_slot3 "after a restart"
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi
echo "window unlock test passed: the rewarded advertisement unlocked the sound for good"
