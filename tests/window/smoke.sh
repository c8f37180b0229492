#!/usr/bin/env bash
# Window smoke test: runs the real program in a window under Xvfb, clicks the test scene's button
# with the real pointer, and checks the log line and the snapshot's pixels.
# Usage: smoke.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY. Exits 77 (skipped) without Xvfb or xdotool.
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

# A display number nobody holds.
display=""
for n in $(seq 91 160); do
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
"$bin" --scene test --seconds 8 --snapshot "$work/out.png" --data-dir "$work/data" >"$work/log" 2>&1 &
app_pid=$!

window=$(timeout 5 xdotool search --sync --name '^MixStage$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "the MixStage window did not appear"
sleep 1

# The test button sits 300 canvas units below the centre: at 540 x 960, 150 pixels below the middle.
xdotool mousemove --window "$window" 270 630 || fail "xdotool could not move the pointer"
sleep 0.3
xdotool click 1 || fail "xdotool could not click"

wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "mixstage exited with status $status"
grep -q "Test button clicked" "$work/log" || fail "the log does not say the button was clicked"
[ -s "$work/out.png" ] || fail "no snapshot was written"

# The button's own colour (away from its label) and the background's colour.
button=$("$pixel" "$work/out.png" 150 600) || fail "the snapshot is not a readable PNG"
background=$("$pixel" "$work/out.png" 20 20) || fail "the snapshot is not a readable PNG"
[ "$button" = "242 140 26" ] || fail "button pixel is '$button', expected '242 140 26'"
[ "$background" = "26 38 77" ] || fail "background pixel is '$background', expected '26 38 77'"
echo "window smoke test passed: click logged, snapshot shows the button"
