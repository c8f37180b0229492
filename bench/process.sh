#!/usr/bin/env bash
# Whole runs of the real program off-screen, measured by the kernel (getrusage through measure_run):
# the CPU time of start-up to the first frame (every thread; the program quits after one frame), both
# to the loading scene (the usual start: the content is read behind it) and to the first stage frame
# (a direct start, which reads what the stage needs and draws it before its first frame; the rest of the
# folder is checked after); the CPU time to the home screen's first frame with the loading scene's
# designed waits aside (its durations set to 0, the run stopped by SIGINT as that frame is traced: CPU
# of every thread up to then and of the quit); `mixstage --help` (the cost of loading the program and
# its libraries, and how many it loads); the page faults of the direct start; and the peak resident
# memory with all the content loaded, idle on the stage, with seven performers playing, and over a
# session that goes through all six themes (seven performers placed, played, drawn and sent away in
# each) beside the same session kept on one theme: pictures and clips a screen no longer uses are
# given back, so the first should stay within a few megabytes of the second.
#
# With MIXSTAGE_BASE_BIN set to another build's program (main's, say), each start-up figure is also
# measured for it in the same run, and the ratio ours / its printed beside the figure.
#
# Every run must end with status 0 and its trace must show the state its figure is named after (the
# scene or screen it reached, the performers placed and playing, nothing over the stage); otherwise the
# bench fails, naming the run, and prints no figure.
#   bench/process.sh [BUILD]      (default build/release)
set -euo pipefail
build=${1:-build/release}
program=${MIXSTAGE_BIN:-$build/src/app/mixstage}
measure=$build/bench/measure_run
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
trace=$work/trace.jsonl

failed() {
  echo "process.sh: $*" >&2
  echo "--- the program's output ---" >&2
  tail -n 20 "$work/out" >&2 || true
  exit 1
}

# Whether the run's trace has a line matching the extended regular expression.
traced() { grep -q -E -- "$1" "$trace"; }
# How many lines of the run's trace match.
traced_count() { grep -c -E -- "$1" "$trace" || true; }

# The states the figures are named after, read from the run's trace; each prints what is wrong.
check_loading_first_frame() {
  traced '"frame":1,.*"type":"scene","name":"Loading"' || echo "the first frame was not the loading scene's"
  tail -n 1 "$trace" | grep -q '"frame":1,.*"type":"quit"' || echo "the run did not quit after its first frame"
}
check_home_first_frame() {
  traced '"type":"view","name":"ThumbSelectScreen","showing":true' || echo "the home screen never showed"
  grep -q 'stopped=1' "$work/usage" || echo "the run was not stopped at the home screen's first frame"
}
check_help() {
  grep -q -- '--headless' "$work/out" || echo "the help text was not printed"
}
check_stage_first_frame() {
  traced '"frame":1,.*"type":"view","name":"ScreenInGame","showing":true' || echo "the first frame did not show the stage"
  tail -n 1 "$trace" | grep -q '"frame":1,.*"type":"quit"' || echo "the run did not quit after its first frame"
}
# Nothing but the stage showing at the end, and no ad break.
check_stage_alone() {
  local name
  for name in $(grep -o '"type":"view","name":"[A-Za-z]*","showing":true' "$trace" | sed 's/.*"name":"\([A-Za-z]*\)".*/\1/' | sort -u); do
    [ "$name" = ScreenInGame ] && continue
    [ "$(grep -o "\"type\":\"view\",\"name\":\"$name\",\"showing\":[a-z]*" "$trace" | tail -n 1)" = \
      "\"type\":\"view\",\"name\":\"$name\",\"showing\":false" ] || echo "$name came over the stage"
  done
  ! traced '"type":"loop","kind":"pause"' || echo "an ad break paused the stage"
}
check_idle_stage() {
  traced '"type":"view","name":"ScreenInGame","showing":true' || echo "the stage never showed"
  ! traced '"type":"loop","kind":"start"' || echo "something played: the stage was not idle"
  check_stage_alone
  tail -n 1 "$trace" | grep -q '"type":"quit"' || echo "the trace does not end with the quit"
  # The real clock of the last frame (the first frame counts as 1/60 s, however long it took).
  awk -v rt="$(tail -n 1 "$trace" | sed -n 's/.*"rt":\([0-9.]*\),.*/\1/p')" 'BEGIN { exit !(rt + 0 >= 2.9) }' ||
    echo "the run did not last its 3 s"
}
check_seven_performers() {
  local placed
  placed=$(traced_count '"type":"drag","kind":"end".*"placed":true')
  if [ "$placed" -ne 7 ]; then
    echo "$placed performers were placed, not 7"
    return
  fi
  # Passes played after the seventh went on stage, and the band never stopped.
  sed -n "$(grep -n '"type":"drag","kind":"end".*"placed":true' "$trace" | tail -n 1 | cut -d: -f1),\$p" "$trace" |
    grep -q '"type":"pass"' || echo "no pass played with all seven"
  ! traced '"type":"loop","kind":"stop"' || echo "the band stopped playing"
  check_stage_alone
}

