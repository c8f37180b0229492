# Sourced by tools/compare-runs.sh and tools/compare-shots.sh: what differs between two runs of one
# script, each kept as OUT.status, OUT.jsonl (the trace) and OUT.wav (the mix).
# differences OLD_OUT NEW_OUT: prints the differences in a line ("" when none): the exit status, the
# trace from its first differing line, the mix.
differences() {
  local what="" line
  cmp -s "$1.status" "$2.status" || what="exit status $(cat "$1.status") vs $(cat "$2.status")"
  if ! cmp -s "$1.jsonl" "$2.jsonl"; then
    line=$(cmp "$1.jsonl" "$2.jsonl" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p')
    what="$what trace from line ${line:-?}"
  fi
  cmp -s "$1.wav" "$2.wav" || what="$what wav"
  printf '%s' "$what"
}
