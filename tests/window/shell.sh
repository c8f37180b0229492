#!/usr/bin/env bash
# Window shell test: the whole start in a window under Xvfb with the real pointer. The loading
# scene runs, the home screen comes; the settings popup opens from its gear and closes with its
# cross; the Sunny Street card opens the stage; a drag puts a performer on slot 3; the home button
# leads back to the home screen, whose Night Shift card opens that theme's stage, where a drag puts
# its cast's performer on slot 3. Each click and drag only works when the screen before it has
# really gone, and the snapshot shows the night stage (its idle creatures) with the performer where
# the slot stands.
# Usage: shell.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

XVFB_FIRST=231 XVFB_LAST=300
. "$(dirname "$0")/xvfb.sh"

click() {
  xdotool mousemove --window "$window" "$1" "$2" || fail "xdotool could not move the pointer"
  sleep 0.1
  xdotool click 1 || fail "xdotool could not click"
}

# Test mode: no app-open advertisement over the home screen and no MREC overlay over the palette.
start_program --seconds 16 --set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true

sleep 3.5           # loading: 0.1 s, the content, 1.5 s, and the same again
click 492 47        # the gear at the home screen's top right
sleep 0.8
click 445 175       # the popup's cross, once its pop-in has ended
sleep 0.8
click 150 205       # Sunny Street, the first card
sleep 0.8
drag_first_icon_onto_slot3
sleep 1.2
click 45 45          # home, at the stage's top left (canvas (-450, 870))
sleep 0.8
click 390 190        # Night Shift, the second card
sleep 0.8
drag_first_icon_onto_slot3

finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

# The night cast: its bear (#785145) on slot 3, its idle creature (#3fd2ff) on slot 0. The street's
# bear would mean home or the card did nothing.
found=$(find_colour_in_column 465 270 350 120 81 69) || fail "no night performer on slot 3 in the snapshot"
idle=$(find_colour_in_column 75 280 358 63 210 255) || fail "slot 0 shows no night idle creature"
echo "window shell test passed: home, settings, a card, a drag, home, another card and a drag (performer at pixel 465, $found; idle at 75, $idle)"
