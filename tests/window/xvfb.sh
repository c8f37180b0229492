# Shared by the window tests and bench/window.sh (sourced; safe under set -e): skips without Xvfb or xdotool, starts Xvfb on a free display
# in the range given by XVFB_FIRST..XVFB_LAST, and cleans up on exit (KEEP_WORK=DIR keeps a copy of the
# work folder: log, trace, snapshot). Provides $work, fail, and start_program ARGS... which runs the
# program ($bin) in the background with its output in $work/log and its trace in $trace; mark,
# mark_after_record, seen_within and wait_for, which wait on the trace's records; click, click_until,
# finish_program, close_mrec_overlay, drag_icon_to, place_icon_at, drag_icon_onto_slot3,
# drag_first_icon_onto_slot3, find_colour_in_column and expect_brown_performer_on_slot3 (the last two
# read the snapshot with $pixel).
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
  [ -n "${KEEP_WORK:-}" ] && cp -r "$work" "$KEEP_WORK"; rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output ---"
  cat "$work/log" 2>/dev/null
  echo "--- the trace's last records ---"
  tail -n 20 "$work/trace.jsonl" 2>/dev/null | cut -c 1-300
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

# The program's trace (--trace), which it writes as it runs; wait_for reads what it recorded since the
# last mark. Waits are bounded generously: a sanitizer build among many parallel tests is slow, and a
# bound is there to end a hung test, not to time the program.
trace=$work/trace.jsonl
trace_mark=0
record=""
record_line=0
patience=${WINDOW_PATIENCE:-120}

# Whole lines of the trace so far (a line still being written has no newline yet and does not count).
trace_lines() { if [ -e "$trace" ]; then wc -l <"$trace"; else echo 0; fi; }

# From now on the waits look only at what the program records after this moment.
mark() { trace_mark=$(trace_lines); }

# The waits look only at what the program recorded after the record they last found.
mark_after_record() { trace_mark=$record_line; }

