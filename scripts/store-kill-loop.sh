#!/usr/bin/env bash
# Kills the store writer with SIGKILL at random moments and checks after every kill that the
# store file still parses and holds every key whose save had completed.
#
#   scripts/store-kill-loop.sh [kills (default 200)] [path of store_stress]
#
# Prints "kills: N, survived: N" and fails unless every kill was survived.
set -euo pipefail

kills=${1:-200}
tool=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z $tool ]]; then
  for candidate in "$root"/build/debug/host/store_stress "$root"/build/*/host/store_stress; do
    if [[ -x $candidate ]]; then tool=$candidate; break; fi
  done
fi
if [[ -z $tool || ! -x $tool ]]; then
  echo "store_stress not found; build it (cmake --build build/debug --target store_stress) or pass its path" >&2
  exit 2
fi
if ! [[ $kills =~ ^[0-9]+$ ]] || (( kills < 1 )); then
  echo "kills must be a positive whole number" >&2
  exit 2
fi

work=$(mktemp -d)
writer=
cleanup() {
  if [[ -n $writer ]]; then kill -KILL "$writer" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

file=$work/glyphery-store.json
survived=0
saves=0
for ((round = 1; round <= kills; round++)); do
  tag=run$round
  "$tool" write "$file" "$tag" >"$work/log" 2>"$work/err" &
  writer=$!
  # 5 to 300 ms: sometimes before the first save, mostly in the middle of one.
  sleep "$(printf '0.%03d' $((5 + RANDOM % 296)))"
  kill -KILL "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  writer=
  if [[ -s $work/err ]]; then
    echo "round $round: the writer failed: $(cat "$work/err")" >&2
    continue
  fi
  if confirmed=$("$tool" verify "$file" "$work/log" "$tag"); then
    survived=$((survived + 1))
    saves=$((saves + confirmed))
  else
    evidence=${TMPDIR:-/tmp}/store-kill-loop-failure-$round.json
    cp "$file" "$evidence" 2>/dev/null || true
    echo "round $round: the store file did not survive the kill (kept as $evidence)" >&2
  fi
done

echo "kills: $kills, survived: $survived, saves confirmed before the kills: $saves"
(( survived == kills && saves > 0 ))
