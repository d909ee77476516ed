#!/usr/bin/env bash
# Runs one Windows program for CTest under Wine. A start that fails with "wine client error" never
# reached the program (the Wine server was going away as it connected), so that start alone is
# tried once more; any other failure is the program's and is reported as it is.
set -uo pipefail
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for attempt in 1 2; do
  wine "$@" 2>"$err"
  status=$?
  cat "$err" >&2
  if [[ $status -eq 0 || $attempt -eq 2 ]] || ! grep -q '^wine client error' "$err"; then break; fi
  echo "wine-test: Wine could not start $1; trying once more" >&2
  sleep 1
done
exit "$status"