# A theme session (bench/process/theme_session.sh): every theme opened, seven placed in each, every
# shot written, nothing over the stage at the end.
check_theme_session() {
  local placed shots themes
  placed=$(traced_count '"type":"drag","kind":"end".*"placed":true')
  [ "$placed" -eq 42 ] || echo "$placed performers were placed, not 42"
  shots=$(traced_count '"type":"shot"')
  [ "$shots" -eq 12 ] || echo "$shots shots were written, not 12"
  themes=$(traced_count '"type":"step","index":[0-9]*,"step":"theme"')
  [ "$themes" -eq 5 ] || echo "$themes themes were opened after the first, not 5"
  ! traced '"type":"loop","kind":"pause"' || echo "an ad break paused the stage"
  check_stage_alone
  tail -n 1 "$trace" | grep -q '"type":"quit"' || echo "the trace does not end with the quit"
}

# Runs the program `runs` times; each run must succeed and pass `check`. Prints the median of one field
# of measure_run's line. measure_run's own options come from the array `measuring`, the data folder
# from `data_args`.
measuring=()
data_args=(--data-dir "$work/data")
median_of() {
  local field=$1 runs=$2 check=$3 problems
  shift 3
  : >"$work/values"
  for _ in $(seq "$runs"); do
    rm -rf "$work/data" "$trace"
    "$measure" "$work/usage" "${measuring[@]}" "$program" "$@" "${data_args[@]}" >"$work/out" 2>&1 ||
      failed "the run failed ($(cat "$work/usage" 2>/dev/null)): $program $*"
    problems=$($check)
    [ -z "$problems" ] || failed "the run did not reach its state: $problems: $program $*"
    sed -n "s/.*$field=\([0-9.]*\).*/\1/p" "$work/usage" >>"$work/values"
  done
  sort -n "$work/values" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# One figure as a "NAME=VALUE" line: the median_of its runs (the arguments after NAME).
figure() {
  local name=$1 value
  shift
  value=$(median_of "$@") || exit 1
  echo "$name=$value"
}
# The start-up figures of the program named by $program, as "NAME=VALUE" lines.
startup_figures() {
  figure startup cpu_s 7 check_loading_first_frame --headless --seconds 0.001 --trace "$trace"
  figure stage_startup cpu_s 7 check_stage_first_frame --headless --seconds 0.001 --set Stage.Theme=Theme1 --trace "$trace"
  figure stage_faults minflt 7 check_stage_first_frame --headless --seconds 0.001 --set Stage.Theme=Theme1 --trace "$trace"
  measuring=(--stop-at "$trace" '"type":"view","name":"ThumbSelectScreen","showing":true')
  figure home_startup cpu_s 7 check_home_first_frame --headless --seconds 30 --trace "$trace" \
    --set LoadingControl._loadingDuration=0
  measuring=()
  data_args=()
  figure help cpu_s 7 check_help --help
  data_args=(--data-dir "$work/data")
  LD_DEBUG=files "$program" --help 2>"$work/libs" >/dev/null || failed "mixstage --help failed"
  echo "libraries=$(grep -c 'calling init:' "$work/libs")"
}
ours=$(startup_figures) || exit 1
eval "$ours"
base_figures=""
if [ -n "${MIXSTAGE_BASE_BIN:-}" ]; then
  mine=$program
  program=$MIXSTAGE_BASE_BIN
  base_figures=$(startup_figures | sed 's/^/base_/') || exit 1
  program=$mine
fi
eval "$base_figures"
# " (x.xx x of the base)" when the base was measured.
ratio() {
  local base_value
  base_value=$(eval echo "\${base_$1:-}")
  [ -n "$base_value" ] && awk -v a="$2" -v b="$base_value" 'BEGIN { if (b > 0) printf "  (%.2f x the base: %s)", a / b, b }'
  return 0
}
idle=$(median_of peak_rss_mb 3 check_idle_stage --headless --seconds 3 --set Stage.Theme=Theme1 --trace "$trace")
band=$(median_of peak_rss_mb 3 check_seven_performers sim --script "$here/process/seven_performers.json" --trace "$trace" \
  --set Stage.Theme=Theme1)

"$here/process/theme_session.sh" Theme1 Theme2 Theme3 Theme4 Theme5 Theme6 >"$work/six_themes.json"
"$here/process/theme_session.sh" Theme1 Theme1 Theme1 Theme1 Theme1 Theme1 >"$work/one_theme.json"
# Both ad controllers in test mode, so no banner covers the palette the drags start from.
session=(--set Stage.Theme=Theme1 --set AdsManager.isDebug=true --set SecondaryAdsManager.isDebug=true)
mkdir -p "$work/shots"
theme_figures() {
  figure six_themes peak_rss_mb 3 check_theme_session sim --script "$work/six_themes.json" --trace "$trace" \
    --shots "$work/shots" "${session[@]}"
  figure one_theme peak_rss_mb 3 check_theme_session sim --script "$work/one_theme.json" --trace "$trace" \
    --shots "$work/shots" "${session[@]}"
}
ours=$(theme_figures) || exit 1
eval "$ours"
if [ -n "${MIXSTAGE_BASE_BIN:-}" ]; then
  mine=$program
  program=$MIXSTAGE_BASE_BIN
  base_figures=$(theme_figures | sed 's/^/base_/') || exit 1
  program=$mine
  eval "$base_figures"
fi

echo "Whole program off-screen (medians):"
printf "  %-52s %6.3f s    (goal: <= 0.2 s)%s\n" "start-up to the first frame (loading scene), CPU" "$startup" "$(ratio startup "$startup")"
printf "  %-52s %6.3f s    (goal: <= 0.06 s)%s\n" "start-up to the first stage frame (direct), CPU" "$stage_startup" \
  "$(ratio stage_startup "$stage_startup")"
printf "  %-52s %6.3f s    (goal: <= 0.09 s)%s\n" "start-up to the home screen, waits at 0, CPU" "$home_startup" \
  "$(ratio home_startup "$home_startup")"
printf "  %-52s %6d      %s\n" "page faults, start-up to the first stage frame" "$stage_faults" "$(ratio stage_faults "$stage_faults")"
printf "  %-52s %6.3f s   %s\n" "mixstage --help, CPU" "$help" "$(ratio help "$help")"
printf "  %-52s %6d      %s\n" "shared libraries loaded by mixstage --help" "$libraries" "$(ratio libraries "$libraries")"
printf "  %-52s %6.1f MB   (goal: <= 100 MB)\n" "peak resident memory, idle on the stage for 3 s" "$idle"
printf "  %-52s %6.1f MB   (goal: <= 100 MB)\n" "peak resident memory, seven performers (simulator)" "$band"
printf "  %-52s %6.1f MB   (goal: <= 80 MB)%s\n" "peak resident memory, a session on one theme" "$one_theme" \
  "$(ratio one_theme "$one_theme")"
printf "  %-52s %6.1f MB   (goal: <= 80 MB, <= %.1f: one theme + 5)%s\n" \
  "peak resident memory, a session through six themes" "$six_themes" "$(awk -v o="$one_theme" 'BEGIN { print o + 5 }')" \
  "$(ratio six_themes "$six_themes")"
