#!/usr/bin/env bash
# Runs every benchmark program of a build folder and prints its table, then the whole-program runs:
# start-up and memory off-screen (process.sh) and the window under Xvfb (window.sh). Figures with a
# goal print it beside them.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$b" --benchmark_min_time=0.2
done
echo "== process.sh"
bash "$here/process.sh" "$build"
echo "== window.sh"
status=0
bash "$here/window.sh" "$build" || status=$?
if [ "$status" -eq 77 ]; then echo "(skipped: no Xvfb)"; elif [ "$status" -ne 0 ]; then exit "$status"; fi
echo "== web.sh"
status=0
bash "$here/web.sh" "$build" || status=$?
if [ "$status" -eq 77 ]; then echo "(skipped: no web build; make web)"; elif [ "$status" -ne 0 ]; then exit "$status"; fi
