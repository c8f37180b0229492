#!/usr/bin/env bash
# `make play` without a display: the scripted demonstration leaves a mix with sound in it and the
# frames of each step, where it says.
# Usage: play_demo.sh MIXSTAGE_BINARY PNG_PIXEL_BINARY PLAY_SCRIPT
set -u
bin=$1
pixel=$2
play=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$work/log" 2>/dev/null
  exit 1
}
(unset DISPLAY WAYLAND_DISPLAY; PLAY_DEMO_DIR="$work/demo" bash "$play" "$bin") >"$work/log" 2>&1 || fail "the demonstration failed"
grep -q "The demonstration is in $work/demo/" "$work/log" || fail "it does not say where the demonstration is"
for shot in 01-loading 02-home 03-band 04-muted 05-solo; do
  "$pixel" "$work/demo/$shot.png" 270 480 >/dev/null || fail "no readable frame $shot.png"
done
rms=$(sox "$work/demo/mix.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
[ -n "$rms" ] || fail "the mix is not a readable WAV"
awk -v r="$rms" 'BEGIN {exit !(r > 0.02)}' || fail "the mix is silent (RMS $rms)"
echo "play demo test passed: five frames and a mix with RMS $rms"
