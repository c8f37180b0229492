#!/usr/bin/env bash
# Whole runs of the real program off-screen, measured by the kernel (getrusage through measure_run):
# the CPU time of start-up to the first frame (every thread; the program quits after one frame), both
# to the loading scene (the usual start: the content is read behind it) and to the first stage frame
# (a direct start, which reads and checks all the content and draws the stage before its first frame),
# and the peak resident memory with all the content loaded, idle and with seven performers playing.
#   bench/process.sh [BUILD]      (default build/release)
set -euo pipefail
build=${1:-build/release}
program=${MIXSTAGE_BIN:-$build/src/app/mixstage}
measure=$build/bench/measure_run
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Runs the program `runs` times; prints the median of one field of measure_run's line.
median_of() {
  local field=$1 runs=$2
  shift 2
  for _ in $(seq "$runs"); do
    rm -rf "$work/data"
    "$measure" "$work/usage" "$program" "$@" --data-dir "$work/data" >/dev/null 2>&1 || true
    sed -n "s/.*$field=\([0-9.]*\).*/\1/p" "$work/usage"
  done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

startup=$(median_of cpu_s 7 --headless --seconds 0.001)
stage_startup=$(median_of cpu_s 7 --headless --seconds 0.001 --set Stage.Theme=Theme1)
idle=$(median_of peak_rss_mb 3 --headless --seconds 3)
band=$(median_of peak_rss_mb 3 sim --script "$here/../tests/scenarios/stage_full_band.json" --trace /dev/null)

echo "Whole program off-screen (medians):"
printf "  %-52s %6.3f s    (goal: <= 0.2 s)\n" "start-up to the first frame (loading scene), CPU" "$startup"
printf "  %-52s %6.3f s    (goal: <= 0.2 s)\n" "start-up to the first stage frame (direct), CPU" "$stage_startup"
printf "  %-52s %6.1f MB   (goal: <= 100 MB)\n" "peak resident memory, idle on the stage for 3 s" "$idle"
printf "  %-52s %6.1f MB   (goal: <= 100 MB)\n" "peak resident memory, seven performers (simulator)" "$band"
