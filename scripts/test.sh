#!/usr/bin/env bash
# Runs every suite: format and lint, host (CTest), interface logic (Vitest), browser (Playwright +
# Chromium) and the real app under Xvfb (WebKitWebDriver). Every suite runs even when an earlier one
# failed; a summary line per suite and the total close the run, and any failure fails it.
set -uo pipefail
cd "$(dirname "$0")/.."
export NO_COLOR=1

names=() results=() seconds=()
started=$SECONDS

# suite NAME COMMAND...: runs one suite and notes its result and duration.
suite() {
  local name=$1 begin=$SECONDS status
  shift
  printf '\n== %s\n' "$name"
  "$@"
  status=$?
  names+=("$name")
  results+=("$([[ $status -eq 0 ]] && echo passed || echo "FAILED ($status)")")
  seconds+=("$((SECONDS - begin))")
}

in_ui() { (cd ui && "$@"); }

suite "format and lint (clang-*, prettier, eslint)" scripts/lint.sh
suite "host and services (ctest)" ctest --test-dir build/release --output-on-failure -j"$(nproc)"
suite "Windows build: core tests and the Win32 window under Wine" scripts/test-windows.sh
suite "interface logic (vitest)" in_ui npx vitest run
suite "Debian package (build, metadata, install, run, remove)" scripts/test-package.sh
suite "interface in Chromium (playwright)" in_ui npx vitest run -c vitest.e2e.config.ts
suite "real app under Xvfb (WebKitWebDriver)" in_ui npx vitest run -c vitest.app.config.ts

printf '\n== summary\n'
failed=0
for i in "${!names[@]}"; do
  printf '%-44s %-12s %5d s\n' "${names[$i]}" "${results[$i]}" "${seconds[$i]}"
  [[ ${results[$i]} == passed ]] || failed=$((failed + 1))
done
printf '%-44s %-12s %5d s\n' "total" "" "$((SECONDS - started))"
echo "suites: $(( ${#names[@]} - failed )) passed, $failed failed"
exit $((failed > 0))
