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

start_program --seconds 7 --set Stage.Theme=Theme1

close_mrec_overlay
drag_first_icon_onto_slot3

finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

# The brown performer's body (#aa6f40, the street cast's warm brown) somewhere on the slot's centre
# line; the slot rests at a random height, so look along a short column. The idle creature there has no such colour.
found=""
for y in $(seq 370 2 450); do
  rgb=$("$pixel" "$work/out.png" 472 "$y") || fail "the snapshot is not a readable PNG"
  if [ "$rgb" = "170 111 64" ]; then found=$y; break; fi
done
[ -n "$found" ] || fail "no performer on slot 3 in the snapshot"
echo "window drag test passed: the performer stands on slot 3 (body at pixel 472, $found)"
