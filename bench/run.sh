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
echo "== process.sh"
bash "$here/process.sh" "$build" || failed+=("process.sh")
echo "== revenue.sh"
bash "$here/revenue.sh" "$build" || failed+=("revenue.sh")
echo "== window.sh"
status=0
bash "$here/window.sh" "$build" || status=$?
if [ "$status" -eq 77 ]; then
  echo "(skipped: no Xvfb)"
elif [ "$status" -ne 0 ]; then
  failed+=("window.sh")
fi
echo "== dropouts.sh"
status=0
bash "$here/dropouts.sh" "$build" || status=$?
if [ "$status" -eq 77 ]; then
  echo "(skipped: no Xvfb, PulseAudio or stress-ng)"
elif [ "$status" -ne 0 ]; then
  failed+=("dropouts.sh")
fi
echo "== web.sh"
status=0
bash "$here/web.sh" "$build" || status=$?
if [ "$status" -eq 77 ]; then
  echo "(skipped: no web build; make web)"
elif [ "$status" -ne 0 ]; then
  failed+=("web.sh")
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
