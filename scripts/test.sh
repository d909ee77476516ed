#!/usr/bin/env bash
# Runs every suite: format and lint, host (CTest), interface logic (Vitest), browser (Playwright +
# Chromium) and the real app under Xvfb (WebKitWebDriver). Every suite runs even when an earlier one
# failed; a summary line per suite and the total close the run, and any failure fails it.
set -uo pipefail
cd "$(dirname "$0")/.."
export NO_COLOR=1

names=() results=() seconds=()
started=$SECONDS
progress_dir=$(mktemp -d)
trap 'rm -rf "$progress_dir"' EXIT
# Vitest suites keep a file naming what runs right now (ui/testing/progress-reporter.ts).
vitest_run=(env -C ui npx vitest run --reporter=default --reporter=./testing/progress-reporter.ts)

# suite NAME LIMIT COMMAND...: runs one suite within LIMIT seconds and notes its result and duration.
# A suite that hangs is stopped there and says which test it was in (for CTest, whose every test
# has its own limit, the last one started above).
suite() {
  local name=$1 limit=$2 begin=$SECONDS status progress
  shift 2
  progress=$progress_dir/${#names[@]}
  printf '\n== %s\n' "$name"
  GLYPHERY_TEST_PROGRESS=$progress timeout --kill-after=30 "$limit" "$@"
  status=$?
  if [[ $status -eq 124 || $status -eq 137 ]]; then
    printf '%s: stopped after its limit of %d s\n' "$name" "$limit"
    if [[ -s $progress ]]; then
      echo "it was running:"
      sed 's/^/  /' "$progress"
    else
      echo "the last test started above is where it hung"
    fi
  fi
  names+=("$name")
  results+=("$([[ $status -eq 0 ]] && echo passed || echo "FAILED ($status)")")
  seconds+=("$((SECONDS - begin))")
}

suite "format and lint (clang-*, prettier, eslint)" 2400 scripts/lint.sh
suite "host and services (ctest)" 1200 ctest --test-dir build/release --output-on-failure -j"$(nproc)"
suite "Windows build: core tests and the Win32 window under Wine" 2400 scripts/test-windows.sh
suite "interface logic (vitest)" 900 "${vitest_run[@]}"
suite "Debian package (lintian, reproducible, install)" 2400 scripts/test-package.sh
suite "interface in Chromium (playwright)" 1800 "${vitest_run[@]}" -c vitest.e2e.config.ts
suite "real app under Xvfb (WebKitWebDriver)" 1800 "${vitest_run[@]}" -c vitest.app.config.ts

printf '\n== summary\n'
failed=0
for i in "${!names[@]}"; do
  printf '%-44s %-12s %5d s\n' "${names[$i]}" "${results[$i]}" "${seconds[$i]}"
  [[ ${results[$i]} == passed ]] || failed=$((failed + 1))
done
printf '%-44s %-12s %5d s\n' "total" "" "$((SECONDS - started))"
echo "suites: $(( ${#names[@]} - failed )) passed, $failed failed"
exit $((failed > 0))
