#!/usr/bin/env bash
# The real program in a window under Xvfb (no GPU): seven performers dragged onto the stage with the
# real pointer, then the CPU time of all its threads over five seconds of play at 60 frames a second,
# and its peak resident memory (getrusage) at the end. Once with each Render.driver: SDL's accelerated
# renderer (Mesa's OpenGL on the CPU here), its software renderer, and the default (auto).
#   bench/window.sh [BUILD]      (default build/release)
set -euo pipefail
build=${1:-build/release}
program=${MIXSTAGE_BIN:-$(cd "$build" && pwd)/src/app/mixstage}
measure=$(cd "$build" && pwd)/bench/measure_run
XVFB_FIRST=${XVFB_FIRST:-140}
XVFB_LAST=${XVFB_LAST:-159}
bin=$measure
# shellcheck source=../tests/window/xvfb.sh
source "$(dirname "$0")/../tests/window/xvfb.sh"

# Palette cells 0, 2, 3, 4, 5, 7, 9 onto slots 0..6, as the full-band scenario does: the finger lets go
# where the carried icon (hanging right of and below the finger) lands on the slot.
drags=("70 745 0 351" "270 745 131 351" "370 745 266 351" "470 745 401 351" "70 840 63 566" "270 840 198 566"
       "470 840 333 566")

drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4
  xdotool mousemove --window "$window" "$x0" "$y0"
  sleep 0.15
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
    sleep 0.04
  done
  sleep 0.15
  xdotool mouseup 1
  sleep 0.4
}

# CPU ticks of the whole process (every thread), from /proc.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {
  local label=$1 driver=$2 seconds=5
  rm -rf "$work/data"
  unset SDL_RENDER_DRIVER
  start_program "$work/usage" "$program" --seconds 20 --set "Render.driver=$driver" --set Stage.Theme=Theme1
  # The timed advertisement card over the lower half takes touches for its first seconds; the
  # collapsible banner comes up expanded over the palette, and its button (pixel (507, 537)) collapses it.
  sleep 6
  xdotool mousemove --window "$window" 507 537
  sleep 0.1
  xdotool click 1
  sleep 0.4
  for d in "${drags[@]}"; do drag $d; done
  sleep 1
  local pid
  pid=$(pgrep -P "$app_pid" | head -n 1)
  local t0 t1 hz
  hz=$(getconf CLK_TCK)
  t0=$(ticks "$pid")
  sleep "$seconds"
  t1=$(ticks "$pid")
  finish_program
  cp "$work/out.png" "${WINDOW_SHOTS:-$work}/window-$driver.png" 2>/dev/null || true
  awk -v l="$label" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v usage="$(cat "$work/usage")" 'BEGIN {
    cpu = d / hz / s
    printf "  %-34s %5.2f CPU-s per s, %5.2f ms a frame at 60 fps;  %s\n", l, cpu, cpu * 1000 / 60, usage }'
}

echo "Window under Xvfb, seven performers (goal: the default costs the least; peak memory <= 160 MB):"
measure "Render.driver=accelerated" accelerated
measure "Render.driver=software" software
measure "Render.driver=auto (the default)" auto
