#!/bin/bash
# Dumps of the home scene, flattened to text, for comparing two builds of it field for field.
#   dumps.sh record  MIXSTAGE OUT_DIR   writes the dumps of the program MIXSTAGE into OUT_DIR
#   dumps.sh compare MIXSTAGE REF_DIR   prints how MIXSTAGE's dumps differ from those in REF_DIR
# Each theme is opened (--set Stage.Theme) and dumped right after loading ("loaded") and, for two
# themes, one second later ("one_second"). Theme1_loaded.txt is kept whole; every other dump is kept
# as its difference from it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=$1 program=$2 dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cases="Theme1_loaded Theme2_loaded Theme3_loaded Theme4_loaded Theme5_loaded Theme6_loaded Theme1_one_second Theme4_one_second"

# Runs the program once per theme and flattens each dump into $work/<theme>_<label>.txt.
run_all() {
  for theme in Theme1 Theme2 Theme3 Theme4 Theme5 Theme6; do
    "$program" sim --script "$here/steps.json" --trace "$work/$theme.jsonl" --data-dir "$work/data-$theme" \
      --seed 1 --set Stage.Theme=$theme
    for label in loaded one_second; do
      python3 "$here/flatten.py" "$work/$theme.jsonl" $label > "$work/${theme}_$label.txt"
    done
  done
}

run_all
if [ "$mode" = record ]; then
  mkdir -p "$dir"
  cp "$work/Theme1_loaded.txt" "$dir/"
  for c in $cases; do
    [ "$c" = Theme1_loaded ] && continue
    diff -U0 --label Theme1_loaded.txt --label $c.txt "$work/Theme1_loaded.txt" "$work/$c.txt" > "$dir/$c.diff" || true
  done
  exit 0
fi

status=0
for c in $cases; do
  if [ "$c" = Theme1_loaded ]; then
    cp "$dir/Theme1_loaded.txt" "$work/ref.txt"
  else
    patch -s -o "$work/ref.txt" "$dir/Theme1_loaded.txt" "$dir/$c.diff"
  fi
  if ! python3 "$here/flatten.py" --compare "$work/ref.txt" "$work/$c.txt" > "$work/$c.out"; then
    echo "=== $c"
    cat "$work/$c.out"
    status=1
  fi
done
exit $status
