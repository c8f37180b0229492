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

# Palette cell 1 (canvas (-200, -530), pixel (170, 745)) holds a locked sound; its lock covers the cell.
# The rewarded advertisement has loaded by the time the banner, which starts loading later, says so.
click_lock_of_cell1() {
  for _ in $(seq 100); do
    grep -q "Banner Loaded:" "$work/log" && break
    sleep 0.1
  done
  grep -q "Banner Loaded:" "$work/log" || fail "the advertisements did not load"
  xdotool mousemove --window "$window" 170 745 && xdotool click 1 || fail "xdotool could not click the lock"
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

# The ad manager's controller runs in test mode: its collapsible banner would come up expanded over
# the palette, and this test is about the rewarded unlock with the real pointer.

# The advertisement stays until it is closed: the last frame shows it.
start_program --seconds 5 --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
close_mrec_overlay
click_lock_of_cell1
finish_program
# The full-screen advertisement's "Ad" badge (top left) and its call-to-action button.
[ "$("$pixel" "$work/out.png" 30 30)" = "255 204 38" ] || fail "no rewarded advertisement after the click on the lock"
[ "$("$pixel" "$work/out.png" 270 850)" = "41 140 255" ] || fail "no rewarded advertisement after the click on the lock"

# The reward comes 5 s after the advertisement shows; the callback 0.2 s later.
start_program --seconds 12 --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
close_mrec_overlay
click_lock_of_cell1
sleep 6
xdotool mousemove --window "$window" 498 42 && xdotool click 1 || fail "xdotool could not close the advertisement"
sleep 0.5
drag_icon_onto_slot3 170
finish_program
expect_cell1_on_slot3 "after the reward"

start_program --seconds 4 --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
close_mrec_overlay
drag_icon_onto_slot3 170
finish_program
expect_cell1_on_slot3 "after a restart"
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi
echo "window unlock test passed: the rewarded advertisement unlocked the sound for good"
