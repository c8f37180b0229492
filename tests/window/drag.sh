#!/usr/bin/env bash
# Window drag test: runs the game in a window under Xvfb, drags the first palette icon onto the
# fourth slot with the real pointer (press, a few moves, release) and finds the performer's body
# colour in the snapshot where the slot stands.
# Usage: drag.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
set -u
bin=$1
pixel=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, so the window smoke test cannot run"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output ---"
  cat "$work/log" 2>/dev/null
  exit 1
}

# A display number nobody holds (another range than the click test's, which may run alongside).
display=""
for n in $(seq 161 230); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=$n
    break
  fi
done
[ -n "$display" ] || fail "no free X display number"

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

export DISPLAY=":$display"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
"$bin" --seconds 7 --snapshot "$work/out.png" --data-dir "$work/data" >"$work/log" 2>&1 &
app_pid=$!

window=$(timeout 5 xdotool search --sync --name '^MixStage$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "the MixStage window did not appear"
sleep 1

# At 540 x 960 a canvas unit is half a pixel. Palette cell 0 is at canvas (-400, -610): pixel (70, 785).
# Slot 3's hit box is centred at canvas (405, 230); the carried icon hangs 1.5 world units (144 canvas
# units) right of and 0.3 below the finger, so the finger lets go at pixel (400, 351).
xdotool mousemove --window "$window" 70 785 || fail "xdotool could not move the pointer"
sleep 0.2
xdotool mousedown 1 || fail "xdotool could not press"
for step in 1 2 3 4 5 6 7 8; do
  x=$((70 + (400 - 70) * step / 8))
  y=$((785 + (351 - 785) * step / 8))
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.05
done
sleep 0.2
xdotool mouseup 1 || fail "xdotool could not release"

wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "mixstage exited with status $status"
[ -s "$work/out.png" ] || fail "no snapshot was written"
if grep -q "\[error\]" "$work/log"; then fail "the program logged an error"; fi

# The brown performer's body (#a0643a) somewhere on the slot's centre line; the slot rests at a
# random height, so look along a short column. The idle creature there has no such colour.
found=""
for y in $(seq 370 2 450); do
  rgb=$("$pixel" "$work/out.png" 472 "$y") || fail "the snapshot is not a readable PNG"
  if [ "$rgb" = "160 100 58" ]; then found=$y; break; fi
done
[ -n "$found" ] || fail "no performer on slot 3 in the snapshot"
echo "window drag test passed: the performer stands on slot 3 (body at pixel 472, $found)"
