# Shared by the window tests (sourced): skips without Xvfb or xdotool, starts Xvfb on a free display
# in the range given by XVFB_FIRST..XVFB_LAST, and cleans up on exit. Provides $work, fail, and
# start_program ARGS... which runs the program ($bin) in the background with its output in $work/log,
# finish_program, close_mrec_overlay, drag_icon_to, drag_icon_onto_slot3, drag_first_icon_onto_slot3,
# find_colour_in_column and expect_brown_performer_on_slot3 (the last two read the snapshot with $pixel).
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, so the window test cannot run"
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
for n in $(seq "$XVFB_FIRST" "$XVFB_LAST"); do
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

# Starts the program with the given arguments and waits until it says it takes input; sets $window.
# The bound is generous: a sanitizer build among many parallel tests loads its content slowly.
start_program() {
  "$bin" "$@" --snapshot "$work/out.png" --data-dir "$work/data" >"$work/log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1800); do
    grep -q "MixStage: running" "$work/log" && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before it was running"
    sleep 0.1
  done
  grep -q "MixStage: running" "$work/log" || fail "the program did not say it was running within 180 s"
  # The window opened before the content was loaded, so it is there now.
  window=$(timeout 30 xdotool search --sync --name '^MixStage$' 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "the MixStage window did not appear"
  sleep 0.3
}

# Waits for the program to end on its own and checks it exited cleanly with a snapshot.
finish_program() {
  wait "$app_pid"
  local status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "mixstage exited with status $status"
  [ -s "$work/out.png" ] || fail "no snapshot was written"
}

# The stage opens with the MREC overlay over the palette; its close button (canvas (420, -150)) is
# at pixel (480, 555). Clicking it brings the banner and frees the palette.
close_mrec_overlay() {
  xdotool mousemove --window "$window" 480 555 || fail "xdotool could not move the pointer"
  sleep 0.1
  xdotool click 1 || fail "xdotool could not click"
  sleep 0.3
}

# Drags a palette icon of the first row (its cell's pixel x: cell 0 at 70, then every 100) with the real
# pointer (press, a few moves, release) and lets go at pixel (X, Y). At 540 x 960 a canvas unit is half a
# pixel. Palette cell 0 is at canvas (-400, -530): pixel (70, 745). The carried icon hangs 1.5 world
# units (144 canvas units, 72 pixels) right of and 0.3 below (14 pixels) the finger, so to put it on a
# slot whose hit box is centred at pixel (sx, sy) the finger lets go at (sx - 72, sy - 14).
drag_icon_to() {
  local x=$1 to_x=$2 to_y=$3
  xdotool mousemove --window "$window" "$x" 745 || fail "xdotool could not move the pointer"
  sleep 0.2
  xdotool mousedown 1 || fail "xdotool could not press"
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $((x + (to_x - x) * step / 8)) $((745 + (to_y - 745) * step / 8))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1 || fail "xdotool could not release"
}

# Slot 3's hit box is centred at canvas (390, 440), pixel (465, 260).
drag_icon_onto_slot3() { drag_icon_to "$1" 393 246; }

drag_first_icon_onto_slot3() { drag_icon_onto_slot3 70; }

# The first pixel row in FROM..TO (every second row) of pixel column X of the snapshot whose colour is
# within 3 of R G B on each channel; prints the row, or returns 1 when there is none.
find_colour_in_column() {
  local x=$1 from=$2 to=$3 r=$4 g=$5 b=$6 y rgb
  for y in $(seq "$from" 2 "$to"); do
    rgb=$("$pixel" "$work/out.png" "$x" "$y") || fail "the snapshot is not a readable PNG"
    set -- $rgb
    if [ $(($1 - r)) -ge -3 ] && [ $(($1 - r)) -le 3 ] && [ $(($2 - g)) -ge -3 ] && [ $(($2 - g)) -le 3 ] &&
       [ $(($3 - b)) -ge -3 ] && [ $(($3 - b)) -le 3 ]; then
      echo "$y"
      return 0
    fi
  done
  return 1
}

# The brown performer's body (#aa6f40, the street cast's warm brown) somewhere on slot 3's centre
# line in the snapshot; the slot rests at a random height (its feet at pixel rows 335 to 360), so it
# looks along a short column (the idle creature there has no such colour). Sets $found to the pixel
# row, or fails.
expect_brown_performer_on_slot3() {
  found=$(find_colour_in_column 465 270 350 170 111 64) || fail "no performer on slot 3 in the snapshot"
}
