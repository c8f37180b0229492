#!/usr/bin/env bash
# Window drag test: runs the game in a window under Xvfb, drags the first palette icon onto the
# fourth slot with the real pointer (press, a few moves, release) and finds the performer's body
# colour in the snapshot where the slot stands.
# Usage: drag.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

XVFB_FIRST=161 XVFB_LAST=230
. "$(dirname "$0")/xvfb.sh"

# The ad manager's controller runs in test mode: its collapsible banner would come up expanded over
# the palette, and this test is about a drag with the real pointer.
start_program --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"
close_mrec_overlay
drag_first_icon_onto_slot3
# The performer is on stage by its first pass.
mark
wait_for '"type":"pass"' "pass with the performer"
finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

expect_brown_performer_on_slot3
echo "window drag test passed: the performer stands on slot 3 (body at pixel 465, $found)"
