#!/usr/bin/env bash
# The built program's command line, end to end: --version, --help and an unknown option answer
# without a display and without starting anything (no display variable, an empty runtime folder).
set -euo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "command_line_program: FAIL: $*" >&2; exit 1; }

run() {  # expected-status arguments... -> $work/out, $work/err
  local expected=$1 status=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
    timeout 30 "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
  [[ $status == "$expected" ]] || fail "'$*' exits $status, not $expected; stderr: $(cat "$work/err")"
}
mkdir -p "$work/runtime" "$work/home"

run 0 --version
[[ "$(cat "$work/out")" == "Glyphery $version" && ! -s "$work/err" ]] || fail "--version printed '$(cat "$work/out")'"
run 0 --help
grep -q '^Usage: glyphery' "$work/out" && grep -q -- '--version' "$work/out" && [[ ! -s "$work/err" ]] \
  || fail "--help printed '$(cat "$work/out")'"
run 2 --no-such-option
[[ ! -s "$work/out" ]] && grep -q "unknown option '--no-such-option'" "$work/err" && grep -q '^Usage: glyphery' "$work/err" \
  || fail "an unknown option printed '$(cat "$work/out")' and '$(cat "$work/err")'"
# Nothing was started: no store or web view folders in the empty home.
[[ -z "$(find "$work/home" -mindepth 1 -print -quit)" ]] || fail "the program wrote into HOME: $(find "$work/home")"
echo "command_line_program: ok"
