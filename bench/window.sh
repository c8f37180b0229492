#!/usr/bin/env bash
# The real program in a window under Xvfb (no GPU): seven performers dragged onto the stage with the
# real pointer, then the CPU time of all its threads over five seconds of play at 60 frames a second,
# and its peak resident memory (getrusage) at the end. Once with each Render.driver: SDL's accelerated
# renderer (Mesa's OpenGL on the CPU here), its software renderer, and the default (auto).
#
# Each run must place all seven (its trace's drag records), keep them playing with nothing over the
# stage while it is measured, and end cleanly; otherwise the bench fails and prints no figure of it.
#   bench/window.sh [BUILD]      (default build/release)
set -euo pipefail
build=${1:-build/release}
program=${MIXSTAGE_BIN:-$(cd "$build" && pwd)/src/app/mixstage}
measure=$(cd "$build" && pwd)/bench/measure_run
XVFB_FIRST=${XVFB_FIRST:-140}
XVFB_LAST=${XVFB_LAST:-159}
bin=$program
# shellcheck source=../tests/window/xvfb.sh
source "$(dirname "$0")/../tests/window/xvfb.sh"
launch=("$measure" "$work/usage")

# Palette cells 0, 2, 3, 4, 5, 7, 9 onto slots 0..6, as the full-band scenario does: the finger lets go
# where the carried icon (hanging right of and below the finger) lands on the slot (the slots'
# FingerDrop points; slot 0's is kept inside the window).
#        cell x  to x  to y  cell y
drags=("70 10 246 745" "270 133 246 745" "370 263 246 745" "470 393 246 745" "70 63 519 840" "270 198 519 840"
       "470 333 519 840")

# CPU ticks of the whole process (every thread), from /proc.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {
  local label=$1 driver=$2 seconds=5 d pid t0 t1 hz problem=""
  rm -rf "$work/data" "$work/usage"
  unset SDL_RENDER_DRIVER
  start_program --set "Render.driver=$driver" --set Stage.Theme=Theme1
  wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"
  # The collapsible banner comes up expanded over the palette; its button (pixel (507, 537)) collapses it.
  wait_for '"type":"ad","event":"impression","format":"collapsible_banner"' "collapsible banner"
  click_until 507 537 '"type":"ad","event":"collapse","format":"collapsible_banner"' "collapse of the banner"
  close_mrec_overlay
  for d in "${drags[@]}"; do
    set -- $d
    place_icon_at "$1" "$2" "$3" "$4"
  done
  mark
  wait_for '"type":"pass"' "pass with all seven"
  pid=$(pgrep -P "$app_pid" | head -n 1)
  hz=$(getconf CLK_TCK)
  mark
  t0=$(ticks "$pid")
  sleep "$seconds"
  t1=$(ticks "$pid")
  # While it was measured the band played on, alone on the stage.
  problem=$(sed -n "$((trace_mark + 1)),\$p" "$trace" |
    grep -E '"type":"loop","kind":"(stop|pause)"|"type":"view","name":"[A-Za-z]*","showing":true' |
    grep -v '"name":"ScreenInGame"' | head -n 1 || true)
  finish_program
  [ -z "$problem" ] || fail "the stage was not seven performers playing while measured: $problem"
  grep -q "status=0" "$work/usage" || fail "the run did not end cleanly: $(cat "$work/usage")"
  cp "$work/out.png" "${WINDOW_SHOTS:-$work}/window-$driver.png" 2>/dev/null || true
  awk -v l="$label" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v usage="$(cat "$work/usage")" 'BEGIN {
    cpu = d / hz / s
    printf "  %-34s %5.2f CPU-s per s, %5.2f ms a frame at 60 fps;  %s\n", l, cpu, cpu * 1000 / 60, usage }'
}

echo "Window under Xvfb, seven performers (goal: the default costs the least; peak memory <= 160 MB):"
measure "Render.driver=accelerated" accelerated
measure "Render.driver=software" software
measure "Render.driver=auto (the default)" auto
