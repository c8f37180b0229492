#!/usr/bin/env bash
# Runs every benchmark program of a build folder and prints its table.
set -euo pipefail
build=${1:-build/default}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$b" --benchmark_min_time=0.2
done
