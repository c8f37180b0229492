#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a bounded time, all at once, from fresh seeds plus
# what earlier runs found. Fails when a target reports a crash, hang, leak or undefined behaviour.
set -uo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts"
"$build/make_seeds" "$corpus" || exit 1
pids=()
for target in fuzz_preference_form fuzz_file_form fuzz_scene_loader; do
  "$build/$target" "$corpus/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    > "$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
i=0
for target in fuzz_preference_form fuzz_file_form fuzz_scene_loader; do
  if wait "${pids[$i]}"; then
    echo "== $target: no failure in ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$') runs, corpus $(ls "$corpus/$target" | wc -l) inputs)"
  else
    echo "== $target: FAILED, see $build/$target.log"
    tail -n 30 "$build/$target.log"
    status=1
  fi
  i=$((i + 1))
done
exit $status
