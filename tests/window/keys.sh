#!/usr/bin/env bash
# Window keyboard test: runs the game in a window under Xvfb and plays with the real keyboard: Tab
# focuses the first palette icon, Enter picks it, Shift+Tab walks back over the slots to the fourth,
# Enter places it there. The snapshot shows the performer on slot 3 and the focus ring around it.
# Usage: keys.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

XVFB_FIRST=161 XVFB_LAST=230
. "$(dirname "$0")/xvfb.sh"

# The ad manager's controller runs in test mode: its collapsible banner would come up expanded over
# the palette, where no key reaches a cell (as no finger does).
start_program --set Stage.Theme=Theme1 --set SecondaryAdsManager.isDebug=true
wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"

# The pointer stays over the window, so without a window manager the keys go to it. The pauses
# between the keys are the typist's pace.
close_mrec_overlay
mark
for key in Tab Return shift+Tab shift+Tab shift+Tab shift+Tab Return; do
  xdotool key "$key" || fail "xdotool could not press $key"
  sleep 0.1
done
# The keys carry the icon as a drag does; the performer is up by its first pass.
wait_for '"type":"drag","kind":"end".*"placed":true' "icon placed with the keys"
mark_after_record
wait_for '"type":"pass"' "pass with the performer"
finish_program
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

expect_brown_performer_on_slot3
# The ring's left side: slot 3's hit box starts at pixel 403 (centre 465, 125 wide) and the ring
# stands 6 pixels out, 3 wide, in #ffd619.
ring=""
for x in $(seq 388 408); do
  set -- $("$pixel" "$work/out.png" "$x" 260) || fail "the snapshot is not a readable PNG"
  if [ $(($1 - 255)) -ge -3 ] && [ $(($2 - 214)) -ge -3 ] && [ $(($2 - 214)) -le 3 ] && [ $(($3 - 25)) -ge -3 ] &&
     [ $(($3 - 25)) -le 3 ]; then
    ring=$x
    break
  fi
done
[ -n "$ring" ] || fail "no focus ring beside slot 3 in the snapshot"
echo "window keyboard test passed: the performer stands on slot 3 (body at pixel 465, $found), ring at pixel $ring"
