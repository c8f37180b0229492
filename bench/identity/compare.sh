#!/usr/bin/env bash
# Runs every scenario script of tests/scenarios through two builds of the simulator, each with --trace
# and --wav, as the scenario harness runs them (fresh data folder at one path, fixed device id and
# seed), each script twice: with the stage opened on Theme1 at once, and from the loading scene. It
# compares what the two builds wrote: exit status and stderr, the trace byte for byte, the mix sample
# for sample (wav_diff.py). Prints one line per run and exits 1 when any differs.
#   bench/identity/compare.sh OLD_MIXSTAGE NEW_MIXSTAGE [WORK_FOLDER]
# Set MIXSTAGE_CONTENT to one content folder so that both builds read the same content.
set -uo pipefail
old=$1
new=$2
work=${3:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
scenarios=$(cd "$here/../../tests/scenarios" && pwd)
mkdir -p "$work"

run() {  # run BINARY SCRIPT OUT_PREFIX [OPTION...]
  local data="$work/data" bin=$1 script=$2 out=$3
  shift 3
  rm -rf "$data" "$out".*
  "$bin" sim --script "$script" --trace "$out.jsonl" --wav "$out.wav" --data-dir "$data" \
    --device-id scenario-device --seed 11 "$@" >"$out.out" 2>"$out.err"
  echo $? >"$out.status"
}

same() {  # same FILE_A FILE_B: both missing, or equal bytes
  { [ ! -e "$1" ] && [ ! -e "$2" ]; } || cmp -s "$1" "$2"
}

status=0
while IFS= read -r script; do
  base=$(echo "${script#"$scenarios"/}" | tr / _)
  for start in direct start; do
    name=${base%.json}.$start
    options=()
    if [ "$start" = direct ]; then options=(--set Stage.Theme=Theme1); fi
    run "$old" "$script" "$work/$name.old" "${options[@]}"
    run "$new" "$script" "$work/$name.new" "${options[@]}"
    verdict=()
    same "$work/$name.old.status" "$work/$name.new.status" || verdict+=("exit status differs")
    same "$work/$name.old.err" "$work/$name.new.err" || verdict+=("stderr differs")
    same "$work/$name.old.jsonl" "$work/$name.new.jsonl" || verdict+=("trace differs")
    if ! same "$work/$name.old.wav" "$work/$name.new.wav"; then
      verdict+=("wav: $(python3 "$here/wav_diff.py" "$work/$name.old.wav" "$work/$name.new.wav")")
    fi
    if [ ${#verdict[@]} -eq 0 ]; then
      echo "$name: identical (exit $(cat "$work/$name.new.status"))"
    else
      status=1
      echo "$name: $(IFS=';'; echo "${verdict[*]}")"
    fi
  done
done < <(find "$scenarios" -name '*.json' | sort)
exit $status