# Whether a trace line since the mark matches the extended regular expression PATTERN within SECONDS;
# sets $record to the first that does and $record_line to its line number.
seen_within() {
  local pattern=$1 seconds=$2 lines give_up found
  give_up=$(($(date +%s%N) + ${seconds%.*} * 1000000000))
  while true; do
    lines=$(trace_lines)
    found=""
    [ "$lines" -gt "$trace_mark" ] && found=$(sed -n "$((trace_mark + 1)),${lines}p" "$trace" | grep -n -m 1 -E -- "$pattern" || true)
    if [ -n "$found" ]; then
      record_line=$((trace_mark + ${found%%:*}))
      record=${found#*:}
      return 0
    fi
    [ "$(date +%s%N)" -lt "$give_up" ] || return 1
    kill -0 "$app_pid" 2>/dev/null || { [ "$(trace_lines)" -gt "$lines" ] || return 1; }
    sleep 0.05
  done
}

# Waits for a trace line since the mark that matches PATTERN (sets $record); fails naming WHAT when
# none comes or the program ends first.
wait_for() {
  local pattern=$1 what=$2
  seen_within "$pattern" "$patience" && return 0
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before $what"
  fail "no $what within $patience s"
}

# Starts the program with the given arguments (it ends by itself after a bound, should the test hang),
# through the command in the array $launch when there is one (it must pass SIGTERM on); waits until it
# says it takes input and its window is mapped; sets $window.
launch=()
# The window tests drive the game's own screens with the real pointer on the wall clock: their ad
# networks are the plain ones (every load fills at once, nothing comes up by chance), not the shipped
# ones that fill most requests after a drawn time.
start_program() {
  rm -f "$trace"
  trace_mark=0
  "${launch[@]}" "$bin" --seconds 280 "$@" --set Services.ads.networks=plain --snapshot "$work/out.png" \
    --data-dir "$work/data" --trace "$trace" >"$work/log" 2>&1 &
  app_pid=$!
  local give_up=$((SECONDS + patience))
  until grep -q "MixStage: running" "$work/log"; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before it was running"
    [ "$SECONDS" -lt "$give_up" ] || fail "the program did not say it was running within $patience s"
    sleep 0.05
  done
  # The window opened before the content was loaded, so it is there now.
  window=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^MixStage$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || fail "the MixStage window was not mapped"
}

# Ends the program as a quit (SIGTERM) once the test has seen what it waited for, and checks that it
# exited cleanly with a snapshot of its last frame and a whole trace.
finish_program() {
  local status=0
  kill -TERM "$app_pid" 2>/dev/null || true
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "mixstage exited with status $status"
  [ -s "$work/out.png" ] || fail "no snapshot was written"
  tail -n 1 "$trace" | grep -q '"type":"quit"' || fail "the trace does not end with the quit"
}

# A click with the real pointer. The X server delivers the move before the press.
click() {
  xdotool mousemove --window "$window" "$1" "$2" || fail "xdotool could not move the pointer"
  xdotool click 1 || fail "xdotool could not click"
}

# Clicks at (X, Y) until the program records PATTERN: a click can come before the screen takes it (a
# popup still popping in ignores its buttons). Three seconds without the record count as not taken.
click_until() {
  local x=$1 y=$2 pattern=$3 what=$4 try
  for try in $(seq 20); do
    mark
    click "$x" "$y"
    seen_within "$pattern" 3 && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before $what"
  done
  fail "no $what after 20 clicks at ($x, $y)"
}

# The stage opens with the MREC overlay over the palette; its close button (canvas (420, -150)) is
# at pixel (480, 555). Closing it brings the banner and frees the palette.
close_mrec_overlay() { click_until 480 555 '"text":"Show Banner"' "banner after closing the MREC overlay"; }

# Drags a palette icon with the real pointer (press, a few moves, release) from the cell at pixel
# (X, FROM_Y) and lets go at pixel (TO_X, TO_Y) once the program says the drag began:
#   drag_icon_to X TO_X TO_Y [FROM_Y]
# The cells' pixel x is 70 for the first of a row, then every 100; FROM_Y is 745 for the first row (the
# default) and 840 for the second. $record is then the drag's end record, or its start record when the
# cell refused the drag (a taken cell), which has no "placed". At 540 x 960 a canvas unit is half a
# pixel: palette cell 0 is at canvas (-400, -530), pixel (70, 745). The carried icon hangs 1.5 world
# units (144 canvas units, 72 pixels) right of and 0.3 below (14 pixels) the finger, so to put it on a
# slot whose hit box is centred at pixel (sx, sy) the finger lets go at (sx - 72, sy - 14). The pauses
# between the moves are the finger's pace, spreading the drag over frames as a hand does.
drag_icon_to() {
  local x=$1 to_x=$2 to_y=$3 y=${4:-745} step
  mark
  xdotool mousemove --window "$window" "$x" "$y" || fail "xdotool could not move the pointer"
  xdotool mousedown 1 || fail "xdotool could not press"
  for step in 1 2 3 4 5 6 7 8; do
    sleep 0.05
    xdotool mousemove --window "$window" $((x + (to_x - x) * step / 8)) $((y + (to_y - y) * step / 8))
  done
  wait_for '"type":"drag","kind":"start"' "start of the drag from pixel ($x, $y)"
  case $record in
    *'"held":true'*) mark ;;
    *) xdotool mouseup 1 || fail "xdotool could not release"; return 0 ;;
  esac
  xdotool mouseup 1 || fail "xdotool could not release"
  wait_for '"type":"drag","kind":"end"' "end of the drag from pixel ($x, $y)"
}

# The same, and the icon must have been placed.
place_icon_at() {
  drag_icon_to "$@"
  case $record in *'"placed":true'*) ;; *) fail "the drag from pixel ($1, ${4:-745}) placed nothing: $record" ;; esac
}

# Slot 3's hit box is centred at canvas (390, 440), pixel (465, 260).
drag_icon_onto_slot3() { place_icon_at "$1" 393 246; }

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
