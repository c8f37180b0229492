#!/usr/bin/env bash
# Runs every scenario script of tests/scenarios through two builds of mixstage, in the three ways the
# scenario tests start the game (the stage opened directly on Theme1 and on Theme4, and the whole
# start-up), each with a fresh data folder at the same path, and compares the traces and the mixes
# byte for byte. Used to prove that a change of structure changes no behaviour.
#
# Usage: tools/compare-runs.sh OLD_MIXSTAGE NEW_MIXSTAGE [SCRIPT_DIR]
# Prints one line per run that differs (with the first differing trace line) and a summary; exits 1
# when anything differs, 2 on bad usage. Content paths in traces are compared as written, so both
# builds must read the same content folder: MIXSTAGE_CONTENT is set to the NEW build's unless given.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD_MIXSTAGE NEW_MIXSTAGE [SCRIPT_DIR]" >&2; exit 2; }
old=$(realpath "$1"); new=$(realpath "$2")
scripts=${3:-$(dirname "$0")/../tests/scenarios}
for bin in "$old" "$new"; do [ -x "$bin" ] || { echo "$0: $bin is not a program" >&2; exit 2; }; done
: "${MIXSTAGE_CONTENT:=$(dirname "$new")/../../content}"
export MIXSTAGE_CONTENT
# shellcheck source=compare-common.sh
. "$(dirname "$0")/compare-common.sh"
work=$(mktemp -d /tmp/compare-runs.XXXXXX)
trap 'rm -rf "$work"' EXIT
ways=("--set Stage.Theme=Theme1" "--set Stage.Theme=Theme4" "")
names=(theme1 theme4 start)
runs=0 differ=0
run() {  # BIN SCRIPT WAY OUT
  rm -rf "$work/data"
  "$1" sim --script "$2" --trace "$4.jsonl" --wav "$4.wav" --data-dir "$work/data" --device-id scenario-device \
    --seed 11 $3 > /dev/null 2> "$4.err"
  echo $? > "$4.status"
}
for script in "$scripts"/*.json; do
  for i in 0 1 2; do
    base=$(basename "$script" .json).${names[$i]}
    run "$old" "$script" "${ways[$i]}" "$work/old"
    run "$new" "$script" "${ways[$i]}" "$work/new"
    runs=$((runs + 1))
    what=$(differences "$work/old" "$work/new")
    if [ -n "$what" ]; then
      differ=$((differ + 1))
      echo "$base:$what"
    fi
  done
done
echo "compare-runs: $runs runs, $differ differ"
[ "$differ" -eq 0 ]
