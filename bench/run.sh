#!/usr/bin/env bash
# Runs every benchmark program of a build folder and prints its table, then the whole-program runs:
# start-up and memory off-screen (process.sh), the money a scripted session earns (revenue.sh), the
# window under Xvfb (window.sh) and the browser build in headless Chromium (web.sh). Figures with a goal
# print it beside them. A benchmark that fails (its program's exit status, or a run that reported an
# error instead of a figure) fails the whole run, which still goes on to show the others.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  status=0
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$b" --benchmark_min_time=0.2 \
    --benchmark_out="$work/$name.json" --benchmark_out_format=json || status=$?
  if [ "$status" -ne 0 ]; then
    failed+=("$name (exit status $status)")
  elif grep -q '"error_occurred": true' "$work/$name.json"; then
    failed+=("$name ($(grep -c '"error_occurred": true' "$work/$name.json") runs reported an error)")
  fi
done
# Runs one whole-program script; with WHY_SKIPPED, its exit status 77 is a skip said with that reason.
whole_run() {  # SCRIPT [WHY_SKIPPED]
  echo "== $1"
  local status=0
  bash "$here/$1" "$build" || status=$?
  if [ "$status" -eq 77 ] && [ $# -ge 2 ]; then
    echo "(skipped: $2)"
  elif [ "$status" -ne 0 ]; then
    failed+=("$1")
  fi
}
whole_run process.sh
whole_run revenue.sh
whole_run window.sh "no Xvfb"
whole_run dropouts.sh "no Xvfb, PulseAudio or stress-ng"
whole_run web.sh "no web build; make web"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
