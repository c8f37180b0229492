#!/usr/bin/env bash
# The real program in a window under Xvfb (no GPU): seven performers dragged onto the stage with the
# real pointer, then the CPU time of all its threads over five seconds of play at 60 frames a second,
# and its peak resident memory (getrusage) at the end. Once with each Render.driver: SDL's accelerated
# renderer (Mesa's OpenGL on the CPU here), its software renderer, and the default (auto).
#
# Each run must place all seven (its trace's drag records), keep them playing with nothing over the
# stage while it is measured, and end cleanly; otherwise the bench fails and prints no figure of it.
#
# Then the peak memory of a session that goes through the six themes from the home screen (seven
# placed in each, played, sent away with the reset button, home again), beside the same session kept
# on the first theme, with the software and the accelerated renderer: pictures and clips a screen no
# longer uses are given back, so the two should peak within a few megabytes of each other.
#   bench/window.sh [BUILD]      (default build/release)
set -euo pipefail
build=${1:-build/release}
program=${MIXSTAGE_BIN:-$(cd "$build" && pwd)/src/app/mixstage}
measure=$(cd "$build" && pwd)/bench/measure_run
here=$(cd "$(dirname "$0")" && pwd)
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

# The open palette cells of each theme for a new player, and where the theme's card is on the home screen.
declare -A open_cells=([Theme1]="0 2 3 4 5 7 9" [Theme2]="0 2 3 4 5 7 9" [Theme3]="0 1 2 3 4 6 7"
  [Theme4]="0 1 2 4 5 6 8" [Theme5]="0 2 3 5 6 7 8" [Theme6]="0 1 2 3 4 7 8")
declare -A card=([Theme1]="150 200" [Theme2]="390 200" [Theme3]="150 520" [Theme4]="390 520" [Theme5]="150 740"
  [Theme6]="390 740")
# Where the finger lets go for each slot (see the drags above).
slot_drop=("10 246" "133 246" "263 246" "393 246" "63 519" "198 519" "333 519")

# Plays the themes given in turn, starting from the first (opened directly); sets $session_mb to the
# run's peak memory.
theme_session() {
  local driver=$1 theme slot cell x y first=1 placed
  shift
  rm -rf "$work/data" "$work/usage"
  # Without the rating popups, which would come over the stage after a few passes and resets.
  "$program" sim --script "$here/process/no_rating.json" --trace "$work/prefs.jsonl" --data-dir "$work/data" \
    >"$work/prefs.log" 2>&1 || fail "the preferences could not be written: $(tail -n 3 "$work/prefs.log")"
  unset SDL_RENDER_DRIVER
  # Both ad controllers in test mode: no banner over the palette, no advertisement between screens.
  start_program --set "Render.driver=$driver" --set Stage.Theme="$1" --set AdsManager.isDebug=true \
    --set SecondaryAdsManager.isDebug=true
  wait_for '"type":"view","name":"ScreenInGame","showing":true' "stage"
  for theme in "$@"; do
    if [ "$first" -eq 0 ]; then
      click_until 45 45 '"type":"view","name":"ThumbSelectScreen","showing":true' "home screen"
      read -r x y <<<"${card[$theme]}"
      click_until "$x" "$y" '"type":"view","name":"ScreenInGame","showing":true' "stage of $theme"
      sleep 0.5
    fi
    first=0
    read -r -a cells <<<"${open_cells[$theme]}"
    for slot in 0 1 2 3 4 5 6; do
      cell=${cells[$slot]}
      read -r x y <<<"${slot_drop[$slot]}"
      place_icon_at $((70 + 100 * (cell % 5))) "$x" "$y" $((cell < 5 ? 745 : 840))
    done
    mark
    wait_for '"type":"pass"' "pass with all seven in $theme"
    click 495 45
    sleep 2.5
  done
  finish_program
  grep -q "status=0" "$work/usage" || fail "the run did not end cleanly: $(cat "$work/usage")"
  placed=$(grep -c '"type":"drag","kind":"end".*"placed":true' "$trace" || true)
  [ "$placed" -eq $((7 * $#)) ] || fail "$placed performers were placed in $# themes, not $((7 * $#))"
  session_mb=$(sed -n 's/.*peak_rss_mb=\([0-9.]*\).*/\1/p' "$work/usage")
}

echo "Window under Xvfb, seven performers (goal: the default costs the least; peak memory <= 160 MB):"
measure "Render.driver=accelerated" accelerated
measure "Render.driver=software" software
measure "Render.driver=auto (the default)" auto

echo "Window under Xvfb, a session through the six themes beside one on the first theme (peak memory):"
for driver in software accelerated; do
  goal=100
  [ "$driver" = accelerated ] && goal=160
  theme_session "$driver" Theme1 Theme1 Theme1 Theme1 Theme1 Theme1
  one=$session_mb
  theme_session "$driver" Theme1 Theme2 Theme3 Theme4 Theme5 Theme6
  six=$session_mb
  printf "  %-34s one theme %6.1f MB, six themes %6.1f MB   (goal: six <= %d MB and <= one + 5)\n" \
    "Render.driver=$driver" "$one" "$six" "$goal"
done
