#!/usr/bin/env bash
# Window shell test: the whole start in a window under Xvfb with the real pointer. The loading
# scene runs, the home screen comes; the settings popup opens from its gear and closes with its
# cross; the Sunny Street card opens the stage; a drag puts a performer on slot 3; the home button
# leads back to the home screen, whose Night Shift card opens that theme's stage, where a drag puts
# its cast's performer on slot 3. Each step waits for the screen or popup it leads to, and the
# snapshot shows the night stage (its idle creatures) with the performer where the slot stands.
# Usage: shell.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

XVFB_FIRST=231 XVFB_LAST=300
. "$(dirname "$0")/xvfb.sh"

showing() { echo "\"type\":\"view\",\"name\":\"$1\",\"showing\":$2"; }

# Test mode: no app-open advertisement over the home screen and no MREC overlay over the palette.
start_program --set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true
wait_for "$(showing ThumbSelectScreen true)" "home screen after the loading scene"
mark
click 492 47        # the gear at the home screen's top right
wait_for "$(showing SettingsPopup true)" "settings popup"
# The popup's cross answers once its pop-in has ended; the popup goes when its pop-out has.
click_until 445 175 "$(showing SettingsPopup false)" "end of the settings popup"
mark
click 150 205       # Sunny Street, the first card
wait_for "$(showing ScreenInGame true)" "stage of the first card"
drag_first_icon_onto_slot3
mark
wait_for '"type":"pass"' "pass with the street performer"
mark
click 45 45          # home, at the stage's top left (canvas (-450, 870))
wait_for "$(showing ThumbSelectScreen true)" "home screen again"
mark
click 390 190        # Night Shift, the second card
wait_for "$(showing ScreenInGame true)" "stage of the second card"
drag_first_icon_onto_slot3
mark
wait_for '"type":"pass"' "pass with the night performer"
finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

# The night cast: its bear (#785145) on slot 3, its idle creature (#3fd2ff) on slot 0. The street's
# bear would mean home or the card did nothing.
found=$(find_colour_in_column 465 270 350 120 81 69) || fail "no night performer on slot 3 in the snapshot"
idle=$(find_colour_in_column 75 280 358 63 210 255) || fail "slot 0 shows no night idle creature"
echo "window shell test passed: home, settings, a card, a drag, home, another card and a drag (performer at pixel 465, $found; idle at 75, $idle)"
